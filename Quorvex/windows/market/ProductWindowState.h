// The own tags of the one-product windows' saved state: the product lock (tag 6) and the product
// code under the window's code tag (100 for the depth windows, 200 quick order, 300 ticker), and
// for the price depth window the tall layout (tag 101). Readers take a blob from the desktop file:
// all of a window's tags whole, or nothing. No Qt.
#pragma once

#include <cstdint>
#include <string_view>

#include "Quorvex/shell/core/WindowStateRecord.h"

class CTagValueStore;

struct ProductWindowState {
    int32_t locked = 0;
    StateProductCode code;
};

// Tag 6 (exactly 4 bytes) and the code tag, or false with `out` untouched.
bool ReadProductWindowState(const CTagValueStore &store, uint32_t codeTag, ProductWindowState &out);
// Tag 6, then the code tag.
void WriteProductWindowState(CTagValueStore &store, uint32_t codeTag, int32_t locked, std::u16string_view code);

// The price depth window: its lock and code (tag 100) and whether it was tall (tag 101, 4 bytes).
struct PriceDepthState {
    ProductWindowState product;
    int32_t tall = 0;
};
bool ReadPriceDepthState(const CTagValueStore &store, PriceDepthState &out);
// Tags 6, 100 and 101 in that order.
void WritePriceDepthState(CTagValueStore &store, int32_t locked, std::u16string_view code, int32_t tall);
