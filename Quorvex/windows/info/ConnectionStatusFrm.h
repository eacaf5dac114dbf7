// The connection-status window's frame: caption buttons 1 (help) and 2 (reconnect).
#pragma once

#include "Quorvex/shell/gui/FrameCommands.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"

class CConnectionStatusView;

class CConnectionStatusFrm : public CMDIChildFrame, public IConnectionStatusFrame {
public:
    explicit CConnectionStatusFrm(CWindowManager &manager);

    CConnectionStatusView *View() const { return m_view; }
    void UpdateTitle() override;
    // Refills the grid from a fresh snapshot; call it on the GUI thread, since it writes to
    // widgets.
    void RefreshConnectionStatus() override;
    // Button 2 is handled here and returns 0; other numbers go to the base class.
    intptr_t OnHitCaptionButton(uint32_t button, uint32_t pressed) override;

private:
    CConnectionStatusView *m_view;
};
