/*
 * Runs the account book's order handling against a simulated market and checks the events each
 * call returns, then the orders and positions left behind. Each test builds its own market and
 * book, and most take their prices from the market's current quotes, so that an order is sure to
 * fill or to rest. Dates and times are passed in as numbers, so results do not hang on the clock.
 * The order number or id in a returned event is what later calls use to cancel, switch or replace
 * that order.
 */
#include "tools/brokersim/AccountBook.h"

#include <gtest/gtest.h>

using namespace brokersim;

namespace {
// One product, so market index 0 is always CU2503. The book's last argument is the number its
// first order gets, as the first test checks.
struct Fixture {
    Fixture() : market(products(), 5, 20250102), book("trader", 1e6, 10009001) {}
    static std::vector<ProductSpec> products() {
        ProductSpec p;
        p.code = "CU2503";
        p.tick = 10;
        p.startPrice = 68500;
        return {p};
    }
    // Leaves `open` at its default; a test that closes a position sets it to false itself.
    NewOrder order(bool buy, double price, uint32_t qty, std::string condition = "L") {
        NewOrder o;
        o.code = "CU2503";
        o.buy = buy;
        o.price = price;
        o.quantity = qty;
        o.condition = condition;
        o.initiator = u"trader";
        return o;
    }
    // Reduces events to their kinds, so one comparison checks number and order together.
    std::vector<OrderEventKind> kinds(const std::vector<OrderEvent> &events) {
        std::vector<OrderEventKind> out;
        for (const auto &e : events)
            out.push_back(e.kind);
        return out;
    }
    MarketSimulator market;
    AccountBook book;
};
} // namespace

TEST(AccountBook, MarketableOrderFillsWithOneTradeNumberPerFill) {
    Fixture f;
    const auto &m = f.market.market(0);
    // If the best ask holds 4 lots, this asks for 5: 4 fill at the first level and 1 at the
    // second, which the limit price just reaches. Hence two Traded events.
    uint32_t qty = m.asks[0].quantity + 1; // needs two levels
    auto events = f.book.place(f.order(true, m.asks[1].price, qty), f.market, 20250102, 93000);
    ASSERT_EQ(f.kinds(events),
              (std::vector<OrderEventKind>{OrderEventKind::Received, OrderEventKind::Traded, OrderEventKind::Traded}));
    EXPECT_EQ(events[0].order.orderNo, "10009001");
    // The fills are told apart by trade number and tied together by the order number they share.
    EXPECT_NE(events[1].trade.tradeNo, events[2].trade.tradeNo);
    EXPECT_EQ(events[1].trade.orderNo, events[2].trade.orderNo);
    EXPECT_TRUE(f.book.orders().empty()) << "a filled order stops working";
    // Both fills add to a single position. The size is asserted because the lines below index into
    // it.
    ASSERT_EQ(f.book.positions().size(), 1u);
    EXPECT_TRUE(f.book.positions()[0].isLong);
    EXPECT_EQ(f.book.positions()[0].net(), qty);
}

TEST(AccountBook, RestingOrderWorksUntilCancelled) {
    Fixture f;
    // 500 is fifty ticks under the best bid, so the buy meets no ask and rests.
    double below = f.market.market(0).bids[0].price - 500;
    auto placed = f.book.place(f.order(true, below, 3), f.market, 20250102, 93000);
    ASSERT_EQ(f.kinds(placed), (std::vector<OrderEventKind>{OrderEventKind::Received}));
    ASSERT_EQ(f.book.orders().size(), 1u);
    auto cancelled = f.book.cancel(placed[0].order.orderNo);
    ASSERT_EQ(f.kinds(cancelled), (std::vector<OrderEventKind>{OrderEventKind::Reduced}));
    // Reduced carries the quantity taken away, here all 3 lots as none had filled.
    EXPECT_EQ(cancelled[0].quantity, 3u);
    EXPECT_TRUE(f.book.orders().empty());
    // An unknown number still yields one event, which carries the error.
    EXPECT_EQ(f.book.cancel("nope")[0].error, kErrorNoSuchOrder);
}

TEST(AccountBook, FillAndKillLosesItsRestAtOnce) {
    Fixture f;
    const auto &m = f.market.market(0);
    const uint32_t atBest = m.asks[0].quantity;
    // The limit is the best ask, so only that level can fill. With 4 lots there, 9 are ordered, 4
    // trade and the other 5 come back as Reduced.
    auto partly =
        f.book.place(f.order(true, m.asks[0].price, atBest + 5, "V(2,2025-01-02)"), f.market, 20250102, 93000);
    ASSERT_EQ(f.kinds(partly),
              (std::vector<OrderEventKind>{OrderEventKind::Received, OrderEventKind::Traded, OrderEventKind::Reduced}));
    EXPECT_EQ(partly[2].quantity, 5u);
    // With nothing to match, the same condition goes straight from Received to Reduced.
    auto resting = f.book.place(f.order(true, m.bids[0].price - 500, 2, "V(2,2025-01-02)"), f.market, 20250102, 93000);
    EXPECT_EQ(f.kinds(resting), (std::vector<OrderEventKind>{OrderEventKind::Received, OrderEventKind::Reduced}));
    // Only the first number of the condition differs from the order before, and it decides whether
    // the rest stays in the book.
    auto today = f.book.place(f.order(true, m.bids[0].price - 500, 2, "V(1,2025-01-02)"), f.market, 20250102, 93000);
    EXPECT_EQ(f.kinds(today), (std::vector<OrderEventKind>{OrderEventKind::Received}));
    EXPECT_EQ(f.book.orders().size(), 1u) << "only the order of the day rests";
}

