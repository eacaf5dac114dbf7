// The trade statistics window's view (template 151): one row per position record of the current
// account, in the store's order; a click on a row can link its product to the other windows.
#pragma once

#include <QWidget>

#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/windows/grid/GridFocus.h"
#include "Quorvex/windows/market/MarketWindowServices.h"

class CGridCtrl;
class CWindowManager;

class CTradeStatisticsView : public QWidget {
public:
    CTradeStatisticsView(CWindowManager &windows, MarketWindowServices services, QWidget *parent = nullptr);

    // The caption row from the column titles, then the fill.
    void SetupGrid();
    void FillGrid();
    // A single or double click on a row (the grid's notices, through the frame).
    void OnGridClick(GridClick click);
    CGridCtrl *Grid() const { return m_grid; }

private:
    CWindowManager &m_windows;
    MarketWindowServices m_services;
    CGridCtrl *m_grid;
    store::Subscription m_positions;
};
