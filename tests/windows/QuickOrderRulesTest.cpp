// The quick order window's arithmetic without widgets: base prices by level, captions, order
// prices from points, the order of the checks, the function keys and the request's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/orders/OrderChecks.h"
#include "Quorvex/windows/orders/QuickOrderRules.h"

namespace {

// Slot i holds level i + 1, with bids falling by 1 from 100 and asks rising by 1 from 101, so A5
// is 101 + 4 = 105 and B3 is 100 - 2 = 98. Slots past `levels` stay 0 from the value
// initialization, which is how a missing level reads.
tagDEPTHBOOK book(uint32_t levels) {
    tagDEPTHBOOK b{};
    for (uint32_t i = 0; i < levels; ++i) {
        b.bidPrice[i] = 100.0 - i;
        b.askPrice[i] = 101.0 + i;
    }
    b.bidCount = b.askCount = levels;
    return b;
}

tagPRODUCTRECORD quote(double bid, double ask) {
    tagPRODUCTRECORD p{};
    p.bid = bid;
    p.ask = ask;
    return p;
}

} // namespace

// Levels 1 to 5 mean A1 to A5, 6 to 10 mean B1 to B5, and 0 means the quote. Level 8 is therefore
// B3, which this book prices at 98.
TEST(QuickOrderRules, BasesByLevelFromQuotesAndBooks) {
    struct Case {
        HitJoinLevel hit;
        HitJoinLevel join;
        uint32_t bookLevels;
        QuickBases expected;
    };
    const Case cases[] = {
        {0, 0, 5, {99.5, 100.5, 100.5, 99.5}}, // quote: hit buy and join sell at the bid
        {1, 0, 5, {101, 101, 100.5, 99.5}},    // A1 for both hit bases
        {5, 6, 5, {105, 105, 100, 100}},       // A5, B1
        {10, 8, 5, {96, 96, 98, 98}},          // B5, B3
        {4, 9, 3, {0, 0, 0, 0}},               // levels the book does not hold give nothing
    };
    for (const Case &c : cases) {
        QuickOrderForm form;
        form.hitLevel = c.hit;
        form.joinLevel = c.join;
        // The 7s match no expected value, so a base that neither call writes shows up, as does a
        // missing level left untouched instead of set to 0.
        QuickBases bases{7, 7, 7, 7};
        TakeBookBases(bases, form, book(c.bookLevels));
        // The quote is applied after the book and must leave a group with a chosen book level
        // alone. In the second case the hit bases stay at 101 while the join bases become 100.5
        // and 99.5.
        TakeQuoteBases(bases, form, quote(99.5, 100.5));
        EXPECT_EQ(bases.hitBuy, c.expected.hitBuy) << c.hit << "/" << c.join;
        EXPECT_EQ(bases.hitSell, c.expected.hitSell) << c.hit << "/" << c.join;
        EXPECT_EQ(bases.joinBuy, c.expected.joinBuy) << c.hit << "/" << c.join;
        EXPECT_EQ(bases.joinSell, c.expected.joinSell) << c.hit << "/" << c.join;
    }
    // Level 0 has no name of its own and returns the caller's text. The others count within their
    // side, so 10 gives 10 - 5 = 5, B5.
    EXPECT_EQ(HitJoinLevelName(0, u"Best"), u"Best");
    EXPECT_EQ(HitJoinLevelName(3, u"Best"), u"A3");
    EXPECT_EQ(HitJoinLevelName(6, u"Best"), u"B1");
    EXPECT_EQ(HitJoinLevelName(10, u"Best"), u"B5");
}

// Points are added for hit buy and join sell and subtracted for hit sell and join buy. With 3
// points, hit sell is 101 - 3 = 98 and join sell is 103 + 3 = 106; negative points turn each
// direction round.
TEST(QuickOrderRules, PricesAndCaptionsFollowTheBaseAndThePoints) {
    struct Case {
        uint32_t button;
        int32_t points;
        double expected;
    };
    // Four different bases, so a button that reads its neighbour's base gives a wrong price.
    const QuickBases bases{100, 101, 102, 103};
    const Case cases[] = {
        {IDC_QUICK_HIT_BUY, 3, 103},   {IDC_QUICK_HIT_SELL, 3, 98},    {IDC_QUICK_JOIN_BUY, 3, 99},
        {IDC_QUICK_JOIN_SELL, 3, 106}, {IDC_QUICK_HIT_BUY, -2, 98},    {IDC_QUICK_HIT_SELL, -2, 103},
        {IDC_QUICK_JOIN_BUY, -2, 104}, {IDC_QUICK_JOIN_SELL, -2, 101},
    };
    for (const Case &c : cases) {
        QuickOrderForm form;
        form.hitPoints = form.joinPoints = c.points;
        EXPECT_EQ(QuickOrderPrice(*FindQuickButton(c.button), bases, form), c.expected) << c.button << " " << c.points;
    }
    QuickOrderForm form;
    // Adding the points to an empty base would give 5, which looks like a real price. A base of 0
    // has to yield 0 so that the price check can refuse the order.
    form.hitPoints = 5;
    EXPECT_EQ(QuickOrderPrice(*FindQuickButton(IDC_QUICK_HIT_BUY), QuickBases{}, form), 0.0)
        << "no base, no price, whatever the points";

    const QuickCaption two = QuickButtonCaption(u"Hit BUY", u"Hit To", 100, 103.5);
    EXPECT_EQ(two.text, u"Hit BUY 100.00\n(Hit To 103.50)");
    EXPECT_FALSE(two.singleLine);
    // The base decides the form of the caption: at 0 both prices are dropped, even though an order
    // price of 5 is passed in.
    const QuickCaption one = QuickButtonCaption(u"Hit BUY", u"Hit To", 0, 5);
    EXPECT_EQ(one.text, u"Hit BUY");
    EXPECT_TRUE(one.singleLine);
}

