/*
 * Does the calculations behind the price depth window: mapping levels to cells and back, turning a
 * click into a price and quantity, working out the shares, sizing frames and cells, and fitting
 * fonts. WideLevelPos and WideCellAt are inverses, as are TallLevelPos and TallCellAt, so each
 * pair must change together. The free functions depend on their arguments alone; DepthFontFit adds
 * memory around FitFontPoints, keeping its last answer and the widths it has measured.
 */
#include "Quorvex/windows/market/PriceDepthRules.h"

#include <algorithm>
#include <set>

#include "Quorvex/windows/grid/CellText.h"

namespace {

constexpr double kSmallestPoints = 6.0;
constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr FrameSize kWideMinimum{900, 100};
constexpr FrameSize kTallMinimum{400, 200};
// Widths kept per grid before the cache starts afresh (a long session sees many prices).
constexpr size_t kKeptWidths = 8192;

// Each step takes off half a point: start 12, step 3 gives 10.5.
double pointsAt(int start, int step) {
    return start - 0.5 * step;
}

} // namespace

int ToggleDepthLevels(int levels) {
    return levels == kDepthLevelsFew ? kDepthLevelsMany : kDepthLevelsFew;
}

int WideColumnCount(int levels) {
    return 2 * levels + 3;
}

int TallRowCount(int levels) {
    return levels + 2;
}

// With 5 levels there are 13 columns: bids run from column 5 (best) down to 1, the shares take 6
// and 7, and asks run from 8 (best) up to 12.
GridPos WideLevelPos(int levels, const DepthCell &cell) {
    const int row = cell.quantity ? 2 : 1;
    return cell.side == DepthSide::Bid ? GridPos{row, levels - cell.level} : GridPos{row, levels + 3 + cell.level};
}

GridPos TallLevelPos(const DepthCell &cell) {
    const int col = cell.side == DepthSide::Bid ? (cell.quantity ? 0 : 1) : (cell.quantity ? 3 : 2);
    return GridPos{cell.level + 2, col};
}

std::optional<DepthCell> WideCellAt(int levels, int row, int col) {
    if ((row != 1 && row != 2) || col <= 0 || col >= WideColumnCount(levels))
        return std::nullopt;
    const bool quantity = row == 2;
    if (col <= levels)
        return DepthCell{DepthSide::Bid, levels - col, quantity};
    // With 5 levels, column 8 gives ask level 0, while columns 6 and 7 give -2 and -1 and are
    // turned away below.
    const int level = col - levels - 3;
    if (level < 0)
        return std::nullopt; // the share columns
    return DepthCell{DepthSide::Ask, level, quantity};
}

std::optional<DepthCell> TallCellAt(int row, int col) {
    // Column order must match TallLevelPos; the level 0 in each entry is a placeholder filled in
    // from the row.
    constexpr DepthCell kColumns[kTallColumns] = {
        {DepthSide::Bid, 0, true}, {DepthSide::Bid, 0, false}, {DepthSide::Ask, 0, false}, {DepthSide::Ask, 0, true}};
    if (row < 2 || col < 0 || col >= kTallColumns)
        return std::nullopt;
    DepthCell cell = kColumns[col];
    cell.level = row - 2;
    return cell;
}

std::optional<DepthPick> DepthClickPick(const tagDEPTHBOOK &book, const DepthCell &cell, int32_t depthAuto) {
    const bool bid = cell.side == DepthSide::Bid;
    // The book's count is capped at the array size, so a larger count cannot lead to a read past
    // the end.
    const uint32_t held = std::min<uint32_t>(bid ? book.bidCount : book.askCount, kDepthLevels);
    if (cell.level < 0 || static_cast<uint32_t>(cell.level) >= held)
        return std::nullopt;
    const double *prices = bid ? book.bidPrice : book.askPrice;
    const uint32_t *quantities = bid ? book.bidQty : book.askQty;
    DepthPick pick{prices[cell.level], 0};
    if (cell.quantity && depthAuto != 0) {
        // Summed in 64 bits so that large quantities cannot wrap before the cap below. Quantities
        // 10, 20 and 30 with a click on level 2 give 60.
        uint64_t sum = 0;
        for (int i = 0; i <= cell.level; ++i)
            sum += quantities[i];
        // The order windows take a 32-bit quantity.
        pick.quantity = static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX));
    }
    return pick;
}

DepthShares ComputeDepthShares(const tagTICKERSERIES *series, uint64_t now, int intervalSeconds) {
    DepthShares shares;
    if (!series)
        return shares;
    // Widened before multiplying: 300 seconds is 3,000,000,000 ticks, more than a signed 32-bit
    // integer holds.
    const uint64_t span = intervalSeconds > 0 ? static_cast<uint64_t>(intervalSeconds) * kTicksPerSecond : 0;
    // Stopping at the first entry that is too old relies on the series being in order of receipt,
    // newest last. An entry exactly as old as the span still counts.
    for (auto entry = series->entries.rbegin(); entry != series->entries.rend(); ++entry) {
        // An entry stamped after now (the clock was set back) is not older than anything.
        if (span > 0 && now > entry->received && now - entry->received > span)
            break;
        (entry->direction != 0 ? shares.buyQty : shares.sellQty) += entry->quantity;
    }
    // Skipping this for two zero sums avoids a division by zero. Buys of 30 and sells of 10 give
    // 75 and 25.
    if (shares.buyQty != 0 || shares.sellQty != 0) {
        const float total = static_cast<float>(shares.buyQty + shares.sellQty);
        shares.buyShare = static_cast<float>(shares.buyQty) / total * 100.0f;
        shares.sellShare = static_cast<float>(shares.sellQty) / total * 100.0f;
    }
    return shares;
}

