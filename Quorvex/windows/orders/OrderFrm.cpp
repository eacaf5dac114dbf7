/*
 * Hosts the order entry form in an MDI child frame and passes product, price, order and colour
 * calls on to it. The constructor hands the view two callbacks, so it can close the window or
 * refresh the title without knowing the frame. Saved state is read into pending members first and
 * reaches the form only in ApplyOwnState.
 */
#include "Quorvex/windows/orders/OrderFrm.h"

#include <QComboBox>
#include <mutex>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/orders/OrderView.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"

COrderFrm::COrderFrm(CWindowManager &manager) : CMDIChildFrame(manager, WT_ORDER) {
    COrderView::Services services = COrderView::AppServices(App());
    services.closeWindow = [this] { close(); };
    services.titleChanged = [this] { OnUpdateFrameTitle(); };
    m_view = new COrderView(std::move(services));
    setWidget(m_view);
    m_view->OnInitialUpdate();
}

CQuorvexApp &COrderFrm::App() const {
    return *Manager().Application();
}

// A null pointer becomes an empty view, because a string_view cannot be built from null.
void COrderFrm::SetProductCode(const char16_t *code) {
    m_view->SetProductCode(code ? std::u16string_view(code) : std::u16string_view());
}

void COrderFrm::UpdateTitle() {
    UpdateWindowTitle(*this, m_view->TitleCode());
}

void COrderFrm::ApplyDisplaySettings() {
    m_view->ApplyOrderColour();
}

void COrderFrm::SetProductAndPrice(const std::u16string &code, uint32_t quantity, double price) {
    m_view->SetProductAndPrice(code, quantity, price);
}

void COrderFrm::LoadOrder(const tagORDERRECORD &order) {
    m_view->LoadOrder(order);
}

void COrderFrm::SaveOwnState(CTagValueStore &store) const {
    const int32_t locked = m_view->m_form.locked;
    store.Add(WST_PRODUCT_LOCK, &locked, sizeof locked);
    m_view->ReadForm(false);
    WriteStateProductCode(store, WST_ORDER_PRODUCT_CODE, m_view->m_formProductCode);
}

bool COrderFrm::ReadOwnState(const CTagValueStore &store) {
    return FindExact(store, WST_PRODUCT_LOCK, m_pendingLock) &&
           ReadStateProductCode(store, WST_ORDER_PRODUCT_CODE, m_pendingCode);
}

// The saved product goes in while the form is still unlocked, then the lock.
void COrderFrm::ApplyOwnState() {
    // SetProductCode starts by reading the widgets, so the cleared lock has to be pushed to its
    // check box first. Without that push a checked box would be read back and a different code
    // would be refused.
    m_view->m_form.locked = 0;
    m_view->PushForm();
    m_view->SetProductCode(platform::fieldView(m_pendingCode.code));
    m_view->m_form.locked = m_pendingLock != 0 ? 1 : 0;
    m_view->PushForm();
    m_view->UpdateOrderPanels();
}
