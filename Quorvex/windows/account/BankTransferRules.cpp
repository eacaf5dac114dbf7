/*
 * Judges a transfer form, formats a user's bank for display and sending, and draws unbiased random
 * numbers. CheckBankTransfer yields either a refusal's string id or 0 with a signed amount.
 */
#include "Quorvex/windows/account/BankTransferRules.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <sys/random.h>

#include "Quorvex/session/StoreWire.h"
#include "Quorvex/windows/account/MoneyAmount.h"
#include "platform/core/Utf16.h"

namespace {

uint32_t amountRefusal(const MoneyAmount &amount) {
    switch (amount.fault) {
    case MoneyTextFault::NotDecimal:
        return IDS_TRANSFER_AMOUNT_NOT_NUMBER;
    case MoneyTextFault::TooManyDecimals:
        return IDS_TRANSFER_AMOUNT_DECIMALS;
    case MoneyTextFault::AboveLimit:
        return IDS_TRANSFER_AMOUNT_ABOVE;
    case MoneyTextFault::None:
        break;
    }
    return amount.value > 0 ? 0 : IDS_TRANSFER_AMOUNT_NOT_POSITIVE;
}

} // namespace

// The first failed check wins, in the order amount, bank, fund password, bank password, so the
// user sees one refusal at a time.
BankTransferOrder CheckBankTransfer(const BankTransferForm &form) {
    const MoneyAmount amount = ReadMoneyAmount(form.amount);
    if (const uint32_t refusal = amountRefusal(amount))
        return {refusal, 0};
    if (form.bankIndex < 0 || static_cast<uint32_t>(form.bankIndex) >= form.bankCount)
        return {IDS_TRANSFER_NO_BANK, 0};
    if (!form.fundPasswordTyped)
        return {IDS_TRANSFER_NO_FUND_PASSWORD, 0};
    if (!form.bankPasswordTyped)
        return {IDS_TRANSFER_NO_BANK_PASSWORD, 0};
    // The sign carries the direction: 250 from futures to bank (index 1) becomes -250, otherwise
    // it stays 250.
    return {0, form.direction == 1 ? -amount.value : amount.value};
}

// A code that fills its field has no terminator, hence the bounded length.
std::u16string BankCodeText(const tagUSERBANK &bank) {
    const size_t length = strnlen(bank.bankCode, sizeof bank.bankCode);
    return std::u16string(bank.bankCode, bank.bankCode + length);
}

std::u16string BankEntryText(const tagUSERBANK &bank) {
    return BankCodeText(bank) + u'-' + std::u16string(platform::fieldView(bank.bankName));
}

namespace {

uint32_t systemRandomWord() {
    uint32_t word = 0;
    for (;;) {
        // An interrupted or short read is tried again for a whole word.
        const ssize_t got = getrandom(&word, sizeof word, 0);
        if (got == static_cast<ssize_t>(sizeof word))
            return word;
        if (got < 0 && errno != EINTR)
            break;
    }
    // A kernel without getrandom: the library's non-deterministic source.
    std::random_device device;
    return device();
}

} // namespace

// For a bound of 10 the limit is 4294967290, so each remainder comes from equally many words;
// keeping the last six would favour 0 to 5. The early return also avoids dividing by zero.
uint32_t SystemRandomBelow(uint32_t bound) {
    if (bound <= 1)
        return 0;
    // Words at or above the largest multiple of `bound` are drawn again.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
        const uint32_t word = systemRandomWord();
        if (word < limit)
            return word % bound;
    }
}
