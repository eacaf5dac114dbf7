// The trade statistics window's frame (type 7): the help caption button around
// CTradeStatisticsView and a layout-only saved state.
#pragma once

#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/windows/market/MarketWindowServices.h"

class CTradeStatisticsView;

class CTradeStatisticsFrm : public CMDIChildFrame {
public:
    CTradeStatisticsFrm(CWindowManager &manager, MarketWindowServices services);

    CTradeStatisticsView *View() const { return m_view; }

    void UpdateTitle() override;
    void ApplyDisplaySettings() override;
    void OnGridHit() override;
    void OnGridDblHit() override;

private:
    CTradeStatisticsView *m_view;
};
