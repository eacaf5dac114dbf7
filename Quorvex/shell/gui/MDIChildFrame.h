// The base of the program's MDI windows: a QMdiSubWindow that enters itself in the window
// manager's open-window table when it is made and leaves it when destroyed, and that paints
// and hit-tests its caption buttons in its title bar, left of the standard buttons. It also
// carries the shape every trading window shares: the default size and fixed frame of its
// type, its caption buttons, the posted title update, the help page of button 1 and the
// common part of the saved window state.
#pragma once

#include <QMdiSubWindow>
#include <QProxyStyle>
#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvex/shell/gui/CaptionButton.h"
#include "Quorvex/shell/gui/CommonFrame.h"
#include "Quorvex/shell/gui/FrameShape.h"
#include "Quorvex/shell/core/WindowStateRecord.h"

class CWindowManager;
class QStyleOptionTitleBar;

class CMDIChildFrame : public QMdiSubWindow, public ICommonFrame, public ICaptionHost {
public:
    // Enters {this, type} in the manager's table (a full table leaves it out; the opener then
    // drops the frame).
    CMDIChildFrame(CWindowManager &manager, uint32_t type, QWidget *parent = nullptr);
    ~CMDIChildFrame() override;

    int GetWindowType() const override { return static_cast<int>(m_type); }
    CWindowManager &Manager() const { return m_manager; }

    // --- the shared shape (set by the frame's factory before the window manager shows it) ---
    void SetFrameShape(const tagFRAMESHAPE *shape) { m_shape = shape; }
    const tagFRAMESHAPE *FrameShape() const { return m_shape; }
    // Once the frame is in the MDI area: the default size of its type in place of the suggested
    // one (a fixed frame loses its sizing border and maximise box), then OnCreate.
    virtual void Create();
    // The caption buttons of the shape, in number order.
    virtual void OnCreate();
    // The caption button with a number (1 to 4); null when the frame has none.
    CCaptionButton *CaptionButton(uint32_t number) const;
    // Posts "WM_REG_SETTITLE" to the frame itself, so the title is rebuilt after the event that
    // changed it; the handler calls UpdateTitle.
    void OnUpdateFrameTitle();
    // Button 1 opens the help page of the shape; windows with more buttons override this and
    // hand button 1 back here. 0.
    intptr_t OnHitCaptionButton(uint32_t button, uint32_t pressed) override;

    // --- the saved window state ---
    // The frame's rectangle in its parent (the MDI area's viewport) and its show command.
    FramePlacement MeasurePlacement() const;
    // Moves the frame there (left and top of 0 or less become 0) and shows it that way.
    void ApplyPlacement(const FramePlacement &placement);
    // Tags 2 to 5, the window's own tags (SaveOwnState), then tag 7.
    void SaveWindowState(CTagValueStore &store) override;
    // All or nothing: tags 2 to 5 and 7 and the window's own tags (ReadOwnState) must all be
    // there; then the own state is applied first (ApplyOwnState), then the placement.
    void LoadWindowState(const CTagValueStore &store) override;

    // Caption buttons sit left of the leftmost standard title-bar button.
    QRect CaptionButtonRect(int32_t index) const override;
    void UpdateCaptionButtons() override { update(); }
    // The title bar's options as the style paints them.
    QStyleOptionTitleBar TitleBarOptions() const;
    int TitleBarHeight() const;

protected:
    // The window's own tags, for windows that keep more than their placement. ReadOwnState
    // only reads (into the frame's pending state) and reports whether every own tag was whole.
    virtual void SaveOwnState(CTagValueStore &store) const { (void)store; }
    virtual bool ReadOwnState(const CTagValueStore &store) {
        (void)store;
        return true;
    }
    virtual void ApplyOwnState() {}
    // Leaves the open-window table and deletes the caption buttons.
    void OnDestroy();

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
    void syncToolkitHover(const QMouseEvent &press);

    CWindowManager &m_manager;
    uint32_t m_type;
    const tagFRAMESHAPE *m_shape = nullptr;
    std::vector<std::unique_ptr<CCaptionButton>> m_captionButtons;
};

// The layout-only window state (tags 2, 3, 4, 5 and 7) of frames that keep nothing else.
void SaveFrameLayout(CMDIChildFrame &frame, CTagValueStore &store);
void RestoreFrameLayout(CMDIChildFrame &frame, const CTagValueStore &store);

namespace caption {

// Narrows the caption text of a frame with caption buttons so it does not run under them.
class CaptionProxyStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override;
};

} // namespace caption
