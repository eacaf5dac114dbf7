/*
 * Maps the lock, product code and tall flag of a market window to and from tagged values in a
 * store. The price depth pair is built on the product pair and adds one tag, so a change to the
 * shared part reaches both.
 */
#include "Quorvex/windows/market/ProductWindowState.h"

#include "Quorvex/shell/core/TagValueStore.h"

bool ReadProductWindowState(const CTagValueStore &store, uint32_t codeTag, ProductWindowState &out) {
    ProductWindowState state;
    if (!FindExact(store, WST_PRODUCT_LOCK, state.locked) || !ReadStateProductCode(store, codeTag, state.code))
        return false;
    out = state;
    return true;
}

void WriteProductWindowState(CTagValueStore &store, uint32_t codeTag, int32_t locked, std::u16string_view code) {
    store.Add(WST_PRODUCT_LOCK, &locked, sizeof locked);
    WriteStateProductCode(store, codeTag, code);
}

bool ReadPriceDepthState(const CTagValueStore &store, PriceDepthState &out) {
    PriceDepthState state;
    // A store with tags 6 and 100 but no 101 fails here, and the product already read stays in the
    // local state.
    if (!ReadProductWindowState(store, WST_PRODUCT_CODE, state.product) ||
        !FindExact(store, WST_VIEW_OPTION, state.tall))
        return false;
    out = state;
    return true;
}

void WritePriceDepthState(CTagValueStore &store, int32_t locked, std::u16string_view code, int32_t tall) {
    WriteProductWindowState(store, WST_PRODUCT_CODE, locked, code);
    store.Add(WST_VIEW_OPTION, &tall, sizeof tall);
}
