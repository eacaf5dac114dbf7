// The account, rights, statement, bank, password, administrator, margin-check and message
// requests. Each builds its record from its arguments and what the data store holds, then runs
// the request procedure; the blocking ones must not run on the GUI thread.
#include "Quorvex/session/TradeSession.h"

#include "Quorvex/session/RequestBodies.h"

namespace requests = session::requests;
using session::RequestWait;

// Without a store the result is an empty text, not an error. It is returned by value, and as a
// temporary argument it lives until the whole send expression ends, so the builders can take it as
// a view.
std::u16string CTradeSession::OwnUserId() const {
    session::ISessionStore *store = Store();
    return store ? store->ownUserId() : std::u16string();
}

std::u16string CTradeSession::CurrentAccount() const {
    session::ISessionStore *store = Store();
    return store ? store->currentAccount() : std::u16string();
}

// --- account and user information ---

int CTradeSession::GetUserInfo() {
    // Waits for the reply and returns the result its waiter was completed with, or 0 when the
    // request was not sent or not answered in time. RequestUserInfo sends the same record without
    // waiting, so its 1 says merely that the frame was handed over.
    return SendRequest(requests::userInfo(UserId()), RequestWait::GetUserInfo);
}

int CTradeSession::RequestUserInfo() {
    return SendRequest(requests::userInfo(UserId()), RequestWait::None);
}

int CTradeSession::GetUserAccountingInfo(std::u16string_view userId) {
    return SendRequest(requests::accountingInfo(userId), RequestWait::GetUserAccountingInfo);
}

int CTradeSession::RequestAccountRefresh() {
    return SendRequest(requests::accountRefresh(CurrentAccount(), OwnUserId()), RequestWait::None);
}

int CTradeSession::RequestViewUserAccount(std::u16string_view userId) {
    return SendRequest(requests::viewUserAccount(OwnUserId(), userId), RequestWait::None);
}

int CTradeSession::RequestLeaveUserAccount() {
    return SendRequest(requests::leaveUserAccount(OwnUserId()), RequestWait::None);
}

// --- rights and parameters ---

int CTradeSession::GetRights() {
    return SendRequest(requests::rights(UserId()), RequestWait::GetRights);
}

// This one waits as well, in the same slot as GetRights, but for an id the caller chooses.
int CTradeSession::RequestRights(std::u16string_view userOrGroupId) {
    return SendRequest(requests::rights(userOrGroupId), RequestWait::GetRights);
}

int CTradeSession::GetReqexParams() {
    return SendRequest(requests::reqexParams(UserId()), RequestWait::GetReqexParams);
}

int CTradeSession::GetOrders(std::u16string_view secondUserId) {
    const std::u16string account = Account();
    // The buffer must be in place before the request leaves, since parts of the list can arrive
    // while SendRequest is still waiting.
    StartPartBuffer(orderList_, account);
    int result = SendRequest(requests::orders(account, secondUserId), RequestWait::GetOrders);
    std::vector<uint8_t> list;
    bool present = false;
    {
        // The list is ours now; a late part finds no buffer and fails.
        std::lock_guard lock(partsLock_);
        // The list is taken and dropped whatever the result, so a failed or timed-out request
        // leaves nothing half filled behind. Moving it out also lets the store work on it after
        // partsLock_ is released.
        present = orderList_.present;
        list = std::move(orderList_.data);
        orderList_.drop();
    }
    if (result == 1) {
        session::ISessionStore *store = Store();
        // A good reply is not enough: the buffer must still have been present and the store must
        // accept the list. A result other than 1 is passed on unchanged.
        result = present && store && store->ApplyOrderParts(list) ? 1 : 0;
    }
    return result;
}

int CTradeSession::GetUserBank() {
    return SendRequest(requests::userBank(UserId()), RequestWait::GetUserBank);
}

// --- settlement statement ---

int CTradeSession::RequestStatement(std::u16string_view userId, uint32_t firstDate, uint32_t lastDate) {
    StartPartBuffer(statement_, userId);
    // The route of REQ_STATEMENT keeps no pending entry, so this waiter is reached through the
    // Statement slot and not by a sequence lookup. Any result but 1 discards the parts received so
    // far.
    if (SendRequest(requests::statement(userId, firstDate, lastDate), RequestWait::Statement) != 1) {
        ResetPartBuffer(statement_);
        return 0;
    }
    // The store works on a copy taken under the lock. On success the buffer itself is kept, unlike
    // the order list, so StatementBuffer can still return the text later.
    const std::vector<uint8_t> text = StatementBuffer();
    session::ISessionStore *store = Store();
    return store && store->ApplyStatementText(text) ? 1 : 0;
}

std::vector<uint8_t> CTradeSession::StatementBuffer() const {
    std::lock_guard lock(partsLock_);
    return statement_.data;
}

int CTradeSession::ConfirmStatement() {
    return SendRequest(requests::statementConfirm(UserId()), RequestWait::None);
}

// --- password ---

