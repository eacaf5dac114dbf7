// The main frame's push handlers against a recording store, window manager and frame, fed the
// records the session decodes from the broker's bytes: every cast kind, held order pushes, the
// cash figures, the money results, book data and errors.
#include <gtest/gtest.h>

#include <functional>

#include "PushRecorders.h"
#include "Quorvex/session/ErrorTable.h"
#include "platform/core/Paths.h"
#include "platform/ui/ResourceModule.h"

using namespace pushtest;

namespace {

using Rig = RecordingRig;

using Strings = std::vector<std::string>;

// One row of the cast table. The body is made by a function, so each run builds its own bytes, and
// expected is the entire log in call order: an empty list means the push must leave no trace at
// all.
struct CastCase {
    const char *name;
    uint32_t kind;
    std::function<Body()> body;
    Strings expected;
    // Rows may leave this off; the three "Held" rows set it to false, and the same order pushes
    // then go to the buffer with their kind instead of being applied.
    bool ordersLoaded = true;
};

// The number after the colon in the log is the length handed on, so "ApplyTrade:632" also shows
// that the whole body reached the handler.
Body orderPush() {
    return Body(632);
}

// The value is the last field and ends the body exactly (96 + 8 = 104), which is why the 100-byte
// "cashShort" row has to be dropped. The selector picks the figure: 0 credit limit, 1 maximum
// margin, 2 total cash; 3 sets none but still recalculates.
Body cashFigure(std::string_view account, uint32_t selector, double value) {
    return Body(104).text8(8, account).at<uint32_t>(80, selector).at<double>(96, value);
}

// The new cash balance is the last field and ends the body at 104 + 8 = 112. The amount's sign
// gives the direction of the transfer, while the balance is taken as it stands and not worked out
// from the amount.
Body fundTransfer(std::string_view account, uint32_t code, double amount, double cash) {
    return Body(112)
        .text8(8, account)
        .text8(44, "Bank")
        .at<uint32_t>(92, code)
        .at<double>(96, amount)
        .at<double>(104, cash);
}

// Rows sit at the edges of each rule. A message text starts at byte 58, so 50 bytes hold none,
// while "abc" fills 58 to 63 of a 64-byte body and must be read without a terminator.
// Account-limit codes map to strings from 649, so 0x3204 gives 649 + 4 = 653; 0x3205 shows no box
// but still answers the waiting dialog. In "Answered:34565" the number is the request kind, 0x8705
// in decimal. A nonzero word at byte 0 refuses the request without a box, whatever the code.
const CastCase kCasts[] = {
    {"close", 0, [] { return Body(0); }, {"CloseSessionNow"}},
    {"received", 3, orderPush, {"ApplyOrderReceived:632"}},
    {"trade", 4, orderPush, {"ApplyTrade:632"}},
    {"status", 21, orderPush, {"ApplyOrderStatus:632"}},
    {"receivedHeld", 3, orderPush, {"BufferOrderPush3:632"}, false},
    {"tradeHeld", 4, orderPush, {"BufferOrderPush4:632"}, false},
    {"statusHeld", 21, orderPush, {"BufferOrderPush21:632"}, false},
    {"forcedLogout", 10, [] { return Body(0); }, {"Box:[648]", "OnLogout"}},
    {"messageBox", 11, [] { return Body(80).text16(58, u"Hi & <b>"); }, {"Box:Hi & <b>"}},
    {"messageShort", 11, [] { return Body(50); }, {}},
    {"messageUnterminated", 11, [] { return Body(64).text16(58, u"abc"); }, {"Box:abc"}},
    {"creditLimit", 12, [] { return cashFigure("C001", 0, 9.5); }, {"SetCreditLimit", "RecalculateAccount"}},
    {"maxMargin", 12, [] { return cashFigure("C001", 1, 9.5); }, {"SetMaxMargin", "RecalculateAccount"}},
    {"totalCash", 12, [] { return cashFigure("C001", 2, 9.5); }, {"SetTotalCash", "RecalculateAccount"}},
    {"selector3", 12, [] { return cashFigure("C001", 3, 9.5); }, {"RecalculateAccount"}},
    {"otherAccount", 12, [] { return cashFigure("C002", 2, 9.5); }, {}},
    {"caseDiffersIsOther", 12, [] { return cashFigure("c001", 2, 9.5); }, {}},
    {"cashShort", 12, [] { return Body(100).text8(8, "C001"); }, {}},
    {"state13", 13, orderPush, {"SetOrderState2:632", "RefreshOrderRows:632"}},
    {"state14", 14, orderPush, {"SetOrderState1:632", "UpdateOrderFromPush:632"}},
    {"state15", 15, orderPush, {"SetOrderState0:632", "UpdateOrderFromPush:632"}},
    {"state16", 16, orderPush, {"SetOrderState0:632"}},
    {"adminUser", 17, [] { return Body(40); }, {"UpdateUserFromPush:40"}},
    {"accountControl", 18, [] { return Body(40); }, {"ApplyAccountControl:40"}},
    {"scroll", 22, [] { return Body(20).text16(4, u"News"); }, {"SetScrollMessage:News"}},
    {"adminUserValue", 24, [] { return Body(24).text8(8, "U1").at<uint32_t>(20, 5); }, {"SetAdminUserValue:U1=5"}},
    {"adminGroupValue", 25, [] { return Body(36).text8(8, "G1").at<uint32_t>(32, 6); }, {"SetAdminGroupValue:G1=6"}},
    {"productState", 26, [] { return Body(60).text8(4, "HSIZ6").at<uint32_t>(56, 3); }, {"SetProductState:HSIZ6=3"}},
    {"productClosed", 26, [] { return Body(60).text8(4, "HSIZ6").at<uint32_t>(56, 7); }, {"OnLogout", "Box:[689]"}},
    {"loggedElsewhere", 29, [] { return Body(8).at<uint32_t>(4, 1); }, {"OnLogout", "Box:[690]"}},
    {"logoutFlag0", 29, [] { return Body(8).at<uint32_t>(4, 0); }, {}},
    {"logoutFlagShort", 29, [] { return Body(6); }, {}},
    {"directory", 0x840C, [] { return Body(0); }, {"MarginCheckDirectoryAnswered"}},
    {"groupUsers", 0x840D, [] { return Body(0); }, {"MarginCheckDirectoryAnswered"}},
    {"rights", 0x840F, [] { return Body(0); }, {"RightsAnswered"}},
    {"viewAccount", 0x8410, [] { return Body(100); }, {"SwitchToAccount:100"}},
    {"leaveAccount", 0x8411, [] { return Body(0); }, {"SwitchToOwnAccount"}},
    {"bankQuery", 0x8416, [] { return Body(30); }, {"ApplyBankTransferQuery:30"}},
    {"marginDir", 0x8418, [] { return Body(32).text8(4, "G2").at<uint32_t>(28, 9); }, {"SetAdminGroupValue:G2=9"}},
    // After the box, a dialog waiting on the request hears whether it was done.
    {"limitOk", 0x8705, [] { return Body(12).at<uint32_t>(8, 0x3200); }, {"Box:[649]", "Answered:34565:done"}},
    {"limitLast", 0x8705, [] { return Body(12).at<uint32_t>(8, 0x3204); }, {"Box:[653]", "Answered:34565:refused"}},
    {"limitAbove", 0x8705, [] { return Body(12).at<uint32_t>(8, 0x3205); }, {"Answered:34565:refused"}},
    {"limitResultWord",
     0x8705,
     [] { return Body(12).at<uint32_t>(0, 1).at<uint32_t>(8, 0x3201); },
     {"Answered:34565:refused"}},
    {"online", 0x8706, [] { return Body(10); }, {"ApplyUserOnlineInfo:10"}},
};

// The table's cases run under the suite name Kinds/CastTable, so a filter of CastTable.* picks
// just the plain tests below.
class CastTable : public testing::TestWithParam<CastCase> {};

// Comparing the whole log checks the order of the calls and that nothing extra ran. OnCast must
// return 0 for dropped and short bodies too, not just for those that had an effect.
TEST_P(CastTable, DoesWhatItsKindSays) {
    const CastCase &c = GetParam();
    Rig rig;
    rig.store.ordersLoaded = c.ordersLoaded;
    const Body body = c.body();
    EXPECT_EQ(pushes::OnCast(rig.ctx, c.kind, body.span()), 0);
    EXPECT_EQ(rig.log, c.expected);
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, CastTable, testing::ValuesIn(kCasts),
                         [](const auto &info) { return std::string(info.param.name); });

// The 700-byte body is longer than any in the table above, so a kind is shown to be ignored for
// what it is and not for a short body. Kinds 5, 8 and 27 do nothing here but do have an effect
// when they arrive as error casts.
TEST(CastTable, KindsWithoutAnEffectDoNothing) {
    for (uint32_t kind : {1u, 2u, 5u, 6u, 7u, 8u, 9u, 19u, 20u, 27u, 28u, 0x8412u, 0x8413u, 0x8414u, 0x8417u, 999u}) {
        Rig rig;
        const Body body(700);
        pushes::OnCast(rig.ctx, kind, body.span());
        EXPECT_TRUE(rig.log.empty()) << kind;
    }
}

// The log names just the setter, so this checks the value itself. The figures not chosen must keep
// the rig's starting values, 1 and 3.
TEST(CastTable, CashFigureSetsTheChosenFigure) {
    Rig rig;
    pushes::OnCast(rig.ctx, 12, cashFigure("C001", 1, 77.25).span());
    EXPECT_EQ(rig.store.maxMargin, 77.25);
    EXPECT_EQ(rig.store.creditLimit, 1);
    EXPECT_EQ(rig.store.totalCash, 3);
}

// --- The fund-transfer notice: code x sign x account -> cash change and strings. ---

struct FundCase {
    // One fund-transfer notice; the bank name is "Bank" and the new balance 8800 in every row.
    const char *name;
    const char *account;
    uint32_t code;
    double amount;
    // Expected when the code is 0x3200 and the account is the current one; a failure code leaves
    // the cash as it was.
    bool cashChanges;
    const char *box; // nullptr: no box
};

// The box joins a status string, ".\n" and the filled detail format. Failure codes count up from
// string 678: 0x320B is 10 past 0x3201, so it gives 688. A code outside the range falls back on
// the amount's sign, 655 for money in and 654 for money out. The amount is shown without its sign,
// so -500 reads 500.00. Unlike the cash figures of kind 12, the account here matches whatever its
// case.
const FundCase kFunds[] = {
    {"doneOwnIn", "C001", 0x3200, 500, true, "[657].\nBank|500.00"},
    {"doneOwnOut", "C001", 0x3200, -500, true, "[657].\nBank|500.00"},
    {"doneOwnCaseDiffers", "c001", 0x3200, 500, true, "[657].\nBank|500.00"},
    {"firstFailure", "C001", 0x3201, 10, false, "[678].\nBank|10.00"},
    {"lastFailure", "C001", 0x320B, 10, false, "[688].\nBank|10.00"},
    {"unknownCodeIn", "C001", 0x320C, 10, false, "[655].\nBank|10.00"},
    {"unknownCodeOut", "C001", 0x1234, -10, false, "[654].\nBank|10.00"},
    {"otherAccount", "C002", 0x3200, 500, false, nullptr},
};

class FundTransfer : public testing::TestWithParam<FundCase> {};

// The cash is set and the account recalculated before the box is shown, so the user reads the
// message with the new figures already in place.
TEST_P(FundTransfer, ChangesCashAndShowsTheOwnUsersMessage) {
    const FundCase &c = GetParam();
    Rig rig;
    // String 676 needs a real format here, or the box text could not show which bank and amount
    // were passed to it.
    rig.frame.formats[676] = u"%s|%0.2f";
    pushes::OnCast(rig.ctx, 23, fundTransfer(c.account, c.code, c.amount, 8800).span());
    // 3 is the rig's starting total cash, so it stands for "not touched".
    EXPECT_EQ(rig.store.totalCash, c.cashChanges ? 8800 : 3);
    Strings expected;
    if (c.cashChanges)
        expected = {"SetTotalCash", "RecalculateAccount"};
    if (c.box)
        expected.push_back(std::string("Box:") + c.box);
    EXPECT_EQ(rig.log, expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, FundTransfer, testing::ValuesIn(kFunds),
                         [](const auto &info) { return std::string(info.param.name); });

// The two effects depend on different names: the cash follows the account being viewed, the box
// the user who is logged in. In the table above both are C001, so only this case tells them apart.
TEST(FundTransfer, AdministratorViewingAnAccountGetsTheCashButNoBox) {
    Rig rig;
    rig.store.currentAccount = u"C001";
    rig.store.ownUserId = u"ADMIN";
    pushes::OnCast(rig.ctx, 23, fundTransfer("C001", 0x3200, 500, 8800).span());
    EXPECT_EQ(rig.store.totalCash, 8800);
    EXPECT_EQ(rig.log, (Strings{"SetTotalCash", "RecalculateAccount"}));
}

// The failure texts of the money results say what the broker's code means: the account-limit
// result counts from 0x3200, the bank-transfer result and the fund-transfer notice from 0x3201.
TEST(FundTransfer, FailureTextsNameTheBrokersReason) {
    const auto module = platform::ui::ResourceModule::load(platform::programFile("libQuorvexRes2052.so"));
    ASSERT_TRUE(module);
    // Only these four codes lie in all three ranges, since the account-limit strings end at 653,
    // which is code 0x3204.
    for (uint32_t code = 0x3201; code <= 0x3204; ++code) {
        const char16_t *reason = FindErrorText(1, code);
        ASSERT_NE(reason, nullptr) << std::hex << code;
        // For 0x3202 the ids are 651, 659 and 679: the first range has a string for 0x3200 as
        // well, so it runs one step ahead of the other two.
        for (uint32_t id : {649 + code - 0x3200, 658 + code - 0x3201, 678 + code - 0x3201}) {
            const char16_t *text = platform::ui::findString(module->table(), id);
            ASSERT_NE(text, nullptr) << id;
            // The reason only has to occur within the string, which may say more around it.
            EXPECT_NE(std::u16string_view(text).find(reason), std::u16string_view::npos)
                << "string " << id << " for code " << std::hex << code;
        }
    }
}

// 111 bytes is one short of the full body and cuts into the new balance. Nothing may be applied in
// part, so neither the cash nor a box appears.
TEST(FundTransfer, ShortBodyIsDropped) {
    Rig rig;
    Body body = fundTransfer("C001", 0x3200, 500, 8800);
    body.bytes.resize(111);
    pushes::OnCast(rig.ctx, 23, body.span());
    EXPECT_TRUE(rig.log.empty());
}

// One bank-transfer result; a null box means that nothing at all is logged.
struct BankCase {
    const char *name;
    uint32_t code;
    double amount;
    const char *box;
};

// Success is silent here, unlike the fund-transfer notice. Failures count from string 658 over a
// longer range: 0x3210 is 15 past 0x3201 and gives 673. From 0x3211 on, the sign of the amount
// chooses 655 or 654.
const BankCase kBanks[] = {
    {"done", 0x3200, 100, nullptr},
    {"first", 0x3201, 100, "[658].\n=100.00"},
    {"last", 0x3210, -100, "[673].\n=100.00"},
    {"unknownIn", 0x3211, 100, "[655].\n=100.00"},
    {"unknownOut", 0x3211, -100, "[654].\n=100.00"},
};

class BankTransfer : public testing::TestWithParam<BankCase> {};

TEST_P(BankTransfer, ShowsStatusAndAmount) {
    const BankCase &c = GetParam();
    Rig rig;
    // This result carries no bank name, so its detail string takes the amount alone, again without
    // the sign: -100 reads 100.00.
    rig.frame.formats[656] = u"=%0.2f";
    pushes::OnCast(rig.ctx, 0x8415, Body(16).at<uint32_t>(4, c.code).at<double>(8, c.amount).span());
    EXPECT_EQ(rig.log, c.box ? Strings{std::string("Box:") + c.box} : Strings{});
}

INSTANTIATE_TEST_SUITE_P(Codes, BankTransfer, testing::ValuesIn(kBanks),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Book data. ---

Body quoteData(double last, double reference) {
    // The prices differ from one another and so do the counts, so a decoder that swaps two fields
    // fails the field-by-field test below.
    Body b(160);
    b.at<double>(0, last).at<double>(8, 101.5).at<double>(16, reference);
    // Ten doubles from byte 32 to 111, in the order high, low, open, previous close, close,
    // settlement, upper limit, lower limit, bid, ask.
    const double prices[] = {110, 90, 95, 99, 100.5, 100.25, 120, 80, 100, 101};
    for (size_t i = 0; i < 10; ++i)
        b.at<double>(32 + 8 * i, prices[i]);
    // Six 32-bit counts from byte 116 to 139, in the order bid, ask and last quantity, open
    // interest, volume, ticker value; the quote flag follows at 140.
    const uint32_t counts[] = {11, 12, 13, 14, 15, 16};
    for (size_t i = 0; i < 6; ++i)
        b.at<uint32_t>(116 + 4 * i, counts[i]);
    b.at<uint32_t>(140, 1).text8(144, "10:15:30");
    return b;
}

// Book data as the session hands it over: decoded, its subscription resolved to the product.
void applyBookData(Rig &rig, const tagBOOKDATAKEY &key, std::u16string_view code, const Body &data) {
    // Decoding may yield no record. Apply is then not called, and the log stays empty, which is
    // what the tests of dropped data look for.
    if (const std::optional<session::PushRecord> record = session::DecodeBookData(key, code, data.span()))
        pushes::Apply(rig.ctx, *record);
}

// The record the store was given for one quote.
tagPRODUCTRECORD appliedQuote(Rig &rig, std::u16string_view code, const Body &data) {
    // Needs a rig that has had no quote yet, as exactly one is expected in the store afterwards.
    applyBookData(rig, {7, BOOKDATA_QUOTE, 1}, code, data);
    EXPECT_EQ(rig.store.quotes.size(), 1u);
    // The check above does not stop the test when it fails, so an empty list must not reach
    // back().
    return rig.store.quotes.empty() ? tagPRODUCTRECORD{} : rig.store.quotes.back();
}

// Names, market, lot size and trading state are not in the quote's bytes; they come from the
// product the store already knows, which is why it is entered before the quote is applied.
TEST(QuoteRecord, CopiesEveryFieldAndTheKnownProductsNames) {
    Rig rig;
    tagPRODUCTRECORD known = {};
    platform::copyField(known.nameEnglish, u"Hang Seng");
    platform::copyField(known.market, u"HKFE");
    known.lotSize = 50;
    known.tradingState = 2;
    rig.store.valid[u"HSIZ6"] = known;
    const tagPRODUCTRECORD r = appliedQuote(rig, u"HSIZ6", quoteData(104, 100));
    EXPECT_EQ(platform::fieldView(r.code), u"HSIZ6");
    EXPECT_EQ(r.last, 104);
    EXPECT_EQ(r.equilibrium, 101.5);
    EXPECT_EQ(r.high, 110);
    EXPECT_EQ(r.low, 90);
    EXPECT_EQ(r.open, 95);
    EXPECT_EQ(r.previousClose, 99);
    EXPECT_EQ(r.close, 100.5);
    EXPECT_EQ(r.settlement, 100.25);
    EXPECT_EQ(r.upperLimit, 120);
    EXPECT_EQ(r.lowerLimit, 80);
    EXPECT_EQ(r.bid, 100);
    EXPECT_EQ(r.ask, 101);
    EXPECT_EQ(r.bidQty, 11u);
    EXPECT_EQ(r.askQty, 12u);
    EXPECT_EQ(r.lastQty, 13u);
    EXPECT_EQ(r.openInterest, 14u);
    EXPECT_EQ(r.volume, 15u);
    EXPECT_EQ(r.tickerValue, 16u);
    EXPECT_EQ(r.quoteFlag, 1u);
    EXPECT_EQ(platform::fieldView(r.tradeTimeText), u"10:15:30");
    // The change is last less reference, 104 - 100 = 4, and the percentage is kept as a fraction,
    // 4 / 100 = 0.04, not as 4.
    EXPECT_EQ(r.change, 4);
    EXPECT_DOUBLE_EQ(r.changePercent, 0.04);
    EXPECT_EQ(platform::fieldView(r.nameEnglish), u"Hang Seng");
    EXPECT_EQ(platform::fieldView(r.market), u"HKFE");
    EXPECT_EQ(r.lotSize, 50u);
    EXPECT_EQ(r.tradingState, 2u);
    // Neither the quote nor the known product gives a close date, so the field must come out
    // empty.
    EXPECT_EQ(platform::fieldView(r.closeDate), u"");
}

// With no reference price the change is 104 - 0 = 104, and the fraction must be 0 instead of the
// result of a division by zero.
TEST(QuoteRecord, ReferencePriceZeroGivesChangeLastAndFractionZero) {
    Rig rig;
    const tagPRODUCTRECORD r = appliedQuote(rig, u"X", quoteData(104, 0));
    EXPECT_EQ(r.change, 104);
    EXPECT_EQ(r.changePercent, 0);
}

// A quote for a product the store does not know is still applied, just with blank descriptive
// fields.
TEST(QuoteRecord, UnknownProductHasEmptyNamesAndStateZero) {
    Rig rig;
    const tagPRODUCTRECORD r = appliedQuote(rig, u"NOPE", quoteData(1, 1));
    EXPECT_EQ(platform::fieldView(r.nameSimplified), u"");
    EXPECT_EQ(platform::fieldView(r.nameEnglish), u"");
    EXPECT_EQ(platform::fieldView(r.market), u"");
    EXPECT_EQ(r.tradingState, 0u);
    EXPECT_EQ(r.lotSize, 0u);
}

// A second rig is used because the short quote must leave an empty log. At 155 bytes all the
// values set here are still present, the time text ending at byte 152, so it is the length that
// gets the data refused.
TEST(QuoteRecord, FlagOtherThanOneIsZeroAndShortDataIsRefused) {
    Rig rig;
    EXPECT_EQ(appliedQuote(rig, u"X", quoteData(1, 1).at<uint32_t>(140, 2)).quoteFlag, 0u);
    Rig shortRig;
    Body shortData = quoteData(1, 1);
    shortData.bytes.resize(155);
    applyBookData(shortRig, {7, BOOKDATA_QUOTE, 1}, u"X", shortData);
    EXPECT_TRUE(shortRig.log.empty());
}

// One kind of book data and the calls it must lead to.
struct BookCase {
    const char *name;
    uint32_t kind;
    Strings expected;
};

// The subscription's product: the session drops book data whose id it has not recorded.
const BookCase kBooks[] = {
    {"quote", 1, {"ApplyQuote:HSIZ6"}},
    {"depth", 2, {"ApplyDepthBook:HSIZ6:160"}},
    {"longDepth", 3, {"ApplyLongDepthRecord:HSIZ6:160"}},
    {"minute", 4, {"ApplyMinuteData:HSIZ6#3:160"}},
    {"broadcast", 5, {"AddBroadcastMessage:160"}},
    {"unknownKind", 6, {}},
};

class BookData : public testing::TestWithParam<BookCase> {};

// The log shows what was passed on: in "ApplyMinuteData:HSIZ6#3:160" the 3 is the last number of
// the key and 160 the length of the data. A broadcast belongs to no product, so it is given an
// empty code.
TEST_P(BookData, GoesWhereItsKindSays) {
    const BookCase &c = GetParam();
    Rig rig;
    applyBookData(rig, {7, c.kind, 3}, c.kind == BOOKDATA_BROADCAST ? u"" : u"HSIZ6", quoteData(1, 1));
    EXPECT_EQ(rig.log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BookData, testing::ValuesIn(kBooks),
                         [](const auto &info) { return std::string(info.param.name); });

// 100 bytes end inside the prices, which run to byte 111.
TEST(BookData, ShortQuoteIsDropped) {
    Rig rig;
    applyBookData(rig, {7, BOOKDATA_QUOTE, 0}, u"HSIZ6", Body(100));
    EXPECT_TRUE(rig.log.empty());
}

// --- Server errors. ---

TEST(ErrorCast, OrderPushErrorsBecomeErrorNoticesErrorPushesPopupsAndAFailedBankQueryNoRows) {
    // An error takes its own path, not that of the ordinary push of the same kind: 21 and 12 act
    // as ordinary casts but do nothing as errors, and a failed 0x8416 clears the rows that an
    // answer would have filled.
    const std::pair<uint32_t, const char *> rows[] = {{3, "ShowTradeNotice2:632"},
                                                      {4, "ShowTradeNotice2:632"},
                                                      {5, "ShowTradeNotice2:632"},
                                                      {8, "ShowTradeNotice2:632"},
                                                      {27, "ShowErrorPopup:632"},
                                                      {0x8416, "ClearBankTransferRows"},
                                                      {21, nullptr},
                                                      {1, nullptr},
                                                      {12, nullptr}};
    for (const auto &[kind, expected] : rows) {
        Rig rig;
        if (const std::optional<session::PushRecord> record = session::DecodeErrorCast(kind, orderPush().span()))
            pushes::Apply(rig.ctx, *record);
        // A null entry stands for an empty log and must not be made into a string.
        EXPECT_EQ(rig.log, expected ? Strings{expected} : Strings{}) << kind;
    }
}

} // namespace
