// The price depth window's frame (type 1): help, product, layout and interval caption buttons
// around CPriceDepthView. Dragging its border stops at the layout's least size (900 x 100 wide,
// 400 x 200 tall); its saved state keeps the lock (tag 6), the product (tag 100) and whether it
// was tall (tag 101), with the rectangle always measured in the wide layout.
#pragma once

#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/windows/market/MarketWindowServices.h"
#include "Quorvex/windows/market/ProductWindowState.h"

class CPriceDepthView;

class CPriceDepthFrm : public CMDIChildFrame {
public:
    enum : uint32_t { CAPTION_PRODUCT = 2, CAPTION_LAYOUT = 3, CAPTION_INTERVAL = 4 };

    CPriceDepthFrm(CWindowManager &manager, MarketWindowServices services);

    CPriceDepthView *View() const { return m_view; }

    void SetProductCode(const char16_t *code) override;
    bool IsProductLocked() const override;
    void UpdateTitle() override;
    void ApplyDisplaySettings() override;
    intptr_t OnHitCaptionButton(uint32_t button, uint32_t pressed) override;
    void OnGridHit() override;
    void OnGridDblHit() override;
    void SaveWindowState(CTagValueStore &store) override;
    void LoadWindowState(const CTagValueStore &store) override;

    // Caption buttons 2 and 4.
    void OnProductButton();
    void OnIntervalButton();
    // The other layout, the frame sized from the grid it leaves.
    void SwitchLayout();

protected:
    void SaveOwnState(CTagValueStore &store) const override;
    bool ReadOwnState(const CTagValueStore &store) override;
    void ApplyOwnState() override;

private:
    CPriceDepthView *m_view;
    PriceDepthState m_pending;
    int32_t m_savedTall = 0;
    bool m_restoreTall = false;
};
