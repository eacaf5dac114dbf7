// The notice decision: mode x user x error code x settings -> popup colour, string, arguments
// and sound; and the error popup of push 27.
#include <gtest/gtest.h>

#include "PushRecorders.h"
#include "Quorvex/session/ErrorTable.h"
#include "Quorvex/shell/gui/TradeNotice.h"

using notices::DecideErrorPopup;
using notices::DecideTradeNotice;
using notices::NoticeDecision;
using pushtest::Body;
using shelltext::TextArg;

namespace {

// Builds a 632-byte body holding the fields the decision reads. The side is a 4-byte value at 496,
// so it ends at byte 500; a body cut to 499 bytes no longer holds it whole.
Body noticeBody(std::u16string_view user, uint32_t side, uint32_t error = 0) {
    Body b(632);
    b.at<uint32_t>(0, error).at<uint32_t>(44, 3).at<double>(48, 21050.5).text16(100, user);
    b.text8(200, "ORD-77").text8(320, "HSIZ6").at<uint32_t>(496, side);
    return b;
}

// The same two flags go to the accepted, error and trade kinds alike, so a table row can switch
// text and sound without knowing which pair its mode reads.
tagGENERALSETTINGS settings(bool text, bool sound) {
    tagGENERALSETTINGS s = {};
    s.acceptedText = s.errorText = s.tradeText = text;
    s.acceptedSound = s.errorSound = s.tradeSound = sound;
    return s;
}

// One row: the inputs up to `sound`, then the expected decision. A row without a popup expects
// colour 0 and string 0, while its sound is judged separately.
struct NoticeCase {
    const char *name;
    int mode;
    const char16_t *user;
    uint32_t side;
    uint32_t error;
    bool text;
    bool sound;
    bool popup;
    uint32_t colour;
    uint32_t stringId;
    const char *soundFile;
};

// Each mode has a pair of strings, the lower for a buy and the higher for a sell: 632/633,
// 634/635, 636/637. Side 0 is the sell; errorBuy passes side 2 and still gets the buy string. The
// user is compared without regard to case. Codes 0x3000 and 0x3200 silence mode 2 altogether, but
// 0x3000 in mode 1 still gives the popup.
const NoticeCase kNotices[] = {
    {"acceptedBuy", 1, u"TRADER", 1, 0, true, true, true, 0xFFC890, 632, "Accepted.wav"},
    {"acceptedSell", 1, u"TRADER", 0, 0, true, true, true, 0xD098FF, 633, "Accepted.wav"},
    {"acceptedCaseDiffers", 1, u"trader", 1, 0, true, true, true, 0xFFC890, 632, "Accepted.wav"},
    {"acceptedOtherUser", 1, u"OTHER", 1, 0, true, true, false, 0, 0, ""},
    {"acceptedSilent", 1, u"TRADER", 1, 0, true, false, true, 0xFFC890, 632, ""},
    {"acceptedNoPopup", 1, u"TRADER", 1, 0, false, true, false, 0, 0, "Accepted.wav"},
    {"errorBuy", 2, u"TRADER", 2, 51, true, true, true, 0xFFC890, 634, "Error.wav"},
    {"errorSell", 2, u"TRADER", 0, 51, true, true, true, 0xD098FF, 635, "Error.wav"},
    {"error3000", 2, u"TRADER", 1, 0x3000, true, true, false, 0, 0, ""},
    {"error3200", 2, u"TRADER", 1, 0x3200, true, true, false, 0, 0, ""},
    {"errorOtherUser", 2, u"OTHER", 1, 51, true, true, false, 0, 0, ""},
    {"code3000NotAnErrorMode", 1, u"TRADER", 1, 0x3000, true, true, true, 0xFFC890, 632, "Accepted.wav"},
    {"tradeBuy", 3, u"TRADER", 1, 0, true, true, true, 0xFFC890, 636, "trade.wav"},
    {"tradeSell", 3, u"TRADER", 0, 0, true, true, true, 0xD098FF, 637, "trade.wav"},
    {"tradeSoundOnly", 3, u"TRADER", 1, 0, false, true, false, 0, 0, "trade.wav"},
    {"tradeOff", 3, u"TRADER", 1, 0, false, false, false, 0, 0, ""},
    {"tradeCaseDiffers", 3, u"Trader", 0, 0, true, true, true, 0xD098FF, 637, "trade.wav"},
};

class NoticeTable : public testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeTable, DecidesPopupAndSound) {
    const NoticeCase &c = GetParam();
    const NoticeDecision d =
        DecideTradeNotice(noticeBody(c.user, c.side, c.error).span(), c.mode, u"TRADER", settings(c.text, c.sound));
    EXPECT_EQ(d.popup, c.popup);
    EXPECT_EQ(d.colour, c.colour);
    EXPECT_EQ(d.stringId, c.stringId);
    EXPECT_EQ(d.sound, c.soundFile);
    // Arguments belong to the popup, so they must be empty even where the sound still plays, as in
    // acceptedNoPopup.
    if (!c.popup) {
        EXPECT_TRUE(d.args.empty());
    }
}

