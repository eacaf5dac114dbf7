/*
 * Wraps a fixed-size order window around a view that owns the form, so product, lock and title
 * requests are passed to that view or answered from its form. Two heights stand for the collapsed
 * and expanded states. Restoring takes two steps: ReadOwnState parses the saved values into
 * pending members, and ApplyOwnState puts them on the frame and the view, so the read has to come
 * first.
 */
#include "Quorvex/windows/orders/QuickOrderFrm.h"

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/shell/gui/CaptionButton.h"
#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/MessageBoxes.h"

namespace {

constexpr int kQuickOrderWidth = 320;
constexpr int kCollapsedHeight = 250;
constexpr int kExpandedHeight = 400;

enum : uint32_t {
    CAPTION_PRODUCT = 2,
    CAPTION_COLLAPSE = 3,
};

} // namespace

// The context is copied into m_context before it is moved into the view. This relies on m_context
// being declared ahead of m_view, since members are initialised in declaration order.
CQuickOrderFrm::CQuickOrderFrm(CWindowManager &manager, QuickOrderContext context)
    : CMDIChildFrame(manager, WT_QUICKORDER), m_context(context), m_view(new CQuickOrderView(std::move(context))) {
    setWidget(m_view);
    m_view->SetTitleChanged([this] { OnUpdateFrameTitle(); });
}

void CQuickOrderFrm::SetProductCode(const char16_t *code) {
    // A null code becomes an empty view, because a string view must not be built from a null
    // pointer.
    m_view->SetQuickProduct(code ? std::u16string_view(code) : std::u16string_view());
}

bool CQuickOrderFrm::IsProductLocked() const {
    return m_view->Form().locked != 0;
}

std::u16string CQuickOrderFrm::GetProductCode() const {
    return m_view->Form().code;
}

void CQuickOrderFrm::UpdateTitle() {
    UpdateWindowTitle(*this, m_view->Form().code);
}

void CQuickOrderFrm::ApplyDisplaySettings() {
    m_view->ApplyDisplaySettings();
}

void CQuickOrderFrm::OnHotKey(uint32_t value) {
    m_view->OnHotKey(value);
}

intptr_t CQuickOrderFrm::OnHitCaptionButton(uint32_t button, uint32_t pressed) {
    switch (button) {
    case CAPTION_PRODUCT:
        OnProductButton();
        return 0;
    case CAPTION_COLLAPSE:
        ToggleCollapsed();
        return 0;
    default:
        return CMDIChildFrame::OnHitCaptionButton(button, pressed);
    }
}

void CQuickOrderFrm::OnProductButton() {
    m_view->ReadForm(false);
    CInputProductDlg dialog(m_context.store, this);
    dialog.m_code = QString::fromStdU16String(m_view->Form().code);
    dialog.m_lock = m_view->Form().locked;
    // Leaving the dialog any other way keeps the form's lock and product as they were.
    if (dialog.DoModal() != platform::ui::IDOK)
        return;
    // The window's own dialog sets the product even while the window is locked.
    m_view->Form().locked = dialog.m_lock;
    m_view->SetQuickProduct(dialog.m_code.toStdU16String());
}

void CQuickOrderFrm::ToggleCollapsed() {
    setFixedSize(kQuickOrderWidth, m_collapsed ? kExpandedHeight : kCollapsedHeight);
    m_collapsed = m_collapsed ? 0 : 1;
}

void CQuickOrderFrm::SaveOwnState(CTagValueStore &store) const {
    WriteQuickOrderState(store, m_view->Form().locked, m_view->Form().code);
}

bool CQuickOrderFrm::ReadOwnState(const CTagValueStore &store) {
    FramePlacement placement;
    // Both reads must succeed. Nothing visible changes here, and on failure m_pendingHeight keeps
    // its earlier value.
    if (!ReadQuickOrderState(store, m_pending) || !ReadFramePlacement(store, placement))
        return false;
    m_pendingHeight = placement.height;
    return true;
}

void CQuickOrderFrm::ApplyOwnState() {
    // A fixed frame takes the saved height only once its fixed size allows it; an expanded
    // window comes back expanded.
    const bool expanded = m_pendingHeight >= kExpandedHeight;
    // A saved height of 400 or more reopens at 400; 399 comes back collapsed at 250.
    setFixedSize(kQuickOrderWidth, expanded ? kExpandedHeight : kCollapsedHeight);
    m_collapsed = expanded ? 0 : 1;
    // The state is set here without a button press, so the button is brought in line with
    // m_collapsed by hand; the lookup may return null.
    if (CCaptionButton *toggle = CaptionButton(CAPTION_COLLAPSE))
        toggle->m_pressed = expanded ? 1 : 0;
    m_view->Form().locked = m_pending.locked;
    m_view->SetQuickProduct(platform::fieldView(m_pending.code.code));
}
