// The order entry window end to end under offscreen: the program's application object and main
// frame against brokersim on a loopback address of its own. TRADER opens the window with its menu
// command and sends orders from the form as a user would: a marketable buy fills, a low buy rests,
// a fill-and-kill order loses its rest, a loaded order is modified and then deleted, an order sent
// inactive is activated, and the close-position dialog closes a demo position.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "Quorvex/session/ErrorTable.h"
#include "Quorvex/shell/gui/LoginDlg.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/RequestOutcomeText.h"
#include "Quorvex/windows/orders/ClosePositionDlg.h"
#include "Quorvex/windows/orders/OrderForm.h"
#include "Quorvex/windows/orders/OrderFrm.h"
#include "Quorvex/windows/orders/OrderView.h"
#include "Quorvex/windows/TradingWindows.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using platform::ui::control;
using script_test::runScript;
using script_test::Step;

class OrderEntryEndToEnd : public script_test::ProgramEndToEnd {
protected:
    // `rate`: brokersim's market steps a second; 0 leaves prices to the control port.
    void start(uint32_t rate = 200) {
        ASSERT_NO_FATAL_FAILURE(StartProgram("order-entry.ini", {}, {}, rate));
        RegisterTradingWindows(app_.m_windowManager);
        app_.m_generalSettings.confirmText = 0;
        app_.m_generalSettings.confirmSound = 0;
        app_.m_generalSettings.maxPriceDeviation = 0;
        app_.m_generalSettings.resetAfterSend = 0;
    }

    // The order window in front, as the user sees it (a closed one may linger until deleted).
    COrderView *orderView() {
        QMdiArea *area = app_.m_windowManager.MdiArea();
        auto *frame = area ? dynamic_cast<COrderFrm *>(area->activeSubWindow()) : nullptr;
        return frame && frame->isVisible() ? frame->View() : nullptr;
    }
    void type(uint32_t id, const QString &text) { control<QLineEdit>(orderView(), id)->setText(text); }
    void press(uint32_t id) { control<QAbstractButton>(orderView(), id)->click(); }
    // A product typed into the code box, as the box does when it loses the focus.
    void enterProduct(const char16_t *code) {
        type(1066, QString::fromStdU16String(code));
        orderView()->SetProductCode(code);
    }

    size_t tradeCount() {
        return withStore([](CTradingDataStore &s) { return s.trades.size(); });
    }
    const tagORDERRECORD *orderAt(double price) {
        return withStore([&](CTradingDataStore &s) -> const tagORDERRECORD * {
            for (const auto &o : s.orders)
                if (o->price == price && (o->buyOutstanding != 0 || o->sellOutstanding != 0))
                    return o.get();
            return nullptr;
        });
    }
    std::string run(std::vector<Step> steps) { return runScript(std::move(steps), abandonModals); }

    // Picks a list entry as the user's click does (the view listens to `activated`).
    void choose(uint32_t id, int data) {
        auto *list = control<QComboBox>(orderView(), id);
        const int row = list->findData(data) >= 0 ? list->findData(data) : data;
        list->setCurrentIndex(row);
        emit list->activated(row);
    }
    // A marketable order still working: its condition holds it back (brokersim pushes an
    // order's immediate fills right after its acceptance, so they would have arrived).
    bool waiting(double price) {
        const tagORDERRECORD *order = orderAt(price);
        return order && order->buyOutstanding == 1 && order->status != 3;
    }
    // The condition was met (status 3), and the order then works or has filled.
    bool triggered(double price) {
        const tagORDERRECORD *order = orderAt(price);
        return !order || order->status == 3;
    }
    // The broker's price and time of the product's last trade, as its quote gives them.
    QTime lastTradeTime(std::u16string_view code) {
        return withStore([&](CTradingDataStore &s) {
            for (const auto &p : s.products)
                if (std::u16string_view(p->code) == code)
                    return QTime::fromString(QString::fromUtf16(p->tradeTimeText), "hh:mm:ss");
            return QTime();
        });
    }
};

} // namespace

