// The reply and push bodies the trading data store reads, as they travel: fixed-width fields at
// fixed offsets, little-endian. A simulated broker writes the same structs. Every record is
// taken from a received buffer only through platform::ByteReader (see the Read* helpers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/core/ByteReader.h"

// One inflated point of minute data (also how the store keeps a tick).
struct tagSTORETICK {
    // The inflated bytes of minute data are a run of these 24-byte points, so a push at the limit
    // of kMinutePointsMax inflates to 24,000,000 bytes. The store keeps its ticks in the same
    // struct, so a change of layout here touches both the wire format and the chart series.
    uint32_t date; // YYYYMMDD
    uint32_t time; // HHMMSS
    double price;
    uint32_t volume;
    // Fills bytes 20 to 23, the tail that the 8-byte alignment of price would add anyway.
    uint8_t reserved[4];
};
// The size and offset checks here and below stop the build when a field moves. A new field must
// therefore take its bytes from a reserved area and leave all later offsets as they are.
static_assert(sizeof(tagSTORETICK) == 24);
static_assert(offsetof(tagSTORETICK, price) == 8);
static_assert(offsetof(tagSTORETICK, volume) == 16);

// One entry of the valid-product reply.
struct tagVALIDPRODUCT {
    char16_t code[50];
    // The names come as English, Traditional, Simplified, while tagPRODUCTRECORD holds them as
    // Simplified, Traditional, English. They have to be copied field by field, since a block copy
    // would swap two languages.
    char16_t nameEnglish[50];
    char16_t nameTraditional[50];
    char16_t nameSimplified[50];
    char16_t market[50];
    uint32_t lotSize;
    // Spans 504 to 511 and puts contractValue at 512. The five texts before it take 5 * 100 = 500
    // bytes and lotSize the next 4.
    uint8_t reserved[8];
    double contractValue;
    double strike;
    uint32_t optionType;
    char16_t expiry[20];
    uint32_t tradingState;
    uint32_t classA;
    uint32_t classB;
    char classText[8]; // 8-bit
};
static_assert(sizeof(tagVALIDPRODUCT) == 592);
static_assert(offsetof(tagVALIDPRODUCT, nameEnglish) == 100);
static_assert(offsetof(tagVALIDPRODUCT, market) == 400);
static_assert(offsetof(tagVALIDPRODUCT, lotSize) == 500);
static_assert(offsetof(tagVALIDPRODUCT, contractValue) == 512);
static_assert(offsetof(tagVALIDPRODUCT, strike) == 520);
static_assert(offsetof(tagVALIDPRODUCT, optionType) == 528);
static_assert(offsetof(tagVALIDPRODUCT, expiry) == 532);
static_assert(offsetof(tagVALIDPRODUCT, tradingState) == 572);
static_assert(offsetof(tagVALIDPRODUCT, classA) == 576);
static_assert(offsetof(tagVALIDPRODUCT, classB) == 580);
static_assert(offsetof(tagVALIDPRODUCT, classText) == 584);

// One of the user's banks, kept as the bank reply carries it.
struct tagUSERBANK {
    char bankCode[16]; // 8-bit
    // Counted in UTF-16 units: 28 units are 56 bytes, which with the 16 of the code give 72.
    char16_t bankName[28];
};
static_assert(sizeof(tagUSERBANK) == 72);
static_assert(offsetof(tagUSERBANK, bankName) == 16);

