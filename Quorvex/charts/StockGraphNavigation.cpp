// The chart engine's keys and mouse: the cursor bar, the multi-selection, scrolling and zooming
// of the visible window, paging the last indicator pane, projection bars, the rubber band and
// pane-border drags with their XOR feedback.
#include <algorithm>
#include <initializer_list>

#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/series/StProfile.h"

namespace {

// Colour roles given to GetSchemeColor for the pen of the XOR lines.
constexpr int kRubberBandRole = 27;
constexpr int kSplitterRole = 16;
// How far, in window units, the border line sticks out on each side of the price pane.
constexpr int kSplitterOverhang = 5;
// Taken off the window's span by PageStep, so that neighbouring pages overlap.
constexpr int kPageMargin = 5;
constexpr int kZoomOutSteps = 3;
constexpr uint32_t kFirstPaneId = 8; // the indicators of the lower panes: 8..53
constexpr uint32_t kLastPaneId = 53;

} // namespace

// For an empty series the upper bound is -1 and wins over the 0, so the result is -1, the value
// for "no cursor". With 100 bars, -3 gives 0 and 120 gives 99.
int CStockGraph::ClampBar(int index) const {
    return std::min(std::max(index, 0), BarCount() - 1);
}

// ---- cursor, selection and window ----

void CStockGraph::MoveCursorTo(int index, int extend, int add) {
    // The selection must be updated before the cursor is placed: an extension starts from the old
    // m_geometry.cursorBar, which PlaceCursor overwrites.
    if (HasVisibleWindow())
        RepaintCursor();
    UpdateSelection(index, extend, add);
    PlaceCursor(index, false);
}

void CStockGraph::UpdateSelection(int index, int extend, int add) {
    // Extends from the old cursor to the new bar, both included and in either direction: from 5 to
    // 2 it adds 5, 4, 3 and 2. Without a cursor it adds just the new bar. AddToSelection skips
    // bars already selected, so the start may be added again. The loop relies on index being
    // reachable in steps of one, hence the check that it is not negative.
    if (extend && index >= 0) {
        const int from = m_geometry.cursorBar == -1 ? index : m_geometry.cursorBar;
        const int step = index >= from ? 1 : -1;
        for (int bar = from;; bar += step) {
            AddToSelection(bar);
            if (bar == index)
                break;
        }
    } else if (add && index >= 0) {
        AddToSelection(index);
    } else {
        // Also reached with index -1, so a click beside the bars clears the selection even with
        // extend or add set.
        m_selection.clear();
    }
}

// Moves the cursor and scrolls the window just far enough to show it, keeping its width. An index
// of -1 takes the cursor away and never scrolls.
void CStockGraph::PlaceCursor(int index, bool repaintFirst) {
    if (repaintFirst && HasVisibleWindow())
        RepaintCursor();
    bool moved = false;
    if (index != -1 && index < m_geometry.firstVisible) {
        // lastVisible must move first, while firstVisible still holds the old value. Window 10 to
        // 49 with index 7 shifts by -3 and becomes 7 to 46.
        m_geometry.lastVisible += index - m_geometry.firstVisible;
        m_geometry.firstVisible = index;
        moved = true;
    } else if (index != -1 && index > m_geometry.lastVisible) {
        // The mirrored case, again with the far end first: window 10 to 49 with index 52 becomes
        // 13 to 52.
        m_geometry.firstVisible += index - m_geometry.lastVisible;
        m_geometry.lastVisible = index;
        moved = true;
    }
    // The titles show the cursor bar's values; the repaint that follows a visible window draws
    // them anyway.
    if (m_geometry.cursorBar != index) {
        m_geometry.cursorBar = index;
        if (!moved && !HasVisibleWindow())
            DrawPaneTitles();
    }
    // A scroll changes every bar's place, so the owner is repainted whole; otherwise drawing the
    // crosshair is enough.
    if (moved)
        RepaintOwner();
    else if (HasVisibleWindow())
        DrawCrosshair(nullptr);
}

