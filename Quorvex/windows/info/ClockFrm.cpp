/*
 * Builds the clock's frame around its view and starts the view's tick as soon as the view is
 * installed.
 */
#include "Quorvex/windows/info/ClockFrm.h"

#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/info/ClockView.h"
#include "Quorvex/windows/WindowTitle.h"

CClockFrm::CClockFrm(CWindowManager &manager) : CMDIChildFrame(manager, WT_CLOCK), m_view(new CClockView) {
    setWidget(m_view);
    m_view->OnInitialUpdate();
}

void CClockFrm::UpdateTitle() {
    UpdateWindowTitle(*this);
}