// The row name becomes part of the test name, so it must be unique and hold just letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Modes, NoticeTable, testing::ValuesIn(kNotices),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(NoticeArguments, AcceptedAndTradeTakeTextCodePriceQuantity) {
    const NoticeDecision d = DecideTradeNotice(noticeBody(u"TRADER", 1).span(), 3, u"TRADER", settings(true, false));
    // The comparison covers type as well as order: the price stays a double and the quantity an
    // unsigned integer, because the formatter matches specifiers to argument types.
    const std::vector<TextArg> expected = {u"ORD-77", u"HSIZ6", 21050.5, uint32_t{3}};
    EXPECT_EQ(d.args, expected);
}

TEST(NoticeArguments, ErrorLeadsWithTheTableTextAndTheCode) {
    const NoticeDecision d =
        DecideTradeNotice(noticeBody(u"TRADER", 1, 51).span(), 2, u"TRADER", settings(true, false));
    const char16_t *text = FindErrorText(ERRORKIND_STATUS, 51);
    // The expected text comes from the same table lookup, so rewording the table does not break
    // this test. A null lookup result stands for an empty text.
    const std::vector<TextArg> expected = {text ? text : u"", uint32_t{51}, u"ORD-77", u"HSIZ6", 21050.5, uint32_t{3}};
    EXPECT_EQ(d.args, expected);
}

// An unknown code must not shift the arguments: the text keeps its first place and is empty, so
// the positions in the format string still fit.
TEST(NoticeArguments, UnknownErrorCodeGivesAnEmptyText) {
    const NoticeDecision d =
        DecideTradeNotice(noticeBody(u"TRADER", 1, 0x7777).span(), 2, u"TRADER", settings(true, false));
    ASSERT_FALSE(d.args.empty());
    EXPECT_EQ(d.args[0], TextArg(u""));
}

TEST(NoticeArguments, TextsAreReadOnlyUpToTheirWidth) {
    Body b = noticeBody(u"TRADER", 1);
    // The fill covers both text fields exactly: 200 + 120 = 320 and 320 + 66 = 386. It stops short
    // of the side at 496, so the notice is still decided as a buy.
    std::fill(b.bytes.begin() + 200, b.bytes.begin() + 386, 'A'); // no terminator in either text
    const NoticeDecision d = DecideTradeNotice(b.span(), 1, u"TRADER", settings(true, false));
    ASSERT_EQ(d.args.size(), 4u);
    EXPECT_LE(shelltext::ArgText(d.args[0]).size(), 120u);
    EXPECT_LE(shelltext::ArgText(d.args[1]).size(), 66u);
}

// Three ways to get the default decision, which has neither popup nor sound: a body one byte short
// of the side field, an empty body, and no logged-in user to compare with.
TEST(NoticeBody, ShortBodyOrNoOwnUserShowsNothing) {
    Body b = noticeBody(u"TRADER", 1);
    b.bytes.resize(499);
    EXPECT_EQ(DecideTradeNotice(b.span(), 1, u"TRADER", settings(true, true)), NoticeDecision{});
    EXPECT_EQ(DecideTradeNotice({}, 1, u"TRADER", settings(true, true)), NoticeDecision{});
    EXPECT_EQ(DecideTradeNotice(noticeBody(u"TRADER", 1).span(), 1, u"", settings(true, true)), NoticeDecision{});
}

TEST(ErrorPopup, TableTextCodeAndThePushText) {
    // This popup takes no user and no settings, just the body: the code at 0 and the text at 32.
    // Three bytes cannot hold the 4-byte code, so the last check expects no popup.
    const NoticeDecision d = DecideErrorPopup(Body(64).at<uint32_t>(0, 0x7777).text8(32, "no order").span());
    EXPECT_TRUE(d.popup);
    EXPECT_EQ(d.colour, 0xFFC890u);
    EXPECT_EQ(d.stringId, 629u);
    EXPECT_EQ(d.sound, "");
    const std::vector<TextArg> expected = {u"", uint32_t{0x7777}, u"no order"};
    EXPECT_EQ(d.args, expected);
    EXPECT_FALSE(DecideErrorPopup(Body(3).span()).popup);
}

} // namespace