int CTradeSession::ChangePassWord(std::u16string_view oldPassword, std::u16string_view newPassword) {
    // A 0 also stands for a time-out or a request that could not be sent, so it does not prove
    // that the old password is still in force.
    return SendRequest(requests::changePassword(UserId(), oldPassword, newPassword), RequestWait::ChangePassWord);
}

// --- bank ---

// The money requests are awaited: a refusal or no answer in time is reported to the user.

int CTradeSession::QueryBankTransfer(uint32_t firstDate, uint32_t lastDate) {
    // Returns 1 once the frame is handed over, before any answer. The empty key has no effect:
    // this route is a pending one, and for those Transmit registers the sequence number with an
    // empty key.
    return SendAwaitedRequest(requests::bankTransferQuery(CurrentAccount(), firstDate, lastDate), {});
}

int CTradeSession::BankTransfer(std::u16string_view bankCode, std::u16string_view fundPassword,
                                std::u16string_view bankPassword, double amount) {
    // A result of 1 means sent, not carried out. Each call builds a new record with its own
    // sequence number, so repeating it sends a second transfer.
    return SendAwaitedRequest(
        requests::bankTransfer(CurrentAccount(), OwnUserId(), bankCode, fundPassword, bankPassword, amount), {});
}

// --- administrator and margin check ---

int CTradeSession::RequestAdminDirectory(std::u16string_view groupId) {
    return SendRequest(requests::adminDirectory(groupId), RequestWait::None);
}

int CTradeSession::RequestAdminGroupUsers(std::u16string_view groupId) {
    return SendRequest(requests::adminGroupUsers(groupId), RequestWait::None);
}

int CTradeSession::RequestMarginCheckDir(std::u16string_view groupId) {
    return SendRequest(requests::marginCheckDir(groupId), RequestWait::None);
}

namespace {
// The store's order is kept and becomes the order of the entries in the margin-check record.
std::vector<std::u16string> usersOfGroup(session::ISessionStore &store, std::u16string_view group) {
    std::vector<std::u16string> users;
    const uint32_t count = store.CountUsersOfGroup(group);
    for (uint32_t i = 0; i < count; ++i)
        users.push_back(store.GetUserOfGroup(group, i));
    return users;
}
} // namespace

int CTradeSession::RequestMarginCheckUsers() {
    session::ISessionStore *store = Store();
    if (!store)
        return 0;
    const std::vector<std::u16string> users = usersOfGroup(*store, store->marginCheckGroup());
    if (users.empty())
        return 0;
    return SendRequest(requests::marginCheckUsers(store->ownUserId(), users, store->currentAccount()),
                       RequestWait::None);
}

int CTradeSession::RequestMarginCheckSelf() {
    return SendRequest(requests::marginCheckSelf(OwnUserId()), RequestWait::None);
}

int CTradeSession::GetAdminUserInfo() {
    session::ISessionStore *store = Store();
    if (!store)
        return 0;
    const std::vector<std::u16string> users = usersOfGroup(*store, store->marginCheckGroup());
    if (users.empty())
        return 0;
    for (const std::u16string &user : users) {
        // Each request is sent once the previous one was answered (or timed out); only a
        // request that cannot be sent stops the walk.
        bool sent = false;
        // SendRequest returns 0 for a time-out as well as for a failed send, so sent decides.
        // Silent users add up: four of them hold the caller for four full time-outs.
        SendRequest(requests::adminUserInfo(user), RequestWait::Admin, std::nullopt, &sent);
        if (!sent)
            return 0;
    }
    return 1;
}

int CTradeSession::GetAdminUserOnlineInfo() {
    session::ISessionStore *store = Store();
    if (!store)
        return 0;
    // The call waits for the reply but reports just whether the request went out, so it returns 1
    // after a time-out too.
    bool sent = false;
    SendRequest(requests::adminUserOnline(store->marginCheckGroup()), RequestWait::Admin, std::nullopt, &sent);
    return sent ? 1 : 0;
}

int CTradeSession::SetAccountControl(std::u16string_view userId, uint32_t usageLevel) {
    return SendAwaitedRequest(requests::accountControl(userId, OwnUserId(), usageLevel), {});
}

int CTradeSession::SetAccountLimit(std::u16string_view description, std::u16string_view currency, uint32_t limitKind,
                                   double amount) {
    return SendAwaitedRequest(
        requests::accountLimit(CurrentAccount(), OwnUserId(), description, currency, limitKind, amount), {});
}

// The broker sends no reply to a kick-out, so there is nothing to await.
int CTradeSession::KickUser(std::u16string_view userId) {
    return SendRequest(requests::kickUser(userId, OwnUserId()), RequestWait::None);
}

// The builder cuts text over kAdminMessageMaxChars without telling the caller. The route expects
// no reply, so 1 means no more than handed over.
int CTradeSession::SendAdminMessage(std::u16string_view recipient, std::u16string_view text) {
    return SendRequest(requests::adminMessage(recipient, OwnUserId(), text), RequestWait::None);
}

int CTradeSession::SendShortMessage(std::u16string_view phone, std::u16string_view text) {
    return SendRequest(requests::shortMessage(phone, text), RequestWait::None);
}
