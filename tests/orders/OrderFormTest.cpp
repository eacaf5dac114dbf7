// The order entry form without its widgets: the request bytes of every condition at their offsets,
// each condition's checks, the panel logic and a working order read back into the form.
#include <gtest/gtest.h>

#include <QString>
#include <cstring>

#include "Quorvex/windows/orders/OrderForm.h"
#include "platform/core/Utf16.h"

namespace {

// The 432 bytes an order request must consist of, built up by offset without using the request
// struct, so a moved or resized field shows up as a mismatch. Everything starts as zero, so gaps
// between fields and the unused tail of each text are checked as well.
struct ExpectedRequest {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(432, 0);
    // Two bytes per UTF-16 unit, low byte first: 'A' becomes 41 00 in hex. No terminator is
    // written, because the zeros already in the buffer end the text. The caller keeps offset and
    // length within the 432 bytes.
    void utf16(size_t offset, std::u16string_view text) {
        for (size_t i = 0; i < text.size(); ++i) {
            bytes[offset + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
            bytes[offset + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
    }
    void text(size_t offset, std::string_view value) { std::memcpy(bytes.data() + offset, value.data(), value.size()); }
    // Least significant byte first whatever the host's byte order: 3 becomes 03 00 00 00.
    void u32(size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
    // Copies the double in the host's own representation, the same one the request struct holds,
    // so the comparison is exact to the bit.
    void f64(size_t offset, double value) { std::memcpy(bytes.data() + offset, &value, sizeof value); }
};

// Copies the whole struct, padding included, so FillOrderRecord has to leave padding zero too. The
// vector takes its length from sizeof, and a struct that isn't 432 bytes long fails the comparison
// through its size alone.
std::vector<uint8_t> bytesOf(const tagORDERREQUEST &request) {
    std::vector<uint8_t> bytes(sizeof request);
    std::memcpy(bytes.data(), &request, sizeof request);
    return bytes;
}

// A plain limit order that the cases alter one aspect at a time. The expected offsets in the
// request test repeat these values, so a change here must be made there too.
OrderFormValues baseForm() {
    OrderFormValues form;
    form.accountText = u"ACC01";
    form.productCodeText = u"CU2505";
    form.price = 68500.5;
    form.quantity = 3;
    form.referenceText = u"ref-1";
    return form;
}

// The first text must never reach the request: the bytes at offset 0 are expected to be the form's
// ACC01. The other two are expected at offsets 40 and 170.
const OrderIdentity kIdentity{u"IGNORED", u"TRADER", "AC-77"};

} // namespace

// Each case alters the base form, fills a request from it and compares all bytes. Only the
// condition text at 300 and the three flags vary by case; account, user, product, reference,
// quantity and price must come out the same under every condition.
TEST(OrderForm, RequestBytesOfEveryCondition) {
    // The function pointer takes lambdas without captures, so an arrangement can depend on nothing
    // but the form it is given. The last three numbers are the values expected at offsets 260, 272
    // and 292.
    struct Case {
        const char *name;
        void (*arrange)(OrderFormValues &);
        bool autoOpen;
        const char *condition;
        uint32_t openFlag, validity, active;
    };
    // The number in a trigger's text is one above the form's type: type 2 is written as I(3,...).
    // With auto open on, an open flag of 0 in the form still gives an opening order.
    const Case cases[] = {
        {"limit", [](OrderFormValues &) {}, false, "L", 1, 0, 1},
        {"limit, inactive, closing", [](OrderFormValues &f) { f.inactive = 1, f.openFlag = 0; }, false, "L", 0, 0, 0},
        {"closing with auto open", [](OrderFormValues &f) { f.openFlag = 0; }, true, "L", 1, 0, 1},
        {"trigger", [](OrderFormValues &f) { f.trigger = 1, f.triggerType = 2, f.triggerPrice = 68400.25; }, false,
         "I(3,68400.25)", 1, 0, 1},
        {"fill and kill wins over a trigger",
         [](OrderFormValues &f) {
             // Both are set on purpose: only the V text may appear, and the validity field becomes
             // 1. The date travels inside the condition text.
             f.trigger = 1, f.validityKind = 1, f.validityDate = {2026, 12, 17};
         },
         false, "V(2,2026-12-17)", 1, 1, 1},
        {"enhanced stop",
         [](OrderFormValues &f) {
             // Sell is written as 2 and Buy as 1. The form is marked inactive, yet the order is
             // expected active, since the inactive box belongs to the normal condition and is
             // hidden under this one.
             f.conditionIndex = COND_ENHANCED_STOP, f.esSide = PanelSide::Sell, f.esStopPrice = 68000, f.esChase = 5,
             f.esTrailing = 1, f.esStep = 2, f.inactive = 1;
         },
         false, "E(2,68000,5,Y,2)", 1, 0, 1},
        {"one cancels the other",
         [](OrderFormValues &f) {
             // A whole price is written without decimals, 69000, whereas the trigger case keeps
             // 68400.25.
             f.conditionIndex = COND_OCO, f.ocoSide = PanelSide::Buy, f.ocoStopPrice = 69000, f.ocoChase = 3;
         },
         false, "O(1,69000,3)", 1, 0, 1},
        {"bull and bear opens whatever the buttons say",
         [](OrderFormValues &f) {
             // Auto open is off here, so the open flag of 1 and the closing Y come from the
             // condition itself, overriding the form's 0.
             f.conditionIndex = COND_BULL_BEAR, f.bbSide = PanelSide::Sell, f.bbTakeProfit = 4, f.bbStopLoss = 2,
             f.bbStopChase = 1, f.openFlag = 0;
         },
         false, "B(2,4,2,1,Y)", 1, 0, 1},
        {"bull and bear distances in price steps of 10",
         [](OrderFormValues &f) {
             // Steps times step size: 4 x 10 = 40, 2 x 10 = 20 and 1 x 10 = 10. The case before
             // leaves the step at its default and gets 4, 2, 1 unchanged.
             f.conditionIndex = COND_BULL_BEAR, f.bbSide = PanelSide::Buy, f.bbTakeProfit = 4, f.bbStopLoss = 2,
             f.bbStopChase = 1, f.priceStep = 10;
         },
         false, "B(1,40,20,10,Y)", 1, 0, 1},
        {"time to send",
         [](OrderFormValues &f) {
             // Single digits are padded, so 9:30:05 is written as 09:30:05.
             f.conditionIndex = COND_TIME_TO_SEND, f.sendDate = {2026, 12, 18}, f.sendTime = {9, 30, 5};
         },
         false, "T(2026-12-18,09:30:05)", 1, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OrderFormValues form = baseForm();
        c.arrange(form);
        ExpectedRequest expected;
        expected.utf16(0, u"ACC01");
        expected.utf16(40, u"TRADER");
        expected.text(120, "CU2505");
        expected.text(170, "AC-77");
        expected.utf16(186, u"ref-1");
        expected.u32(252, 3);
        expected.u32(260, c.openFlag);
        expected.f64(264, 68500.5);
        expected.u32(272, c.validity);
        expected.u32(292, c.active);
        expected.text(300, c.condition);
        EXPECT_EQ(bytesOf(FillOrderRecord(form, kIdentity, c.autoOpen)), expected.bytes);
    }
}

// A Time to Send order is refused when its moment is not after the present one.
TEST(OrderForm, SendTimeMustLieAhead) {
    // The present is passed in rather than read from the clock, which lets the cases sit one
    // second either side of it: 09:30:04 and 09:30:05 have passed, 09:30:06 has not. The date
    // counts before the time, so midnight tomorrow is ahead and 23:59:59 yesterday is past.
    const CalendarDate today{2026, 12, 18};
    const ClockTime now{9, 30, 5};
    struct Case {
        CalendarDate date;
        ClockTime time;
        int32_t condition;
        bool passed;
    };
    const Case cases[] = {
        {{1970, 1, 1}, {0, 0, 0}, COND_TIME_TO_SEND, true},    {{2026, 12, 18}, {9, 30, 5}, COND_TIME_TO_SEND, true},
        {{2026, 12, 18}, {9, 30, 4}, COND_TIME_TO_SEND, true}, {{2026, 12, 18}, {9, 30, 6}, COND_TIME_TO_SEND, false},
        {{2026, 12, 19}, {0, 0, 0}, COND_TIME_TO_SEND, false}, {{2026, 12, 17}, {23, 59, 59}, COND_TIME_TO_SEND, true},
        {{1970, 1, 1}, {0, 0, 0}, COND_NORMAL, false},
    };
    // The last case keeps the 1970 moment but uses the normal condition, and must not count as
    // passed: the send time matters only to a Time to Send order.
    for (const Case &c : cases) {
        OrderFormValues form;
        form.conditionIndex = c.condition;
        form.sendDate = c.date;
        form.sendTime = c.time;
        EXPECT_EQ(SendTimeHasPassed(form, today, now), c.passed)
            << c.date.year << "-" << c.date.month << "-" << c.date.day << " " << c.time.hour << ":" << c.time.minute
            << ":" << c.time.second << " condition " << c.condition;
    }
}

// Checks which refusal ConditionRefusal returns for a form, the side being sent (1 buy, 0 sell)
// and the last price; 0 means the order may go. Each case breaks one rule and satisfies the
// others, so the expected number doesn't depend on the order of the checks.
TEST(OrderForm, ConditionChecks) {
    struct Case {
        const char *name;
        void (*arrange)(OrderFormValues &);
        int side;
        double last;
        uint32_t refusal;
    };
    const Case cases[] = {
        {"normal", [](OrderFormValues &) {}, 1, 100, 0},
        {"enhanced stop without a side", [](OrderFormValues &f) { f.conditionIndex = COND_ENHANCED_STOP; }, 1, 100,
         725},
        {"enhanced stop buy with the stop at last",
         [](OrderFormValues &f) {
             // A buy stop has to lie strictly above the last price, so 100 against 100 is refused.
             // The price of 101 is above the stop and gives no second reason.
             f.conditionIndex = 1, f.esSide = PanelSide::Buy, f.esStopPrice = 100, f.price = 101;
         },
         1, 100, 726},
        {"enhanced stop sell with the stop at last",
         [](OrderFormValues &f) {
             // The sell side is not the mirror of the buy side: a stop equal to the last price is
             // accepted here, and only one above it is refused.
             f.conditionIndex = 1, f.esSide = PanelSide::Sell, f.esStopPrice = 100, f.price = 99;
         },
         0, 100, 0},
        {"enhanced stop sell with the stop above last",
         [](OrderFormValues &f) {
             f.conditionIndex = 1, f.esSide = PanelSide::Sell, f.esStopPrice = 101, f.price = 99;
         },
         0, 100, 727},
        {"enhanced stop buy with the stop above the price",
         [](OrderFormValues &f) {
             // The stop of 102 passes the test against the last price, 100, but the limit of 101
             // lies below it, and a buy needs its price at the stop or higher.
             f.conditionIndex = 1, f.esSide = PanelSide::Buy, f.esStopPrice = 102, f.price = 101;
         },
         1, 100, 728},
        {"enhanced stop sell with the stop below the price",
         [](OrderFormValues &f) { f.conditionIndex = 1, f.esSide = PanelSide::Sell, f.esStopPrice = 98, f.price = 99; },
         0, 100, 729},
        {"OCO sell with the stop at last",
         [](OrderFormValues &f) {
             // Unlike the enhanced stop, this condition refuses a stop at the last price for a
             // sell as well as for a buy.
             f.conditionIndex = 2, f.ocoSide = PanelSide::Sell, f.ocoStopPrice = 100, f.price = 101;
         },
         0, 100, 732},
        {"OCO buy with the stop at last",
         [](OrderFormValues &f) {
             f.conditionIndex = 2, f.ocoSide = PanelSide::Buy, f.ocoStopPrice = 100, f.price = 99;
         },
         1, 100, 731},
        {"OCO buy with the stop below the price",
         [](OrderFormValues &f) {
             // The relation is the reverse of the enhanced stop's: here the buy price of 102 is
             // above the stop of 101 and is refused, while 100 under the same stop passes in the
             // next case.
             f.conditionIndex = 2, f.ocoSide = PanelSide::Buy, f.ocoStopPrice = 101, f.price = 102;
         },
         1, 100, 733},
        {"OCO negative chase",
         [](OrderFormValues &f) {
             f.conditionIndex = 2, f.ocoSide = PanelSide::Buy, f.ocoStopPrice = 101, f.price = 100, f.ocoChase = -1;
         },
         1, 100, 735},
        {"bull and bear without a side", [](OrderFormValues &f) { f.conditionIndex = COND_BULL_BEAR; }, 1, 100, 736},
        {"bull and bear take profit 0",
         [](OrderFormValues &f) { f.conditionIndex = 3, f.bbSide = PanelSide::Buy, f.bbTakeProfit = 0; }, 1, 100, 737},
        {"bull and bear stop loss 0",
         [](OrderFormValues &f) { f.conditionIndex = 3, f.bbSide = PanelSide::Buy, f.bbStopLoss = 0; }, 1, 100, 738},
        {"bull and bear negative chase",
         [](OrderFormValues &f) { f.conditionIndex = 3, f.bbSide = PanelSide::Buy, f.bbStopChase = -1; }, 1, 100, 739},
        {"time to send", [](OrderFormValues &f) { f.conditionIndex = COND_TIME_TO_SEND; }, 1, 100, 0},
    };
    for (const auto &c : cases) {
        OrderFormValues form = baseForm();
        c.arrange(form);
        EXPECT_EQ(ConditionRefusal(form, c.side, c.last), c.refusal) << c.name;
    }
}

TEST(OrderForm, PanelsByConditionLoadAndRights) {
    OrderFormValues form = baseForm();
    // Holds the form by reference, so each call sees the changes made since the last one. The
    // states are a fresh result: after changing the form, call it again before checking.
    auto states = [&](bool loaded = false, bool autoOpen = false) {
        return OrderPanelStates({&form, loaded, autoOpen});
    };

    auto s = states();
    EXPECT_TRUE(s[1079].shown && s[1084].shown) << "normal panel and the inactive box";
    EXPECT_FALSE(s[1144].shown || s[1155].shown || s[1162].shown || s[1135].shown);
    EXPECT_FALSE(s[1049].shown || s[1190].shown) << "no Modify or Delete for a new order";
    EXPECT_TRUE(s[1042].shown && s[1043].shown && s[1222].shown);
    EXPECT_FALSE(s[1065].enabled) << "the account list is never enabled";
    EXPECT_FALSE(s[1072].enabled) << "the validity date";
    EXPECT_FALSE(s[1073].enabled) << "no trigger, no trigger type";

    form.trigger = 1;
    s = states();
    EXPECT_FALSE(s[1075].enabled) << "a trigger fixes the validity kind";
    EXPECT_TRUE(s[1073].enabled && s[1076].enabled);
    // The trigger goes off first, so that the disabled trigger box can only be due to the validity
    // kind. The two exclude each other in both directions.
    form.trigger = 0;
    form.validityKind = 1;
    EXPECT_FALSE(states()[1169].enabled) << "fill and kill: no trigger";

    form.validityKind = 0;
    form.conditionIndex = COND_ENHANCED_STOP;
    form.esSide = PanelSide::Sell;
    s = states();
    EXPECT_TRUE(s[1144].shown);
    EXPECT_FALSE(s[1079].shown || s[1084].shown);
    EXPECT_FALSE(s[1067].enabled) << "the price follows the stop";
    EXPECT_FALSE(s[1042].shown) << "a sell side hides Buy";
    EXPECT_TRUE(s[1172].shown && s[1043].shown);

    // The enhanced stop's side is still Sell, yet Sell is now the hidden button: only the side of
    // the chosen condition counts.
    form.conditionIndex = COND_BULL_BEAR;
    form.bbSide = PanelSide::Buy;
    s = states();
    EXPECT_FALSE(s[1068].enabled) << "bull and bear fixes the quantity";
    EXPECT_FALSE(s[1043].shown);
    EXPECT_TRUE(s[1173].shown);
    EXPECT_TRUE(s[1222].shown) << "the open and close buttons stay without Auto Open";
    EXPECT_FALSE(states(false, true)[1222].shown);

    // Loaded as a working order, the same form swaps its sending buttons for Modify and Delete,
    // and the condition and product can no longer be changed.
    s = states(true);
    EXPECT_TRUE(s[1049].shown && s[1190].shown);
    EXPECT_FALSE(s[1042].shown || s[1043].shown || s[1172].shown || s[1173].shown);
    EXPECT_FALSE(s[1074].enabled || s[1066].enabled || s[1104].enabled);

    // Without a code the code box itself must stay enabled, or the user could never enter one;
    // only the lock disables it.
    form.productCodeText.clear();
    form.conditionIndex = COND_NORMAL;
    s = states();
    EXPECT_FALSE(s[1067].enabled || s[1042].enabled) << "nothing to do without a code";
    EXPECT_TRUE(s[1066].enabled && s[1074].enabled);
    form.locked = 1;
    EXPECT_FALSE(states()[1066].enabled);
}

// The way back from a condition text to form values. Known letters with a number out of range,
// such as I(7,...) or V(9,...), still count as known but leave the trigger or validity kind at 0;
// an unknown letter gives known = false.
TEST(OrderForm, WorkingOrderReadBack) {
    struct Case {
        const char16_t *condition;
        uint32_t buy;
        bool known;
        int32_t index;
        void (*check)(const OrderFormValues &);
    };
    const Case cases[] = {
        {u"B(1,4,2,1,Y)", 1, true, COND_BULL_BEAR, [](const OrderFormValues &) {}},
        {u"E(1,100,2,Y,1)", 1, true, COND_ENHANCED_STOP,
         [](const OrderFormValues &f) {
             EXPECT_EQ(f.esSide, PanelSide::Buy);
             EXPECT_EQ(f.esStopPrice, 100);
             EXPECT_EQ(f.esChase, 2) << "the price 102 lies 2 above the stop";
             EXPECT_EQ(f.esTrailing, 1);
         }},
        {u"H(1,100,2)", 1, true, COND_NORMAL, [](const OrderFormValues &) {}},
        {u"J(1,100,2)", 1, true, COND_NORMAL, [](const OrderFormValues &) {}},
        {u"L", 1, true, COND_NORMAL, [](const OrderFormValues &) {}},
        {u"I(2,101.5)", 1, true, COND_NORMAL,
         [](const OrderFormValues &f) {
             // The number is one above the form's type, the inverse of the request: I(2,...) loads
             // as type 1.
             EXPECT_EQ(f.trigger, 1);
             EXPECT_EQ(f.triggerType, 1);
             EXPECT_EQ(f.triggerPrice, 101.5);
         }},
        {u"I(7,101.5)", 1, true, COND_NORMAL, [](const OrderFormValues &f) { EXPECT_EQ(f.trigger, 0); }},
        {u"O(2,99,3)", 0, true, COND_OCO,
         [](const OrderFormValues &f) {
             EXPECT_EQ(f.ocoSide, PanelSide::Sell);
             EXPECT_EQ(f.ocoStopPrice, 99);
             EXPECT_EQ(f.ocoChase, 3);
         }},
        {u"T(2026-12-18,09:30:05)", 1, true, COND_TIME_TO_SEND,
         [](const OrderFormValues &f) {
             EXPECT_EQ(f.sendDate.day, 18);
             EXPECT_EQ(f.sendTime.minute, 30);
         }},
        {u"V(2,2026-12-31)", 1, true, COND_NORMAL, [](const OrderFormValues &f) { EXPECT_EQ(f.validityKind, 1); }},
        {u"V(9,2026-12-31)", 1, true, COND_NORMAL, [](const OrderFormValues &f) { EXPECT_EQ(f.validityKind, 0); }},
        {u"Z(1)", 1, false, COND_NORMAL, [](const OrderFormValues &) {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.condition).toStdString());
        tagORDERRECORD order{};
        platform::copyField(order.condition, c.condition);
        order.price = 102;
        order.buyOutstanding = c.buy;
        // Exactly one side has a quantity outstanding, so the order is clearly a buy or a sell.
        order.sellOutstanding = c.buy ? 0 : 1;
        // A new form for each case, so that a value left at its default can be told from one
        // loaded earlier.
        OrderFormValues form;
        const LoadedCondition loaded = ApplyLoadedCondition(order, form);
        EXPECT_EQ(loaded.known, c.known);
        if (c.known) {
            EXPECT_EQ(loaded.conditionIndex, c.index);
            // The text number follows the condition's index: index 1 gives 10201. For an unknown
            // condition neither value is checked.
            EXPECT_EQ(loaded.conditionTextId, 10200u + static_cast<uint32_t>(c.index));
        }
        c.check(form);
    }
}

// 0.29 times 100 falls just under 29 in binary, so cutting off instead of rounding would give
// 0.28. The last value lies slightly above the half cent, because 1.005 itself is stored a little
// below it.
TEST(OrderForm, PricesRoundToTheCent) {
    EXPECT_DOUBLE_EQ(RoundToCent(0.29), 0.29);
    EXPECT_DOUBLE_EQ(RoundToCent(68500.456), 68500.46);
    EXPECT_DOUBLE_EQ(RoundToCent(1.005000001), 1.01);
}
