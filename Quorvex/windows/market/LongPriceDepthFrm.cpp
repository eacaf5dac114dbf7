/*
 * Connects the shell's window calls to the depth view, which holds the product code and the lock.
 * Code changes from the shell, the caption button and a restored window state all go through
 * setProduct, which retitles the window when the view takes a new code. Restoring needs two calls
 * in order: ReadOwnState fills m_pending, then ApplyOwnState moves it to the view.
 */
#include "Quorvex/windows/market/LongPriceDepthFrm.h"

#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/market/LongPriceDepthView.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"

namespace {
constexpr uint32_t CAPTION_PRODUCT = 2;
}

CLongPriceDepthFrm::CLongPriceDepthFrm(CWindowManager &manager, MarketWindowServices services)
    : CMDIChildFrame(manager, WT_LONGPRICEDEPTH), m_view(new CLongPriceDepthView(manager, std::move(services))) {
    setWidget(m_view);
    m_view->Grid()->SetNotifyWnd(this);
}

void CLongPriceDepthFrm::setProduct(std::u16string_view code) {
    if (m_view->SetProductCode(code))
        OnUpdateFrameTitle();
}

void CLongPriceDepthFrm::SetProductCode(const char16_t *code) {
    // A null code becomes an empty view, because a string view must not be built from a null
    // pointer.
    setProduct(code ? std::u16string_view(code) : std::u16string_view());
}

bool CLongPriceDepthFrm::IsProductLocked() const {
    return m_view->m_locked != 0;
}

void CLongPriceDepthFrm::UpdateTitle() {
    UpdateWindowTitle(*this, m_view->ProductCode());
}

void CLongPriceDepthFrm::ApplyDisplaySettings() {
    m_view->SetupGrid();
}

void CLongPriceDepthFrm::OnGridHit() {
    m_view->OnGridClick(GridClick::Single);
}

void CLongPriceDepthFrm::OnGridDblHit() {
    m_view->OnGridClick(GridClick::Double);
}

intptr_t CLongPriceDepthFrm::OnHitCaptionButton(uint32_t button, uint32_t pressed) {
    if (button != CAPTION_PRODUCT)
        return CMDIChildFrame::OnHitCaptionButton(button, pressed);
    // AskProductCode works on copies, so a false result leaves the view's code and lock as they
    // were.
    std::u16string code = m_view->ProductCode();
    int32_t locked = m_view->m_locked;
    if (AskProductCode(m_view->Services().store, this, code, locked)) {
        setProduct(code);
        m_view->m_locked = locked;
        // setProduct retitles for a new code only; this call also covers a change of the lock
        // alone.
        OnUpdateFrameTitle();
    }
    return 0;
}

void CLongPriceDepthFrm::SaveOwnState(CTagValueStore &store) const {
    WriteProductWindowState(store, WST_PRODUCT_CODE, m_view->m_locked, m_view->ProductCode());
}

bool CLongPriceDepthFrm::ReadOwnState(const CTagValueStore &store) {
    return ReadProductWindowState(store, WST_PRODUCT_CODE, m_pending);
}

void CLongPriceDepthFrm::ApplyOwnState() {
    m_view->m_locked = m_pending.locked;
    setProduct(platform::fieldView(m_pending.code.code));
}
