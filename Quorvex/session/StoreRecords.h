// The trading data store's own records: products, groups, price lists, quotes, books, series,
// orders, trades, positions and the account block. Text fields are fixed UTF-16 (or 8-bit GBK)
// arrays that always hold a terminated text; a longer text is cut to the field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

#include "Quorvex/session/StoreWire.h"

// Widths (in units, the terminator included) shared by several records.
inline constexpr size_t kCodeWidth = 50;
inline constexpr size_t kNameWidth = 50;
inline constexpr size_t kAccountWidth = 20;

// One product with its latest quote.
struct tagPRODUCTRECORD {
    char16_t code[kCodeWidth];
    char16_t nameSimplified[kNameWidth];
    char16_t nameTraditional[kNameWidth];
    char16_t nameEnglish[kNameWidth];
    char16_t market[kNameWidth];
    uint32_t tradingState; // 0..8, message-table texts 8050 + state
    uint32_t bidQty;
    double bid;
    double ask;
    uint32_t askQty;
    double last;
    double equilibrium;
    uint32_t lastQty;
    uint32_t openInterest;
    uint32_t lotSize;
    double contractValue;
    double change;
    double changePercent;
    uint32_t volume;
    double high;
    double low;
    double open;
    double previousClose;
    double close;
    double settlement;
    double upperLimit;
    double lowerLimit;
    char16_t closeDate[20];
    double strike;
    uint32_t optionType;
    char16_t expiry[20];
    char16_t tradeTimeText[12];
    uint32_t tickerValue;
    uint32_t quoteFlag;
};
static_assert(std::is_trivially_copyable_v<tagPRODUCTRECORD>);

// A product group of a market (the market holds 50 characters like every other market name).
struct tagPRODUCTGROUP {
    char16_t market[kNameWidth];
    char16_t group[kNameWidth];
};

// A product code of a group.
struct tagGROUPPRODUCT {
    char16_t code[kCodeWidth];
    char16_t group[kNameWidth];
};

inline constexpr size_t kPriceListCount = 10;

// One of the user's price lists. The products are the store's records (not owned).
struct tagPRICELIST {
    char16_t name[20];
    std::vector<tagPRODUCTRECORD *> products;
};

inline constexpr size_t kColumnCount = 29;
inline constexpr uint32_t kColumnTitleBase = 10000; // message-table text of column 0

// One market-price column: its title and its place in the grid (-1 hidden).
struct tagCOLUMNINFO {
    char16_t title[50];
    int32_t position;
};

// One trade-ticker entry, made from a quote.
struct tagTICKERENTRY {
    uint32_t flag;      // always 0
    uint32_t direction; // 1 up (or first), 0 down, unchanged keeps the previous one
    uint32_t quantity;
    uint32_t tickerValue;
    double price;
    char16_t timeText[12];
    uint64_t received; // 100-ns units since 1601-01-01 UTC
};
static_assert(sizeof(tagTICKERENTRY) == 56);
static_assert(offsetof(tagTICKERENTRY, price) == 16);
static_assert(offsetof(tagTICKERENTRY, received) == 48);

// A product's trades, oldest first. A deque lets the oldest go one by one, so what is held is
// what windows can read and follows the rate of trades without keeping its busiest size.
struct tagTICKERSERIES {
    char16_t code[kCodeWidth] = {};
    std::deque<tagTICKERENTRY> entries;
};

inline constexpr size_t kDepthSubscriptionMax = 200;

struct tagDEPTHSUBSCRIPTION {
    char16_t code[kCodeWidth];
    uint32_t uses;
};

inline constexpr size_t kDepthLevels = 100;

// A product's price book; level 0 is the best, bids fall and asks rise with the index.
struct tagDEPTHBOOK {
    char16_t code[kCodeWidth];
    double bidPrice[kDepthLevels];
    double askPrice[kDepthLevels];
    uint32_t bidQty[kDepthLevels];
    uint32_t askQty[kDepthLevels];
    uint32_t bidCount;
    uint32_t askCount;
};

// One finished one-minute bar.
struct tagSTOREBAR {
    uint32_t date; // YYYYMMDD
    uint32_t time; // HHMMSS of the bar's first tick
    double high;
    double low;
    double open;
    double close;
    uint32_t volume;
};

inline constexpr uint32_t kTickBlock = 30000;
inline constexpr uint32_t kBarBlock = 200;

// A product's ticks and finished one-minute bars. The ticks held are the newest: a full block
// first lets go of the ticks that are in finished bars and older than any chart shows.
struct tagCHARTSERIES {
    char16_t code[kCodeWidth] = {};
    std::unique_ptr<tagSTORETICK[]> ticks;
    uint32_t tickCount = 0;
    uint32_t tickCapacity = 0;
    uint32_t ticksLetGo = 0; // ticks that came before ticks[0]: a fetch counts them
    std::unique_ptr<tagSTOREBAR[]> bars;
    uint32_t barCount = 0;
    uint32_t barCapacity = 0;
    uint32_t openBarStart = 0; // first tick of the bar still being formed
    // After a push of minute data that only repeated held ticks, the held index it stopped at: a
    // day sent again in several pushes goes on from there. 0 after any other push.
    uint32_t repeatedUpTo = 0;
};

