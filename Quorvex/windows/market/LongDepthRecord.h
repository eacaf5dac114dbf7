// The long price depth window's record apart from its widgets: the pushed long-depth record read
// through the bounded reader, the rows and cells it shows, and what a click on a cell hands to
// the order windows. No Qt.
//
// The record, little-endian: a 32-byte head (not read), the number of bid levels nb at 32 and of
// ask levels na at 36 (both unsigned 32-bit), then nb bid and na ask levels, best first, 16 bytes
// each: the price (double) at 0, the quantity (unsigned 32-bit) at 8, 4 bytes not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kLongDepthHeadSize = 40;
inline constexpr size_t kLongDepthLevelSize = 16;
inline constexpr int kLongDepthColumns = 4;
inline constexpr uint32_t kLongDepthColumnTitles = 10400;

struct LongDepthLevel {
    double price = 0.0;
    uint32_t quantity = 0;
};

struct LongDepthBook {
    std::vector<LongDepthLevel> bids;
    std::vector<LongDepthLevel> asks;
};

// The record's levels when 40 + 16 x (nb + na), counted in 64 bits, fits `size`; false with
// `out` untouched otherwise.
bool ReadLongDepthRecord(const void *data, size_t size, LongDepthBook &out);

// The grid's rows: the caption row and max(nb, na) level rows.
size_t LongDepthRowCount(const LongDepthBook &book);
// Cell `col` of level row `level` (0 first): bid quantity and price, ask price and quantity;
// empty where the side holds no such level.
std::u16string LongDepthCellText(const LongDepthBook &book, size_t level, int col);

// A click on (row, col): level row - 1; column 0 the bid's price and quantity, 1 its price, 2 the
// ask's price, 3 the ask's price and quantity. A level the side does not hold, the caption row or
// another column give price 0.0 and quantity 0.
struct DepthPick {
    double price = 0.0;
    uint32_t quantity = 0;
};
DepthPick LongDepthClick(const LongDepthBook &book, int row, int col);
