// The ticker window's frame (type 6): help and product caption buttons around CTickerView; its
// saved state keeps the lock (tag 6) and the product (tag 300).
#pragma once

#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/windows/market/MarketWindowServices.h"
#include "Quorvex/windows/market/ProductWindowState.h"

class CTickerView;

class CTickerFrm : public CMDIChildFrame {
public:
    CTickerFrm(CWindowManager &manager, MarketWindowServices services);

    CTickerView *View() const { return m_view; }

    void SetProductCode(const char16_t *code) override;
    bool IsProductLocked() const override;
    void UpdateTitle() override;
    void ApplyDisplaySettings() override;
    // 2: the product box (a locked window too); 1 the help page.
    intptr_t OnHitCaptionButton(uint32_t button, uint32_t pressed) override;

protected:
    void SaveOwnState(CTagValueStore &store) const override;
    bool ReadOwnState(const CTagValueStore &store) override;
    void ApplyOwnState() override;

private:
    CTickerView *m_view;
    ProductWindowState m_pending;
};
