/*
 * Turns product records into cell texts and click prices through one table indexed by column
 * entry, and does the arithmetic of column order and price lists. A layout is an array from entry
 * to grid column, with -1 for a hidden entry; EntryAtColumn reads it the other way round. The
 * editor functions change that array in place and count on a layout that IsValidColumnLayout
 * accepts. The price list functions work on lists of record pointers, and the branch functions
 * choose which products a dragged tree node stands for.
 */
#include "Quorvex/windows/market/MarketPriceColumns.h"

#include <algorithm>
#include <charconv>

#include "platform/core/Utf16.h"

namespace {

using Product = tagPRODUCTRECORD;
using TextOf = std::u16string (*)(const Product &, const ColumnTextContext &);
using PriceOf = double (*)(const Product &);

// Copies each char to one UTF-16 unit, which is right for the ASCII that to_chars writes.
std::u16string widen(const char *first, const char *last) {
    return std::u16string(first, last);
}

// "%d" of a 32-bit field, as the C library prints it.
std::u16string decimal(uint32_t value) {
    char buffer[16];
    // The cast makes the upper half of the range print as negative, as %d does: 4294967295 gives
    // "-1". The longest result, "-2147483648", has 11 characters and fits the buffer.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int32_t>(value)).ptr;
    return widen(buffer, end);
}

// "%0.2f" and "%0.1f" without the C locale: the program runs under the user's locale, whose
// decimal separator may not be a point.
std::u16string fixed(double value, int decimals) {
    char buffer[400]; // the widest double in fixed notation fits
    // to_chars writes no terminator, so the text ends at result.ptr. The precision rounds: 12.346
    // with 2 decimals gives "12.35".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? widen(buffer, result.ptr) : std::u16string();
}

// The field is a template argument, not a parameter, so every instance has the plain TextOf
// signature and its address can stand in the column table.
template <uint32_t Product::*Field> std::u16string intText(const Product &p, const ColumnTextContext &) {
    return decimal(p.*Field);
}
template <double Product::*Field> std::u16string priceText(const Product &p, const ColumnTextContext &) {
    return fixed(p.*Field, 2);
}
template <size_t N, char16_t (Product::*Field)[N]>
std::u16string fieldText(const Product &p, const ColumnTextContext &) {
    return std::u16string(platform::fieldView(p.*Field));
}

std::u16string nameText(const Product &p, const ColumnTextContext &context) {
    switch (context.language) {
    case 2052:
        return std::u16string(platform::fieldView(p.nameSimplified));
    case 1028:
        return std::u16string(platform::fieldView(p.nameTraditional));
    case 1033:
        return std::u16string(platform::fieldView(p.nameEnglish));
    default:
        // Another language gives an empty cell; there is no falling back on one of the three
        // names.
        return {};
    }
}

std::u16string stateText(const Product &p, const ColumnTextContext &context) {
    // The bound keeps a state of 9 or more from reading past the nine texts; such a state shows an
    // empty cell.
    return p.tradingState < kTradingStateCount ? context.stateTexts[p.tradingState] : std::u16string();
}

// Before trading the store holds the open interest twice over.
std::u16string openInterestText(const Product &p, const ColumnTextContext &) {
    // Integer division: in state 0 a stored 1234 shows as 617, and an odd value loses its half.
    return decimal(p.tradingState == 0 ? p.openInterest / 2 : p.openInterest);
}

std::u16string ratioText(const Product &p, const ColumnTextContext &) {
    // The stored value is a fraction: 0.0256 becomes 2.56 and shows as "2.6%".
    return fixed(p.changePercent * 100.0, 1) + u"%";
}

std::u16string emptyText(const Product &, const ColumnTextContext &) {
    return {};
}

template <double Product::*Field> double price(const Product &p) {
    return p.*Field;
}
double noPrice(const Product &) {
    return 0.0;
}

// One catalogue row. A row's index is its entry number, the same index that ColumnPositions uses,
// so reordering rows changes the meaning of every stored layout. The code must stay in row 0,
// which a valid layout pins to the first column. The table has a fixed size: a row left out would
// still compile and leave null function pointers at the end, which the lookups below would call.
struct MarketColumn {
    TextOf text;
    PriceOf click;
};

// Entry by entry: the cell's text and the price its click passes. The closing, settlement,
// limit, open, previous-close and strike columns pass their own price.
constexpr MarketColumn kMarketColumns[kColumnCount] = {
    {&fieldText<kCodeWidth, &Product::code>, &price<&Product::last>},       // *ID
    {&nameText, &price<&Product::last>},                                    // Name
    {&fieldText<kNameWidth, &Product::market>, &price<&Product::last>},     // Market
    {&stateText, &price<&Product::last>},                                   // TSS
    {&intText<&Product::bidQty>, &price<&Product::last>},                   // BQty
    {&priceText<&Product::bid>, &price<&Product::bid>},                     // Bid
    {&priceText<&Product::ask>, &price<&Product::ask>},                     // Ask
    {&intText<&Product::askQty>, &price<&Product::last>},                   // Aqty
    {&priceText<&Product::last>, &price<&Product::last>},                   // Last
    {&priceText<&Product::equilibrium>, &price<&Product::equilibrium>},     // EP
    {&intText<&Product::lastQty>, &price<&Product::last>},                  // LQty
    {&openInterestText, &price<&Product::last>},                            // OpenInt
    {&intText<&Product::lotSize>, &price<&Product::last>},                  // Lot
    {&priceText<&Product::contractValue>, &price<&Product::last>},          // Contract
    {&priceText<&Product::change>, &price<&Product::last>},                 // Chg
    {&ratioText, &price<&Product::last>},                                   // ChgPer
    {&intText<&Product::volume>, &price<&Product::last>},                   // Volume
    {&priceText<&Product::high>, &price<&Product::high>},                   // High
    {&priceText<&Product::low>, &price<&Product::low>},                     // Low
    {&priceText<&Product::close>, &price<&Product::close>},                 // Close Price
    {&priceText<&Product::settlement>, &price<&Product::settlement>},       // Settlement Price
    {&priceText<&Product::upperLimit>, &price<&Product::upperLimit>},       // Upper Limit Price
    {&priceText<&Product::lowerLimit>, &price<&Product::lowerLimit>},       // Lower Limit Price
    {&priceText<&Product::open>, &price<&Product::open>},                   // Open
    {&priceText<&Product::previousClose>, &price<&Product::previousClose>}, // Close
    {&fieldText<20, &Product::closeDate>, &noPrice},                        // CloseDate
    {&priceText<&Product::strike>, &price<&Product::strike>},               // Strike
    {&emptyText, &noPrice},                                                 // Opt
    {&fieldText<20, &Product::expiry>, &noPrice},                           // Expiry
};

} // namespace

