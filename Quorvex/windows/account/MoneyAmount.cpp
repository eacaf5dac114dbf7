/*
 * Turns a typed amount into a number or the first fault found. The characters are checked before
 * the conversion, so that step meets only digits and at most one point, and the limit is tested
 * last.
 */
#include "Quorvex/windows/account/MoneyAmount.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Quorvex/windows/account/AccountRules.h"

namespace {

bool allDigits(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Digits and a point only, so narrowing keeps every character; from_chars reads the point
// whatever the locale.
double decimalValue(std::u16string_view text) {
    const std::string narrow(text.begin(), text.end());
    double value = HUGE_VAL; // a figure too long to represent is above any limit
    std::from_chars(narrow.data(), narrow.data() + narrow.size(), value, std::chars_format::fixed);
    return value;
}

} // namespace

MoneyAmount ReadMoneyAmount(std::u16string_view text) {
    const bool negative = !text.empty() && text.front() == u'-';
    const std::u16string_view number = negative ? text.substr(1) : text;
    const size_t point = number.find(u'.');
    const std::u16string_view whole = number.substr(0, point);
    const std::u16string_view decimals =
        point == std::u16string_view::npos ? std::u16string_view() : number.substr(point + 1);
    // An empty decimal part counts as all digits, which lets "500." through. In "1.2.3" the second
    // point falls into the decimals and is refused here.
    if (whole.empty() || !allDigits(whole) || !allDigits(decimals))
        return {MoneyTextFault::NotDecimal};
    if (decimals.size() > 2)
        return {MoneyTextFault::TooManyDecimals};
    const double size = decimalValue(number);
    // The size is compared before the sign is put back, so -10000000001 is refused just as
    // 10000000001 is; exactly 10000000000 passes.
    if (!(size <= kMoneyAmountLimit))
        return {MoneyTextFault::AboveLimit};
    return {MoneyTextFault::None, negative ? -size : size};
}

std::u16string MoneyLimitText(std::u16string_view refusal) {
    return std::u16string(refusal) + FormatMoney(kMoneyAmountLimit);
}
