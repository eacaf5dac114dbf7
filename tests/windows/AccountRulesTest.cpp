// The account window's figures and the summary pages' rules without widgets: money texts, the
// risk background, the balance and cash rows, enhanced-stop descriptions, which orders the page
// commands reach, the buttons they enable, Close Position's hand-over and the pane sizes of
// state tag 500.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/windows/account/AccountRules.h"
#include "Quorvex/windows/grid/GridFocus.h"
#include "platform/core/Utf16.h"

namespace {

TEST(AccountRules, MoneyIsGroupedInThreesWithTwoDecimals) {
    const struct {
        double value;
        const char16_t *text;
    } cases[] = {
        {1234567.891, u"1,234,567.89"},
        {-1234.5, u"-1,234.50"},
        {123.45, u"123.45"},
        {0.0, u"0.00"},
        // A negative amount keeps its sign even when it rounds to zero.
        {-0.004, u"-0.00"},
        {999.999, u"1,000.00"},
        {100000.0, u"100,000.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatMoney(c.value), c.text) << c.value;
}

TEST(AccountRules, MarginRiskAndTheBalanceBackground) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double maintenance;
        uint32_t flag;
        double margin, cash, closedPL, fee, limit;
        bool risk;
        uint32_t background;
    } cases[] = {
        // A maintenance margin of 0 never turns red, whatever the rest says.
        {0.0, 1, 500.0, -10.0, 0.0, 0.0, 0.1, true, kBalanceNormalColour},
        // The margin-call flag turns it red below the limit.
        {10.0, 1, 100.0, 1000.0, 0.0, 0.0, 0.5, false, kBalanceAtRiskColour},
        // Cash + closed P/L - fee below 0 is at risk; exactly 0 is not.
        {10.0, 0, 100.0, 50.0, 0.0, 60.0, 0.5, true, kBalanceAtRiskColour},
        {10.0, 0, 100.0, 50.0, 10.0, 60.0, 0.5, false, kBalanceNormalColour},
        // The ratio above and below the limit.
        {10.0, 0, 600.0, 1000.0, 0.0, 0.0, 0.5, true, kBalanceAtRiskColour},
        {10.0, 0, 400.0, 1000.0, 0.0, 0.0, 0.5, false, kBalanceNormalColour},
        // An unordered ratio counts as above.
        {10.0, 0, 400.0, 1000.0, 0.0, 0.0, nan, true, kBalanceAtRiskColour},
        // No margin is never at risk.
        {10.0, 0, 0.0, -5.0, 0.0, 0.0, 0.5, false, kBalanceNormalColour},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsMarginAtRisk(c.margin, c.cash, c.closedPL, c.fee, c.limit), c.risk) << c.margin << " " << c.cash;
        tagACCOUNTBLOCK account{};
        account.maintenanceMargin = c.maintenance;
        account.marginCallFlag = c.flag;
        account.initialMargin = c.margin;
        account.totalCash = c.cash;
        account.closedPL = c.closedPL;
        account.fee = c.fee;
        account.riskLimit = c.limit;
        EXPECT_EQ(BalanceBackground(account), c.background) << c.margin << " " << c.cash;
    }
}

TEST(AccountRules, BalanceRowsShowMoneyDashesAndTheUsageText) {
    tagACCOUNTBLOCK account{};
    account.buyingPower = 1234.5;
    account.totalCash = 100.0;
    account.usageLevel = 2;
    EXPECT_EQ(BalanceRowValue(account, 0).text, u"1,234.50");
    EXPECT_EQ(BalanceRowValue(account, 8).text, u"100.00");
    // A zero credit limit or maximum margin shows "-", as do the period and margin-class rows.
    for (int row : {7, 9, 10, 12})
        EXPECT_EQ(BalanceRowValue(account, row).text, u"-") << row;
    account.creditLimit = 5000.0;
    account.maxMargin = -1.0;
    EXPECT_EQ(BalanceRowValue(account, 9).text, u"5,000.00");
    EXPECT_EQ(BalanceRowValue(account, 10).text, u"-1.00");
    EXPECT_EQ(BalanceRowValue(account, 11).messageId, 8010u);
    account.usageLevel = 4;
    EXPECT_EQ(BalanceRowValue(account, 11).messageId, 0u);
    EXPECT_TRUE(BalanceRowValue(account, 11).text.empty());
    // Rows 2 to 6 and 10 are blue.
    std::vector<int> blue;
    for (int row = 0; row < kBalanceRows; ++row)
        if (kBalanceRowTable[row].blue)
            blue.push_back(row);
    EXPECT_EQ(blue, (std::vector<int>{2, 3, 4, 5, 6, 10}));
}

