/*
 * Checks the fixed-width UTF-16 and GBK fields, the comparison without case and the conversions to
 * and from UTF-8 and GBK. Text too long for a field is cut, and input that has no counterpart is
 * replaced instead of refused.
 */
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Utf16, FieldCopyIsBoundedAndTerminated) {
    char16_t field[5];
    copyField(field, u"ABCDEFGH");
    EXPECT_EQ(fieldView(field), u"ABCD");
    EXPECT_EQ(field[4], u'\0');
    // The longer text before it matters: field[3] held 'D', so a copy that wrote only "Z" and one
    // zero would show.
    copyField(field, u"Z");
    EXPECT_EQ(fieldView(field), u"Z");
    EXPECT_EQ(field[3], u'\0') << "the rest is zero-filled";
}

TEST(Utf16, FieldEqualsComparesTheFieldsTextOnly) {
    char16_t full[3] = {u'A', u'B', u'C'}; // no zero: the width ends the text
    char16_t cut[5] = {u'A', u'B', 0, u'X', 0};
    const struct {
        const char16_t *field;
        size_t width;
        std::u16string_view text;
        bool equal;
    } cases[] = {
        {full, 3, u"ABC", true},
        {full, 3, u"AB", false},
        {full, 3, u"ABCD", false},
        {full, 3, u"", false},
        {cut, 5, u"AB", true},
        {cut, 5, u"A", false},
        {cut, 5, u"ABX", false},
        {cut, 5, std::u16string_view(u"AB\0X", 4), false}, // what lies past the zero is not text
        {cut, 5, u"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fieldEquals(c.field, c.width, c.text), c.equal) << std::string(c.text.begin(), c.text.end());
        // The same cases through fieldView, so that both ways of comparing have to agree.
        EXPECT_EQ(fieldView(c.field, c.width) == c.text, c.equal);
    }
}

TEST(Utf16, CompareWithoutCase) {
    EXPECT_TRUE(equalsNoCase(u"Trader01", u"TRADER01"));
    EXPECT_FALSE(equalsNoCase(u"Trader01", u"Trader1"));
    // By plain code units 'a' (0x61) comes after 'A' (0x41); the result is negative only when case
    // is dropped and 'c' meets 'D'.
    EXPECT_LT(compareNoCase(u"abc", u"ABD"), 0);
}

TEST(Utf16, Utf8RoundTripIncludingChineseAndSurrogates) {
    const std::u16string text = u"期货 Futures \U0001F4C8";
    EXPECT_EQ(fromUtf8(toUtf8(text)), text);
    EXPECT_EQ(toUtf8(u"期货"), "\xE6\x9C\x9F\xE8\xB4\xA7");
    // The literal is split because "\xFFa" would be read as one longer hex escape.
    EXPECT_EQ(fromUtf8("\xFF"
                       "a"),
              u"\uFFFD"
              u"a")
        << "a bad byte becomes the replacement character";
}

TEST(Gbk, RoundTripOfChineseText) {
    const std::u16string text = u"上海期货交易所 CU2501";
    std::string gbk = toGbk(text);
    // Two bytes for each Chinese character, so four bytes hold the first two.
    EXPECT_EQ(gbk.substr(0, 4), "\xC9\xCF\xBA\xA3"); // 上海
    EXPECT_EQ(fromGbk(gbk), text);
}

TEST(Gbk, CutToFieldWidthNeverSplitsADoubleByteCharacter) {
    char field[6]; // room for five bytes: "A" + two characters, not half of a third
    copyGbkField(field, u"A期货交易");
    EXPECT_EQ(std::string(field), "A\xC6\xDA\xBB\xF5");
    EXPECT_EQ(gbkFieldText(field), u"A期货");
    char even[5]; // four bytes: two characters exactly
    copyGbkField(even, u"期货交易");
    EXPECT_EQ(gbkFieldText(even), u"期货");
}

TEST(Gbk, UnrepresentableAndInvalidInputAreReplaced) {
    // The symbol is a surrogate pair in UTF-16, and each of its two units gives a question mark.
    EXPECT_EQ(toGbk(u"a\U0001F4C8b"), "a??b");
    EXPECT_EQ(fromGbk(std::string("a\x81", 2)), u"a\uFFFD") << "a lone lead byte at the end";
}
