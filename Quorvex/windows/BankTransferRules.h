// The bank transfer's checks and the on-screen keyboard's key order, without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

struct tagUSERBANK;

inline constexpr uint32_t IDS_TRANSFER_AMOUNT_NOT_POSITIVE = 614;
inline constexpr uint32_t IDS_TRANSFER_NO_BANK = 615;
// What the request's password fields hold (their terminating zero aside).
inline constexpr int kFundPasswordLength = 19;
inline constexpr int kBankPasswordLength = 23;

struct BankTransferOrder {
    uint32_t refusal = 0; // a string id, or 0 when the transfer may be sent
    double amount = 0;    // signed by direction: index 1 (futures to bank) is negative
};
// Amount first (614 unless a finite number above 0), then the bank (615 unless the index is one
// of the banks).
BankTransferOrder CheckBankTransfer(int direction, int bankIndex, uint32_t bankCount, double amount);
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

// Wipes a secret held in a string before it is released.
void WipeSecret(std::u16string &secret);

// The bank-transfer check's query dates: YYYYMMDD as one number.
inline constexpr uint32_t BankQueryDate(int year, int month, int day) {
    return static_cast<uint32_t>(year) * 10000u + static_cast<uint32_t>(month) * 100u + static_cast<uint32_t>(day);
}
