// The long price depth window's frame (type 2): help and product caption buttons around
// CLongPriceDepthView; its saved state keeps the lock (tag 6) and the product (tag 100).
#pragma once

#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/windows/market/MarketWindowServices.h"
#include "Quorvex/windows/market/ProductWindowState.h"

class CLongPriceDepthView;

class CLongPriceDepthFrm : public CMDIChildFrame {
public:
    CLongPriceDepthFrm(CWindowManager &manager, MarketWindowServices services);

    CLongPriceDepthView *View() const { return m_view; }

    void SetProductCode(const char16_t *code) override;
    bool IsProductLocked() const override;
    void UpdateTitle() override;
    void ApplyDisplaySettings() override;
    intptr_t OnHitCaptionButton(uint32_t button, uint32_t pressed) override;
    void OnGridHit() override;
    void OnGridDblHit() override;

protected:
    void SaveOwnState(CTagValueStore &store) const override;
    bool ReadOwnState(const CTagValueStore &store) override;
    void ApplyOwnState() override;

private:
    void setProduct(std::u16string_view code);

    CLongPriceDepthView *m_view;
    ProductWindowState m_pending;
};
