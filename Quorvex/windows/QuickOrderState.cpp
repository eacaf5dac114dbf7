/*
 * Stores the lock flag and product code as two tagged values and reads them back; the caller's
 * state is replaced only when both reads succeed.
 */
#include "Quorvex/windows/QuickOrderState.h"

#include "Quorvex/shell/TagValueStore.h"

bool ReadQuickOrderState(const CTagValueStore &store, QuickOrderState &out) {
    QuickOrderState state;
    if (!FindExact(store, WST_PRODUCT_LOCK, state.locked) ||
        !ReadStateProductCode(store, WST_ORDER_PRODUCT_CODE, state.code))
        return false;
    out = state;
    return true;
}

void WriteQuickOrderState(CTagValueStore &store, int32_t locked, std::u16string_view code) {
    store.Add(WST_PRODUCT_LOCK, &locked, sizeof locked);
    WriteStateProductCode(store, WST_ORDER_PRODUCT_CODE, code);
}
