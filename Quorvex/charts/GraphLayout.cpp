// Pane layout, bar widths, the visible window, zoom, border drags and projection bars.
#include "Quorvex/charts/GraphLayout.h"

#include <algorithm>
#include <array>

#include "Quorvex/series/TimeKeys.h"

namespace graphlayout {

namespace {

// Computes chart geometry and user-made projection bars from plain values; no state is kept
// between calls. ComputeLayout builds a Layout with panes of equal height, and DragBorder then
// edits that Layout in place, so a fresh ComputeLayout drops earlier drags. ClampBorderY and
// DragBorder take their limits from the same helper, so a previewed border and the moved one
// agree. WidenToExtent walks this width table through NextBarWidth, which relies on its ascending
// order. A projection bar starts in MakeProjectionBar and is then changed step by step in
// StepProjectionBar.
constexpr std::array<int, 10> kBarWidths = {1, 2, 4, 5, 6, 7, 9, 10, 13, 15};
constexpr int kZoomBarWidth = 15; // the widest bar: a zoom aims at filling the area at it
constexpr double kPriceStepDivisor = 500;
constexpr double kMinPriceStep = 0.001;
constexpr double kVolumeStepDivisor = 10;
constexpr double kMinVolumeStep = 100000;

// The panes a border lies between: the one above (the price pane for border 0) and the one below.
bool borderPanes(const Layout &layout, int border, platform::Rect *above, platform::Rect *below) {
    // Border i is the top edge of pane i, so there are as many borders as indicator panes.
    if (border < 0 || border >= static_cast<int>(layout.panes.size()))
        return false;
    *above = border == 0 ? layout.pricePane : layout.panes[static_cast<size_t>(border - 1)];
    *below = layout.panes[static_cast<size_t>(border)];
    return true;
}

// Each pane keeps its title strip and one row.
bool borderLimits(const Layout &layout, int border, int *low, int *high) {
    platform::Rect above, below;
    if (!borderPanes(layout, border, &above, &below))
        return false;
    *low = above.top + kTitleHeight + 1;
    *high = below.bottom - kTitleHeight - 1;
    // Success guarantees low <= high, which std::clamp in both callers requires.
    return *low <= *high;
}

// The amount is the volume at the mean of open and close: open 10, close 12 and volume 200000 give
// 2200000. Prices must be set before this runs.
void amountFromVolume(tagKLINEDATA &bar, double volume) {
    bar.volume = static_cast<float>(volume);
    bar.amount = static_cast<float>((static_cast<double>(bar.open) + bar.close) * volume * 0.5);
}

// All four prices move by the same step, so the bar keeps its shape apart from float rounding.
void shiftPrices(tagKLINEDATA &bar, double step) {
    bar.open = static_cast<float>(bar.open + step);
    bar.high = static_cast<float>(bar.high + step);
    bar.low = static_cast<float>(bar.low + step);
    bar.close = static_cast<float>(bar.close + step);
}

} // namespace

Layout ComputeLayout(const platform::Rect &rect, int paneCount, int tabStripHeight) {
    Layout layout;
    layout.client = rect;
    if (tabStripHeight > 0) {
        layout.tabStrip = {rect.left, rect.bottom - tabStripHeight, rect.right, rect.bottom};
        layout.client.bottom = rect.bottom - tabStripHeight;
    }
    const int bottom = layout.client.bottom;
    const int available = (bottom - rect.top) - kBottomMargin - kTopMargin;
    // Rounding down leaves the spare pixels to the price pane. With a height of 580, two panes and
    // no tab strip, 543 / 3.8 gives 142, so the price pane is 259 high and the panes end at 562,
    // just above the time strip.
    const int unit = static_cast<int>(available / (paneCount + kPriceUnits));
    layout.pricePane = {rect.left + kPaneLeft, rect.top + kTopMargin, rect.right - kPaneRight,
                        bottom - kBottomMargin - paneCount * unit};
    layout.priceArea = PriceAreaOf(layout.pricePane);
    for (int i = 0; i < paneCount; ++i) {
        const int top = layout.pricePane.bottom + i * unit;
        layout.panes.push_back({layout.pricePane.left, top, layout.pricePane.right, top + unit});
    }
    // Reaches down over the time strip, unlike the panes.
    layout.chartArea = {layout.pricePane.left, layout.pricePane.top, layout.pricePane.right, bottom};
    layout.legendBox = {layout.pricePane.left + 5, layout.pricePane.top + 5, layout.pricePane.left + 74,
                        layout.pricePane.top + 64};
    return layout;
}

platform::Rect PriceAreaOf(const platform::Rect &pricePane) {
    return {pricePane.left + 1, pricePane.top + kTitleHeight, pricePane.right - 1, pricePane.bottom - 1};
}

int NextBarWidth(int width, int larger, int fallback) {
    const auto it = std::find(kBarWidths.begin(), kBarWidths.end(), width);
    if (it == kBarWidths.end())
        return fallback;
    if (larger)
        return std::next(it) == kBarWidths.end() ? width : *std::next(it);
    return it == kBarWidths.begin() ? width : *std::prev(it);
}

int FitVisibleWindow(VisibleWindow &w, int capacity, int count) {
    // A cursor outside the old window has no relative place to keep. Dropping it first also keeps
    // the distance to the right end within the span below.
    if (w.cursor != -1 && (w.cursor < w.first || w.cursor > w.last))
        w.cursor = -1;
    if (w.first != -1 && w.last != -1) {
        // The last index moves by the cursor's share of the bars gained or lost. Window 100 to 199
        // with cursor 150 and capacity 50 loses 50 * 49 / 99 = 24 on the right, giving 126 to 175.
        // The wide type keeps the product from overflowing.
        const long long span = static_cast<long long>(w.last) - w.first;
        const long long right = static_cast<long long>(w.last) - w.cursor;
        if (w.cursor != -1 && span > 0 && span + 1 < capacity)
            w.last = static_cast<int>(w.last + (capacity - 1 - span) * right / span);
        else if (w.cursor != -1 && span > 0 && span + 1 > capacity)
            w.last = static_cast<int>(w.last - (span + 1 - capacity) * right / span);
    } else {
        w.last = count - 1;
    }
    w.last = std::min(w.last, count - 1);
    w.first = w.last - capacity + 1;
    // Too few bars to the left: the window slides right to start at 0. Capacity 50 with last 30
    // gives first -19, then 0 to 49.
    if (w.first < 0) {
        w.last -= w.first;
        w.first = 0;
    }
    // The slide may have passed the series' end, so a series shorter than the capacity fills only
    // the left part. An empty series ends here with last -1 and is refused below.
    w.last = std::min(w.last, count - 1);
    if (w.first > w.last)
        return 0;
    if (w.cursor < w.first || w.cursor > w.last)
        w.cursor = -1;
    return 1;
}

// The result is not limited to a series' indexes: bars 10 to 19 in 600 pixels start at 10 - 1 -
// 450 / 30 = -6.
void ZoomRange(int a, int b, int width, int *first, int *last) {
    *first = a;
    *last = b;
    if (kZoomBarWidth * (b - a + 1) >= width)
        return;
    *first = a - 1 - (width - kZoomBarWidth * (b - a + 1)) / (2 * kZoomBarWidth);
    *last = b + 1 + (width - kZoomBarWidth * (b - *first + 1)) / (2 * kZoomBarWidth);
}

int WidenToExtent(int width, int extent, int bars, int fallback) {
    while (extent > static_cast<long long>(width) * bars) {
        const int next = NextBarWidth(width, 1, fallback);
        // The widest bar returns itself, and without this stop the loop would never end.
        if (next == width)
            break;
        width = next;
    }
    return width;
}

int ClampBorderY(const Layout &layout, int border, int y) {
    int low = 0, high = 0;
    if (!borderLimits(layout, border, &low, &high))
        return y;
    return std::clamp(y, low, high);
}

// The limits come from the layout as it is now, so earlier drags count. Only the shared edge
// moves; the outer edges, and with them the chart area, stay.
int DragBorder(Layout &layout, int border, int y) {
    int low = 0, high = 0;
    if (!borderLimits(layout, border, &low, &high))
        return 0;
    y = std::clamp(y, low, high);
    platform::Rect &below = layout.panes[static_cast<size_t>(border)];
    if (border == 0) {
        layout.pricePane.bottom = y;
        // The price area is derived from the price pane and must follow it, or bars would be
        // scaled to the old height.
        layout.priceArea = PriceAreaOf(layout.pricePane);
    } else {
        layout.panes[static_cast<size_t>(border - 1)].bottom = y;
    }
    below.top = y;
    return 1;
}

tagKLINEDATA MakeProjectionBar(const tagKLINEDATA &last, int ktype, int minutesPerBar) {
    // Volume and amount stay those of the last bar until an edit changes them.
    tagKLINEDATA bar = last;
    bar.open = bar.high = bar.low = bar.close;
    bar.key = NextBarTime(ktype, last.key, minutesPerBar);
    return bar;
}

int StepProjectionBar(tagKLINEDATA &bar, int up, int extend) {
    if (extend) {
        const double volume = bar.volume;
        const double step = std::max(volume / kVolumeStepDivisor, kMinVolumeStep);
        // The strict comparison keeps a lowered volume above zero. At 400000 the step is the
        // minimum 100000; at 100000 Down changes nothing.
        const bool changes = up || step < volume;
        amountFromVolume(bar, changes ? (up ? volume + step : volume - step) : volume);
        return changes ? 1 : 0;
    }
    // The step follows the current close, 0.05 at 25, so Up and then Down need not return to
    // exactly the same price.
    const double step = std::max(static_cast<double>(bar.close) / kPriceStepDivisor, kMinPriceStep);
    if (!up && !(step < bar.low))
        return 0;
    shiftPrices(bar, up ? step : -step);
    return 1;
}

std::vector<int> InfoTextEnds(const std::vector<int> &widths, const std::vector<int> &fixedEnds, int x0, int left,
                              int right) {
    std::vector<int> ends(widths.size(), -1);
    // One text that does not fit its fixed place sends the whole line to packing, so the two
    // placements never mix.
    bool fixedFits = fixedEnds.size() >= widths.size();
    for (size_t i = 0; fixedFits && i < widths.size(); ++i) {
        const int start = x0 + fixedEnds[i] - widths[i];
        const int previousEnd = i == 0 ? left : x0 + fixedEnds[i - 1] + kInfoGap;
        fixedFits = start >= previousEnd && x0 + fixedEnds[i] <= right;
    }
    // Starts one gap early so that the first packed text begins exactly at left. Widths 40 and 50
    // from left 0 end at 40 and 98.
    int end = left - kInfoGap;
    for (size_t i = 0; i < widths.size(); ++i) {
        end = fixedFits ? x0 + fixedEnds[i] : end + kInfoGap + widths[i];
        if (end > right)
            break;
        ends[i] = end;
    }
    return ends;
}

} // namespace graphlayout
