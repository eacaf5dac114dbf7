/*
 * Translates the order form's values into the record that is sent, reads a loaded order's
 * condition back into the form, and works out which controls are shown and enabled.
 * ConditionRefusal and SendTimeHasPassed judge the form; FillOrderRecord then packs it, with the
 * condition block built by OrderConditionBlock according to the selected condition.
 * ApplyLoadedCondition unpacks that block by its letter, so packing and unpacking have to change
 * together. OrderPanelStates computes the whole control map afresh from its inputs, and nothing
 * here keeps state between calls.
 */
#include "Quorvex/windows/orders/OrderForm.h"

#include <cmath>
#include <initializer_list>
#include <tuple>

#include "Quorvex/windows/orders/OrderChecks.h"
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

namespace {

uint8_t sideNumber(PanelSide side) {
    // Any side other than Buy becomes 2, None included, so a missing side has to be caught earlier
    // by ConditionRefusal.
    return side == PanelSide::Buy ? 1 : 2;
}

uint32_t packDate(const CalendarDate &d) {
    // The year sits above bit 16, the month in bits 8 to 15 and the day in the low byte: 14 March
    // 2008 is 0x07D8030E. dateOf takes it apart the same way.
    return static_cast<uint32_t>(d.year) * 65536u + static_cast<uint32_t>(d.month) * 256u +
           static_cast<uint32_t>(d.day);
}

uint32_t packTime(const ClockTime &t) {
    // Same layout as a date: 09:15:30 is 0x00090F1E, which timeOf reverses.
    return static_cast<uint32_t>(t.hour) * 65536u + static_cast<uint32_t>(t.minute) * 256u +
           static_cast<uint32_t>(t.second);
}

tagORDERCONDITION normalBlock(const OrderFormValues &form) {
    tagORDERCONDITION block{};
    if (form.validityKind != 0) { // a validity kind wins over a trigger
        block.letter = 'V';
        // Stored one higher than the form's kind, so kind 1 travels as 2; ApplyLoadedCondition
        // subtracts the 1 again. The trigger type below is shifted in the same way.
        block.number1 = static_cast<uint8_t>(form.validityKind + 1);
        block.date = packDate(form.validityDate);
    } else if (form.trigger) {
        block.letter = 'I';
        block.number2 = static_cast<uint8_t>(form.triggerType + 1);
        block.amount1 = form.triggerPrice;
    } else {
        block.letter = 'L';
    }
    return block;
}

} // namespace

double RoundToCent(double price) {
    // Halves round away from zero: 12.346 becomes 12.35 and -12.346 becomes -12.35.
    return std::round(price * 100.0) / 100.0;
}

tagORDERCONDITION OrderConditionBlock(const OrderFormValues &form) {
    // Starts from zeros, so a field that the chosen condition does not use goes out as 0 and no
    // value typed in another panel slips into the order.
    tagORDERCONDITION block{};
    switch (form.conditionIndex) {
    case COND_ENHANCED_STOP:
        block.letter = 'E';
        block.flag = static_cast<uint8_t>(form.esTrailing);
        block.number1 = sideNumber(form.esSide);
        block.amount1 = form.esStopPrice;
        block.amount2 = form.esChase;
        block.amount3 = form.esStep;
        return block;
    case COND_OCO:
        block.letter = 'O';
        block.number1 = sideNumber(form.ocoSide);
        block.amount1 = form.ocoStopPrice;
        block.amount2 = form.ocoChase;
        return block;
    case COND_BULL_BEAR:
        block.letter = 'B';
        block.flag = 1;
        block.number1 = sideNumber(form.bbSide);
        // The broker takes the distances as prices.
        block.amount1 = form.bbStopLoss * form.priceStep;
        // The form holds whole steps: a chase of 3 with a price step of 0.2 goes out as about 0.6.
        block.amount2 = form.bbStopChase * form.priceStep;
        block.amount3 = form.bbTakeProfit * form.priceStep;
        return block;
    case COND_TIME_TO_SEND:
        block.letter = 'T';
        block.date = packDate(form.sendDate);
        block.time = packTime(form.sendTime);
        return block;
    default:
        return normalBlock(form);
    }
}

