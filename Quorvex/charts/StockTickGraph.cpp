// The ticker chart engine: its product and pump, the paint in its steps, the cursor keys, the
// hit test, the thinned mouse moves and the context menu.
#include "Quorvex/charts/StockTickGraph.h"

#include <QMenu>
#include <QString>

#include <algorithm>
#include <chrono>
#include <utility>

#include "Quorvex/charts/ChartPrimitives.h"
#include "Quorvex/charts/GraphMemDC.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TimeKeys.h"
#include "platform/ui/Menus.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::ui::Brush;
using platform::ui::Font;
using platform::ui::Pen;

// COLORREF keeps red in the low byte, so kPriceColour is red 0x96, green 0xEB, blue 0x0F, and
// kVolumeColour is pure blue.
constexpr COLORREF kBackground = 0x00CED4D7;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kPriceColour = 0x000FEB96;
constexpr COLORREF kVolumeColour = 0x00FF0000;
// Left, top, right, bottom. The legend texts are placed at fixed points inside this box, so a
// change here needs the same change in DrawLegendBox.
constexpr Rect kLegendBox{10, 24, 79, 83};
constexpr int kPriceLabels = 6; // divisions of the price labels: seven labels
constexpr int kPriceDecimals = 2;
constexpr const char16_t *kTimeFormat = u"%H:%M:%S";

