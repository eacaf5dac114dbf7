// Our MDI child frame: the open-window table entry and the caption buttons in the title bar.
#include "Quorvex/shell/MDIChildFrame.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTitleBar>
#include <algorithm>

#include "Quorvex/shell/WindowManager.h"

namespace {

// Gives a QMdiSubWindow extra buttons in its title bar and keeps the mouse events meant for them
// from the base class. TitleBarOptions describes the bar to the style; the bar height used by the
// mouse handlers and the button rectangles both come from it. Events that the buttons do not take
// go on to QMdiSubWindow. The proxy style at the end uses the same rectangles to shorten the
// caption text.
constexpr QStyle::SubControl kStandardButtons[] = {
    QStyle::SC_TitleBarCloseButton,  QStyle::SC_TitleBarMaxButton,         QStyle::SC_TitleBarMinButton,
    QStyle::SC_TitleBarNormalButton, QStyle::SC_TitleBarContextHelpButton, QStyle::SC_TitleBarShadeButton,
    QStyle::SC_TitleBarUnshadeButton};

} // namespace

CMDIChildFrame::CMDIChildFrame(CWindowManager &manager, uint32_t type, QWidget *parent)
    : QMdiSubWindow(parent), m_manager(manager), m_type(type) {
    // Closing deletes the frame, so a pointer to it must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, move events come only while a button is held, and the hover test in
    // mouseMoveEvent wants none held.
    setMouseTracking(true);
    auto *style = new caption::CaptionProxyStyle();
    // setStyle does not take ownership; as a child of the frame the style is deleted with it.
    style->setParent(this);
    setStyle(style);
    m_manager.AddOpenWindow(this, type);
}

CMDIChildFrame::~CMDIChildFrame() {
    m_manager.RemoveOpenWindow(this);
}

QStyleOptionTitleBar CMDIChildFrame::TitleBarOptions() const {
    QStyleOptionTitleBar option;
    option.initFrom(this);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = windowFlags();
    option.titleBarState = windowState();
    option.text = windowTitle();
    option.icon = windowIcon();
    // Either test is enough, so the area's active child keeps its active look while the program is
    // in the background.
    if (isActiveWindow() || (mdiArea() && mdiArea()->activeSubWindow() == this))
        option.state |= QStyle::State_Active;
    // Asked last, because the style receives the flags and state set above and may base the height
    // on them.
    option.rect = QRect(0, 0, width(), style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this));
    return option;
}

int CMDIChildFrame::TitleBarHeight() const {
    return TitleBarOptions().rect.height();
}

QRect CMDIChildFrame::CaptionButtonRect(int32_t index) const {
    const QStyleOptionTitleBar option = TitleBarOptions();
    const int barHeight = option.rect.height();
    int leftmost = width() - 2;
    QRect sample;
    for (QStyle::SubControl sub : kStandardButtons) {
        const QRect r = style()->subControlRect(QStyle::CC_TitleBar, &option, sub, this);
        if (r.isValid() && r.width() > 0) {
            leftmost = std::min(leftmost, r.left());
            if (!sample.isValid())
                sample = r;
        }
    }
    // The first visible standard button gives size and top, so ours line up with it. Without one,
    // a bar of height 20 gives size 14 and top 3.
    const int size = sample.isValid() ? sample.height() : std::max(barHeight - 6, 8);
    const int top = sample.isValid() ? sample.top() : (barHeight - size) / 2;
    // Index 1 sits next to the standard buttons and higher ones go left. With leftmost 300 and
    // size 16, button 1 covers 282 to 297 and button 2 covers 264 to 279.
    const int right = leftmost - 3 - (index - 1) * (size + 2);
    return QRect(right - size + 1, top, size, size);
}

bool CMDIChildFrame::hasCaptionButtons() const {
    return caption::isHooked(this) && !caption::buttonsOf(this).empty();
}