TEST(AccountRules, AdministrationDialogsNeedAnotherAccountAndAccountControl) {
    for (int row = 0; row < kBalanceRows; ++row) {
        const bool adminRow = row >= 8 && row <= 11;
        EXPECT_EQ(BalanceRowOpensAdminDialog(row, true, true), adminRow) << row;
        EXPECT_FALSE(BalanceRowOpensAdminDialog(row, false, true)) << row;
        EXPECT_FALSE(BalanceRowOpensAdminDialog(row, true, false)) << row;
    }
}

TEST(AccountRules, CashRowHasFixedTextsWhateverTheAccount) {
    tagACCOUNTBLOCK account{};
    account.cashBroughtForward = 1000.0;
    account.totalCash = 1500.25;
    const std::vector<std::u16string> expected = {
        u"RMB",          u"1,000.00 RMB", u"0.00 RMB", u"500.25 RMB",   u"0.00 RMB",
        u"1,500.25 RMB", u"0.00 RMB",     u"1.0000",   u"1,500.25 RMB",
    };
    EXPECT_EQ(CashRowTexts(account), expected);
    EXPECT_EQ(CashRowTexts(account).size(), static_cast<size_t>(kCashColumns));
}

TEST(AccountRules, EnhancedStopDescriptionAndShownPrice) {
    const struct {
        int side;
        bool trailing;
        double stop, chase, step;
        std::optional<double> last;
        uint32_t stringId;
        std::vector<double> args;
        double price; // shown price of an order at 50
    } cases[] = {
        // Sell, trailing: the market ran 5 above the chase value, two whole steps.
        {2, true, 100, 105, 2, 110.0, IDS_ESTOP_SELL_TRAILING, {104, 111, 4}, 54},
        {2, true, 100, 105, 2, 104.0, IDS_ESTOP_SELL_TRAILING, {100, 107, 0}, 50},
        // A step of 0 is not trailing.
        {2, true, 100, 105, 0, 110.0, IDS_ESTOP_SELL, {100}, 50},
        {2, false, 100, 105, 2, 110.0, IDS_ESTOP_SELL, {100}, 50},
        // Buy, trailing: the market fell 5 below the chase value.
        {1, true, 100, 95, 2, 90.0, IDS_ESTOP_BUY_TRAILING, {96, 89, 4}, 46},
        {1, true, 100, 95, 2, 96.0, IDS_ESTOP_BUY_TRAILING, {100, 93, 0}, 50},
        {1, false, 100, 95, 2, 90.0, IDS_ESTOP_BUY, {100}, 50},
        // A next chase value of 0 is described as a plain stop at the moved value.
        {2, true, 10, -2, 2, -5.0, IDS_ESTOP_SELL, {10}, 50},
        // An unknown product: no description, the price as it is; so for other sides.
        {2, true, 100, 105, 2, std::nullopt, 0, {}, 50},
        {3, true, 100, 105, 2, 110.0, 0, {}, 50},
    };
    for (const auto &c : cases) {
        const EnhancedStopText text = DescribeEnhancedStop(c.side, c.trailing, c.stop, c.chase, c.step, c.last, 50.0);
        EXPECT_EQ(text.stringId, c.stringId) << c.side << " " << c.chase;
        EXPECT_EQ(text.args, c.args) << c.side << " " << c.chase;
        EXPECT_DOUBLE_EQ(text.price, c.price) << c.side << " " << c.chase;
    }
}

TEST(AccountRules, ButtonStatesFollowTheFocusRowAndTheWholeList) {
    const std::vector<uint32_t> statuses = {0, 1, 2};
    const struct {
        int focusRow;
        OrderButtonStates states;
    } cases[] = {
        {1, {false, true, true, true}},  {2, {true, false, true, true}},   {3, {false, true, true, true}},
        {0, {false, false, true, true}}, {-1, {false, false, true, true}}, {4, {false, false, true, true}},
    };
    for (const auto &c : cases) {
        const OrderButtonStates s = OrderPageButtonStates(statuses, c.focusRow);
        EXPECT_EQ(s.activate, c.states.activate) << c.focusRow;
        EXPECT_EQ(s.inactivate, c.states.inactivate) << c.focusRow;
        EXPECT_EQ(s.activateAll, c.states.activateAll) << c.focusRow;
        EXPECT_EQ(s.inactivateAll, c.states.inactivateAll) << c.focusRow;
    }
    const OrderButtonStates allInactive = OrderPageButtonStates({1, 1}, 1);
    EXPECT_TRUE(allInactive.activateAll);
    EXPECT_FALSE(allInactive.inactivateAll);
    const OrderButtonStates none = OrderPageButtonStates({}, 0);
    EXPECT_FALSE(none.activateAll || none.inactivateAll || none.activate || none.inactivate);
}

