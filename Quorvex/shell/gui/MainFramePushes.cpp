// The push handlers of the main frame: what each decoded record does to the store (whose
// changes tell the windows) and the user.
#include "Quorvex/shell/gui/MainFramePushes.h"

#include <cmath>
#include <variant>

#include "platform/core/Utf16.h"

namespace pushes {
namespace {

// Message-box and notice strings of the language module.
enum : uint32_t {
    // Turns each decoded push record into store changes, message boxes or log-outs. OnCast decodes
    // a raw message and hands it to Apply, which picks the overload for the record's type; records
    // that are already decoded enter at Apply directly. The overloads keep no state of their own
    // and work only through the context's store and frame. Fund and bank transfers have their
    // wording built by two separate functions, which choose strings from the result code and the
    // sign of the amount.
    STR_FUND_DIRECTION_OUT = 654,
    STR_FUND_DIRECTION_IN = 655,
    STR_BANK_AMOUNT = 656,
    STR_FUND_DONE = 657,
    // The first of a run of strings indexed by result code: bank codes 0x3201 to 0x3210 use 658 to
    // 673. The fund failures run likewise from 678 to 688 and the limit results from 649 to 653,
    // so raising a last code needs free string ids behind its run.
    STR_BANK_FIRST_FAILURE = 658,
    STR_FUND_AMOUNT = 676,
    STR_FUND_FIRST_FAILURE = 678,
    STR_FORCED_LOGOUT = 648,
    STR_LIMIT_FIRST = 649,
    STR_MARKET_CLOSED = 689,
    STR_LOGGED_IN_ELSEWHERE = 690,
};

enum : uint32_t {
    TRANSFER_DONE = 0x3200,
    FUND_LAST_FAILURE = 0x320B,
    BANK_LAST_FAILURE = 0x3210,
    LIMIT_LAST = 0x3204,
    PRODUCT_STATE_CLOSED = 7,
    TRADE_NOTICE_ERROR_MODE = 2,
};

using session::PushRecord;
namespace push = session::push;

// --- What each record does. ---

void apply(PushContext &ctx, const push::CloseSession &) {
    ctx.frame.CloseSessionNow();
}

void apply(PushContext &ctx, const push::OrderPush &r) {
    // Until the orders are loaded, a push is buffered with its kind, which is needed to tell later
    // which of the three updates below it calls for.
    if (!ctx.store.OrdersLoaded()) {
        ctx.store.BufferOrderPush(r.kind, r.body);
        return;
    }
    if (r.kind == CAST_ORDERRECEIVE)
        ctx.store.ApplyOrderReceived(r.body);
    else if (r.kind == CAST_TRADE)
        ctx.store.ApplyTrade(r.body);
    else
        ctx.store.ApplyOrderStatus(r.body);
}

// The stored state is 2, 1 or 0 by kind. Kind 13 refreshes the order's rows, 14 and 15 update the
// order from the push, and another kind only sets state 0.
void apply(PushContext &ctx, const push::OrderState &r) {
    switch (r.kind) {
    case CAST_ORDERSTATE13:
        ctx.store.SetOrderState(2, r.body);
        ctx.store.RefreshOrderRows(r.body);
        break;
    case CAST_ORDERSTATE14:
        ctx.store.SetOrderState(1, r.body);
        ctx.store.UpdateOrderFromPush(r.body);
        break;
    case CAST_ORDERSTATE15:
        ctx.store.SetOrderState(0, r.body);
        ctx.store.UpdateOrderFromPush(r.body);
        break;
    default:
        ctx.store.SetOrderState(0, r.body);
        break;
    }
}

void apply(PushContext &ctx, const push::ForcedLogout &) {
    ctx.frame.MessageBox(ctx.frame.LoadText(STR_FORCED_LOGOUT));
    ctx.frame.OnLogout();
}

void apply(PushContext &ctx, const push::MessageText &r) {
    ctx.frame.MessageBox(r.text);
}

void apply(PushContext &ctx, const push::CashFigure &r) {
    // Figures for another account are dropped, because the store holds those of the account
    // currently viewed.
    if (r.account != ctx.store.CurrentAccount())
        return;
    switch (r.selector) {
    case 0:
        ctx.store.SetCreditLimit(r.value);
        break;
    case 1:
        ctx.store.SetMaxMargin(r.value);
        break;
    case 2:
        ctx.store.SetTotalCash(r.value);
        break;
    default:
        break; // a selector we do not know changes no figure, yet still refreshes
    }
    ctx.store.RecalculateAccount();
}

void apply(PushContext &ctx, const push::AdminUser &r) {
    ctx.store.UpdateUserFromPush(r.body);
}

void apply(PushContext &ctx, const push::AccountControl &r) {
    ctx.store.ApplyAccountControl(r.body);
}

void apply(PushContext &ctx, const push::ScrollMessage &r) {
    ctx.store.SetScrollMessage(r.text);
}

void apply(PushContext &ctx, const push::FundTransfer &r) {
    // Unlike the cash figures above, the account is compared without regard to case.
    if (!platform::equalsNoCase(r.account, ctx.store.CurrentAccount()))
        return;
    if (r.code == TRANSFER_DONE) {
        // The push carries the new total, so it replaces the stored cash and the amount is not
        // added to it. Other result codes leave the figures alone.
        ctx.store.SetTotalCash(r.totalCash);
        ctx.store.RecalculateAccount();
    }
    // Someone viewing another user's account gets the new figures but no box; the message is only
    // for the account's own user.
    const bool ownUser = platform::equalsNoCase(r.account, ctx.store.OwnUserId());
    const MoneyMessage message = FundTransferMessage(ctx.frame, r.code, r.amount, r.notice, ownUser);
    if (message.show)
        ctx.frame.MessageBox(message.text);
}

void apply(PushContext &ctx, const push::AdminUserValue &r) {
    ctx.store.SetAdminUserValue(r.userId, r.value);
}

void apply(PushContext &ctx, const push::AdminGroupValue &r) {
    ctx.store.SetAdminGroupValue(r.groupId, r.value);
}

void apply(PushContext &ctx, const push::ProductState &r) {
    if (r.state == PRODUCT_STATE_CLOSED) {
        // Logged out first, so nothing trades while the box waits for the user.
        ctx.frame.OnLogout();
        ctx.frame.MessageBox(ctx.frame.LoadText(STR_MARKET_CLOSED));
        return;
    }
    ctx.store.SetProductState(r.code, r.state);
}

void apply(PushContext &ctx, const push::LogoutFlag &r) {
    // Only the value 1 logs out; other values are ignored.
    if (r.flag != 1)
        return;
    ctx.frame.OnLogout();
    ctx.frame.MessageBox(ctx.frame.LoadText(STR_LOGGED_IN_ELSEWHERE));
}

void apply(PushContext &ctx, const push::MarginDirectoryChanged &) {
    ctx.store.MarginCheckDirectoryAnswered();
}

void apply(PushContext &ctx, const push::RightsChanged &) {
    ctx.store.RightsAnswered();
}

void apply(PushContext &ctx, const push::ViewAccount &r) {
    ctx.store.SwitchToAccount(r.body);
}

void apply(PushContext &ctx, const push::LeaveAccount &) {
    ctx.store.SwitchToOwnAccount();
}

void apply(PushContext &ctx, const push::AccountSwitchFailed &) {
    ctx.store.AccountSwitchFailed();
}

void apply(PushContext &ctx, const push::BankTransfer &r) {
    const MoneyMessage message = BankTransferMessage(ctx.frame, r.code, r.amount);
    if (message.show)
        ctx.frame.MessageBox(message.text);
}

void apply(PushContext &ctx, const push::BankTransferRows &r) {
    ctx.store.ApplyBankTransferQuery(r.body);
}

void apply(PushContext &ctx, const push::AccountLimit &r) {
    const bool known = r.result == 0 && r.code >= TRANSFER_DONE && r.code <= LIMIT_LAST;
    // Code 0x3202 with result 0 shows string 649 + 2 = 651 and is then answered as refused; 0x3200
    // shows 649 and is answered as done. A nonzero result or a code outside the range shows no box
    // but is still answered as refused, so a waiting dialog is not left hanging.
    if (known)
        ctx.frame.MessageBox(ctx.frame.LoadText(STR_LIMIT_FIRST + (r.code - TRANSFER_DONE)));
    // After the box: a dialog waiting on it closes, or gets its controls back, once it was read.
    ctx.frame.RequestAnswered(REQ_ACCOUNTLIMIT, known && r.code == TRANSFER_DONE);
}

void apply(PushContext &ctx, const push::UsersOnline &r) {
    ctx.store.ApplyUserOnlineInfo(r.body);
}

void apply(PushContext &ctx, const push::Quote &r) {
    // The record arrives const, so a copy goes through CopyValidProductInfo first, and ApplyQuote
    // then receives that same copy.
    tagPRODUCTRECORD record = r.record;
    ctx.store.CopyValidProductInfo(platform::fieldView(record.code), record);
    ctx.store.ApplyQuote(record);
}

void apply(PushContext &ctx, const push::DepthBook &r) {
    ctx.store.ApplyDepthBook(r.code, r.data);
}

void apply(PushContext &ctx, const push::LongDepth &r) {
    ctx.store.ApplyLongDepthRecord(r.code, r.data);
}

void apply(PushContext &ctx, const push::MinuteData &r) {
    ctx.store.ApplyMinuteData(r.code, r.data, r.count);
}

void apply(PushContext &ctx, const push::Broadcast &r) {
    ctx.store.AddBroadcastMessage(r.data);
}

void apply(PushContext &ctx, const push::TradeErrorNotice &r) {
    ctx.frame.ShowTradeNotice(r.body, TRADE_NOTICE_ERROR_MODE);
}

void apply(PushContext &ctx, const push::ErrorPopup &r) {
    ctx.frame.ShowErrorPopup(r.body);
}

void apply(PushContext &ctx, const push::BankQueryFailed &) {
    ctx.store.ClearBankTransferRows(); // the query failed: the check window's rows go
}

} // namespace

MoneyMessage FundTransferMessage(IPushFrame &frame, uint32_t code, double amount, std::u16string_view notice,
                                 bool ownUser) {
    // The sign of the amount selects the direction text and the number is shown without it: -500
    // gives the outward text and 500. The direction remains as the status only for codes outside
    // the known range; 0x3203, for example, replaces it with string 678 + 2 = 680.
    const std::u16string direction = frame.LoadText(amount < 0 ? STR_FUND_DIRECTION_OUT : STR_FUND_DIRECTION_IN);
    const std::u16string amountText =
        shelltext::FormatText(frame.LoadText(STR_FUND_AMOUNT), {notice, std::fabs(amount)});
    std::u16string status = direction;
    if (code == TRANSFER_DONE)
        status = frame.LoadText(STR_FUND_DONE);
    else if (code > TRANSFER_DONE && code <= FUND_LAST_FAILURE)
        status = frame.LoadText(STR_FUND_FIRST_FAILURE + (code - TRANSFER_DONE - 1));
    return {ownUser, shelltext::JoinSentences(status, amountText)};
}

MoneyMessage BankTransferMessage(IPushFrame &frame, uint32_t code, double amount) {
    // A completed bank transfer produces an empty message, whereas a completed fund transfer gets
    // its own text.
    if (code == TRANSFER_DONE)
        return {};
    std::u16string status = frame.LoadText(amount < 0 ? STR_FUND_DIRECTION_OUT : STR_FUND_DIRECTION_IN);
    // The subtraction makes 0x3201 the first entry: 0x3210 gives 658 + 15 = 673. A code beyond
    // that keeps the direction text, so an unknown result is still reported.
    if (code > TRANSFER_DONE && code <= BANK_LAST_FAILURE)
        status = frame.LoadText(STR_BANK_FIRST_FAILURE + (code - TRANSFER_DONE - 1));
    return {true, shelltext::JoinSentences(
                      status, shelltext::FormatText(frame.LoadText(STR_BANK_AMOUNT), {std::fabs(amount)}))};
}

void Apply(PushContext &ctx, const session::PushRecord &record) {
    // The overload is chosen at compile time for each alternative of the record, so a new record
    // type needs a matching apply above or this call does not compile.
    std::visit([&ctx](const auto &r) { apply(ctx, r); }, record);
}

int OnCast(PushContext &ctx, uint32_t castKind, Bytes record) {
    // A message that does not decode is dropped without a trace, and the result is 0 either way,
    // so the caller cannot tell the two apart.
    if (const std::optional<PushRecord> decoded = session::DecodeCast(castKind, record))
        Apply(ctx, *decoded);
    return 0;
}

} // namespace pushes