bool SendTimeHasPassed(const OrderFormValues &form, const CalendarDate &today, const ClockTime &now) {
    if (form.conditionIndex != COND_TIME_TO_SEND)
        return false;
    const auto moment = [](const CalendarDate &d, const ClockTime &t) {
        return std::tuple(d.year, d.month, d.day, t.hour, t.minute, t.second);
    };
    // Compares year first and second last. A send time equal to the present moment already counts
    // as passed, so the order must lie at least one second ahead.
    return moment(form.sendDate, form.sendTime) <= moment(today, now);
}

tagORDERREQUEST FillOrderRecord(const OrderFormValues &form, const OrderIdentity &identity, bool autoOpen) {
    tagORDERREQUEST request{};
    OrderIdentity sender = identity;
    // The account typed in the form replaces the one in the identity; the copy leaves the caller's
    // identity unchanged and keeps its other fields.
    sender.account = form.accountText;
    SetOrderIdentity(request, sender);
    SetOrderCode(request, form.productCodeText);
    platform::copyField(request.reference, form.referenceText);
    request.quantity = form.quantity;
    request.auction = static_cast<uint32_t>(form.auction);
    // The || binds tighter than the ?:, so either auto-open or a bull-bear order forces 1, and
    // only otherwise does the form's own flag count.
    request.openClose = autoOpen || form.conditionIndex == COND_BULL_BEAR ? 1u : static_cast<uint32_t>(form.openFlag);
    request.price = form.price;
    request.validity = static_cast<uint32_t>(form.validityKind);
    // The inactive choice counts only for a normal order; an order with another condition goes out
    // active even when the form says inactive.
    request.active = form.conditionIndex != COND_NORMAL || !form.inactive ? 1u : 0u;
    SetOrderCondition(request, OrderConditionBlock(form));
    return request;
}

uint32_t ConditionRefusal(const OrderFormValues &form, int side, double last) {
    // Side 1 is a buy and any other value is treated as a sell. The tests are negated comparisons,
    // so a NaN price is refused rather than let through.
    const bool buy = side == 1;
    switch (form.conditionIndex) {
    case COND_ENHANCED_STOP:
        if (form.esSide == PanelSide::None)
            return 725;
        // A buy needs last < stop <= price, as with 100, 105 and 106. A sell needs last >= stop >=
        // price, as with 100, 95 and 94; only the sell accepts a stop equal to the last price.
        if (buy && !(last < form.esStopPrice))
            return 726;
        if (!buy && !(last >= form.esStopPrice))
            return 727;
        if (buy && !(form.esStopPrice <= form.price))
            return 728;
        if (!buy && !(form.esStopPrice >= form.price))
            return 729;
        return 0;
    case COND_OCO:
        if (form.ocoSide == PanelSide::None)
            return 725;
        // Here the order price lies on the other side of the stop than for an enhanced stop: a buy
        // at 95 with the last price at 100 and a stop at 105 passes, and a sell mirrors it. Both
        // sides need a last price strictly away from the stop.
        if (buy && !(last < form.ocoStopPrice))
            return 731;
        if (!buy && !(last > form.ocoStopPrice))
            return 732;
        if (buy && !(form.ocoStopPrice >= form.price))
            return 733;
        if (!buy && !(form.ocoStopPrice <= form.price))
            return 734;
        return form.ocoChase >= 0 ? 0 : 735;
    case COND_BULL_BEAR:
        if (form.bbSide == PanelSide::None)
            return 736;
        // Take profit and stop loss are distances in price steps and must be at least 1; the chase
        // may be 0.
        if (form.bbTakeProfit < 1)
            return 737;
        if (form.bbStopLoss < 1)
            return 738;
        return form.bbStopChase >= 0 ? 0 : 739;
    // Normal and timed orders are not refused here; a send time is judged by SendTimeHasPassed.
    default:
        return 0;
    }
}