FrameSize SwitchedFrameSize(bool toTall, int levels, int hiddenFirstColumnWidth, int hiddenFirstRowHeight,
                            FrameSize frame, FrameSize hiddenGrid) {
    const int columns = toTall ? kTallColumns : WideColumnCount(levels);
    const int rows = toTall ? TallRowCount(levels) : kWideRows;
    // Going tall with 5 levels, a 70 x 25 first cell, a 920 x 110 frame and a 910 x 75 grid gives
    // 4 x 70 + 10 = 290 by 7 x 25 + 35 = 210. The minimum size is not applied here; that is left
    // to the caller.
    return FrameSize{columns * hiddenFirstColumnWidth + frame.width - hiddenGrid.width,
                     rows * hiddenFirstRowHeight + frame.height - hiddenGrid.height};
}

FrameSize DepthMinimumSize(bool tall) {
    return tall ? kTallMinimum : kWideMinimum;
}

FrameSize WideCellSize(int levels, int width, int height) {
    // The remainder is dropped: 900 pixels over 13 columns gives 69 each, with 3 left over.
    return FrameSize{width / WideColumnCount(levels), height / kWideRows};
}

FrameSize TallCellSize(int levels, int width, int height) {
    return FrameSize{width / kTallColumns, height / TallRowCount(levels)};
}

int FitFontPoints(int startPoints, int limit, const std::function<int(double points)> &widest) {
    if (startPoints <= kSmallestPoints)
        return static_cast<int>(kSmallestPoints);
    // Steps 0 .. last are the half-point sizes above 6; find the first that fits.
    const int last = 2 * (startPoints - static_cast<int>(kSmallestPoints)) - 1;
    // The answer stays within low..high: a size that fits may be the answer, so high moves onto
    // it, while one that does not fit is passed over. From 9 points the steps 0 to 5 stand for 9,
    // 8.5, 8, 7.5, 7 and 6.5.
    int low = 0;
    int high = last + 1; // none fits
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (widest(pointsAt(startPoints, middle)) < limit)
            high = middle;
        else
            low = middle + 1;
    }
    if (low > last)
        return static_cast<int>(kSmallestPoints);
    // A half rounds up, so a fit at 7.5 returns 8.
    return static_cast<int>(pointsAt(startPoints, low) + 0.5);
}

std::vector<std::u16string> DepthFitTexts(const tagDEPTHBOOK &book) {
    // The set drops repeats and sorts, so the same values give an equal vector whatever side or
    // level they sit on, and DepthFontFit::Fit can recognise unchanged texts by comparing.
    std::set<std::u16string> texts{u"1000.00%"};
    const auto side = [&](const double *prices, const uint32_t *quantities, uint32_t count) {
        for (uint32_t i = 0; i < std::min<uint32_t>(count, kDepthLevels); ++i) {
            texts.insert(PrintfText("%0.2f", prices[i]));
            texts.insert(PrintfText("%u", quantities[i]));
        }
    };
    side(book.bidPrice, book.bidQty, book.bidCount);
    side(book.askPrice, book.askQty, book.askCount);
    return {texts.begin(), texts.end()};
}

int DepthFontFit::Fit(int startPoints, int limit, const std::vector<std::u16string> &texts, const Measure &measure) {
    // The measure function is not part of this comparison, so a new font face goes unnoticed until
    // Clear is called.
    if (startPoints == m_start && limit == m_limit && texts == m_texts)
        return m_points;
    // Checked once per fit, before the search, so a single fit can still take the cache past the
    // limit.
    if (m_widths.size() > kKeptWidths)
        m_widths.clear();
    m_points = FitFontPoints(startPoints, limit, [&](double points) {
        // Sizes come in exact halves, so doubling gives a whole-number key with nothing lost: 7.5
        // becomes 15.
        const int halfPoints = static_cast<int>(points * 2);
        int widest = 0;
        for (const std::u16string &text : texts) {
            auto [it, added] = m_widths.try_emplace({halfPoints, text}, 0);
            if (added) {
                it->second = measure(text, points);
                ++m_measured;
            }
            widest = std::max(widest, it->second);
        }
        return widest;
    });
    m_start = startPoints;
    m_limit = limit;
    m_texts = texts;
    return m_points;
}

void DepthFontFit::Clear() {
    // No real start size is -1, so the next Fit misses the shortcut and measures again. The count
    // of measurements carries on.
    m_start = -1;
    m_limit = -1;
    m_texts.clear();
    m_widths.clear();
}
