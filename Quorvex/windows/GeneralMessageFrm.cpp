/*
 * Shows the broadcast messages in an MDI frame. The constructor fills the view with those already
 * in the store, and AddGeneralMessage passes each later text on to it.
 */
#include "Quorvex/windows/GeneralMessageFrm.h"

#include <mutex>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/QuorvexApp.h"
#include "Quorvex/shell/WindowManager.h"
#include "Quorvex/shell/WindowType.h"
#include "Quorvex/windows/GeneralMessageView.h"
#include "Quorvex/windows/WindowTitle.h"

CGeneralMessageFrm::CGeneralMessageFrm(CWindowManager &manager)
    : CMDIChildFrame(manager, WT_GENERALMESSAGE), m_view(new CGeneralMessageView) {
    setWidget(m_view);
    std::vector<std::u16string> received;
    {
        const CTradingDataStore &store = manager.Application()->m_store;
        std::lock_guard<std::recursive_mutex> lock(store.StoreLock());
        // The list is copied so that the lock ends with this block; filling the view then does not
        // hold up other threads that need the store.
        received = store.broadcastMessages;
    }
    m_view->OnInitialUpdate(received);
}

void CGeneralMessageFrm::UpdateTitle() {
    UpdateWindowTitle(*this);
}

void CGeneralMessageFrm::AddGeneralMessage(const std::u16string &text) {
    m_view->AddGeneralMessage(text);
}
