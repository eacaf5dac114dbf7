// The main frame's push handlers: what each push record the session decoded (a cast, book data,
// a server error; Quorvex/session/PushRecords.h) does to the data store (whose changes tell the
// windows) and the user. They run on the GUI thread while the dispatcher waits, and reach
// everything through the small interfaces below, so tests drive them with recording stand-ins.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Quorvex/session/ProtocolTypes.h"
#include "Quorvex/session/PushRecords.h"
#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/shell/gui/TextFormat.h"

namespace pushes {

using Bytes = std::span<const uint8_t>;

// The data store as the handlers change it.
class IPushStore {
public:
    virtual ~IPushStore() = default;
    virtual bool OrdersLoaded() = 0;
    virtual void BufferOrderPush(uint32_t kind, Bytes body) = 0;
    virtual void ApplyOrderReceived(Bytes body) = 0;
    virtual void ApplyTrade(Bytes body) = 0;
    virtual void ApplyOrderStatus(Bytes body) = 0;
    virtual void SetOrderState(uint32_t state, Bytes body) = 0;
    virtual void RefreshOrderRows(Bytes body) = 0;
    virtual void UpdateOrderFromPush(Bytes body) = 0;
    virtual void UpdateUserFromPush(Bytes body) = 0;
    virtual void ApplyAccountControl(Bytes body) = 0;
    virtual void SetScrollMessage(std::u16string_view text) = 0;
    virtual void SetAdminUserValue(std::u16string_view userId, uint32_t value) = 0;
    virtual void SetAdminGroupValue(std::u16string_view groupId, uint32_t value) = 0;
    virtual void SetProductState(std::u16string_view code, uint32_t state) = 0;
    virtual void SwitchToAccount(Bytes body) = 0;
    virtual void SwitchToOwnAccount() = 0;
    virtual void AccountSwitchFailed() = 0;
    virtual void ApplyBankTransferQuery(Bytes body) = 0;
    virtual void ClearBankTransferRows() = 0;
    virtual void ApplyUserOnlineInfo(Bytes body) = 0;
    virtual std::u16string CurrentAccount() = 0;
    virtual std::u16string OwnUserId() = 0;
    // Account-block figures by the cash push's selector.
    virtual void SetCreditLimit(double value) = 0;
    virtual void SetMaxMargin(double value) = 0;
    virtual void SetTotalCash(double value) = 0;
    // Recalculates and tells the balance's windows.
    virtual void RecalculateAccount() = 0;
    // Replies that windows act on whatever they brought.
    virtual void RightsAnswered() = 0;
    virtual void MarginCheckDirectoryAnswered() = 0;
    virtual void ApplyQuote(const tagPRODUCTRECORD &record) = 0;
    virtual void ApplyDepthBook(std::u16string_view code, Bytes data) = 0;
    virtual void ApplyMinuteData(std::u16string_view code, Bytes data, uint32_t count) = 0;
    virtual void ApplyLongDepthRecord(std::u16string_view code, Bytes data) = 0;
    virtual void AddBroadcastMessage(Bytes data) = 0;
    // The valid-product entry's names and contract fields into `record` (exact code match);
    // false, leaving the record as it is, when the code is not in the table.
    virtual bool CopyValidProductInfo(std::u16string_view code, tagPRODUCTRECORD &record) = 0;
};

// The main frame, the session and the user: boxes, notices, log-out, texts.
class IPushFrame {
public:
    virtual ~IPushFrame() = default;
    // A module text by string id (empty when missing).
    virtual std::u16string LoadText(uint32_t stringId) = 0;
    // A box with OK; the text is shown as plain text.
    virtual void MessageBox(const std::u16string &text) = 0;
    virtual void OnLogout() = 0;
    // The deferred close: CloseSessionNow, then the close-requested flag is cleared.
    virtual void CloseSessionNow() = 0;
    virtual void ShowTradeNotice(Bytes body, int mode) = 0;
    virtual void ShowErrorPopup(Bytes body) = 0;
    // The broker answered a request of this type that a window may be waiting on: done or not.
    virtual void RequestAnswered(uint16_t type, bool done) = 0;
};

// Everything a handler reaches. Windows learn of the store's changes from the store itself.
struct PushContext {
    IPushStore &store;
    IPushFrame &frame;
};

// What a decoded push, passed-on reply or server error does.
void Apply(PushContext &ctx, const session::PushRecord &record);

// "WM_REG_CAST" posted within the shell (the store's forced log-out): the cast kind with its
// record, decoded and applied. Returns 0.
int OnCast(PushContext &ctx, uint32_t castKind, Bytes record);

// The texts of the money results, for the handlers and their tests.
struct MoneyMessage {
    bool show = false;
    std::u16string text;
};
// Cast 23 (the message only; the cash change is made by the handler).
MoneyMessage FundTransferMessage(IPushFrame &frame, uint32_t code, double amount, std::u16string_view notice,
                                 bool ownUser);
// Reply 0x8415.
MoneyMessage BankTransferMessage(IPushFrame &frame, uint32_t code, double amount);

} // namespace pushes
