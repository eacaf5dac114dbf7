// Forwarding of the push handlers' store calls.
#include "Quorvex/shell/gui/PushStoreAdapter.h"

#include <algorithm>
#include <mutex>

#include "platform/core/ByteReader.h"
#include "platform/core/Utf16.h"

using pushes::Bytes;

// Passes each push handler's call straight to the store, turning a Bytes body into a pointer and a
// length. Calls to the store's own methods are made without taking StoreLock here. The methods
// that touch the store's fields themselves, such as the current account, the cash figures and the
// valid-product table, hold StoreLock while they do so. Two methods do more than forward:
// SwitchToAccount first reads the account text out of the body, and CopyValidProductInfo searches
// the table and fills the caller's record.
bool CPushStoreAdapter::OrdersLoaded() {
    // The flag is read through its own load() without StoreLock; any nonzero value counts as
    // loaded.
    return m_store.ordersLoaded.load() != 0;
}

void CPushStoreAdapter::BufferOrderPush(uint32_t kind, Bytes body) {
    m_store.BufferOrderPush(kind, body.data(), body.size());
}

void CPushStoreAdapter::ApplyOrderReceived(Bytes body) {
    m_store.ApplyOrderReceived(body.data(), body.size());
}

void CPushStoreAdapter::ApplyTrade(Bytes body) {
    m_store.ApplyTrade(body.data(), body.size());
}

void CPushStoreAdapter::ApplyOrderStatus(Bytes body) {
    m_store.ApplyOrderStatus(body.data(), body.size());
}

void CPushStoreAdapter::SetOrderState(uint32_t state, Bytes body) {
    m_store.SetOrderState(state, body.data(), body.size());
}

void CPushStoreAdapter::RefreshOrderRows(Bytes body) {
    m_store.RefreshOrderRows(body.data(), body.size());
}

void CPushStoreAdapter::UpdateOrderFromPush(Bytes body) {
    m_store.UpdateOrderFromPush(body.data(), body.size());
}

void CPushStoreAdapter::UpdateUserFromPush(Bytes body) {
    m_store.UpdateUserFromPush(body.data(), body.size());
}

void CPushStoreAdapter::SetAdminUserValue(std::u16string_view userId, uint32_t value) {
    m_store.SetAdminUserValue(userId, value);
}

void CPushStoreAdapter::SetAdminGroupValue(std::u16string_view groupId, uint32_t value) {
    m_store.SetAdminGroupValue(groupId, value);
}

void CPushStoreAdapter::ApplyUserOnlineInfo(Bytes body) {
    m_store.ApplyUserOnlineInfo(body.data(), body.size());
}

void CPushStoreAdapter::ApplyAccountControl(Bytes body) {
    m_store.ApplyAccountControl(body.data(), body.size());
}

void CPushStoreAdapter::SetScrollMessage(std::u16string_view text) {
    m_store.SetScrollMessage(text);
}

void CPushStoreAdapter::SetProductState(std::u16string_view code, uint32_t state) {
    m_store.SetProductState(code, state);
}

void CPushStoreAdapter::SwitchToAccount(Bytes body) {
    // The session hands over the account field of the switch request (50 UTF-16 units).
    std::u16string account;
    // The length is in UTF-16 units, so the body size is halved and an odd last byte is ignored:
    // 100 bytes or more ask for 50 units, 7 bytes ask for 3. If the read fails or gives an empty
    // account, the store is not called and no switch starts.
    platform::ByteReader reader(body.data(), body.size());
    if (reader.text16(account, std::min<size_t>(50, body.size() / 2)) && !account.empty())
        m_store.SwitchToAccount(account);
}

void CPushStoreAdapter::SwitchToOwnAccount() {
    m_store.SwitchToOwnAccount();
}

void CPushStoreAdapter::AccountSwitchFailed() {
    m_store.AccountSwitchFailed();
}

