// Forwards the session's store calls to the trading data store.
#include "Quorvex/session/SessionStoreAdapter.h"

#include "platform/core/Utf16.h"

#include <mutex>

namespace store {

namespace {

// Adapts the session's store interface to the trading data store, holding no data of its own
// beyond the store it forwards to. Text and byte spans go down as pointer and size, and the
// store's integer results come back as bool. Where the adapter touches store fields or records
// itself, it holds the store's lock for the whole access and returns copies, so callers keep no
// reference into the store; the other calls are forwarded without taking the lock here.
template <size_t N> std::u16string lockedText(CTradingDataStore &s, const char16_t (&field)[N]) {
    std::lock_guard<std::recursive_mutex> guard(s.StoreLock());
    return std::u16string(platform::fieldView(field));
}

} // namespace

std::u16string SessionStoreAdapter::ownUserId() {
    return lockedText(store_, store_.ownUserId);
}
std::u16string SessionStoreAdapter::currentAccount() {
    return lockedText(store_, store_.currentAccount);
}
std::u16string SessionStoreAdapter::marginCheckGroup() {
    return lockedText(store_, store_.marginCheckGroup);
}

// The lock is not held between this count and later GetUserOfGroup calls, so a caller looping over
// the indexes can't assume that the group stays unchanged.
uint32_t SessionStoreAdapter::CountUsersOfGroup(std::u16string_view group) {
    return store_.CountUsersOfGroup(group);
}
std::u16string SessionStoreAdapter::GetUserOfGroup(std::u16string_view group, uint32_t index) {
    // The lock covers both the lookup and the copy, because the pointer refers to the store's own
    // record. The mutex is recursive, so a store method that locks it again on this thread does
    // not deadlock.
    std::lock_guard<std::recursive_mutex> guard(store_.StoreLock());
    const tagADMINUSER *user = store_.GetUserOfGroup(group, index);
    // No such user gives an empty string, which a caller can't tell from a user whose id field is
    // empty.
    return user ? std::u16string(platform::fieldView(user->userId)) : std::u16string();
}

void SessionStoreAdapter::SetLoginNotice(std::string_view notice8) {
    // This writes the store's field directly instead of through a store method, so the lock has to
    // be taken here.
    std::lock_guard<std::recursive_mutex> guard(store_.StoreLock());
    platform::copyField8(store_.loginNotice, notice8);
}

// Only a store result of exactly 1 counts as success; any other value becomes false, as in the
// appliers below.
bool SessionStoreAdapter::ApplyUserInfo(session::ByteSpan info) {
    return store_.ApplyUserInfo(info.data(), info.size()) == 1;
}
bool SessionStoreAdapter::ApplyValidProducts(session::ByteSpan entries, uint32_t count) {
    return store_.ApplyValidProducts(entries.data(), entries.size(), count) == 1;
}
bool SessionStoreAdapter::ApplyProductGroups(std::u16string_view market, uint32_t count, session::ByteSpan names) {
    return store_.ApplyProductGroups(market, count, names.data(), names.size()) == 1;
}
bool SessionStoreAdapter::ApplyGroupProducts(std::u16string_view group, uint32_t count, session::ByteSpan codes) {
    return store_.ApplyGroupProducts(group, count, codes.data(), codes.size()) == 1;
}
bool SessionStoreAdapter::ApplyReqexParams(session::ByteSpan body) {
    return store_.ApplyReqexParams(body.data(), body.size()) == 1;
}
bool SessionStoreAdapter::ApplyAccountingInfo(session::ByteSpan info) {
    return store_.ApplyAccountingInfo(info.data(), info.size()) == 1;
}
bool SessionStoreAdapter::ApplyRightsA(session::ByteSpan names, uint32_t count) {
    return store_.ApplyRightsA(names.data(), names.size(), count) == 1;
}
bool SessionStoreAdapter::ApplyRightsB(session::ByteSpan names, uint32_t count) {
    return store_.ApplyRightsB(names.data(), names.size(), count) == 1;
}
bool SessionStoreAdapter::ApplyUserBanks(session::ByteSpan entries, uint32_t count) {
    return store_.ApplyUserBanks(entries.data(), entries.size(), count) == 1;
}
bool SessionStoreAdapter::ApplyAccountRefresh(session::ByteSpan body) {
    return store_.ApplyAccountRefresh(body.data(), body.size()) == 1;
}

bool SessionStoreAdapter::ApplyAdminDirectory(std::u16string_view group, uint32_t count, session::ByteSpan entries) {
    return store_.ApplyAdminDirectory(group, count, entries.data(), entries.size()) == 1;
}
// The store's outcome, if it has one, is not passed on, so the caller can't learn of a failure
// here.
void SessionStoreAdapter::ApplyAdminGroups(std::u16string_view name, std::u16string_view description) {
    store_.ApplyAdminGroups(name, description);
}
bool SessionStoreAdapter::ApplyAdminUserInfo(session::ByteSpan body) {
    return store_.ApplyAdminUserInfo(body.data(), body.size()) == 1;
}

bool SessionStoreAdapter::ApplyStatementText(session::ByteSpan record) {
    return store_.ApplyStatementText(record.data(), record.size()) == 1;
}

bool SessionStoreAdapter::ApplyOrderParts(session::ByteSpan list) {
    return store_.ApplyOrderParts(list.data(), list.size()) == 1;
}

void SessionStoreAdapter::Clear() {
    store_.Clear();
}

} // namespace store
