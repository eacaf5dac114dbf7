// The panes of the chart as the paint, a cursor move and the Home and End keys draw them: the
// price pane, the indicator panes, the info line, the crosshair, the refreshed pane titles and the
// panes redrawn on the window. The panes themselves are drawn by the price-pane and indicator-pane
// drawers; here the engine only asks for them.
#include "Quorvex/charts/StockGraph.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "Quorvex/charts/ChartAxis.h"
#include "Quorvex/charts/ChartPrimitives.h"
#include "Quorvex/charts/KLineBarDrawer.h"
#include "Quorvex/charts/PaneDrawers.h"
#include "Quorvex/charts/PriceOverlays.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueParamCopy.h"
#include "Quorvex/series/TimeKeys.h"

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

// The pane drawers with figures of their own; every other id goes to the generic table.
struct OwnFigures {
    int id;
    void (*draw)(CStockGraph &, CDC *, int, platform::Rect);
};
constexpr OwnFigures kOwnFigures[] = {
    {TECH_MACD, [](CStockGraph &g, CDC *dc, int titleOnly,
                   platform::Rect pane) { DrawTechMACD(g, dc, titleOnly, TECH_MACD, nullptr, pane); }},
    {TECH_VOLUME, DrawTechVOLUME},
    {TECH_VMACD, DrawTechVMACD},
    {TECH_CV, DrawTechCV},
    {TECH_HSL,
     [](CStockGraph &g, CDC *dc, int titleOnly, platform::Rect pane) { DrawTechHSL(g, dc, titleOnly, pane); }},
};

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

void CStockGraph::PaintPane(CDC *dc, const platform::Rect &pane) const {
    dc->FillRect(pane, GetSchemeColor(kPaneBackgroundRole));
    dc->FrameRect(pane, GetSchemeColor(kPaneOutlineRole));
}

void CStockGraph::PaintIndicatorPane(CDC *dc, const platform::Rect &pane) const {
    dc->FillRect(pane, GetSchemeColor(kPaneBackgroundRole));
    // The column left of the pane, where the pane's value labels go.
    dc->FillRect({m_layout.client.left, pane.top, pane.left - 1, pane.bottom}, GetSchemeColor(kPaneBackgroundRole));
    dc->FrameRect(pane, GetSchemeColor(kPaneOutlineRole));
}

void CStockGraph::DrawPriceFrame(CDC *dc, double lo, double hi) const {
    DrawPaneFrame(dc, m_geometry.titleHeight, kPriceGridLines, 1, kPriceDecimals, m_layout.pricePane, lo, hi);
}

void CStockGraph::DrawMainPane(CDC *dc) {
    PaintPane(dc, m_layout.pricePane);
    CoverStretch(dc, m_layout.pricePane);
    double lo = 0, hi = 0;
    if (!GetMainValueRange(m_geometry.firstVisible, m_geometry.lastVisible, &lo, &hi))
        return;
    DrawPriceFrame(dc, lo, hi);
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
    BeginCursorPart(dc);
    if (!ids.empty())
        DrawOverlay(dc, ids.front(), 1, overlay, lo, hi);
    if (HasVisibleWindow())
        DrawCrosshair(dc);
    EndCursorPart(dc);
}

void CStockGraph::DrawSubPanes(CDC *dc) {
    const CSPDWordArray &list = GetStProfile().GetSubChartTechs();
    const int panes = static_cast<int>(m_layout.panes.size());
    for (int i = 0; i < panes && i < list.GetSize(); ++i) {
        const int id = static_cast<int>(list[i]);
        DrawTechnique(dc, id, 0, m_layout.panes[static_cast<size_t>(i)]);
        // The title with the values at the cursor bar.
        BeginCursorPart(dc);
        DrawTechnique(dc, id, 1, m_layout.panes[static_cast<size_t>(i)]);
        EndCursorPart(dc);
    }
}

void CStockGraph::DrawTechnique(CDC *dc, int id, int titleOnly, platform::Rect pane) {
    if (!titleOnly)
        PaintIndicatorPane(dc, pane);
    if (id == TECH_MIKE) {
        if (HasVisibleWindow())
            DrawTechMIKE(*this);
        return;
    }
    for (const OwnFigures &own : kOwnFigures)
        if (own.id == id) {
            own.draw(*this, dc, titleOnly, pane);
            return;
        }
    DrawTechGeneric(*this, dc, titleOnly, id, pane);
}

