/*
 * Holds the decisions behind the account dialogs as functions of their input, with no state
 * between calls. The checks return either a refusal id or 0 with the amount to send. Typed numbers
 * are read by LeadingDecimal, which ignores what follows the number, so a caller that needs the
 * whole text to be a number tests that first, as CheckWithdrawal does.
 */
#include "Quorvex/windows/admin/AccountAdminRules.h"

#include <charconv>
#include <cmath>
#include <string>

#include "Quorvex/windows/account/AccountRules.h"
#include "Quorvex/windows/grid/CellText.h"
#include "Quorvex/windows/orders/OrderChecks.h"

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A text that is not a decimal text counts as not typed.
std::u16string_view decimalOrEmpty(std::u16string_view text) {
    return IsDecimalText(text) ? text : std::u16string_view();
}

// A decimal text's value; the empty text is 0.
double decimalValue(std::u16string_view text) {
    return text.empty() ? 0.0 : LeadingDecimal(text);
}

} // namespace

AccountControlStart AccountControlStartOf(const tagACCOUNTBLOCK &account) {
    AccountControlStart start;
    start.kickEnabled = account.online != 0;
    start.stateText = start.kickEnabled ? IDS_ONLINE : IDS_OFFLINE;
    // Levels 0 to 3 select their radio button; a stored level of 4 gives -1 and none is checked.
    start.level = account.usageLevel <= 3 ? static_cast<int>(account.usageLevel) : -1;
    return start;
}

AccountLimitRequest CheckCreditLimit(int32_t limit) {
    if (limit < 0)
        return {IDS_AMOUNT_NOT_VALID};
    return {0, static_cast<double>(limit)};
}

// Reads as far as the number goes: "12.5abc" gives 12.5, "-.5" gives -0.5, and "abc", "-" and "."
// give 0.
double LeadingDecimal(std::u16string_view text) {
    // The number's characters are all ASCII: narrow them and let from_chars read them, which
    // keeps to the point whatever the locale.
    std::string number;
    size_t i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        number += static_cast<char>(text[i++]);
    const size_t digitsStart = number.size();
    while (i < text.size() && isDigit(text[i]))
        number += static_cast<char>(text[i++]);
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        ++i;
        while (i < text.size() && isDigit(text[i]))
            number += static_cast<char>(text[i++]);
    }
    if (number.size() == digitsStart || number.substr(digitsStart) == ".")
        return 0.0;
    // from_chars takes a leading minus but no plus, so the plus is stepped over. The return above
    // guarantees that front() has a character to read.
    const char *first = number.data() + (number.front() == '+' ? 1 : 0);
    double value = 0.0;
    const auto result = std::from_chars(first, number.data() + number.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() ? value : 0.0;
}

// A text without a number reads as 0 and passes as a margin of 0. The limit itself is accepted.
AccountLimitRequest CheckMaxMargin(std::u16string_view text) {
    const double value = LeadingDecimal(text);
    if (value < 0.0)
        return {IDS_AMOUNT_NOT_VALID};
    if (value > kMoneyAmountLimit)
        return {IDS_AMOUNT_ABOVE};
    return {0, value};
}

// The first test looks at the raw texts, so "5" beside "abc" is refused although "abc" would count
// as 0. After it at most one amount differs from 0: "200" and "" give -200, "" and "200" give 200.
// Two zeros or an amount below 0 reach the last branch and are refused.
AccountLimitRequest CheckWithdrawal(std::u16string_view withdrawal, std::u16string_view deposit) {
    if (!withdrawal.empty() && !deposit.empty())
        return {IDS_WITHDRAWAL_ONE_AMOUNT};
    const double out = decimalValue(decimalOrEmpty(withdrawal));
    const double in = decimalValue(decimalOrEmpty(deposit));
    double amount = 0.0;
    if (in > 0.0 && out == 0.0)
        amount = in;
    else if (in == 0.0 && out > 0.0)
        amount = -out;
    else
        return {IDS_WITHDRAWAL_ONE_AMOUNT};
    // The size counts: a withdrawal above the limit is refused as a deposit is.
    if (std::fabs(amount) > kMoneyAmountLimit)
        return {IDS_AMOUNT_ABOVE};
    return {0, amount};
}

// The difference is not held at 0: buying power 800 with a credit limit of 1000 shows "-200.00".
std::u16string RemainingCashText(const tagACCOUNTBLOCK &account) {
    return PrintfText("%0.2f", account.buyingPower - account.creditLimit);
}
