/*
 * Hosts the message list: the constructor fills it with the texts the store already holds, then
 * subscribes so that later broadcasts are added as they come.
 */
#include "Quorvex/windows/info/GeneralMessageFrm.h"

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/info/GeneralMessageView.h"
#include "Quorvex/windows/WindowTitle.h"

CGeneralMessageFrm::CGeneralMessageFrm(CWindowManager &manager)
    : CMDIChildFrame(manager, WT_GENERALMESSAGE), m_view(new CGeneralMessageView) {
    setWidget(m_view);
    CTradingDataStore &data = manager.Application()->m_store;
    // The view must hold the older texts before the subscription below, whose callback inserts new
    // ones at the top.
    m_view->OnInitialUpdate(data.BroadcastMessages());
    // A broadcast text goes to the oldest general-message window only.
    m_broadcasts = data.Subscribe(store::Topic::Broadcast, {}, [this](const store::Change &change) {
        if (Manager().FirstOpenWindow(WT_GENERALMESSAGE) == this)
            m_view->AddGeneralMessage(std::u16string(change.text));
    });
}

void CGeneralMessageFrm::UpdateTitle() {
    UpdateWindowTitle(*this);
}
