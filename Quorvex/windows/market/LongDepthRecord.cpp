/*
 * Decodes a depth record into bid and ask levels, and answers what a grid cell shows and what a
 * click on it picks. The record is read as 32 skipped bytes, the two counts, the bid levels and
 * then the ask levels. Columns 0 and 1 are bid quantity and price; 2 and 3 are ask price and
 * quantity.
 */
#include "Quorvex/windows/market/LongDepthRecord.h"

#include <algorithm>

#include "Quorvex/windows/grid/CellText.h"
#include "platform/core/ByteReader.h"

namespace {

constexpr size_t kCountsOffset = 32;
constexpr size_t kLevelTail = 4;

bool readLevels(platform::ByteReader &reader, uint32_t count, std::vector<LongDepthLevel> &out) {
    out.resize(count);
    for (LongDepthLevel &level : out)
        if (!reader.f64(level.price) || !reader.u32(level.quantity) || !reader.skip(kLevelTail))
            return false;
    return true;
}

const LongDepthLevel *levelAt(const std::vector<LongDepthLevel> &side, int level) {
    return level >= 0 && static_cast<size_t>(level) < side.size() ? &side[static_cast<size_t>(level)] : nullptr;
}

} // namespace

bool ReadLongDepthRecord(const void *data, size_t size, LongDepthBook &out) {
    platform::ByteReader reader(data, size);
    uint32_t bids = 0;
    uint32_t asks = 0;
    if (!reader.skip(kCountsOffset) || !reader.u32(bids) || !reader.u32(asks))
        return false;
    // Checked before the vectors are resized, so a huge count in a short record cannot cause a
    // huge allocation; the 64-bit sum keeps the counts from wrapping.
    const uint64_t length = kLongDepthHeadSize + kLongDepthLevelSize * (uint64_t{bids} + asks);
    if (length > size)
        return false;
    // Filled apart from `out`, which keeps its old content when reading fails.
    LongDepthBook book;
    if (!readLevels(reader, bids, book.bids) || !readLevels(reader, asks, book.asks))
        return false;
    out = std::move(book);
    return true;
}

size_t LongDepthRowCount(const LongDepthBook &book) {
    return std::max(book.bids.size(), book.asks.size()) + 1;
}

std::u16string LongDepthCellText(const LongDepthBook &book, size_t level, int col) {
    const bool bidSide = col < 2;
    const std::vector<LongDepthLevel> &side = bidSide ? book.bids : book.asks;
    if (level >= side.size() || col < 0 || col >= kLongDepthColumns)
        return {};
    const LongDepthLevel &l = side[level];
    const bool quantity = col == 0 || col == 3;
    return quantity ? PrintfText("%u", l.quantity) : PrintfText("%0.2f", l.price);
}

DepthPick LongDepthClick(const LongDepthBook &book, int row, int col) {
    // Row 1 is level 0; the title row 0 gives -1, which levelAt turns into null.
    const int level = row - 1;
    const LongDepthLevel *l = nullptr;
    if (col == 0 || col == 1)
        l = levelAt(book.bids, level);
    else if (col == 2 || col == 3)
        l = levelAt(book.asks, level);
    if (!l)
        return {};
    // A price column picks the price alone, with quantity 0.
    const bool withQuantity = col == 0 || col == 3;
    return DepthPick{l->price, withQuantity ? l->quantity : 0u};
}