// Without a cursor the move does not count from -1 but enters the window from the side it comes
// from: backwards at the last visible bar, forwards at the first.
void CStockGraph::MoveCursorBy(int delta, int extend) {
    int bar = m_geometry.cursorBar + delta;
    if (m_geometry.cursorBar == -1 && delta < 0)
        bar = m_geometry.lastVisible;
    else if (m_geometry.cursorBar == -1 && delta > 0)
        bar = m_geometry.firstVisible;
    MoveCursorTo(ClampBar(bar), extend, 0);
}

// Only stores the values and clears the selection; repainting is left to the caller. Passing -1
// for all three discards window and cursor.
void CStockGraph::SetVisibleRange(int first, int last, int cursor) {
    m_geometry.firstVisible = first;
    m_geometry.lastVisible = last;
    m_geometry.cursorBar = cursor;
    m_selection.clear();
}

// Bars are kept in the order they were added and without duplicates; returns 1 if the bar was
// added and 0 if it was there already. The index is stored unsigned, so callers must not pass a
// negative one.
int CStockGraph::AddToSelection(int index) {
    const auto bar = static_cast<uint32_t>(index);
    if (std::find(m_selection.begin(), m_selection.end(), bar) != m_selection.end())
        return 0;
    m_selection.push_back(bar);
    return 1;
}

// A window from 0 to 99 gives 94. Very narrow windows give 1, so paging always advances.
int CStockGraph::PageStep() const {
    return std::max(m_geometry.lastVisible - m_geometry.firstVisible - kPageMargin, 1);
}

// Returns the bar whose slot holds the point, or -1 outside the chart area, without a visible
// window or between slots.
int CStockGraph::HitTestBar(platform::Point point) const {
    if (!m_geometry.chartArea.contains(point.x, point.y) || !HasVisibleWindow())
        return -1;
    // The window may reach past either end of the series, so both ends are limited to existing
    // bars before GetBarRect is asked.
    const int last = std::min(m_geometry.lastVisible, BarCount() - 1);
    for (int bar = std::max(m_geometry.firstVisible, 0); bar <= last; ++bar) {
        platform::Rect slot;
        GetBarRect(bar, &slot, nullptr, nullptr, nullptr);
        if (slot.contains(point.x, point.y))
            return bar;
    }
    return -1;
}

// Stores the technique id of the pane hit, which the context menu and the hide and parameter
// commands use later. Pane i shows entry i of the sub-chart list. The value is reset first, so a
// point outside the panes, or in a pane without an entry, leaves -1.
void CStockGraph::HitTestPane(platform::Point point) {
    m_nClickedPane = -1;
    const CSPDWordArray &list = GetStProfile().GetSubChartTechs();
    for (size_t i = 0; i < m_layout.panes.size(); ++i) {
        if (!m_layout.panes[i].contains(point.x, point.y))
            continue;
        if (static_cast<int>(i) < list.GetSize())
            m_nClickedPane = static_cast<int>(list[static_cast<int>(i)]);
        return;
    }
}

// ---- keys ----

void CStockGraph::OnArrowLeft(int extend) {
    const int bar = m_geometry.cursorBar == -1 ? m_geometry.lastVisible : m_geometry.cursorBar - 1;
    MoveCursorTo(ClampBar(bar), extend, 0);
    RepaintCursor();
}

// Shift+Right on the last bar appends a projection bar and moves the cursor onto it.
void CStockGraph::OnArrowRight(int extend) {
    if (extend && m_geometry.cursorBar != -1 && m_geometry.cursorBar == BarCount() - 1) {
        // With 100 bars and the cursor on 99, the appended bar makes 100 a valid index, so the
        // clamp below lets the cursor reach it. Clearing extend makes this a plain move, which
        // drops the selection.
        AppendProjectionBar();
        extend = 0;
    }
    const int bar = m_geometry.cursorBar == -1 ? m_geometry.firstVisible : m_geometry.cursorBar + 1;
    MoveCursorTo(ClampBar(bar), extend, 0);
    RepaintCursor();
}