TEST_F(OrderEntryEndToEnd, OrdersFromTheFormFillRestModifyAndGo) {
    start();
    size_t tradesBefore = 0;
    double low = 0;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn() && ask(u"CU2505") > 0; }, [&] { frame_->OnCommand(ID_ORDER_ENTRY); }},
        {"command 32778 opens the order entry window", [&] { return orderView() != nullptr; },
         [&] {
             enterProduct(u"CU2505");
             tradesBefore = tradeCount();
             type(1067, QString::asprintf("%0.2f", ask(u"CU2505") + 500));
             type(1068, "1");
             press(1042);
         }},
        {"a marketable buy fills", [&] { return tradeCount() > tradesBefore; },
         [&] {
             low = static_cast<double>(static_cast<int64_t>(ask(u"CU2505") - 3000));
             type(1067, QString::asprintf("%0.2f", low));
             type(1068, "3");
             press(1042);
         }},
        {"a low buy rests", [&] { return orderAt(low) != nullptr; },
         [&] {
             EXPECT_EQ(orderAt(low)->buyOutstanding, 3u);
             control<QComboBox>(orderView(), 1075)->setCurrentIndex(1); // fill and kill
             type(1067, QString::asprintf("%0.2f", low - 10));
             press(1042);
         }},
        {"a fill-and-kill order loses its rest",
         [&] {
             return withStore([](CTradingDataStore &s) { return s.orders.size(); }) >= 1 &&
                    orderAt(low - 10) == nullptr;
         },
         [&] { app_.m_windowManager.OpenOrderWindowForOrder(*orderAt(low)); }},
        {"the resting order opens loaded", [&] { return orderView() && orderView()->m_orderLoaded == 1; },
         [&] {
             EXPECT_EQ(control<QLineEdit>(orderView(), 1068)->text(), "3");
             type(1068, "2");
             press(1049); // Modify
         }},
        {"the modification leaves 2 outstanding", [&] { return orderAt(low) && orderAt(low)->buyOutstanding == 2; },
         [&] { app_.m_windowManager.OpenOrderWindowForOrder(*orderAt(low)); }},
        {"it opens loaded again", [&] { return orderView() && orderView()->m_orderLoaded == 1; },
         [&] { press(1190); }}, // Delete
        {"the delete takes it away", [&] { return orderAt(low) == nullptr; },
         [&] { frame_->OnCommand(ID_ORDER_ENTRY); }},
        {"a new form opens", [&] { return orderView() && orderView()->m_orderLoaded == 0; },
         [&] {
             enterProduct(u"CU2505");
             type(1067, QString::asprintf("%0.2f", low - 20));
             type(1068, "1");
             control<QAbstractButton>(orderView(), 1084)->setChecked(true); // inactive
             press(1042);
         }},
        {"the order arrives inactive", [&] { return orderAt(low - 20) && orderAt(low - 20)->status == 1; },
         [&] { EXPECT_EQ(app_.m_session.SetOrderActive(*orderAt(low - 20), 1), 1); }},
        {"activating it makes it work", [&] { return orderAt(low - 20) && orderAt(low - 20)->status != 1; }, nullptr},
    };
    EXPECT_EQ(run(std::move(steps)), "");
    EXPECT_GE(netPosition(u"CU2505"), 1) << "the fill opened a position";
}