TEST(AccountRules, WhichOrdersTheCommandsReach) {
    // Delete takes the rows holding selected cells, whatever the focus row, in row order.
    EXPECT_EQ(DeleteTargets(3, {4, 2, 4}, 5), (std::vector<size_t>{1, 3}));
    // No focus row: the last order; Activate and Inactivate alike.
    EXPECT_EQ(DeleteTargets(0, {}, 5), (std::vector<size_t>{4}));
    EXPECT_EQ(SingleOrderTarget(0, 5), std::optional<size_t>(4));
    EXPECT_EQ(SingleOrderTarget(-1, 5), std::optional<size_t>(4));
    // A focus row past a list that shrank reaches nothing.
    EXPECT_TRUE(DeleteTargets(6, {6, 2}, 5).empty());
    EXPECT_EQ(SingleOrderTarget(6, 5), std::nullopt);
    // Selected rows past the list are dropped.
    EXPECT_EQ(DeleteTargets(1, {1, 9}, 5), (std::vector<size_t>{0}));
    EXPECT_TRUE(DeleteTargets(0, {}, 0).empty());
    EXPECT_EQ(SingleOrderTarget(0, 0), std::nullopt);
    EXPECT_EQ(SingleOrderTarget(2, 5), std::optional<size_t>(1));
    // Opening an order and the double click never take the last order for a missing focus row.
    EXPECT_EQ(EntryOfFocusRow(0, 5), std::nullopt);
}

TEST(AccountRules, ClosePositionHandsOverCodePriceQuantityAndSide) {
    tagPOSITIONRECORD position{};
    platform::copyField(position.code, u"SR2505");
    position.avgPrice = 5000.0;
    position.netQty = -3;
    auto args = ClosePositionFor(position);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->code, u"SR2505");
    EXPECT_EQ(args->price, 5000.0); // no market price yet
    EXPECT_EQ(args->quantity, 3u);
    EXPECT_EQ(args->closeByBuy, 1);
    position.marketPrice = 5010.0;
    position.netQty = 2;
    args = ClosePositionFor(position);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->price, 5010.0);
    EXPECT_EQ(args->quantity, 2u);
    EXPECT_EQ(args->closeByBuy, 0);
    position.netQty = 0;
    EXPECT_FALSE(ClosePositionFor(position));
}

TEST(AccountRules, PaneSizesAreTwelveLittleEndianBytes) {
    CTagValueStore store;
    WriteAccountPanes(store, AccountPanes{300, 200, 0x0102});
    const std::vector<uint8_t> blob(store.WriteBlob(), store.WriteBlob() + store.WriteSize());
    const std::vector<uint8_t> expected = {
        0xF4, 0x01, 0, 0, 12,   0, 0, 0, // tag 500, 12 bytes
        0x2C, 0x01, 0, 0, 0xC8, 0, 0, 0, 0x02, 0x01, 0, 0,
    };
    EXPECT_EQ(blob, expected);
    CTagValueStore read;
    read.SetReadBlob(blob.data(), blob.size());
    AccountPanes panes;
    ASSERT_TRUE(ReadAccountPanes(read, panes));
    EXPECT_EQ(panes.balanceHeight, 300);
    EXPECT_EQ(panes.leftWidth, 200);
    EXPECT_EQ(panes.orderSplit, 0x0102);
}

TEST(AccountRules, PaneSizesOfTheWrongLengthOrNegativeAreNotTaken) {
    const struct {
        std::vector<uint8_t> payload;
    } cases[] = {
        {{1, 0, 0, 0, 2, 0, 0, 0}},                         // 8 bytes
        {{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0}},          // 13 bytes
        {{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}}, // a width of -1
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> blob = {0xF4, 0x01, 0, 0, static_cast<uint8_t>(c.payload.size()), 0, 0, 0};
        blob.insert(blob.end(), c.payload.begin(), c.payload.end());
        CTagValueStore read;
        read.SetReadBlob(blob.data(), blob.size());
        AccountPanes panes{7, 7, 7};
        EXPECT_FALSE(ReadAccountPanes(read, panes)) << c.payload.size();
        EXPECT_EQ(panes.leftWidth, 7);
    }
}

} // namespace