// One working order.
struct tagORDERRECORD {
    char orderId[40]; // 8-bit, GUID text
    char16_t code[kCodeWidth];
    uint32_t buyOutstanding;
    uint32_t sellOutstanding;
    double price;
    uint32_t pushValues[5];
    char16_t condition[64];
    uint32_t status; // 0..4 (1 inactive, 2 and 3 waiting for a condition)
    uint32_t traded;
    char16_t initiator[20];
    char16_t reference[32];
    char16_t timeText[20];
    char16_t accountText[20];
    char16_t extOrderNo[13];
    char extraText[12]; // 8-bit, kept
    char16_t orderNo[15];
    uint32_t openFlag;
};
static_assert(std::is_trivially_copyable_v<tagORDERRECORD>);

// One trade of the day.
struct tagTRADERECORD {
    char16_t code[kCodeWidth];
    int32_t buyQty;
    int32_t sellQty;
    double tradePrice;
    char16_t tradeNo[42];
    char16_t initiator[20];
    char16_t reference[34];
    double orderPrice;
    char16_t timeText[40];
    char orderNo[40]; // 8-bit
    char16_t extOrderNo[20];
    uint32_t openFlag;
};
static_assert(std::is_trivially_copyable_v<tagTRADERECORD>);

// An order push kept while the order list loads.
struct tagHELDPUSH {
    uint32_t kind; // 3, 4 or 21
    tagORDERPUSH body;
};

// One side of a product's position.
struct tagPOSITIONRECORD {
    char16_t code[kCodeWidth];
    int32_t prevQty;
    double prevPrice;
    int32_t dayBuyQty;
    double dayBuyPrice;
    int32_t daySellQty; // negative
    double daySellPrice;
    int32_t netQty;
    double avgPrice;
    double marketPrice;
    double profitLoss;
    double fxRate;
    double profitLossBase;
    double closedProfit;
    uint32_t side; // 1 long, 0 short
    double openCost;
};
static_assert(std::is_trivially_copyable_v<tagPOSITIONRECORD>);

struct tagPOSITIONSUMMARYROW {
    char16_t code[150];
    uint32_t side;
    uint32_t total;
    uint32_t today;
    uint32_t previous;
};

// The account being viewed: cash figures, computed figures, user and accounting information.
struct tagACCOUNTBLOCK {
    double buyingPower;
    double netAssetValue;
    double marginCall;
    double commodityPL;
    double closedPL;
    double initialMargin;
    double fee;
    double maintenanceMargin;
    double totalCash;
    double creditLimit;
    double maxMargin;
    double extraFigure;
    double riskLimit;
    uint32_t marginCallFlag;
    uint32_t maintenanceMode;
    uint32_t online;
    double maintenanceValue;
    double cashBroughtForward;
    uint32_t usageLevel; // 0..3, message-table texts 8008 + level
    char16_t userText[72];
    char16_t brokerName[60];
    char16_t name[50];
    char accountCode[16]; // 8-bit
    char16_t country[20];
    char16_t province[20];
    char16_t region[20];
    char16_t organisation[100];
    char16_t email[50];
    char16_t helpBase[256];
    char16_t brokerInfo[500];
    char16_t brokerText1[50];
    char16_t brokerText2[50];
    char16_t scrollMessage[2050];
};
static_assert(std::is_trivially_copyable_v<tagACCOUNTBLOCK>);

// Margin and fee parameters of a product.
struct tagPRODUCTPARAM {
    char16_t code[kCodeWidth];
    uint32_t marginMode; // 0 by amount, otherwise by lots
    double marginRate;
    double keptRates[4];
    uint32_t feeMode; // 0 by amount, otherwise by lots
    double feeRate;
    uint32_t kept1[2];
    char16_t keptText[10];
    uint32_t kept2[2];
    double priceStep; // the step prices move by (0: not given)
    uint32_t kept4;
    double kept5;
    double multiplier;
    uint32_t kept6[5];
};

struct tagRIGHTNAME {
    char16_t name[50];
};

struct tagBANKTRANSFERROW {
    char16_t bankCode[16];
    char16_t bankName[16];
    char16_t currency[16];
    uint32_t direction;
    char16_t serialNo[18];
    double amount;
    char16_t date[16];
    char16_t time[16];
    char16_t remark[128];
};

// --- The administrator's directory: groups, their users and each user's figures. ---

inline constexpr size_t kAdminNameWidth = 50;

// A position of an administrator's user, as the figures list it.
struct tagADMINPOSITION {
    char16_t code[16];
    uint32_t quantity;
    uint32_t isShort;
    double openPrice;
};

struct tagADMINGROUP {
    char16_t name[kAdminNameWidth];
    char16_t description[kAdminNameWidth];
    char16_t parent[kAdminNameWidth]; // empty for a top group
    uint32_t loaded;                  // 1 once the group's own directory reply was applied
    uint32_t value;                   // 1 while a user below it is in margin call
};
static_assert(std::is_trivially_copyable_v<tagADMINGROUP>);

struct tagADMINUSER {
    char16_t userId[kAdminNameWidth];
    uint32_t isKind2;
    char16_t group[kAdminNameWidth]; // the group it was listed in
    char16_t currency[18];
    double marginLevel;
    double marginCall;
    double buyingPower; // computed after the figures arrive
    double initialMargin;
    double maintenanceMargin;
    double cash;
    double creditLimit;
    double netEquity; // computed after the figures arrive
    double basePL;
    double profitLoss; // computed
    double fee;
    double totalEquity;
    double marketValue;
    double maxMargin;
    uint32_t count1; // shown as the number of positions
    uint32_t count2; // kept
    uint32_t online;
    char16_t address[kAdminNameWidth];
    char16_t onlineText[24]; // the user's mobile number
    double riskLimit;
    uint32_t marginCallFlag;
    uint32_t positionCount;
    std::vector<tagADMINPOSITION> positions;
};
