// The maximised window's caption buttons as right-aligned items of the menu bar.
#include "Quorvex/shell/gui/MaximisedCaption.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>

#include "Quorvex/shell/gui/CaptionButton.h"
#include "Quorvex/shell/gui/FrameShape.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"

namespace {

// The menu bar sets the items after a separator at its right end.
class RightAlignedItemsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override {
        if (hint == SH_DrawMenuBarSeparator)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

CMaximisedCaption::CMaximisedCaption(QMenuBar *menuBar, QMdiArea *area)
    : QObject(menuBar), m_menuBar(menuBar), m_area(area), m_viewport(area->viewport()), m_separator(new QAction(this)) {
    auto *style = new RightAlignedItemsStyle();
    style->setParent(m_menuBar);
    m_menuBar->setStyle(style);
    m_separator->setSeparator(true);
    for (uint32_t n = 1; n <= kMaxFrameButtons; ++n) {
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("captionButton%1").arg(n));
        connect(action, &QAction::triggered, this, [this, n] { onTriggered(static_cast<int32_t>(n)); });
        m_buttons.push_back(action);
    }
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] { scheduleUpdate(); });
    m_viewport->installEventFilter(this);
    for (QMdiSubWindow *child : m_area->subWindowList())
        follow(child);
    Attach();
}

void CMaximisedCaption::Attach() {
    // In the caption's order: button 1 nearest the window's own buttons, the others leftwards.
    m_menuBar->addAction(m_separator);
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it)
        m_menuBar->addAction(*it);
    Update();
}

bool CMaximisedCaption::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_viewport && event->type() == QEvent::ChildAdded)
        follow(static_cast<QChildEvent *>(event)->child());
    return QObject::eventFilter(watched, event);
}

// A child window's state changes and its end bring the items up to date.
void CMaximisedCaption::follow(QObject *child) {
    auto *window = qobject_cast<QMdiSubWindow *>(child);
    if (!window)
        return;
    connect(window, &QMdiSubWindow::windowStateChanged, this, &CMaximisedCaption::scheduleUpdate, Qt::UniqueConnection);
    connect(window, &QObject::destroyed, this, &CMaximisedCaption::scheduleUpdate, Qt::UniqueConnection);
}

// After the event that changed the windows, once: a window being destroyed is no longer asked.
void CMaximisedCaption::scheduleUpdate() {
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_updatePending)
                Update();
        },
        Qt::QueuedConnection);
}

// The most recently active window that is maximised and shown: the one whose minimise, restore
// and close buttons the toolkit has put in the menu bar.
CMDIChildFrame *CMaximisedCaption::maximisedFrame() const {
    if (!m_area)
        return nullptr;
    const QList<QMdiSubWindow *> windows = m_area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isMaximized() && (*it)->isVisible())
            return dynamic_cast<CMDIChildFrame *>(*it);
    return nullptr;
}

// The window's caption button at a position index; null when it has none there.
CCaptionButton *CMaximisedCaption::button(int32_t index) const {
    if (!m_frame)
        return nullptr;
    for (CCaptionButton *candidate : caption::buttonsOf(m_frame))
        if (candidate->m_index == index)
            return candidate;
    return nullptr;
}

void CMaximisedCaption::Update() {
    m_updatePending = false;
    m_frame = maximisedFrame();
    const int size = m_menuBar->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_menuBar);
    bool any = false;
    for (size_t n = 0; n < m_buttons.size(); ++n) {
        CCaptionButton *shown = button(static_cast<int32_t>(n + 1));
        QAction *action = m_buttons[n];
        if (shown)
            action->setIcon(QIcon(shown->Picture(size)));
        action->setVisible(shown != nullptr);
        any = any || shown != nullptr;
    }
    m_separator->setVisible(any);
}

void CMaximisedCaption::onTriggered(int32_t index) {
    if (CCaptionButton *clicked = button(index))
        clicked->Click();
    // A toggle button shows its new state; the click may also have closed the window.
    Update();
}
