// The price depth, long price depth, ticker and trade statistics windows end to end under
// offscreen: the program's application object, main frame and trading windows against brokersim,
// tried as a new user would. TRADER logs in, each window opens from its menu command and takes
// its product from its caption button's box, and brokersim's pushes fill it: depth levels, long
// depth rows, ticker rows and the account's positions. A double click on a depth level fills an
// open order window, and a desktop saved with a tall depth window brings it back tall.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/market/LongPriceDepthFrm.h"
#include "Quorvex/windows/market/LongPriceDepthView.h"
#include "Quorvex/windows/orders/OrderFrm.h"
#include "Quorvex/windows/orders/OrderView.h"
#include "Quorvex/windows/market/PriceDepthFrm.h"
#include "Quorvex/windows/market/PriceDepthView.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "Quorvex/windows/market/TickerFrm.h"
#include "Quorvex/windows/market/TickerView.h"
#include "Quorvex/windows/market/TradeStatisticsFrm.h"
#include "Quorvex/windows/market/TradeStatisticsView.h"
#include "Quorvex/windows/TradingWindows.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using platform::ui::control;
using script_test::runScript;
using script_test::Step;

constexpr char kCode[] = "CU2503";

// The accessors search the open windows again at each call and give null while theirs is not open.
// The steps therefore first wait for a window and then use it, and none keeps a frame pointer
// across the desktop load, which may put another frame in its place.
class MarketWindowsEndToEnd : public script_test::ProgramEndToEnd {
protected:
    void SetUp() override {
        // A fatal failure inside StartProgram returns only from that function; the wrapper makes
        // SetUp return too, so the settings below are not written to a program that did not start.
        ASSERT_NO_FATAL_FAILURE(StartProgram("market-windows.ini", {}, {}, 200, TradingWindowStartHooks()));
        app_.m_generalSettings.doubleClickChoice = 0;
        app_.m_generalSettings.depthAuto = 1;
    }

    template <class Frame> Frame *newest(uint32_t type) {
        CWindowManager &windows = app_.m_windowManager;
        // Walks from the end of the manager's list, so with three windows open it tries indexes 2,
        // 1 and 0. Counting n down to 1 and using n - 1 keeps the unsigned index from wrapping,
        // and an empty list falls through to null.
        for (uint32_t n = windows.OpenWindowCount(); n > 0; --n)
            if (windows.OpenWindow(n - 1).type == type)
                return dynamic_cast<Frame *>(windows.OpenWindow(n - 1).frame);
        return nullptr;
    }
    // The menu command, queued so that the script's loop goes on.
    void command(uint32_t id) {
        QTimer::singleShot(0, frame_, [this, id] { frame_->OnCommand(id); });
    }
    // Caption button 2's box: the code typed in, then OK.
    Step productBox(const char *name, std::function<CMDIChildFrame *()> frame) {
        return {name, [frame] { return frame() != nullptr; },
                [frame] {
                    CMDIChildFrame *f = frame();
                    // Both calls are queued before either runs. The first opens the modal box,
                    // which holds it in an event loop of its own; the second fires inside that
                    // loop and finds the box in front. Swapped, the second would find no box and
                    // the first would wait for an answer.
                    QTimer::singleShot(0, f, [f] { f->OnHitCaptionButton(2, 1); });
                    QTimer::singleShot(0, [] {
                        auto *box = dynamic_cast<CInputProductDlg *>(QApplication::activeModalWidget());
                        if (!box)
                            return;
                        control<QLineEdit>(box, 1112)->setText(QString::fromLatin1(kCode));
                        control<QPushButton>(box, 1)->click();
                    });
                }};
    }
    // The caption row counts as a row, so the steps wait for more than 1 to know that a data row
    // has come.
    static int rows(CGridCtrl *grid) { return grid ? grid->GetRowCount() : 0; }

    CPriceDepthFrm *depth() { return newest<CPriceDepthFrm>(WT_PRICEDEPTH); }
    CLongPriceDepthFrm *longDepth() { return newest<CLongPriceDepthFrm>(WT_LONGPRICEDEPTH); }
    CTickerFrm *ticker() { return newest<CTickerFrm>(WT_TICKER); }
    CTradeStatisticsFrm *statistics() { return newest<CTradeStatisticsFrm>(WT_TRADESTATISTICS); }
    COrderFrm *order() { return newest<COrderFrm>(WT_ORDER); }
};