// The order of refusals is rights, trading state, price, lots, product. Rows with several faults
// fix that order: with price 0, lots 0 and an unknown product, the price is the one reported.
TEST(QuickOrderRules, RightsComeFirstThenTheOtherChecks) {
    struct Case {
        const char *name;
        // The facts are, in order, the refusal already found by the rights check (0 for none), the
        // trading state, whether the product is known, the price and the lots. States 2, 3 and 4
        // get past the trading check here, 5 does not.
        QuickOrderFacts facts;
        uint32_t refusal;
    };
    const Case cases[] = {
        {"no right, not trading, no price", {IDS_NO_ORDER_ACCESS, 1, false, 0, 0}, IDS_NO_ORDER_ACCESS},
        {"frozen account", {646, 2, true, 100, 1}, 646},
        {"not trading", {0, 5, true, 100, 1}, IDS_NOT_TRADING},
        {"price 0 before lots 0", {0, 2, false, 0, 0}, IDS_BAD_PRICE},
        {"lots 0 before the product", {0, 3, false, 100, 0}, IDS_BAD_QUANTITY},
        {"unknown product", {0, 4, false, 100, 1}, IDS_UNKNOWN_PRODUCT},
        {"negative price", {0, 2, true, -1, 1}, IDS_BAD_PRICE},
        {"negative lots", {0, 2, true, 100, -3}, IDS_BAD_QUANTITY},
        {"passes", {0, 2, true, 100, 1}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuickOrderRefusal(c.facts), c.refusal) << c.name;
}

// F1 to F5 (0x70 to 0x74) are side 1, buys, and F6 to F10 (0x75 to 0x79) are side 0, sells. The
// index restarts for the sells, so 0x79 - 0x75 = 4 is the fifth level.
TEST(QuickOrderRules, FunctionKeysAndTheirBookPrices) {
    struct Case {
        uint32_t vk;
        int side;
        uint32_t index;
    };
    for (const Case &c : {Case{0x70, 1, 0}, Case{0x74, 1, 4}, Case{0x75, 0, 0}, Case{0x79, 0, 4}}) {
        const auto order = DepthKeyFor(c.vk);
        ASSERT_TRUE(order) << c.vk;
        EXPECT_EQ(order->side, c.side) << c.vk;
        EXPECT_EQ(order->index, c.index) << c.vk;
    }
    // The codes just below F1 and just above F10 mark both ends of the range.
    EXPECT_FALSE(DepthKeyFor(0x6F));
    EXPECT_FALSE(DepthKeyFor(0x7A)) << "F11";

    const tagDEPTHBOOK five = book(5);
    EXPECT_EQ(DepthKeyPriceOf(&five, {1, 0}).price, 100.0) << "F1 buys at the best bid";
    EXPECT_EQ(DepthKeyPriceOf(&five, {0, 4}).price, 105.0) << "F10 sells at the fifth ask";
    // No book at all is a refusal, while a book that is too short returns no refusal and price 0,
    // leaving it to the later price check to turn the order down.
    EXPECT_EQ(DepthKeyPriceOf(nullptr, {1, 0}).refusal, IDS_UNKNOWN_PRODUCT);
    const tagDEPTHBOOK two = book(2);
    const DepthKeyPrice missing = DepthKeyPriceOf(&two, {0, 2});
    EXPECT_EQ(missing.refusal, 0u);
    EXPECT_EQ(missing.price, 0.0) << "a level the book does not hold gives no price";
}

// The record is compared byte for byte at fixed offsets, so moving, resizing or reordering a field
// fails here even when the code still compiles.
TEST(QuickOrderRules, RequestGoldenBytes) {
    QuickOrderForm form;
    form.code = u"CU2503";
    form.lots = 3;
    const OrderIdentity identity{u"10009001", u"TRADER", "ACC9"};
    tagORDERREQUEST request = FillQuickOrderRecord(form, identity, 68510.0, 1);
    // The side is not among the arguments of FillQuickOrderRecord, so it is set on the finished
    // record.
    request.side = 1;

    // Bytes that no put call writes are expected to be 0, which covers the text after each
    // terminator and the gaps between fields.
    std::vector<uint8_t> expected(sizeof(tagORDERREQUEST), 0);
    // Writes the low byte of each 16-bit character and leaves the high byte 0, which is right for
    // ASCII text in little-endian order only.
    const auto put16 = [&](size_t offset, const char *text) {
        for (size_t i = 0; text[i]; ++i)
            expected[offset + 2 * i] = static_cast<uint8_t>(text[i]);
    };
    const auto put8 = [&](size_t offset, const char *text) { std::memcpy(&expected[offset], text, std::strlen(text)); };
    const auto put32 = [&](size_t offset, uint32_t v) { std::memcpy(&expected[offset], &v, 4); };
    put16(0, "10009001"); // account
    put16(40, "TRADER");  // user
    put8(120, "CU2503");  // product code, 8-bit
    put8(170, "ACC9");    // accounting text
    put32(252, 3);        // quantity
    put32(256, 0);        // auction
    put32(260, 1);        // open flag
    const double price = 68510.0;
    std::memcpy(&expected[264], &price, 8);
    put32(272, 0);  // validity
    put32(292, 1);  // active
    put32(296, 1);  // side
    put8(300, "L"); // condition
    std::vector<uint8_t> actual(sizeof request);
    // The whole object is copied, padding included, so the request must have been zeroed before
    // its fields were filled.
    std::memcpy(actual.data(), &request, sizeof request);
    EXPECT_EQ(actual, expected);
}
