// The chart windows end to end under offscreen: the program's application object, main frame and
// trading windows against brokersim on a loopback address of its own, tried as a new user would.
// TRADER logs in, opens the professional and intraday charts from the main frame's commands,
// gives each a product through its product button, sees the day's bars the data store holds, then
// the record table and the clipboard holding them, and the ticker chart its ticks and then new ones, logs out (which
// saves the desktop) and in again: the windows come back at their places with their products and lock flags.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtTest/QTest>
#include <chrono>
#include <mutex>

#include "Quorvex/charts/SetParamDlg.h"
#include "Quorvex/charts/TabWnd.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/charts/ChartFrm.h"
#include "Quorvex/windows/charts/ChartView.h"
#include "Quorvex/windows/info/ConnectionStatusFrm.h"
#include "Quorvex/windows/info/ConnectionStatusView.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "Quorvex/windows/grid/StockGrid.h"
#include "Quorvex/windows/TradingWindows.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Menus.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using namespace std::chrono_literals;
using platform::ui::control;
using script_test::runScript;
using script_test::Step;

constexpr char16_t kCode[] = u"CU2503";

class ChartWindowsEndToEnd : public script_test::ProgramEndToEnd {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartProgram("charts.ini", {}, {}, MarketRate(), TradingWindowStartHooks()));
    }
    // Market steps a second.
    virtual uint32_t MarketRate() const { return 200; }

    CChartFrm *chart(uint32_t type) {
        CWindowManager &windows = app_.m_windowManager;
        for (uint32_t n = 0; n < windows.OpenWindowCount(); ++n)
            if (windows.OpenWindow(n).type == type)
                return dynamic_cast<CChartFrm *>(windows.OpenWindow(n).frame);
        return nullptr;
    }
    CMinuteChartView *minuteView(uint32_t type) {
        CChartFrm *frame = chart(type);
        return frame ? dynamic_cast<CMinuteChartView *>(frame->View()) : nullptr;
    }
    // The one-minute bars of the product the data store holds.
    int storeBars() {
        std::lock_guard<std::recursive_mutex> lock(app_.m_store.StoreLock());
        for (const auto &series : app_.m_store.chartSeries)
            if (platform::fieldView(series->code) == kCode)
                return static_cast<int>(series->barCount);
        return 0;
    }
    // The chart shows the product with every bar the store holds (at least one).
    bool showsTheDaysBars(uint32_t type) {
        CMinuteChartView *view = minuteView(type);
        if (!view || view->GetProductCode() != kCode)
            return false;
        const int shown = view->Engine().GetStock().GetKData(KTYPE_MIN1).GetSize();
        return shown > 0 && shown == storeBars();
    }
    void command(uint32_t id) {
        QTimer::singleShot(0, frame_, [this, id] { frame_->OnCommand(id); });
    }
    // The ticker chart shows the product's ticks, the newest later than `after` (seconds).
    bool showsTicksAfter(int64_t after) {
        CChartFrm *frame = chart(WT_TICKGRAPH);
        auto *view = frame ? dynamic_cast<CTickGraphView *>(frame->View()) : nullptr;
        if (!view || view->GetProductCode() != kCode)
            return false;
        const CTickItemArray &ticks = view->Engine().GetStock().GetTicks();
        return ticks.GetSize() > 0 && ticks[ticks.GetSize() - 1].time > after;
    }
    int64_t newestTick() {
        const CTickItemArray &ticks =
            dynamic_cast<CTickGraphView *>(chart(WT_TICKGRAPH)->View())->Engine().GetStock().GetTicks();
        return ticks[ticks.GetSize() - 1].time;
    }
    // The product button of a chart: the box comes up, a code is typed with the lock set or not.
    void pressProductButton(uint32_t type) { pressProductButton(chart(type)); }
    void pressProductButton(CChartFrm *frame) {
        frame->View()->Pump().SetPollInterval(20ms);
        QTimer::singleShot(0, frame, [frame] { frame->OnHitCaptionButton(2, 1); });
    }
    // The open charts of one kind, in the order they opened.
    std::vector<CChartFrm *> charts(uint32_t type) {
        std::vector<CChartFrm *> found;
        CWindowManager &windows = app_.m_windowManager;
        for (uint32_t n = 0; n < windows.OpenWindowCount(); ++n)
            if (windows.OpenWindow(n).type == type)
                found.push_back(dynamic_cast<CChartFrm *>(windows.OpenWindow(n).frame));
        return found;
    }
    // The store holds every tick and every minute of the product once: a day added again would
    // run back in time.
    bool storeHoldsEveryMinuteOnce() {
        return withStore([](CTradingDataStore &s) {
            for (const auto &series : s.chartSeries) {
                if (platform::fieldView(series->code) != kCode)
                    continue;
                const auto key = [](uint32_t date, uint32_t time) { return uint64_t{date} * 1000000 + time; };
                for (uint32_t i = 1; i < series->tickCount; ++i)
                    if (key(series->ticks[i].date, series->ticks[i].time) <
                        key(series->ticks[i - 1].date, series->ticks[i - 1].time))
                        return false;
                for (uint32_t i = 1; i < series->barCount; ++i)
                    if (key(series->bars[i].date, series->bars[i].time / 100) <=
                        key(series->bars[i - 1].date, series->bars[i - 1].time / 100))
                        return false;
                return series->barCount > 0;
            }
            return false;
        });
    }
    // A chart shows the product's every minute once: the store's bars, in rising time.
    bool showsEveryMinuteOnce(CChartFrm *frame) {
        auto *view = frame ? dynamic_cast<CMinuteChartView *>(frame->View()) : nullptr;
        if (!view || view->GetProductCode() != kCode)
            return false;
        const CKData &bars = view->Engine().GetStock().GetKData(KTYPE_MIN1);
        for (int i = 1; i < bars.GetSize(); ++i)
            if (bars[i].time <= bars[i - 1].time)
                return false;
        return bars.GetSize() > 0 && bars.GetSize() == storeBars();
    }
    bool everyChartShowsEveryMinuteOnce() {
        if (!storeHoldsEveryMinuteOnce())
            return false;
        for (uint32_t type : {WT_GRAPH, WT_SIMPLEGRAPH})
            for (CChartFrm *frame : charts(type))
                if (!showsEveryMinuteOnce(frame))
                    return false;
        return true;
    }
    // The close of the newest finished minute the store holds (0 without one).
    double lastStoredClose() {
        return withStore([](CTradingDataStore &s) {
            for (const auto &series : s.chartSeries)
                if (platform::fieldView(series->code) == kCode && series->barCount > 0)
                    return series->bars[series->barCount - 1].close;
            return 0.0;
        });
    }
    // A chart's newest bar closes at this price.
    bool showsNewestClose(CChartFrm *frame, double close) {
        auto *view = frame ? dynamic_cast<CMinuteChartView *>(frame->View()) : nullptr;
        const CKData &bars = view->Engine().GetStock().GetKData(KTYPE_MIN1);
        return bars.GetSize() > 0 && bars[bars.GetSize() - 1].close == static_cast<float>(close);
    }
    // A trade of the product one minute or more after the last, which closes the minute before.
    void tradeInALaterMinute(double price) {
        ASSERT_TRUE(broker_->setFault("advance-clock", "61"));
        ASSERT_TRUE(broker_->setFault("last-price", "CU2503:" + std::to_string(price)));
    }
    static QString connectionText(uint32_t id) {
        std::u16string text;
        LoadCurrentMessageText(id, text);
        return QString::fromStdU16String(text);
    }
    static CInputProductDlg *productBox() {
        return dynamic_cast<CInputProductDlg *>(QApplication::activeModalWidget());
    }
    static void typeProduct(const QString &code, bool lock) {
        CInputProductDlg *box = productBox();
        control<QLineEdit>(box, 1112)->setText(code);
        control<QCheckBox>(box, 1047)->setChecked(lock);
        control<QPushButton>(box, 1)->click();
    }
};

