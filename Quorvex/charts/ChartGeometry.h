// What the bar and curve drawers read of a chart engine: the visible window of bars, the cursor
// bar, the bar width, the price and chart areas, the chart style, the projection boundary and the
// title strip's measures, with the geometry of one bar slot. Both chart engines hold one, so the
// drawers work (and are tested) without an engine; CStockGraph::GetBarRect forwards here.
#pragma once

#include <cstdint>

#include "platform/core/Rect.h"

// Chart styles of the price pane.
enum ChartStyle : int {
    CHART_STYLE_CANDLE = 1,
    CHART_STYLE_BAR_LINE = 2,
    CHART_STYLE_TOWER = 3,
};

struct tagCHARTGEOMETRY {
    int firstVisible = -1; // visible window of bar indexes, -1 when none
    int lastVisible = -1;
    int cursorBar = -1;
    int barWidth = 6; // width of one bar slot in pixels
    platform::Rect priceArea;
    platform::Rect chartArea;
    int chartStyle = CHART_STYLE_CANDLE;
    uint32_t projectionBoundary = 0xFFFFFFFF; // key of the last real bar; all ones: no projection bar
    int titleHeight = 17;
    int titleXOffset = 70;
    int titleEntryWidth = 100;

    // 1 when first and last are set and first is not after last.
    int HasVisibleBars() const;
    // The slot of a visible bar (one bar width wide, chart area high), the body's left and right x
    // and the centre x. 0 for a bar outside the window, an empty slot, or a bar width without a
    // body width (the slot is still given then).
    int GetBarRect(int index, platform::Rect *slot, int *left, int *right, int *centre) const;
};

namespace chartgeometry {

// Values closer than this are no range at all: nothing is scaled over them.
constexpr double kMinRange = 0.0001;

// Body width of a bar for the bar widths the engines use (1, 2, 4, 5, 6, 7, 9, 10, 13, 15);
// 0 for any other width.
int BodyWidth(int barWidth);

// y = trunc(bottom - (v - lo) * height / (hi - lo)), the whole expression in double. 0 when v is
// not finite or the result is not finite or does not fit an int (less one at each end, so a
// coordinate plus or minus one still fits); *y is then untouched.
int MapValueToY(double v, double lo, double hi, int bottom, int height, int *y);

} // namespace chartgeometry
