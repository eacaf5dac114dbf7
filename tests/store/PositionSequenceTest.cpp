// Positions after closing trades, against figures worked out by hand: the demo's long 2 CU2503
// closed by a sell of 5 (the over-close a broker should refuse) and then bought back in two
// opening buys; a same-day open then close; a previous-day position closed in two parts.
//
// Where the rules give a plainly wrong result the store departs from them: a close beyond what
// its record holds closes that and opens the rest on the other side (a record never goes past
// flat), and a record's average price is that of its lots still open, first in first out (never
// a price outside every fill). The profit figures, the margin and the summary follow from that.
#include "OrderFixtures.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace {

class PositionSequence : public ::testing::Test {
protected:
    Harness h;
    CTradingDataStore &s = h.store;

    void SetUp() override {
        auto table = validProductEntry(u"CU2503", u"SHFE", 3);
        s.ApplyValidProducts(table.data(), table.size(), 1);
        // Margin by amount at 10 %, multiplier 5, no fees.
        auto body = reqexParams({{"CU2503", 5, 0, 0.1, 0, 0}});
        ASSERT_EQ(s.ApplyReqexParams(body.data(), body.size()), 1);
    }
    void previousDay(uint32_t quantity, double price, char side) {
        auto list = orderList({}, {{"CU2503", {}, {{price, quantity, side, 1}}, {}}});
        ASSERT_EQ(s.ApplyOrderParts(list.data(), list.size()), 1);
        h.mainFrame.runPosted();
    }
    // An order accepted and filled at once, as the broker pushes it.
    void fill(uint32_t buy, uint32_t openFlag, uint32_t quantity, double price, const std::string &time) {
        Push o;
        o.id = guidText(++orders_);
        o.orderNo = "N" + std::to_string(orders_);
        o.code = "CU2503";
        o.buy = buy;
        o.openFlag = openFlag;
        o.quantity = quantity;
        o.price = price;
        o.time = time;
        auto body = orderPush(o);
        s.ApplyOrderReceived(body.data(), body.size());
        o.tradeNo = "T" + std::to_string(orders_);
        body = orderPush(o);
        s.ApplyTrade(body.data(), body.size());
    }
    void market(double last) { s.ApplyQuote(quote(u"CU2503", last, 1, 1, 1, 3)); }
    const tagPOSITIONRECORD &record(uint32_t side) {
        for (const auto &r : s.positions)
            if (r->side == side)
                return *r;
        throw std::logic_error("no record");
    }
    struct Summary {
        uint32_t side, total, today, previous;
        bool operator==(const Summary &) const = default;
    };
    std::vector<Summary> summary() {
        std::lock_guard<std::recursive_mutex> g(s.StoreLock());
        std::vector<Summary> rows;
        for (uint32_t i = 0; i < s.positionSummaryCount; ++i) {
            const auto &r = s.positionSummary[i];
            rows.push_back({r.side, r.total, r.today, r.previous});
        }
        return rows;
    }
    uint8_t orders_ = 0;
};

