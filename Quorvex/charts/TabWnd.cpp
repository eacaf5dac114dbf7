// The chart's tab strip.
#include "Quorvex/charts/TabWnd.h"

#include <algorithm>
#include <string_view>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "platform/core/Utf16.h"

using platform::Rect;
using platform::ui::Brush;
using platform::ui::COLORREF;
using platform::ui::Pen;

namespace {

// Keeps copies of the owner's tabs, paints them as a strip and turns mouse input into
// highlighting, a tooltip and notifications to the parent. Each paint measures the tabs, has
// LayoutTabStrip place them and stores the resulting rectangles. The mouse handlers test against
// those stored rectangles, so they work with the strip as last drawn. Changes to tabs or
// highlighting only request a repaint, which brings the rectangles up to date.
constexpr COLORREF kBlack = 0x00000000;
// How long a tooltip stays while the mouse rests (the longest the platform's tooltips allowed).
constexpr int kToolDisplayMs = 32767;

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// At most capacity - 1 units, one fewer when the cut would fall inside a surrogate pair.
std::u16string_view keptText(const char16_t *text) {
    // A null text gives an empty label. Of 60 units 49 are kept, or 48 when the 49th is the first
    // half of a surrogate pair.
    if (!text)
        return {};
    const std::u16string_view whole(text);
    size_t kept = std::min<size_t>(whole.size(), kTabTextCapacity - 1);
    if (kept < whole.size() && kept > 0 && isHighSurrogate(whole[kept - 1]))
        --kept;
    return whole.substr(0, kept);
}

QString itemText(const tagTTCITEM &item) {
    return QString::fromStdU16String(std::u16string(platform::fieldView(item.pszText)));
}

} // namespace

CTabWnd::CTabWnd() = default;

CTabWnd::~CTabWnd() {
    DeleteAllItems();
}

int CTabWnd::Create(uint32_t style, const Rect &rect, QWidget *parent, int id) {
    m_style = style;
    m_id = id;
    setParent(parent);
    setGeometry(QRect(rect.left, rect.top, rect.width(), rect.height()));
    // Without tracking, Qt reports moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    // Every pixel is painted: the chart under the strip is not repainted with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    show();
    return 1;
}

int CTabWnd::InsertItem(int index, const TCITEMW &item) {
    tagTTCITEM stored{};
    stored.mask = item.mask;
    stored.dwState = item.dwState;
    stored.dwStateMask = item.dwStateMask;
    platform::copyField(stored.pszText, keptText(item.pszText));
    stored.cchTextMax = item.cchTextMax;
    stored.iImage = item.iImage;
    stored.lParam = item.lParam;
    // A negative index inserts at the front. The clamp to the item count keeps the iterator below
    // valid.
    const size_t at = std::clamp<size_t>(static_cast<size_t>(std::max(index, 0)), 0, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), stored);
    // The placeholder keeps the rectangles in step with the items until the next DrawTabs computes
    // real ones.
    m_tabRects.insert(m_tabRects.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_tabRects.size())), Rect{});
    update();
    return 1;
}

int CTabWnd::DeleteAllItems() {
    m_items.clear();
    m_tabRects.clear();
    update();
    return 1;
}

// The new texts do not touch a tooltip already set. They are used when the hovered tab next
// changes, and only if there is one text for each tab.
void CTabWnd::SetTooltips(const std::vector<QString> &texts) {
    m_tooltips = texts;
}

COLORREF CTabWnd::FaceColour() const {
    return platform::ui::refFromPixel(palette().color(QPalette::Button).rgb());
}

// Widths depend on the font selected in the device context, so paintEvent selects the strip's font
// before it calls DrawTabs. The icon condition must stay the same as in DrawTab, or room would be
// reserved for an icon that is not drawn, or the reverse.
std::vector<tagTABMEASURE> CTabWnd::Measure(CDC *dc) const {
    std::vector<tagTABMEASURE> measures;
    for (const tagTTCITEM &item : m_items) {
        tagTABMEASURE m;
        m.textWidth = dc->GetTextExtent(itemText(item)).cx;
        m.hasIcon = m_images && (item.mask & TCIF_IMAGE);
        if (m.hasIcon) {
            m.iconWidth = m_images->iconWidth;
            m.iconHeight = m_images->iconHeight;
        }
        measures.push_back(m);
    }
    return measures;
}

void CTabWnd::DrawTab(CDC *dc, int index, const tagTABSHAPE &shape, int height) {
    const tagTTCITEM &item = m_items[static_cast<size_t>(index)];
    const bool current = index == m_currentTab;
    const COLORREF fill = current ? currentFillColour : FaceColour();
    // The current tab's colour takes precedence over the hover colour.
    const COLORREF text = current ? currentTextColour : (index == m_hoverTab ? hoverTextColour : normalTextColour);
    dc->SelectBrush(Brush{platform::ui::BS_SOLID, fill});
    dc->SelectPen(Pen{platform::ui::PS_SOLID, 1, kBlack});
    dc->Polygon(std::vector<platform::Point>(shape.outline.begin(), shape.outline.end()));
    if (m_images && (item.mask & TCIF_IMAGE))
        dc->DrawImage(shape.icon.x, shape.icon.y, m_images->Icon(std::max(item.iImage, 0)));
    dc->SetTextColor(text);
    dc->SetBkColor(fill);
    // The clip keeps a label wider than its text area off the icon and the slants. It has to be
    // cleared again before the next tab is drawn.
    dc->SetClipRect(shape.textRect);
    const QString label = itemText(item);
    dc->TextOut((shape.textRect.left + shape.textRect.right) / 2, (height - dc->GetTextExtent(label).cy) / 2, label);
    dc->ClearClip();
}

