/*
 * Wraps a ticker view in an MDI child frame and passes the frame's calls on to it. The view holds
 * the current product and lock; the frame holds m_pending, a saved state filled by ReadOwnState
 * and handed to the view by ApplyOwnState. A change of product in the view comes back through the
 * title callback.
 */
#include "Quorvex/windows/market/TickerFrm.h"

#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/market/TickerView.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"

namespace {
constexpr uint32_t CAPTION_PRODUCT = 2;
}

CTickerFrm::CTickerFrm(CWindowManager &manager, MarketWindowServices services)
    : CMDIChildFrame(manager, WT_TICKER), m_view(new CTickerView(std::move(services))) {
    setWidget(m_view);
    m_view->SetTitleChanged([this] { OnUpdateFrameTitle(); });
}

void CTickerFrm::SetProductCode(const char16_t *code) {
    // A null code becomes an empty view, as building a string view from a null pointer is
    // undefined.
    m_view->SetProductCode(code ? std::u16string_view(code) : std::u16string_view());
}

bool CTickerFrm::IsProductLocked() const {
    return m_view->m_locked != 0;
}

void CTickerFrm::UpdateTitle() {
    UpdateWindowTitle(*this, m_view->ProductCode());
}

void CTickerFrm::ApplyDisplaySettings() {
    m_view->SetupGrid();
}

intptr_t CTickerFrm::OnHitCaptionButton(uint32_t button, uint32_t pressed) {
    if (button != CAPTION_PRODUCT)
        return CMDIChildFrame::OnHitCaptionButton(button, pressed);
    // The box works on copies, so the view keeps its product and lock unless the box returns true.
    std::u16string code = m_view->ProductCode();
    int32_t locked = m_view->m_locked;
    // The window's own box changes the product even while the window is locked.
    if (AskProductCode(m_view->Services().store, this, code, locked)) {
        m_view->m_locked = locked;
        m_view->SetProductCode(code);
    }
    return 0;
}

void CTickerFrm::SaveOwnState(CTagValueStore &store) const {
    WriteProductWindowState(store, WST_TICKER_PRODUCT_CODE, m_view->m_locked, m_view->ProductCode());
}

bool CTickerFrm::ReadOwnState(const CTagValueStore &store) {
    // A failed read leaves m_pending as it was.
    return ReadProductWindowState(store, WST_TICKER_PRODUCT_CODE, m_pending);
}

void CTickerFrm::ApplyOwnState() {
    m_view->m_locked = m_pending.locked;
    // The saved product comes back whatever the lock.
    m_view->SetProductCode(platform::fieldView(m_pending.code.code));
}