TEST_F(ChartWindowsEndToEnd, OpenTheChartsPickAProductSeeItsBarsAndFindThemAgainAfterLoggingInAgain) {
    QRect proPlace;
    QRect intradayPlace;
    QRect tickerPlace;
    int64_t firstTick = 0;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); }, [&] { command(ID_PRO_CHART); }},
        {"command 32838 opens the professional chart", [&] { return chart(WT_GRAPH) != nullptr; },
         [&] {
             EXPECT_EQ(chart(WT_GRAPH)->size(), QSize(600, 500));
             pressProductButton(WT_GRAPH);
         }},
        {"its product box opens", [&] { return productBox() != nullptr; },
         [&] { typeProduct(QStringLiteral("  cu2503 "), true); }},
        {"the professional chart shows the day's bars", [&] { return showsTheDaysBars(WT_GRAPH); },
         [&] {
             EXPECT_TRUE(chart(WT_GRAPH)->windowTitle().endsWith(QString::fromUtf16(kCode)));
             EXPECT_EQ(chart(WT_GRAPH)->View()->GetProductLock(), 1);
             // The record tab: the table lists every bar; 40118 puts them on the clipboard.
             CStockGraph &engine = minuteView(WT_GRAPH)->Engine();
             CTabWnd *strip = engine.GetTabWnd();
             ASSERT_NE(strip, nullptr);
             ASSERT_GE(strip->TabRects().size(), 2u);
             const platform::Rect &tab = strip->TabRects()[1];
             QTest::mouseClick(strip, Qt::LeftButton, {},
                               QPoint((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
             ASSERT_NE(engine.GetRecordGrid(), nullptr);
             EXPECT_TRUE(engine.GetRecordGrid()->IsShown());
             const int bars = engine.GetStock().GetKData(KTYPE_MIN1).GetSize();
             EXPECT_EQ(engine.GetRecordGrid()->Series()->GetSize(), bars);
             QApplication::clipboard()->clear();
             chart(WT_GRAPH)->View()->OnCommand(40118);
             EXPECT_EQ(QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts).size(), bars + 1);
             command(ID_INTRADAY_CHART);
         }},
        {"command 32782 opens the intraday chart", [&] { return chart(WT_SIMPLEGRAPH) != nullptr; },
         [&] { pressProductButton(WT_SIMPLEGRAPH); }},
        {"its product box opens", [&] { return productBox() != nullptr; },
         [&] { typeProduct(QString::fromUtf16(kCode), false); }},
        {"the intraday chart shows the day's bars", [&] { return showsTheDaysBars(WT_SIMPLEGRAPH); },
         [&] { command(ID_TICK_CHART); }},
        {"command 32783 opens the ticker chart", [&] { return chart(WT_TICKGRAPH) != nullptr; },
         [&] { pressProductButton(WT_TICKGRAPH); }},
        {"its product box opens", [&] { return productBox() != nullptr; },
         [&] { typeProduct(QString::fromUtf16(kCode), true); }},
        {"the ticker chart shows the day's ticks", [&] { return showsTicksAfter(0); },
         [&] { firstTick = newestTick(); }},
        {"then new ticks arrive", [&] { return showsTicksAfter(firstTick); },
         [&] {
             chart(WT_TICKGRAPH)->setGeometry(120, 40, 500, 400);
             tickerPlace = chart(WT_TICKGRAPH)->geometry();
             chart(WT_GRAPH)->setGeometry(10, 20, 600, 500);
             chart(WT_SIMPLEGRAPH)->setGeometry(70, 90, 480, 360);
             proPlace = chart(WT_GRAPH)->geometry();
             intradayPlace = chart(WT_SIMPLEGRAPH)->geometry();
             frame_->OnCommand(ID_FILE_LOGOUT); // saves the desktop
         }},
        {"logged out, the windows closed", [&] { return !app_.m_session.Established() && !chart(WT_GRAPH); },
         [&] { command(ID_FILE_LOGIN); }},
        {"the login dialog opens again", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in again, the three charts back",
         [&] { return loggedIn() && chart(WT_GRAPH) && chart(WT_SIMPLEGRAPH) && chart(WT_TICKGRAPH); },
         [&] {
             EXPECT_EQ(chart(WT_GRAPH)->geometry(), proPlace);
             EXPECT_EQ(chart(WT_SIMPLEGRAPH)->geometry(), intradayPlace);
             EXPECT_EQ(chart(WT_GRAPH)->View()->GetProductLock(), 1);
             EXPECT_EQ(chart(WT_SIMPLEGRAPH)->View()->GetProductLock(), 0);
             EXPECT_EQ(chart(WT_TICKGRAPH)->geometry(), tickerPlace);
             EXPECT_EQ(chart(WT_TICKGRAPH)->View()->GetProductLock(), 1);
             chart(WT_TICKGRAPH)->View()->Pump().SetPollInterval(20ms);
             chart(WT_GRAPH)->View()->Pump().SetPollInterval(20ms);
             chart(WT_SIMPLEGRAPH)->View()->Pump().SetPollInterval(20ms);
         }},
        {"with their product and its bars",
         [&] { return showsTheDaysBars(WT_GRAPH) && showsTheDaysBars(WT_SIMPLEGRAPH) && showsTicksAfter(0); }, nullptr},
    };
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}

