// Money amounts a person types: a bank transfer's amount and an administrator's cash, credit
// limit and maximum margin. One reading and one upper bound for all of them, so no dialog sends
// a figure another would refuse or the balance summary could not show. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The largest amount any of the dialogs accepts, and the string that refuses a larger one
// (followed by the limit, MoneyLimitText).
inline constexpr double kMoneyAmountLimit = 10'000'000'000.0;
inline constexpr uint32_t IDS_MONEY_AMOUNT_ABOVE = 628;

// What is wrong with a typed amount, if anything.
enum class MoneyTextFault : uint8_t {
    None,
    NotDecimal,      // empty, or not digits with one optional point (an optional '-' in front)
    TooManyDecimals, // more than two digits after the point
    AboveLimit,      // its size is above kMoneyAmountLimit
};
struct MoneyAmount {
    MoneyTextFault fault = MoneyTextFault::NotDecimal;
    double value = 0.0; // the amount when there is no fault
};
// "500", "500.", "500.5", "500.25" and "-5" read; "abc", "1e3", ".5", " 5" and "12.345" do not.
MoneyAmount ReadMoneyAmount(std::u16string_view text);

// The text of an over-the-limit refusal: its string, then the limit as money.
std::u16string MoneyLimitText(std::u16string_view refusal);