std::u16string MarketColumnText(const tagPRODUCTRECORD &product, size_t entry, const ColumnTextContext &context) {
    return entry < kColumnCount ? kMarketColumns[entry].text(product, context) : std::u16string();
}

double MarketColumnClickPrice(const tagPRODUCTRECORD &product, size_t entry) {
    return entry < kColumnCount ? kMarketColumns[entry].click(product) : 0.0;
}

// --- display positions ---

ColumnPositions PositionsOf(const tagCOLUMNINFO (&columns)[kColumnCount]) {
    ColumnPositions positions{};
    for (size_t i = 0; i < kColumnCount; ++i)
        positions[i] = columns[i].position;
    return positions;
}

void SetPositions(tagCOLUMNINFO (&columns)[kColumnCount], const ColumnPositions &positions) {
    for (size_t i = 0; i < kColumnCount; ++i)
        columns[i].position = positions[i];
}

int MarketColumnCount(const ColumnPositions &positions) {
    // Positions count from 0, so the result is also the next free position at the end, as
    // InsertColumn uses it.
    return std::max<int32_t>(0, *std::max_element(positions.begin(), positions.end())) + 1;
}

std::optional<size_t> EntryAtColumn(const ColumnPositions &positions, int column) {
    // -1 marks hidden entries, so without this test a search for column -1 would return the first
    // hidden entry.
    if (column < 0)
        return std::nullopt;
    const auto found = std::find(positions.begin(), positions.end(), column);
    if (found == positions.end())
        return std::nullopt;
    return static_cast<size_t>(found - positions.begin());
}

bool IsValidColumnLayout(const ColumnPositions &positions) {
    if (positions[0] != 0)
        return false;
    // With n entries shown, each position must be below n and not yet taken. n different values
    // below n fill 0 to n - 1, so no separate search for gaps is needed. Two shown entries at 0
    // and 2 fail, because 2 is not below 2.
    const auto shown =
        static_cast<size_t>(std::count_if(positions.begin(), positions.end(), [](int32_t p) { return p >= 0; }));
    std::array<bool, kColumnCount> taken{};
    for (int32_t p : positions) {
        if (p == -1)
            continue;
        // The negative test comes first, since -2 or lower would turn into a huge index in the
        // cast.
        if (p < 0 || static_cast<size_t>(p) >= shown || taken[static_cast<size_t>(p)])
            return false;
        taken[static_cast<size_t>(p)] = true;
    }
    return true;
}

// --- the column editor ---

std::vector<size_t> ShownEntries(const ColumnPositions &positions) {
    std::vector<size_t> shown;
    // Walks the grid columns from 0 and ends at the first one without an entry, so in a layout
    // with a gap the entries after the gap are not listed.
    for (int32_t p = 0;; ++p) {
        const std::optional<size_t> entry = EntryAtColumn(positions, p);
        if (!entry)
            return shown;
        shown.push_back(*entry);
    }
}

std::vector<size_t> HiddenEntries(const ColumnPositions &positions) {
    std::vector<size_t> hidden;
    for (size_t i = 0; i < kColumnCount; ++i)
        if (positions[i] < 0)
            hidden.push_back(i);
    return hidden;
}