// The professional chart's menus and record mode as a user reaches them: a right click brings up
// the context menu, whose "all indicator parameters" opens the parameter dialog on VOLUME (no pane
// clicked); the "记录" tab lists every bar; the record menu copies them to the clipboard.
TEST_F(ChartWindowsEndToEnd, ContextMenuParameterDialogRecordTabAndCopy) {
    const auto view = [&] { return dynamic_cast<CGraphView *>(chart(WT_GRAPH)->View()); };
    const auto rightClick = [&] {
        QTimer::singleShot(0, view(), [&] { QTest::mouseClick(view(), Qt::RightButton, {}, QPoint(300, 100)); });
    };
    const auto menu = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };
    const auto choose = [&](uint32_t command) {
        QAction *action = platform::ui::findCommand(*menu(), command);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        menu()->setActiveAction(action);
        QTest::keyClick(menu(), Qt::Key_Return);
    };
    const auto recordTab = [&]() -> QPoint {
        CTabWnd *strip = view()->Engine().GetTabWnd();
        if (!strip || strip->TabRects().size() < 2 || strip->TabRects()[1].isEmpty())
            return {};
        const platform::Rect r = strip->TabRects()[1];
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    int shownTechnique = 0;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); }, [&] { command(ID_PRO_CHART); }},
        {"the professional chart opens", [&] { return chart(WT_GRAPH) != nullptr; },
         [&] { pressProductButton(WT_GRAPH); }},
        {"its product box opens", [&] { return productBox() != nullptr; },
         [&] { typeProduct(QString::fromUtf16(kCode), false); }},
        {"the chart shows the day's bars", [&] { return showsTheDaysBars(WT_GRAPH); }, [&] { rightClick(); }},
        {"the context menu shows", [&] { return menu() != nullptr; },
         [&] {
             EXPECT_FALSE(platform::ui::findCommand(*menu(), 22771)->isEnabled()); // no pane clicked
             EXPECT_NE(platform::ui::findCommand(*menu(), 33280 + 11), nullptr);   // VOLUME's item
             choose(22797);
         }},
        {"the parameter dialog opens", [&] { return dynamic_cast<CSetParamDlg *>(QApplication::activeModalWidget()); },
         [&] {
             auto *dialog = dynamic_cast<CSetParamDlg *>(QApplication::activeModalWidget());
             shownTechnique = dialog->m_selectTechniqueId;
             dialog->reject();
         }},
        {"the dialog closes and the tab strip is laid out",
         [&] { return !QApplication::activeModalWidget() && !recordTab().isNull(); },
         [&] { QTest::mouseClick(view()->Engine().GetTabWnd(), Qt::LeftButton, {}, recordTab()); }},
        {"the record table lists every bar",
         [&] {
             const auto *grid = dynamic_cast<CStockGrid *>(view()->Engine().GetRecordGrid());
             return grid && grid->IsShown() && storeBars() > 0 &&
                    const_cast<CStockGrid *>(grid)->Grid().GetRowCount() == storeBars() + 1;
         },
         [&] {
             EXPECT_EQ(view()->Engine().GetMode(), CHART_MODE_RECORD);
             rightClick();
         }},
        {"the record menu shows", [&] { return menu() != nullptr; }, [&] { choose(40118); }},
        {"the records are on the clipboard",
         [&] {
             return QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")) ==
                    std::min(storeBars(), 3000) + 1;
         },
         nullptr},
    };
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
    EXPECT_EQ(shownTechnique, 11);
}

