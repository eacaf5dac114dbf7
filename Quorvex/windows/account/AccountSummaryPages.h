// The summary pages of the account information window: a tab view over the working orders (the
// order buttons and orders stacked over the account's trades in a split dialog), the positions
// with Close Position, the cleared trades and the cash balances. Each page takes what it reaches
// outside itself through one set of services, so tests run the pages on their own.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorvex/session/OrderCondition.h"
#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/account/AccountRules.h"
#include "Quorvex/windows/grid/GridSetup.h"
#include "Quorvex/windows/SplitDialog.h"
#include "platform/ui/GuiBridge.h"

class CGridCtrl;
class CQuorvexApp;
class QPushButton;
class QTabWidget;

struct SummaryPageServices {
    std::function<GridStyle()> gridStyle;
    // Copies of the store's lists, taken under its lock.
    std::function<std::vector<tagORDERRECORD>()> orders;
    std::function<std::vector<tagTRADERECORD>()> trades;
    std::function<std::vector<tagPOSITIONRECORD>()> positions;
    std::function<tagACCOUNTBLOCK()> account;
    // A product's last price; none when the product list lacks it.
    std::function<std::optional<double>(std::u16string_view code)> lastPrice;
    std::function<std::u16string(std::u16string_view code)> market;
    std::function<std::u16string(std::u16string_view code)> productName;
    std::function<uint32_t(std::u16string_view code, uint32_t side)> orderQuantity;
    std::function<double(std::u16string_view code, uint32_t side)> orderAmount;
    std::function<std::u16string(const tagORDERCONDITION &block)> describeCondition;
    std::function<void(uint32_t column, uint32_t flag)> sortOrders;
    std::function<void(uint32_t column, uint32_t flag)> sortTrades;
    std::function<void()> refreshOrderPages; // every account window's order pages
    // The refusal of order commands (643 without "Order Access"), 0 to go on.
    std::function<uint32_t()> orderRefusal;
    std::function<int(const tagORDERRECORD &order)> cancelOrder;
    std::function<int(const tagORDERRECORD &order, int active)> setOrderActive;
    std::function<void()> requestAccountRefresh;
    std::function<void(const tagORDERRECORD &order)> openOrder;
    // Links `code` when the settings let this kind of click act.
    std::function<void(GridClick click, const std::u16string &code)> linkProduct;
    std::function<void(const ClosePositionArgs &args, QWidget *parent)> closePosition;
    // Shows a string of the language module in an OK box.
    std::function<void(QWidget *parent, uint32_t stringId)> report;

    static SummaryPageServices AppServices(CQuorvexApp &app);
};

// A page of the tab view: a child built from its template, with one grid (id 1000) below its
// buttons (or over all of it) and the grid notices sent to the page.
class CSummaryGridPage : public QWidget, public platform::ui::IMessageTarget {
public:
    CSummaryGridPage(uint32_t templateId, const SummaryPageServices &services, QWidget *parent);

    virtual void SetupGrid() = 0;
    virtual void FillGrid() = 0;
    CGridCtrl *Grid() const { return m_grid; }
    intptr_t onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t, intptr_t) override;

protected:
    virtual void OnGridHit() {}
    virtual void OnGridDblHit() {}
    virtual void OnGridHitCaption() {}
    virtual void OnGridRButtonUp() {}
    void resizeEvent(QResizeEvent *event) override;
    // The grid starts 2 pixels below this control's bottom; the whole page without one.
    void PlaceGridBelow(uint32_t controlId) { m_gridBelow = controlId; }
    // A list grid's set-up with the page as notify target, then its fill.
    void SetupList(uint32_t titleBase, int columns, bool notify);
    void WriteCaptions(uint32_t titleBase, int columns, int sortColumn, int sortFlag);

    const SummaryPageServices &m_services;
    CGridCtrl *m_grid;

private:
    uint32_t m_gridBelow = 0;
};

// The working orders with the buttons and the context menu 40126 that act on them.
class CSummaryOrderTopDlg : public CSummaryGridPage {
public:
    CSummaryOrderTopDlg(const SummaryPageServices &services, QWidget *parent);