namespace {

using InfoValues = CStockGraph::InfoLineData;

// The selection's aggregate, taken in its order up to the first entry that is not a bar.
InfoValues aggregate(const CKData &k, const std::vector<uint32_t> &selection) {
    InfoValues v;
    v.low = k[static_cast<int>(selection.front())].low;
    uint32_t lowest = selection.front(), highest = selection.front();
    for (uint32_t index : selection) {
        if (index >= static_cast<uint32_t>(k.GetSize()))
            break;
        const tagKLINEDATA &bar = k[static_cast<int>(index)];
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
        v.high = std::max<double>(v.high, bar.high);
        v.low = std::min<double>(v.low, bar.low);
        v.volume += bar.volume;
    }
    v.key = k[static_cast<int>(lowest)].key;
    v.open = k[static_cast<int>(lowest)].open;
    v.close = k[static_cast<int>(highest)].close;
    return v;
}

constexpr int kInfoTextRole = 25;
constexpr int kInfoLeft = 70;
const std::vector<int> kInfoEnds = {0, 120, 240, 360, 500, 630};

} // namespace

bool CStockGraph::InfoLineValues(InfoLineData *out) const {
    const CKData &k = *m_pShown;
    const uint32_t count = static_cast<uint32_t>(k.GetSize());
    if (!HasVisibleWindow() || count == 0)
        return false;
    InfoValues v;
    if (!m_selection.empty() && m_selection.front() < count && m_selection.back() < count) {
        v = aggregate(k, m_selection);
    } else if (m_geometry.cursorBar >= 0 && static_cast<uint32_t>(m_geometry.cursorBar) < count) {
        const tagKLINEDATA &bar = k[m_geometry.cursorBar];
        v = {bar.key, bar.open, bar.high, bar.low, bar.close, bar.volume};
    } else {
        return false;
    }
    *out = v;
    return true;
}

void CStockGraph::DrawInfoLine(CDC *dc) {
    DrawInfoTexts(dc, u"%m-%d");
}

void CStockGraph::DrawInfoTexts(CDC *dc, const char16_t *timeFormat) {
    InfoLineData v;
    if (!InfoLineValues(&v))
        return;
    // Read by the series' kind: a day series has date keys, not minute keys.
    int64_t t = 0;
    chartaxis::KeyTime(m_nKType, v.key, &t);
    const QString texts[] = {
        QStringLiteral("时间=") + QString::fromStdU16String(FormatTime(&t, timeFormat)),
        QString::asprintf("开盘=%.2f", v.open),
        QString::asprintf("最高=%.2f", v.high),
        QString::asprintf("最低=%.2f", v.low),
        QString::asprintf("收盘=%.2f", v.close),
        QString::asprintf("成交量=%.0f", v.volume),
    };
    const platform::ui::Font previousFont = dc->SelectFont(GetChartFont(dc, chartfont::kTextHeight));
    const COLORREF previousColour = dc->SetTextColor(GetSchemeColor(kInfoTextRole));
    const unsigned previousAlign = dc->SetTextAlign(platform::ui::TA_RIGHT);
    // A chart too narrow for the texts' places (the intraday chart at its opening size) packs
    // them, so that the close and the volume are not cut off.
    std::vector<int> widths;
    for (const QString &text : texts)
        widths.push_back(dc->GetTextExtent(text).cx);
    const std::vector<int> ends = graphlayout::InfoTextEnds(widths, kInfoEnds, m_layout.priceArea.left + kInfoLeft,
                                                            m_layout.client.left, m_layout.client.right);
    for (size_t i = 0; i < std::size(texts); ++i)
        if (ends[i] >= 0)
            dc->TextOut(ends[i], m_layout.client.top + 2, texts[i]);
    dc->SetTextAlign(previousAlign);
    dc->SetTextColor(previousColour);
    dc->SelectFont(previousFont);
}

void CStockGraph::DrawPaneTitles() {
    std::unique_ptr<CDC> dc = OwnerWindowDC();
    if (!dc)
        return;
    const CSPDWordArray &main = GetStProfile().GetMainChartTechs();
    if (main.GetSize() > 0)
        DrawOverlay(dc.get(), static_cast<int>(main[0]), 1, OverlayRect(), 0, 0);
    const CSPDWordArray &list = GetStProfile().GetSubChartTechs();
    const int panes = static_cast<int>(m_layout.panes.size());
    for (int i = 0; i < panes && i < list.GetSize(); ++i) {
        const int id = static_cast<int>(list[i]);
        const platform::Rect &pane = m_layout.panes[static_cast<size_t>(i)];
        // MIKE's pane has no title of its own: it gets its body pass again.
        if (id == TECH_MIKE)
            DrawTechnique(dc.get(), id, 0, pane);
        DrawTechnique(dc.get(), id, 1, pane);
    }
}

void CStockGraph::RedrawPanes() {
    std::unique_ptr<CDC> dc = OwnerWindowDC();
    if (!dc)
        return;
    DrawTimeAxis(dc.get());
    DrawSubPanes(dc.get());
    DrawMainPane(dc.get());
}
