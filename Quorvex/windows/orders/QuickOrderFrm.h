// The quick order window's frame (type 5): a fixed frame with the help, product and
// expand/collapse caption buttons around CQuickOrderView; it keeps the lock and the product in
// the window state (tags 6 and 200).
#pragma once

#include <string>

#include "Quorvex/shell/gui/FrameCommands.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/windows/orders/QuickOrderState.h"
#include "Quorvex/windows/orders/QuickOrderView.h"

class CQuickOrderFrm : public CMDIChildFrame, public IHotKeyFrame {
public:
    CQuickOrderFrm(CWindowManager &manager, QuickOrderContext context);

    CQuickOrderView *View() const { return m_view; }

    void SetProductCode(const char16_t *code) override;
    bool IsProductLocked() const override;
    std::u16string GetProductCode() const;
    void UpdateTitle() override;
    void ApplyDisplaySettings() override;
    // 2: the product dialog (also on a locked window); 3: expand or collapse; 1 the help page.
    intptr_t OnHitCaptionButton(uint32_t button, uint32_t pressed) override;

    void OnHotKey(uint32_t value) override;

    // The product dialog of caption button 2.
    void OnProductButton();
    // 400 high while collapsed, 250 while expanded, then the other state.
    void ToggleCollapsed();

    int32_t m_collapsed = 1;

protected:
    void SaveOwnState(CTagValueStore &store) const override;
    bool ReadOwnState(const CTagValueStore &store) override;
    void ApplyOwnState() override;

private:
    QuickOrderContext m_context;
    CQuickOrderView *m_view;
    QuickOrderState m_pending;
    int32_t m_pendingHeight = 0;
};