TEST_F(PositionSequence, OverCloseThenTwoOpeningBuys) {
    previousDay(2, 68400, '0');
    market(68800);
    EXPECT_EQ(summary(), (std::vector<Summary>{{1, 0, 0, 2}})) << "the day's total counts trades";

    // Sell 5 closing against long 2: 2 closed at 68,500, 3 opened short at 68,500.
    fill(0, 0, 5, 68500, "09:01:00");
    EXPECT_EQ(record(1).netQty, 0);
    EXPECT_EQ(record(1).daySellQty, -2);
    EXPECT_EQ(record(0).netQty, -3);
    EXPECT_EQ(record(0).daySellQty, -3);
    EXPECT_DOUBLE_EQ(record(0).avgPrice, 68500.0);
    EXPECT_EQ(s.CountPositionRows(), 1u) << "one row: short 3";

    fill(1, 1, 2, 68600, "09:02:00");
    fill(1, 1, 3, 68700, "09:03:00");
    const tagPOSITIONRECORD &held = record(1), &sold = record(0);
    // Long: previous 2 at 68,400, sold 2 at 68,500, bought 5 at (2 x 68,600 + 3 x 68,700) / 5.
    EXPECT_EQ(held.prevQty, 2);
    EXPECT_EQ(held.daySellQty, -2);
    EXPECT_EQ(held.dayBuyQty, 5);
    EXPECT_DOUBLE_EQ(held.dayBuyPrice, 68660.0);
    EXPECT_EQ(held.netQty, 5);
    EXPECT_DOUBLE_EQ(held.openCost, 343300.0); // 2 x 68,600 + 3 x 68,700
    EXPECT_DOUBLE_EQ(held.avgPrice, 68660.0);
    // Total = 5 x 68,800 + 2 x 68,500 - 2 x 68,400 - 5 x 68,660 = 900; Closed = 2 x (68,500 - 68,660).
    EXPECT_DOUBLE_EQ(held.profitLoss, 900.0 * 5);
    EXPECT_DOUBLE_EQ(held.closedProfit, -320.0 * 5);
    // Short: sold 3 at 68,500. Total = 3 x 68,500 - 3 x 68,800 = -900; Closed = 0.
    EXPECT_EQ(sold.netQty, -3);
    EXPECT_DOUBLE_EQ(sold.avgPrice, 68500.0);
    EXPECT_DOUBLE_EQ(sold.profitLoss, -900.0 * 5);
    EXPECT_DOUBLE_EQ(sold.closedProfit, 0.0);
    EXPECT_DOUBLE_EQ(s.account.commodityPL, 0.0);
    EXPECT_DOUBLE_EQ(s.account.closedPL, -1600.0);
    // Margin of what is open: (343,300 + 205,500) x 0.1 x 5.
    EXPECT_DOUBLE_EQ(s.account.initialMargin, 274400.0);
    // The closing sell took the 2 held and opened short 3; the buys opened long 5.
    EXPECT_EQ(summary(), (std::vector<Summary>{{1, 7, 5, 0}, {0, 3, 3, 0}}));
    EXPECT_EQ(s.CountPositionRows(), 2u);
}

TEST_F(PositionSequence, SameDayOpenThenCloseLeavesNothingHeld) {
    fill(1, 1, 3, 68600, "09:01:00");
    fill(0, 0, 3, 68700, "09:02:00");
    market(68800);
    const tagPOSITIONRECORD &r = record(1);
    EXPECT_EQ(r.netQty, 0);
    EXPECT_DOUBLE_EQ(r.openCost, 0.0);
    EXPECT_DOUBLE_EQ(r.avgPrice, 0.0);
    // Total = 0 x 68,800 + 3 x 68,700 - 3 x 68,600 = 300 = Closed.
    EXPECT_DOUBLE_EQ(r.profitLoss, 300.0 * 5);
    EXPECT_DOUBLE_EQ(r.closedProfit, 300.0 * 5);
    EXPECT_DOUBLE_EQ(s.account.initialMargin, 0.0);
    EXPECT_EQ(s.CountPositionRows(), 0u) << "a flat product is not shown as held";
    EXPECT_EQ(summary(), (std::vector<Summary>{{1, 6, 0, 0}}));
}

TEST_F(PositionSequence, PreviousDayPositionClosedInTwoParts) {
    previousDay(4, 68400, '0');
    market(68800);
    fill(0, 0, 1, 68500, "09:01:00");
    // Long 3 left, all of the previous day's lots at 68,400 (the rules' average, (4 x 68,400 -
    // 68,500) / 3 = 68,366.67, is below every fill).
    EXPECT_EQ(record(1).netQty, 3);
    EXPECT_DOUBLE_EQ(record(1).avgPrice, 68400.0);
    EXPECT_DOUBLE_EQ(s.account.initialMargin, 3 * 68400.0 * 0.1 * 5);
    EXPECT_EQ(summary(), (std::vector<Summary>{{1, 1, 0, 3}}));

    fill(0, 0, 3, 68700, "09:02:00");
    const tagPOSITIONRECORD &r = record(1);
    EXPECT_EQ(r.netQty, 0);
    EXPECT_EQ(r.daySellQty, -4);
    EXPECT_DOUBLE_EQ(r.daySellPrice, 68650.0); // (68,500 + 3 x 68,700) / 4
    // Closed = (4 - 0) x (68,650 - 68,400) = 1,000 = Total.
    EXPECT_DOUBLE_EQ(r.closedProfit, 1000.0 * 5);
    EXPECT_DOUBLE_EQ(r.profitLoss, 1000.0 * 5);
    EXPECT_DOUBLE_EQ(s.account.initialMargin, 0.0);
    EXPECT_EQ(s.CountPositionRows(), 0u);
    EXPECT_EQ(summary(), (std::vector<Summary>{{1, 4, 0, 0}}));
}

} // namespace
