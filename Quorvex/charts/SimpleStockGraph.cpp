// The intraday configuration of the chart engine: its paint, its price pane without overlays,
// its one volume pane, its info line and crosshair formats, and the legend box.
#include <memory>
#include <vector>

#include "Quorvex/charts/ChartPrimitives.h"
#include "Quorvex/charts/KLineBarDrawer.h"
#include "Quorvex/charts/PaneDrawers.h"
#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/series/StProfile.h"

namespace {

constexpr int kLegendOutlineRole = 24;
constexpr int kLegendCodeRole = 17;
constexpr COLORREF kLegendVolumeColour = 0x00FF0000; // the volume bars' pure blue
constexpr int kLegendCorner = 17;
constexpr int kLegendCodeTop = 5;
constexpr int kLegendVolumeTop = 30;

} // namespace

CSimpleStockGraph::CSimpleStockGraph() : CStockGraph(kIntraday) {}

// PrepareVisibleRange has to succeed before the drawing, since the panes and the info line read
// the window it sets. The legend comes last to lie on top, and it is tried even when the series is
// empty.
void CSimpleStockGraph::PaintChart(CDC *dc) {
    FillBackground(dc);
    if (!GetKData().IsEmpty() && PrepareVisibleRange()) {
        if (Geometry().HasVisibleBars())
            DrawInfoLine(dc);
        DrawSubPanes(dc);
        DrawMainPane(dc);
    }
    if (m_bLegend)
        DrawLegendBox(dc);
}

void CSimpleStockGraph::DrawMainPane(CDC *dc) {
    PaintPane(dc, GetLayout().pricePane);
    const tagCHARTGEOMETRY &g = Geometry();
    double lo = 0, hi = 0;
    CKLine bars(&GetKData());
    // A window end of -1 means no bars are on show. The range found here scales both the frame and
    // the bars, so a bar's height agrees with the price labels beside it.
    if (g.firstVisible < 0 || g.lastVisible < 0 || !bars.ValueRange(g.firstVisible, g.lastVisible, &lo, &hi))
        return;
    DrawPriceFrame(dc, lo, hi);
    for (int b = g.firstVisible; b <= g.lastVisible; ++b)
        DrawBar(dc, b, lo, hi);
    // After the bars, so that they don't cover the crosshair.
    if (HasVisibleWindow())
        DrawCrosshair(dc);
}

void CSimpleStockGraph::DrawBar(CDC *dc, int index, double lo, double hi) {
    // The same index serves as chart slot and as series bar, because the chart shows its own
    // series here.
    DrawKLineBar(&GetKData(), Geometry(), dc, index, index, 0, lo, hi);
}

void CSimpleStockGraph::DrawSubPanes(CDC *dc) {
    if (GetLayout().panes.empty())
        return;
    const platform::Rect &pane = GetLayout().panes.front();
    // Body first, then title: the body pass paints the pane's background and would wipe out a
    // title drawn before it.
    DrawVolumePane(dc, TECH_VOLUME, 0, pane);
    DrawVolumePane(dc, TECH_VOLUME, 1, pane);
}

void CSimpleStockGraph::DrawVolumePane(CDC *dc, int id, int titleOnly, platform::Rect pane) {
    if (!titleOnly)
        PaintIndicatorPane(dc, pane);
    if (id == TECH_VOLUME)
        DrawVolume(dc, titleOnly, pane);
}

void CSimpleStockGraph::DrawVolume(CDC *dc, int titleOnly, platform::Rect pane) {
    DrawTechVOLUME(*this, dc, titleOnly, pane);
}

void CSimpleStockGraph::DrawInfoLine(CDC *dc) {
    DrawInfoTexts(dc, u"%H:%M");
}

void CSimpleStockGraph::DrawCrosshair(CDC *dc) {
    DrawCrosshairWith(dc, u"T:%m/%d/%H:%M");
}

