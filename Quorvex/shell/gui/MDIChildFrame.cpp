// Our MDI child frame: the open-window table entry and the caption buttons in the title bar.
#include "Quorvex/shell/gui/MDIChildFrame.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTitleBar>
#include <algorithm>

#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/gui/WindowManager.h"

namespace {

// Keeps a child frame in the window manager's table while it lives, builds its caption buttons
// from an optional shape, and measures, saves and restores its placement. Create sizes the frame
// from the shape and then has OnCreate make the buttons, so the shape must be set before it. Mouse
// events are offered to the caption functions first and go on to QMdiSubWindow when no button or
// title bar rule takes them. CaptionButtonRect derives the button squares from the style's own
// title bar layout, and CaptionProxyStyle uses the same squares to shorten the title text.
constexpr QStyle::SubControl kStandardButtons[] = {
    QStyle::SC_TitleBarCloseButton,  QStyle::SC_TitleBarMaxButton,         QStyle::SC_TitleBarMinButton,
    QStyle::SC_TitleBarNormalButton, QStyle::SC_TitleBarContextHelpButton, QStyle::SC_TitleBarShadeButton,
    QStyle::SC_TitleBarUnshadeButton};

} // namespace

CMDIChildFrame::CMDIChildFrame(CWindowManager &manager, uint32_t type, QWidget *parent)
    : QMdiSubWindow(parent), m_manager(manager), m_type(type) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, moves arrive only while a mouse button is held, and mouseMoveEvent could
    // not follow a hovering pointer.
    setMouseTracking(true);
    auto *style = new caption::CaptionProxyStyle();
    // setStyle does not take ownership, so the frame becomes the style's parent and deletes it.
    style->setParent(this);
    setStyle(style);
    m_manager.AddOpenWindow(this, type);
}

CMDIChildFrame::~CMDIChildFrame() {
    // Runs in the destructor's body, while the frame that the buttons hold as owner is still a
    // whole CMDIChildFrame.
    OnDestroy();
}

void CMDIChildFrame::OnDestroy() {
    m_manager.RemoveOpenWindow(this);
    m_captionButtons.clear();
}

// --- the shared shape ---

void CMDIChildFrame::Create() {
    if (m_shape) {
        // A shape width or height of zero or less keeps the frame's present one.
        const int width = m_shape->width > 0 ? m_shape->width : this->width();
        const int height = m_shape->height > 0 ? m_shape->height : this->height();
        if (m_shape->fixedFrame) {
            setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::MSWindowsFixedSizeDialogHint);
            setFixedSize(width, height);
        } else {
            resize(width, height);
        }
    }
    OnCreate();
}

void CMDIChildFrame::OnCreate() {
    if (!m_shape)
        return;
    for (uint32_t n = 0; n < m_shape->buttonCount && n < kMaxFrameButtons; ++n) {
        const tagCAPTIONBUTTONSHAPE &shape = m_shape->buttons[n];
        auto button = std::make_unique<CCaptionButton>();
        button->SetOwner(this);
        button->HookFrame();
        button->m_toggleStyle = shape.toggle;
        button->Register();
        button->m_bitmapNormal = shape.bitmap;
        button->m_bitmapPressed = shape.bitmap;
        // Numbers start at 1, while the vector starts at 0: CaptionButton(1) returns
        // m_captionButtons[0], and number 0 or one past the last gives null.
        button->m_index = static_cast<int32_t>(n + 1);
        m_captionButtons.push_back(std::move(button));
    }
    update();
}

CCaptionButton *CMDIChildFrame::CaptionButton(uint32_t number) const {
    return number >= 1 && number <= m_captionButtons.size() ? m_captionButtons[number - 1].get() : nullptr;
}

void CMDIChildFrame::OnUpdateFrameTitle() {
    platform::ui::postMessageTo(this, this, platform::ui::RegisteredMessage::SetTitle);
}

intptr_t CMDIChildFrame::OnHitCaptionButton(uint32_t button, uint32_t pressed) {
    (void)pressed;
    // Only button 1 has an action here, and only when the shape names a help page; other presses
    // just return 0.
    if (button == 1 && m_shape && m_shape->helpPage)
        m_manager.OpenHelpPage(m_shape->helpPage);
    return 0;
}

// --- the saved window state ---

