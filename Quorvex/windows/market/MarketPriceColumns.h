// The market price window's columns as plain data: the catalogue of the 29 column entries (the
// text of a product's cell and the price a click on it passes), the display positions and the
// column editor's moves, and the price lists' add, remove and look-up rules. No Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/market/ProductTree.h"

// --- the catalogue ---

inline constexpr uint32_t kTradingStateTextBase = 8050; // message-table text of state 0
inline constexpr uint32_t kTradingStateCount = 9;
inline constexpr size_t kListNameUnits = 20; // 19 characters and the terminator
inline constexpr size_t kListNameMaxChars = kListNameUnits - 1;

// What a cell's text depends on beyond the product: the program's language and the texts of the
// trading states in it.
struct ColumnTextContext {
    uint32_t language = 2052;
    std::array<std::u16string, kTradingStateCount> stateTexts;
};

// The text of column entry `entry` (0 to 28) for a product; empty for an entry out of range.
std::u16string MarketColumnText(const tagPRODUCTRECORD &product, size_t entry, const ColumnTextContext &context);
// The price a click on entry `entry` passes: 0.0 where the entry passes none.
double MarketColumnClickPrice(const tagPRODUCTRECORD &product, size_t entry);

// --- display positions ---

using ColumnPositions = std::array<int32_t, kColumnCount>;
ColumnPositions PositionsOf(const tagCOLUMNINFO (&columns)[kColumnCount]);
void SetPositions(tagCOLUMNINFO (&columns)[kColumnCount], const ColumnPositions &positions);

// Highest position + 1, the scan starting from 0: a table with every entry hidden has one column.
int MarketColumnCount(const ColumnPositions &positions);
// The entry shown at a grid column; none when no entry is there.
std::optional<size_t> EntryAtColumn(const ColumnPositions &positions, int column);
// A layout the window may take: the shown entries hold 0 to n - 1 once each, entry 0 is at 0
// and every other entry is -1.
bool IsValidColumnLayout(const ColumnPositions &positions);

// --- the column editor (every move keeps a valid layout valid) ---

// The shown entries by position, and the hidden ones in entry order.
std::vector<size_t> ShownEntries(const ColumnPositions &positions);
std::vector<size_t> HiddenEntries(const ColumnPositions &positions);
// "<< Insert": the k-th hidden entry goes before shown item `selected` when that is above 0,
// else to the end. False when there is no k-th hidden entry.
bool InsertColumn(ColumnPositions &positions, size_t hiddenIndex, std::optional<size_t> selected);
// "Hidden>>": the shown item `selected` (above 0) is hidden and the ones after it close up.
bool HideColumn(ColumnPositions &positions, size_t selected);
// The up-down control: shown item `selected` (above 0) swaps with the one before it (toward the
// front) or after it; never with entry 0 or past the end. The item's new place, or none.
std::optional<size_t> MoveColumn(ColumnPositions &positions, size_t selected, bool towardFront);

// --- price lists ---

// Appends the record unless the list holds it already; true when it was added.
bool AddToPriceList(tagPRICELIST &list, tagPRODUCTRECORD *product);
// Removes the first entry with that code (exact comparison); true when one went.
bool RemoveFromPriceList(tagPRICELIST &list, std::u16string_view code);
bool PriceListHolds(const tagPRICELIST &list, std::u16string_view code);
// The list name, cut to its 19 characters (never half a surrogate pair).
void SetPriceListName(tagPRICELIST &list, std::u16string_view name);

// --- dragging a branch of the group tree ---

// Whether a product of this kind and option side belongs to a dragged node of this kind: a group
// takes every product, "Underlying" the underlyings, "Options" every option, "Call" and "Put"
// the options of their side, "Futures" the futures and "Spreads" the spreads.
bool BranchTakesProduct(uint32_t nodeKind, uint32_t productKind, uint32_t optionSide);
// The codes a dropped branch adds, in the group's order.
std::vector<std::u16string> CodesOfBranch(const ProductTreeGroup &group, uint32_t nodeKind);
