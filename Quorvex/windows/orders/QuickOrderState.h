// The quick order window's own tags of its window state: the product lock (tag 6) and the
// product code (tag 200). No Qt.
#pragma once

#include <cstdint>
#include <string_view>

#include "Quorvex/shell/core/WindowStateRecord.h"

class CTagValueStore;

struct QuickOrderState {
    int32_t locked = 0;
    StateProductCode code;
};

// Both tags whole, or false with `out` untouched.
bool ReadQuickOrderState(const CTagValueStore &store, QuickOrderState &out);
void WriteQuickOrderState(CTagValueStore &store, int32_t locked, std::u16string_view code);
