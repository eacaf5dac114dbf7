// The account administration and money dialogs' rules, apart from their widgets: the account
// control's start, the checks of a new credit limit, a new maximum margin and a withdrawal or
// deposit request, and the texts they show. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/account/MoneyAmount.h"

enum AccountAdminString : uint32_t {
    IDS_USER_KICKED_OUT = 601, // "%s" takes the account
    IDS_KICKED_OUT = 602,
    IDS_ONLINE = 603,
    IDS_OFFLINE = 604,
    IDS_AMOUNT_NOT_VALID = 618,
    IDS_AMOUNT_ABOVE = IDS_MONEY_AMOUNT_ABOVE, // followed by the limit
    IDS_WITHDRAWAL_ONE_AMOUNT = 844,           // both amounts typed, or neither above 0
};

// The kinds of an account-limit request.
enum AccountLimitKind : uint32_t {
    LIMIT_CREDIT = 0,
    LIMIT_MAX_MARGIN = 1,
    LIMIT_CASH = 2, // a withdrawal (negative) or a deposit (positive)
};

// The only currency the dialogs offer.
inline constexpr std::u16string_view kAccountCurrency = u"RMB";

// Account control at its start: the state text and whether kick-out is enabled follow the
// account's login; the level's radio button (-1 checks none, for a level outside 0-3).
struct AccountControlStart {
    uint32_t stateText = IDS_OFFLINE;
    bool kickEnabled = false;
    int level = -1;
};
AccountControlStart AccountControlStartOf(const tagACCOUNTBLOCK &account);

// What a dialog's OK sends: the amount, or the refusal (a string id) that keeps it open.
struct AccountLimitRequest {
    uint32_t refusal = 0;
    double amount = 0.0;
};

// A new credit limit, a whole number up to 2^31 - 1 (the exchange of the edit refuses anything
// else): 618 when negative.
AccountLimitRequest CheckCreditLimit(int32_t limit);

// A new maximum margin as typed: the decimal number it starts with (0 when none), 618 when
// below 0, 628 above the money limit.
AccountLimitRequest CheckMaxMargin(std::u16string_view text);
// The decimal number a text starts with: an optional sign, digits, an optional point and
// digits; 0 when the text does not start with one.
double LeadingDecimal(std::u16string_view text);

// A withdrawal or a deposit, as typed; exactly one of them. A text that is not a decimal text
// counts as empty. The amount is minus the withdrawal or the deposit; 844 for both or neither,
// 628 for an amount whose size is above the money limit, either way.
AccountLimitRequest CheckWithdrawal(std::u16string_view withdrawal, std::u16string_view deposit);

// The withdrawal dialog's remaining amount: buying power less the credit limit, "%0.2f".
std::u16string RemainingCashText(const tagACCOUNTBLOCK &account);