// No price-pane title; each pane by the profile's sub-chart entry at its place (only VOLUME draws).
void CSimpleStockGraph::DrawPaneTitles() {
    // Draws straight to the owner's window outside a paint; without an owner there is no DC and
    // nothing to do.
    std::unique_ptr<CDC> dc = OwnerWindowDC();
    if (!dc)
        return;
    const CSPDWordArray &list = GetStProfile().GetSubChartTechs();
    const std::vector<platform::Rect> &panes = GetLayout().panes;
    // Stops at the shorter of the two lists. With one pane and three profile entries just the
    // first entry is looked at, and an id other than TECH_VOLUME draws nothing.
    for (size_t i = 0; i < panes.size() && static_cast<int>(i) < list.GetSize(); ++i)
        DrawVolumePane(dc.get(), static_cast<int>(list[static_cast<int>(i)]), 1, panes[i]);
}

// Redraws the panes alone, leaving the info line and the legend box as they are on the window.
void CSimpleStockGraph::RedrawPanes() {
    std::unique_ptr<CDC> dc = OwnerWindowDC();
    if (!dc)
        return;
    DrawSubPanes(dc.get());
    DrawMainPane(dc.get());
}

// Either minute series is enough. The box and its toggle share this test, so the flag can't change
// while the box couldn't be shown.
bool CSimpleStockGraph::HasMinuteBars() {
    return !GetStock().GetKData(KTYPE_MIN1).IsEmpty() || !GetStock().GetKData(KTYPE_MINN).IsEmpty();
}

void CSimpleStockGraph::DrawLegendBox(CDC *dc) {
    if (!HasMinuteBars())
        return;
    const platform::Rect &box = GetLegendBox();
    // Each setting replaced from here on is kept and put back at the end, because the caller goes
    // on using the same DC.
    const platform::ui::Pen previousPen =
        dc->SelectPen(platform::ui::Pen{platform::ui::PS_SOLID, 1, GetSchemeColor(kLegendOutlineRole)});
    // A null brush leaves the inside of the box unfilled, so the chart shows through it.
    const platform::ui::Brush previousBrush = dc->SelectBrush(platform::ui::Brush{platform::ui::BS_NULL, 0});
    // One pixel inside the box: edges at 100 and 220 give an outline from 101 to 219, which stays
    // clear of the clip edge.
    dc->RoundRect({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kLegendCorner, kLegendCorner);
    const int previousMode = dc->SetBkMode(platform::ui::TRANSPARENT);
    const platform::ui::Font previousFont = GetChartFont(dc, chartfont::kLabelHeight);
    const unsigned previousAlign = dc->SetTextAlign(platform::ui::TA_LEFT | platform::ui::TA_TOP);
    // The old clip rectangle counts only if one was set, so both facts are kept: afterwards it is
    // either restored or the clip is removed.
    const bool wasClipped = dc->HasClip();
    const platform::Rect previousClip = dc->ClipRect();
    // Cuts off a text wider than the box instead of letting it run into the chart.
    dc->SetClipRect(box);
    dc->SetTextColor(GetSchemeColor(kLegendCodeRole));
    dc->TextOut(box.left, box.top + kLegendCodeTop,
                QStringLiteral("— ") + QString::fromStdU16String(std::u16string(GetStock().GetStockCode())));
    dc->SetTextColor(kLegendVolumeColour);
    dc->TextOut(box.left, box.top + kLegendVolumeTop, QStringLiteral("— 成交量"));
    if (wasClipped)
        dc->SetClipRect(previousClip);
    else
        dc->ClearClip();
    dc->SetTextAlign(previousAlign);
    dc->SelectFont(previousFont);
    dc->SetBkMode(previousMode);
    dc->SelectBrush(previousBrush);
    dc->SelectPen(previousPen);
}

void CSimpleStockGraph::ToggleLegend() {
    if (!HasMinuteBars())
        return;
    m_bLegend = !m_bLegend;
    RepaintOwner();
}