int64_t steadyMilliseconds() {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is set. Its zero is arbitrary, so just the
    // difference between two readings means anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The last handled mouse move, shared by every ticker chart of the program (GUI thread only).
struct MoveState {
    ticklayout::MoveThinner thinner;
    CStockTickGraph::MoveClock clock = steadyMilliseconds;
};
MoveState &moveState() {
    // Built at the first call and kept until the program ends. A move accepted in one chart
    // therefore counts when the next move in another chart is judged.
    static MoveState state;
    return state;
}

QString timeText(int64_t time) {
    return QString::fromStdU16String(FormatTime(&time, kTimeFormat));
}

// Restores the clip rectangle a drawing step narrowed.
class ClipScope {
public:
    // The old clip is read in the initialiser list, before the body replaces it.
    ClipScope(CDC *dc, const Rect &clip) : m_dc(dc), m_had(dc->HasClip()), m_previous(dc->ClipRect()) {
        dc->SetClipRect(clip);
    }
    ~ClipScope() {
        // Having no clip is a state of its own, so it is remembered apart from the rectangle and
        // restored with ClearClip.
        if (m_had)
            m_dc->SetClipRect(m_previous);
        else
            m_dc->ClearClip();
    }
    // A copy would restore the same clip a second time, possibly after a later step had set its
    // own.
    ClipScope(const ClipScope &) = delete;
    ClipScope &operator=(const ClipScope &) = delete;

private:
    CDC *m_dc;
    bool m_had;
    Rect m_previous;
};

Rect intersect(const Rect &a, const Rect &b) {
    // Rectangles that do not meet give a right below the left or a bottom below the top; nothing
    // is normalised here. The legend box {10, 24, 79, 83} with a chart {0, 0, 60, 200} gives {10,
    // 24, 60, 83}.
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

} // namespace

// ---- structure and data ----

CStockTickGraph::CStockTickGraph()
    : m_pumpLink(std::make_shared<charts::PumpLink>(&m_pump, [this] {
          // The callback captures this and looks the owner up at each call, so it follows a change
          // of owner and does nothing while there is none.
          if (m_pOwner)
              m_pOwner->DataArrived();
      })) {
    ResetDefaults();
}

CStockTickGraph::~CStockTickGraph() {
    // The link goes first: its callback points into this object, and the shared pointer lets the
    // link outlive the chart if someone else holds it.
    m_pumpLink->Detach();
    m_stock.ClearData();
}

// Resets the view state and leaves the product and its ticks alone. It also drops the owner, after
// which Draw and RepaintOwner do nothing until an owner is set again.
void CStockTickGraph::ResetDefaults() {
    m_bLegend = 0;
    m_rcLegend = kLegendBox;
    m_margins = {};
    m_nGridStep = ticklayout::kGridStep;
    m_pOwner = nullptr;
    m_layout = {};
    m_nCursorTick = -1;
}

// The profile is loaded before the pump starts. Until SetDbContainer has given the stock its pump,
// PrepareData finds no container to send a request to.
void CStockTickGraph::StartDataThread() {
    CStProfile &profile = GetStProfile();
    profile.Load(profile.GetWorkDirectory());
    m_pump.Start(m_fetchCallback, m_pumpLink.get());
    m_stock.SetDbContainer(&m_pump);
}

// Another product also points the pump at it at once, so that ticks the worker fetched for the
// previous product are dropped before they could be delivered into this one.
int CStockTickGraph::SetProductCode(const std::u16string &code) {
    if (code.empty())
        return 0;
    CStockBaseInfo info;
    info.SetCode(code.c_str());
    info.SetType(1);
    info.SetName(u"");
    // Choosing the product already shown counts as success and keeps its ticks and cursor.
    if (m_stock.GetStockInfo().Match(info.GetCode(), info.GetType()))
        return 1;
    // The request goes last, because it hands over m_stock itself, which must by then carry the
    // new code and hold no ticks of the old product.
    m_stock.SetStockInfo(&info);
    m_stock.GetTicks().RemoveAll();
    m_nCursorTick = -1;
    PrepareData();
    return 1;
}

int CStockTickGraph::PrepareData() {
    // An empty code means that no product is chosen yet, and this is the one case that returns 0.
    // A missing pump still returns 1, with no request made.
    if (m_stock.GetStockCode()[0] == 0)
        return 0;
    if (CDbContainer *pump = m_stock.GetDbContainer())
        pump->SetRequest(&m_stock, KTYPE_TICK);
    return 1;
}

void CStockTickGraph::OnNewData() {
    PrepareData();
    RepaintOwner();
}

int CStockTickGraph::GetCursorTick() const {
    // The stored index can point past the ticks, for instance 9 when there are 5; it then reads as
    // -1. The stored value stays as it is, so it counts again once there are 10 ticks. Drawing
    // code must index the ticks with this result, not with m_nCursorTick.
    return m_nCursorTick >= 0 && m_nCursorTick < TickCount() ? m_nCursorTick : -1;
}

void CStockTickGraph::SetCursorTick(int tick) {
    // Mouse moves that stay on one tick end here without a repaint. The value is stored unchecked,
    // since GetCursorTick checks the range at each reading.
    if (tick == m_nCursorTick)
        return;
    m_nCursorTick = tick;
    RepaintOwner();
}

void CStockTickGraph::RepaintOwner() {
    if (m_pOwner)
        m_pOwner->Invalidate();
}

// ---- paint ----

void CStockTickGraph::Draw(CDC *dc, const Rect &rect) {
    if (!m_pOwner || !dc)
        return;
    // With no layout for this rectangle nothing is painted, and m_layout keeps the values of the
    // previous paint.
    const std::optional<ticklayout::Layout> layout = ticklayout::ComputeLayout(rect, m_margins);
    if (!layout)
        return;
    // Stored before painting because the drawing steps read it, and kept afterwards because
    // OnMouseMove and SelectTickAt measure the mouse against it.
    m_layout = *layout;
    const auto paint = [this](CDC *target) {
        // Strips, labels and the legend keep their offsets on a narrow chart; nothing leaves it.
        ClipScope clip(target, m_layout.chart);
        target->FillRect(m_layout.chart, kBackground);
        // The order matters: the crosshair inverts what is already drawn, so the ticks come first,
        // and the legend goes over both.
        DrawTicks(target);
        DrawCrosshair(target);
        if (m_bLegend)
            DrawLegendBox(target);
    };
    // A printer gets the drawing calls directly; the window's picture is composed offscreen, so
    // the background fill is not seen as flicker.
    if (dc->IsPrinting()) {
        paint(dc);
        return;
    }
    CStockTickGraphMemDC offscreen(dc, rect);
    paint(&offscreen);
}

ticklayout::TickRange CStockTickGraph::GetTickRange() const {
    return ticklayout::GetTickRange(m_stock.GetTicks());
}

void CStockTickGraph::DrawTimeAxis(CDC *dc) {
    // Filled before the test for ticks, so that the times of a previous product do not stay
    // behind.
    dc->FillRect(m_layout.timeAxis, kBackground);
    const CTickItemArray &ticks = m_stock.GetTicks();
    if (ticks.IsEmpty())
        return;
    const Font previousFont = GetChartFont(dc, chartfont::kLabelHeight);
    const unsigned previousAlign = dc->SetTextAlign(platform::ui::TA_LEFT | platform::ui::TA_TOP);
    dc->SetTextColor(kBlack);
    dc->SetBkColor(kBackground);
    const int y = m_layout.chart.bottom - m_margins.bottom + 1;
    // Each time is centred under its edge of the price area, moved in where it would leave the chart.
    for (const auto &[centre, time] : {std::pair{m_layout.priceArea.left, ticks[0].time},
                                       std::pair{m_layout.priceArea.right, ticks[ticks.GetSize() - 1].time}}) {
        // With a centre of 40 and a text 50 wide, the wished left edge is 40 - 25 = 15, which
        // LabelLeftInside then fits to the chart. A single tick gives the same time at both edges.
        const QString text = timeText(time);
        const int width = dc->GetTextExtent(text).cx;
        dc->TextOut(ticklayout::LabelLeftInside(centre - width / 2, width, m_layout.chart.left, m_layout.chart.right),
                    y, text);
    }
    dc->SetTextAlign(previousAlign);
    dc->SelectFont(previousFont);
}

void CStockTickGraph::DrawAxes(CDC *dc, const ticklayout::TickRange &range) {
    const Rect &price = m_layout.priceArea;
    const Rect &volume = m_layout.volumeArea;
    for (const Rect &area : {price, volume}) {
        if (area.isEmpty())
            continue; // a chart too low for its areas
        dc->FillRect(area, kWhite);
        dc->FrameRect(area, kBlack);
    }
    // The volume grid and the volume labels below share this count, so that their divisions agree.
    const int m = ticklayout::GridCount(volume.height(), m_nGridStep);
    DrawGridLines(dc, kBlack, ticklayout::GridCount(price.height(), m_nGridStep), price.left, price.top, price.right,
                  price.bottom);
    DrawGridLines(dc, kBlack, m, volume.left, volume.top, volume.right, volume.bottom);

    const Font previousFont = GetChartFont(dc, chartfont::kLabelHeight);
    const unsigned previousAlign = dc->SetTextAlign(platform::ui::TA_LEFT | platform::ui::TA_TOP);
    dc->SetBkMode(platform::ui::OPAQUE);
    dc->SetBkColor(kBackground);
    dc->SetTextColor(kBlack);
    // The doubled percent sign survives the first formatting: with two decimals the result is
    // "%.2f".
    const QByteArray format = QString::asprintf("%%.%df", kPriceDecimals).toLatin1();
    for (int k = 0; k <= kPriceLabels; ++k) {
        const double value = range.lo + k * (range.hi - range.lo) / kPriceLabels;
        // Label 0 is the lowest price and label 6 the highest. For a top of 30 and a height of
        // 120, label 6 gets 30 + 0 - 7 = 23 and label 3 gets 30 + 60 - 7 = 83. Label 0 would get
        // 143, but is lifted to 150 - 20 = 130 to stay above the bottom edge. The product is taken
        // before the integer division, which keeps the rounding error under one pixel.
        const int y = k == 0 ? price.bottom - 20 : price.top + (price.height() * (kPriceLabels - k)) / kPriceLabels - 7;
        dc->TextOut(price.right + 3, y, QString::asprintf(format.constData(), value));
    }
    DrawAxisLabels(dc, kBlack, m, volume.right + 50, volume.top, 1, 0, 0, range.vmax, volume.height());
    dc->SetTextAlign(previousAlign);
    dc->SelectFont(previousFont);
}

// The price line starts from the middle of the price area's left edge; a tick whose price cannot
// be drawn leaves the line where it was and draws no volume bar.
void CStockTickGraph::DrawTicks(CDC *dc) {
    DrawTimeAxis(dc);
    const ticklayout::TickRange range = GetTickRange();
    // Drawn even without ticks, so an empty chart still shows its areas. The areas are filled
    // here, so this has to come before the price line and volume bars.
    DrawAxes(dc, range);
    const CTickItemArray &ticks = m_stock.GetTicks();
    if (ticks.IsEmpty())
        return;
    const Rect &price = m_layout.priceArea;
    const Rect &volume = m_layout.volumeArea;
    const Pen previousPen = dc->SelectPen(Pen{platform::ui::PS_SOLID, 1, kPriceColour});
    Point previous{price.left, price.top + price.height() / 2};
    for (int i = 0; i < ticks.GetSize(); ++i) {
        const int x = ticklayout::SlotX(price, i);
        const std::optional<int> y = ticklayout::PriceY(price, ticks[i].price, range.lo, range.hi);
        if (y) {
            // Selected again for each tick, because the volume bar of the tick before leaves its
            // own pen in the DC.
            dc->SelectPen(Pen{platform::ui::PS_SOLID, 1, kPriceColour});
            dc->MoveTo(previous.x, previous.y);
            dc->LineTo(x, *y);
            previous.y = *y;
            if (const std::optional<int> top = ticklayout::VolumeTop(volume, ticks[i].volume, range.vmax)) {
                dc->SelectPen(Pen{platform::ui::PS_SOLID, 1, kVolumeColour});
                // The bottom edge is exclusive, so the bar starts on the last row inside the area.
                dc->MoveTo(x, volume.bottom - 1);
                dc->LineTo(x, *top);
            }
        }
        // The x moves on even for a tick that was not drawn, while the y stays. With slots at 10,
        // 12 and 14 and the middle tick undrawable, the next segment runs from x 12 at the first
        // tick's height to x 14, and the stretch from 10 to 12 stays blank.
        previous.x = x;
    }
    dc->SelectPen(previousPen);
}

void CStockTickGraph::DrawCrosshair(CDC *dc) {
    const int cursor = GetCursorTick();
    if (cursor >= 0) {
        const Rect &price = m_layout.priceArea;
        const Pen previousPen = dc->SelectPen(Pen{platform::ui::PS_SOLID, 1, kWhite});
        // XOR with white inverts the colours below, so the lines show on any of the chart's fills:
        // white turns black, and the background 0xCED4D7 turns 0x312B28.
        const int previousRop = dc->SetROP2(platform::ui::R2_XORPEN);
        const int x = ticklayout::SlotX(price, cursor);
        dc->MoveTo(x + 3, price.top);
        dc->LineTo(x, m_layout.volumeArea.bottom);
        Point at;
        const std::optional<Point> mouse =
            m_pOwner && m_pOwner->MousePosition(&at) ? std::optional<Point>(at) : std::nullopt;
        // The horizontal line and the value label need a mouse position from the owner. Without
        // one, a cursor moved by the keys shows just its line through the tick.
        if (mouse) {
            dc->MoveTo(price.left, mouse->y);
            dc->LineTo(price.right, mouse->y);
        }
        // Back to the normal mode before the label and the info line, so that nothing drawn later
        // is inverted.
        dc->SetROP2(previousRop);
        dc->SelectPen(previousPen);
        if (mouse) {
            // In the chart's label font, so that a printout keeps the screen's proportions, and
            // moved left where it would run past the chart's right edge.
            const tagTICKITEM &tick = m_stock.GetTicks()[cursor];
            const Font previousFont = GetChartFont(dc, chartfont::kLabelHeight);
            const QString text =
                QString::asprintf("%.2f(%.0f)", static_cast<double>(tick.price), static_cast<double>(tick.volume));
            const platform::ui::Size extent = dc->GetTextExtent(text);
            const int left =
                ticklayout::LabelLeftInside(price.right + 1, extent.cx, m_layout.chart.left, m_layout.chart.right);
            // Box and text share the same top, 4 above the mouse. At y 100, a text 60 wide and 14
            // high gets a box from 96 to 110.
            dc->FillRect({left, mouse->y - 4, left + extent.cx, mouse->y - 4 + extent.cy}, kWhite);
            const unsigned previousAlign = dc->SetTextAlign(platform::ui::TA_LEFT | platform::ui::TA_TOP);
            dc->SetBkMode(platform::ui::OPAQUE);
            dc->SetBkColor(kWhite);
            dc->SetTextColor(kBlack);
            dc->TextOut(left, mouse->y - 4, text);
            dc->SetTextAlign(previousAlign);
            dc->SelectFont(previousFont);
        }
    }
    // Called without a cursor too, since it is what clears the info strip.
    DrawInfoLine(dc);
}

void CStockTickGraph::DrawInfoLine(CDC *dc) {
    dc->FillRect(m_layout.infoStrip, kBackground);
    const int cursor = GetCursorTick();
    if (cursor < 0)
        return;
    const tagTICKITEM &tick = m_stock.GetTicks()[cursor];
    const Font previousFont = GetChartFont(dc, chartfont::kLabelHeight);
    // With right alignment, the x values below are the right ends of the texts, not their starts.
    const unsigned previousAlign = dc->SetTextAlign(platform::ui::TA_RIGHT | platform::ui::TA_TOP);
    dc->SetBkMode(platform::ui::OPAQUE);
    dc->SetBkColor(kBackground);
    dc->SetTextColor(kBlack);
    const int left = m_layout.priceArea.left;
    const int y = m_layout.chart.top + 4;
    dc->TextOut(left + 80, y, QStringLiteral(u"时间=") + timeText(tick.time));
    // Price and volume appear when the price area is more than 380 wide. With its left at 40, a
    // right edge of 420 gives 320 < 320 and shows the time alone; 421 shows all three.
    if (left + 280 < m_layout.priceArea.right - 100) {
        dc->TextOut(left + 160, y,
                    QStringLiteral(u"价格=") + QString::asprintf("%.2f", static_cast<double>(tick.price)));
        dc->TextOut(left + 290, y,
                    QString::fromUtf16(u"成交量=") + QString::asprintf("%.0f", static_cast<double>(tick.volume)));
    }
    dc->SetTextAlign(previousAlign);
    dc->SelectFont(previousFont);
}

void CStockTickGraph::DrawLegendBox(CDC *dc) {
    if (m_stock.GetTicks().IsEmpty())
        return;
    const Rect &box = m_rcLegend;
    const Pen previousPen = dc->SelectPen(Pen{platform::ui::PS_SOLID, 1, kBlack});
    // The null brush leaves the inside of the box unfilled, so the curve stays visible behind the
    // legend.
    const Brush previousBrush = dc->SelectBrush(Brush{platform::ui::BS_NULL, 0});
    dc->RoundRect({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, 17, 17);
    dc->SelectBrush(previousBrush);
    dc->SelectPen(previousPen);

    // Narrowed after the outline is drawn, so that a long product code is cut at the box. The box
    // has a fixed place and can stick out of a small chart, hence the intersection with the chart.
    // The clip set by Draw returns when this function ends.
    ClipScope clip(dc, intersect(box, m_layout.chart));
    const Font previousFont = GetChartFont(dc, chartfont::kLabelHeight);
    const unsigned previousAlign = dc->SetTextAlign(platform::ui::TA_LEFT | platform::ui::TA_TOP);
    const int previousMode = dc->SetBkMode(platform::ui::TRANSPARENT);
    dc->SetTextColor(kPriceColour);
    dc->TextOut(24, 29,
                QStringLiteral(u"— ") + QString::fromStdU16String(std::u16string(m_stock.GetStockInfo().CodeView())));
    dc->SetTextColor(kVolumeColour);
    dc->TextOut(24, 54, QStringLiteral(u"— 成交量"));
    dc->SetBkMode(previousMode);
    dc->SetTextAlign(previousAlign);
    dc->SelectFont(previousFont);
}

// ---- menu, keys and mouse ----

int CStockTickGraph::ShowContextMenu(Point screen) {
    // Built anew for each call, so the tick mark is set from m_bLegend every time. The menu is
    // destroyed on return, and ShowMenu's reference is good just for the duration of the call.
    std::unique_ptr<QMenu> menu = platform::ui::createPopupMenu(IDR_TICK_MENU, 0);
    if (!menu || !m_pOwner)
        return 1;
    for (QAction *action : menu->actions()) {
        if (platform::ui::commandOf(action) != ID_TICK_LEGEND)
            continue;
        action->setCheckable(true);
        action->setChecked(m_bLegend != 0);
    }
    m_pOwner->ShowMenu(*menu, screen);
    return 1;
}

void CStockTickGraph::ToggleLegend() {
    // Without ticks the legend is not drawn, so the setting cannot be switched then either.
    if (TickCount() > 0)
        m_bLegend = !m_bLegend;
    RepaintOwner();
}

void CStockTickGraph::OnArrowLeft() {
    // Passes the checked cursor, so an index that no longer fits the ticks starts the step as no
    // cursor.
    SetCursorTick(ticklayout::CursorLeft(GetCursorTick(), TickCount()));
}

void CStockTickGraph::OnArrowRight() {
    SetCursorTick(ticklayout::CursorRight(GetCursorTick(), TickCount()));
}

void CStockTickGraph::OnHomeKey() {
    SetCursorTick(ticklayout::CursorHome(TickCount()));
}

void CStockTickGraph::OnEndKey() {
    SetCursorTick(ticklayout::CursorEnd(TickCount()));
}

void CStockTickGraph::SelectTickAt(Point point) {
    // Tests against the layout of the last paint, so the hit matches what is on the screen.
    SetCursorTick(ticklayout::HitTestTick(m_layout, TickCount(), point));
}

void CStockTickGraph::OnMouseMove(Point point) {
    // Tested before the thinner, so moves outside the chart leave its shared state untouched.
    if (!m_layout.chart.contains(point.x, point.y))
        return;
    MoveState &state = moveState();
    if (state.thinner.Accept(state.clock(), point))
        SelectTickAt(point);
}

void CStockTickGraph::SetMoveClock(MoveClock clock) {
    // A null clock brings back the steady one, so the pointer called in OnMouseMove is never null.
    // The change applies to every ticker chart.
    moveState().clock = clock ? clock : steadyMilliseconds;
}

void CStockTickGraph::ResetMoveThinning() {
    // Clears the thinner for all ticker charts and keeps the clock that is set.
    moveState().thinner.Reset();
}

// ---- holder ----

CStockTickGraphEx::CStockTickGraphEx() : m_pGraph(std::make_unique<CStockTickGraph>()) {}
CStockTickGraphEx::~CStockTickGraphEx() = default;