void CStockGraph::OnHomeKey(int extend) {
    // A cursor goes to the first visible bar, so the window does not scroll; the pane is paged
    // only when there is no cursor.
    if (m_geometry.cursorBar != -1)
        MoveCursorTo(m_geometry.firstVisible, extend, 0);
    else
        PageLastPane(true);
}

void CStockGraph::OnEndKey(int extend) {
    // The last visible bar is meaningful only while there is a window; without one the end of the
    // series is used.
    if (m_geometry.cursorBar != -1)
        MoveCursorTo(HasVisibleWindow() ? m_geometry.lastVisible : BarCount() - 1, extend, 0);
    else
        PageLastPane(false);
}

// Without a cursor Home and End show the previous or next indicator in the last pane.
void CStockGraph::PageLastPane(bool home) {
    CStProfile &profile = GetStProfile();
    CSPDWordArray &list = profile.GetSubChartTechs();
    // Remembered because SwitchTech may change this same list, and the size afterwards tells
    // whether a pane was added or removed.
    const int before = list.GetSize();
    uint32_t id = home ? kLastPaneId : kFirstPaneId;
    if (before > 0) {
        const uint32_t last = list[before - 1];
        // The ids wrap round at the ends: End after 53 tries 54, which is out of range, and keeps
        // the preset 8; Home before 8 tries 7 and keeps 53. An empty list also uses the preset.
        const uint32_t next = home ? last - 1 : last + 1;
        if (next >= kFirstPaneId && next <= kLastPaneId)
            id = next;
    }
    profile.SwitchTech(id);
    // With the same number of panes the layout still fits and only the panes are redrawn;
    // otherwise the areas must be divided again.
    if (profile.GetSubChartTechs().GetSize() == before) {
        RedrawPanes();
        return;
    }
    RecalcLayout(m_rcLayout);
    RepaintOwner();
}

void CStockGraph::OnArrowUp(int extend) {
    StepUpOrDown(1, extend);
}

void CStockGraph::OnArrowDown(int extend) {
    StepUpOrDown(0, extend);
}

// Up and Down edit a projection bar under the cursor, else make the bars wider or narrower.
void CStockGraph::StepUpOrDown(int up, int extend) {
    if (IsProjectionBar(m_geometry.cursorBar)) {
        EditProjectionBar(up, extend);
        RepaintOwner();
        return;
    }
    const int width = NextBarWidth(m_geometry.barWidth, up);
    // NextBarWidth returning the same width means there is no further step, so nothing is
    // repainted.
    if (width == m_geometry.barWidth)
        return;
    m_geometry.barWidth = width;
    RepaintOwner();
}

// ---- mouse ----

void CStockGraph::OnLButtonDown(int extend, int add, int x, int y) {
    // m_bSplitterArmed was set by an earlier OnMouseMove over a border. The press then starts a
    // border drag and leaves cursor, selection and clicked pane alone.
    if (m_bSplitterArmed) {
        m_bCaptured = true;
        if (m_pOwner)
            m_pOwner->CaptureMouse();
        m_dragPoint = {x, graphlayout::ClampBorderY(m_layout, m_nBorderIndex, y)};
        DrawSplitterLine(m_dragPoint.y);
        return;
    }
    const int bar = HitTestBar({x, y});
    MoveCursorTo(bar, extend, add);
    // A rubber band starts only on a bar inside the price area. Its left and top keep the press
    // point while right and bottom follow the mouse, so the band need not be a normalised
    // rectangle; ZoomToBand reads the drag's direction from that.
    if (bar != -1 && m_geometry.priceArea.contains(x, y)) {
        m_bCaptured = true;
        if (m_pOwner)
            m_pOwner->CaptureMouse();
        m_rubberBand = {x, y, x, y};
        DrawRubberBand(x, y, x, y);
    }
    HitTestPane({x, y});
}

