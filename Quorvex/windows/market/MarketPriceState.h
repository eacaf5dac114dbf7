// The market price view's own window state (tag 400): the display positions of the 29 column
// entries, then the ten price lists, each its 20-unit name, its product count and one 50-unit
// code per product. Little-endian, UTF-16LE text. The record comes back from the desktop file,
// so it is taken only whole. No Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/market/MarketPriceColumns.h"

class CTagValueStore;

// Offsets and sizes of the record.
inline constexpr size_t kViewStatePositionsSize = kColumnCount * 4;      // 116
inline constexpr size_t kViewStateListHeadSize = kListNameUnits * 2 + 4; // name, count
inline constexpr size_t kViewStateCodeSize = kCodeWidth * 2;             // 100
inline constexpr size_t kViewStateFixedSize = kViewStatePositionsSize + kPriceListCount * kViewStateListHeadSize;
static_assert(kViewStatePositionsSize == 116);
static_assert(kViewStateListHeadSize == 44);
static_assert(kViewStateFixedSize == 556);
static_assert(kViewStateCodeSize == sizeof(tagPRODUCTRECORD::code));
static_assert(offsetof(tagPRODUCTRECORD, code) == 0);

// A record as read: what the window applies.
struct MarketPriceViewState {
    ColumnPositions positions{};
    std::array<std::u16string, kPriceListCount> names;
    std::array<std::vector<std::u16string>, kPriceListCount> codes;
};

// The record of a view's columns and lists.
std::vector<uint8_t> WriteMarketPriceViewState(const tagCOLUMNINFO (&columns)[kColumnCount],
                                               const tagPRICELIST (&lists)[kPriceListCount]);
// Takes the record only when it is whole: its length is 556 + 100 x the products it counts,
// every name and code ends in a zero unit inside its field and the positions form a valid
// layout. Otherwise false, `out` untouched.
bool ReadMarketPriceViewState(const void *data, size_t size, MarketPriceViewState &out);

// Tag 400 of a window state.
void WriteMarketPriceViewTag(CTagValueStore &store, const std::vector<uint8_t> &record);
bool ReadMarketPriceViewTag(const CTagValueStore &store, MarketPriceViewState &out);