// Every chart of a product subscribes to its minute data, and the broker answers each subscription
// with the day from its first tick: a second chart of the product and a chart opened again leave
// every minute once, in the store and in every chart.
TEST_F(ChartWindowsEndToEnd, ASecondChartAndAChartOpenedAgainKeepEveryMinuteOnce) {
    const auto giveProduct = [&](uint32_t type, size_t index) {
        return Step{"a new chart opens", [this, type, index] { return charts(type).size() == index + 1; },
                    [this, type, index] { pressProductButton(charts(type)[index]); }};
    };
    const Step typeCode{"its product box opens", [&] { return productBox() != nullptr; },
                        [&] { typeProduct(QString::fromUtf16(kCode), false); }};
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); }, [&] { command(ID_PRO_CHART); }},
        giveProduct(WT_GRAPH, 0),
        typeCode,
        {"the professional chart shows the day's bars", [&] { return everyChartShowsEveryMinuteOnce(); },
         [&] { command(ID_INTRADAY_CHART); }},
        giveProduct(WT_SIMPLEGRAPH, 0),
        typeCode,
        {"the intraday chart shows the same minutes, each once",
         [&] { return showsEveryMinuteOnce(charts(WT_SIMPLEGRAPH)[0]) && everyChartShowsEveryMinuteOnce(); },
         [&] { command(ID_PRO_CHART); }},
        giveProduct(WT_GRAPH, 1),
        typeCode,
        {"a second professional chart: still every minute once",
         [&] { return showsEveryMinuteOnce(charts(WT_GRAPH)[1]) && everyChartShowsEveryMinuteOnce(); },
         [&] { charts(WT_SIMPLEGRAPH)[0]->close(); }},
        {"the intraday chart closes", [&] { return charts(WT_SIMPLEGRAPH).empty(); },
         [&] { command(ID_INTRADAY_CHART); }},
        giveProduct(WT_SIMPLEGRAPH, 0),
        typeCode,
        {"the intraday chart opened again: still every minute once",
         [&] { return showsEveryMinuteOnce(charts(WT_SIMPLEGRAPH)[0]) && everyChartShowsEveryMinuteOnce(); }, nullptr},
    };
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}