// The border whose mouse band holds the point (a later band wins).
bool CStockGraph::BorderFound(platform::Point point, int *border) const {
    bool found = false;
    for (size_t i = 0; i < m_layout.panes.size(); ++i) {
        // Border i lies under the price pane for i = 0 and under pane i - 1 otherwise. The band
        // reaches kBorderBand to both sides of that bottom edge. The output is not written when no
        // band holds the point.
        const platform::Rect &above = i == 0 ? m_layout.pricePane : m_layout.panes[i - 1];
        const platform::Rect band{above.left, above.bottom - graphlayout::kBorderBand, above.right,
                                  above.bottom + graphlayout::kBorderBand};
        if (band.contains(point.x, point.y)) {
            *border = static_cast<int>(i);
            found = true;
        }
    }
    return found;
}

void CStockGraph::OnMouseMove(int x, int y) {
    if (m_bSplitterArmed && m_bCaptured) {
        // Drawing at the old place takes the line away, so this must come before m_dragPoint
        // changes.
        DrawSplitterLine(m_dragPoint.y);
        m_dragPoint = {x, graphlayout::ClampBorderY(m_layout, m_nBorderIndex, y)};
        DrawSplitterLine(m_dragPoint.y);
        return;
    }
    // A rubber band being dragged over a border does not turn into a border drag.
    int border = 0;
    const bool found = !m_bCaptured && m_geometry.chartArea.contains(x, y) && BorderFound({x, y}, &border);
    if (found) {
        if (m_pOwner)
            m_pOwner->SetMouseCursor(charts::IDC_PANE_BORDER);
        m_bSplitterArmed = true;
        m_nBorderIndex = border;
    } else if (m_bSplitterArmed && !m_bCaptured) {
        if (m_pOwner)
            m_pOwner->SetMouseCursor(charts::kArrowCursor);
        m_bSplitterArmed = false;
    }
    // From here on only a rubber band being dragged is handled.
    if (m_bSplitterArmed || !m_bCaptured)
        return;
    const platform::Rect &area = m_geometry.priceArea;
    // Same rule as for the border line: erase with the stored corners, then change them, then
    // draw. The moving corner is held at least one unit inside the price area. std::clamp needs
    // its lower bound not above its upper one, so that area must be at least two units wide and
    // high.
    DrawRubberBand(m_rubberBand.left, m_rubberBand.top, m_rubberBand.right, m_rubberBand.bottom);
    m_rubberBand.right = std::clamp(x, area.left + 1, area.right - 1);
    m_rubberBand.bottom = std::clamp(y, area.top + 1, area.bottom - 1);
    DrawRubberBand(m_rubberBand.left, m_rubberBand.top, m_rubberBand.right, m_rubberBand.bottom);
}

void CStockGraph::OnLButtonUp(platform::Point point) {
    // A release without a press that captured the mouse does nothing.
    if (!m_bCaptured)
        return;
    m_bCaptured = false;
    if (m_pOwner)
        m_pOwner->ReleaseMouse();
    if (m_bSplitterArmed) {
        EndBorderDrag(point.y);
        return;
    }
    // The band is erased before the zoom, because ZoomToBand can return without a repaint.
    DrawRubberBand(m_rubberBand.left, m_rubberBand.top, m_rubberBand.right, m_rubberBand.bottom);
    ZoomToBand();
}

// The line is taken away where it was last drawn; the border goes where the button came up.
void CStockGraph::EndBorderDrag(int y) {
    DrawSplitterLine(m_dragPoint.y);
    if (graphlayout::DragBorder(m_layout, m_nBorderIndex, y)) {
        // m_geometry has its own copy of the price area, used by hit tests and the rubber band, so
        // it must follow the layout.
        m_geometry.priceArea = m_layout.priceArea;
    }
    m_bSplitterArmed = false;
    RepaintOwner();
}