bool InsertColumn(ColumnPositions &positions, size_t hiddenIndex, std::optional<size_t> selected) {
    const std::vector<size_t> hidden = HiddenEntries(positions);
    if (hiddenIndex >= hidden.size())
        return false;
    const size_t entry = hidden[hiddenIndex];
    // Place 0 belongs to entry 0, so a selection of 0 appends, as does no selection or one past
    // the end.
    if (selected && *selected > 0 && *selected < ShownEntries(positions).size()) {
        const auto at = static_cast<int32_t>(*selected);
        // Opens a gap at the chosen place. Hidden entries stay at -1 because `at` is above 0. The
        // new entry gets its position only after the loop, or it would be moved along too: {0, 1,
        // 2, -1} with place 1 becomes {0, 2, 3, 1}.
        for (int32_t &p : positions)
            if (p >= at)
                ++p;
        positions[entry] = at;
    } else {
        positions[entry] = MarketColumnCount(positions);
    }
    return true;
}

bool HideColumn(ColumnPositions &positions, size_t selected) {
    const std::optional<size_t> entry = EntryAtColumn(positions, static_cast<int>(selected));
    if (selected == 0 || !entry)
        return false;
    // Hidden first, so that the loop leaves this entry alone; the later ones then move down by
    // one: hiding place 2 of {0, 1, 2, 3} gives {0, 1, -1, 2}.
    positions[*entry] = -1;
    for (int32_t &p : positions)
        if (p > static_cast<int32_t>(selected))
            --p;
    return true;
}

std::optional<size_t> MoveColumn(ColumnPositions &positions, size_t selected, bool towardFront) {
    if (selected == 0)
        return std::nullopt;
    const size_t neighbour = towardFront ? selected - 1 : selected + 1;
    const std::optional<size_t> moved = EntryAtColumn(positions, static_cast<int>(selected));
    const std::optional<size_t> other = EntryAtColumn(positions, static_cast<int>(neighbour));
    // A neighbour past the last column has no entry, and the one before place 1 is entry 0; both
    // leave the layout as it was.
    if (!moved || !other || *other == 0)
        return std::nullopt;
    // Only the two entries' positions change places, so the set of positions in use stays the
    // same.
    std::swap(positions[*moved], positions[*other]);
    return neighbour;
}

// --- price lists ---

bool PriceListHolds(const tagPRICELIST &list, std::u16string_view code) {
    // Reads the code through every pointer, so the list must hold no null; AddToPriceList refuses
    // one.
    return std::any_of(list.products.begin(), list.products.end(),
                       [&](const tagPRODUCTRECORD *p) { return platform::fieldEquals(p->code, code); });
}

bool AddToPriceList(tagPRICELIST &list, tagPRODUCTRECORD *product) {
    // A duplicate is the same record address, not an equal code. The list stores the pointer, so
    // the record must stay alive as long as it is listed.
    if (!product || std::find(list.products.begin(), list.products.end(), product) != list.products.end())
        return false;
    list.products.push_back(product);
    return true;
}

bool RemoveFromPriceList(tagPRICELIST &list, std::u16string_view code) {
    const auto found = std::find_if(list.products.begin(), list.products.end(),
                                    [&](const tagPRODUCTRECORD *p) { return platform::fieldEquals(p->code, code); });
    if (found == list.products.end())
        return false;
    // Takes the pointer out of the list; the record itself is not deleted.
    list.products.erase(found);
    return true;
}

void SetPriceListName(tagPRICELIST &list, std::u16string_view name) {
    std::u16string_view kept = name.substr(0, kListNameMaxChars);
    // A high surrogate (0xD800 to 0xDBFF) in the 19th and last unit would stand there without its
    // second half, so it is dropped and 18 units remain. The length test also ensures that back()
    // is not called on an empty name.
    if (kept.size() == kListNameMaxChars && kept.back() >= 0xD800 && kept.back() <= 0xDBFF)
        kept.remove_suffix(1);
    platform::copyField(list.name, kept);
}

// --- dragging a branch ---

bool BranchTakesProduct(uint32_t nodeKind, uint32_t productKind, uint32_t optionSide) {
    // The option side counts only for the call and put nodes. A node kind without a case here
    // takes no product.
    switch (nodeKind) {
    case MTK_GROUP:
        // A group still leaves out products whose kind is unknown.
        return productKind != PRODUCT_UNKNOWN;
    case MTK_UNDERLYINGS:
        return productKind == PRODUCT_UNDERLYING;
    case MTK_OPTIONS:
        return productKind == PRODUCT_OPTION;
    case MTK_CALLS:
        return productKind == PRODUCT_OPTION && optionSide == OPTION_CALL;
    case MTK_PUTS:
        return productKind == PRODUCT_OPTION && optionSide == OPTION_PUT;
    case MTK_FUTURES:
        return productKind == PRODUCT_FUTURE;
    case MTK_SPREADS:
        return productKind == PRODUCT_SPREAD;
    default:
        return false;
    }
}

std::vector<std::u16string> CodesOfBranch(const ProductTreeGroup &group, uint32_t nodeKind) {
    std::vector<std::u16string> codes;
    for (const ProductTreeProduct &product : group.products)
        if (BranchTakesProduct(nodeKind, product.kind, product.optionType))
            codes.push_back(product.code);
    return codes;
}
