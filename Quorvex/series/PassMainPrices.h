// Main prices read by an indicator's whole-line pass.
#pragma once

#include "Quorvex/series/KData.h"

namespace technique {

// Main prices as CKData::GetMainPrice gives them, for a pass's loop over bars inside the series
// (no bounds check): the bars' address and the main-data type are held here, since read through
// the series, every flag the loop stores (a byte, which may alias it) made the loop fetch them
// again at every bar.
struct PassMainPrices {
    explicit PassMainPrices(const CKData *kdata)
        : k(kdata), bars(kdata ? kdata->GetData() : nullptr), type(kdata ? kdata->GetMainDataType() : MAINDATA_CLOSE),
          count(kdata ? kdata->GetSize() : 0) {}
    explicit PassMainPrices(const CKData &kdata) : PassMainPrices(&kdata) {}
    // Always inline: a call per price, where a caller has several, cost more than the read.
    [[gnu::always_inline]] float operator()(int i) const {
        if (type == MAINDATA_OPEN)
            return bars[i].open;
        return type == MAINDATA_AVERAGE ? k->GetMainPrice(i) : bars[i].close;
    }
    // 0 outside the series, as CKData::GetMainPrice.
    [[gnu::always_inline]] float orZero(int i) const { return i >= 0 && i < count ? (*this)(i) : 0; }
    // The prices of bars from..last (inside the series) into out[0..last - from].
    void copy(int from, int last, double *out) const {
        for (int j = from; j <= last; ++j)
            out[j - from] = (*this)(j);
    }
    const CKData *k;
    const tagKLINEDATA *bars;
    int type;
    int count;
};

} // namespace technique
