// The crosshair over the cursor bar and the time strip under the panes. Where they go is the
// arithmetic of ChartAxis; here they are drawn.
#include <algorithm>

#include "Quorvex/charts/ChartAxis.h"
#include "Quorvex/charts/ChartPrimitives.h"
#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TimeKeys.h"

namespace {

constexpr int kBackgroundRole = 15;
constexpr int kLabelBackgroundRole = 23;
constexpr int kCrosshairTextRole = 25;
constexpr int kTimeStripHeight = 17;
constexpr int kTimeLabelAboveBottom = 16;

// Gives an empty string when KeyTime can't turn the key into a time, so the caller then draws an
// empty label.
QString timeText(int ktype, uint32_t key, const char16_t *format) {
    int64_t t = 0;
    if (!chartaxis::KeyTime(ktype, key, &t))
        return {};
    return QString::fromStdU16String(FormatTime(&t, format));
}

} // namespace

void CStockGraph::DrawCrosshair(CDC *dc) {
    DrawCrosshairWith(dc, u"T:%m/%d");
}

// Both early returns and the missing-dc case come before the first change to dc, so only a full
// pass has state to restore.
void CStockGraph::DrawCrosshairWith(CDC *dc, const char16_t *timeFormat) {
    if (!HasVisibleWindow() || !m_pOwner)
        return;
    if (!dc) {
        // Without a dc nothing is drawn here: the repaint keeps the chart body, and that paint
        // calls back with a dc.
        RepaintCursor();
        return;
    }
    int centre = 0;
    if (!GetBarRect(m_geometry.cursorBar, nullptr, nullptr, nullptr, &centre))
        return;
    platform::Point mouse;
    // When this is false, the horizontal positions computed from mouse.y mean nothing and must
    // stay unused; the vertical line and the time label depend on the bar's centre alone.
    const bool knowsMouse = m_pOwner->MousePosition(&mouse);
    const chartaxis::Crosshair at =
        chartaxis::CrosshairAt(m_layout.client, m_layout.chartArea, m_layout.priceArea, centre, mouse.y);
    const tagKLINEDATA &bar = m_pShown->ElementAt(m_geometry.cursorBar);

    const platform::ui::Pen previousPen =
        dc->SelectPen(platform::ui::Pen{platform::ui::PS_SOLID, 1, GetSchemeColor(kBackgroundRole)});
    const int previousRop = dc->SetROP2(platform::ui::R2_XORPEN);
    const platform::ui::Font previousFont = GetChartFont(dc, chartfont::kLabelHeight);
    // Opaque text fills its own cell with the label background, so the chart underneath doesn't
    // show through the labels.
    const int previousMode = dc->SetBkMode(platform::ui::OPAQUE);
    dc->SetBkColor(GetSchemeColor(kLabelBackgroundRole));
    dc->SetTextColor(GetSchemeColor(kCrosshairTextRole));
    dc->MoveTo(at.verticalFrom.x, at.verticalFrom.y);
    dc->LineTo(at.verticalTo.x, at.verticalTo.y);
    dc->TextOut(at.timeLabel.x, at.timeLabel.y, timeText(m_nKType, bar.key, timeFormat));
    // Without a known mouse position there is no height for the horizontal line.
    if (knowsMouse) {
        dc->MoveTo(at.horizontalFrom.x, at.horizontalFrom.y);
        dc->LineTo(at.horizontalTo.x, at.horizontalTo.y);
        // Only the label's height follows the mouse; its value is the cursor bar's open, not the
        // price at that height.
        dc->TextOut(at.priceLabel.x, at.priceLabel.y, QString::asprintf("%.2f", bar.open));
    }
    dc->SetBkMode(previousMode);
    dc->SelectFont(previousFont);
    dc->SetROP2(previousRop);
    dc->SelectPen(previousPen);
}

void CStockGraph::DrawTimeAxis(CDC *dc) {
    if (!HasVisibleWindow())
        return;
    const COLORREF background = GetSchemeColor(kBackgroundRole);
    const platform::Rect &chart = m_layout.chartArea;
    const int bottom = m_layout.client.bottom;
    // With a client bottom of 400 the fill starts at 383 and the labels at 384, one pixel inside
    // it.
    dc->FillRect({chart.left, bottom - kTimeStripHeight, chart.right, chart.bottom}, background);
    dc->SetBkColor(background);
    dc->SetTextColor(GetSchemeColor(kLabelBackgroundRole));
    // The font has to be selected before the loop, because the widths handed to row.Place are
    // measured with it.
    const platform::ui::Font previousFont = GetChartFont(dc, chartfont::kLabelHeight);
    chartaxis::LabelRow row;
    // Each bar is compared with the one before it, so bar 0 never gets a label. With firstVisible
    // 40, bar 40 is compared with bar 39, which is off screen.
    for (int i = std::max(m_geometry.firstVisible, 1); i <= m_geometry.lastVisible; ++i) {
        int64_t previous = 0, time = 0;
        if (!chartaxis::KeyTime(m_nKType, m_pShown->ElementAt(i - 1).key, &previous) ||
            !chartaxis::KeyTime(m_nKType, m_pShown->ElementAt(i).key, &time))
            continue;
        // A null format means that no label is due between the two times.
        const char *format = chartaxis::TimeLabelFormat(m_nKType, previous, time);
        platform::Rect slot;
        if (!format || !GetBarRect(i, &slot, nullptr, nullptr, nullptr))
            continue;
        const QString label = QString::fromStdU16String(FormatTimeA(&time, format));
        if (row.Place(slot.left, dc->GetTextExtent(label).cx))
            dc->TextOut(slot.left, bottom - kTimeLabelAboveBottom, label);
    }
    dc->SelectFont(previousFont);
}
