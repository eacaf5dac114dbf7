// The account information window's figures and the account summary pages' rules, apart from
// their widgets: the money text, the margin-risk test and the balance rows, the cash row, the
// enhanced-stop description, which orders the page commands act on, the buttons they enable,
// the close-position hand-over and the window's pane sizes (state tag 500). No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quorvex/session/StoreRecords.h"

class CTagValueStore;

// "%0.2f" of |x| with "," between groups of three integer digits, "-" in front when x < 0.
std::u16string FormatMoney(double x);

// The margin-risk test: a margin of 0 is never at risk; otherwise cash + closed P/L - fee below
// 0 is, exactly 0 is not, and above 0 the margin's ratio to it is when it exceeds the limit (an
// unordered comparison, NaN, counts as exceeding).
bool IsMarginAtRisk(double margin, double cash, double closedPL, double fee, double limit);

// The balance grid's background: red when the maintenance margin is above 0 and either the
// margin-call flag is 1 or the account is at risk, otherwise white.
inline constexpr uint32_t kBalanceAtRiskColour = 0x0000FF;
inline constexpr uint32_t kBalanceNormalColour = 0xFFFFFF;
uint32_t BalanceBackground(const tagACCOUNTBLOCK &account);

// The 13 balance rows: captions 11700 + row, values by the row's kind.
inline constexpr int kBalanceRows = 13;
inline constexpr uint32_t kBalanceCaptionBase = 11700;
inline constexpr uint32_t kUsageLevelTextBase = 8008; // message-table texts 8008-8011
inline constexpr uint32_t kBalanceBlueText = 0xFF0000;
enum class BalanceValue : uint8_t { Money, MoneyOrDash, Dash, UsageLevel };
struct tagBALANCEROW {
    BalanceValue kind;
    double tagACCOUNTBLOCK::*figure; // null for the dash and usage rows
    bool blue;                       // blue text; otherwise the data text colour
};
extern const tagBALANCEROW kBalanceRowTable[kBalanceRows];

// A balance value: its text, or the message-table text that the widget loads (`messageId` not
// 0; a usage level outside 0-3 gives an empty text and no id).
struct BalanceCell {
    std::u16string text;
    uint32_t messageId = 0;
};
BalanceCell BalanceRowValue(const tagACCOUNTBLOCK &account, int row);

// Rows 8-11 (total cash, credit limit, max margin, ctrl level) open an administration dialog,
// but only for a user holding "Account Control" who views another account.
inline constexpr int kFirstAdminRow = 8;
inline constexpr int kLastAdminRow = 11;
bool BalanceRowOpensAdminDialog(int row, bool viewsOtherAccount, bool holdsAccountControl);

// The cash page's one data row, nine texts.
inline constexpr int kCashColumns = 9;
std::vector<std::u16string> CashRowTexts(const tagACCOUNTBLOCK &account);

// An enhanced-stop order's description and shown price. `side` 1 buy, 2 sell; a step of 0
// counts as not trailing; `last` is the product's last price, none when the product is unknown
// (then no description and the price unchanged). The description is the printf format
// `stringId` of the language module with `args` (one or three doubles); no id for other sides.
enum EnhancedStopString : uint32_t {
    IDS_ESTOP_BUY = 817,
    IDS_ESTOP_BUY_TRAILING = 818,
    IDS_ESTOP_SELL = 819,
    IDS_ESTOP_SELL_TRAILING = 820,
};
struct EnhancedStopText {
    uint32_t stringId = 0;
    std::vector<double> args;
    double price = 0.0;
};
EnhancedStopText DescribeEnhancedStop(int side, bool trailing, double stop, double chase, double step,
                                      std::optional<double> last, double price);

// Order statuses as the store sets them, shown as strings 788 + status: 0 working, 1 inactive,
// 2 waiting for its condition, 3 its condition met, 4 cancelled.
inline constexpr uint32_t kOrderInactive = 1;
inline constexpr uint32_t kLastOrderStatus = 4;
inline constexpr uint32_t kOrderStatusTextBase = 788;
// The string of an order's status; 0 (no text) for a status outside 0 to 4.
inline constexpr uint32_t OrderStatusTextId(uint32_t status) {
    return status <= kLastOrderStatus ? kOrderStatusTextBase + status : 0;
}

// The upper order page's buttons that follow the orders: Activate and Inactivate by the focus
// row's order, Activate All and Inactivate All by whether any order is inactive (status 1) or
// any is not. A focus row of 0 or less or past the list enables neither single button.
struct OrderButtonStates {
    bool activate = false;
    bool inactivate = false;
    bool activateAll = false;
    bool inactivateAll = false;
};
OrderButtonStates OrderPageButtonStates(const std::vector<uint32_t> &statuses, int focusRow);

// The order Activate and Inactivate act on: the focus row's entry, the last order for a focus
// row of 0 or less, none for a row past the list or an empty list.
std::optional<size_t> SingleOrderTarget(int focusRow, size_t orderCount);
// The orders Delete cancels, in row order: with a focus row of 1 or more, those of the data rows
// holding a selected cell (rows past the list dropped); with a focus row of 0 or less, the last
// order; nothing for a focus row past the list or an empty list.
std::vector<size_t> DeleteTargets(int focusRow, const std::vector<int> &selectedRows, size_t orderCount);

// What Close Position hands the close-position dialog; none (string 808) for a flat position.
inline constexpr uint32_t IDS_NO_POSITION_TO_CLOSE = 808;
struct ClosePositionArgs {
    std::u16string code;
    double price = 0.0;
    uint32_t quantity = 0;
    int closeByBuy = 0;
};
std::optional<ClosePositionArgs> ClosePositionFor(const tagPOSITIONRECORD &position);

// State tag 500: the balance pane's height, the left column's width and the order page's split.
struct AccountPanes {
    int32_t balanceHeight = 0;
    int32_t leftWidth = 0;
    int32_t orderSplit = 0;
};
static_assert(sizeof(AccountPanes) == 12);
// Taken only with exactly 12 bytes and no negative size; `out` untouched otherwise.
bool ReadAccountPanes(const CTagValueStore &store, AccountPanes &out);
void WriteAccountPanes(CTagValueStore &store, const AccountPanes &panes);
