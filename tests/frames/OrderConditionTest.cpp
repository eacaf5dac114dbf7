// The order-condition text: every letter written and read back, the reader's leniencies and
// refusals, the writer's treatment of amounts, and the description through a string source.
#include "Quorvex/session/OrderCondition.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>

namespace {

// The parameters follow neither the block's field order nor the text's. For example, block('E', 2,
// 0, 1, 2, 3, 1) is written as E(2,1,2,Y,3): the flag comes last here but before the third amount
// in the text.
tagORDERCONDITION block(char letter, uint8_t number1 = 0, uint8_t number2 = 0, double amount1 = 0, double amount2 = 0,
                        double amount3 = 0, uint8_t flag = 0, uint32_t date = 0, uint32_t time = 0) {
    tagORDERCONDITION b{};
    b.letter = uint8_t(letter);
    b.flag = flag;
    b.number1 = number1;
    b.number2 = number2;
    b.date = date;
    b.time = time;
    b.amount1 = amount1;
    b.amount2 = amount2;
    b.amount3 = amount3;
    return b;
}

// The first part takes the upper 16 bits and the others one byte each, so ymd(2009, 1, 9) is
// 0x07D90109. Times are packed the same way, with the hour on top. Nothing is masked: a second or
// third part above 255 would spill into its neighbour.
constexpr uint32_t ymd(uint32_t y, uint32_t m, uint32_t d) {
    return y * 65536 + m * 256 + d;
}

// EXPECT rather than ASSERT, so one run reports every field that differs. The amounts are compared
// within a few units in the last place, and a NaN would never match.
void expectSameBlock(const tagORDERCONDITION &actual, const tagORDERCONDITION &expected) {
    EXPECT_EQ(actual.letter, expected.letter);
    EXPECT_EQ(actual.flag, expected.flag);
    EXPECT_EQ(actual.number1, expected.number1);
    EXPECT_EQ(actual.number2, expected.number2);
    EXPECT_EQ(actual.date, expected.date);
    EXPECT_EQ(actual.time, expected.time);
    EXPECT_DOUBLE_EQ(actual.amount1, expected.amount1);
    EXPECT_DOUBLE_EQ(actual.amount2, expected.amount2);
    EXPECT_DOUBLE_EQ(actual.amount3, expected.amount3);
}

// The buffer is filled with 'x' so that the terminator has to come from RecordToText and not from
// a stale zero. A refusal comes back as an empty string.
std::string written(const tagORDERCONDITION &b) {
    char text[132];
    std::memset(text, 'x', sizeof(text));
    size_t length = RecordToText(b, text);
    EXPECT_EQ(length, std::strlen(text));
    return text;
}

TEST(OrderConditionBlock, LayoutMatchesTheRecordOffsets) {
    // Byte by byte: letter, flag, two small numbers, date, time, then the three amounts from 16.
    uint8_t raw[40] = {};
    raw[0] = 'O';
    raw[1] = 1;
    raw[2] = 2;
    raw[3] = 3;
    const uint32_t date = ymd(2009, 1, 9);
    std::memcpy(raw + 4, &date, 4);
    const double amount = 12.5;
    // Only the second amount is set, at 16 + 8 = 24, so a shifted layout would show up as a wrong
    // amount2.
    std::memcpy(raw + 24, &amount, 8);
    tagORDERCONDITION b;
    // This copies sizeof(b) bytes out of a 40-byte array, so the struct must not grow beyond 40.
    std::memcpy(&b, raw, sizeof(b));
    EXPECT_EQ(b.letter, 'O');
    EXPECT_EQ(b.flag, 1);
    EXPECT_EQ(b.number1, 2);
    EXPECT_EQ(b.number2, 3);
    EXPECT_EQ(b.date, date);
    EXPECT_EQ(b.amount2, 12.5);
}

TEST(OrderConditionTable, ListsNineLettersThenAnEnd) {
    std::string letters;
    // The loop relies on the closing row with letter 0; without it the walk would run off the
    // table.
    for (const tagCONDITIONROW *row = OrderConditionTable; row->letter; ++row)
        letters += row->letter;
    EXPECT_EQ(letters, "LTVIEOBHJ");
    EXPECT_EQ(OrderConditionTable[9].letter, 0);
}

// Written text and the block it reads back into.
TEST(OrderConditionText, EveryLetterWritesAndReadsBack) {
    struct Case {
        const char *name;
        tagORDERCONDITION block;
        const char *text;
    };
    const Case cases[] = {
        {"plain", block('L'), "L"},
        {"timed 2009-01-09 10:22:32", block('T', 0, 0, 0, 0, 0, 0, ymd(2009, 1, 9), ymd(10, 22, 32)),
         "T(2009-01-09,10:22:32)"},
        {"validity", block('V', 2, 0, 0, 0, 0, 0, ymd(2010, 12, 31)), "V(2,2010-12-31)"},
        {"trigger", block('I', 0, 3, 7.25), "I(3,7.25)"},
        {"enhanced stop, flag set", block('E', 2, 0, 1, 2, 3, 1), "E(2,1,2,Y,3)"},
        {"enhanced stop, flag clear", block('E', 1, 0, 0.5, 0.25, 100, 0), "E(1,0.5,0.25,N,100)"},
        {"OCO", block('O', 1, 0, 12.5, 13), "O(1,12.5,13)"},
        {"bull and bear", block('B', 1, 0, 1.5, 2.75, 4, 1), "B(1,4,1.5,2.75,Y)"},
        {"H", block('H', 2, 0, 3, 4), "H(2,3,4)"},
        {"J, six fraction digits", block('J', 255, 0, 0.000001, 999999.5), "J(255,0.000001,999999.5)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.block), c.text);
        tagORDERCONDITION read;
        // Filling the block with 0xAB first proves that the reader clears the fields a letter does
        // not use: after "L" all the others must be zero.
        std::memset(&read, 0xAB, sizeof(read));
        ASSERT_EQ(TextToRecord(c.text, read), 1);
        expectSameBlock(read, c.block);
    }
}

// Letter 0 does not survive a round trip: it is written as "L" and comes back as 'L'.
TEST(OrderConditionText, ZeroedBlockWritesL) {
    EXPECT_EQ(written(tagORDERCONDITION{}), "L");
    tagORDERCONDITION read;
    ASSERT_EQ(TextToRecord("", read), 1) << "an empty text is a plain order";
    EXPECT_EQ(read.letter, 'L');
}

TEST(OrderConditionText, AmountsAreWrittenTrimmedAndClamped) {
    struct Case {
        const char *name;
        double amount;
        const char *text;
    };
    // The whole part is clamped to 4294967295, which is 2^32 - 1, and the sign is kept apart from
    // it. Fraction digits past the sixth are cut, not rounded: 1.23456789 gives 1.234567, where
    // rounding would give 1.234568.
    const Case cases[] = {
        {"one and a half", 1.5, "I(1,1.5)"},
        {"whole", 2, "I(1,2)"},
        {"quarter", 0.25, "I(1,0.25)"},
        {"negative", -1.5, "I(1,-1.5)"},
        {"zero", 0, "I(1,0)"},
        {"beyond 2^31 stays unsigned", 3000000000.0, "I(1,3000000000)"},
        {"2^32 clamps", 4294967296.0, "I(1,4294967295)"},
        {"huge clamps", 1e300, "I(1,4294967295)"},
        {"negative huge clamps", -1e300, "I(1,-4294967295)"},
        {"infinity clamps", std::numeric_limits<double>::infinity(), "I(1,4294967295)"},
        {"NaN writes 0", std::numeric_limits<double>::quiet_NaN(), "I(1,0)"},
        {"beyond six digits is cut", 1.23456789, "I(1,1.234567)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(block('I', 0, 1, c.amount)), c.text);
    }
}

TEST(OrderConditionText, WriterRefusesUnknownLettersAndShortBuffers) {
    char text[132] = "junk";
    // Both buffers start as "junk", so the empty strings show that a refusal also clears the text.
    EXPECT_EQ(RecordToText(block('X'), text), 0u);
    EXPECT_STREQ(text, "");
    char small[8] = "junk";
    // The full text is 22 characters plus a terminator and cannot fit in 8. The writer then gives
    // nothing at all, not a shortened text that might be read back as a different condition.
    EXPECT_EQ(RecordToText(block('T', 0, 0, 0, 0, 0, 0, ymd(2009, 1, 9), ymd(10, 22, 32)), small, sizeof(small)), 0u);
    EXPECT_STREQ(small, "");
    // Dates and times are unpacked without a calendar check: all bits set give 65535 for the upper
    // half and 255 for each byte.
    EXPECT_EQ(written(block('T', 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF)), "T(65535-255-255,65535:255:255)");
}

TEST(OrderConditionText, ReaderIsLenientWhereTheFormatAllows) {
    struct Case {
        const char *name;
        std::string text;
        tagORDERCONDITION expected;
    };
    // 300 is 256 + 44, so 44 is kept. 99999999999 first wraps to 1215752191 in 32 bits, whose low
    // byte is 255. The texts with a zero inside are built with an explicit length, as they would
    // otherwise end there, and one literal is split so that the 5 does not join the \0 as an octal
    // escape.
    const Case cases[] = {
        {"flag letter t", "E(2,1,2,t,3)", block('E', 2, 0, 1, 2, 3, 1)},
        {"flag letter other", "E(2,1,2,x,3)", block('E', 2, 0, 1, 2, 3, 0)},
        {"spaces around everything", "  O ( 1 , 12.5 , 13 )", block('O', 1, 0, 12.5, 13)},
        {"no closing bracket", "O(1,12.5,13", block('O', 1, 0, 12.5, 13)},
        {"text after the bracket", "I(3,7.25)tail", block('I', 0, 3, 7.25)},
        {"missing time parts", "T(2009-1-9,10:22)", block('T', 0, 0, 0, 0, 0, 0, ymd(2009, 1, 9), ymd(10, 22, 0))},
        {"year only", "V(2,2010)", block('V', 2, 0, 0, 0, 0, 0, ymd(2010, 0, 0))},
        {"spaces before the separators", "T(2009 -01 -09,10 :22 :32)",
         block('T', 0, 0, 0, 0, 0, 0, ymd(2009, 1, 9), ymd(10, 22, 32))},
        {"small number keeps its low byte", "I(300,1)", block('I', 0, 44, 1)},
        {"long number wraps", "O(99999999999,1,2)", block('O', uint8_t(uint32_t(99999999999ULL) & 0xFF), 0, 1, 2)},
        {"no digits read as 0", "O(,.,)", block('O')},
        {"negative last amount reads as 0", "I(1,-1.5)", block('I', 0, 1, 0)},
        {"text stops at a zero", std::string("O(1,2,3)\0garbage", 16), block('O', 1, 0, 2, 3)},
        {"zero inside the arguments",
         std::string("I(1,2\0"
                     "5)",
                     7),
         block('I', 0, 1, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tagORDERCONDITION read;
        ASSERT_EQ(TextToRecord(c.text, read), 1);
        expectSameBlock(read, c.expected);
    }
}

// A return of 0 does not mean an untouched block: the reader clears it, fills it as it goes and
// stops at the first mismatch, so callers must check the result before using the fields.
TEST(OrderConditionText, ReaderRefusesMalformedTexts) {
    struct Case {
        const char *text;
        tagORDERCONDITION partial; // what was read before the refusal
    };
    // "O(1,2" fails because an amount is missing, while a missing closing bracket alone is
    // accepted. A minus sign is not read as part of an amount: in "O(1,-1.5,2)" amount1 becomes 0
    // and the reader then finds '-' where it needs a comma. As the last amount, the same text
    // passes as 0. Unknown letters, lower case included, leave letter at 0.
    const Case cases[] = {
        {"I 3, 7.25", block('I')},
        {"X(1)", block(0)},
        {"l", block(0)},
        {"O[1,2,3]", block('O')},
        {"O(1;2;3)", block('O', 1)},
        {"T", block('T')},
        {"O(1,2", block('O', 1, 0, 2)},
        {"O(1,-1.5,2)", block('O', 1, 0, 0)},
        {"E(2,1,2,", block('E', 2, 0, 1, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        tagORDERCONDITION read;
        EXPECT_EQ(TextToRecord(c.text, read), 0);
        expectSameBlock(read, c.partial);
    }
}

TEST(OrderConditionText, VeryLongDigitRunsStayDefined) {
    tagORDERCONDITION read;
    const std::string digits(400, '9');
    // 400 nines are far beyond the largest double, about 1.8e308, so the amount becomes infinite;
    // the equally long fraction must not turn it into NaN.
    ASSERT_EQ(TextToRecord("I(" + digits + "," + digits + "." + digits + ")", read), 1);
    EXPECT_TRUE(std::isinf(read.amount1));
    // This repeats the reader's arithmetic modulo 2^32, which is well defined for unsigned
    // numbers. Since 10^400 is divisible by 2^32, 400 nines wrap to 4294967295 and the low byte is
    // 255.
    uint32_t wrapped = 0;
    for (char d : digits)
        wrapped = wrapped * 10u + uint32_t(d - '0');
    EXPECT_EQ(read.number2, wrapped & 0xFF);
    EXPECT_EQ(written(read), "I(" + std::to_string(wrapped & 0xFF) + ",4294967295)");
}

// ---- description ----

class FakeStrings : public IConditionTextSource {
public:
    std::map<uint32_t, std::u16string> strings;
    bool alternative = false;
    // An id that is not in the map gives an empty string, so a test needs to fill in only the
    // strings it uses.
    std::u16string ResourceString(uint32_t id) const override {
        auto it = strings.find(id);
        return it == strings.end() ? std::u16string() : it->second;
    }
    bool AlternativeWording() const override { return alternative; }
};

// The returned length counts UTF-16 units without the terminator, and it must match the text
// actually in the buffer.
std::u16string described(const tagORDERCONDITION &b, const IConditionTextSource &source) {
    char16_t text[256];
    size_t length = DescribeOrderCondition(b, text, source);
    EXPECT_EQ(length, std::u16string(text).size());
    return text;
}

FakeStrings wording() {
    FakeStrings s;
    // The alternative ids are not a fixed distance away: 812 to 814 pair with 802 to 804, but 815
    // and 816 pair with 806 and 807, because 805 is the enhanced stop. The formats vary between
    // %s, %.2f and %d on purpose, so that each conversion is exercised.
    s.strings = {
        {797, u"normal"},
        {798, u"at %04d-%02d-%02d %02d:%02d:%02d"},
        {799, u"day"},
        {800, u"week"},
        {801, u"cancelled"},
        {802, u"alt last %s"},
        {803, u"alt bid %.2f"},
        {804, u"alt ask %d"},
        {805, u"enhanced stop"},
        {806, u"alt oco %s/%s"},
        {807, u"alt oco2 %s/%s"},
        {812, u"last %s"},
        {813, u"bid %.2f"},
        {814, u"ask %d"},
        {815, u"oco %s/%s"},
        {816, u"oco2 %s/%s"},
    };
    return s;
}

TEST(OrderConditionDescription, EachLetterAndNumberPicksItsString) {
    struct Case {
        const char *name;
        tagORDERCONDITION block;
        bool alternative;
        std::u16string text;
    };
    const Case cases[] = {
        {"zeroed block reads as L", tagORDERCONDITION{}, false, u"normal"},
        {"timed", block('T', 0, 0, 0, 0, 0, 0, ymd(2009, 1, 9), ymd(10, 22, 32)), false, u"at 2009-01-09 10:22:32"},
        {"validity 1", block('V', 1), false, u"day"},
        {"validity 3", block('V', 3), false, u"cancelled"},
        {"validity 0", block('V', 0), false, u""},
        {"validity 4", block('V', 4), false, u""},
        {"trigger 1", block('I', 0, 1, 12.5), false, u"last 12.5"},
        {"trigger 1 alternative", block('I', 0, 1, 12.5), true, u"alt last 12.5"},
        {"trigger 2", block('I', 0, 2, 12.5), false, u"bid 12.50"},
        {"trigger 3 alternative", block('I', 0, 3, 12.5), true, u"alt ask 12"},
        {"trigger 4", block('I', 0, 4, 12.5), false, u""},
        {"enhanced stop", block('E', 2, 0, 1, 2, 3, 1), false, u"enhanced stop"},
        {"OCO 1", block('O', 1, 0, 12.5, 13), false, u"oco 12.5/13"},
        {"OCO 2 alternative", block('O', 2, 0, 12.5, 13), true, u"alt oco2 12.5/13"},
        {"OCO 3", block('O', 3, 0, 12.5, 13), false, u""},
        {"bull and bear", block('B', 1), false, u""},
        {"H", block('H', 1), false, u""},
        {"J", block('J', 1), false, u""},
        {"unknown letter", block('X', 1), false, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeStrings source = wording();
        source.alternative = c.alternative;
        EXPECT_EQ(described(c.block, source), c.text);
    }
}

TEST(OrderConditionDescription, FormatsAreFilledSafely) {
    FakeStrings source;
    // %n and %p are copied and use up no argument, and %% becomes a single percent sign. The first
    // two %s take -1.5 and 3e9; with both amounts spent, every later conversion is copied as it
    // stands.
    source.strings[815] = u"%n%p 100%% %s %s %s %-6s|%+d|%#x|%05.1f|%lld";
    EXPECT_EQ(described(block('O', 1, 0, -1.5, 3e9), source), u"%n%p 100% -1.5 3000000000 %s %-6s|%+d|%#x|%05.1f|%lld")
        << "conversions beyond the arguments and unknown ones are copied";
    // %-6s pads 2.5 to six characters on the right, and %+d cuts -7.25 to -7. After that no amount
    // is left for %x and %08.3f.
    source.strings[815] = u"%-6s|%+d|%x|%08.3f";
    source.strings[816] = u"%s";
    EXPECT_EQ(described(block('O', 1, 0, 2.5, -7.25), source), u"2.5   |-7|%x|%08.3f");
    // Number 2 selects string 816, and the amount is clamped just as in the order text.
    EXPECT_EQ(described(block('O', 2, 0, 1e300), source), u"4294967295");

    // Five units hold four characters and the terminator. Unlike RecordToText, which refuses a
    // short buffer, the description is cut to fit, and the length returned is that of the cut
    // text.
    char16_t small[5];
    source.strings[797] = u"a long description";
    EXPECT_EQ(DescribeOrderCondition(block('L'), small, source), 4u);
    EXPECT_EQ(std::u16string(small), u"a lo");
}

} // namespace
