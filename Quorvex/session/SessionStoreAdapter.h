// The data store as the trading session sees it: ISessionStore calls forwarded to
// CTradingDataStore.
#pragma once

#include "Quorvex/session/SessionInterfaces.h"
#include "Quorvex/session/TradingDataStore.h"

namespace store {

// Gives the session its ISessionStore on top of a CTradingDataStore. The adapter's only member is
// a reference to that store, so the account, the lists and everything applied live there and not
// here. The bool appliers report through their result whether the bytes were taken, while
// SetLoginNotice, ApplyAdminGroups and Clear have no result to check.
class SessionStoreAdapter : public session::ISessionStore {
public:
    // Explicit, so a store does not silently turn into an adapter where an ISessionStore is
    // expected. The reference cannot be null or be pointed at another store later.
    explicit SessionStoreAdapter(CTradingDataStore &store) : store_(store) {}

    std::u16string ownUserId() override;
    std::u16string currentAccount() override;
    std::u16string marginCheckGroup() override;
    uint32_t CountUsersOfGroup(std::u16string_view group) override;
    std::u16string GetUserOfGroup(std::u16string_view group, uint32_t index) override;
    void SetLoginNotice(std::string_view notice8) override;

    bool ApplyUserInfo(session::ByteSpan info) override;
    bool ApplyValidProducts(session::ByteSpan entries, uint32_t count) override;
    bool ApplyProductGroups(std::u16string_view market, uint32_t count, session::ByteSpan names) override;
    bool ApplyGroupProducts(std::u16string_view group, uint32_t count, session::ByteSpan codes) override;
    bool ApplyReqexParams(session::ByteSpan body) override;
    bool ApplyAccountingInfo(session::ByteSpan info) override;
    bool ApplyRightsA(session::ByteSpan names, uint32_t count) override;
    bool ApplyRightsB(session::ByteSpan names, uint32_t count) override;
    bool ApplyUserBanks(session::ByteSpan entries, uint32_t count) override;
    bool ApplyAccountRefresh(session::ByteSpan body) override;
    bool ApplyAdminDirectory(std::u16string_view group, uint32_t count, session::ByteSpan entries) override;
    void ApplyAdminGroups(std::u16string_view name, std::u16string_view description) override;
    bool ApplyAdminUserInfo(session::ByteSpan body) override;
    bool ApplyOrderParts(session::ByteSpan list) override;
    bool ApplyStatementText(session::ByteSpan text) override;
    void Clear() override;

private:
    // Not owned: the store has to outlive the adapter.
    CTradingDataStore &store_;
};

} // namespace store