// The market trades only when the test says so, so that a minute closes at the test's price.
class ChartsOnAQuietMarket : public ChartWindowsEndToEnd {
protected:
    uint32_t MarketRate() const override { return 0; }
};

// The price connection drops and is reconnected from the connection status window: the broker
// answers the minute-data subscription with the whole day again, and the open charts carry on
// with the market's new minutes, each minute once.
TEST_F(ChartsOnAQuietMarket, ChartsFollowTheirProductAfterThePriceConnectionIsReconnected) {
    CConnectionStatusFrm *status = nullptr;
    double before = 0;
    const auto priceRow = [&] { return status->View()->Grid()->GetItemText(2, 1); };
    const auto chartsShowClose = [&](double close) {
        return everyChartShowsEveryMinuteOnce() && lastStoredClose() == close &&
               showsNewestClose(chart(WT_GRAPH), close) && showsNewestClose(chart(WT_SIMPLEGRAPH), close);
    };
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); }, [&] { command(ID_PRO_CHART); }},
        {"the professional chart opens", [&] { return chart(WT_GRAPH) != nullptr; },
         [&] { pressProductButton(WT_GRAPH); }},
        {"its product box opens", [&] { return productBox() != nullptr; },
         [&] { typeProduct(QString::fromUtf16(kCode), false); }},
        {"the professional chart shows the day's bars", [&] { return everyChartShowsEveryMinuteOnce(); },
         [&] { command(ID_INTRADAY_CHART); }},
        {"the intraday chart opens", [&] { return chart(WT_SIMPLEGRAPH) != nullptr; },
         [&] { pressProductButton(WT_SIMPLEGRAPH); }},
        {"its product box opens", [&] { return productBox() != nullptr; },
         [&] { typeProduct(QString::fromUtf16(kCode), false); }},
        {"both charts show the day's bars",
         [&] { return chart(WT_SIMPLEGRAPH)->View()->GetProductCode() == kCode && everyChartShowsEveryMinuteOnce(); },
         [&] {
             before = lastPrice(kCode);
             command(ID_CONNECTION_STATUS);
         }},
        {"the status window opens", [&] { return !frames<CConnectionStatusFrm>().isEmpty(); },
         [&] {
             status = frames<CConnectionStatusFrm>().back();
             // The next push on the price connection is its last.
             ASSERT_TRUE(broker_->setFault("drop-after-pushes", "price:1"));
             ASSERT_TRUE(broker_->setFault("last-price", "CU2503:" + std::to_string(before + 100)));
         }},
        {"the price connection is lost", [&] { return priceRow() == connectionText(6006); },
         [&] {
             ASSERT_TRUE(broker_->setFault("drop-after-pushes", ""));
             // The market moves on while the price connection is down.
             tradeInALaterMinute(before - 1000);
             tradeInALaterMinute(before - 1500);
             status->View()->Grid()->SetFocusCell(2, 0);
             status->OnHitCaptionButton(2, 0);
         }},
        {"the price row reconnects",
         [&] { return !CReconnectWorker::Program().Running() && priceRow() == connectionText(6005); }, nullptr},
        {"the charts show the minutes traded while it was down", [&] { return chartsShowClose(before - 1000); },
         [&] {
             tradeInALaterMinute(before - 2000);
             tradeInALaterMinute(before - 2500);
         }},
        {"and the minutes traded after it came back", [&] { return chartsShowClose(before - 2000); }, nullptr},
    };
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}

} // namespace
