// The arithmetic of the quick order window, apart from its widgets: where the four buttons' base
// prices come from (the product's bid and ask, or a chosen level of its book), their captions and
// order prices, the order of the checks, the function keys and the request an order sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/windows/orders/HitJoinSelectDlg.h"
#include "Quorvex/windows/orders/OrderRequest.h"

struct tagDEPTHBOOK;
struct tagPRODUCTRECORD;

// Levels of a hit or join button: 0 the current price, 1-5 the asks A1-A5, 6-10 the bids B1-B5.
inline constexpr HitJoinLevel kLastAskLevel = 5;
inline constexpr HitJoinLevel kLastBidLevel = 10;

// The four base prices; 0 where nothing is known.
struct QuickBases {
    double hitBuy = 0.0;
    double hitSell = 0.0;
    double joinBuy = 0.0;
    double joinSell = 0.0;
};

// What the form holds.
struct QuickOrderForm {
    std::u16string code;
    int32_t locked = 0;
    int32_t lots = 1;
    int32_t autoOpen = 1;
    int32_t hotKeys = 0;
    int32_t hitPoints = 0;
    int32_t joinPoints = 0;
    HitJoinLevel hitLevel = 0;
    HitJoinLevel joinLevel = 0;
};

// The four order buttons: control, side, caption texts and how the points move the base.
enum QuickButtonId : uint32_t {
    IDC_QUICK_HIT_BUY = 1128,
    IDC_QUICK_HIT_SELL = 1109,
    IDC_QUICK_JOIN_BUY = 1108,
    IDC_QUICK_JOIN_SELL = 1107,
};
struct tagQUICKBUTTON {
    uint32_t id;
    int side;          // 1 buy, 0 sell
    uint32_t nameText; // message-table texts
    uint32_t toText;
    double QuickBases::*base;
    int32_t QuickOrderForm::*points;
    int pointSign; // +1: the points raise the price
};
inline constexpr tagQUICKBUTTON kQuickButtons[] = {
    {IDC_QUICK_HIT_BUY, 1, 8012, 8013, &QuickBases::hitBuy, &QuickOrderForm::hitPoints, +1},
    {IDC_QUICK_HIT_SELL, 0, 8014, 8013, &QuickBases::hitSell, &QuickOrderForm::hitPoints, -1},
    {IDC_QUICK_JOIN_BUY, 1, 8017, 8015, &QuickBases::joinBuy, &QuickOrderForm::joinPoints, -1},
    {IDC_QUICK_JOIN_SELL, 0, 8016, 8015, &QuickBases::joinSell, &QuickOrderForm::joinPoints, +1},
};
const tagQUICKBUTTON *FindQuickButton(uint32_t id);

// The name a level button shows: `current` (the module's string) for 0, "A1".."A5", "B1".."B5".
std::u16string HitJoinLevelName(HitJoinLevel level, std::u16string_view current);

// The price a book gives a level (1-5 its asks, 6-10 its bids, 1 = best); none when the book does
// not hold that level.
std::optional<double> BookLevelPrice(const tagDEPTHBOOK &book, HitJoinLevel level);
// Level 0: hit buy and join sell from the bid, hit sell and join buy from the ask.
void TakeQuoteBases(QuickBases &bases, const QuickOrderForm &form, const tagPRODUCTRECORD &product);
// Levels 1-10: both bases of the group from the book (0 when the book lacks the level).
void TakeBookBases(QuickBases &bases, const QuickOrderForm &form, const tagDEPTHBOOK &book);

// The price an order button sends: its base moved by its group's points; 0 (refused) while the
// base is 0, whatever the points.
double QuickOrderPrice(const tagQUICKBUTTON &button, const QuickBases &bases, const QuickOrderForm &form);
// "name base\n(to price)", or the name alone (single line) while the base is 0.
struct QuickCaption {
    std::u16string text;
    bool singleLine;
};
QuickCaption QuickButtonCaption(std::u16string_view name, std::u16string_view to, double base, double price);

// The checks of a quick order in the order they run; the string that refuses it, or 0. The
// rights and usage level come first, before any question or confirmation.
struct QuickOrderFacts {
    uint32_t rightRefusal; // OrderRightRefusal
    uint32_t tradingState;
    bool productKnown;
    double price;
    int32_t lots;
};
uint32_t QuickOrderRefusal(const QuickOrderFacts &facts);

// A function key's order: F1-F5 buy at bid levels 1-5, F6-F10 sell at ask levels 1-5. `vk` is a
// virtual key (VK_F1 = 0x70).
struct DepthKeyOrder {
    int side;
    uint32_t index; // 0 = best
};
inline constexpr uint32_t kVkF1 = 0x70;
inline constexpr uint32_t kVkF10 = 0x79;
std::optional<DepthKeyOrder> DepthKeyFor(uint32_t vk);
// The price of a depth-key order: none with 715 when there is no book, 0 when the book lacks the
// level (the checks then refuse it with 712).
struct DepthKeyPrice {
    double price;
    uint32_t refusal;
};
DepthKeyPrice DepthKeyPriceOf(const tagDEPTHBOOK *book, const DepthKeyOrder &order);

// The request: the form's code, lots and open flag at `price`, condition "L", active; the caller
// sets the side.
tagORDERREQUEST FillQuickOrderRecord(const QuickOrderForm &form, const OrderIdentity &identity, double price,
                                     int32_t openFlag);
