// An administrator's switch to another account: the loader thread reloads the account while
// GUI-thread pushes arrive; a second switch is refused; no order or trade appears twice.
#include "OrderFixtures.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace storetest;
using platform::fieldView;

namespace {

class AccountSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::recursive_mutex> g(s.StoreLock());
        platform::copyField(s.ownUserId, u"ADMIN");
        platform::copyField(s.currentAccount, u"ADMIN");
    }
    void waitForLoader() {
        while (s.accountDataDone.load() == 0)
            std::this_thread::yield();
    }
    void pushFromGui(uint32_t kind, const Push &p) {
        auto body = orderPush(p);
        if (s.ordersLoaded.load() == 0)
            s.BufferOrderPush(kind, body.data(), body.size());
        else if (kind == 3)
            s.ApplyOrderReceived(body.data(), body.size());
        else
            s.ApplyTrade(body.data(), body.size());
    }
    Harness h;
    CTradingDataStore &s = h.store;
};

TEST_F(AccountSwitch, LoaderRunsWhileGuiPushesArrive) {
    std::promise<void> listRequested, listMayArrive;
    std::shared_future<void> release = listMayArrive.get_future().share();
    ListOrder y;
    y.guidLast = 0x0B;
    y.quantity = 4;
    y.traded = 1;
    ListTrade fill; // the fill pushed below, as the order list carries it
    fill.orderNo = "ORD1";
    fill.tradeNo = "TY1";
    fill.quantity = 1;
    fill.price = 10;
    fill.time = "09:30:00";
    fill.open = '0';
    const auto list = orderList({}, {ListGroupSpec{"IF01", {y}, {}, {fill}}});
    h.session.onGetOrders = [&] {
        listRequested.set_value();
        release.wait();
        s.ApplyOrderParts(list.data(), list.size()); // on the loader thread
    };

    ASSERT_EQ(s.SwitchToAccount(u"C1"), 1);
    EXPECT_EQ(fieldView(s.currentAccount), u"C1");
    EXPECT_EQ(s.ordersLoaded.load(), 0u);
    listRequested.get_future().wait();

    // GUI thread: pushes arrive while the list is on its way; they are held.
    Push x;
    x.id = guidText(0x0A);
    x.quantity = 2;
    pushFromGui(3, x);
    Push yFill;
    yFill.id = guidText(0x0B);
    yFill.quantity = 1;
    yFill.price = 10;
    yFill.tradeNo = "TY1"; // the list carries this fill too
    pushFromGui(4, yFill);
    EXPECT_EQ(s.SwitchToAccount(u"C2"), 0);
    EXPECT_EQ(s.SwitchToOwnAccount(), 0);
    EXPECT_EQ(h.rec.count("string 703"), 2u);
    {
        std::lock_guard<std::recursive_mutex> g(s.StoreLock()); // a window reading meanwhile
        EXPECT_TRUE(s.orders.empty());
    }

    listMayArrive.set_value();
    waitForLoader();
    EXPECT_EQ(s.accountDataOk.load(), 1u);
    EXPECT_EQ(s.ordersLoaded.load(), 0u); // until the GUI thread has replayed
    h.mainFrame.runPosted();
    EXPECT_EQ(s.ordersLoaded.load(), 1u);
    ASSERT_EQ(s.orders.size(), 2u);
    EXPECT_EQ(s.orders[0]->buyOutstanding, 3u);
    EXPECT_EQ(s.trades.size(), 1u);
    EXPECT_EQ(h.rec.count("setaccount C1"), 1u);
    EXPECT_EQ(h.rec.count("account"), 1u);

    // The next switch is accepted, clears the viewed account's data and joins the old loader.
    h.session.onGetOrders = nullptr;
    ASSERT_EQ(s.SwitchToOwnAccount(), 1);
    waitForLoader();
    EXPECT_EQ(fieldView(s.currentAccount), u"ADMIN");
    EXPECT_TRUE(s.orders.empty());
    EXPECT_TRUE(s.trades.empty());
}

TEST_F(AccountSwitch, FailedStepStopsTheLoaderAndLeavesOrdersHeld) {
    h.session.failAt = "params";
    ASSERT_EQ(s.SwitchToAccount(u"C1"), 1);
    waitForLoader();
    EXPECT_EQ(s.accountDataOk.load(), 0u);
    EXPECT_EQ(s.ordersLoaded.load(), 0u);
    EXPECT_EQ(h.rec.count("orders ADMIN"), 0u);
    EXPECT_EQ(h.rec.count("accounting C1"), 1u);
}

} // namespace

namespace {

TEST(AccountSwitchReplay, AReplayQueuedForAnAccountLeftSinceDoesNothing) {
    Harness h;
    CTradingDataStore &s = h.store;
    {
        std::lock_guard<std::recursive_mutex> g(s.StoreLock());
        platform::copyField(s.ownUserId, u"ADMIN");
    }
    ListOrder first;
    first.guidLast = 1;
    first.quantity = 1;
    ListOrder second;
    second.guidLast = 2;
    second.quantity = 1;
    std::vector<uint8_t> list = orderList({}, {ListGroupSpec{"IF01", {first}, {}, {}}});
    h.session.onGetOrders = [&] { s.ApplyOrderParts(list.data(), list.size()); };
    ASSERT_EQ(s.SwitchToAccount(u"C1"), 1);
    while (s.accountDataDone.load() == 0)
        std::this_thread::yield();
    Push held;
    held.id = guidText(9);
    held.quantity = 1;
    auto body = orderPush(held);
    s.BufferOrderPush(3, body.data(), body.size()); // C1's push, still held

    // The user moves on before the GUI thread ran C1's replay.
    list = orderList({}, {ListGroupSpec{"IF01", {second}, {}, {}}});
    ASSERT_EQ(s.SwitchToOwnAccount(), 1);
    while (s.accountDataDone.load() == 0)
        std::this_thread::yield();
    EXPECT_EQ(h.mainFrame.runPosted(), 2u);
    EXPECT_EQ(s.ordersLoaded.load(), 1u);
    ASSERT_EQ(s.orders.size(), 1u);
    EXPECT_EQ(platform::fieldView8(s.orders[0]->orderId), guidText(2));
}

} // namespace