void CTabWnd::DrawTabs(CDC *dc) {
    const int h = height();
    dc->FillRect(Rect{0, 0, width(), h}, FaceColour());
    // With centred alignment the x that DrawTab passes to TextOut is the middle of the label, not
    // its left edge.
    const unsigned previousAlign = dc->SetTextAlign(platform::ui::TA_CENTER);
    // These two selections serve to fetch the caller's pen and brush, which are put back at the
    // end.
    const Pen previousPen = dc->SelectPen(Pen{});
    const Brush previousBrush = dc->SelectBrush(Brush{});
    const tagTABSTRIPLAYOUT layout = LayoutTabStrip(Measure(dc), h, kTabOrigin, m_minTabWidth, m_currentTab);
    m_tabRects.clear();
    for (size_t i = 0; i < layout.tabs.size(); ++i) {
        DrawTab(dc, static_cast<int>(i), layout.tabs[i], h);
        m_tabRects.push_back(layout.tabs[i].tabRect);
    }
    // This must follow the loop, because the right neighbour is painted later than the current tab
    // and covers its slant. The line in the fill colour then removes the black edge that the
    // triangle leaves inside the tab.
    if (layout.hasCurrentSlant) {
        dc->SelectBrush(Brush{platform::ui::BS_SOLID, currentFillColour});
        dc->SelectPen(Pen{platform::ui::PS_SOLID, 1, kBlack});
        dc->Polygon(std::vector<platform::Point>(layout.slant.begin(), layout.slant.end()));
        dc->SelectPen(Pen{platform::ui::PS_SOLID, 1, currentFillColour});
        dc->MoveTo(layout.slantLineFrom.x, layout.slantLineFrom.y);
        dc->LineTo(layout.slantLineTo.x, layout.slantLineTo.y);
    }
    dc->SelectBrush(previousBrush);
    dc->SelectPen(previousPen);
    dc->SetTextAlign(previousAlign);
}

// Drawn off-screen and shown in one step; the left 32 pixels show only the face colour under a
// black line along the top.
void CTabWnd::paintEvent(QPaintEvent *) {
    // A QImage of zero width or height is null and cannot be painted on, hence the minimum of one
    // pixel.
    QImage picture(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    {
        // The inner block destroys the device context before the picture is copied to the widget.
        platform::ui::PainterDC dc(picture);
        dc.SelectFont(m_font);
        DrawTabs(&dc);
        dc.FillRect(Rect{0, 0, kTabOrigin, height()}, FaceColour());
        dc.SelectPen(Pen{platform::ui::PS_SOLID, 1, kBlack});
        dc.MoveTo(0, 0);
        dc.LineTo(kTabOrigin, 0);
    }
    QPainter(this).drawImage(0, 0, picture);
}

void CTabWnd::mouseMoveEvent(QMouseEvent *event) {
    if (m_style & TCS_HOTTRACK) {
        const QPoint p = event->position().toPoint();
        const int hit = HitTestTabs(m_tabRects, p.x(), p.y());
        // Moving to a spot without a tab keeps the last hovered tab highlighted; only leaving the
        // strip clears it.
        if (hit != -1 && hit != m_hoverTab) {
            m_hoverTab = hit;
            update();
            if (m_tooltips.size() == m_tabRects.size())
                UpdateTool();
        }
    }
    m_hoverTracking = 1;
    QWidget::mouseMoveEvent(event);
}

// The one tool covers the strip from its left to the last tab's right edge.
void CTabWnd::UpdateTool() {
    // The index is valid here because the caller has just hit a tab and checked that there are as
    // many tooltips as tabs.
    m_toolText = m_tooltips[static_cast<size_t>(m_hoverTab)];
    m_toolRect = Rect{0, 0, m_tabRects.back().right, height()};
}

void CTabWnd::leaveEvent(QEvent *event) {
    m_hoverTracking = 0;
    // After this reset, coming back to the same tab counts as a change and highlights it again.
    m_hoverTab = -1;
    update();
    QWidget::leaveEvent(event);
}

void CTabWnd::mouseReleaseEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (p.x() > kTabOrigin) {
            const int hit = HitTestTabs(m_tabRects, p.x(), p.y());
            if (hit != -1) {
                // Stored before the notification, so that the parent can read ClickedTab() while
                // it handles the click.
                m_clickedTab = hit;
                Notify(NM_CLICK);
            }
        }
        return;
    }
    // A right click is reported wherever it falls on the strip, and it leaves the clicked tab as
    // it was.
    if (event->button() == Qt::RightButton)
        Notify(NM_RCLICK);
    QWidget::mouseReleaseEvent(event);
}

bool CTabWnd::event(QEvent *event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    if (!m_toolText.isEmpty() && m_toolRect.contains(help->pos().x(), help->pos().y()))
        QToolTip::showText(help->globalPos(), m_toolText, this,
                           QRect(m_toolRect.left, m_toolRect.top, m_toolRect.width(), m_toolRect.height()),
                           kToolDisplayMs);
    else
        QToolTip::hideText();
    // Returning true marks the tooltip request as handled, so Qt does not offer it to the parent.
    return true;
}

// The call is direct, so the parent's handler finishes before the mouse event does. Without a
// parent, or with one that does not implement the interface, the cast gives null and nothing is
// sent.
void CTabWnd::Notify(int code) {
    if (auto *target = dynamic_cast<CTabNotifyTarget *>(parentWidget()))
        target->OnTabNotify(m_id, tagNMHDR{this, m_id, code});
}
