// CYO, DCYO, HSL and DPER.
#include "Quorvex/series/CycleTechniques.h"

#include "Quorvex/series/KData.h"
#include "Quorvex/series/TechniqueRoutines.h"
#include "Quorvex/series/TechniqueShape.h"

using technique::cachedLine;
using technique::daysValid;
using technique::intensitiesValid;
using technique::intensityValid;
using technique::setReason;

// ---- CCYO, CDCYO --------------------------------------------------------------------------------

void CCYO::LoadDefaultParams() {
    technique::setDaysList(daysList, {9, 12, 18, 24});
    CAveragedTechnique::LoadDefaultParams();
}

int CCYO::ParamsInRange() {
    return technique::daysListValid(daysList) && CAveragedTechnique::ParamsInRange();
}

int CCYO::cycleAt(int i, double *value) const {
    if (i < 0 || static_cast<uint32_t>(i) < MaxDays(daysList))
        return 0;
    double sum = 0, weights = 0;
    for (int e = 0; e < daysList.GetSize(); ++e) {
        const double base = m_pKData->GetMainPrice(i - static_cast<int>(daysList.GetAt(e)));
        const double ratio = base <= 0 ? 100.0 : 100.0 * m_pKData->GetMainPrice(i) / base;
        sum += (e + 1) * ratio;
        weights += e + 1;
    }
    if (!(weights > 0))
        return 0;
    *value = sum / weights;
    return 1;
}

int CCYO::Compute1(double *value, int i, int) {
    if (!BeginCompute(i))
        return 0;
    return cachedLine(*this, value, i, [&](double &out) { return cycleAt(i, &out); });
}

SignalIntensity CCYO::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    if (i <= 1)
        return 0;
    return zoneCrossSignal(reason, i, static_cast<int>(MaxDays(daysList)) + maDays, 0.2, 0.6);
}

int CDCYO::barValue(int i, double &out) {
    if (static_cast<uint32_t>(i) < MaxDays(daysList))
        return 0;
    // Each bar's cycle value enters maDays averages: computed once and kept.
    auto cycle = [this](int j, double *c) { return cycleAt(j, c); };
    uint64_t key = technique::parameterKey({static_cast<uint64_t>(daysList.GetSize())});
    for (int e = 0; e < daysList.GetSize(); ++e)
        key = technique::parameterKey({key, daysList.GetAt(e)});
    double sum = 0;
    for (int j = i; j > i - maDays; --j) {
        double c = 0;
        if (!Kept(j, key, cycle, &c))
            return 0;
        sum += c;
    }
    out = sum / maDays;
    return 1;
}

SignalIntensity CDCYO::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    if (i <= 1)
        return 0;
    return zoneCrossSignal(reason, i, static_cast<int>(MaxDays(daysList)) + maDays, 0.45, 0.55);
}

// ---- CHSL ---------------------------------------------------------------------------------------

void CHSL::LoadDefaultParams() {
    PeriodTechnique::LoadDefaultParams();
    maDays = 6;
}

int CHSL::ParamsInRange() {
    return PeriodTechnique::ParamsInRange() && daysValid(maDays);
}

int CHSL::Compute1(double *, int i, int) {
    BeginCompute(i);
    return 0;
}

int CHSL::ComputeForDays(double *value, int i, int n, int) {
    if (!BeginCompute(i) || n <= 0 || n > i + 1)
        return 0;
    double sum = 0;
    int found = 0;
    for (int k = i; k > i - n; --k) {
        double v = 0;
        if (Compute1(&v, k, 0)) {
            sum += v;
            ++found;
        }
    }
    if (found < n)
        return 0;
    if (value)
        *value = sum / n;
    return 1;
}

int CHSL::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

// ---- CDPER --------------------------------------------------------------------------------------

void CDPER::LoadDefaultParams() {
    AveragedPeriodTechnique::LoadDefaultParams();
    detrendDays = 12;
}

int CDPER::ParamsInRange() {
    return AveragedPeriodTechnique::ParamsInRange() && daysValid(detrendDays);
}

double CDPER::detrended(int b) {
    const int window = 2 * detrendDays;
    double mean = 0;
    if (b < window || !SimpleAverage(b - 1, window, &mean))
        return 0;
    return m_pKData->GetMainPrice(b) - mean;
}

int CDPER::barValue(int i, double &out) {
    if (days + detrendDays > i + 1 || i - days < 0)
        return 0;
    // Each bar's detrended price enters `days` comparisons: computed once and kept.
    auto kept = [this](int b) {
        double d = 0;
        Kept(
            b, static_cast<uint64_t>(detrendDays),
            [this](int j, double *v) {
                *v = detrended(j);
                return 1;
            },
            &d);
        return d;
    };
    const double now = kept(i);
    int below = 0;
    for (int b = i - 1; b >= i - days; --b)
        below += kept(b) < now ? 1 : 0;
    out = 100.0 * below / days;
    return 1;
}

int CDPER::ValueRange(int, int, double *low, double *high) {
    return technique::fixedPercentRange(low, high);
}

SignalIntensity CDPER::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    if (i <= 1)
        return 0;
    return zoneCrossSignal(reason, i, days + detrendDays + maDays, 0.15, 0.7);
}