FramePlacement CMDIChildFrame::MeasurePlacement() const {
    // geometry() is in the parent's coordinates, the MDI area's viewport, which is also where
    // ApplyPlacement moves the frame: a window returns where it was, also on a scrolled desktop.
    const QRect rect = geometry();
    FramePlacement placement;
    placement.left = rect.left();
    placement.top = rect.top();
    placement.width = rect.width();
    placement.height = rect.height();
    // Tested first, so a frame that is both minimised and maximised counts as minimised.
    if (isMinimized())
        placement.showCommand = SW_SHOWMINIMIZED;
    else if (isMaximized())
        placement.showCommand = SW_SHOWMAXIMIZED;
    else
        placement.showCommand = SW_SHOWNORMAL;
    return placement;
}

void CMDIChildFrame::ApplyPlacement(const FramePlacement &saved) {
    const FramePlacement placement = ClampFrameOrigin(saved);
    // The normal state comes back first, so the rectangle set next is the frame's normal one, to
    // which a later restore from minimised or maximised returns.
    if (isMaximized() || isMinimized())
        showNormal();
    setGeometry(placement.left, placement.top, placement.width, placement.height);
    switch (placement.showCommand) {
    case SW_HIDE:
        hide();
        break;
    case SW_SHOWMINIMIZED:
        showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        // A fixed frame has no maximised state to come back to.
        if (m_shape && m_shape->fixedFrame)
            show();
        else
            showMaximized();
        break;
    default:
        show();
        break;
    }
}

void CMDIChildFrame::SaveWindowState(CTagValueStore &store) {
    const FramePlacement placement = MeasurePlacement();
    WriteFrameGeometry(store, placement);
    SaveOwnState(store);
    WriteShowCommand(store, placement);
}

void CMDIChildFrame::LoadWindowState(const CTagValueStore &store) {
    FramePlacement placement;
    // Both reads come before anything is applied: if the placement is missing, the own state is
    // not even read, and if either fails, the frame keeps its place and visibility.
    if (!ReadFramePlacement(store, placement) || !ReadOwnState(store))
        return;
    ApplyOwnState();
    ApplyPlacement(placement);
}

void SaveFrameLayout(CMDIChildFrame &frame, CTagValueStore &store) {
    // Unlike SaveWindowState, this stores the placement alone, without the frame's own state.
    WriteFramePlacement(store, frame.MeasurePlacement());
}

void RestoreFrameLayout(CMDIChildFrame &frame, const CTagValueStore &store) {
    FramePlacement placement;
    if (ReadFramePlacement(store, placement))
        frame.ApplyPlacement(placement);
}

QStyleOptionTitleBar CMDIChildFrame::TitleBarOptions() const {
    QStyleOptionTitleBar option;
    option.initFrom(this);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = windowFlags();
    option.titleBarState = windowState();
    option.text = windowTitle();
    option.icon = windowIcon();
    if (isActiveWindow() || (mdiArea() && mdiArea()->activeSubWindow() == this))
        option.state |= QStyle::State_Active;
    // Comes last, because pixelMetric is given the option and may depend on the flags and state
    // filled in above.
    option.rect = QRect(0, 0, width(), style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this));
    return option;
}

int CMDIChildFrame::TitleBarHeight() const {
    return TitleBarOptions().rect.height();
}

// Button 1 sits next to the standard buttons and higher numbers go left, each a square of the
// standard buttons' height with a gap of 2. If the leftmost standard button starts at x 240 and is
// 16 high, button 1 ends at 240 - 3 = 237 and covers 222 to 237; button 2 ends 18 further left and
// covers 204 to 219.
QRect CMDIChildFrame::CaptionButtonRect(int32_t index) const {
    const QStyleOptionTitleBar option = TitleBarOptions();
    const int barHeight = option.rect.height();
    int leftmost = width() - 2;
    QRect sample;
    for (QStyle::SubControl sub : kStandardButtons) {
        const QRect r = style()->subControlRect(QStyle::CC_TitleBar, &option, sub, this);
        // A button that the style does not show has an empty or invalid rectangle and must not
        // move the left edge. The first usable one, in the order of the array, gives height and
        // top.
        if (r.isValid() && r.width() > 0) {
            leftmost = std::min(leftmost, r.left());
            if (!sample.isValid())
                sample = r;
        }
    }
    // With no standard button to copy, a bar 20 high gives a square of 14 placed 3 from the top;
    // the size never goes below 8.
    const int size = sample.isValid() ? sample.height() : std::max(barHeight - 6, 8);
    const int top = sample.isValid() ? sample.top() : (barHeight - size) / 2;
    const int right = leftmost - 3 - (index - 1) * (size + 2);
    return QRect(right - size + 1, top, size, size);
}

