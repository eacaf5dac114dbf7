/*
 * Hosts the connection-status view and passes requests on to it: a status refresh refills the
 * grid, and caption button 2 asks for a reconnection.
 */
#include "Quorvex/windows/info/ConnectionStatusFrm.h"

#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/info/ConnectionStatusView.h"
#include "Quorvex/windows/WindowTitle.h"

CConnectionStatusFrm::CConnectionStatusFrm(CWindowManager &manager)
    : CMDIChildFrame(manager, WT_CONNECTIONSTATUS),
      m_view(new CConnectionStatusView(CConnectionStatusView::AppServices(*manager.Application()))) {
    setWidget(m_view);
    // The grid is set up and filled here, so the application's services must already work while
    // the frame is being constructed.
    m_view->OnInitialUpdate();
}

void CConnectionStatusFrm::UpdateTitle() {
    UpdateWindowTitle(*this);
}

void CConnectionStatusFrm::RefreshConnectionStatus() {
    m_view->FillGrid();
}

intptr_t CConnectionStatusFrm::OnHitCaptionButton(uint32_t button, uint32_t pressed) {
    if (button != 2)
        return CMDIChildFrame::OnHitCaptionButton(button, pressed);
    m_view->Reconnect();
    return 0;
}