// The body of the order pushes 3 (received), 4 (trade), 21 (status) and 13 to 16 (states).
struct tagORDERPUSH {
    // One layout serves several push kinds, and the kind is not in the body. Whoever keeps a push
    // for later must keep its kind beside it, as tagHELDPUSH does, or quantity and price can no
    // longer be told apart.
    uint32_t errorCode;
    char orderId[40];
    uint32_t quantity; // 3: order quantity; 4: traded; 21: taken off the order
    double price;      // 3: order price; 4: trade price
    uint8_t reserved1[20];
    char date[12];
    char time[12];
    char16_t initiator[20];
    char extOrderNo[13];
    char extraText[11];
    char orderNo[13];
    // The odd width is deliberate for the layout: 177 + 143 = 320, where code begins.
    char tradeExtOrderNo[143]; // the external order number of a trade (its own number)
    char code[66];
    // Holds up to 37 units where tagORDERRECORD::reference has 32 with its terminator, so a long
    // reference is cut when it reaches the order record.
    char16_t reference[37];
    // The push and the order list mark the same facts differently. Here open is the number 1,
    // while OrderListOrder::openMark uses the character '0' for open, so the two need separate
    // tests.
    uint32_t openFlag; // 1 open, 0 close
    uint8_t reserved2[8];
    uint32_t pushValues[5];
    // Opposite in sense to OrderListOrder::activeMark: zero means inactive here, but the character
    // '0' means active there.
    uint32_t activeWord; // 0: the order is inactive (status 1)
    // Buy is any non-zero number here. In the order list buy is the character '0', whose numeric
    // value is 48, so a test written for one source gives wrong results or none on the other.
    uint32_t side;       // non-zero buy
    char condition[64];
    char waitingMark; // '0' or another character
    uint8_t reserved3[67];
};
static_assert(sizeof(tagORDERPUSH) == 632);
static_assert(offsetof(tagORDERPUSH, orderId) == 4);
static_assert(offsetof(tagORDERPUSH, quantity) == 44);
static_assert(offsetof(tagORDERPUSH, price) == 48);
static_assert(offsetof(tagORDERPUSH, date) == 76);
static_assert(offsetof(tagORDERPUSH, time) == 88);
static_assert(offsetof(tagORDERPUSH, initiator) == 100);
static_assert(offsetof(tagORDERPUSH, extOrderNo) == 140);
static_assert(offsetof(tagORDERPUSH, extraText) == 153);
static_assert(offsetof(tagORDERPUSH, orderNo) == 164);
static_assert(offsetof(tagORDERPUSH, tradeExtOrderNo) == 177);
static_assert(offsetof(tagORDERPUSH, code) == 320);
static_assert(offsetof(tagORDERPUSH, reference) == 386);
static_assert(offsetof(tagORDERPUSH, openFlag) == 460);
static_assert(offsetof(tagORDERPUSH, pushValues) == 472);
static_assert(offsetof(tagORDERPUSH, activeWord) == 492);
static_assert(offsetof(tagORDERPUSH, side) == 496);
static_assert(offsetof(tagORDERPUSH, condition) == 500);
static_assert(offsetof(tagORDERPUSH, waitingMark) == 564);