bool CMDIChildFrame::hasCaptionButtons() const {
    return caption::isHooked(this) && !caption::buttonsOf(this).empty();
}

bool CMDIChildFrame::inTitleBar(const QPoint &point) const {
    // Only the height is tested, so the band counts over any x.
    return point.y() >= 0 && point.y() < TitleBarHeight();
}

void CMDIChildFrame::paintEvent(QPaintEvent *event) {
    // The base paints the title bar first; buttons drawn before it would be covered.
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
        if (caption::hitButtons(this, event->position().toPoint(), CCaptionButton::HitMode::Click)) {
            event->accept();
            return;
        }
    }
    // Reached by left presses that hit no caption button, so the base sees a current hover before
    // it handles the press.
    if (event->button() == Qt::LeftButton)
        syncToolkitHover(*event);
    QMdiSubWindow::mousePressEvent(event);
}

// The toolkit's frame takes a press's target (close, minimise, maximise, a move or a resize) from
// what the last mouse move was over, so a window that appeared under a still pointer took its
// first click for nothing. The press's own position, replayed as a move without a button, makes
// that state current first.
void CMDIChildFrame::syncToolkitHover(const QMouseEvent &press) {
    QMouseEvent move(QEvent::MouseMove, press.position(), press.scenePosition(), press.globalPosition(), Qt::NoButton,
                     Qt::NoButton, press.modifiers(), press.pointingDevice());
    // Calls the base handler directly, so the made-up move does not pass through this class's own
    // hover handling.
    QMdiSubWindow::mouseMoveEvent(&move);
}

void CMDIChildFrame::mouseDoubleClickEvent(QMouseEvent *event) {
    // A double click on a button is a click; the base would maximise the window.
    if (hasCaptionButtons() && inTitleBar(event->position().toPoint())) {
        // A left double click beside the buttons falls through, so the caption still maximises the
        // window.
        if (event->button() != Qt::LeftButton ||
            caption::hitButtons(this, event->position().toPoint(), CCaptionButton::HitMode::Click)) {
            event->accept();
            return;
        }
    }
    QMdiSubWindow::mouseDoubleClickEvent(event);
}

void CMDIChildFrame::mouseReleaseEvent(QMouseEvent *event) {
    // Matches the press handler, which kept these buttons' presses from the base; a left release
    // goes on, as the base may be ending a move or resize.
    if (hasCaptionButtons() && event->button() != Qt::LeftButton && inTitleBar(event->position().toPoint())) {
        event->accept();
        return;
    }
    QMdiSubWindow::mouseReleaseEvent(event);
}

void CMDIChildFrame::mouseMoveEvent(QMouseEvent *event) {
    // With a button held the move belongs to the base, so dragging the frame across a caption
    // button is not interrupted.
    if (hasCaptionButtons() && event->buttons() == Qt::NoButton &&
        caption::hitButtons(this, event->position().toPoint(), CCaptionButton::HitMode::Move)) {
        event->accept();
        return;
    }
    QMdiSubWindow::mouseMoveEvent(event);
}

void CMDIChildFrame::leaveEvent(QEvent *event) {
    // No further move arrives once the pointer is outside, so a highlighted button would stay
    // highlighted.
    caption::clearHot(this);
    QMdiSubWindow::leaveEvent(event);
}

void CMDIChildFrame::contextMenuEvent(QContextMenuEvent *event) {
    // Qt sends the context menu event apart from the right press, so accepting the press alone
    // would not keep the system menu closed.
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
    // Only the label is changed. CaptionButtonRect asks this same style for the button rectangles,
    // and passing those through untouched keeps the two from calling each other without end.
    if (control != CC_TitleBar || sub != SC_TitleBarLabel)
        return rect;
    const auto *frame = dynamic_cast<const CMDIChildFrame *>(widget);
    if (!frame)
        return rect;
    int32_t highest = 0;
    for (CCaptionButton *button : buttonsOf(frame))
        highest = std::max(highest, button->m_index);
    // The highest number is the leftmost button. If its square starts at 204, the label ends at
    // 202 at the latest, and a label that is already shorter stays as it is.
    if (highest > 0)
        rect.setRight(std::min(rect.right(), frame->CaptionButtonRect(highest).left() - 2));
    return rect;
}

} // namespace caption