void CStockGraph::ZoomToBand() {
    // A corner that hits no bar still counts if it lies beside the chart area: left of it stands
    // for the first visible bar, right of it for the last. Any other miss gives -1 and cancels the
    // zoom.
    const auto cornerBar = [this](int x, int y) {
        const int bar = HitTestBar({x, y});
        if (bar != -1)
            return bar;
        if (x < m_geometry.chartArea.left)
            return m_geometry.firstVisible;
        if (x >= m_geometry.chartArea.right)
            return m_geometry.lastVisible;
        return -1;
    };
    const int a = cornerBar(m_rubberBand.left, m_rubberBand.top);
    const int b = cornerBar(m_rubberBand.right, m_rubberBand.bottom);
    if (a == -1 || b == -1)
        return;
    // Dragging from left to right (a < b) zooms in on those bars, from right to left zooms out by
    // kZoomOutSteps narrower widths, and a band within one bar only repaints.
    if (a < b) {
        int first = a, last = b;
        graphlayout::ZoomRange(a, b, m_geometry.chartArea.width(), &first, &last);
        // The extent must be taken before SetVisibleRange replaces the window: width 6 and bars 0
        // to 99 give 6 * 99 = 594. WidenToExtent then works out the new bar width from that extent
        // and the new span. The cursor is passed on and stays, but the selection is cleared.
        const int extent = m_geometry.barWidth * (m_geometry.lastVisible - m_geometry.firstVisible);
        SetVisibleRange(first, last, m_geometry.cursorBar);
        m_geometry.barWidth = graphlayout::WidenToExtent(m_geometry.barWidth, extent, last - first, m_nDefaultBarWidth);
        // Fitted at once, so that no event before the next paint meets a window outside the series.
        PrepareVisibleRange();
    } else if (a > b) {
        for (int step = 0; step < kZoomOutSteps; ++step)
            m_geometry.barWidth = NextBarWidth(m_geometry.barWidth, 0);
    }
    RepaintOwner();
}

// ---- XOR feedback ----

// A polyline through the points, drawn in XOR on the owner window so that drawing it again at the
// same place takes it away. Pen and raster mode are restored.
void CStockGraph::DrawXorLines(int role, std::initializer_list<platform::Point> points) {
    std::unique_ptr<CDC> dc = OwnerWindowDC();
    if (!dc || points.size() == 0)
        return;
    // The previous pen and raster mode are kept so that both can be put back after drawing. An XOR
    // drawing undoes itself only if the same points and colour are used again, so callers must
    // erase with exactly the values they drew with.
    const platform::ui::Pen pen = dc->SelectPen({platform::ui::PS_SOLID, 1, GetSchemeColor(role)});
    const int rop = dc->SetROP2(platform::ui::R2_XORPEN);
    dc->MoveTo(points.begin()->x, points.begin()->y);
    for (auto point = points.begin() + 1; point != points.end(); ++point)
        dc->LineTo(point->x, point->y);
    dc->SetROP2(rop);
    dc->SelectPen(pen);
}

// Sorts the corners, so a drag from (50, 40) to (20, 10) gives the same outline as the opposite
// one. The fifth point repeats the first to close the rectangle.
void CStockGraph::DrawRubberBand(int x0, int y0, int x1, int y1) {
    const int left = std::min(x0, x1), right = std::max(x0, x1);
    const int top = std::min(y0, y1), bottom = std::max(y0, y1);
    DrawXorLines(kRubberBandRole, {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}});
}

// For a price pane from 10 to 500 the line runs from 5 to 505.
void CStockGraph::DrawSplitterLine(int y) {
    DrawXorLines(kSplitterRole,
                 {{m_layout.pricePane.left - kSplitterOverhang, y}, {m_layout.pricePane.right + kSplitterOverhang, y}});
}
