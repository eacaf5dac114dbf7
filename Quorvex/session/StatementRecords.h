// The settlement statement as its parts join (push 30): a 256-byte head, then the trade, closing
// and position entries in that order, as many as the head counts. 8-bit texts are GBK.
#pragma once

#include <cstddef>
#include <cstdint>

// Fixes the byte layout of a joined statement: one head, then arrays of three entry types. The
// reading code takes offsets and sizes from these structs with offsetof and sizeof and copies
// field by field, so a member moved or resized here changes what is read there. The static_asserts
// stop the build when that happens. Texts have fixed widths, and the three counts at the end of
// the head say how many entries follow.
struct tagSTATEMENTHEAD {
    char userId[50];     // 8-bit
    char customerNo[24]; // 8-bit
    char firstDate[16];  // 8-bit
    char lastDate[16];   // 8-bit
    char16_t customerName[23];
    // The eleven amounts are read as one run of doubles starting at previousEquity, so their order
    // here must match the list in readHead. They fill 152 to 240: 11 * 8 = 88 bytes.
    double previousEquity, deposits, positionProfit, closingProfit, fees, equity, marginInUse, available, riskRate,
        marginToAdd, pledged;
    uint32_t tradeCount;
    uint32_t closingCount;
    uint32_t positionCount;
    uint32_t reserved;
};
// The texts end at 106 + 23 * 2 = 152, a multiple of 8, so no hidden padding comes before the
// doubles.
static_assert(sizeof(tagSTATEMENTHEAD) == 256 && offsetof(tagSTATEMENTHEAD, customerNo) == 50 &&
              offsetof(tagSTATEMENTHEAD, firstDate) == 74 && offsetof(tagSTATEMENTHEAD, lastDate) == 90 &&
              offsetof(tagSTATEMENTHEAD, customerName) == 106 && offsetof(tagSTATEMENTHEAD, previousEquity) == 152 &&
              offsetof(tagSTATEMENTHEAD, riskRate) == 216 && offsetof(tagSTATEMENTHEAD, pledged) == 232 &&
              offsetof(tagSTATEMENTHEAD, tradeCount) == 240 && offsetof(tagSTATEMENTHEAD, closingCount) == 244 &&
              offsetof(tagSTATEMENTHEAD, positionCount) == 248);

struct tagSTATEMENTTRADE {
    char date[16];    // 8-bit
    char product[50]; // 8-bit
    char16_t exchange[9];
    uint32_t quantity;
    uint32_t buy;  // non-zero: bought
    uint32_t open; // non-zero: opening
    double price;
    double amount;
    double fee;
};
// 16 + 50 + 18 bytes of text put quantity at 84, and three 32-bit values bring price to 96.
static_assert(sizeof(tagSTATEMENTTRADE) == 120 && offsetof(tagSTATEMENTTRADE, product) == 16 &&
              offsetof(tagSTATEMENTTRADE, exchange) == 66 && offsetof(tagSTATEMENTTRADE, quantity) == 84 &&
              offsetof(tagSTATEMENTTRADE, buy) == 88 && offsetof(tagSTATEMENTTRADE, open) == 92 &&
              offsetof(tagSTATEMENTTRADE, price) == 96 && offsetof(tagSTATEMENTTRADE, fee) == 112);

struct tagSTATEMENTCLOSING {
    char openDate[16];  // 8-bit
    char tradeDate[16]; // 8-bit
    char product[52];   // 8-bit
    uint32_t quantity;
    uint32_t buy;
    // Names the four bytes from 92 to 96 that align closePrice to 8.
    uint32_t reserved;
    double closePrice;
    double openPrice;
    double previousSettlement;
    double profit;
    double floatingProfit;
};
static_assert(sizeof(tagSTATEMENTCLOSING) == 136 && offsetof(tagSTATEMENTCLOSING, tradeDate) == 16 &&
              offsetof(tagSTATEMENTCLOSING, product) == 32 && offsetof(tagSTATEMENTCLOSING, quantity) == 84 &&
              offsetof(tagSTATEMENTCLOSING, buy) == 88 && offsetof(tagSTATEMENTCLOSING, closePrice) == 96 &&
              offsetof(tagSTATEMENTCLOSING, openPrice) == 104 &&
              offsetof(tagSTATEMENTCLOSING, previousSettlement) == 112 &&
              offsetof(tagSTATEMENTCLOSING, profit) == 120 && offsetof(tagSTATEMENTCLOSING, floatingProfit) == 128);

struct tagSTATEMENTPOSITION {
    char product[52]; // 8-bit
    uint32_t quantity;
    uint32_t buy; // the position's side: non-zero long
    uint32_t reserved;
    double settlement;
    double previousSettlement;
    double openPrice;
    double profit;
    double margin;
};
// 52 bytes of text and four 32-bit values make 64, then five doubles make 104.
static_assert(sizeof(tagSTATEMENTPOSITION) == 104 && offsetof(tagSTATEMENTPOSITION, quantity) == 52 &&
              offsetof(tagSTATEMENTPOSITION, buy) == 56 && offsetof(tagSTATEMENTPOSITION, settlement) == 64 &&
              offsetof(tagSTATEMENTPOSITION, previousSettlement) == 72 &&
              offsetof(tagSTATEMENTPOSITION, openPrice) == 80 && offsetof(tagSTATEMENTPOSITION, profit) == 88 &&
              offsetof(tagSTATEMENTPOSITION, margin) == 96);
