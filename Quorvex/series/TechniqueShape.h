// Small pieces every indicator file uses: writing a reason, returning a signal with its reason,
// and the cache-compute-store shape of a one-line computing operation.
#pragma once

#include "Quorvex/series/Technique.h"

namespace technique {

constexpr double kTiny = 0.0001;

inline void setReason(int *reason, int value) {
    if (reason)
        *reason = value;
}

inline SignalIntensity give(int *reason, int why, SignalIntensity s) {
    setReason(reason, why);
    return s;
}

// Answers bar i from cache line 1, else runs `body` (which fills the value and says whether the
// bar has one) and stores its result. The caller has already checked the series and the bar.
template <typename Body> int cachedLine(CTechnique &t, double *value, int i, Body body) {
    double v = 0;
    double *out = value ? value : &v;
    if (t.LoadFromCache(i, out))
        return 1;
    double computed = 0;
    if (!body(computed))
        return 0;
    *out = computed;
    t.StoreToCache(i, out);
    return 1;
}

} // namespace technique
