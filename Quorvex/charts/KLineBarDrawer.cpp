// The K-line bar drawer.
#include "Quorvex/charts/KLineBarDrawer.h"

#include "Quorvex/charts/KLineBarShape.h"
#include "Quorvex/series/ColorClass.h"
#include "Quorvex/series/StProfile.h"

using platform::ui::Pen;
using platform::ui::PS_SOLID;

namespace {

// Paints one K-line bar from the shape that ComputeKLineBar works out, so the functions here hold
// no price arithmetic. DrawKLineBar selects a pen in the bar's colour before it picks the style,
// and the line helper relies on that pen. Fills and frames take their colour as an argument
// instead.
void line(CDC *dc, int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

// The wicks stop at the body's edges and do not cross it.
void drawCandle(CDC *dc, const tagKLINEBARSHAPE &s, COLORREF colour) {
    dc->FillRect(s.body, colour);
    dc->FrameRect(s.body, colour);
    line(dc, s.centre, s.yHigh, s.centre, s.body.top);
    line(dc, s.centre, s.body.bottom, s.centre, s.yLow);
}

void drawBarLine(CDC *dc, const tagKLINEBARSHAPE &s) {
    line(dc, s.slotLeft, s.yHigh, s.slotLeft, s.yLow);
    line(dc, s.slotLeft, s.yClose, s.slotRight, s.yClose);
}

// The order matters: the hollow and filled parts are painted over the body.
void drawTower(CDC *dc, const tagKLINEBARSHAPE &s, COLORREF colour) {
    if (s.bodyFilled)
        dc->FillRect(s.body, colour);
    else
        dc->FrameRect(s.body, colour);
    if (s.hasHollow) {
        dc->FillRect(s.hollow, GetSchemeColor(COLOR_ROLE_BACKGROUND));
        dc->FrameRect(s.hollow, GetSchemeColor(s.upRole));
    }
    if (s.hasFilledPart)
        dc->FillRect(s.filledPart, GetSchemeColor(s.downRole));
}

} // namespace

void DrawKLineBar(const CKData *series, const tagCHARTGEOMETRY &engine, CDC *dc, int position, int index, int highlight,
                  double lo, double hi) {
    tagKLINEBARSHAPE shape;
    // Returns before the context is touched, so a refused bar leaves pen and background as they
    // were.
    if (!dc || !ComputeKLineBar(series, engine, position, index, highlight, lo, hi, &shape))
        return;
    const COLORREF colour = GetSchemeColor(shape.colourRole);
    dc->SetBkColor(GetSchemeColor(COLOR_ROLE_BACKGROUND));
    const Pen previous = dc->SelectPen(Pen{PS_SOLID, 1, colour});
    switch (shape.style) {
    case CHART_STYLE_CANDLE:
        drawCandle(dc, shape, colour);
        break;
    case CHART_STYLE_BAR_LINE:
        drawBarLine(dc, shape);
        break;
    // Only the three known styles pass ComputeKLineBar, so this is the tower.
    default:
        drawTower(dc, shape, colour);
        break;
    }
    dc->SelectPen(previous);
}
