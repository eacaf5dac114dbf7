// The push handlers of the main frame as a table by cast kind and book-data kind.
#include "Quorvex/shell/MainFramePushes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

namespace pushes {
namespace {

// Message-box and notice strings of the language module.
enum : uint32_t {
    STR_FUND_DIRECTION_OUT = 654,
    STR_FUND_DIRECTION_IN = 655,
    STR_BANK_AMOUNT = 656,
    STR_FUND_DONE = 657,
    // Starts a run of consecutive strings: codes 0x3201 to 0x3210 use 658 to 673 in order.
    STR_BANK_FIRST_FAILURE = 658,
    STR_FUND_AMOUNT = 676,
    // Starts a run as well: codes 0x3201 to 0x320B use 678 to 688.
    STR_FUND_FIRST_FAILURE = 678,
    STR_FORCED_LOGOUT = 648,
    STR_LIMIT_FIRST = 649,
    STR_MARKET_CLOSED = 689,
    STR_LOGGED_IN_ELSEWHERE = 690,
};

// Result codes of the money and limit casts, then two single values. The three casts share
// TRANSFER_DONE, but each has its own last code, which bounds the run of strings it may index.
enum : uint32_t {
    TRANSFER_DONE = 0x3200,
    FUND_LAST_FAILURE = 0x320B,
    BANK_LAST_FAILURE = 0x3210,
    LIMIT_LAST = 0x3204,
    PRODUCT_STATE_CLOSED = 7,
    TRADE_NOTICE_ERROR_MODE = 2,
};

// An 8-bit text field of `width` bytes at `offset`, widened; empty when it does not fit.
std::u16string text8At(Bytes body, size_t offset, size_t width) {
    if (offset > body.size())
        return {};
    // A field that starts inside the body but runs past its end is cut to the bytes present.
    width = std::min(width, body.size() - offset);
    return platform::gbkFieldText(reinterpret_cast<const char *>(body.data() + offset), width);
}

// A UTF-16 text of at most `width` characters at `offset` (to the end of the body at most).
std::u16string text16At(Bytes body, size_t offset, size_t width) {
    if (offset > body.size())
        return {};
    // The division drops an odd last byte: 7 bytes left give 3 units.
    const size_t units = std::min(width, (body.size() - offset) / 2);
    std::u16string out;
    platform::ByteReader reader(body.data() + offset, units * 2);
    for (size_t i = 0; i < units; ++i) {
        uint16_t unit = 0;
        if (!reader.u16(unit) || unit == 0)
            break;
        out.push_back(static_cast<char16_t>(unit));
    }
    return out;
}

// Copies the value out, so the offset needs no alignment. The result of readAt is not looked at;
// handlers rely on the minimum size in kCastTable to have the field inside the body.
template <class T> T valueAt(Bytes body, size_t offset) {
    T value{};
    platform::readAt(body.data(), body.size(), offset, value);
    return value;
}

// Texts of the casts, in characters or bytes up to the next field read.
constexpr size_t kMessageTextWidth = 1024;
constexpr size_t kScrollTextWidth = 2048;

// --- Cast handlers. ---

void castCloseSession(PushContext &ctx, uint32_t, Bytes) {
    ctx.frame.CloseSessionNow();
}

void castOrderPush(PushContext &ctx, uint32_t kind, Bytes body) {
    // Until the orders are loaded, pushes are put aside together with their kind, since the kind
    // alone selects the Apply call below.
    if (!ctx.store.OrdersLoaded()) {
        ctx.store.BufferOrderPush(kind, body);
        return;
    }
    // The last branch stands for CAST_ORDERSTATUS, the third kind that the table sends here.
    // Another kind given this handler would be applied as a status too.
    if (kind == CAST_ORDERRECEIVE)
        ctx.store.ApplyOrderReceived(body);
    else if (kind == CAST_TRADE)
        ctx.store.ApplyTrade(body);
    else
        ctx.store.ApplyOrderStatus(body);
}

void castForcedLogout(PushContext &ctx, uint32_t, Bytes) {
    // The user reads the text first, and the logout follows when the box returns; castProductState
    // and castForcedLogoutFlag log out before their box.
    ctx.frame.MessageBox(ctx.frame.LoadText(STR_FORCED_LOGOUT));
    ctx.frame.OnLogout();
}

void castMessageBox(PushContext &ctx, uint32_t, Bytes body) {
    ctx.frame.MessageBox(text16At(body, 58, kMessageTextWidth));
}

void castCashFigure(PushContext &ctx, uint32_t, Bytes body) {
    // Figures for an account other than the current one are dropped. The comparison is exact, case
    // included.
    if (text8At(body, 8, 72) != ctx.store.CurrentAccount())
        return;
    const double value = valueAt<double>(body, 96);
    switch (valueAt<uint32_t>(body, 80)) {
    case 0:
        ctx.store.SetCreditLimit(value);
        break;
    case 1:
        ctx.store.SetMaxMargin(value);
        break;
    case 2:
        ctx.store.SetTotalCash(value);
        break;
    default:
        break; // a selector we do not know changes no figure, yet still refreshes
    }
    // Figure, recalculation, repaint: in another order the windows would show an account not yet
    // recalculated.
    ctx.store.RecalculateAccount();
    ctx.windows.RefreshBalanceWindows();
}

// The four order state casts pass 2, 1, 0 and 0 to SetOrderState and differ in what follows: 13
// refreshes order rows, 14 and 15 update the order from the push, and 16 stops there.
void castOrderState13(PushContext &ctx, uint32_t, Bytes body) {
    ctx.store.SetOrderState(2, body);
    ctx.store.RefreshOrderRows(body);
}

void castOrderState14(PushContext &ctx, uint32_t, Bytes body) {
    ctx.store.SetOrderState(1, body);
    ctx.store.UpdateOrderFromPush(body);
}

void castOrderState15(PushContext &ctx, uint32_t, Bytes body) {
    ctx.store.SetOrderState(0, body);
    ctx.store.UpdateOrderFromPush(body);
}

void castOrderState16(PushContext &ctx, uint32_t, Bytes body) {
    ctx.store.SetOrderState(0, body);
}

void castAdminUser(PushContext &ctx, uint32_t, Bytes body) {
    ctx.store.UpdateUserFromPush(body);
}

void castAccountControl(PushContext &ctx, uint32_t, Bytes body) {
    ctx.store.ApplyAccountControl(body);
}

void castScrollMessage(PushContext &ctx, uint32_t, Bytes body) {
    ctx.store.SetScrollMessage(text16At(body, 4, kScrollTextWidth));
}

void castFundTransfer(PushContext &ctx, uint32_t, Bytes body) {
    const std::u16string account = text8At(body, 8, 36);
    if (!platform::equalsNoCase(account, ctx.store.CurrentAccount()))
        return;
    const uint32_t code = valueAt<uint32_t>(body, 92);
    // Only a finished transfer brings a new cash total. The message below is built for the other
    // codes too.
    if (code == TRANSFER_DONE) {
        ctx.store.SetTotalCash(valueAt<double>(body, 104));
        ctx.store.RecalculateAccount();
        ctx.windows.RefreshBalanceWindows();
    }
    // The account matched is the current one, which need not be the user's own. For another
    // account the figures still change, but ownUser is false and no box appears.
    const bool ownUser = platform::equalsNoCase(account, ctx.store.OwnUserId());
    const MoneyMessage message =
        FundTransferMessage(ctx.frame, code, valueAt<double>(body, 96), text8At(body, 44, 48), ownUser);
    if (message.show)
        ctx.frame.MessageBox(message.text);
}

void castAdminUserValue(PushContext &ctx, uint32_t, Bytes body) {
    // The name takes bytes 8 to 19 and the value bytes 20 to 23, which makes the 24 bytes that the
    // table demands.
    ctx.store.SetAdminUserValue(text8At(body, 8, 12), valueAt<uint32_t>(body, 20));
}

void castAdminGroupValue(PushContext &ctx, uint32_t, Bytes body) {
    ctx.store.SetAdminGroupValue(text8At(body, 8, 24), valueAt<uint32_t>(body, 32));
}

void castProductState(PushContext &ctx, uint32_t, Bytes body) {
    const uint32_t state = valueAt<uint32_t>(body, 56);
    // This state ends the session without looking at the product named in the body; other states
    // are stored for that product.
    if (state == PRODUCT_STATE_CLOSED) {
        // Logged out first, so nothing trades while the box waits for the user.
        ctx.frame.OnLogout();
        ctx.frame.MessageBox(ctx.frame.LoadText(STR_MARKET_CLOSED));
        return;
    }
    ctx.store.SetProductState(text8At(body, 4, 52), state);
}

void castForcedLogoutFlag(PushContext &ctx, uint32_t, Bytes body) {
    if (valueAt<uint32_t>(body, 4) != 1)
        return;
    ctx.frame.OnLogout();
    ctx.frame.MessageBox(ctx.frame.LoadText(STR_LOGGED_IN_ELSEWHERE));
}

void castMarginDirectory(PushContext &ctx, uint32_t, Bytes) {
    ctx.windows.RefreshMarginCheckDirectory();
}

void castRights(PushContext &ctx, uint32_t, Bytes) {
    ctx.windows.ApplyOrderColour();
    ctx.windows.ApplyQuickOrderColour();
}

void castViewAccount(PushContext &ctx, uint32_t, Bytes body) {
    ctx.store.SwitchToAccount(body);
}

void castLeaveAccount(PushContext &ctx, uint32_t, Bytes) {
    ctx.store.SwitchToOwnAccount();
}

void castAccountSwitchFailed(PushContext &ctx, uint32_t, Bytes) {
    ctx.store.AccountSwitchFailed();
}

void castBankTransfer(PushContext &ctx, uint32_t, Bytes body) {
    const MoneyMessage message = BankTransferMessage(ctx.frame, valueAt<uint32_t>(body, 4), valueAt<double>(body, 8));
    if (message.show)
        ctx.frame.MessageBox(message.text);
}

void castBankTransferQuery(PushContext &ctx, uint32_t, Bytes body) {
    ctx.store.ApplyBankTransferQuery(body);
}

void castMarginCheckDir(PushContext &ctx, uint32_t, Bytes body) {
    // Ends in the same store call as castAdminGroupValue, but both fields lie four bytes earlier:
    // the name at 4 and the value at 28.
    ctx.store.SetAdminGroupValue(text8At(body, 4, 24), valueAt<uint32_t>(body, 28));
}

void castAccountLimit(PushContext &ctx, uint32_t, Bytes body) {
    const uint32_t code = valueAt<uint32_t>(body, 8);
    // The first field must be 0 and the code within 0x3200 to 0x3204, so the string index stays
    // within 649 to 653. Anything else shows no box, yet still answers the request below, as a
    // failure.
    const bool known = valueAt<uint32_t>(body, 0) == 0 && code >= TRANSFER_DONE && code <= LIMIT_LAST;
    if (known)
        ctx.frame.MessageBox(ctx.frame.LoadText(STR_LIMIT_FIRST + (code - TRANSFER_DONE)));
    // After the box: a dialog waiting on it closes, or gets its controls back, once it was read.
    ctx.frame.RequestAnswered(REQ_ACCOUNTLIMIT, known && code == TRANSFER_DONE);
}

void castUserOnline(PushContext &ctx, uint32_t, Bytes body) {
    ctx.store.ApplyUserOnlineInfo(body);
}

using CastHandler = void (*)(PushContext &, uint32_t, Bytes);

// One row of the table that OnCast searches. With a minSize of 0 even an empty body reaches the
// handler, so such a handler must not read fixed offsets unchecked.
struct CastEntry {
    uint32_t kind;
    size_t minSize; // bytes the handler reads; a shorter body is dropped
    CastHandler handler;
};

// Order pushes and the store's own record readers check their bodies themselves.
constexpr CastEntry kCastTable[] = {
    {CAST_CLOSESESSION, 0, castCloseSession},
    {CAST_ORDERRECEIVE, 0, castOrderPush},
    {CAST_TRADE, 0, castOrderPush},
    {CAST_ORDERSTATUS, 0, castOrderPush},
    {CAST_FORCELOGOUT, 0, castForcedLogout},
    {CAST_MESSAGEBOX, 58, castMessageBox},
    {CAST_CASHFIGURE, 104, castCashFigure},
    {CAST_ORDERSTATE13, 0, castOrderState13},
    {CAST_ORDERSTATE14, 0, castOrderState14},
    {CAST_ORDERSTATE15, 0, castOrderState15},
    {CAST_ORDERSTATE16, 0, castOrderState16},
    {CAST_ADMINUSER, 0, castAdminUser},
    {CAST_ACCOUNTCONTROL, 0, castAccountControl},
    {CAST_SCROLLMESSAGE, 4, castScrollMessage},
    {CAST_FUNDTRANSFER, 112, castFundTransfer},
    {CAST_ADMINUSERVALUE, 24, castAdminUserValue},
    {CAST_ADMINGROUPVALUE, 36, castAdminGroupValue},
    {CAST_PRODUCTSTATE, 60, castProductState},
    {CAST_FORCELOGOUTFLAG, 8, castForcedLogoutFlag},
    {CAST_ADMINDIRECTORY, 0, castMarginDirectory},
    {CAST_ADMINGROUPUSERS, 0, castMarginDirectory},
    {CAST_GETRIGHTS, 0, castRights},
    {CAST_VIEWUSERACCOUNT, 0, castViewAccount},
    {CAST_LEAVEUSERACCOUNT, 0, castLeaveAccount},
    {CAST_ACCOUNTSWITCHFAILED, 0, castAccountSwitchFailed},
    {CAST_BANKTRANSFER, 16, castBankTransfer},
    {CAST_BANKTRANSFERQUERY, 0, castBankTransferQuery},
    {CAST_MARGINCHECKDIR, 32, castMarginCheckDir},
    {CAST_ACCOUNTLIMIT, 12, castAccountLimit},
    {CAST_ADMINUSERONLINE, 0, castUserOnline},
};

// The quote data that follows the book-data key: where each field sits.
constexpr size_t kQuoteDataSize = 156; // 144 + the 12-byte trade-time text

} // namespace

// Builds a status sentence followed by the amount and notice. The text is made in any case;
// ownUser only becomes the flag that decides whether it is shown.
MoneyMessage FundTransferMessage(IPushFrame &frame, uint32_t code, double amount, std::u16string_view notice,
                                 bool ownUser) {
    // A negative amount reads as out, zero and above as in.
    const std::u16string direction = frame.LoadText(amount < 0 ? STR_FUND_DIRECTION_OUT : STR_FUND_DIRECTION_IN);
    const std::u16string amountText =
        shelltext::FormatText(frame.LoadText(STR_FUND_AMOUNT), {notice, std::fabs(amount)});
    std::u16string status = direction;
    // The direction stays as the status for codes outside the known range. Inside it, 0x3203 gives
    // 678 + 2, string 680.
    if (code == TRANSFER_DONE)
        status = frame.LoadText(STR_FUND_DONE);
    else if (code > TRANSFER_DONE && code <= FUND_LAST_FAILURE)
        status = frame.LoadText(STR_FUND_FIRST_FAILURE + (code - TRANSFER_DONE - 1));
    return {ownUser, shelltext::JoinSentences(status, amountText)};
}

MoneyMessage BankTransferMessage(IPushFrame &frame, uint32_t code, double amount) {
    // Unlike a fund transfer, a finished bank transfer yields a default message without text.
    if (code == TRANSFER_DONE)
        return {};
    std::u16string status = frame.LoadText(amount < 0 ? STR_FUND_DIRECTION_OUT : STR_FUND_DIRECTION_IN);
    // The last failure code, 0x3210, gives 658 + 15, string 673; a code beyond it keeps the
    // direction text.
    if (code > TRANSFER_DONE && code <= BANK_LAST_FAILURE)
        status = frame.LoadText(STR_BANK_FIRST_FAILURE + (code - TRANSFER_DONE - 1));
    return {true, shelltext::JoinSentences(
                      status, shelltext::FormatText(frame.LoadText(STR_BANK_AMOUNT), {std::fabs(amount)}))};
}

// Finds the row for castKind and runs its handler with the whole record. Unknown kinds and short
// bodies are dropped silently, and the result is 0 in each case.
int OnCast(PushContext &ctx, uint32_t castKind, Bytes record) {
    for (const CastEntry &entry : kCastTable)
        if (entry.kind == castKind) {
            // This check is what lets handlers read at fixed offsets. A handler that starts
            // reading a further field needs a larger minSize in its row.
            if (record.size() >= entry.minSize)
                entry.handler(ctx, castKind, record);
            // The search ends at the first row of the kind, even if the body was too short, so a
            // second row for the same kind would never run.
            break;
        }
    return 0;
}

// Decodes the fixed quote layout into a local record and copies it out at the end, so `record` is
// untouched when the result is false. Bytes beyond the fixed size are ignored.
bool BuildQuoteRecord(IPushStore &store, std::u16string_view code, Bytes data, tagPRODUCTRECORD &record) {
    if (data.size() < kQuoteDataSize)
        return false;
    tagPRODUCTRECORD r;
    // Clears the padding and the fields that the quote data does not fill.
    std::memset(&r, 0, sizeof r);
    platform::copyField(r.code, code);
    double reference = 0;
    platform::ByteReader reader(data.data(), data.size());
    // Both arrays follow the order of the fields in the data, so moving an entry would put values
    // into the wrong members. Three doubles and a skip take 32 bytes, ten prices 80, a gap 4, six
    // counts 24 and the flag 4: together 144, where the time text begins.
    double *const prices[] = {&r.high,       &r.low,        &r.open,       &r.previousClose, &r.close,
                              &r.settlement, &r.upperLimit, &r.lowerLimit, &r.bid,           &r.ask};
    uint32_t *const counts[] = {&r.bidQty, &r.askQty, &r.lastQty, &r.openInterest, &r.volume, &r.tickerValue};
    // Once a read fails, `ok` short-circuits the reads after it, so no later field is taken from a
    // wrong position.
    bool ok = reader.f64(r.last) && reader.f64(r.equilibrium) && reader.f64(reference) && reader.skip(8);
    for (double *price : prices)
        ok = ok && reader.f64(*price);
    ok = ok && reader.skip(4);
    for (uint32_t *count : counts)
        ok = ok && reader.u32(*count);
    uint32_t flag = 0;
    std::string time;
    ok = ok && reader.u32(flag) && reader.text8(time, kQuoteDataSize - 144);
    if (!ok)
        return false;
    r.quoteFlag = flag == 1 ? 1 : 0;
    platform::copyField(r.tradeTimeText, platform::fromGbk(time));
    // With last 110 and reference 100, change is 10 and changePercent 0.1, a fraction and not 10.
    // A zero reference gives 0 instead of a division by zero.
    r.change = r.last - reference;
    r.changePercent = reference != 0.0 ? (r.last - reference) / reference : 0.0;
    store.CopyValidProductInfo(code, r);
    record = r;
    return true;
}

int OnRecvBookData(PushContext &ctx, const tagBOOKDATAKEY *key, const Bytes *data) {
    if (key == nullptr || data == nullptr)
        return 0;
    // Broadcasts are taken before the lookup below, so they need no subscription.
    if (key->kind == BOOKDATA_BROADCAST) {
        ctx.store.AddBroadcastMessage(*data);
        return 0;
    }
    // Relies on the four kinds of the switch lying between these two values. A kind added outside
    // the range would be dropped here before reaching its case.
    if (key->kind < BOOKDATA_QUOTE || key->kind > BOOKDATA_MINUTE)
        return 0;
    // The key carries only an id; the product code comes from the subscription. Data for an id
    // without one is dropped.
    const std::optional<std::u16string> code = ctx.frame.FindQuoteSubscription(key->id);
    if (!code)
        return 0;
    switch (key->kind) {
    case BOOKDATA_QUOTE: {
        tagPRODUCTRECORD record;
        if (BuildQuoteRecord(ctx.store, *code, *data, record))
            ctx.store.ApplyQuote(record);
        break;
    }
    case BOOKDATA_DEPTH:
        ctx.store.ApplyDepthBook(*code, *data);
        break;
    case BOOKDATA_LONGDEPTH:
        // Long depth goes straight to the windows, whereas the other three kinds pass through the
        // store.
        ctx.windows.RefreshLongDepthWindows(*code, *data);
        break;
    case BOOKDATA_MINUTE:
        ctx.store.ApplyMinuteData(*code, *data, key->count);
        break;
    default:
        break;
    }
    return 0;
}

// Sorts failed pushes by kind into a trade notice, an error popup or the clearing of rows. Other
// kinds do nothing, and the result is 1 in each case.
int OnErrorCast(PushContext &ctx, uint32_t pushKind, Bytes body) {
    switch (pushKind) {
    case CLIENTORDER_ORDERRECEIVE:
    case CLIENTORDER_TRADE:
    case PUSH_ORDERTEXT:
    case CLIENTORDER_MARGINCHECK:
        ctx.frame.ShowTradeNotice(body, TRADE_NOTICE_ERROR_MODE);
        break;
    case PUSH_ERRORNOTICE:
        ctx.frame.ShowErrorPopup(body);
        break;
    case CAST_BANKTRANSFERQUERY: // the query failed: the check window's rows go
        ctx.store.ClearBankTransferRows();
        break;
    default:
        break;
    }
    return 1;
}

} // namespace pushes
