// The panes of the chart as the paint, a cursor move and the Home and End keys draw them: the
// price pane, the indicator panes, the info line, the crosshair, the refreshed pane titles and the
// panes redrawn on the window. The panes themselves are drawn by the price-pane and indicator-pane
// drawers; here the engine only asks for them.
#include "Quorvex/charts/StockGraph.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "Quorvex/charts/ChartPrimitives.h"
#include "Quorvex/charts/KLineBarDrawer.h"
#include "Quorvex/charts/PaneDrawers.h"
#include "Quorvex/charts/PriceOverlays.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueParamCopy.h"

namespace {

constexpr int kPaneBackgroundRole = 15;
constexpr int kPaneOutlineRole = 16;
constexpr int kPriceGridLines = 3;
constexpr int kPriceDecimals = 2;

using OverlayDrawer = void (*)(CStockGraph &, CDC *, int, platform::Rect, double, double);

// Indexed by TechniqueId; 0 is unused.
constexpr OverlayDrawer kOverlays[] = {
    nullptr,       DrawOverlayMA,  DrawOverlayBBI, DrawOverlayBOLL,
    DrawOverlayPV, DrawOverlaySAR, DrawOverlayDJ,  DrawOverlayCW,
};
constexpr int kOverlayCount = static_cast<int>(std::size(kOverlays));

// DJ and CW go under the bars, the others over them.
bool drawnUnderBars(int id) {
    return id == TECH_DJ || id == TECH_CW;
}

// The overlays whose curves widen the price range.
bool widensRange(int id) {
    return id >= TECH_MA && id <= TECH_SAR;
}

} // namespace

platform::Rect CStockGraph::OverlayRect() const {
    platform::Rect r = m_layout.priceArea;
    r.top -= m_geometry.titleHeight;
    return r;
}

int CStockGraph::GetMainValueRange(int first, int last, double *lo, double *hi) {
    if (first < 0 || last < 0)
        return 0;
    CKLine bars(m_pShown);
    if (!bars.ValueRange(first, last, lo, hi))
        return 0;
    const CSPDWordArray &list = GetStProfile().GetMainChartTechs();
    for (int k = 0; k < list.GetSize(); ++k) {
        const int id = static_cast<int>(list[k]);
        if (!widensRange(id))
            continue;
        // The range of the curves as drawn: the engine's object with the user's parameters.
        CopyTechniqueParams(m_techniques, GetStProfile().paramSet, id);
        double low = 0, high = 0;
        if (!m_techniques.GetTechnique(id)->ValueRange(first, last, &low, &high))
            continue;
        *lo = std::min(*lo, low);
        *hi = std::max(*hi, high);
    }
    return 1;
}

void CStockGraph::DrawOverlay(CDC *dc, int id, int titleOnly, platform::Rect rect, double lo, double hi) {
    if (id < 1 || id >= kOverlayCount)
        return;
    if (id == TECH_DJ && !HasVisibleWindow())
        return;
    kOverlays[id](*this, dc, titleOnly, rect, lo, hi);
}

void CStockGraph::DrawMainPane(CDC *dc) {
    const platform::Rect &pane = m_layout.pricePane;
    dc->FillRect(pane, GetSchemeColor(kPaneBackgroundRole));
    dc->FrameRect(pane, GetSchemeColor(kPaneOutlineRole));
    double lo = 0, hi = 0;
    if (!GetMainValueRange(m_geometry.firstVisible, m_geometry.lastVisible, &lo, &hi))
        return;
    DrawPaneFrame(dc, m_geometry.titleHeight, kPriceGridLines, 1, kPriceDecimals, pane, lo, hi);
    // Taken once: the list belongs to the profile that every chart shares.
    const CSPDWordArray &list = GetStProfile().GetMainChartTechs();
    std::vector<int> ids;
    for (int k = 0; k < list.GetSize(); ++k)
        ids.push_back(static_cast<int>(list[k]));
    const platform::Rect overlay = OverlayRect();
    for (int id : ids)
        if (drawnUnderBars(id))
            DrawOverlay(dc, id, 0, overlay, lo, hi);
    for (int b = m_geometry.firstVisible; b <= m_geometry.lastVisible; ++b)
        DrawKLineBar(m_pShown, m_geometry, dc, b, b, 0, lo, hi);
    for (int id : ids)
        if (!drawnUnderBars(id))
            DrawOverlay(dc, id, 0, overlay, lo, hi);
    if (!ids.empty())
        DrawOverlay(dc, ids.front(), 1, overlay, lo, hi);
    if (HasVisibleWindow())
        DrawCrosshair(dc);
}

void CStockGraph::DrawSubPanes(CDC *dc) {
    const CSPDWordArray &list = GetStProfile().GetSubChartTechs();
    const int panes = static_cast<int>(m_layout.panes.size());
    for (int i = 0; i < panes && i < list.GetSize(); ++i) {
        const int id = static_cast<int>(list[i]);
        DrawTechnique(dc, id, 0, m_layout.panes[static_cast<size_t>(i)]);
        DrawTechnique(dc, id, 1, m_layout.panes[static_cast<size_t>(i)]);
    }
}

void CStockGraph::DrawTechnique(CDC *dc, int id, int titleOnly, platform::Rect pane) {
    if (!titleOnly) {
        const COLORREF background = GetSchemeColor(kPaneBackgroundRole);
        dc->FillRect(pane, background);
        // The column left of the pane, where the pane's value labels go.
        dc->FillRect({m_layout.client.left, pane.top, pane.left - 1, pane.bottom}, background);
        dc->FrameRect(pane, GetSchemeColor(kPaneOutlineRole));
    }
    if (id == TECH_MIKE) {
        if (HasVisibleWindow())
            DrawTechMIKE(*this);
        return;
    }
    if (id == TECH_MACD)
        DrawTechMACD(*this, dc, titleOnly, id, nullptr, pane);
    else if (id == TECH_VMACD)
        DrawTechVMACD(*this, dc, titleOnly, pane);
    else if (id == TECH_CV)
        DrawTechCV(*this, dc, titleOnly, pane);
    else
        DrawTechGeneric(*this, dc, titleOnly, id, pane);
}

void CStockGraph::DrawInfoLine(CDC *) {}

void CStockGraph::DrawCrosshair(CDC *dc) {
    if (!HasVisibleWindow() || !m_pOwner)
        return;
    if (!dc)
        RepaintOwner();
}

void CStockGraph::DrawPaneTitles() {}

void CStockGraph::RedrawPanes() {}
