// Module texts take their arguments by position and by type; a mismatch shows the specifier.
#include <gtest/gtest.h>

#include "Quorvex/shell/gui/TextFormat.h"

using shelltext::FormatText;
using shelltext::TextArg;

namespace {

struct FormatCase {
    const char16_t *format;
    std::vector<TextArg> args;
    const char16_t *expected;
};

class TextFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(TextFormat, FormatsOrLeavesTheSpecifier) {
    const FormatCase &c = GetParam();
    EXPECT_EQ(FormatText(c.format, c.args), std::u16string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFormat,
    testing::Values(FormatCase{u"%s Amount: %0.2f", {u"Bank", 1234.5}, u"Bank Amount: 1234.50"},
                    FormatCase{u"%d seconds", {int32_t{-2}}, u"-2 seconds"},
                    FormatCase{u"%lld s", {int64_t{-5000000000}}, u"-5000000000 s"},
                    FormatCase{u"code %d", {uint32_t{0x3201}}, u"code 12801"},
                    FormatCase{u"%u", {uint32_t{4000000000u}}, u"4000000000"},
                    FormatCase{u"%2$s-%1$s", {u"a", u"b"}, u"b-a"},
                    FormatCase{u"%04d-%02d", {int32_t{7}, int32_t{3}}, u"0007-03"}, FormatCase{u"100%%", {}, u"100%"},
                    // A text where a number is expected, and the other way round: left as written.
                    FormatCase{u"%d items", {u"many"}, u"%d items"}, FormatCase{u"name %s", {int32_t{5}}, u"name %s"},
                    FormatCase{u"%0.2f", {int32_t{5}}, u"%0.2f"},
                    // Too few arguments, or a position beyond them.
                    FormatCase{u"%s and %s", {u"one"}, u"one and %s"}, FormatCase{u"%3$s", {u"x"}, u"%3$s"},
                    // Specifiers the formatter does not know stay as text (no %n, no %p).
                    FormatCase{u"%n%p%x", {int32_t{1}}, u"%n%p%x"}, FormatCase{u"trailing %", {}, u"trailing %"}));

TEST(TextFormatArguments, ServerTextWithSpecifiersIsNotFormattedAgain) {
    // A text from the server goes in as an argument and stays as it is.
    EXPECT_EQ(FormatText(u"Error: %s (%d)", {u"%s%d&amp;", int32_t{6}}), u"Error: %s%d&amp; (6)");
}

// A money result's status and amount read as a sentence and a line, in each script.
TEST(JoinSentences, ClosesTheFirstPartAndPutsTheSecondOnALine) {
    const struct {
        const char16_t *first;
        const char16_t *second;
        const char16_t *joined;
    } cases[] = {
        {u"转帐失败：没有权限", u"金额: 500.00", u"转帐失败：没有权限。\n金额: 500.00"},
        {u"转帐成功", u"银期转账完成 金额: 500.00", u"转帐成功。\n银期转账完成 金额: 500.00"},
        {u"Transfer failed: no right", u"Amount: 500.00", u"Transfer failed: no right.\nAmount: 500.00"},
        {u"转帐成功。", u"金额: 1.00", u"转帐成功。\n金额: 1.00"}, // already closed
        {u"Done!", u"x", u"Done!\nx"},
        {u"", u"Amount: 1.00", u"Amount: 1.00"},
        {u"Failed", u"", u"Failed."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shelltext::JoinSentences(c.first, c.second), std::u16string(c.joined));
}

} // namespace
