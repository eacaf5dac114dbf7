// The checks an order passes before it leaves, shared by the order entry window, the quick order
// window, the close-position dialog and the automatic order generator. The rules are pure
// functions that answer the string id that refuses the order (0 lets it go on); the Run* helpers
// show that string, ask the limit questions and run the confirmation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvex/shell/core/GeneralSettings.h"

class CTradingDataStore;
class QWidget;

// Strings of the order checks.
enum OrderCheckString : uint32_t {
    IDS_NO_ORDER_ACCESS = 643,
    IDS_USAGE_STOP_TRADE = 644, // 645 and 646 follow for usage levels 2 and 3
    IDS_MODIFY_BUY = 706,
    IDS_MODIFY_SELL = 707,
    IDS_BAD_PRICE = 712,
    IDS_BAD_QUANTITY = 714,
    IDS_UNKNOWN_PRODUCT = 715,
    IDS_OVER_MAX_QUANTITY = 740,
    IDS_OVER_MAX_DEVIATION = 741,
    IDS_OVER_MAX_AMOUNT = 742,
    IDS_CONFIRM_BUY = 743,
    IDS_CONFIRM_SELL = 744,
    IDS_OVER_OUTSTANDING = 745,
    IDS_NOT_TRADING = 811,
};

// The order colours (0x00BBGGRR) of buy and sell controls.
constexpr uint32_t kBuyColour = 0xFFC890;
constexpr uint32_t kSellColour = 0xD098FF;

// Digits and at most one point, the point not first and at most two digits after it; the empty
// text passes, and so does a text ending in its point.
bool IsDecimalText(std::u16string_view text);

// "Order Access" in either rights list (643), then the account's usage level: 1, 2 or 3 stop
// orders with 644, 645 or 646.
uint32_t OrderRightRefusal(const CTradingDataStore &store);
// Products take orders in trading states 2, 3 and 4 only (811).
uint32_t TradingStateRefusal(uint32_t tradingState);
// The questions an order raises, in order: a quantity above the maximum (740, compared unsigned),
// a price outside the allowed deviation from the last price (741), an amount above the maximum
// (742).
std::vector<uint32_t> OrderLimitQuestions(const tagGENERALSETTINGS &settings, uint32_t quantity, double price,
                                          double last);
// A quantity an order may carry: 1 to 2^31 - 1.
bool QuantityInRange(uint64_t quantity);
// What a closing order on `side` (1 buy, 0 sell) may close of a product: the net quantity of the
// position it closes (a sell closes the long record, a buy the short one); 0 when none is held.
uint32_t HeldToClose(const CTradingDataStore &store, std::u16string_view code, int side);

// Shows the refusal of `stringId` (when not 0) in an OK box; true when there is none.
bool PassesCheck(QWidget *parent, uint32_t stringId);
// The same for a money amount: the over-the-limit refusal names the limit.
bool PassesMoneyCheck(QWidget *parent, uint32_t stringId);
// Asks each limit question as an OK/Cancel box; false at the first Cancel.
bool RunLimitQuestions(QWidget *parent, const tagGENERALSETTINGS &settings, uint32_t quantity, double price,
                       double last);
// The confirmation sound and dialog the settings ask for; false unless the user says yes.
bool RunOrderConfirmation(QWidget *parent, const tagGENERALSETTINGS &settings, int side, std::u16string_view account,
                          std::u16string_view code, double price, uint32_t quantity);
