// A K-line bar of a test fixture: key and prices, everything else zero.
#pragma once

#include "Quorvex/series/KLineData.h"

namespace charttest {

inline tagKLINEDATA bar(float open, float high, float low, float close, uint32_t key = 100) {
    tagKLINEDATA b{};
    b.key = key;
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    return b;
}

} // namespace charttest
