// Reply and push bodies the simulated broker writes that the client's record headers do not
// define as structs (the client reads them field by field at fixed offsets): depth books, minute
// data, administrator figures and the small account pushes (the settlement statement uses the
// client's own records). Every
// layout is fixed-width, little-endian, with its offsets checked here and in golden-byte tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Quorvex/session/StatementRecords.h"
#include "Quorvex/session/StoreWire.h"

namespace brokersim::wire {

// Price depth (book data 2): five levels a side, each column best level first.
inline constexpr size_t kDepthWireLevels = 5;
struct DepthWire {
    double bidPrice[kDepthWireLevels];
    double askPrice[kDepthWireLevels];
    uint32_t bidQty[kDepthWireLevels];
    uint32_t askQty[kDepthWireLevels];
};
static_assert(sizeof(DepthWire) == 120);
static_assert(offsetof(DepthWire, askPrice) == 40 && offsetof(DepthWire, bidQty) == 80 &&
              offsetof(DepthWire, askQty) == 100);

// Long price depth (book data 3): this head, then bidCount and askCount levels.
struct LongDepthHead {
    char code[32]; // 8-bit
    uint32_t bidCount;
    uint32_t askCount;
};
static_assert(sizeof(LongDepthHead) == 40 && offsetof(LongDepthHead, bidCount) == 32 &&
              offsetof(LongDepthHead, askCount) == 36);
struct LongDepthLevel {
    double price;
    uint32_t quantity;
    uint32_t orders;
};
static_assert(sizeof(LongDepthLevel) == 16 && offsetof(LongDepthLevel, quantity) == 8);

// Minute data (book data 4): this head, two zero bytes, then the zlib stream at offset 58.
struct MinuteHead {
    char code[32]; // 8-bit
    uint32_t date; // YYYYMMDD
    uint32_t firstTime;
    uint32_t lastTime; // HHMMSS
    uint32_t points;
    uint32_t rawLength; // points x 24
    uint32_t compressedLength;
};
static_assert(sizeof(MinuteHead) == 56 && offsetof(MinuteHead, compressedLength) == 52);
inline constexpr size_t kMinuteWireDataOffset = 58;

// Push 11: a message for a message box; the UTF-16 text with its terminator follows at 58.
struct __attribute__((packed)) MessageBoxPush {
    uint32_t error;
    char sender[50]; // 8-bit
    uint8_t reserved[4];
};
static_assert(sizeof(MessageBoxPush) == 58);

// Push 12: one cash figure of an account.
struct CashFigurePush {
    uint32_t error;
    uint32_t reserved1;
    char account[52]; // 8-bit
    uint8_t reserved2[20];
    uint32_t selector; // 0 credit limit, 1 maximum margin, 2 total cash
    uint8_t reserved3[12];
    double value;
};
static_assert(sizeof(CashFigurePush) == 104 && offsetof(CashFigurePush, account) == 8 &&
              offsetof(CashFigurePush, selector) == 80 && offsetof(CashFigurePush, value) == 96);

// Push 23: the outcome of a bank transfer.
struct FundTransferPush {
    uint32_t error;
    uint32_t reserved1;
    char account[36]; // 8-bit
    char notice[48];  // 8-bit
    uint32_t status;  // 0x3200 done
    double amount;
    double totalCash;
};
static_assert(sizeof(FundTransferPush) == 112 && offsetof(FundTransferPush, notice) == 44 &&
              offsetof(FundTransferPush, status) == 92 && offsetof(FundTransferPush, amount) == 96 &&
              offsetof(FundTransferPush, totalCash) == 104);

// Push 24: an administrator value of a user.
struct AdminUserValuePush {
    uint32_t error;
    uint32_t reserved;
    char userId[12]; // 8-bit
    uint32_t value;
};
static_assert(sizeof(AdminUserValuePush) == 24 && offsetof(AdminUserValuePush, value) == 20);

// Push 25 and the margin-check directory reply (which starts at the group): a group's value.
struct AdminGroupValuePush {
    uint32_t error;
    uint32_t reserved;
    char groupId[24]; // 8-bit
    uint32_t value;
};
static_assert(sizeof(AdminGroupValuePush) == 36 && offsetof(AdminGroupValuePush, value) == 32);
struct MarginCheckDirReply {
    uint32_t status;
    char groupId[24]; // 8-bit
    uint32_t value;
};
static_assert(sizeof(MarginCheckDirReply) == 32 && offsetof(MarginCheckDirReply, value) == 28);

// Push 26: a product's trading state (7 forces the log-out).
struct ProductStatePush {
    uint32_t error;
    char code[52]; // 8-bit
    uint32_t state;
};
static_assert(sizeof(ProductStatePush) == 60 && offsetof(ProductStatePush, state) == 56);

// Replies of the bank transfer and the account limits.
struct BankTransferReply {
    uint32_t status;
    uint32_t transferStatus; // 0x3200 done
    double amount;
};
static_assert(sizeof(BankTransferReply) == 16 && offsetof(BankTransferReply, amount) == 8);
struct AccountLimitReply {
    uint32_t status;
    uint32_t reserved;
    uint32_t limitStatus; // 0x3200 done
    uint32_t limitKind;
};
static_assert(sizeof(AccountLimitReply) == 16 && offsetof(AccountLimitReply, limitStatus) == 8);

// The administrator's figures (push 9 and its reply), the online reply's entries and push 17:
// the client's own records.
using AdminFigures = store::AdminFiguresWire;
using AdminPosition = store::AdminPositionWire;
using OnlineEntry = store::OnlineEntryWire;
using AdminUserPush = store::AdminUserPushWire;

// The settlement statement as its parts join (push 30): the client's own records.
using StatementHead = tagSTATEMENTHEAD;
using StatementTrade = tagSTATEMENTTRADE;
using StatementClosing = tagSTATEMENTCLOSING;
using StatementPosition = tagSTATEMENTPOSITION;

} // namespace brokersim::wire