TEST(AccountBook, InactiveOrdersDoNotFillAndWaitingConditionsTrigger) {
    Fixture f;
    double last = f.market.market(0).last;
    // Buy when the last price reaches last + 1000: waits.
    char condition[64];
    // With a last price of 68500 the condition reads "I(1,69500)".
    std::snprintf(condition, sizeof condition, "I(1,%.0f)", last + 1000);
    // The limit lies well above the market, so it is the waiting condition alone that holds back a
    // fill.
    auto placed = f.book.place(f.order(true, last + 2000, 1, condition), f.market, 20250102, 93000);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_TRUE(placed[0].order.waiting);
    // The market has not moved since the order was placed, so this pass triggers nothing.
    EXPECT_TRUE(f.book.onMarket(f.market, 20250102, 93001).empty());

    // setActive takes the order's id, whereas cancel takes its order number.
    auto off = f.book.setActive(placed[0].order.id, false, f.market, 20250102, 93002);
    ASSERT_EQ(f.kinds(off), (std::vector<OrderEventKind>{OrderEventKind::Deactivated}));
    EXPECT_FALSE(f.book.orders()[0].active);

    // Push the market up until the trigger is met; an inactive order still does nothing.
    for (int i = 0; i < 5000 && f.market.market(0).last < last + 1000; ++i)
        f.market.stepProduct(0, 93003);
    // Without this the next check would prove nothing: no events would also be right for a trigger
    // not yet reached.
    ASSERT_GE(f.market.market(0).last, last + 1000) << "the walk should reach the trigger";
    EXPECT_TRUE(f.book.onMarket(f.market, 20250102, 93004).empty());
    f.book.setActive(placed[0].order.id, true, f.market, 20250102, 93005);
    // The price already meets the trigger, so the first pass after reactivation reports it. Only
    // the first event is checked, as others may follow.
    auto later = f.book.onMarket(f.market, 20250102, 93006);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later[0].kind, OrderEventKind::Triggered);
}

TEST(AccountBook, RejectsWhatItCannotAccept) {
    Fixture f;
    // Each case spoils one field of an otherwise plain order, so the expected error can have only
    // one cause.
    struct Case {
        NewOrder order;
        uint16_t error;
    };
    NewOrder unknown = f.order(true, 1, 1);
    unknown.code = "XX";
    NewOrder replaces = f.order(true, 1, 1);
    replaces.replacesOrderNo = "123";
    const Case cases[] = {{unknown, kErrorUnknownProduct},
                          {f.order(true, 1, 0), kErrorBadQuantity},
                          {f.order(true, 0, 1), kErrorBadPrice},
                          {replaces, kErrorNoSuchOrder}};
    for (const auto &c : cases) {
        auto events = f.book.place(c.order, f.market, 20250102, 93000);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, OrderEventKind::Rejected);
        EXPECT_EQ(events[0].error, c.error);
    }
    // A rejected order must leave nothing working in the book.
    EXPECT_TRUE(f.book.orders().empty());
}

// A closing order may close what the position holds, less what working closing orders on that
// side already claim; a modification does not count the order it replaces.
TEST(AccountBook, RefusesAClosingOrderLargerThanThePosition) {
    Fixture f;
    // Two long lots are what the closing orders below draw on.
    f.book.addPreviousPosition("CU2503", true, 2, 68400);
    // Sells with `open` off, so the order closes long lots; a non-empty `replaces` makes it a
    // modification.
    auto closing = [&](uint32_t qty, double price, std::string replaces = {}) {
        NewOrder o = f.order(false, price, qty);
        o.open = false;
        o.replacesOrderNo = std::move(replaces);
        return f.book.place(o, f.market, 20250102, 93000);
    };
    // A sell above the best ask does not fill, so its claim on the position stays in force.
    const double above = f.market.market(0).asks[0].price + 500; // rests
    auto over = closing(3, above);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].kind, OrderEventKind::Rejected);
    EXPECT_EQ(over[0].error, kErrorOverClose);
    auto resting = closing(2, above);
    ASSERT_EQ(resting[0].kind, OrderEventKind::Received);
    // 2 held less 2 claimed leaves 0, so even one lot is too many.
    EXPECT_EQ(closing(1, above)[0].error, kErrorOverClose) << "the working close claims both lots";
    // Leaving out the replaced order's claim frees both lots again, so 2 fit. Were it counted,
    // this would fail like the order before.
    auto modified = closing(2, above + 10, resting[0].order.orderNo);
    // Looks at the last event, since events about the replaced order may come first.
    EXPECT_EQ(modified.back().kind, OrderEventKind::Received);
    // The new order has taken the old one's place rather than joining it.
    EXPECT_EQ(f.book.orders().size(), 1u);
}