namespace store {

// Quote data (book data kind 1), which the main frame turns into a product record.
struct QuoteData {
    // All prices are doubles and all quantities 32-bit unsigned. tagPRODUCTRECORD has the same
    // kinds of values in another order, so the two are joined by field and not by a copy of the
    // whole struct.
    double last;
    double equilibrium;
    double referencePrice;
    uint8_t reserved1[8];
    // Names declared on one line are laid out from left to right, 8 bytes each: high at 32, low at
    // 40, open at 48, and so on to lowerLimit at 88. Changing their order changes which wire value
    // each name reads.
    double high, low, open, previousClose, close, settlement, upperLimit, lowerLimit;
    double bid;
    double ask;
    // Bytes 112 to 115 push the quantities to 116. Without them bidQty would start at 112 and all
    // six counters would read their neighbour's value.
    uint8_t reserved2[4];
    uint32_t bidQty, askQty, lastQty, openInterest, volume, tickerValue;
    uint32_t flag;
    // Ends at 156, and the 8-byte alignment of the struct rounds the size up to 160. The last 4
    // bytes are padding but still count in sizeof.
    char tradeTimeText[12]; // 8-bit
};
static_assert(sizeof(QuoteData) == 160);
static_assert(offsetof(QuoteData, high) == 32);
static_assert(offsetof(QuoteData, lowerLimit) == 88);
static_assert(offsetof(QuoteData, bid) == 96);
static_assert(offsetof(QuoteData, bidQty) == 116);
static_assert(offsetof(QuoteData, tickerValue) == 136);
static_assert(offsetof(QuoteData, flag) == 140);
static_assert(offsetof(QuoteData, tradeTimeText) == 144);

// The part of price-depth data (book data kind 2) the store reads: the best level a side.
struct DepthData {
    double bidPrice;
    // Skips 32 bytes, the width of four doubles, between the two prices. The 16 bytes skipped
    // after bidQty are likewise the width of four 32-bit quantities.
    uint8_t reserved1[32];
    double askPrice;
    uint8_t reserved2[32];
    uint32_t bidQty;
    uint8_t reserved3[16];
    uint32_t askQty;
};
static_assert(sizeof(DepthData) == 104);
static_assert(offsetof(DepthData, askPrice) == 40);
static_assert(offsetof(DepthData, bidQty) == 80);
static_assert(offsetof(DepthData, askQty) == 100);

// Minute data (book data kind 4): the compressed length and where the compressed bytes start.
inline constexpr size_t kMinuteLengthOffset = 52;
// Counted from the start of the body, like the length offset. 58 is not a multiple of 4, so the
// data from here is to be handled as plain bytes until it is inflated.
inline constexpr size_t kMinuteDataOffset = 58;
// At most this many points in one push (a day of ticks fits many times over).
inline constexpr uint32_t kMinutePointsMax = 1000000;

// The order list as the session joins it from its parts.
struct OrderListHeader {
    // The header is 128 bytes, a multiple of 8, so a record placed after it keeps its doubles on
    // 8-byte offsets. The reserved fields that precede doubles spell out padding the compiler
    // would otherwise insert silently.
    uint8_t reserved1[16];
    double totalCash;
    double creditLimit;
    uint8_t reserved2[16];
    uint32_t maintenanceMode;
    uint8_t reserved3[4];
    double maintenanceValue;
    double marginCall;
    double extraFigure;
    uint8_t reserved4[24];
    double depositsToday;
    uint32_t marginCallFlag;
    uint8_t reserved5[4];
    // The number of OrderListGroup records in the list. It comes from the wire, so it is a claim
    // to be tested against the bytes received, with each record read by offset.
    uint32_t groupCount;
    uint8_t reserved6[4];
};
static_assert(sizeof(OrderListHeader) == 128);
static_assert(offsetof(OrderListHeader, totalCash) == 16);
static_assert(offsetof(OrderListHeader, creditLimit) == 24);
static_assert(offsetof(OrderListHeader, maintenanceMode) == 48);
static_assert(offsetof(OrderListHeader, maintenanceValue) == 56);
static_assert(offsetof(OrderListHeader, marginCall) == 64);
static_assert(offsetof(OrderListHeader, extraFigure) == 72);
static_assert(offsetof(OrderListHeader, depositsToday) == 104);
static_assert(offsetof(OrderListHeader, marginCallFlag) == 112);
static_assert(offsetof(OrderListHeader, groupCount) == 120);

// The orders, positions and trades of the list carry no product code of their own. The code of
// their group is the one source for it, so a reader must hold on to the group while it goes
// through the three counts.
struct OrderListGroup {
    // Wider than the store's kCodeWidth of 50 units, so the text has to be bounded when it is
    // widened into a record.
    char code[80]; // 8-bit
    uint32_t orderCount;
    uint32_t positionCount;
    uint32_t tradeCount;
    uint8_t reserved[4];
};
static_assert(sizeof(OrderListGroup) == 96);
static_assert(offsetof(OrderListGroup, orderCount) == 80);
static_assert(offsetof(OrderListGroup, tradeCount) == 88);

// A working order as the loaded list gives it, for the same tagORDERRECORD that the order pushes
// update. Its marks are characters and its id is binary, so both need converting before the two
// sources agree.
struct OrderListOrder {
    // Pushes and order records name an order by GUID text, so these bytes must be formatted before
    // they can be matched. The first three parts are little-endian: bytes 78 56 34 12 are printed
    // as 12345678, while the last 8 bytes keep their order. The text takes 36 characters, or 38
    // with braces, and fits the 40 of orderId.
    uint8_t guid[16]; // Data1 (32-bit), Data2, Data3 (16-bit), 8 bytes
    char date[9];
    // Starts at the odd offset 25 right after the 9 bytes of date, and its 15 bytes lead up to
    // price at 40.
    char time[15];
    double price;
    uint32_t quantity;
    char side; // '0' buy
    // One byte that brings the UTF-16 reference to the even offset 54.
    uint8_t reserved1[1];
    char16_t reference[32];
    char activeMark; // '0' active
    char condition[64];
    char waitingMark;
    uint8_t reserved2[64];
    uint32_t traded;
    uint8_t reserved3[4];
    char extOrderNo[14];
    // Much wider than tagORDERRECORD::orderNo, which keeps 15 units with the terminator.
    char orderNo[52];
    char openMark; // '0' open
    uint8_t reserved4[9];
    char initiator[12];
};
static_assert(sizeof(OrderListOrder) == 344);
static_assert(offsetof(OrderListOrder, date) == 16);
static_assert(offsetof(OrderListOrder, time) == 25);
static_assert(offsetof(OrderListOrder, price) == 40);
static_assert(offsetof(OrderListOrder, quantity) == 48);
static_assert(offsetof(OrderListOrder, side) == 52);
static_assert(offsetof(OrderListOrder, reference) == 54);
static_assert(offsetof(OrderListOrder, activeMark) == 118);
static_assert(offsetof(OrderListOrder, condition) == 119);
static_assert(offsetof(OrderListOrder, waitingMark) == 183);
static_assert(offsetof(OrderListOrder, traded) == 248);
static_assert(offsetof(OrderListOrder, extOrderNo) == 256);
static_assert(offsetof(OrderListOrder, orderNo) == 270);
static_assert(offsetof(OrderListOrder, openMark) == 322);
static_assert(offsetof(OrderListOrder, initiator) == 332);

// One side of a group's position. The quantity is unsigned and the direction is in side alone,
// whereas tagPOSITIONRECORD keeps day sells as a negative number, so the sign is applied on the
// way into the store.
struct OrderListPosition {
    uint8_t reserved1[8];
    double price;
    uint32_t quantity;
    char side; // '0' long
    uint8_t reserved2[3];
    // Separates the two parts of a position record: the previous day's figures have their own
    // quantity and price there, apart from the day's buys and sells.
    uint32_t kind; // 1: the previous day's position
    uint8_t reserved3[4];
};
static_assert(sizeof(OrderListPosition) == 32);
static_assert(offsetof(OrderListPosition, price) == 8);
static_assert(offsetof(OrderListPosition, quantity) == 16);
static_assert(offsetof(OrderListPosition, side) == 20);
static_assert(offsetof(OrderListPosition, kind) == 24);

// A trade of the day within its group. It has one quantity and a side mark, while tagTRADERECORD
// has separate buy and sell quantities, so side picks the one that is filled.
struct OrderListTrade {
    char orderNo[26];
    char tradeNo[30];
    // Like openMark beside it, a character and not a number: a plain test for zero would miss '0'.
    char side;     // '0' buy
    char openMark; // '0' open
    uint8_t reserved[2];
    uint32_t quantity;
    double tradePrice;
    double orderPrice;
    char date[9];
    char time[9];
    char initiator[10];
    char16_t reference[34];
};
static_assert(sizeof(OrderListTrade) == 176);
static_assert(offsetof(OrderListTrade, tradeNo) == 26);
static_assert(offsetof(OrderListTrade, side) == 56);
static_assert(offsetof(OrderListTrade, openMark) == 57);
static_assert(offsetof(OrderListTrade, quantity) == 60);
static_assert(offsetof(OrderListTrade, tradePrice) == 64);
static_assert(offsetof(OrderListTrade, orderPrice) == 72);
static_assert(offsetof(OrderListTrade, date) == 80);
static_assert(offsetof(OrderListTrade, time) == 89);
static_assert(offsetof(OrderListTrade, initiator) == 98);
static_assert(offsetof(OrderListTrade, reference) == 108);

// The parameter reply: a count at 4, entries from 8.
inline constexpr size_t kReqexCountOffset = 4;
// Entry i starts at 8 + 168 * i, so the third one (i = 2) is at 344. A count of n needs 8 + 168 *
// n bytes in the reply.
inline constexpr size_t kReqexEntriesOffset = 8;
// The wire form of tagPRODUCTPARAM. The field order differs, with the margin and fee values last
// here and first there, so each value is copied by name.
struct ReqexParamEntry {
    char code[16];
    uint32_t kept1[2];
    // 12 bytes here but 10 units in tagPRODUCTPARAM, so a full text is shortened.
    char keptText[12];
    uint32_t kept2[2];
    uint8_t reserved1[4];
    double priceStep;
    uint32_t kept4;
    uint8_t reserved2[4];
    double kept5;
    double multiplier;
    uint32_t kept6[5];
    uint8_t reserved3[4];
    uint32_t marginMode;
    uint8_t reserved4[4];
    double marginRate;
    double keptRates[4];
    uint32_t feeMode;
    uint8_t reserved5[4];
    double feeRate;
};
static_assert(sizeof(ReqexParamEntry) == 168);
static_assert(offsetof(ReqexParamEntry, keptText) == 24);
static_assert(offsetof(ReqexParamEntry, kept2) == 36);
static_assert(offsetof(ReqexParamEntry, priceStep) == 48);
static_assert(offsetof(ReqexParamEntry, kept4) == 56);
static_assert(offsetof(ReqexParamEntry, kept5) == 64);
static_assert(offsetof(ReqexParamEntry, multiplier) == 72);
static_assert(offsetof(ReqexParamEntry, kept6) == 80);
static_assert(offsetof(ReqexParamEntry, marginMode) == 104);
static_assert(offsetof(ReqexParamEntry, marginRate) == 112);
static_assert(offsetof(ReqexParamEntry, keptRates) == 120);
static_assert(offsetof(ReqexParamEntry, feeMode) == 152);
static_assert(offsetof(ReqexParamEntry, feeRate) == 160);

// The bank-transfer query reply: a row count at 4, rows from 8.
inline constexpr size_t kBankRowsCountOffset = 4;
// Row i starts at 8 + 400 * i: the second row is at 408, again on an 8-byte offset for its amount.
inline constexpr size_t kBankRowsOffset = 8;
// Mixes 8-bit and UTF-16 texts, while tagBANKTRANSFERROW is UTF-16 throughout. The 8-bit fields
// are widened and the others copied.
struct BankTransferWireRow {
    char bankCode[16];
    char16_t bankName[16];
    char16_t currency[16];
    uint32_t direction;
    // 20 bytes against 18 units in the stored row, the terminator included there.
    char serialNo[20];
    double amount;
    char date[16];
    char time[16];
    char16_t remark[128];
};
static_assert(sizeof(BankTransferWireRow) == 400);
static_assert(offsetof(BankTransferWireRow, bankName) == 16);
static_assert(offsetof(BankTransferWireRow, currency) == 48);
static_assert(offsetof(BankTransferWireRow, direction) == 80);
static_assert(offsetof(BankTransferWireRow, serialNo) == 84);
static_assert(offsetof(BankTransferWireRow, amount) == 104);
static_assert(offsetof(BankTransferWireRow, date) == 112);
static_assert(offsetof(BankTransferWireRow, time) == 128);
static_assert(offsetof(BankTransferWireRow, remark) == 144);

// The user-information reply of the logged-in user.
struct UserInfoBody {
    // The two doubles come first and the texts fill 20 to 219, so riskLimit falls on 224 with no
    // padding in between.
    double creditLimit;
    double maxMargin;
    uint32_t usageLevel;
    char16_t userText[50];
    char16_t brokerName[50];
    uint32_t online;
    double riskLimit;
};
static_assert(sizeof(UserInfoBody) == 232);
static_assert(offsetof(UserInfoBody, userText) == 20);
static_assert(offsetof(UserInfoBody, brokerName) == 120);
static_assert(offsetof(UserInfoBody, online) == 220);
static_assert(offsetof(UserInfoBody, riskLimit) == 224);

// The accounting-information reply; the broker texts are read only when the flag is set.
struct AccountingInfoBody {
    // There is no double in this body, so its alignment is 4 and the texts can start at 108 and
    // 124 without gaps.
    uint8_t reserved1[108];
    char accountCode[16];
    char16_t name[50];
    char16_t country[20];
    char16_t province[20];
    char16_t region[20];
    char16_t organisation[100];
    char16_t email[50];
    // An 8-bit text of the same count as the UTF-16 field in tagACCOUNTBLOCK. If all 256 bytes are
    // used, the last character gives way to the terminator.
    char helpBase[256];
    char16_t brokerInfo[500];
    // tagACCOUNTBLOCK keeps 2050 units, so even a field filled to its last unit fits there with a
    // terminator.
    char16_t scrollMessage[2048];
    // The last 4 bytes of the fixed part. It has to be read before the broker texts, because it
    // decides whether the 150 bytes after it are looked at.
    uint32_t brokerTextFlag;
};
static_assert(sizeof(AccountingInfoBody) == 6000);
static_assert(offsetof(AccountingInfoBody, accountCode) == 108);
static_assert(offsetof(AccountingInfoBody, name) == 124);
static_assert(offsetof(AccountingInfoBody, country) == 224);
static_assert(offsetof(AccountingInfoBody, province) == 264);
static_assert(offsetof(AccountingInfoBody, region) == 304);
static_assert(offsetof(AccountingInfoBody, organisation) == 344);
static_assert(offsetof(AccountingInfoBody, email) == 544);
static_assert(offsetof(AccountingInfoBody, helpBase) == 644);
static_assert(offsetof(AccountingInfoBody, brokerInfo) == 900);
static_assert(offsetof(AccountingInfoBody, scrollMessage) == 1900);
static_assert(offsetof(AccountingInfoBody, brokerTextFlag) == 5996);
// Kept apart from AccountingInfoBody so that a reply that ends after 6000 bytes can still be read.
// With the flag set, both parts together need 6150 bytes.
struct AccountingBrokerTexts {
    char brokerText1[50];
    char16_t brokerText2[50];
};
static_assert(sizeof(AccountingBrokerTexts) == 150);
// Equal to sizeof(AccountingInfoBody), so the two must change together.
inline constexpr size_t kAccountingBrokerTextsOffset = 6000;

// The account-refresh reply.
struct AccountRefreshBody {
    uint8_t reserved1[4];
    char accountId[52];
    // At 56 this reply has the cash and at 64 the credit limit. AccountControlBody starts with the
    // same 56 bytes but has the credit limit at 56, so reading one body as the other mixes up the
    // figures without any error.
    double totalCash;
    double creditLimit;
};
static_assert(sizeof(AccountRefreshBody) == 72);
static_assert(offsetof(AccountRefreshBody, totalCash) == 56);
static_assert(offsetof(AccountRefreshBody, creditLimit) == 64);

// The account-control push (18).
struct AccountControlBody {
    uint8_t reserved1[4];
    char accountId[52];
    double creditLimit;
    double maxMargin;
    uint32_t usageLevel;
    char16_t userText[50];
    uint32_t online;
    uint8_t reserved2[4];
    // Cash comes near the end here, at 184, after the user text and the online flag.
    double totalCash;
    double riskLimit;
};
static_assert(sizeof(AccountControlBody) == 200);
static_assert(offsetof(AccountControlBody, creditLimit) == 56);
static_assert(offsetof(AccountControlBody, maxMargin) == 64);
static_assert(offsetof(AccountControlBody, usageLevel) == 72);
static_assert(offsetof(AccountControlBody, userText) == 76);
static_assert(offsetof(AccountControlBody, online) == 176);
static_assert(offsetof(AccountControlBody, totalCash) == 184);
static_assert(offsetof(AccountControlBody, riskLimit) == 192);

// A fixed record at an offset of a buffer: false (out untouched) when it does not fit.
template <class T> bool readRecordAt(const void *data, size_t size, size_t offset, T &out) {
    // A null buffer gives the same answer as a short one, so callers need a single test for both.
    if (!data)
        return false;
    // The reader gets the whole buffer, so offset counts from its start and the bounds cover
    // everything received. For example, AccountingBrokerTexts at 6000 does not fit a 6100-byte
    // reply, since it needs 6150.
    platform::ByteReader reader(data, size);
    T copy;
    // The order matters: the position is set first, and a failed seek skips the read.
    if (!reader.seek(offset) || !reader.record(copy))
        return false;
    // Assigned only after a complete read. Reading straight into out could leave it half changed,
    // and callers may rely on the value they put there before.
    out = copy;
    return true;
}

} // namespace store

