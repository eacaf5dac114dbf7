// A maximised child window has no title bar: the toolkit shows its minimise, restore and close
// buttons in the menu bar's right corner, and this shows the window's own caption buttons (help,
// product, ...) as the menu bar's last items, right-aligned beside them, so every button of the
// window stays reachable while it fills the desktop. GUI thread only.
#pragma once

#include <QMdiArea>
#include <QObject>
#include <QPointer>
#include <vector>

#include "Quorvex/shell/gui/MDIChildFrame.h"

class CCaptionButton;
class QAction;
class QMenuBar;

class CMaximisedCaption : public QObject {
public:
    CMaximisedCaption(QMenuBar *menuBar, QMdiArea *area);

    // Puts the items back after the main menu was rebuilt, which empties the menu bar.
    void Attach();
    // The maximised window whose buttons the menu bar offers; null when none is.
    CMDIChildFrame *Frame() const { return m_frame; }
    // Brings the items up to date with the windows at once (they also follow by themselves).
    void Update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleUpdate();
    void follow(QObject *child);
    void onTriggered(int32_t index);
    CMDIChildFrame *maximisedFrame() const;
    CCaptionButton *button(int32_t index) const;

    QMenuBar *m_menuBar;
    QPointer<QMdiArea> m_area;
    QWidget *m_viewport; // only compared: the area's scrolled widget, parent of the windows
    QAction *m_separator;
    std::vector<QAction *> m_buttons; // by position index - 1
    QPointer<CMDIChildFrame> m_frame;
    bool m_updatePending = false;
};
