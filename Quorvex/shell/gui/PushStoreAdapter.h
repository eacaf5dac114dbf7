// The data store as the push handlers see it: forwards each call to CTradingDataStore, taking
// the store lock for the few fields the handlers read or set directly.
#pragma once

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/MainFramePushes.h"

// Lets handlers written against IPushStore work on a CTradingDataStore without depending on that
// class. It keeps no state beyond the reference to the store, so whatever a call changes is
// changed in the store itself. Calls run on the caller's thread and return once the store has
// returned; nothing is queued here. Push bodies and codes come in as views, while the account and
// user id go out as strings the caller owns.
class CPushStoreAdapter : public pushes::IPushStore {
public:
    // Only binds the reference and calls nothing on the store.
    explicit CPushStoreAdapter(CTradingDataStore &store) : m_store(store) {}

    bool OrdersLoaded() override;
    void BufferOrderPush(uint32_t kind, pushes::Bytes body) override;
    void ApplyOrderReceived(pushes::Bytes body) override;
    void ApplyTrade(pushes::Bytes body) override;
    void ApplyOrderStatus(pushes::Bytes body) override;
    void SetOrderState(uint32_t state, pushes::Bytes body) override;
    void RefreshOrderRows(pushes::Bytes body) override;
    void UpdateOrderFromPush(pushes::Bytes body) override;
    void UpdateUserFromPush(pushes::Bytes body) override;
    void ApplyAccountControl(pushes::Bytes body) override;
    void SetScrollMessage(std::u16string_view text) override;
    void SetAdminUserValue(std::u16string_view userId, uint32_t value) override;
    void SetAdminGroupValue(std::u16string_view groupId, uint32_t value) override;
    void SetProductState(std::u16string_view code, uint32_t state) override;
    void SwitchToAccount(pushes::Bytes body) override;
    void SwitchToOwnAccount() override;
    void AccountSwitchFailed() override;
    void ApplyBankTransferQuery(pushes::Bytes body) override;
    void ClearBankTransferRows() override;
    void ApplyUserOnlineInfo(pushes::Bytes body) override;
    std::u16string CurrentAccount() override;
    std::u16string OwnUserId() override;
    void SetCreditLimit(double value) override;
    void SetMaxMargin(double value) override;
    void SetTotalCash(double value) override;
    void RecalculateAccount() override;
    void RightsAnswered() override;
    void MarginCheckDirectoryAnswered() override;
    void ApplyQuote(const tagPRODUCTRECORD &record) override;
    void ApplyDepthBook(std::u16string_view code, pushes::Bytes data) override;
    void ApplyMinuteData(std::u16string_view code, pushes::Bytes data, uint32_t count) override;
    void ApplyLongDepthRecord(std::u16string_view code, pushes::Bytes data) override;
    void AddBroadcastMessage(pushes::Bytes data) override;
    // The result must be checked: on false the record has not been filled.
    bool CopyValidProductInfo(std::u16string_view code, tagPRODUCTRECORD &record) override;

private:
    // Not owned; the store has to outlive the adapter.
    CTradingDataStore &m_store;
};
