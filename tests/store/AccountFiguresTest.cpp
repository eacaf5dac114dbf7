// Positions, open cost, the position summary and the account recalculation, with the worked
// figures: 470/190, 13/7, 6,000, maintenance 0.5, 100.0, 105 and the summary 7 -> (0, 6).
#include "OrderFixtures.h"

#include <gtest/gtest.h>

using namespace storetest;
using platform::fieldView;

namespace {

// Loads products, parameters, orders, previous positions and trades into a store and checks the
// money figures it derives from them. Tests usually call params() first, then load(), which
// applies an order list and runs the posted work; a quote then moves the market price where profit
// matters. Side 1 is the long record and side 0 the short one, while in the list data '0' marks a
// buy or an opening and '1' a sell or a closing. The last test pushes trades one by one and
// compares the kept summary with a full rebuild.
class AccountFigures : public ::testing::Test {
protected:
    Harness h;
    CTradingDataStore &s = h.store;

    void SetUp() override {
        auto table = validProductEntry(u"IF01", u"CFE", 2);
        s.ApplyValidProducts(table.data(), table.size(), 1);
    }
    void params(const Param &p) {
        auto body = reqexParams({p});
        ASSERT_EQ(s.ApplyReqexParams(body.data(), body.size()), 1);
    }
    // The posted work has to run before the checks, since part of what the list triggers is handed
    // to the GUI thread.
    void load(const ListHeader &head, const ListGroupSpec &group) {
        auto list = orderList(head, {group});
        ASSERT_EQ(s.ApplyOrderParts(list.data(), list.size()), 1);
        h.mainFrame.runPosted();
    }
    // Returns the first record of that side whatever its product, so it suits tests that load a
    // single code. A missing record throws, which fails the test instead of handing back a bad
    // reference.
    const tagPOSITIONRECORD &record(uint32_t side) {
        for (const auto &r : s.positions)
            if (r->side == side)
                return *r;
        throw std::logic_error("no record");
    }
    static ListTrade trade(char side, char open, uint32_t q, double price, const std::string &number,
                           const std::string &time = "09:00:00") {
        ListTrade t;
        t.side = side;
        t.open = open;
        t.quantity = q;
        t.price = price;
        t.tradeNo = number;
        t.time = time;
        return t;
    }
};

TEST_F(AccountFigures, LongRecordProfitAndClosedProfit) {
    params({"IF01", 10, 1, 0, 0, 0});
    load({}, {"IF01", {}, {{100.0, 10, '0', 1}}, {trade('0', '0', 5, 101, "T1"), trade('1', '1', 8, 103, "T2")}});
    s.ApplyQuote(quote(u"IF01", 104, 0));
    const tagPOSITIONRECORD &r = record(1);
    EXPECT_EQ(r.prevQty, 10);
    EXPECT_EQ(r.dayBuyQty, 5);
    EXPECT_EQ(r.daySellQty, -8);
    // Each lot is valued against the market of 104: previous 10 x 4 = 40, bought 5 x 3 = 15, sold
    // 8 x -1 = -8. That makes 47, times the multiplier of 10.
    EXPECT_DOUBLE_EQ(r.profitLoss, 470.0);
    // The closing sell of 8 at 103 uses the day's 5 lots first, 5 x 2 = 10, then 3 previous lots,
    // 3 x 3 = 9. That makes 19, times 10; taking previous lots first would give 240.
    EXPECT_DOUBLE_EQ(r.closedProfit, 190.0);
    EXPECT_DOUBLE_EQ(r.profitLossBase, 470.0);
    EXPECT_DOUBLE_EQ(s.account.commodityPL, 470.0);
    EXPECT_DOUBLE_EQ(s.account.closedPL, 190.0);
}

TEST_F(AccountFigures, ShortRecordProfitAndClosedProfit) {
    params({"IF01", 1, 1, 0, 0, 0});
    load({}, {"IF01", {}, {{50.0, 4, '1', 1}}, {trade('1', '0', 2, 52, "T1"), trade('0', '1', 3, 49, "T2")}});
    s.ApplyQuote(quote(u"IF01", 48, 0));
    const tagPOSITIONRECORD &r = record(0);
    // Mirrored for a short at a market of 48: 4 x 2 = 8, plus 2 x 4 = 8, less 3 x 1 = 3 for the
    // lots bought back at 49.
    EXPECT_DOUBLE_EQ(r.profitLoss, 13.0);
    // The day's 2 lots are closed first, 2 x (52 - 49) = 6, then one previous lot, 50 - 49 = 1.
    EXPECT_DOUBLE_EQ(r.closedProfit, 7.0);
}

TEST_F(AccountFigures, BeforeTradingOnlyTheClosedProfitCounts) {
    params({"IF01", 10, 1, 0, 0, 0});
    load({}, {"IF01", {}, {{100.0, 10, '0', 1}}, {trade('0', '0', 5, 101, "T1"), trade('1', '1', 8, 103, "T2")}});
    // Same position and price as in the long test; only the extra quote arguments differ, and the
    // profit falls from 470 to the closed 190.
    s.ApplyQuote(quote(u"IF01", 104, 0, 1, 1, 0));
    EXPECT_DOUBLE_EQ(record(1).profitLoss, 190.0);
}

TEST_F(AccountFigures, QuoteForAProductWithoutRecordStillPricesItsPositions) {
    params({"ZZ01", 1, 1, 0, 0, 0});
    load({}, {"ZZ01", {}, {{10.0, 1, '0', 1}}, {}});
    h.rec.clear();
    s.ApplyQuote(quote(u"ZZ01", 12, 0));
    EXPECT_EQ(s.positions[0]->marketPrice, 12.0);
    // An exact list: the quote refreshes the balance and the positions once each, in that order,
    // and notifies nothing else.
    EXPECT_EQ(h.rec.lines(), (std::vector<std::string>{"balance", "positions"}));
}

TEST_F(AccountFigures, OpeningOrderAddsItsMarginAndMaintenanceFollowsTheMode) {
    params({"IF01", 10, 0, 0.1, 0, 0});
    ListHeader head;
    head.maintenanceValue = 0.5;
    ListOrder o;
    o.guidLast = 1;
    o.price = 2000;
    o.quantity = 3;
    o.open = '0';
    load(head, {"IF01", {o}, {}, {}});
    // Margin by value, as the flag before the rate is 0: 3 lots x 2,000 x multiplier 10 x 0.1.
    EXPECT_DOUBLE_EQ(s.account.initialMargin, 6000.0);
    // In this mode the maintenance value is a share of the initial margin, 6,000 x 0.5. In mode 1,
    // set below, the same 0.5 is taken as the amount itself.
    EXPECT_DOUBLE_EQ(s.account.maintenanceMargin, 3000.0);
    EXPECT_DOUBLE_EQ(s.SumOrderAmount(u"IF01", 1), 6000.0);
    EXPECT_DOUBLE_EQ(s.SumOrderAmount(u"IF01", 0), 0.0);
    {
        std::lock_guard<std::recursive_mutex> g(s.StoreLock());
        s.account.maintenanceMode = 1;
    }
    // The mode was written straight into the account, so nothing is recomputed until this call.
    s.RecalculateAccount();
    EXPECT_DOUBLE_EQ(s.account.maintenanceMargin, 0.5);
}

TEST_F(AccountFigures, FeesAndTheDerivedFigures) {
    params({"IF01", 10, 1, 2.0, 1, 0.5});
    ListHeader head;
    head.totalCash = 10000;
    head.creditLimit = 1000;
    ListOrder o;
    o.guidLast = 1;
    o.price = 100;
    o.quantity = 2;
    load(head, {"IF01", {o}, {}, {trade('0', '0', 3, 100, "T1")}});
    // Margin by lots: position 3 x 2.0 x 10 + order 2 x 2.0 x 10; fees by lots: (3 + 2) x 0.5 x 10.
    EXPECT_DOUBLE_EQ(s.account.initialMargin, 100.0);
    EXPECT_DOUBLE_EQ(s.account.fee, 25.0);
    // Cash plus profit less fees. Neither the credit limit nor the margin enters here; both count
    // in the buying power below. The profit stays symbolic, as it is not what this test pins down.
    EXPECT_DOUBLE_EQ(s.account.netAssetValue, 10000.0 + s.account.commodityPL - 25.0);
    EXPECT_DOUBLE_EQ(s.account.buyingPower, 1000.0 + 10000.0 + s.account.commodityPL - 100.0 - 25.0);
}

TEST_F(AccountFigures, FirstOpeningBuyMakesBothRecords) {
    tagTRADERECORD t = {};
    platform::copyField(t.code, u"IF01");
    // An opening fill creates the pair of records at once, the short one empty, so later closing
    // fills find their side in place.
    s.UpdatePosition(1, t, 4, 0, 99.0);
    ASSERT_EQ(s.positions.size(), 2u);
    EXPECT_EQ(s.positions[0]->side, 1u);
    EXPECT_EQ(s.positions[0]->dayBuyQty, 4);
    EXPECT_EQ(s.positions[0]->dayBuyPrice, 99.0);
    EXPECT_EQ(s.positions[0]->netQty, 4);
    EXPECT_EQ(s.positions[0]->fxRate, 1.0);
    EXPECT_EQ(s.positions[1]->side, 0u);
    EXPECT_EQ(s.positions[1]->netQty, 0);
    s.UpdatePosition(0, t, 0, 4, 90.0); // closes it flat
    // With no lots left the average price is reset to 0 and does not linger at 99.
    EXPECT_EQ(s.positions[0]->netQty, 0);
    EXPECT_EQ(s.positions[0]->avgPrice, 0.0);
    tagTRADERECORD other = {};
    platform::copyField(other.code, u"NONE");
    // A closing fill for a product without records is ignored and creates none.
    s.UpdatePosition(0, other, 0, 1, 1.0);
    EXPECT_EQ(s.positions.size(), 2u);
}

// The average price is that of the lots still open: 2 of the previous day's at 100.0, not the
// (500 - 330) / 2 = 85.0 below every fill that netting the day's sells would give.
TEST_F(AccountFigures, ClosingSellOnAPreviousPositionGivesTheAveragePrice) {
    load({}, {"IF01", {}, {{100.0, 5, '0', 1}}, {trade('1', '1', 3, 110, "T1")}});
    const tagPOSITIONRECORD &r = record(1);
    EXPECT_EQ(r.daySellQty, -3);
    EXPECT_DOUBLE_EQ(r.daySellPrice, 110.0);
    EXPECT_EQ(r.netQty, 2);
    EXPECT_DOUBLE_EQ(r.avgPrice, 100.0);
}

TEST_F(AccountFigures, OpenCostIsFirstInFirstOut) {
    load({}, {"IF01",
              {},
              {{100.0, 5, '0', 1}},
              {trade('0', '0', 2, 105, "T1", "09:01:00"), trade('1', '1', 6, 110, "T2", "09:02:00")}});
    // Here the oldest lots go first, unlike in the closed profit: the sell of 6 uses the 5
    // previous lots and one bought at 105, which leaves one lot at 105.
    EXPECT_DOUBLE_EQ(record(1).openCost, 105.0);
}

TEST_F(AccountFigures, SummaryClosingSellTakesTodayThenPrevious) {
    // The sell is listed before the buy but happened later, and the times decide. The buy makes
    // today 3; the sell of 7 takes those 3 and then 4 of the previous 10, leaving 6. In listed
    // order it would leave today 3 and previous 3.
    load({}, {"IF01",
              {},
              {{100.0, 10, '0', 1}},
              {trade('1', '1', 7, 103, "T2", "09:05:00"), trade('0', '0', 3, 101, "T1", "09:01:00")}});
    ASSERT_EQ(s.positionSummaryCount, 1u);
    const tagPOSITIONSUMMARYROW &row = s.positionSummary[0];
    EXPECT_EQ(row.side, 1u);
    EXPECT_EQ(row.total, 10u); // 3 opened, 7 closed
    EXPECT_EQ(row.today, 0u);
    EXPECT_EQ(row.previous, 6u);
}

TEST_F(AccountFigures, SummaryPreviousNeverWraps) {
    load({}, {"IF01", {}, {{100.0, 2, '0', 1}}, {trade('1', '1', 9, 103, "T2")}});
    // Nine lots closed against two held: the unsigned count stops at 0 and does not wrap to a huge
    // number.
    EXPECT_EQ(s.positionSummary[0].previous, 0u);
}

TEST_F(AccountFigures, SummaryShowsAHeldProductInNoGroup) {
    Buf codes(100);
    codes.text16(0, u"IF01");
    s.ApplyGroupProducts(u"G", 1, codes.data(), codes.size()); // room for two rows
    load({}, {"ZZ01", {}, {{1.0, 1, '0', 1}, {1.0, 1, '1', 1}}, {trade('0', '0', 1, 1, "A")}});
    // A second list adds to the first. ZZ01 long, ZZ01 short and YY01 long need three rows, one
    // more than the group made room for, so the table has to grow.
    auto list = orderList({}, {{"YY01", {}, {{1.0, 4, '0', 1}}, {}}});
    s.ApplyOrderParts(list.data(), list.size());
    h.mainFrame.runPosted();
    EXPECT_EQ(s.positionSummaryCount, 3u);
    EXPECT_EQ(fieldView(s.positionSummary[2].code), u"YY01");
}

TEST_F(AccountFigures, SummarySortReadsTheFlagTheOtherWay) {
    // One long lot and five short ones, so the previous quantity alone tells which row a sort put
    // first.
    load({}, {"IF01", {}, {{1.0, 1, '0', 1}, {1.0, 5, '1', 1}}, {}});
    ASSERT_EQ(s.positionSummaryCount, 2u);
    s.SortPositionSummary(4, 0); // numbers ascending with flag 0
    EXPECT_EQ(s.positionSummary[0].previous, 1u);
    s.SortPositionSummary(4, 1);
    EXPECT_EQ(s.positionSummary[0].previous, 5u);
    // A recalculation rebuilds the rows in their built order.
    s.RecalculateAccount();
    EXPECT_EQ(s.positionSummary[0].previous, 1u);
}

TEST_F(AccountFigures, PositionRowsListHeldSidesAndSidesWithOrders) {
    ListOrder o;
    o.guidLast = 1;
    o.quantity = 2;
    o.side = '1'; // a sell order: the short side is listed with net 0
    load({}, {"IF01", {o}, {{1.0, 3, '0', 1}}, {}});
    EXPECT_EQ(s.CountPositionRows(), 2u);
    // Held while the returned row pointer is read, since the row belongs to the store.
    std::lock_guard<std::recursive_mutex> g(s.StoreLock());
    EXPECT_EQ(s.GetPositionRow(1)->side, 0u);
    // Valid indexes are 0 and 1; one past the end gives null.
    EXPECT_EQ(s.GetPositionRow(2), nullptr);
}

TEST_F(AccountFigures, ParametersAreReplacedNotStacked) {
    params({"IF01", 10, 1, 0, 0, 0});
    params({"IF01", 20, 1, 0, 0, 0});
    ASSERT_EQ(s.productParams.size(), 1u);
    // The second reply for the same code overwrites the first, 10 becoming 20, so no lookup can
    // meet a stale entry.
    EXPECT_EQ(s.productParams[0]->multiplier, 20.0);
}

} // namespace

