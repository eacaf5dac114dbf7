// Bar arithmetic of the K-line chart styles.
#include "Quorvex/charts/KLineBarShape.h"

#include <algorithm>

#include "Quorvex/series/ColorClass.h"
#include "Quorvex/series/KData.h"

namespace {

// Turns one bar's prices into pixel positions, a body rectangle and colour roles, without drawing.
// ComputeKLineBar first checks the bar's place and the value range, then maps the four prices, and
// only then derives body, colours and tower parts from them. Any failed step before that gives 0.
// A highlight overrides the projection colour, which overrides the up or down colour.
int colourRoleFor(int baseRole, bool projection, bool highlight) {
    if (highlight)
        return COLOR_ROLE_HIGHLIGHT;
    return projection ? COLOR_ROLE_PROJECTION : baseRole;
}

bool barMayBeDrawn(const CKData *series, const tagCHARTGEOMETRY &engine, int position, int index, double lo,
                   double hi) {
    // position is checked against the visible window and index against the series, as the two may
    // count different bars.
    return position >= 0 && position >= engine.firstVisible && position <= engine.lastVisible && series && index >= 0 &&
           index < series->GetSize() && hi - lo >= chartgeometry::kMinRange;
}

// The hollow or filled part of a tower bar that crosses the previous bar's open.
void splitTower(const tagKLINEDATA &bar, const tagKLINEDATA &previous, int bottom, int height, double lo, double hi,
                tagKLINEBARSHAPE &shape) {
    int yPreviousOpen = 0;
    if (!chartgeometry::MapValueToY(previous.open, lo, hi, bottom, height, &yPreviousOpen))
        return;
    const platform::Rect &body = shape.body;
    // Only a turn in direction splits the body; a flat bar on either side leaves it whole. For a
    // body from 40 to 81 and a previous open at y 60, a falling bar is hollow from 40 to 60, a
    // rising one filled from 60 to 81.
    if (previous.close > previous.open && bar.open > bar.close) {
        shape.hollow = {body.left, body.top, body.right, std::min(body.bottom, yPreviousOpen)};
        // Empty when the whole body lies below the previous open.
        shape.hasHollow = shape.hollow.bottom > shape.hollow.top;
    } else if (previous.close < previous.open && bar.open < bar.close) {
        shape.filledPart = {body.left, std::max(body.top, yPreviousOpen), body.right, body.bottom};
        shape.hasFilledPart = shape.filledPart.bottom > shape.filledPart.top;
    }
}

} // namespace

int ComputeKLineBar(const CKData *series, const tagCHARTGEOMETRY &engine, int position, int index, int highlight,
                    double lo, double hi, tagKLINEBARSHAPE *shape) {
    if (!shape || !barMayBeDrawn(series, engine, position, index, lo, hi))
        return 0;
    const int style = engine.chartStyle;
    if (style < CHART_STYLE_CANDLE || style > CHART_STYLE_TOWER)
        return 0;
    platform::Rect slot;
    int left = 0, right = 0, centre = 0;
    if (!engine.GetBarRect(position, &slot, &left, &right, &centre) || slot.right > engine.priceArea.right)
        return 0;

    const tagKLINEDATA &bar = series->ElementAt(index);
    const int bottom = engine.priceArea.bottom;
    const int height = engine.priceArea.height();
    // Filled locally, so the caller's shape stays untouched when a price cannot be mapped.
    tagKLINEBARSHAPE s;
    if (!chartgeometry::MapValueToY(bar.open, lo, hi, bottom, height, &s.yOpen) ||
        !chartgeometry::MapValueToY(bar.high, lo, hi, bottom, height, &s.yHigh) ||
        !chartgeometry::MapValueToY(bar.low, lo, hi, bottom, height, &s.yLow) ||
        !chartgeometry::MapValueToY(bar.close, lo, hi, bottom, height, &s.yClose))
        return 0;

    s.style = style;
    s.slotLeft = slot.left;
    s.slotRight = slot.right;
    s.bodyRight = right;
    s.centre = centre;
    // Higher prices have smaller y, hence min for the top. The extra row keeps a bar with equal
    // open and close visible as a body one pixel high.
    s.body = {left, std::min(s.yOpen, s.yClose), right, std::max(s.yOpen, s.yClose) + 1};

    const bool projection = bar.key > engine.projectionBoundary;
    // A flat bar counts as up.
    const bool up = bar.close >= bar.open;
    s.upRole = colourRoleFor(COLOR_ROLE_RISING, projection, highlight != 0);
    s.downRole = colourRoleFor(COLOR_ROLE_FALLING_SOLID, projection, highlight != 0);
    // The bar line style takes the up role even for a falling bar.
    s.colourRole = (style == CHART_STYLE_BAR_LINE || up) ? s.upRole : s.downRole;

    if (style == CHART_STYLE_TOWER) {
        s.bodyFilled = bar.open > bar.close;
        // The first bar has no predecessor to compare with. The predecessor comes from the series,
        // so it may lie left of the visible window.
        if (index > 0)
            splitTower(bar, series->ElementAt(index - 1), bottom, height, lo, hi, s);
    }
    *shape = s;
    return 1;
}
