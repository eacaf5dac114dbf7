// The clock window's frame: no caption buttons, no saved state beyond the common one.
#pragma once

#include "Quorvex/shell/gui/MDIChildFrame.h"

class CClockView;

class CClockFrm : public CMDIChildFrame {
public:
    explicit CClockFrm(CWindowManager &manager);

    CClockView *View() const { return m_view; }
    void UpdateTitle() override;

private:
    CClockView *m_view;
};
