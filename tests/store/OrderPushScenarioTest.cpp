// Working orders and trades through the order pushes and the order list: trades before their
// order, duplicates, fills and over-fills, held pushes replayed after the load, order states.
#include "OrderFixtures.h"

#include <gtest/gtest.h>

using namespace storetest;
using platform::fieldView;
using platform::fieldView8;

namespace {

// The tests describe orders and fills as values, encode them and hand them to the store by push
// kind, then look at the orders, trades and positions that result. The id is what ties a fill to
// its order; order() and trade() both leave it at the default, so they match unless a test sets
// another.
class OrderPushes : public ::testing::Test {
protected:
    Harness h;
    CTradingDataStore &s = h.store;

    // Routes a push as the main frame does: held while the order list loads.
    void push(uint32_t kind, const Push &p) {
        auto body = orderPush(p);
        // Zero means a load is under way. A fresh harness is not in that state, so tests that
        // never call BeginOrderLoad have their pushes applied at once.
        if (s.ordersLoaded.load() == 0) {
            s.BufferOrderPush(kind, body.data(), body.size());
            return;
        }
        if (kind == 3)
            s.ApplyOrderReceived(body.data(), body.size());
        else if (kind == 4)
            s.ApplyTrade(body.data(), body.size());
        else if (kind == 21)
            s.ApplyOrderStatus(body.data(), body.size());
    }
    // The assertion ends this helper but not the test that called it, so a failed load is reported
    // and the test carries on.
    void load(const std::vector<uint8_t> &list) { ASSERT_EQ(s.ApplyOrderParts(list.data(), list.size()), 1); }
    static Push order(uint32_t qty, uint32_t buy = 1) {
        Push p;
        p.quantity = qty;
        p.price = 3000;
        p.buy = buy;
        return p;
    }
    // Price and time differ from those of order(), which lets a test tell which of the two a
    // booked trade took its values from.
    static Push trade(uint32_t qty, const std::string &number, double price = 3001) {
        Push p;
        p.quantity = qty;
        p.price = price;
        p.tradeNo = number;
        p.time = "10:00:00";
        return p;
    }
};

TEST_F(OrderPushes, OrderReceivedMakesAWorkingOrder) {
    Push p = order(5);
    p.active = 0;
    p.condition = "S>3000";
    push(3, p);
    ASSERT_EQ(s.orders.size(), 1u);
    const tagORDERRECORD &o = *s.orders[0];
    EXPECT_EQ(fieldView8(o.orderId), p.id);
    EXPECT_EQ(fieldView(o.code), u"IF01");
    EXPECT_EQ(o.buyOutstanding, 5u);
    EXPECT_EQ(o.sellOutstanding, 0u);
    EXPECT_EQ(o.status, 1u); // active word 0: inactive
    // The fifth of the values 100 to 104 written by the builder.
    EXPECT_EQ(o.pushValues[4], 104u);
    EXPECT_EQ(fieldView(o.condition), u"S>3000");
    EXPECT_EQ(fieldView(o.timeText), u"20261217 09:30:00");
    // For a push this is the initiator; an order from the list shows its external order number
    // here instead.
    EXPECT_EQ(fieldView(o.accountText), u"U1");
    EXPECT_EQ(fieldView(o.orderNo), u"ORD1");
    EXPECT_EQ(fieldView(o.extOrderNo), u"EXT1");
    EXPECT_EQ(s.HasOrder(p.id), 1);
    EXPECT_EQ(h.rec.lines().front(), "notice 1");
}

// The id is already known, so neither the order nor any window but the notice is touched.
TEST_F(OrderPushes, DuplicateOrderReceivedChangesNothingButStillNotifies) {
    push(3, order(5));
    h.rec.clear();
    push(3, order(5));
    EXPECT_EQ(s.orders.size(), 1u);
    EXPECT_EQ(h.rec.lines(), (std::vector<std::string>{"notice 1"}));
}

// A fill whose order is unknown is set aside and not booked. When the order arrives, the waiting
// fill is booked against it and, as 5 of 5 are traded, no working order remains.
TEST_F(OrderPushes, TradeBeforeItsOrderFullyTradedLeavesNoOrder) {
    push(4, trade(5, "T1"));
    EXPECT_EQ(s.unmatchedTrades.size(), 1u);
    EXPECT_TRUE(s.trades.empty());
    h.rec.clear();
    push(3, order(5));
    EXPECT_TRUE(s.orders.empty());
    EXPECT_TRUE(s.unmatchedTrades.empty());
    ASSERT_EQ(s.trades.size(), 1u);
    const tagTRADERECORD &t = *s.trades[0];
    EXPECT_EQ(t.buyQty, 5);
    EXPECT_EQ(t.tradePrice, 3001.0);
    EXPECT_EQ(t.orderPrice, 3000.0);
    EXPECT_EQ(fieldView(t.timeText), u"20261217 09:30:00"); // the order's date and time
    // The trade's own number, sent at offset 177, and not the order's "EXT1".
    EXPECT_EQ(fieldView(t.extOrderNo), u"T1");
    ASSERT_EQ(s.positions.size(), 2u);
    EXPECT_EQ(s.positions[0]->netQty, 5);
    // The booking is shown: account, positions and orders are refreshed.
    EXPECT_EQ(h.rec.count("balance"), 1u);
    EXPECT_EQ(h.rec.count("positions"), 1u);
    EXPECT_EQ(h.rec.count("orderpages"), 1u);
}

// The waiting fill is taken off the new order at once: 5 - 2 = 3 remain.
TEST_F(OrderPushes, TradeBeforeItsOrderPartlyTradedLeavesTheRest) {
    push(4, trade(2, "T1"));
    push(3, order(5));
    ASSERT_EQ(s.orders.size(), 1u);
    EXPECT_EQ(s.orders[0]->buyOutstanding, 3u);
    EXPECT_EQ(s.trades.size(), 1u);
}

// The order goes when its outstanding quantity reaches zero, 5 - 2 - 3, while both trades stay.
TEST_F(OrderPushes, FillRemovesTheOrderAndKeepsTheTrade) {
    push(3, order(5));
    push(4, trade(2, "T1"));
    EXPECT_EQ(s.orders[0]->buyOutstanding, 3u);
    EXPECT_EQ(s.orders[0]->traded, 2u);
    push(4, trade(3, "T2"));
    EXPECT_TRUE(s.orders.empty());
    EXPECT_EQ(s.trades.size(), 2u);
    EXPECT_EQ(s.products.size(), 1u); // a trade adds its product
}

// The outstanding quantity is unsigned, so a plain 2 - 5 would become 4294967293 and leave a huge
// order behind. The order is removed instead, and the trade is still booked with its full 5.
TEST_F(OrderPushes, OverFillRemovesTheOrderInsteadOfWrapping) {
    push(3, order(2, 0));
    push(4, trade(5, "T1"));
    EXPECT_TRUE(s.orders.empty());
    EXPECT_EQ(s.trades[0]->sellQty, 5);
}

// Every fill is booked; only an exact repeat (same order, 177 text, quantity, price, date and
// time) is a push received twice. A broker may repeat the order's number at 177 for each fill.
TEST_F(OrderPushes, EveryFillIsBookedAndOnlyAnExactRepeatIsNot) {
    struct Case {
        const char *name;
        Push second;
        size_t trades;
        uint32_t outstanding;
    };
    const Push first = trade(1, "ORD1");
    // Copies the first fill and alters one field, so each case shows that this field alone is
    // enough to make a different fill.
    auto changed = [&](auto change) {
        Push p = first;
        change(p);
        return p;
    };
    // The id stays the same throughout, so even the fill with order number ORD2 is taken off the
    // one order: 5 - 1 - 1 = 3.
    const Case cases[] = {
        {"the same push twice", first, 1, 4},
        {"a second fill a second later", changed([](Push &p) { p.time = "10:00:01"; }), 2, 3},
        {"a second fill of another quantity", changed([](Push &p) { p.quantity = 2; }), 2, 2},
        {"a second fill at another price", changed([](Push &p) { p.price = 3002; }), 2, 3},
        {"a second fill on another day", changed([](Push &p) { p.date = "20261218"; }), 2, 3},
        {"a fill of another order", changed([](Push &p) { p.orderNo = "ORD2"; }), 2, 3},
        {"a fill with its own number", changed([](Push &p) { p.tradeNo = "T2"; }), 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness fresh;
        CTradingDataStore &store = fresh.store;
        const auto received = orderPush(order(5));
        store.ApplyOrderReceived(received.data(), received.size());
        for (const Push &fill : {first, c.second}) {
            const auto body = orderPush(fill);
            store.ApplyTrade(body.data(), body.size());
        }
        EXPECT_EQ(store.trades.size(), c.trades);
        ASSERT_EQ(store.orders.size(), 1u);
        EXPECT_EQ(store.orders[0]->buyOutstanding, c.outstanding);
        // All fills are buys, so the day's bought quantity must equal what left the order. For the
        // second fill of 2 that is 5 - 2 = 3. An order reduced without a booking, or the reverse,
        // fails here.
        EXPECT_EQ(store.positions.at(0)->dayBuyQty, static_cast<int32_t>(5 - c.outstanding));
    }
}

// The quantity in a status push is the amount to take off, not the new total: 5 - 2 leaves 3.
// Taking 7 off the remaining 3 removes the order.
TEST_F(OrderPushes, StatusPushTakesQuantityOffAndNeverWraps) {
    push(3, order(5));
    push(21, order(2));
    EXPECT_EQ(s.orders[0]->buyOutstanding, 3u);
    push(21, order(7));
    EXPECT_TRUE(s.orders.empty());
    push(21, order(1)); // no such order: only the refreshes
}

TEST_F(OrderPushes, HeldPushesAreReplayedInArrivalOrderOnTheGuiThread) {
    // Sets ordersLoaded to 0, after which the helper buffers the pushes instead of applying them.
    s.BeginOrderLoad();
    push(3, order(5));
    push(4, trade(2, "T9"));
    push(21, order(1));
    EXPECT_EQ(s.heldPushes.size(), 3u);
    EXPECT_TRUE(s.orders.empty());
    load(orderList({}, {}));
    // The worker applied the list; the replay waits for the GUI thread.
    EXPECT_EQ(s.ordersLoaded.load(), 0u);
    EXPECT_EQ(s.heldPushes.size(), 3u);
    // A single posted call replays the held pushes and then opens the store for direct ones. Until
    // it has run, new pushes must still be held, or they would overtake older ones.
    EXPECT_EQ(h.mainFrame.runPosted(), 1u);
    EXPECT_EQ(s.ordersLoaded.load(), 1u);
    EXPECT_TRUE(s.heldPushes.empty());
    ASSERT_EQ(s.orders.size(), 1u);
    EXPECT_EQ(s.orders[0]->buyOutstanding, 2u); // 5, traded 2, 1 taken off
    EXPECT_EQ(s.trades.size(), 1u);
}

TEST_F(OrderPushes, PushDuringTheLoginLoadDoesNotDuplicate) {
    // Order A reached the store just before the load began; the list carries it as well, with
    // the fill that was also pushed (and held) during the load.
    Push a = order(5);
    // The list carries the id as bytes, so the push needs the text form of the same number for the
    // two to be recognised as one order.
    a.id = guidText(0x01);
    push(3, a);
    s.BeginOrderLoad();
    Push fill = trade(2, "T7");
    fill.id = a.id;
    push(4, fill);
    ListOrder lo;
    lo.guidLast = 0x01;
    lo.quantity = 5;
    lo.traded = 2;
    lo.price = 3000;
    // The replayed push is dropped because it repeats this trade exactly. Order number, trade
    // number, quantity, price, date and time all have to agree; the date does so through the
    // defaults.
    ListTrade lt; // the same fill as the push
    lt.orderNo = fill.orderNo;
    lt.tradeNo = "T7";
    lt.quantity = 2;
    lt.price = 3001;
    lt.time = fill.time;
    lt.open = '0';
    load(orderList({}, {ListGroupSpec{"IF01", {lo}, {}, {lt}}}));
    h.mainFrame.runPosted();
    ASSERT_EQ(s.orders.size(), 1u);
    EXPECT_EQ(s.trades.size(), 1u);
    // Booking the fill from both the list and the replay would give 4.
    EXPECT_EQ(s.positions.at(0)->dayBuyQty, 2);
}

TEST_F(OrderPushes, OrderListLoadsOrdersPositionsAndTrades) {
    ListHeader head;
    head.totalCash = 1000;
    head.deposits = 300;
    head.creditLimit = 50;
    head.maintenanceMode = 1;
    head.maintenanceValue = 7;
    head.marginCall = 3;
    head.marginCallFlag = 1;
    ListOrder active;
    active.guidLast = 0x10;
    active.quantity = 4;
    active.traded = 1;
    active.price = 99.5;
    active.side = '1';
    active.active = '0';
    active.orderNo = "N1";
    ListOrder waiting;
    waiting.guidLast = 0x11;
    waiting.quantity = 1;
    waiting.condition = "S>100";
    waiting.mark = '0';
    waiting.open = '1';
    // An order without an external order number is not loaded, which is why two of the three
    // remain.
    ListOrder skipped;
    skipped.guidLast = 0x12;
    skipped.extOrderNo = "";
    ListPosition prev{100.0, 10, '0', 1};
    ListPosition ignored{1.0, 99, '0', 2};
    s.BeginOrderLoad();
    load(orderList(head, {ListGroupSpec{"IF01", {active, waiting, skipped}, {prev, ignored}, {}}}));
    EXPECT_EQ(s.account.totalCash, 1000.0);
    // Derived as total cash less deposits, 1000 - 300.
    EXPECT_EQ(s.account.cashBroughtForward, 700.0);
    EXPECT_EQ(s.account.maintenanceMode, 1u);
    EXPECT_EQ(s.account.maintenanceMargin, 7.0);
    ASSERT_EQ(s.orders.size(), 2u);
    const tagORDERRECORD &o = *s.orders[0];
    EXPECT_EQ(fieldView8(o.orderId), guidText(0x10));
    // Quantity 4 less the 1 already traded, on the sell side because the side is '1'.
    EXPECT_EQ(o.sellOutstanding, 3u);
    EXPECT_EQ(o.status, 1u); // active mark '0'
    EXPECT_EQ(o.openFlag, 1u);
    EXPECT_EQ(fieldView(o.timeText), u"20261217 08:59:00");
    EXPECT_EQ(fieldView(o.accountText), u"EXT");
    EXPECT_EQ(fieldView(o.reference), u"lref");
    // A condition starting with S and the mark '0' mean that the order is still waiting for its
    // price.
    EXPECT_EQ(s.orders[1]->status, 3u);
    EXPECT_EQ(s.orders[1]->openFlag, 0u);
    ASSERT_EQ(s.positions.size(), 2u);
    EXPECT_EQ(s.positions[0]->prevQty, 10);
    // 10 brought forward at a price of 100. The 99 of kind 2 adds nothing to either figure.
    EXPECT_EQ(s.positions[0]->openCost, 1000.0);
    EXPECT_EQ(s.ordersLoaded.load(), 0u); // until the GUI thread has replayed
}

TEST_F(OrderPushes, OrderListThatDoesNotHoldWhatItSaysIsNotApplied) {
    ListOrder lo;
    lo.quantity = 1;
    auto list = orderList({}, {ListGroupSpec{"IF01", {lo}, {}, {}}});
    // One byte short is enough: the group announces an order of 344 bytes and 343 are there. The
    // list is refused as a whole, not applied up to the damaged record.
    list.resize(list.size() - 1);
    s.BeginOrderLoad();
    EXPECT_EQ(s.ApplyOrderParts(list.data(), list.size()), 0);
    EXPECT_TRUE(s.orders.empty());
    EXPECT_EQ(s.ordersLoaded.load(), 0u); // pushes keep being held until a load succeeds
}

struct StateCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char *name;
    uint32_t push; // 13..16
    std::string condition;
    char mark;
    uint32_t status;
};

// OrderPushes already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class OrderStates : public OrderPushes, public ::testing::WithParamInterface<StateCase> {};

// The four pushes differ in what they take over. Each sets the state and the order number; 13 also
// brings the external order number, and 14 and 15 replace the outstanding quantity, here 5 by 9.
TEST_P(OrderStates, FollowTheStatePush) {
    const StateCase &c = GetParam();
    push(3, order(5));
    Push b = order(9);
    b.condition = c.condition;
    b.mark = c.mark;
    b.orderNo = "NEW";
    b.extOrderNo = "EXT2";
    auto body = orderPush(b);
    // Push 13 asks for state 2, 14 for 1, and 15 and 16 for 0. The resulting status can differ, as
    // a waiting condition may turn it into 3.
    const uint32_t state = c.push == 13 ? 2 : (c.push == 14 ? 1 : 0);
    s.SetOrderState(state, body.data(), body.size());
    if (c.push == 13)
        s.RefreshOrderRows(body.data(), body.size());
    if (c.push == 14 || c.push == 15)
        s.UpdateOrderFromPush(body.data(), body.size());
    const tagORDERRECORD &o = *s.orders.at(0);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(fieldView(o.orderNo), u"NEW");
    if (c.push == 13) {
        EXPECT_EQ(fieldView(o.extOrderNo), u"EXT2");
    }
    if (c.push == 14 || c.push == 15) {
        EXPECT_EQ(o.buyOutstanding, 9u);
    } else
        EXPECT_EQ(o.buyOutstanding, 5u);
}

// Status 3 needs both an S condition and the mark '0'. The mark '1', no mark, or an L condition
// leaves the requested state, and so does push 14, where inactive wins over waiting.
INSTANTIATE_TEST_SUITE_P(
    Pushes13To16, OrderStates,
    ::testing::Values(StateCase{"Push13Plain", 13, "", 0, 2}, StateCase{"Push13Waiting", 13, "S>1", '0', 3},
                      StateCase{"Push13Armed", 13, "S>1", '1', 2}, StateCase{"Push14Inactive", 14, "S>1", '0', 1},
                      StateCase{"Push15Active", 15, "", 0, 0}, StateCase{"Push15Waiting", 15, "S>1", '0', 3},
                      StateCase{"Push16LimitCondition", 16, "L3000", '0', 0},
                      StateCase{"Push16NoMark", 16, "S>1", 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A body must have its full 632 bytes. One byte less and the push is refused by each entry point
// without even a notice being shown.
TEST_F(OrderPushes, ShortPushBodiesAreDropped) {
    auto body = orderPush(order(5));
    body.resize(631);
    EXPECT_EQ(s.ApplyOrderReceived(body.data(), body.size()), 0);
    EXPECT_EQ(s.ApplyTrade(body.data(), body.size()), 0);
    EXPECT_EQ(s.BufferOrderPush(3, body.data(), body.size()), 0);
    EXPECT_EQ(s.BufferOrderPush(5, body.data(), 632), 0);
    EXPECT_TRUE(s.orders.empty());
    EXPECT_TRUE(h.rec.lines().empty());
}

TEST_F(OrderPushes, SumOrderQuantityBySide) {
    push(3, order(5, 1));
    Push sell = order(3, 0);
    // Needs an id of its own, otherwise the second push would count as a repeat of the first and
    // be dropped.
    sell.id = guidText(0x33);
    push(3, sell);
    EXPECT_EQ(s.SumOrderQuantity(u"IF01", 1), 5u);
    EXPECT_EQ(s.SumOrderQuantity(u"IF01", 0), 3u);
    EXPECT_EQ(s.SumOrderQuantity(u"XX", 1), 0u);
}

// Each sort works on the order left by the one before, so the calls cannot be rearranged. B and D
// both have quantity 2: after "DCBA" the descending sort gives C with 9, A with 5, then D before
// B, as they stood.
TEST_F(OrderPushes, SortsAreStableAndFollowTheFlag) {
    const uint32_t quantities[] = {2, 5, 2, 9};
    const char *numbers[] = {"B", "A", "D", "C"};
    for (uint8_t i = 0; i < 4; ++i) {
        Push p = order(quantities[i]);
        p.id = guidText(i);
        p.orderNo = numbers[i];
        push(3, p);
    }
    // Reads the present order of the list as the first letters of the order numbers.
    auto ids = [&] {
        std::string out;
        for (const auto &o : s.orders)
            out += static_cast<char>(fieldView(o->orderNo)[0]);
        return out;
    };
    s.SortOrders(0, 0); // text, flag 0: ascending
    EXPECT_EQ(ids(), "ABCD");
    s.SortOrders(0, 1);
    EXPECT_EQ(ids(), "DCBA");
    s.SortOrders(2, 0); // number, flag 0: descending; ties keep their order
    EXPECT_EQ(ids(), "CADB");
    s.SortOrders(2, 1);
    EXPECT_EQ(ids(), "DBAC");
    // Columns 5 and 99 have no sort key, so the list must stay exactly as it was.
    s.SortOrders(5, 0); // no key
    EXPECT_EQ(ids(), "DBAC");
    s.SortOrders(99, 0);
    EXPECT_EQ(ids(), "DBAC");
}

} // namespace
