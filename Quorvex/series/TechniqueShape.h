// Small pieces every indicator file uses: writing a reason, returning a signal with its reason,
// the cache-compute-store shape of a one-line computing operation, and the bases of the
// indicators whose parameters are a day count (and an average) with a buy/sell pair.
#pragma once

#include "Quorvex/series/Technique.h"
#include "Quorvex/series/TechniqueRoutines.h"

namespace technique {

constexpr double kTiny = 0.0001;

inline void setReason(int *reason, int value) {
    if (reason)
        *reason = value;
}

inline bool intensitiesValid(int buy, int sell) {
    return intensityValid(buy) && intensityValid(sell);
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

// One day count and a buy/sell pair: their defaults and their range check.
template <int DefaultDays> class PeriodTechnique : public CTechnique {
public:
    PeriodTechnique() = default;
    explicit PeriodTechnique(CKData *kdata) : CTechnique(kdata) {}
    void LoadDefaultParams() override {
        days = DefaultDays;
        buyIntensity = kDefaultBuy;
        sellIntensity = kDefaultSell;
    }
    int ParamsInRange() override { return daysValid(days) && intensitiesValid(buyIntensity, sellIntensity); }

    int days = DefaultDays;
    int buyIntensity = kDefaultBuy;
    int sellIntensity = kDefaultSell;
};

// The same with the value's average over `maDays` bars as the second line of Compute2.
template <int DefaultDays, int DefaultMaDays> class AveragedPeriodTechnique : public PeriodTechnique<DefaultDays> {
    using Base = PeriodTechnique<DefaultDays>;

public:
    AveragedPeriodTechnique() = default;
    explicit AveragedPeriodTechnique(CKData *kdata) : Base(kdata) {}
    void LoadDefaultParams() override {
        Base::LoadDefaultParams();
        maDays = DefaultMaDays;
    }
    int ParamsInRange() override { return Base::ParamsInRange() && daysValid(maDays); }
    int Compute2(double *value, double *average, int i, int usePrevious) override {
        if (!this->ParamsInRange())
            this->LoadDefaultParams();
        return this->ComputeWithAverage(value, average, i, usePrevious, maDays);
    }
    int ValueRange(int first, int last, double *low, double *high) override {
        return LineRange2(this, first, last, low, high);
    }

    int maDays = DefaultMaDays;
};

} // namespace technique
