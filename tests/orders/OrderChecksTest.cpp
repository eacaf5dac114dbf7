// The checks every order window runs before an order leaves, and the request bytes of a
// close-position order built at their offsets.
#include <gtest/gtest.h>

#include <QString>
#include <cstring>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/windows/orders/ClosePositionDlg.h"
#include "Quorvex/windows/orders/OrderChecks.h"
#include "platform/core/Utf16.h"

// A text passes when it is empty or has digits first, then at most one point and at most two
// decimals. Since an empty text passes, this check alone does not prove that a number was entered.
TEST(OrderChecks, DecimalTexts) {
    struct Case {
        const char16_t *text;
        bool decimal;
    };
    const Case cases[] = {{u"12.34", true},  {u"12.", true},    {u"", true},    {u"7", true},    {u".5", false},
                          {u"1.234", false}, {u"1.2.3", false}, {u"-1", false}, {u"1,5", false}, {u" 1", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsDecimalText(c.text), c.decimal) << QString::fromStdU16String(c.text).toStdString();
}

TEST(OrderChecks, LimitQuestionsInOrder) {
    tagGENERALSETTINGS settings{};
    settings.maxQuantity = 100;
    settings.maxPriceDeviation = 0.1;
    settings.maxAmount = 50000;
    struct Case {
        const char *name;
        uint32_t quantity;
        double price, last;
        std::vector<uint32_t> questions;
    };
    // Each exceeded limit adds its question, in the order 740 quantity, 741 price, 742 amount. The
    // deviation of 0.1 around 100 allows 90 to 110, so 110.01 asks; with a last price of 0 the
    // range shrinks to 0 alone. The amount is quantity times price: 100 x 500.01 = 50001 exceeds
    // 50000. Read as signed, 3000000000 would be negative and raise no question.
    const Case cases[] = {
        {"within every limit", 100, 110.0, 100.0, {}},
        {"quantity above the maximum", 101, 100.0, 100.0, {740}},
        {"quantity above 2^31 compares unsigned", 3000000000u, 100.0, 100.0, {740, 742}},
        {"price just outside the deviation", 1, 110.01, 100.0, {741}},
        {"lower bound included", 1, 90.0, 100.0, {}},
        {"price 0 with a last price", 1, 0.0, 100.0, {741}},
        {"no last price: any positive price asks", 1, 5.0, 0.0, {741}},
        {"amount above the maximum", 100, 500.01, 500.0, {742}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrderLimitQuestions(settings, c.quantity, c.price, c.last), c.questions) << c.name;

    const tagGENERALSETTINGS none{};
    EXPECT_TRUE(OrderLimitQuestions(none, 4000000000u, 1e9, 0).empty()) << "zero limits ask nothing";
}

TEST(OrderChecks, RightsThenUsageLevel) {
    CTradingDataStore store;
    // A new store holds no rights, hence the refusal. One entry named "Order Access" among the
    // admin rights is enough to lift it, with no order rights present.
    EXPECT_EQ(OrderRightRefusal(store), 643u);
    store.adminRights = std::make_unique<tagRIGHTNAME[]>(1);
    platform::copyField(store.adminRights[0].name, u"Order Access");
    store.adminRightCount = 1;
    // Indexed by usage level: 1 to 3 each have their own refusal, while 0 and 4 let the order
    // through.
    const uint32_t expected[] = {0, 644, 645, 646, 0};
    for (uint32_t level = 0; level < 5; ++level) {
        store.account.usageLevel = level;
        EXPECT_EQ(OrderRightRefusal(store), expected[level]) << "usage level " << level;
    }
}

TEST(OrderChecks, TradingStatesThatTakeOrders) {
    for (uint32_t state = 0; state < 7; ++state)
        EXPECT_EQ(TradingStateRefusal(state), state >= 2 && state <= 4 ? 0u : 811u) << state;
    EXPECT_FALSE(QuantityInRange(0));
    EXPECT_TRUE(QuantityInRange(1));
    // The largest quantity is 2^31 - 1, the highest that fits a signed 32-bit integer; one more is
    // refused.
    EXPECT_TRUE(QuantityInRange(2147483647));
    EXPECT_FALSE(QuantityInRange(2147483648u));
}

namespace {

// Writes each unit low byte first and adds no terminator, which the zeros already in the vector
// supply. The vector must reach at least 2 bytes per unit past the offset.
void putUtf16(std::vector<uint8_t> &bytes, size_t offset, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[offset + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        bytes[offset + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
}
void putText(std::vector<uint8_t> &bytes, size_t offset, std::string_view text) {
    std::memcpy(bytes.data() + offset, text.data(), text.size());
}
void putU32(std::vector<uint8_t> &bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}
void putDouble(std::vector<uint8_t> &bytes, size_t offset, double value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

} // namespace

TEST(OrderChecks, ClosePositionRequestBytes) {
    ClosePositionValues values;
    values.productCode = u"SR2505";
    values.price = 5123.5;
    values.quantity = 3;
    const OrderIdentity identity{u"ACC01", u"TRADER", "AC-77"};

    const tagORDERREQUEST request = FillClosePositionRecord(values, identity, 1);

    // 432 is the size of the whole record, and the copy below relies on it. Bytes not written here
    // stay zero and are compared too, so a stray value in an unset field fails the test.
    std::vector<uint8_t> expected(432, 0);
    putUtf16(expected, 0, u"ACC01");
    putUtf16(expected, 40, u"TRADER");
    putText(expected, 120, "SR2505");
    putText(expected, 170, "AC-77");
    putU32(expected, 252, 3);
    putU32(expected, 260, 0); // closes a position
    putDouble(expected, 264, 5123.5);
    putU32(expected, 292, 1);
    putU32(expected, 296, 1);
    putText(expected, 300, "L");
    std::vector<uint8_t> actual(432);
    std::memcpy(actual.data(), &request, sizeof request);
    EXPECT_EQ(actual, expected);
}