namespace {

// The controls of each condition's panel, in condition order.
const std::initializer_list<uint32_t> kPanelControls[COND_COUNT] = {
    {1079, 1081, 1082, 1078, 1080, 1075, 1072, 1169, 1073, 1076, 1071, 1084},
    {1144, 1145, 1146, 1150, 1147, 1148, 1053, 1152, 1149, 1151, 1153, 1170, 1142, 1143},
    {1154, 1155, 1156, 1157, 1194, 1158, 1050, 1055, 1054, 1104, 1105},
    {1162, 1163, 1164, 1165, 1166, 1167, 1168, 1139, 1140, 1141, 1137, 1138, 1191, 1192, 1193},
    {1159, 1160, 1161, 1135, 1136},
};

// The form's controls outside the panels.
const std::initializer_list<uint32_t> kFormControls = {1057, 1065, 1058, 1066, 1059, 1060, 1067, 1069, 1062,
                                                       1068, 1070, 1061, 1085, 1222, 1223, 1042, 1043, 1172,
                                                       1173, 1049, 1190, 1171, 1074, 1083, 1077};

// Controls a missing product code does not disable.
const std::initializer_list<uint32_t> kAlwaysEnabled = {1058, 1066, 1049, 1190, 1172, 1173, 1191, 1192, 1193, 1194};

// What a loaded order may no longer change.
const std::initializer_list<uint32_t> kFrozenWhenLoaded = {1222, 1223, 1074, 1084, 1066, 1059, 1080, 1072,
                                                           1073, 1075, 1169, 1142, 1143, 1104, 1105};

bool contains(std::initializer_list<uint32_t> ids, uint32_t id) {
    for (uint32_t candidate : ids)
        if (candidate == id)
            return true;
    return false;
}

void disable(std::map<uint32_t, ControlState> &states, std::initializer_list<uint32_t> ids, bool when = true) {
    if (when)
        for (uint32_t id : ids)
            states[id].enabled = false;
}

void show(std::map<uint32_t, ControlState> &states, std::initializer_list<uint32_t> ids, bool shown) {
    for (uint32_t id : ids)
        states[id].shown = shown;
}

// The panel's own side decides which order button stays: choosing buy hides Sell behind its note.
void applySideLock(std::map<uint32_t, ControlState> &states, const OrderFormValues &form) {
    // Starts from both buttons shown and both notes hidden, which is what remains when the side is
    // None or the condition has no side of its own.
    show(states, {1172, 1173}, false);
    show(states, {1042, 1043}, true);
    PanelSide side = PanelSide::None;
    if (form.conditionIndex == COND_ENHANCED_STOP)
        side = form.esSide;
    else if (form.conditionIndex == COND_OCO)
        side = form.ocoSide;
    else if (form.conditionIndex == COND_BULL_BEAR)
        side = form.bbSide;
    if (side == PanelSide::Buy)
        show(states, {1043}, false), show(states, {1173}, true);
    else if (side == PanelSide::Sell)
        show(states, {1042}, false), show(states, {1172}, true);
}

} // namespace

std::map<uint32_t, ControlState> OrderPanelStates(const PanelInputs &inputs) {
    // The form pointer is dereferenced unchecked, so the caller must set it. The rules below run
    // from general to specific and later ones overwrite earlier ones, so their order matters.
    const OrderFormValues &form = *inputs.form;
    std::map<uint32_t, ControlState> states;
    const bool hasCode = !form.productCodeText.empty();
    // Gives each listed control its starting state: without a product code, only those in
    // kAlwaysEnabled stay usable.
    for (const auto &group :
         {kFormControls, kPanelControls[0], kPanelControls[1], kPanelControls[2], kPanelControls[3], kPanelControls[4]})
        for (uint32_t id : group)
            states[id].enabled = hasCode || contains(kAlwaysEnabled, id);
    disable(states, {1057, 1065});
    // Assigned outright, so the lock alone decides here, whether or not there is a product code.
    states[1066].enabled = !form.locked;

    // Shows the selected condition's panel and hides the other four; the table's rows must
    // therefore follow the numbering of the conditions.
    for (int32_t condition = 0; condition < COND_COUNT; ++condition)
        show(states, kPanelControls[condition], condition == form.conditionIndex);

    disable(states, {1072, 1082});
    // A set trigger swaps the two groups: 1075 and 1081 go off, while 1073, 1076 and 1071 are no
    // longer held off by the rule below.
    disable(states, {1075, 1081}, form.trigger != 0);
    disable(states, {1169}, form.validityKind != 0);
    disable(states, {1073, 1076, 1071}, form.trigger == 0);
    disable(states, {1151, 1150, 1153}, form.esTrailing == 0);
    disable(states, {1060, 1067, 1069},
            form.conditionIndex == COND_ENHANCED_STOP || form.conditionIndex == COND_BULL_BEAR);
    disable(states, {1062, 1068, 1070}, form.conditionIndex == COND_BULL_BEAR);

    // Must come before the loaded-order branch, which hides both order buttons and both notes; run
    // later, it would show them again.
    applySideLock(states, form);
    show(states, {1061, 1085}, false);

    if (!inputs.orderLoaded) {
        show(states, {1049, 1190}, false);
        // Overrides the starting state, so 1074 works on a new order even before a product code is
        // entered.
        states[1074].enabled = true;
    } else {
        show(states, {1049, 1190}, true);
        show(states, {1042, 1043, 1172, 1173}, false);
        // Comes after the enabling rules so that nothing above can unlock a frozen control again.
        disable(states, kFrozenWhenLoaded);
        if (!form.inactive)
            show(states, {1084}, false);
    }
    show(states, {1222, 1223}, !inputs.autoOpen);
    return states;
}

