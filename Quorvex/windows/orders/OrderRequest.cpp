/*
 * Fills the identity, product code and condition text of a new-order request, and reads the
 * identity from the data store.
 */
#include "Quorvex/windows/orders/OrderRequest.h"

#include <mutex>

#include "Quorvex/session/TradingDataStore.h"
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

// The three texts are copied under one hold of the store's lock, so they belong together and stay
// valid after it is released.
OrderIdentity CurrentOrderIdentity(const CTradingDataStore &store) {
    std::lock_guard<std::recursive_mutex> lock(store.StoreLock());
    return {std::u16string(platform::fieldView(store.currentAccount)),
            std::u16string(platform::fieldView(store.ownUserId)),
            std::string(platform::fieldView8(store.account.accountCode))};
}

void SetOrderIdentity(tagORDERREQUEST &request, const OrderIdentity &identity) {
    platform::copyField(request.account, identity.account);
    platform::copyField(request.ownUserId, identity.user);
    platform::copyField8(request.accountCode, identity.accountCode);
}

void SetOrderCode(tagORDERREQUEST &request, std::u16string_view code) {
    platform::copyGbkField(request.code, code);
}

void SetOrderCondition(tagORDERREQUEST &request, const tagORDERCONDITION &block) {
    RecordToText(block, request.condition);
}

// The braces zero every other field of the block.
tagORDERCONDITION ConditionLetter(char letter) {
    tagORDERCONDITION block{};
    block.letter = static_cast<uint8_t>(letter);
    return block;
}
