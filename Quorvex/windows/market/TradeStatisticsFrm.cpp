/*
 * Hosts the trade statistics view in an MDI child frame. The grid sends its click notices to the
 * frame, which passes them back to the view marked as single or double.
 */
#include "Quorvex/windows/market/TradeStatisticsFrm.h"

#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/market/TradeStatisticsView.h"
#include "Quorvex/windows/WindowTitle.h"

CTradeStatisticsFrm::CTradeStatisticsFrm(CWindowManager &manager, MarketWindowServices services)
    : CMDIChildFrame(manager, WT_TRADESTATISTICS), m_view(new CTradeStatisticsView(manager, std::move(services))) {
    setWidget(m_view);
    m_view->Grid()->SetNotifyWnd(this);
}

void CTradeStatisticsFrm::UpdateTitle() {
    UpdateWindowTitle(*this);
}

void CTradeStatisticsFrm::ApplyDisplaySettings() {
    m_view->SetupGrid();
}

void CTradeStatisticsFrm::OnGridHit() {
    m_view->OnGridClick(GridClick::Single);
}

void CTradeStatisticsFrm::OnGridDblHit() {
    m_view->OnGridClick(GridClick::Double);
}