void CPushStoreAdapter::ApplyBankTransferQuery(Bytes body) {
    m_store.ApplyBankTransferQuery(body.data(), body.size());
}

void CPushStoreAdapter::ClearBankTransferRows() {
    m_store.ClearBankTransferRows();
}

std::u16string CPushStoreAdapter::CurrentAccount() {
    // The lock outlives the building of the returned string, so the caller gets its own copy and
    // not a view of a field that may change once the lock is released.
    std::lock_guard lock(m_store.StoreLock());
    return std::u16string(platform::fieldView(m_store.currentAccount));
}

std::u16string CPushStoreAdapter::OwnUserId() {
    std::lock_guard lock(m_store.StoreLock());
    return std::u16string(platform::fieldView(m_store.ownUserId));
}

// Changes this one field only. Nothing is recalculated here: RecalculateAccount is a separate
// call, so a handler can set several figures first and recalculate once.
void CPushStoreAdapter::SetCreditLimit(double value) {
    std::lock_guard lock(m_store.StoreLock());
    m_store.account.creditLimit = value;
}

void CPushStoreAdapter::SetMaxMargin(double value) {
    std::lock_guard lock(m_store.StoreLock());
    m_store.account.maxMargin = value;
}

void CPushStoreAdapter::SetTotalCash(double value) {
    std::lock_guard lock(m_store.StoreLock());
    m_store.account.totalCash = value;
}

void CPushStoreAdapter::RecalculateAccount() {
    m_store.RecalculateAccount();
}

void CPushStoreAdapter::ApplyQuote(const tagPRODUCTRECORD &record) {
    m_store.ApplyQuote(record);
}

void CPushStoreAdapter::ApplyDepthBook(std::u16string_view code, Bytes data) {
    m_store.ApplyDepthBook(code, data.data(), data.size());
}

void CPushStoreAdapter::ApplyLongDepthRecord(std::u16string_view code, Bytes data) {
    m_store.ApplyLongDepthRecord(code, data.data(), data.size());
}

void CPushStoreAdapter::RightsAnswered() {
    m_store.RightsAnswered();
}

void CPushStoreAdapter::MarginCheckDirectoryAnswered() {
    m_store.MarginCheckDirectoryAnswered();
}

void CPushStoreAdapter::ApplyMinuteData(std::u16string_view code, Bytes data, uint32_t count) {
    m_store.ApplyMinuteData(code, data.data(), data.size(), count);
}

void CPushStoreAdapter::AddBroadcastMessage(Bytes data) {
    m_store.AddBroadcastMessage(data.data(), data.size());
}

// Fills the record from the first table row whose code matches exactly. Only the first
// validProductCount rows are searched. Without a match it returns false and leaves the record as
// it was; with one, just the fields assigned below change, and the record's other fields keep the
// caller's values.
bool CPushStoreAdapter::CopyValidProductInfo(std::u16string_view code, tagPRODUCTRECORD &record) {
    // Held through both search and copy, so the count, the matched row and the copied fields
    // belong together.
    std::lock_guard lock(m_store.StoreLock());
    for (uint32_t i = 0; i < m_store.validProductCount; ++i) {
        const tagVALIDPRODUCT &entry = m_store.validProducts[i];
        if (platform::fieldView(entry.code) != code)
            continue;
        platform::copyField(record.nameSimplified, platform::fieldView(entry.nameSimplified));
        platform::copyField(record.nameTraditional, platform::fieldView(entry.nameTraditional));
        platform::copyField(record.nameEnglish, platform::fieldView(entry.nameEnglish));
        platform::copyField(record.market, platform::fieldView(entry.market));
        platform::copyField(record.expiry, platform::fieldView(entry.expiry));
        record.lotSize = entry.lotSize;
        record.contractValue = entry.contractValue;
        record.strike = entry.strike;
        record.optionType = entry.optionType;
        record.tradingState = entry.tradingState;
        return true;
    }
    return false;
}