    void SetupGrid() override;
    void FillGrid() override;
    void UpdateButtonStates();
    void OnDelete();
    void OnDeleteAll();
    void OnActivate() { setSingleActive(1); }
    void OnInactivate() { setSingleActive(0); }
    void OnActivateAll() { setAllActive(1); }
    void OnInactivateAll() { setAllActive(0); }
    void OnOpenOrder();
    void OnRefresh();
    // The page's buttons and menu 40126's commands; false for another id.
    bool OnCommand(uint32_t id);
    // Menu 40126 at the cursor; `track` shows it and gives the chosen command (tests choose).
    void OnGridRButtonUp() override;
    std::function<uint32_t(QWidget *page)> trackMenu;
    int SortColumn() const { return m_sortColumn; }
    int SortFlag() const { return m_sortFlag; }

protected:
    void OnGridHit() override { UpdateButtonStates(); }
    void OnGridDblHit() override { OnOpenOrder(); }
    void OnGridHitCaption() override;

private:
    void setSingleActive(int active);
    void setAllActive(int active);
    // The orders as they are now (a copy), when the user may act on orders; none after a refusal.
    std::optional<std::vector<tagORDERRECORD>> ordersToActOn();
    std::vector<int> selectedRows() const;

    int m_sortColumn = -1;
    int m_sortFlag = 1;
};

// The account's trades, the last trade of the store's list on top.
class CSummaryOrderBottomDlg : public CSummaryGridPage {
public:
    CSummaryOrderBottomDlg(const SummaryPageServices &services, QWidget *parent);
    void SetupGrid() override;
    void FillGrid() override;
    int SortColumn() const { return m_sortColumn; }
    int SortFlag() const { return m_sortFlag; }

protected:
    void OnGridHitCaption() override;

private:
    int m_sortColumn = -1;
    int m_sortFlag = 1;
};

// The order page: the working orders stacked over the trades, the split the user drags kept in
// the account window's state.
class CSummaryOrderDlg : public CSplitDialog {
public:
    CSummaryOrderDlg(const SummaryPageServices &services, QWidget *parent);
    CSummaryOrderTopDlg *Top() const { return m_top; }
    CSummaryOrderBottomDlg *Bottom() const { return m_bottom; }
    int SplitPosition() const { return FirstPaneHeight(m_stack); }
    void SetSplitPosition(int height);

private:
    CSummaryOrderTopDlg *m_top;
    CSummaryOrderBottomDlg *m_bottom;
    tagSPLITNODE *m_stack;
};

class CSummaryPositionDlg : public CSummaryGridPage {
public:
    CSummaryPositionDlg(const SummaryPageServices &services, QWidget *parent);
    void SetupGrid() override;
    void FillGrid() override;
    void OnClosePosition();

protected:
    void OnGridHit() override { link(GridClick::Single); }
    void OnGridDblHit() override { link(GridClick::Double); }

private:
    void link(GridClick click);
    std::vector<tagPOSITIONRECORD> m_rows; // as last shown, for the clicks
};

class CSummaryClearTradeDlg : public CSummaryGridPage {
public:
    CSummaryClearTradeDlg(const SummaryPageServices &services, QWidget *parent);
    void SetupGrid() override;
    void FillGrid() override;
};

class CSummaryCashDlg : public CSummaryGridPage {
public:
    CSummaryCashDlg(const SummaryPageServices &services, QWidget *parent);
    void SetupGrid() override;
    void FillGrid() override;
};

// The tab view (template 157) with its four pages, tabs 11000-11003.
class CAccountSummaryPageView : public QWidget {
public:
    explicit CAccountSummaryPageView(SummaryPageServices services, QWidget *parent = nullptr);

    void RecalcLayout();
    // The window manager's fan-outs and the display settings.
    void RefreshOrderPages();
    void RefreshPositions();
    void RefreshCash();
    void SetupGrids();

    QTabWidget *Tabs() const { return m_tabs; }
    CSummaryOrderDlg *OrderPage() const { return m_order; }
    CSummaryPositionDlg *PositionPage() const { return m_position; }
    CSummaryClearTradeDlg *ClearTradePage() const { return m_clearTrade; }
    CSummaryCashDlg *CashPage() const { return m_cash; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    SummaryPageServices m_services;
    QTabWidget *m_tabs;
    CSummaryOrderDlg *m_order;
    CSummaryPositionDlg *m_position;
    CSummaryClearTradeDlg *m_clearTrade;
    CSummaryCashDlg *m_cash;
};
