// The price-pane overlays. The curves go through the generic drawers; DJ places the overlay
// product's bars by date at the chart's bars of the same date.
#include "Quorvex/charts/PriceOverlays.h"

#include "Quorvex/charts/KLineBarDrawer.h"
#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/charts/TechniqueDrawers.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "Quorvex/series/TechniqueParamCopy.h"

namespace {

constexpr int kTitleBackgroundRole = 15;
constexpr int kTitleRole = 24;
constexpr int kCurveRole = 26;

// The engine's object of `id` with the user's parameters.
CTechnique *prepared(CStockGraph &engine, int id) {
    // Runs at each draw, title or curves, so a parameter edited in the profile reaches the
    // engine's object at the next paint without a separate notification.
    CopyTechniqueParams(engine.GetTechniques(), GetStProfile().paramSet, id);
    return engine.GetTechniques().GetTechnique(id);
}

void drawOneLine(CStockGraph &engine, CDC *dc, int titleOnly, int id, int style, platform::Rect pane, double lo,
                 double hi) {
    CTechnique *tech = prepared(engine, id);
    DrawTechLine1(engine.Geometry(), dc, titleOnly, id, tech, &engine.GetKData(), GetSchemeColor(kCurveRole), style,
                  pane, lo, hi);
}

} // namespace

// Made at the first call and kept until the process ends. Callers get a reference to the same
// object, so whatever fills it and DrawOverlayDJ see the same bars.
CStock &GetOverlayProduct() {
    static CStock product;
    return product;
}

void DrawOverlayMA(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi) {
    // The returned base pointer is dropped because the drawer also needs the list of day counts,
    // which is reached through the concrete CMA member.
    prepared(engine, TECH_MA);
    CMA &ma = engine.GetTechniques().ma;
    DrawTechDaysLines(engine.Geometry(), dc, titleOnly, TECH_MA, &ma, &engine.GetKData(), &ma.daysList, pane, lo, hi);
}

void DrawOverlayBBI(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi) {
    drawOneLine(engine, dc, titleOnly, TECH_BBI, TECH_LINE_STYLE_LINE, pane, lo, hi);
}

void DrawOverlayBOLL(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi) {
    CTechnique *tech = prepared(engine, TECH_BOLL);
    DrawTechLine3(engine.Geometry(), dc, titleOnly, TECH_BOLL, tech, &engine.GetKData(), GetSchemeColor(20),
                  GetSchemeColor(17), GetSchemeColor(18), QStringLiteral("MB"), QStringLiteral("UP"),
                  QStringLiteral("DOWN"), pane, lo, hi);
}

void DrawOverlayPV(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi) {
    drawOneLine(engine, dc, titleOnly, TECH_PV, TECH_LINE_STYLE_LINE, pane, lo, hi);
}

void DrawOverlaySAR(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi) {
    drawOneLine(engine, dc, titleOnly, TECH_SAR, TECH_LINE_STYLE_DOTS, pane, lo, hi);
}

void DrawOverlayDJ(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double, double) {
    const tagCHARTGEOMETRY &g = engine.Geometry();
    // Checked before firstVisible and lastVisible are used as indices into the chart series below.
    if (!g.HasVisibleBars())
        return;
    prepared(engine, TECH_DJ);
    if (titleOnly) {
        DrawTextAt(dc, pane.left + 5, pane.top + 1,
                   QString::fromStdU16String(TechniqueShortName(TECH_DJ)) + QStringLiteral("    "),
                   GetSchemeColor(kTitleBackgroundRole), GetSchemeColor(kTitleRole));
        return;
    }
    CKData &overlay = GetOverlayProduct().GetKData(engine.GetKType());
    const CKData &chart = engine.GetKData();
    int i0 = overlay.GetIndexByDateKey(chart.ElementAt(g.firstVisible).key);
    int i1 = overlay.GetIndexByDateKey(chart.ElementAt(g.lastVisible).key);
    // A visible end without an overlay bar of its date widens the range to that end of the overlay
    // series. With 100 overlay bars and neither date found, the scale is taken over bars 0 to 99,
    // and the bars drawn still fit into it.
    if (i0 < 0)
        i0 = 0;
    if (i1 < 0)
        i1 = overlay.GetSize() - 1;
    // Still negative for an empty overlay, where GetSize() - 1 gives -1.
    if (i1 < 0)
        return;
    double low = 0, high = 0;
    CKLine range(&overlay);
    if (!range.ValueRange(i0, i1, &low, &high))
        return;
    for (int b = g.firstVisible; b <= g.lastVisible; ++b) {
        // The slot comes from chart bar b and the values from overlay bar j, so the two series may
        // differ in length and start. A chart bar whose date gives no valid j leaves its slot
        // without an overlay bar.
        const int j = overlay.GetIndexByDateKey(chart.ElementAt(b).key);
        if (j >= 0 && j < overlay.GetSize())
            DrawKLineBar(&overlay, g, dc, b, j, 1, low, high);
    }
}

void DrawOverlayCW(CStockGraph &engine, CDC *, int titleOnly, platform::Rect, double, double) {
    // Even without a drawing the indicator's object gets the user's parameters, here skipped for
    // the title pass.
    if (engine.Geometry().HasVisibleBars() && !titleOnly)
        prepared(engine, TECH_CW);
}
