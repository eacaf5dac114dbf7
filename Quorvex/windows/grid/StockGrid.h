// The professional chart's record table on the grid control: one row per bar of the chart's
// series under a title row, a number column, single-row selection. The chart view makes it for
// its engine, which gives it its series and places, shows, hides and refills it.
#pragma once

#include <QPointer>

#include "Quorvex/charts/RecordTable.h"
#include "Quorvex/windows/grid/GridCtrl.h"

class QWidget;

// The grid control as the record table uses it: a press selects the whole row of the cell.
class CGraphicGridCtrl : public CGridCtrl {
public:
    using CGridCtrl::CGridCtrl;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class CStockGrid : public charts::RecordTable {
public:
    static constexpr int kControlId = 1000;

    // Creates the grid window as a visible child of parent with its columns.
    explicit CStockGrid(QWidget *parent);
    ~CStockGrid() override;

    void SetSeries(const CKData *series, int ktype) override;
    const CKData *Series() const override { return m_pSeries; }
    int KType() const override { return m_nKType; }
    int SetupColumns() override;
    int FillRows() override;
    void Place(const platform::Rect &rect) override;
    void Hide() override;
    bool IsShown() const override;
    void Redraw() override;
    QImage Picture() override;

    CGraphicGridCtrl &Grid() { return *m_grid; }

private:
    // A child of the view, which may take it along before the engine drops the table.
    QPointer<CGraphicGridCtrl> m_grid;
    const CKData *m_pSeries = nullptr;
    int m_nKType = 0;
};