namespace store {

// Push 9 and the reply to the administrator figures request: one user's figures, then
// positionCount entries of AdminPositionWire.
struct AdminFiguresWire {
    uint32_t status;
    uint32_t reserved1;
    // Only 10 bytes, while the online reply and push 17 carry 50 for the same kind of id. Users
    // are matched by the text, not by comparing whole fields.
    char userId[10];   // 8-bit
    char currency[22]; // 8-bit
    // Nine doubles from 40 to 111, in wire order. tagADMINUSER computes its buying power and net
    // equity after the figures arrive, so the values received for those two are not the final
    // ones.
    double marginLevel, marginCall, buyingPower, initialMargin, maintenanceMargin, cash, creditLimit, netEquity, basePL;
    double fee, totalEquity, marketValue, maxMargin;
    double riskLimit;
    uint32_t marginCallFlag;
    uint32_t count1;
    uint32_t count2;
    // The entries start at 168 and take 32 bytes each: a count of 3 needs 168 + 96 = 264 bytes.
    // The count is a wire value and must be held against the size received before memory is set
    // aside for it.
    uint32_t positionCount;
};
static_assert(sizeof(AdminFiguresWire) == 168 && offsetof(AdminFiguresWire, userId) == 8 &&
              offsetof(AdminFiguresWire, currency) == 18 && offsetof(AdminFiguresWire, marginLevel) == 40 &&
              offsetof(AdminFiguresWire, basePL) == 104 && offsetof(AdminFiguresWire, fee) == 112 &&
              offsetof(AdminFiguresWire, maxMargin) == 136 && offsetof(AdminFiguresWire, riskLimit) == 144 &&
              offsetof(AdminFiguresWire, marginCallFlag) == 152 && offsetof(AdminFiguresWire, count1) == 156 &&
              offsetof(AdminFiguresWire, count2) == 160 && offsetof(AdminFiguresWire, positionCount) == 164);
// Matches tagADMINPOSITION except for the code, which is 8-bit here and UTF-16 there, so the sizes
// differ and an array cannot be copied as a block.
struct AdminPositionWire {
    char code[16]; // 8-bit
    uint32_t quantity;
    uint32_t isShort;
    double openPrice;
};
static_assert(sizeof(AdminPositionWire) == 32 && offsetof(AdminPositionWire, quantity) == 16 &&
              offsetof(AdminPositionWire, isShort) == 20 && offsetof(AdminPositionWire, openPrice) == 24);

// The online reply: a count at 4, entries from 8.
inline constexpr size_t kOnlineCountOffset = 4;
// Entry i starts at 8 + 136 * i, so the second one is at 144.
inline constexpr size_t kOnlineEntriesOffset = 8;
// The three texts take 50 + 50 + 28 = 128 bytes, which puts riskLimit on an 8-byte offset without
// padding.
struct OnlineEntryWire {
    char userId[50];  // 8-bit
    char address[50]; // 8-bit
    // Four more than the 24 units of tagADMINUSER::onlineText, so a very long text is cut.
    char phone[28];   // 8-bit, kept as the user's online text
    double riskLimit;
};
static_assert(sizeof(OnlineEntryWire) == 136 && offsetof(OnlineEntryWire, address) == 50 &&
              offsetof(OnlineEntryWire, phone) == 100 && offsetof(OnlineEntryWire, riskLimit) == 128);

// Push 17: a user's login state.
struct AdminUserPushWire {
    uint32_t error;
    char userId[50]; // 8-bit
    char address[50];
    // The reverse of tagADMINUSER::online: 0 here means the user is online, so the value is
    // inverted and not copied.
    uint32_t offline; // 0 online
};
static_assert(sizeof(AdminUserPushWire) == 108 && offsetof(AdminUserPushWire, userId) == 4 &&
              offsetof(AdminUserPushWire, address) == 54 && offsetof(AdminUserPushWire, offline) == 104);

} // namespace store
