// Main prices read by an indicator's whole-line pass.
#pragma once

#include "Quorvex/series/KData.h"

namespace technique {

// Main prices as CKData::GetMainPrice gives them, for a pass's loop over bars inside the series
// (no bounds check): the bars' address and the main-data type are held here, since read through
// the series, every flag the loop stores (a byte, which may alias it) made the loop fetch them
// again at every bar.
struct PassMainPrices {
    explicit PassMainPrices(const CKData &kdata) : k(&kdata), bars(kdata.GetData()), type(kdata.GetMainDataType()) {}
    float operator()(int i) const {
        if (type == MAINDATA_OPEN)
            return bars[i].open;
        return type == MAINDATA_AVERAGE ? k->GetMainPrice(i) : bars[i].close;
    }
    const CKData *k;
    const tagKLINEDATA *bars;
    int type;
};

} // namespace technique
