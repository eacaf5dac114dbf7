// The bank transfer's checks and the on-screen keyboard's key order, without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "Quorvex/windows/account/MoneyAmount.h"

struct tagUSERBANK;

inline constexpr uint32_t IDS_TRANSFER_AMOUNT_NOT_POSITIVE = 614;
inline constexpr uint32_t IDS_TRANSFER_NO_BANK = 615;
inline constexpr uint32_t IDS_TRANSFER_AMOUNT_ABOVE = IDS_MONEY_AMOUNT_ABOVE;
inline constexpr uint32_t IDS_TRANSFER_AMOUNT_NOT_NUMBER = 840;
inline constexpr uint32_t IDS_TRANSFER_AMOUNT_DECIMALS = 841;
inline constexpr uint32_t IDS_TRANSFER_NO_FUND_PASSWORD = 842;
inline constexpr uint32_t IDS_TRANSFER_NO_BANK_PASSWORD = 843;
// What the request's password fields hold (their terminating zero aside).
inline constexpr int kFundPasswordLength = 19;
inline constexpr int kBankPasswordLength = 23;

// What the dialog holds when OK is pressed. Only whether a password was typed matters here: the
// passwords themselves stay in their fields.
struct BankTransferForm {
    int direction = 0;
    int bankIndex = -1;
    uint32_t bankCount = 0;
    std::u16string_view amount; // as typed, blanks around it already trimmed
    bool fundPasswordTyped = false;
    bool bankPasswordTyped = false;
};
struct BankTransferOrder {
    uint32_t refusal = 0; // a string id, or 0 when the transfer may be sent
    double amount = 0;    // signed by direction: index 1 (futures to bank) is negative
};
// The amount first: a decimal number (840), of at most two decimals (841), within the money limit
// (628), above 0 (614); then the bank (615 unless the index is one of the banks), then the fund
// password (842) and the bank password (843), which must not be empty.
BankTransferOrder CheckBankTransfer(const BankTransferForm &form);
// "code-name" of a bank list entry, and the code alone as the request takes it.
std::u16string BankEntryText(const tagUSERBANK &bank);
std::u16string BankCodeText(const tagUSERBANK &bank);

// A uniform number below `bound` (> 0).
using RandomBelow = std::function<uint32_t(uint32_t bound)>;
// From the system's random source (getrandom), without modulo bias.
uint32_t SystemRandomBelow(uint32_t bound);

// Fisher-Yates: every order of the captions is equally likely.
template <class T> void ShuffleKeyCaptions(std::span<T> captions, const RandomBelow &random) {
    for (size_t i = captions.size(); i > 1; --i)
        std::swap(captions[i - 1], captions[random(static_cast<uint32_t>(i))]);
}

// The bank-transfer check's query dates: YYYYMMDD as one number.
inline constexpr uint32_t BankQueryDate(int year, int month, int day) {
    return static_cast<uint32_t>(year) * 10000u + static_cast<uint32_t>(month) * 100u + static_cast<uint32_t>(day);
}
