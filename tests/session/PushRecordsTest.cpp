// The push decoders on the broker's bytes: each cast kind's record from golden bytes, the quote
// from a whole quote-data block, the size below which a record is dropped, and the kinds the
// main frame takes nothing from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvex/session/PushRecords.h"
#include "platform/core/Utf16.h"

namespace {

using namespace session;

// Turns two hex digits into one byte, so "4853" gives 0x48, 0x53. The loop needs a full pair, so
// an odd last digit is left out.
std::vector<uint8_t> hex(std::string_view text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

// `size` zero bytes with the given hex bytes at their offsets.
std::vector<uint8_t> golden(size_t size, std::initializer_list<std::pair<size_t, std::string_view>> fields) {
    // Bytes that are not named stay zero, so a decoder reading at a wrong offset gets zeros or a
    // shifted value instead of the expected one. The size must cover every field, since the copy
    // below does not extend the buffer.
    std::vector<uint8_t> out(size, 0);
    for (const auto &[offset, text] : fields) {
        const std::vector<uint8_t> bytes = hex(text);
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<long>(offset));
    }
    return out;
}

// Returns a reference into the record passed in. When that is a temporary, the reference lasts to
// the end of the full expression, which is why the tests either copy the result or read a member
// at once.
template <class T> const T &as(const std::optional<PushRecord> &record) {
    EXPECT_TRUE(record.has_value());
    EXPECT_TRUE(std::holds_alternative<T>(*record));
    // A record of another type is reported by the check above, but a reference still has to be
    // returned; the static empty T stands in, and the following checks compare against its
    // defaults.
    static const T none{};
    return record && std::holds_alternative<T>(*record) ? std::get<T>(*record) : none;
}

// last 104, equilibrium 101.5, reference 100, 8 bytes unread, high 110, low 90, open 95, previous
// close 99, close 100.5, settlement 100.25, upper 120, lower 80, bid 100, ask 101, 4 bytes
// unread, bid/ask/last quantity 11/12/13, open interest 14, volume 15, ticker 16, flag 1, time.
const char kQuoteHex[] = "0000000000005a4000000000006059400000000000005940eeeeeeeeeeeeeeee"
                         "0000000000805b4000000000008056400000000000c057400000000000c05840"
                         "000000000020594000000000001059400000000000005e400000000000005440"
                         "00000000000059400000000000405940eeeeeeee0b0000000c0000000d000000"
                         "0e0000000f000000100000000100000031303a31353a333000000000";

TEST(QuoteDecoder, ReadsEveryFieldOfTheQuoteData) {
    // The product code comes from the argument, as the quote data holds none. Numbers are
    // little-endian: the first eight bytes are the double 0x405A000000000000, which is 104. The
    // unread stretches are filled with ee, so a field read from there would not match.
    const std::optional<tagPRODUCTRECORD> r = DecodeQuote(u"HSIZ6", hex(kQuoteHex));
    ASSERT_TRUE(r);
    EXPECT_EQ(platform::fieldView(r->code), u"HSIZ6");
    EXPECT_EQ(r->last, 104);
    EXPECT_EQ(r->equilibrium, 101.5);
    const double prices[] = {r->high,       r->low,        r->open,       r->previousClose, r->close,
                             r->settlement, r->upperLimit, r->lowerLimit, r->bid,           r->ask};
    EXPECT_EQ(std::vector<double>(std::begin(prices), std::end(prices)),
              (std::vector<double>{110, 90, 95, 99, 100.5, 100.25, 120, 80, 100, 101}));
    const uint32_t counts[] = {r->bidQty, r->askQty, r->lastQty, r->openInterest, r->volume, r->tickerValue};
    EXPECT_EQ(std::vector<uint32_t>(std::begin(counts), std::end(counts)),
              (std::vector<uint32_t>{11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(r->quoteFlag, 1u);
    EXPECT_EQ(platform::fieldView(r->tradeTimeText), u"10:15:30");
    // The change is worked out and not read: last 104 minus reference 100 is 4. It is measured
    // from the reference, since the previous close of 99 would give 5.
    EXPECT_EQ(r->change, 4);
    // Despite the name this is a fraction of the reference, 4 / 100 = 0.04, and not 4.
    EXPECT_DOUBLE_EQ(r->changePercent, 0.04);
    // The product's names are the store's to add.
    EXPECT_EQ(platform::fieldView(r->nameEnglish), u"");
    EXPECT_EQ(r->lotSize, 0u);
}

TEST(QuoteDecoder, OneByteShortIsDroppedAndAFlagOtherThanOneIsZero) {
    std::vector<uint8_t> data = hex(kQuoteHex);
    // The flag is the word at byte 140, after the ticker value at 136. Any value but 1 is read as
    // 0, and the quote itself is still accepted.
    data[140] = 2;
    ASSERT_TRUE(DecodeQuote(u"X", data));
    EXPECT_EQ(DecodeQuote(u"X", data)->quoteFlag, 0u);
    // The quote data takes 156 bytes, so removing one leaves 155 and nothing is decoded, even
    // though the byte lost is zero padding after the time.
    data.pop_back();
    EXPECT_FALSE(DecodeQuote(u"X", data));
}

TEST(CastDecoder, ReadsEachKindsFieldsAtTheirOffsets) {
    const auto cash = as<push::CashFigure>(
        DecodeCast(CAST_CASHFIGURE, golden(104, {{8, "43303031"}, {80, "02000000"}, {96, "0000000000002340"}})));
    EXPECT_EQ(cash.account, u"C001");
    EXPECT_EQ(cash.selector, 2u);
    EXPECT_EQ(cash.value, 9.5);

    // The account and the notice are 8-bit text, the code is a little-endian word (01 32 00 00 is
    // 0x3201), and the amounts are doubles that keep their sign, as the -250 shows.
    const auto fund = as<push::FundTransfer>(DecodeCast(CAST_FUNDTRANSFER, golden(112, {{8, "43303031"},
                                                                                        {44, "42616e6b"},
                                                                                        {92, "01320000"},
                                                                                        {96, "0000000000406fc0"},
                                                                                        {104, "000000000030c140"}})));
    EXPECT_EQ(fund.account, u"C001");
    EXPECT_EQ(fund.notice, u"Bank");
    EXPECT_EQ(fund.code, 0x3201u);
    EXPECT_EQ(fund.amount, -250);
    EXPECT_EQ(fund.totalCash, 8800);

    // The two texts differ in width: the sender at byte 4 is 8-bit, the message from byte 58 is
    // UTF-16. The message ends at the first zero unit, so the four bytes left after "Hi" add
    // nothing.
    const auto message =
        as<push::MessageText>(DecodeCast(CAST_MESSAGEBOX, golden(66, {{4, "41444d494e"}, {58, "48006900"}})));
    EXPECT_EQ(message.sender, u"ADMIN");
    EXPECT_EQ(message.text, u"Hi");
    const auto scroll = as<push::ScrollMessage>(DecodeCast(CAST_SCROLLMESSAGE, golden(12, {{4, "4e0065007700"}})));
    EXPECT_EQ(scroll.text, u"New");

    const auto user =
        as<push::AdminUserValue>(DecodeCast(CAST_ADMINUSERVALUE, golden(24, {{8, "5531"}, {20, "05000000"}})));
    EXPECT_EQ(user.userId, u"U1");
    EXPECT_EQ(user.value, 5u);
    const auto group =
        as<push::AdminGroupValue>(DecodeCast(CAST_ADMINGROUPVALUE, golden(36, {{8, "4731"}, {32, "06000000"}})));
    EXPECT_EQ(group.groupId, u"G1");
    EXPECT_EQ(group.value, 6u);
    // This kind shares the record type of the group value above but not its layout: the group id
    // is at 4 and the value at 28, where the other has them at 8 and 32.
    const auto directory =
        as<push::AdminGroupValue>(DecodeCast(CAST_MARGINCHECKDIR, golden(32, {{4, "4732"}, {28, "09000000"}})));
    EXPECT_EQ(directory.groupId, u"G2");
    EXPECT_EQ(directory.value, 9u);

    const auto state =
        as<push::ProductState>(DecodeCast(CAST_PRODUCTSTATE, golden(60, {{4, "4853495a36"}, {56, "07000000"}})));
    EXPECT_EQ(state.code, u"HSIZ6");
    EXPECT_EQ(state.state, 7u);
    // The flag is the word at byte 4, so the first four bytes do not count towards it.
    EXPECT_EQ(as<push::LogoutFlag>(DecodeCast(CAST_FORCELOGOUTFLAG, golden(8, {{4, "01000000"}}))).flag, 1u);

    const auto bank =
        as<push::BankTransfer>(DecodeCast(CAST_BANKTRANSFER, golden(16, {{4, "05320000"}, {8, "0000000000005940"}})));
    EXPECT_EQ(bank.code, 0x3205u);
    EXPECT_EQ(bank.amount, 100);
    // The result word is at byte 0 and the code at 8; the word between them is not checked.
    const auto limit =
        as<push::AccountLimit>(DecodeCast(CAST_ACCOUNTLIMIT, golden(12, {{0, "01000000"}, {8, "04320000"}})));
    EXPECT_EQ(limit.result, 1u);
    EXPECT_EQ(limit.code, 0x3204u);
}

TEST(CastDecoder, RecordsTheStoreReadsKeepTheirBytes) {
    // Seven bytes, fewer than most field-reading kinds need, are enough here because the body is
    // passed on unread. OrderPush and OrderState also carry the cast kind, so their receiver can
    // still tell which cast the bytes came from.
    const std::vector<uint8_t> body = hex("00000000414243");
    EXPECT_EQ(as<push::OrderPush>(DecodeCast(CAST_TRADE, body)).body, body);
    EXPECT_EQ(as<push::OrderPush>(DecodeCast(CAST_TRADE, body)).kind, uint32_t{CAST_TRADE});
    EXPECT_EQ(as<push::OrderState>(DecodeCast(CAST_ORDERSTATE14, body)).kind, uint32_t{CAST_ORDERSTATE14});
    EXPECT_EQ(as<push::AdminUser>(DecodeCast(CAST_ADMINUSER, body)).body, body);
    EXPECT_EQ(as<push::AccountControl>(DecodeCast(CAST_ACCOUNTCONTROL, body)).body, body);
    EXPECT_EQ(as<push::ViewAccount>(DecodeCast(CAST_VIEWUSERACCOUNT, body)).body, body);
    EXPECT_EQ(as<push::BankTransferRows>(DecodeCast(CAST_BANKTRANSFERQUERY, body)).body, body);
    EXPECT_EQ(as<push::UsersOnline>(DecodeCast(CAST_ADMINUSERONLINE, body)).body, body);
}

// Each kind that reads fields: at its size a record, one byte short nothing.
TEST(CastDecoder, DataShorterThanWhatTheKindReadsIsDropped) {
    // Each size is the end of the last field the decoder reads: the cash figure's double at 96
    // gives 96 + 8 = 104. For the two messages it is where the text starts, 58 and 4, so an empty
    // text is still a record.
    const std::pair<uint32_t, size_t> sizes[] = {
        {CAST_MESSAGEBOX, 58},     {CAST_CASHFIGURE, 104},     {CAST_SCROLLMESSAGE, 4}, {CAST_FUNDTRANSFER, 112},
        {CAST_ADMINUSERVALUE, 24}, {CAST_ADMINGROUPVALUE, 36}, {CAST_PRODUCTSTATE, 60}, {CAST_FORCELOGOUTFLAG, 8},
        {CAST_BANKTRANSFER, 16},   {CAST_MARGINCHECKDIR, 32},  {CAST_ACCOUNTLIMIT, 12},
    };
    for (const auto &[kind, size] : sizes) {
        EXPECT_TRUE(DecodeCast(kind, std::vector<uint8_t>(size))) << kind;
        EXPECT_FALSE(DecodeCast(kind, std::vector<uint8_t>(size - 1))) << kind;
    }
}

TEST(CastDecoder, KindsWithoutAnEffectGiveNothing) {
    // The body of 700 bytes is longer than any size in the table above, so these kinds are turned
    // down for their number and not for being too short.
    for (uint32_t kind : {1u, 2u, 5u, 6u, 7u, 8u, 9u, 19u, 20u, 27u, 28u, 0x8412u, 0x8413u, 0x8414u, 0x8417u, 999u})
        EXPECT_FALSE(DecodeCast(kind, std::vector<uint8_t>(700))) << kind;
    // These three casts are plain signals and are decoded from an empty body.
    EXPECT_TRUE(std::holds_alternative<push::CloseSession>(*DecodeCast(CAST_CLOSESESSION, {})));
    EXPECT_TRUE(std::holds_alternative<push::ForcedLogout>(*DecodeCast(CAST_FORCELOGOUT, {})));
    EXPECT_TRUE(std::holds_alternative<push::AccountSwitchFailed>(*DecodeCast(CAST_ACCOUNTSWITCHFAILED, {})));
}

// The first argument names the data's kind in its second value and a count in its third. The
// product code is handed in by the caller, since it is known from the subscription and not from
// the data.
TEST(BookDataDecoder, EachKindItsRecordWithTheSubscribedProduct) {
    const std::vector<uint8_t> data = hex(kQuoteHex);
    EXPECT_EQ(platform::fieldView(as<push::Quote>(DecodeBookData({7, BOOKDATA_QUOTE, 1}, u"HSIZ6", data)).record.code),
              u"HSIZ6");
    EXPECT_EQ(as<push::DepthBook>(DecodeBookData({7, BOOKDATA_DEPTH, 1}, u"HSIZ6", data)).code, u"HSIZ6");
    EXPECT_EQ(as<push::LongDepth>(DecodeBookData({7, BOOKDATA_LONGDEPTH, 1}, u"HSIZ6", data)).data, data);
    // The count given with the data goes into the record, here 3, and the bytes are passed on
    // unread.
    const auto minute = as<push::MinuteData>(DecodeBookData({7, BOOKDATA_MINUTE, 3}, u"HSIZ6", data));
    EXPECT_EQ(minute.count, 3u);
    EXPECT_EQ(minute.data, data);
    // A broadcast belongs to no subscribed product, so an empty code must not stop it.
    EXPECT_EQ(as<push::Broadcast>(DecodeBookData({99, BOOKDATA_BROADCAST, 1}, u"", data)).data, data);
    EXPECT_FALSE(DecodeBookData({7, 6, 1}, u"HSIZ6", data));
    // The quote kind keeps the 156-byte minimum of DecodeQuote, so 155 bytes give no record here
    // either.
    EXPECT_FALSE(DecodeBookData({7, BOOKDATA_QUOTE, 1}, u"HSIZ6", std::vector<uint8_t>(155)));
}

TEST(ErrorCastDecoder, OrderErrorsAreNoticesTheErrorPushAPopupAndAFailedQueryNoRows) {
    const std::vector<uint8_t> body(632);
    // The same number can mean something else in an error cast: 5 and 8 give nothing in
    // DecodeCast, but here they become a notice with the whole body.
    for (uint32_t kind : {3u, 4u, 5u, 8u})
        EXPECT_EQ(as<push::TradeErrorNotice>(DecodeErrorCast(kind, body)).body, body) << kind;
    EXPECT_EQ(as<push::ErrorPopup>(DecodeErrorCast(PUSH_ERRORNOTICE, body)).body, body);
    // The failed query is reported without its body, so whoever waits for the rows learns that
    // none will come.
    EXPECT_TRUE(std::holds_alternative<push::BankQueryFailed>(*DecodeErrorCast(CAST_BANKTRANSFERQUERY, body)));
    // Other kinds are dropped here, including 12 and 21, so an error cast does not turn into a
    // record unless its kind is one of those above.
    for (uint32_t kind : {21u, 1u, 12u})
        EXPECT_FALSE(DecodeErrorCast(kind, body)) << kind;
}

} // namespace
