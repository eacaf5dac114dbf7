// The push, cast and book-data decoders: one table by cast kind, each entry the bytes its record
// needs and the function that reads them.
#include "Quorvex/session/PushRecords.h"

#include <algorithm>
#include <cstring>

#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

namespace session {
namespace {

using Data = std::span<const uint8_t>;

// An 8-bit text field of `width` bytes at `offset`, widened; cut at the end of the data.
std::u16string text8At(Data data, size_t offset, size_t width) {
    // Must come before the subtraction below, which would wrap to a huge width for an offset past
    // the end.
    if (offset > data.size())
        return {};
    // With 30 bytes of data, a 50-byte field at offset 4 is read as 26 bytes.
    width = std::min(width, data.size() - offset);
    return platform::gbkFieldText(reinterpret_cast<const char *>(data.data() + offset), width);
}

// A UTF-16 text of at most `width` characters at `offset`, up to its terminator or the data's end.
std::u16string text16At(Data data, size_t offset, size_t width) {
    if (offset > data.size())
        return {};
    // Width counts characters while the data counts bytes; the division leaves out an odd last
    // byte.
    const size_t units = std::min(width, (data.size() - offset) / 2);
    std::u16string out;
    platform::ByteReader reader(data.data() + offset, units * 2);
    for (size_t i = 0; i < units; ++i) {
        uint16_t unit = 0;
        // A zero unit ends the text, so whatever follows it in the field is ignored.
        if (!reader.u16(unit) || unit == 0)
            break;
        out.push_back(static_cast<char16_t>(unit));
    }
    return out;
}

// A value the table's size check has shown to be inside the data.
template <class T> T valueAt(Data data, size_t offset) {
    // The caller is not told of a short read, so an entry's minSize must reach the end of its
    // furthest value: cashFigure reads a double at 96 and needs 104 bytes.
    T value{};
    platform::readAt(data.data(), data.size(), offset, value);
    return value;
}

// Takes the whole data as it came, head included. Decoders that use nothing else need no minimum
// size, which leaves length checks to whoever reads the body.
push::Body copy(Data data) {
    return push::Body(data.begin(), data.end());
}

// Texts of the casts, in characters or bytes up to the next field read.
constexpr size_t kMessageTextWidth = 1024;
// Counted in UTF-16 units, so up to 4096 bytes are read.
constexpr size_t kScrollTextWidth = 2048;

// Decoders share one signature to fit the table's function pointer, so those that need neither
// kind nor data leave the parameters unnamed.
PushRecord closeSession(uint32_t, Data) {
    return push::CloseSession{};
}
// Three casts share this decoder; the kind goes into the record so that they can still be told
// apart.
PushRecord orderPush(uint32_t kind, Data d) {
    return push::OrderPush{kind, copy(d)};
}
// Serves the four order-state casts, again told apart by the kind in the record.
PushRecord orderState(uint32_t kind, Data d) {
    return push::OrderState{kind, copy(d)};
}
PushRecord forcedLogout(uint32_t, Data) {
    return push::ForcedLogout{};
}
// The second text starts at 58, which is also the minimum size, so data of just 58 bytes is
// accepted and gives an empty second text.
PushRecord messageText(uint32_t, Data d) {
    return push::MessageText{text8At(d, 4, 50), text16At(d, 58, kMessageTextWidth)};
}
// The double at 96 ends at 104, the entry's minimum size; bytes 84 to 95 are not read.
PushRecord cashFigure(uint32_t, Data d) {
    return push::CashFigure{text8At(d, 8, 72), valueAt<uint32_t>(d, 80), valueAt<double>(d, 96)};
}
PushRecord adminUser(uint32_t, Data d) {
    return push::AdminUser{copy(d)};
}
PushRecord accountControl(uint32_t, Data d) {
    return push::AccountControl{copy(d)};
}
// Data of exactly 4 bytes passes the size check and gives an empty text.
PushRecord scrollMessage(uint32_t, Data d) {
    return push::ScrollMessage{text16At(d, 4, kScrollTextWidth)};
}
// The fields adjoin: 8 + 36 = 44, 44 + 48 = 92, 92 + 4 = 96, and the second double ends at 112,
// the entry's minimum size.
PushRecord fundTransfer(uint32_t, Data d) {
    return push::FundTransfer{text8At(d, 8, 36), text8At(d, 44, 48), valueAt<uint32_t>(d, 92), valueAt<double>(d, 96),
                              valueAt<double>(d, 104)};
}
PushRecord adminUserValue(uint32_t, Data d) {
    return push::AdminUserValue{text8At(d, 8, 12), valueAt<uint32_t>(d, 20)};
}
PushRecord adminGroupValue(uint32_t, Data d) {
    return push::AdminGroupValue{text8At(d, 8, 24), valueAt<uint32_t>(d, 32)};
}
// The text fills bytes 4 to 55 and the value follows at 56, so 60 bytes are needed.
PushRecord productState(uint32_t, Data d) {
    return push::ProductState{text8At(d, 4, 52), valueAt<uint32_t>(d, 56)};
}
PushRecord logoutFlag(uint32_t, Data d) {
    return push::LogoutFlag{valueAt<uint32_t>(d, 4)};
}
// Two casts lead here and give the same record, with nothing in it to tell which one came.
PushRecord marginDirectoryChanged(uint32_t, Data) {
    return push::MarginDirectoryChanged{};
}
PushRecord rightsChanged(uint32_t, Data) {
    return push::RightsChanged{};
}
PushRecord viewAccount(uint32_t, Data d) {
    return push::ViewAccount{copy(d)};
}
PushRecord leaveAccount(uint32_t, Data) {
    return push::LeaveAccount{};
}
PushRecord accountSwitchFailed(uint32_t, Data) {
    return push::AccountSwitchFailed{};
}
PushRecord bankTransfer(uint32_t, Data d) {
    return push::BankTransfer{valueAt<uint32_t>(d, 4), valueAt<double>(d, 8)};
}
PushRecord bankTransferRows(uint32_t, Data d) {
    return push::BankTransferRows{copy(d)};
}
// Yields the same record type as adminGroupValue, but text and value sit 4 bytes earlier, at 4 and
// 28, so the two decoders cannot be swapped.
PushRecord marginCheckDir(uint32_t, Data d) {
    return push::AdminGroupValue{text8At(d, 4, 24), valueAt<uint32_t>(d, 28)};
}
// Reads from the very start of the data; bytes 4 to 7 are passed over.
PushRecord accountLimit(uint32_t, Data d) {
    return push::AccountLimit{valueAt<uint32_t>(d, 0), valueAt<uint32_t>(d, 8)};
}
PushRecord usersOnline(uint32_t, Data d) {
    return push::UsersOnline{copy(d)};
}

// When a decoder's offsets change, minSize in its table row has to follow, because DecodeCast
// checks the size before it calls decode.
struct CastDecoder {
    uint32_t kind;
    size_t minSize; // the bytes the record is read from; shorter data is dropped
    PushRecord (*decode)(uint32_t kind, Data data);
};

// Casts 1, 2, 5 to 9, 19, 20, 27 and 28 change nothing in the main frame and are not listed.
constexpr CastDecoder kCastDecoders[] = {
    {CAST_CLOSESESSION, 0, closeSession},
    {CAST_ORDERRECEIVE, 0, orderPush},
    {CAST_TRADE, 0, orderPush},
    {CAST_ORDERSTATUS, 0, orderPush},
    {CAST_FORCELOGOUT, 0, forcedLogout},
    {CAST_MESSAGEBOX, 58, messageText},
    {CAST_CASHFIGURE, 104, cashFigure},
    {CAST_ORDERSTATE13, 0, orderState},
    {CAST_ORDERSTATE14, 0, orderState},
    {CAST_ORDERSTATE15, 0, orderState},
    {CAST_ORDERSTATE16, 0, orderState},
    {CAST_ADMINUSER, 0, adminUser},
    {CAST_ACCOUNTCONTROL, 0, accountControl},
    {CAST_SCROLLMESSAGE, 4, scrollMessage},
    {CAST_FUNDTRANSFER, 112, fundTransfer},
    {CAST_ADMINUSERVALUE, 24, adminUserValue},
    {CAST_ADMINGROUPVALUE, 36, adminGroupValue},
    {CAST_PRODUCTSTATE, 60, productState},
    {CAST_FORCELOGOUTFLAG, 8, logoutFlag},
    {CAST_ADMINDIRECTORY, 0, marginDirectoryChanged},
    {CAST_ADMINGROUPUSERS, 0, marginDirectoryChanged},
    {CAST_GETRIGHTS, 0, rightsChanged},
    {CAST_VIEWUSERACCOUNT, 0, viewAccount},
    {CAST_LEAVEUSERACCOUNT, 0, leaveAccount},
    {CAST_ACCOUNTSWITCHFAILED, 0, accountSwitchFailed},
    {CAST_BANKTRANSFER, 16, bankTransfer},
    {CAST_BANKTRANSFERQUERY, 0, bankTransferRows},
    {CAST_MARGINCHECKDIR, 32, marginCheckDir},
    {CAST_ACCOUNTLIMIT, 12, accountLimit},
    {CAST_ADMINUSERONLINE, 0, usersOnline},
};

// The quote data after the book-data head: 144 bytes of figures and the 12-byte trade time.
constexpr size_t kQuoteTimeOffset = 144;
// 144 + 12 = 156 bytes, the least DecodeQuote accepts.
constexpr size_t kQuoteDataSize = kQuoteTimeOffset + 12;

} // namespace

std::optional<PushRecord> DecodeCast(uint32_t castKind, std::span<const uint8_t> data) {
    // The first entry with this kind decides: short data gives no record, and the search does not
    // go on.
    for (const CastDecoder &entry : kCastDecoders)
        if (entry.kind == castKind)
            return data.size() >= entry.minSize ? std::optional<PushRecord>(entry.decode(castKind, data))
                                                : std::nullopt;
    // A kind without an entry gives the same empty result as data that is too short, so the caller
    // cannot tell the two apart.
    return std::nullopt;
}

std::optional<tagPRODUCTRECORD> DecodeQuote(std::u16string_view code, std::span<const uint8_t> data) {
    // Longer data is accepted, and what lies beyond byte 156 is not read.
    if (data.size() < kQuoteDataSize)
        return std::nullopt;
    tagPRODUCTRECORD r;
    std::memset(&r, 0, sizeof r); // the whole record, padding too, starts zero
    platform::copyField(r.code, code);
    // Serves only to work out the change below and is not stored in the record.
    double reference = 0;
    platform::ByteReader reader(data.data(), data.size());
    // The array order is the order of the values in the data. Reordering it would put prices into
    // the wrong fields without any error.
    double *const prices[] = {&r.high,       &r.low,        &r.open,       &r.previousClose, &r.close,
                              &r.settlement, &r.upperLimit, &r.lowerLimit, &r.bid,           &r.ask};
    uint32_t *const counts[] = {&r.bidQty, &r.askQty, &r.lastQty, &r.openInterest, &r.volume, &r.tickerValue};
    // The reads must add up to kQuoteTimeOffset: three doubles and the 8 skipped bytes reach 32,
    // ten prices 112, the skip of 4 gives 116, six counts 140 and the flag 144, where the time
    // starts. After a failed read, && keeps the later ones from running.
    bool ok = reader.f64(r.last) && reader.f64(r.equilibrium) && reader.f64(reference) && reader.skip(8);
    for (double *price : prices)
        ok = ok && reader.f64(*price);
    ok = ok && reader.skip(4);
    for (uint32_t *count : counts)
        ok = ok && reader.u32(*count);
    uint32_t flag = 0;
    std::string time;
    ok = ok && reader.u32(flag) && reader.text8(time, kQuoteDataSize - kQuoteTimeOffset);
    if (!ok)
        return std::nullopt;
    // Any value other than 1 is stored as 0.
    r.quoteFlag = flag == 1 ? 1 : 0;
    platform::copyField(r.tradeTimeText, platform::fromGbk(time));
    r.change = r.last - reference;
    // A fraction, not a percentage: last 105 against reference 100 gives a change of 5 and 0.05
    // here. A reference of 0 gives 0 instead of a division by zero.
    r.changePercent = reference != 0.0 ? (r.last - reference) / reference : 0.0;
    return r;
}

// Just the quote is decoded into fields and can fail on short data. The other listed kinds carry
// their bytes on unchecked, with the code copied into a string of their own except for the
// broadcast, which has none.
std::optional<PushRecord> DecodeBookData(const tagBOOKDATAKEY &key, std::u16string_view code,
                                         std::span<const uint8_t> data) {
    switch (key.kind) {
    case BOOKDATA_QUOTE:
        if (std::optional<tagPRODUCTRECORD> record = DecodeQuote(code, data))
            return push::Quote{*record};
        return std::nullopt;
    case BOOKDATA_DEPTH:
        return push::DepthBook{std::u16string(code), copy(data)};
    case BOOKDATA_LONGDEPTH:
        return push::LongDepth{std::u16string(code), copy(data)};
    case BOOKDATA_MINUTE:
        // The one kind that also takes the count from the key.
        return push::MinuteData{std::u16string(code), copy(data), key.count};
    case BOOKDATA_BROADCAST:
        return push::Broadcast{copy(data)};
    default:
        return std::nullopt;
    }
}

// The first four kinds become the same notice, which holds the body but not the kind. A failed
// bank query is reported without its body, and other kinds give no record.
std::optional<PushRecord> DecodeErrorCast(uint32_t pushKind, std::span<const uint8_t> body) {
    switch (pushKind) {
    case CLIENTORDER_ORDERRECEIVE:
    case CLIENTORDER_TRADE:
    case PUSH_ORDERTEXT:
    case CLIENTORDER_MARGINCHECK:
        return push::TradeErrorNotice{copy(body)};
    case PUSH_ERRORNOTICE:
        return push::ErrorPopup{copy(body)};
    case CAST_BANKTRANSFERQUERY:
        return push::BankQueryFailed{};
    default:
        return std::nullopt;
    }
}

} // namespace session