bool CMDIChildFrame::inTitleBar(const QPoint &point) const {
    return point.y() >= 0 && point.y() < TitleBarHeight();
}

void CMDIChildFrame::paintEvent(QPaintEvent *event) {
    // The base paints the title bar first; in the other order it would cover our buttons.
    QMdiSubWindow::paintEvent(event);
    if (!hasCaptionButtons() || isMinimized() || (isMaximized() && mdiArea()))
        return;
    QPainter painter(this);
    caption::paintButtons(this, painter, *this);
}

void CMDIChildFrame::mousePressEvent(QMouseEvent *event) {
    if (hasCaptionButtons() && inTitleBar(event->position().toPoint())) {
        if (event->button() != Qt::LeftButton) {
            event->accept(); // right and middle clicks on the caption open nothing
            return;
        }
        // The press counts as the click, and accepting it keeps the base from starting a window
        // move. A left press beside the buttons still reaches the base.
        if (caption::hitButtons(this, event->position().toPoint(), CCaptionButton::HitMode::Click)) {
            event->accept();
            return;
        }
    }
    QMdiSubWindow::mousePressEvent(event);
}

void CMDIChildFrame::mouseDoubleClickEvent(QMouseEvent *event) {
    // A double click on a button is a click; the base would maximise the window.
    if (hasCaptionButtons() && inTitleBar(event->position().toPoint())) {
        if (event->button() != Qt::LeftButton ||
            caption::hitButtons(this, event->position().toPoint(), CCaptionButton::HitMode::Click)) {
            event->accept();
            return;
        }
    }
    QMdiSubWindow::mouseDoubleClickEvent(event);
}

void CMDIChildFrame::mouseReleaseEvent(QMouseEvent *event) {
    // Left releases go to the base, which needs them to end a move or resize begun on the press.
    if (hasCaptionButtons() && event->button() != Qt::LeftButton && inTitleBar(event->position().toPoint())) {
        event->accept();
        return;
    }
    QMdiSubWindow::mouseReleaseEvent(event);
}

void CMDIChildFrame::mouseMoveEvent(QMouseEvent *event) {
    // Hover is tested only with no button held, so a drag run by the base is not disturbed.
    if (hasCaptionButtons() && event->buttons() == Qt::NoButton &&
        caption::hitButtons(this, event->position().toPoint(), CCaptionButton::HitMode::Move)) {
        event->accept();
        return;
    }
    QMdiSubWindow::mouseMoveEvent(event);
}

void CMDIChildFrame::leaveEvent(QEvent *event) {
    // No move event follows once the pointer is outside, so the hover mark is cleared here.
    caption::clearHot(this);
    QMdiSubWindow::leaveEvent(event);
}

void CMDIChildFrame::contextMenuEvent(QContextMenuEvent *event) {
    // The menu request is an event of its own, so swallowing the right press is not enough to keep
    // the base's menu away.
    if (hasCaptionButtons() && inTitleBar(event->pos())) {
        event->accept();
        return;
    }
    QMdiSubWindow::contextMenuEvent(event);
}

namespace caption {

QRect CaptionProxyStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                        const QWidget *widget) const {
    QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
    if (control != CC_TitleBar || sub != SC_TitleBarLabel)
        return rect;
    const auto *frame = dynamic_cast<const CMDIChildFrame *>(widget);
    if (!frame)
        return rect;
    int32_t highest = 0;
    // The highest index is the leftmost button, so ending the text there clears the others too,
    // even with gaps in the numbering.
    for (CCaptionButton *button : buttonsOf(frame))
        highest = std::max(highest, button->m_index);
    // CaptionButtonRect asks this style again, but only for standard buttons, which return early
    // above; asking it for the label would recurse without end.
    if (highest > 0)
        rect.setRight(std::min(rect.right(), frame->CaptionButtonRect(highest).left() - 2));
    return rect;
}

} // namespace caption
