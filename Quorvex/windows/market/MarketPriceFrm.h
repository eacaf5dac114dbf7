// The market price window (type 0): the group tree beside the price lists, split side by side.
// Caption button 2 hides the tree and shows it again 200 wide. The window state keeps the
// product pane's columns and lists (tag 400) beside the placement.
#pragma once

#include <string>

#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/windows/market/MarketPriceState.h"

class CMarketPriceGrpView;
class CMarketPriceProductView;
class QSplitter;

class CMarketPriceFrm : public CMDIChildFrame {
public:
    explicit CMarketPriceFrm(CWindowManager &manager);

    CMarketPriceGrpView *GroupView() const { return m_groups; }
    CMarketPriceProductView *ProductView() const { return m_products; }
    bool TreeHidden() const { return m_treeHidden != 0; }
    int TreeWidth() const;

    void UpdateTitle() override;
    void ApplyDisplaySettings() override;
    intptr_t OnHitCaptionButton(uint32_t button, uint32_t pressed) override;

protected:
    void SaveOwnState(CTagValueStore &store) const override;
    bool ReadOwnState(const CTagValueStore &store) override;
    void ApplyOwnState() override;

private:
    void setTreeWidth(int width);

    QSplitter *m_splitter;
    CMarketPriceGrpView *m_groups;
    CMarketPriceProductView *m_products;
    int m_treeHidden = 0;
    MarketPriceViewState m_pending;
};
