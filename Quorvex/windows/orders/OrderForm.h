// What the order entry window knows without its widgets: the form's values, the condition block
// and the request they make, the checks of each condition, which controls the chosen condition
// shows and enables, a working order read back into the form, and the spin steps. No Qt.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Quorvex/session/OrderCondition.h"
#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/orders/OrderRequest.h"

// The five order conditions, in list order.
enum OrderConditionIndex : int32_t {
    COND_NORMAL = 0,
    COND_ENHANCED_STOP = 1,
    COND_OCO = 2,
    COND_BULL_BEAR = 3,
    COND_TIME_TO_SEND = 4,
    COND_COUNT = 5,
};

// Which button of a panel's buy/sell (or bull/bear) pair is checked.
enum class PanelSide { None, Buy, Sell };

struct CalendarDate {
    int year = 1970, month = 1, day = 1;
};
struct ClockTime {
    int hour = 0, minute = 0, second = 0;
};

struct OrderFormValues {
    std::u16string accountText;
    std::u16string productCodeText;
    int32_t locked = 0;
    double price = 0.0;
    uint32_t quantity = 1;
    int32_t auction = 0;
    int32_t limitFlag = 0;
    int32_t openFlag = 1;
    std::u16string referenceText;
    int32_t inactive = 0;
    int32_t conditionIndex = COND_NORMAL;
    // Normal: validity and trigger.
    int32_t validityKind = 0; // 0 today, 1 fill and kill
    int32_t validityLock = 0;
    CalendarDate validityDate;
    int32_t trigger = 0;
    int32_t triggerType = 0; // 0 stop limit, 1 up trigger, 2 down trigger
    double triggerPrice = 0.0;
    // Enhanced stop.
    PanelSide esSide = PanelSide::None;
    double esStopPrice = 0.0;
    int32_t esChase = 0;
    int32_t esTrailing = 0;
    int32_t esStep = 1;
    // One cancels the other.
    PanelSide ocoSide = PanelSide::None;
    double ocoStopPrice = 0.0;
    int32_t ocoChase = 0;
    // Bull and bear (Buy is bull). The three distances count the product's price steps.
    PanelSide bbSide = PanelSide::None;
    int32_t bbTakeProfit = 1;
    int32_t bbStopLoss = 1;
    int32_t bbStopChase = 0;
    double priceStep = 1.0; // of the form's product
    // Time to send.
    CalendarDate sendDate;
    ClockTime sendTime;
};

// The condition block the form's condition makes (RecordToText writes its text).
tagORDERCONDITION OrderConditionBlock(const OrderFormValues &form);

// The request of the form; the caller sets the side. `autoOpen`: the user holds "Auto Open", so
// every order opens; Bull & Bear always opens.
tagORDERREQUEST FillOrderRecord(const OrderFormValues &form, const OrderIdentity &identity, bool autoOpen);

// The check of the chosen condition for a buy (side 1) or sell (0) at the product's last price:
// 0 or the string that refuses the order (725-739).
uint32_t ConditionRefusal(const OrderFormValues &form, int side, double last);

// A Time to Send order whose date and time are not after `today` at `now` would go at once: it
// is refused with message-table text kSendTimePassedText.
bool SendTimeHasPassed(const OrderFormValues &form, const CalendarDate &today, const ClockTime &now);
inline constexpr uint32_t kSendTimePassedText = 12483;

// What the panel logic decides for each control it touches: shown and enabled.
struct ControlState {
    bool shown = true;
    bool enabled = true;
};
struct PanelInputs {
    const OrderFormValues *form = nullptr;
    bool orderLoaded = false;
    bool autoOpen = false; // the open and close buttons are hidden for a user with "Auto Open"
};
std::map<uint32_t, ControlState> OrderPanelStates(const PanelInputs &inputs);

// A working order read back into the form: the condition it selects (by its message-table text)
// and the panel values its condition text gives. Other fields stay as they are.
struct LoadedCondition {
    bool known = false;           // false: the letter is none of the form's; the condition is unchanged
    uint32_t conditionTextId = 0; // 10200 + condition index
    int32_t conditionIndex = COND_NORMAL;
};
LoadedCondition ApplyLoadedCondition(const tagORDERRECORD &order, OrderFormValues &form);

// Whether the loaded order is a buy: its buy side still has an outstanding quantity.
inline bool IsBuyOrder(const tagORDERRECORD &order) {
    return order.buyOutstanding != 0;
}

// A price as the form shows it and reads it back: rounded to the cent.
double RoundToCent(double price);
