// The base of the program's MDI windows: a QMdiSubWindow that enters itself in the window
// manager's open-window table when it is made and leaves it when destroyed, and that paints
// and hit-tests its caption buttons in its title bar, left of the standard buttons.
#pragma once

#include <QMdiSubWindow>
#include <QProxyStyle>
#include <cstdint>

#include "Quorvex/shell/CaptionButton.h"
#include "Quorvex/shell/CommonFrame.h"
#include "Quorvex/shell/FrameRefresh.h"

class CWindowManager;
class QStyleOptionTitleBar;

class CMDIChildFrame : public QMdiSubWindow, public ICommonFrame, public IFrameRefresh, public ICaptionHost {
public:
    // Enters {this, type} in the manager's table (a full table leaves it out; the opener then
    // drops the frame).
    CMDIChildFrame(CWindowManager &manager, uint32_t type, QWidget *parent = nullptr);
    ~CMDIChildFrame() override;

    int GetWindowType() const override { return static_cast<int>(m_type); }
    CWindowManager &Manager() const { return m_manager; }

    // Caption buttons sit left of the leftmost standard title-bar button.
    QRect CaptionButtonRect(int32_t index) const override;
    void UpdateCaptionButtons() override { update(); }
    // The title bar's options as the style paints them.
    QStyleOptionTitleBar TitleBarOptions() const;
    int TitleBarHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool hasCaptionButtons() const;
    bool inTitleBar(const QPoint &point) const;

    CWindowManager &m_manager;
    uint32_t m_type;
};

namespace caption {

// Narrows the caption text of a frame with caption buttons so it does not run under them.
class CaptionProxyStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override;
};

} // namespace caption
