/*
 * Stores and loads the lock and product code through the shared product-window helpers under this
 * window's code tag, reading into a local so a failure changes nothing in `out`.
 */
#include "Quorvex/windows/orders/QuickOrderState.h"

#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/windows/market/ProductWindowState.h"

bool ReadQuickOrderState(const CTagValueStore &store, QuickOrderState &out) {
    ProductWindowState state;
    if (!ReadProductWindowState(store, WST_ORDER_PRODUCT_CODE, state))
        return false;
    out.locked = state.locked;
    out.code = state.code;
    return true;
}

void WriteQuickOrderState(CTagValueStore &store, int32_t locked, std::u16string_view code) {
    WriteProductWindowState(store, WST_ORDER_PRODUCT_CODE, locked, code);
}
