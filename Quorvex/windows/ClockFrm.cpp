/*
 * Hosts the clock view in an MDI frame; the constructor puts it in place, then starts its ticking
 * through OnInitialUpdate.
 */
#include "Quorvex/windows/ClockFrm.h"

#include "Quorvex/shell/WindowType.h"
#include "Quorvex/windows/ClockView.h"
#include "Quorvex/windows/WindowTitle.h"

CClockFrm::CClockFrm(CWindowManager &manager) : CMDIChildFrame(manager, WT_CLOCK), m_view(new CClockView) {
    setWidget(m_view);
    m_view->OnInitialUpdate();
}

void CClockFrm::UpdateTitle() {
    UpdateWindowTitle(*this);
}
