/*
 * Holds the account windows' rules as functions on plain values, without widgets: money texts, the
 * margin warning, the balance rows, enhanced-stop texts, the orders a button acts on and the saved
 * pane sizes. Most of the money texts go through FormatMoney. The order functions share one
 * convention: grid rows count from 1, entries from 0, and a focus row of 0 or less means no order
 * row has the focus.
 */
#include "Quorvex/windows/account/AccountRules.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "Quorvex/shell/core/TagValueStore.h"
#include "platform/core/ByteReader.h"
#include "platform/core/Utf16.h"

namespace {

// Widens byte by byte, which holds for ASCII such as the digits, commas and signs FormatMoney
// passes.
std::u16string widen(const std::string &text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string rmb(double amount) {
    return FormatMoney(amount) + u" RMB";
}

} // namespace

std::u16string FormatMoney(double x) {
    // The largest double has 309 integer digits; with the point, two decimals and the terminator
    // that is 313 characters, so nothing is cut off.
    char buffer[400];
    // The sign is left out until the end, as grouping would count it as a digit and turn -123 into
    // "-,123.00".
    std::snprintf(buffer, sizeof buffer, "%0.2f", std::fabs(x));
    std::string digits(buffer);
    const size_t point = digits.find('.');
    const size_t integerEnd = point == std::string::npos ? digits.size() : point;
    std::string grouped;
    for (size_t i = 0; i < integerEnd; ++i) {
        // A comma goes in wherever a multiple of three integer digits is left: 1234567.5 has
        // seven, so commas come before index 1 and index 4, giving "1,234,567.50".
        if (i > 0 && (integerEnd - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    grouped += digits.substr(integerEnd);
    return widen(x < 0.0 ? "-" + grouped : grouped);
}

// Compares the margin with the cash left after closed profit and fee. Margin 500, cash 1000,
// closedPL 100 and fee 100 leave 1000, a ratio of 0.5: at risk with limit 0.4, not with 0.8. A
// negative remainder is at risk whatever the limit; a zero one is not, and returns before the
// division.
bool IsMarginAtRisk(double margin, double cash, double closedPL, double fee, double limit) {
    if (margin == 0.0)
        return false;
    const double d = cash + closedPL - fee;
    if (d < 0.0)
        return true;
    if (d == 0.0)
        return false;
    // Written as a negation so that a NaN ratio or limit counts as at risk.
    return !(margin / d <= limit);
}

uint32_t BalanceBackground(const tagACCOUNTBLOCK &a) {
    const bool atRisk =
        a.marginCallFlag == 1 || IsMarginAtRisk(a.initialMargin, a.totalCash, a.closedPL, a.fee, a.riskLimit);
    // A maintenance margin of 0 keeps the normal colour even when marginCallFlag is 1.
    return a.maintenanceMargin > 0.0 && atRisk ? kBalanceAtRiskColour : kBalanceNormalColour;
}

// The position in the table is the row number BalanceRowValue is given. Dash and UsageLevel rows
// have a null figure, so only the two money kinds may read through it.
const tagBALANCEROW kBalanceRowTable[kBalanceRows] = {
    {BalanceValue::Money, &tagACCOUNTBLOCK::buyingPower, false},
    {BalanceValue::Money, &tagACCOUNTBLOCK::netAssetValue, false},
    {BalanceValue::Money, &tagACCOUNTBLOCK::marginCall, true},
    {BalanceValue::Money, &tagACCOUNTBLOCK::commodityPL, true},
    {BalanceValue::Money, &tagACCOUNTBLOCK::initialMargin, true},
    {BalanceValue::Money, &tagACCOUNTBLOCK::maintenanceMargin, true},
    {BalanceValue::Money, &tagACCOUNTBLOCK::fee, true},
    {BalanceValue::Dash, nullptr, false},
    {BalanceValue::Money, &tagACCOUNTBLOCK::totalCash, false},
    {BalanceValue::MoneyOrDash, &tagACCOUNTBLOCK::creditLimit, false},
    {BalanceValue::MoneyOrDash, &tagACCOUNTBLOCK::maxMargin, true},
    {BalanceValue::UsageLevel, nullptr, false},
    {BalanceValue::Dash, nullptr, false},
};

BalanceCell BalanceRowValue(const tagACCOUNTBLOCK &account, int row) {
    if (row < 0 || row >= kBalanceRows)
        return {};
    const tagBALANCEROW &r = kBalanceRowTable[row];
    switch (r.kind) {
    case BalanceValue::Money:
        return {FormatMoney(account.*r.figure)};
    case BalanceValue::MoneyOrDash:
        return {account.*r.figure == 0.0 ? u"-" : FormatMoney(account.*r.figure)};
    case BalanceValue::Dash:
        return {u"-"};
    case BalanceValue::UsageLevel:
        if (account.usageLevel <= 3)
            return {{}, kUsageLevelTextBase + account.usageLevel};
        return {};
    }
    return {};
}

bool BalanceRowOpensAdminDialog(int row, bool viewsOtherAccount, bool holdsAccountControl) {
    return row >= kFirstAdminRow && row <= kLastAdminRow && viewsOtherAccount && holdsAccountControl;
}

std::vector<std::u16string> CashRowTexts(const tagACCOUNTBLOCK &a) {
    // With cashBroughtForward 1000 and totalCash 1250.5, the second text is "1,000.00 RMB", the
    // fourth "250.50 RMB", and the sixth and ninth "1,250.50 RMB"; the others are fixed.
    return {u"RMB",          rmb(a.cashBroughtForward), u"0.00 RMB", rmb(a.totalCash - a.cashBroughtForward),
            u"0.00 RMB",     rmb(a.totalCash),          u"0.00 RMB", u"1.0000",
            rmb(a.totalCash)};
}

// A sell with stop 100, chase 110, step 5, last 122 and price 99 has run 12, so n is 2 and c is
// 10. The stop becomes 110, the next chase value 125 and the price 109. A buy mirrors this
// downwards. Without a last price, or with another side, only the unchanged price is set.
EnhancedStopText DescribeEnhancedStop(int side, bool trailing, double stop, double chase, double step,
                                      std::optional<double> last, double price) {
    EnhancedStopText out;
    out.price = price;
    if (!last || (side != 1 && side != 2))
        return out;
    const bool sell = side == 2;
    const uint32_t plain = sell ? IDS_ESTOP_SELL : IDS_ESTOP_BUY;
    // A zero step is treated as not trailing, which also keeps it out of the division below.
    if (!trailing || step == 0.0) {
        out.stringId = plain;
        out.args = {stop};
        return out;
    }
    // How far the market ran past the chase value, in whole steps (a sell's stop follows a rise,
    // a buy's a fall).
    const double run = sell ? *last - chase : chase - *last;
    // Part steps do not count, and a market that has not passed the chase value gives 0, leaving
    // the stop where it was.
    const double n = run > 0.0 ? std::trunc(run / step) : 0.0;
    const double c = n * step;
    const double dir = sell ? 1.0 : -1.0;
    const double a = stop + dir * c;
    const double b = chase + dir * (n + 1.0) * step;
    out.price = price + dir * c;
    // A buy's next chase value can come to exactly 0, as with chase 10, step 5 and n 1; the plain
    // text then shows the moved stop alone.
    if (b != 0.0) {
        out.stringId = sell ? IDS_ESTOP_SELL_TRAILING : IDS_ESTOP_BUY_TRAILING;
        out.args = {a, b, c};
    } else {
        out.stringId = plain;
        out.args = {a};
    }
    return out;
}

// With three orders, row 2 gives entry 1, no focus gives the last entry, 2, and row 4 gives
// nothing.
std::optional<size_t> SingleOrderTarget(int focusRow, size_t orderCount) {
    if (orderCount == 0)
        return std::nullopt;
    if (focusRow <= 0)
        return orderCount - 1;
    if (static_cast<size_t>(focusRow) > orderCount)
        return std::nullopt;
    return static_cast<size_t>(focusRow - 1);
}

OrderButtonStates OrderPageButtonStates(const std::vector<uint32_t> &statuses, int focusRow) {
    OrderButtonStates states;
    for (uint32_t status : statuses) {
        // One matching order is enough for each of the "all" buttons, so a mixed list enables
        // both. The single buttons need a focused order and do not fall back to the last one.
        states.activateAll |= status == kOrderInactive;
        states.inactivateAll |= status != kOrderInactive;
    }
    if (focusRow > 0 && static_cast<size_t>(focusRow) <= statuses.size()) {
        const bool inactive = statuses[static_cast<size_t>(focusRow - 1)] == kOrderInactive;
        states.activate = inactive;
        states.inactivate = !inactive;
    }
    return states;
}

std::vector<size_t> DeleteTargets(int focusRow, const std::vector<int> &selectedRows, size_t orderCount) {
    if (focusRow > 0 && static_cast<size_t>(focusRow) > orderCount)
        return {};
    if (focusRow <= 0) {
        if (orderCount == 0)
            return {};
        return {orderCount - 1};
    }
    // The set drops duplicates and sorts: selected rows 3, 1, 3 and 0 of three orders give entries
    // 0 and 2. The focused row is included only if it is also selected.
    std::set<size_t> entries;
    for (int row : selectedRows)
        if (row > 0 && static_cast<size_t>(row) <= orderCount)
            entries.insert(static_cast<size_t>(row - 1));
    return {entries.begin(), entries.end()};
}

std::optional<ClosePositionArgs> ClosePositionFor(const tagPOSITIONRECORD &p) {
    if (p.netQty == 0)
        return std::nullopt;
    ClosePositionArgs args;
    args.code = platform::fieldView(p.code);
    args.price = p.marketPrice == 0.0 ? p.avgPrice : p.marketPrice;
    // Negated as unsigned, so -5 gives 5 and even the lowest 32-bit value has a defined result,
    // which signed negation would not.
    args.quantity = p.netQty < 0 ? 0u - static_cast<uint32_t>(p.netQty) : static_cast<uint32_t>(p.netQty);
    args.closeByBuy = p.netQty < 0 ? 1 : 0;
    return args;
}

bool ReadAccountPanes(const CTagValueStore &store, AccountPanes &out) {
    uint8_t bytes[sizeof(AccountPanes)];
    // The size must match exactly, so adding a field to AccountPanes makes states saved before it
    // unreadable. `out` is written only after all checks have passed.
    if (store.Find(WST_ACCOUNT_PANES, bytes, sizeof bytes) != sizeof bytes)
        return false;
    platform::ByteReader reader(bytes, sizeof bytes);
    AccountPanes panes;
    if (!reader.i32(panes.balanceHeight) || !reader.i32(panes.leftWidth) || !reader.i32(panes.orderSplit))
        return false;
    if (panes.balanceHeight < 0 || panes.leftWidth < 0 || panes.orderSplit < 0)
        return false;
    out = panes;
    return true;
}

void WriteAccountPanes(CTagValueStore &store, const AccountPanes &panes) {
    uint8_t bytes[sizeof(AccountPanes)];
    size_t at = 0;
    for (int32_t value : {panes.balanceHeight, panes.leftWidth, panes.orderSplit})
        for (int shift = 0; shift < 32; shift += 8)
            bytes[at++] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift);
    store.Add(WST_ACCOUNT_PANES, bytes, sizeof bytes);
}
