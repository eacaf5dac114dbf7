// Small pieces every indicator file uses: writing a reason, returning a signal with its reason,
// the cache-compute-store shape of a one-line computing operation, and the bases of the
// indicators whose parameters are a buy/sell pair, a day count, and an average of the value.
#pragma once

#include <bit>
#include <cstdint>

#include "Quorvex/series/Technique.h"
#include "Quorvex/series/TechniqueRoutines.h"

namespace technique {

constexpr double kTiny = 0.0001;

// std::max(x, 0.0) without a branch (x where !(x < 0), else +0; -0 and NaN kept): whether a bar's
// move is up or down is a coin toss, and a mispredicted branch for each cost more than the term.
inline double atLeastZero(double x) {
    const uint64_t keep = x < 0.0 ? 0 : ~uint64_t{0};
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & keep);
}
// x where x > 0, else +0 (so -0 and NaN give +0), without a branch for the same reason.
inline double positivePart(double x) {
    const uint64_t keep = x > 0.0 ? ~uint64_t{0} : 0;
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & keep);
}
// Bars over which a value zone is usually measured.
constexpr int kZoneBars = 120;

inline void setReason(int *reason, int value) {
    if (reason)
        *reason = value;
}

// Low 0 and high 100 for any range; always 1.
inline int fixedPercentRange(double *low, double *high) {
    if (low)
        *low = 0;
    if (high)
        *high = 100;
    return 1;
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

// Line 1 of a class whose value is a function of the bar, Derived::barValue(i, out): the computing
// call answers from the cache or computes and stores, and a pass fills the line in one loop.
template <typename Derived, typename Base> class BarValueLine : public Base {
public:
    using Base::Base;
    int Compute1(double *value, int i, int) override {
        return this->BeginCompute(i) &&
               cachedLine(*this, value, i, [&](double &out) { return self().barValue(i, out); });
    }
    int FillValueLine(int first, int last) override {
        return this->FillLine(first, last, [this](int i, double &out) { return self().barValue(i, out); });
    }

private:
    Derived &self() { return static_cast<Derived &>(*this); }
};

// Line 1 of a class whose value comes from the bar and simple averages of the main price,
// Derived::value(i, out, average) with average(i, n, &mean) giving what SimpleAverage gives: the
// computing call passes SimpleAverage, a pass the running sums read straight.
template <typename Derived, typename Base> class AveragesValueLine : public BarValueLine<Derived, Base> {
public:
    using BarValueLine<Derived, Base>::BarValueLine;
    int barValue(int i, double &out) {
        return self().value(i, out, [this](int k, int n, double *mean) { return this->SimpleAverage(k, n, mean); });
    }
    int FillValueLine(int first, int last) override {
        CTechnique::PassScope pass(*this);
        const auto averages = this->PassSimpleAverages(last);
        return this->FillLine(first, last, [&](int i, double &out) { return self().value(i, out, averages); });
    }

private:
    Derived &self() { return static_cast<Derived &>(*this); }
};

// A day count alone: its default and its range check.
template <int DefaultDays> class DaysTechnique : public CTechnique {
public:
    DaysTechnique() = default;
    explicit DaysTechnique(CKData *kdata) : CTechnique(kdata) {}
    void LoadDefaultParams() override { days = DefaultDays; }
    int ParamsInRange() override { return daysValid(days); }

    int days = DefaultDays;
};

// A buy/sell intensity pair: its defaults and its range check.
class SignalPairTechnique : public CTechnique {
public:
    SignalPairTechnique() = default;
    explicit SignalPairTechnique(CKData *kdata) : CTechnique(kdata) {}
    void LoadDefaultParams() override {
        buyIntensity = kDefaultBuy;
        sellIntensity = kDefaultSell;
    }
    int ParamsInRange() override { return intensitiesValid(buyIntensity, sellIntensity); }

    int buyIntensity = kDefaultBuy;
    int sellIntensity = kDefaultSell;
};

// One day count and a buy/sell pair.
template <int DefaultDays> class PeriodTechnique : public SignalPairTechnique {
public:
    PeriodTechnique() = default;
    explicit PeriodTechnique(CKData *kdata) : SignalPairTechnique(kdata) {}
    void LoadDefaultParams() override {
        days = DefaultDays;
        SignalPairTechnique::LoadDefaultParams();
    }
    int ParamsInRange() override { return daysValid(days) && SignalPairTechnique::ParamsInRange(); }

    int days = DefaultDays;
};

} // namespace technique

// Base of the two-line oscillators: Compute2 is the value with its `maDays` average.
class CAveragedTechnique : public technique::SignalPairTechnique {
public:
    CAveragedTechnique() = default;
    explicit CAveragedTechnique(CKData *kdata) : SignalPairTechnique(kdata) {}
    void LoadDefaultParams() override {
        maDays = 6;
        SignalPairTechnique::LoadDefaultParams();
    }
    int ParamsInRange() override { return technique::daysValid(maDays) && SignalPairTechnique::ParamsInRange(); }
    bool AnswersZeroWithoutValue() const override { return true; } // as Compute2 answers
    int Compute2(double *value, double *average, int i, int usePrevious) final {
        CheckParams();
        // A bar without a value of its own has its average stored alone: that is the whole answer.
        double a = 0;
        if (CachedValue(2, i, &a) && !CachedValue(1, i, nullptr)) {
            if (value)
                *value = 0;
            if (average)
                *average = a;
            return 1;
        }
        return ComputeWithAverage(value, average, i, usePrevious, maDays);
    }
    int ValueRange(int first, int last, double *low, double *high) override {
        return LineRange2(this, first, last, low, high);
    }
    int FillLines(int first, int last, int lines) override {
        if (lines != 2)
            return 0;
        PassScope pass(*this); // may load the defaults, so before maDays is read
        const bool filled = FillValueLine(first, last) != 0;
        return FillAverages(first, last, {maDays}, maDays - 1, filled);
    }

    int maDays = 6;

protected:
    // Value in the low zone of its range over the last `window` bars crossing its average upward
    // buys; the mirror sells.
    SignalIntensity zoneCrossSignal(int *reason, int i, int minimum, double lowFraction, double highFraction,
                                    int window = technique::kZoneBars) {
        return SignalZonePattern(reason, this, i, minimum, window, lowFraction, highFraction, SignalValueCrossAverage,
                                 REASON_GOLDEN_CROSS, REASON_DEAD_CROSS, buyIntensity, sellIntensity);
    }
};

namespace technique {

// A day count and the two-line average with its own default `maDays`.
template <int DefaultDays, int DefaultMaDays> class AveragedPeriodTechnique : public CAveragedTechnique {
public:
    AveragedPeriodTechnique() { maDays = DefaultMaDays; }
    explicit AveragedPeriodTechnique(CKData *kdata) : CAveragedTechnique(kdata) { maDays = DefaultMaDays; }
    void LoadDefaultParams() override {
        days = DefaultDays;
        CAveragedTechnique::LoadDefaultParams();
        maDays = DefaultMaDays;
    }
    int ParamsInRange() override { return daysValid(days) && CAveragedTechnique::ParamsInRange(); }

    int days = DefaultDays;
};

} // namespace technique