namespace {

PanelSide sideOf(uint8_t number) {
    // Reads 1 as Buy and anything else as Sell, so this never gives None, even for a block packed
    // without a side.
    return number == 1 ? PanelSide::Buy : PanelSide::Sell;
}

// A value shown with two decimals and read back as a whole number takes the whole part.
int32_t wholePartOfShown(double value) {
    // Rounding first matters: 2.999 shows as 3.00 and gives 3, where cutting it directly would
    // give 2. A value of 2.75 gives 2.
    return static_cast<int32_t>(std::trunc(RoundToCent(value)));
}

CalendarDate dateOf(uint32_t packed) {
    return {static_cast<int>(packed >> 16), static_cast<int>((packed >> 8) & 0xFF), static_cast<int>(packed & 0xFF)};
}

ClockTime timeOf(uint32_t packed) {
    return {static_cast<int>(packed >> 16), static_cast<int>((packed >> 8) & 0xFF), static_cast<int>(packed & 0xFF)};
}

LoadedCondition selects(int32_t index) {
    // Derives both numbers from one index, so the second field and the selected condition cannot
    // disagree.
    return {true, 10200u + static_cast<uint32_t>(index), index};
}

} // namespace

LoadedCondition ApplyLoadedCondition(const tagORDERRECORD &order, OrderFormValues &form) {
    const std::string text = platform::toGbk(platform::fieldView(order.condition));
    tagORDERCONDITION block{};
    // Text that does not parse returns the default result and leaves the form as it was.
    if (!TextToRecord(text, block))
        return {};
    const bool buy = IsBuyOrder(order);
    // Only fields of the matching letter are written, and trigger and esTrailing are set but never
    // cleared, so the caller should pass a form without leftovers from another order.
    switch (block.letter) {
    case 'B':
        return selects(COND_BULL_BEAR);
    case 'E':
        form.esSide = sideOf(block.number1);
        form.esStopPrice = RoundToCent(block.amount1);
        // The chase comes from the distance between order price and stop, not from the block's
        // second amount. A buy at 106 with a stop at 105 and a sell at 94 with a stop at 95 both
        // give 1.
        form.esChase = wholePartOfShown(buy ? order.price - block.amount1 : block.amount1 - order.price);
        form.esStep = wholePartOfShown(block.amount3);
        if (block.flag)
            form.esTrailing = 1;
        return selects(COND_ENHANCED_STOP);
    // These letters carry nothing the form takes over, so they only select the normal condition.
    case 'H':
    case 'J':
    case 'L':
        return selects(COND_NORMAL);
    case 'I':
        if (block.number2 >= 1 && block.number2 <= 3) { // another trigger type shows as a plain order
            form.trigger = 1;
            // Undoes the shift made when packing: 1 to 3 in the block become types 0 to 2.
            form.triggerType = block.number2 - 1;
            form.triggerPrice = RoundToCent(block.amount1);
        }
        return selects(COND_NORMAL);
    case 'O':
        form.ocoSide = sideOf(block.number1);
        form.ocoStopPrice = RoundToCent(block.amount1);
        form.ocoChase = wholePartOfShown(block.amount2);
        return selects(COND_OCO);
    case 'T':
        form.sendDate = dateOf(block.date);
        form.sendTime = timeOf(block.time);
        return selects(COND_TIME_TO_SEND);
    case 'V':
        // The range test guards the subtraction: 1 becomes kind 0 and 2 becomes kind 1, while a 0
        // would otherwise give -1.
        if (block.number1 >= 1 && block.number1 <= 2) // another validity kind shows as a plain order
            form.validityKind = block.number1 - 1;
        return selects(COND_NORMAL);
    // An unknown letter gives the default result, the same as unreadable text, with the form
    // untouched.
    default:
        return {};
    }
}
