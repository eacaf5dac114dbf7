// The factory table of the trading windows and the start-up that registers it.
#include "Quorvex/windows/TradingWindows.h"

#include <initializer_list>
#include <utility>

#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/shell/gui/MainFrame.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/account/AccountInfoDlg.h"
#include "Quorvex/windows/account/AccountInfoFrm.h"
#include "Quorvex/windows/account/CheckBankTransfer.h"
#include "Quorvex/windows/FrameTable.h"
#include "Quorvex/windows/orders/OrderFrm.h"
#include "Quorvex/windows/orders/QuickOrderFrm.h"
// The clock, connection-status, general-message and help windows.
#include "Quorvex/windows/info/ClockFrm.h"
#include "Quorvex/windows/info/ConnectionStatusFrm.h"
#include "Quorvex/windows/info/FuturesHtmlFrm.h"
#include "Quorvex/windows/info/GeneralMessageFrm.h"
// The chart windows.
#include "Quorvex/windows/charts/ChartFrm.h"
// The market price window.
#include "Quorvex/windows/market/MarketPriceFrm.h"
// The market-data windows: price depth, long price depth, ticker and trade statistics.
#include "Quorvex/windows/market/LongPriceDepthFrm.h"
#include "Quorvex/windows/market/MarketWindowServices.h"
#include "Quorvex/windows/market/PriceDepthFrm.h"
#include "Quorvex/windows/market/TickerFrm.h"
#include "Quorvex/windows/market/TradeStatisticsFrm.h"
// The margin-check window.
#include "Quorvex/windows/admin/MarginCheckFrm.h"
// Dialogs of main-frame commands.
#include "Quorvex/windows/orders/AutoEnterOrderDlg.h"
#include "Quorvex/windows/account/BankTransferDlg.h"
// The withdrawal request and the broker information (commands 32786 and 40112).
#include "Quorvex/windows/account/AEInfoDlg.h"
#include "Quorvex/windows/account/ClientWithdrawalRequestDlg.h"

namespace {

// A trading window lives in a program: it reaches the session and the settings through the
// application object that owns the window manager.
template <class Frame> CMDIChildFrame *makeFrame(CWindowManager &windows) {
    return windows.Application() ? new Frame(windows) : nullptr;
}

CMDIChildFrame *makeQuickOrderFrame(CWindowManager &windows) {
    CQuorvexApp *app = windows.Application();
    return app ? new CQuickOrderFrm(windows, AppQuickOrderContext(*app)) : nullptr;
}

// The market-data windows take the program's store, settings, colours and clock as services.
template <class Frame> CMDIChildFrame *makeMarketFrame(CWindowManager &windows) {
    return windows.Application() ? new Frame(windows, AppMarketWindowServices(*windows.Application())) : nullptr;
}

struct tagFRAMEFACTORY {
    uint32_t type; // WindowType
    CMDIChildFrame *(*make)(CWindowManager &);
};

// One row per window that exists, e.g. {WT_TICKER, &makeFrame<CTickerFrm>}.
constexpr std::initializer_list<tagFRAMEFACTORY> kFrameFactories = {
    {WT_ORDER, &makeFrame<COrderFrm>},
    {WT_QUICKORDER, &makeQuickOrderFrame},
    // The clock, connection-status, general-message and help windows.
    {WT_GENERALMESSAGE, &makeFrame<CGeneralMessageFrm>},
    {WT_CONNECTIONSTATUS, &makeFrame<CConnectionStatusFrm>},
    {WT_CLOCK, &makeFrame<CClockFrm>},
    {WT_ACCOUNTINFO, &makeFrame<CAccountInfoFrm>},
    {WT_HTML, &makeFrame<CFuturesHtmlFrm>},
    // The chart windows.
    {WT_SIMPLEGRAPH, &makeFrame<CSimpleGraphFrm>},
    {WT_TICKGRAPH, &makeFrame<CTickGraphFrm>},
    {WT_GRAPH, &makeFrame<CGraphFrm>},
    // The market price window.
    {WT_MARKETPRICE, &makeFrame<CMarketPriceFrm>},
    // The bank-transfer check window.
    {WT_CHECKBANKTRANSFER, &makeFrame<CCheckBankTransferFrm>},
    // The market-data windows.
    {WT_PRICEDEPTH, &makeMarketFrame<CPriceDepthFrm>},
    {WT_LONGPRICEDEPTH, &makeMarketFrame<CLongPriceDepthFrm>},
    {WT_TICKER, &makeMarketFrame<CTickerFrm>},
    {WT_TRADESTATISTICS, &makeMarketFrame<CTradeStatisticsFrm>},
    // The margin-check window.
    {WT_MARGINCHECK, &makeFrame<CMarginCheckFrm>},
};

} // namespace

void RegisterTradingFrame(CWindowManager &windows, uint32_t type, CWindowManager::FrameFactory make) {
    windows.RegisterFrameFactory(type, [type, make = std::move(make)](CWindowManager &manager) -> CMDIChildFrame * {
        CMDIChildFrame *frame = make(manager);
        if (frame)
            frame->SetFrameShape(FindFrameShape(type));
        return frame;
    });
}

void RegisterTradingWindows(CWindowManager &windows) {
    for (const tagFRAMEFACTORY &row : kFrameFactories)
        RegisterTradingFrame(windows, row.type, row.make);
}

void InstallWindowDialogs(MainFrameDialogs &dialogs, CQuorvexApp &app, QWidget *owner) {
    // Each window that serves a main-frame command's dialog sets its entry here, e.g.
    // dialogs.withdrawal = [&app] { ... };
    // The bank transfer (command 40111).
    dialogs.bankTransfer = [&app] {
        CBankTransferDlg dialog(CBankTransferDlg::AppServices(app), app.MainFrame());
        dialog.exec();
    };
    // The automatic order generator (command 40121; no menu carries it).
    dialogs.autoOrder = [&app] {
        CAutoEnterOrderDlg dialog(CAutoEnterOrderDlg::AppServices(app), app.MainFrame());
        dialog.exec();
    };
    // The cash withdrawal request (command 32786) and the broker information (40112) on the
    // current account; neither reloads the figures afterwards.
    dialogs.withdrawal = [&app] { RunAccountDialog<CClientWithdrawalRequestDlg>(app, app.MainFrame()); };
    dialogs.brokerInfo = [&app] { RunAccountDialog<CAEInfoDlg>(app, app.MainFrame()); };
    // The account-information dialog after each login: made once by the window manager.
    QWidget *parent = owner ? owner : app.MainFrame();
    app.m_windowManager.SetAccountInfoMaker(
        [&app, parent] { return new CAccountInfoDlg(CAccountInfoDlg::AppServices(app), parent); });
    app.m_windowManager.RegisterDocTemplates();
}

AppStartHooks TradingWindowStartHooks() {
    AppStartHooks hooks = CMainFrame::StartHooks();
    hooks.registerWindows = RegisterTradingWindows;
    hooks.createMainFrame = [makeMainFrame = hooks.createMainFrame](CQuorvexApp &app) -> std::unique_ptr<QWidget> {
        std::unique_ptr<QWidget> frame = makeMainFrame(app);
        if (auto *main = dynamic_cast<CMainFrame *>(frame.get()))
            InstallWindowDialogs(main->Dialogs(), app, main);
        return frame;
    };
    return hooks;
}