TEST_F(MarketWindowsEndToEnd, EachWindowFromItsMenuShowsBrokersimPushes) {
    const std::filesystem::path desktop = login_test::dataFolder() / "Quorvex" / "market-desktop.xml";
    // One fixed path answers the file question for saving and loading alike, so no file dialog
    // opens and the load reads what the save wrote.
    frame_->Dialogs().chooseDesktopFile = [desktop](bool) { return QString::fromStdString(desktop.string()); };
    double bestBid = 0;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); }, [&] { command(ID_PRICE_DEPTH); }},
        productBox("command 32810 opens the price depth window", [&] { return depth(); }),
        {"its levels come from brokersim's depth pushes",
         [&] { return depth()->View()->HasBook() && !depth()->View()->WideGrid()->GetItemText(1, 5).isEmpty(); },
         [&] {
             EXPECT_TRUE(depth()->windowTitle().contains(kCode)) << depth()->windowTitle().toStdString();
             bestBid = depth()->View()->WideGrid()->GetItemText(1, 5).toDouble();
             command(ID_ORDER_ENTRY);
         }},
        {"command 32778 opens an order window", [&] { return order() != nullptr; },
         [&] {
             CGridCtrl *a = depth()->View()->WideGrid();
             // Read again right before the click, since pushes between the two steps can move the
             // book. Column 5 is the best bid: the caption is column 0 and B5 to B1 take 1 to 5.
             bestBid = a->GetItemText(1, 5).toDouble();
             a->SetFocusCell(1, 5);
             a->OnDoubleClick();
         }},
        {"a double click on the best bid fills the order window", [&] { return order()->View()->m_form.price > 0; },
         [&] {
             EXPECT_EQ(order()->View()->m_formProductCode, u"CU2503");
             EXPECT_GT(bestBid, 0);
             command(ID_LONG_PRICE_DEPTH);
         }},
        productBox("command 32811 opens the long price depth window", [&] { return longDepth(); }),
        {"its rows come from brokersim's long depth pushes", [&] { return rows(longDepth()->View()->Grid()) > 1; },
         [&] { command(ID_TICKER); }},
        productBox("command 32780 opens the ticker", [&] { return ticker(); }),
        {"its rows come from brokersim's trades", [&] { return rows(ticker()->View()->Grid()) > 1; },
         [&] {
             EXPECT_EQ(ticker()->View()->Grid()->GetItemText(1, 1), kCode);
             command(ID_TRADE_STATISTICS);
         }},
        {"command 32781 opens trade statistics with the account's positions",
         [&] { return statistics() && rows(statistics()->View()->Grid()) > 1; },
         [&] {
             CGridCtrl *grid = statistics()->View()->Grid();
             bool found = false;
             // Starts below the caption row and looks at all rows, as the account may hold other
             // products too.
             for (int row = 1; row < grid->GetRowCount(); ++row)
                 found = found || grid->GetItemText(row, 0) == kCode;
             EXPECT_TRUE(found);
             depth()->OnHitCaptionButton(CPriceDepthFrm::CAPTION_LAYOUT, 1);
             // A failed ASSERT leaves only this lambda: nothing is then saved or loaded, and the
             // next step waits for a tall window in vain.
             ASSERT_TRUE(depth()->View()->Vertical());
             // Called directly, not queued, so the desktop file is written before the layout is
             // checked and before the queued load reads it.
             frame_->OnCommand(ID_SAVE_DESKTOP);
             EXPECT_TRUE(depth()->View()->Vertical()) << "still tall after the save";
             command(ID_LOAD_DESKTOP);
         }},
        {"the loaded desktop brings the depth window back tall", [&] { return depth() && depth()->View()->Vertical(); },
         [&] {
             EXPECT_EQ(depth()->View()->ProductCode(), u"CU2503");
             EXPECT_NE(longDepth(), nullptr);
             EXPECT_NE(ticker(), nullptr);
         }},
    };
    const std::string stuck = runScript(std::move(steps), abandonModals);
    EXPECT_EQ(stuck, "");
    // gtest evaluates the streamed message only when the check fails, so front() is not reached on
    // an empty list.
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text.toStdString();
}

} // namespace