namespace {

// Copies the rows, code text included, under the store lock, so the result stays as it was when
// the summary is rebuilt in place.
std::vector<std::tuple<std::u16string, uint32_t, uint32_t, uint32_t, uint32_t>> rowsOf(CTradingDataStore &s) {
    std::vector<std::tuple<std::u16string, uint32_t, uint32_t, uint32_t, uint32_t>> rows;
    std::lock_guard<std::recursive_mutex> g(s.StoreLock());
    for (uint32_t i = 0; i < s.positionSummaryCount; ++i) {
        const tagPOSITIONSUMMARYROW &r = s.positionSummary[i];
        rows.emplace_back(std::u16string(platform::fieldView(r.code)), r.side, r.total, r.today, r.previous);
    }
    return rows;
}

TEST(PositionSummaryKeptUpToDate, PushedTradesGiveWhatAFullRebuildGives) {
    Harness h;
    CTradingDataStore &s = h.store;
    auto list = orderList({}, {{"A", {}, {{10.0, 6, '0', 1}}, {}}, {"B", {}, {{10.0, 2, '1', 1}}, {}}});
    s.ApplyOrderParts(list.data(), list.size());
    h.mainFrame.runPosted();
    // Deliberately out of order, with one time used twice, so a pushed trade often belongs before
    // trades already kept.
    const char *times[] = {"09:00:05", "09:00:01", "09:00:07", "09:00:07", "09:00:09", "09:00:02", "09:00:10"};
    for (int i = 0; i < 7; ++i) {
        Push o;
        o.id = guidText(static_cast<uint8_t>(i));
        o.quantity = 3 + i;
        // The remainders mix products, sides and opening with closing: even steps go to B and odd
        // ones to A, and steps 1 and 5 are closing buys.
        o.code = i % 2 ? "A" : "B";
        o.buy = i % 3 != 0;
        o.openFlag = i % 4 != 1;
        auto body = orderPush(o);
        s.ApplyOrderReceived(body.data(), body.size());
        Push t = o;
        // The trade shares its order's id but is smaller, for example 2 of 6 lots at step 3, so
        // the order stays partly filled.
        t.quantity = 2 + i % 3;
        t.tradeNo = "T" + std::to_string(i);
        t.time = times[i];
        body = orderPush(t);
        s.ApplyTrade(body.data(), body.size());
        // Taken before the rebuild, which overwrites the rows. As this happens after each push, a
        // difference is reported at the step that caused it.
        const auto kept = rowsOf(s);
        s.BuildPositionSummary();
        EXPECT_EQ(kept, rowsOf(s)) << i;
    }
    // Guards against a run in which both sides agree only because there are hardly any rows.
    EXPECT_GE(s.positionSummaryCount, 3u);
}

} // namespace