// The computer's zone set to UTC-12 for a test, the one before restored after it.
class LocalZoneGuard {
public:
    explicit LocalZoneGuard(const char *zone) {
        if (const char *old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZoneGuard() {
        if (old_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", old_.c_str(), 1);
        tzset();
    }

private:
    std::string old_;
};

TEST_F(OrderEntryEndToEnd, ConditionalOrdersWaitUntilThePriceOrTheTimeReachesThem) {
    // The form refuses a send time already past on the computer's clock, while the time order's
    // time is the broker's simulated clock, which starts each run at 09:00 market time (UTC+8). On
    // a computer at UTC-12 the market's date at 09:00 is never past, whatever the hour of the run.
    const LocalZoneGuard zone("XXX12");
    start(0);
    // Every order is a buy above the ask, so it would fill at once if nothing held it back; the
    // prices differ so that each is found again.
    double base = 0;
    auto send = [&](double price) {
        type(1067, QString::asprintf("%0.2f", price));
        type(1068, "1");
        press(1042);
    };
    QTime sendAt;
    QElapsedTimer sinceTrade;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn() && ask(u"CU2505") > 0; }, [&] { frame_->OnCommand(ID_ORDER_ENTRY); }},
        {"the order window opens", [&] { return orderView() != nullptr; },
         [&] {
             base = ask(u"CU2505");
             enterProduct(u"CU2505");
             control<QAbstractButton>(orderView(), 1169)->click(); // trigger
             choose(1073, 1);                                      // up trigger
             type(1076, QString::asprintf("%0.2f", base + 300));
             send(base + 400);
         }},
        {"an up-trigger order waits", [&] { return waiting(base + 400); },
         [&] {
             choose(1074, COND_ENHANCED_STOP);
             type(1147, QString::asprintf("%0.2f", base + 200));
             press(1142); // buy side: the price becomes the stop
             press(1042);
         }},
        {"an enhanced stop waits", [&] { return waiting(base + 200); },
         [&] {
             choose(1074, COND_OCO);
             type(1158, QString::asprintf("%0.2f", base + 250));
             press(1104);
             send(base + 240);
         }},
        {"a one-cancels-other order waits", [&] { return waiting(base + 240); },
         [&] {
             choose(1074, COND_BULL_BEAR);
             press(1137);
             type(1166, "30"); // 30 steps of 10: 300 above the price
             type(1167, "30");
             send(base + 100);
         }},
        {"a bull order waits", [&] { return waiting(base + 100); },
         [&] { EXPECT_TRUE(broker_->setFault("last-price", "CU2505:" + std::to_string(base + 500))); }},
        {"the price reaches all four",
         [&] {
             // The quote of that trade too: its time is the broker's clock the time order starts from.
             return triggered(base + 400) && triggered(base + 200) && triggered(base + 240) && triggered(base + 100) &&
                    lastPrice(u"CU2505") == base + 500 && lastTradeTime(u"CU2505").isValid();
         },
         [&] {
             // A time order three seconds after the broker's clock, as its last trade shows it.
             sendAt = lastTradeTime(u"CU2505").addSecs(3);
             choose(1074, COND_TIME_TO_SEND);
             const QDate marketDay = QDateTime::currentDateTimeUtc().addSecs(8 * 3600).date();
             control<QDateTimeEdit>(orderView(), 1135)->setDate(marketDay);
             control<QDateTimeEdit>(orderView(), 1136)->setTime(sendAt);
             send(base + 600);
         }},
        {"a time order waits", [&] { return waiting(base + 600); }, nullptr},
        {"it starts at its time",
         [&] {
             // Conditions are looked at when the market trades: a trade at the same price now and then,
             // until the order starts. Its start comes over the trade connection and the quote of the
             // trade that started it over the price connection, in either order: wait for both. An
             // order started before its time leaves the last trade before it, and the step times out.
             const bool started = triggered(base + 600);
             if (!started && lastTradeTime(u"CU2505") <= sendAt &&
                 (!sinceTrade.isValid() || sinceTrade.elapsed() > 200)) {
                 broker_->setFault("last-price", "CU2505:" + std::to_string(base + 500));
                 sinceTrade.start();
             }
             return started && lastTradeTime(u"CU2505") >= sendAt;
         },
         nullptr},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

TEST_F(OrderEntryEndToEnd, ClosePositionDialogClosesADemoPosition) {
    start(0); // a still market: the price given is the price met
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in with the demo's short position", [&] { return loggedIn() && netPosition(u"SR2505") == -3; },
         [&] {
             CClosePositionDlg dialog(app_.m_store,
                                      [this](const tagORDERREQUEST &r) { return app_.m_session.SendNewOrder(r); });
             const double ask = this->ask(u"SR2505");
             dialog.m_values = {u"SR2505", ask + 50, 3, 1};
             dialog.OnInitDialog();
             dialog.OnSide(1);
             EXPECT_EQ(dialog.result(), QDialog::Accepted);
         }},
        {"the position is closed", [&] { return netPosition(u"SR2505") == 0; }, nullptr},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

namespace {

// What the trades of a product booked so far carry: their open flags in booking order.
std::vector<uint32_t> openFlagsOf(CTradingDataStore &s, std::u16string_view code) {
    std::vector<uint32_t> flags;
    for (const auto &t : s.trades)
        if (std::u16string_view(t->code) == code)
            flags.push_back(t->openFlag);
    return flags;
}

class OrderEndings : public OrderEntryEndToEnd {
protected:
    // A box whose text holds `part` was shown.
    bool boxWith(const QString &part) {
        return std::any_of(boxes_.shown.begin(), boxes_.shown.end(),
                           [&](const auto &b) { return b.text.contains(part); });
    }
    static QString errorText(uint32_t code) { return QString::fromStdU16String(FindErrorText(ERRORKIND_STATUS, code)); }
    // The form's price and quantity, and a sell from the window's own button.
    void sell(double price, const char *quantity) {
        type(1067, QString::asprintf("%0.2f", price));
        type(1068, quantity);
        press(1043);
    }
    int32_t longRecordNet(std::u16string_view code) {
        return withStore([&](CTradingDataStore &s) {
            for (const auto &p : s.positions)
                if (std::u16string_view(p->code) == code && p->side == 1)
                    return p->netQty;
            return 0;
        });
    }
};

} // namespace

// The close button makes closing orders and the open button opening ones; a close larger than
// the position is refused by the close-position dialog before sending (naming what is held) and,
// sent from the order window, by the broker, whose refusal the user reads.
TEST_F(OrderEndings, CloseButtonClosesAndOverClosesAreRefused) {
    start(0);
    double bid = 0;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in long 2 CU2503",
         [&] {
             bid = quotePrice(u"CU2503", &tagPRODUCTRECORD::bid);
             return loggedIn() && bid > 0 && longRecordNet(u"CU2503") == 2;
         },
         [&] { frame_->OnCommand(ID_ORDER_ENTRY); }},
        {"the order window opens", [&] { return orderView() != nullptr; },
         [&] {
             enterProduct(u"CU2503");
             press(1223);
             sell(bid - 500, "1");
         }},
        {"the sell closes one lot", [&] { return longRecordNet(u"CU2503") == 1; },
         [&] {
             EXPECT_EQ(withStore([](CTradingDataStore &s) { return openFlagsOf(s, u"CU2503"); }),
                       std::vector<uint32_t>{0});
             CClosePositionDlg dialog(app_.m_store,
                                      [this](const tagORDERREQUEST &r) { return app_.m_session.SendNewOrder(r); });
             dialog.m_values = {u"CU2503", bid - 500, 5, 0};
             dialog.OnInitDialog();
             dialog.OnSide(0);
             EXPECT_NE(dialog.result(), QDialog::Accepted);
             EXPECT_TRUE(boxWith(CurrentMessageText(kOverCloseText) + " 1")) << "names the quantity held";
             sell(bid - 500, "5"); // the close button is still checked
         }},
        {"the broker refuses the over-close and the user reads why", [&] { return boxWith(errorText(31)); },
         [&] {
             EXPECT_EQ(longRecordNet(u"CU2503"), 1);
             EXPECT_EQ(control<QLineEdit>(orderView(), 1068)->text(), "5") << "the form stays as it was";
             press(1222);
             sell(bid - 500, "1");
         }},
        {"the open button makes an opening sell",
         [&] { return withStore([](CTradingDataStore &s) { return openFlagsOf(s, u"CU2503"); }).size() == 2; },
         [&] {
             EXPECT_EQ(withStore([](CTradingDataStore &s) { return openFlagsOf(s, u"CU2503"); }),
                       (std::vector<uint32_t>{0, 1}));
             EXPECT_EQ(longRecordNet(u"CU2503"), 1);
         }},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

// An order the broker refuses tells the user why in the error table's words, and the window
// keeps what was typed; an order that gets no answer ends with "no answer from the broker".
TEST_F(OrderEndings, RefusedAndUnansweredOrdersEndVisibly) {
    start(0);
    const QString noAnswer = CurrentMessageText(kNoAnswerFromBrokerText);
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn() && ask(u"CU2503") > 0; }, [&] { frame_->OnCommand(ID_ORDER_ENTRY); }},
        {"the order window opens", [&] { return orderView() != nullptr; },
         [&] {
             enterProduct(u"CU2503");
             type(1067, "68000.00");
             type(1068, "1000000000");
             press(1042);
         }},
        {"the refusal is shown with its reason", [&] { return boxWith(errorText(36)); },
         [&] {
             EXPECT_EQ(control<QLineEdit>(orderView(), 1068)->text(), "1000000000");
             EXPECT_EQ(control<QLineEdit>(orderView(), 1067)->text(), "68000.00");
             ASSERT_TRUE(broker_->setFault("stall-step", "0x8402"));
             app_.m_session.SetRequestTimeout(1000); // the order's deadline, shortened
             type(1068, "1");
             press(1042);
         }},
        {"the unanswered order ends with its message", [&] { return boxWith(noAnswer); },
         [&] {
             EXPECT_TRUE(control<QAbstractButton>(orderView(), 1042)->isEnabled()) << "the window stays usable";
             EXPECT_EQ(app_.m_session.AwaitedCount(), 0u);
         }},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}
