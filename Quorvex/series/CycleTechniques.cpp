// CYO, DCYO, HSL and DPER.
#include "Quorvex/series/CycleTechniques.h"

#include <algorithm>
#include <vector>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/PassMainPrices.h"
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

CCYO::Lags CCYO::lags() const {
    Lags l{daysList.GetData(), daysList.GetSize(), MaxDays(daysList), 0};
    for (int e = 0; e < l.count; ++e)
        l.weights += e + 1;
    return l;
}

template <typename Price> int CCYO::cycleAt(const Lags &lags, int i, Price price, double *value) {
    if (i < 0 || static_cast<uint32_t>(i) < lags.longest || !(lags.weights > 0))
        return 0;
    const double now = 100.0 * price(i);
    double sum = 0;
    for (int e = 0; e < lags.count; ++e) {
        const double base = price(i - static_cast<int>(lags.days[e]));
        sum += (e + 1) * (base <= 0 ? 100.0 : now / base);
    }
    *value = sum / lags.weights;
    return 1;
}

int CCYO::cycleAt(int i, double *value) const {
    return cycleAt(lags(), i, technique::MainPrice{m_pKData}, value);
}

int CCYO::Compute1(double *value, int i, int) {
    if (!BeginCompute(i))
        return 0;
    return cachedLine(*this, value, i, [&](double &out) { return cycleAt(i, &out); });
}

const double *CCYO::passPrices(int from, int last) const {
    // Kept from pass to pass, so a pass writes no fresh pages.
    thread_local std::vector<double> prices;
    prices.resize(static_cast<size_t>(last - from + 1));
    technique::PassMainPrices(*m_pKData).copy(from, last, prices.data());
    return prices.data();
}

int CCYO::FillValueLine(int first, int last) {
    PassScope pass(*this); // may load the defaults, so before the list is read
    if (!m_pKData || first < 0 || first > last || last >= BarCount())
        return 0;
    const Lags l = lags();
    // Each bar's prices read inline: the bar the pass reaches comes from memory while the
    // divisions of the bars before it run.
    return FillLine(first, last, [&l, price = technique::PassMainPrices(*m_pKData)](int i, double &out) {
        return cycleAt(l, i, price, &out);
    });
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

int CDCYO::FillValueLine(int first, int last) {
    PassScope pass(*this); // may load the defaults, so before the parameters are read
    if (!m_pKData || first < 0 || first > last || last >= BarCount())
        return 0;
    const Lags l = lags();
    // A bar has its average once every cycle value of its window exists, that is from MaxDays on.
    const int from = static_cast<int>(l.longest) + maDays - 1;
    // The terms of first's window onwards read main prices from this bar on.
    const int read = std::max(first - maDays + 1 - static_cast<int>(l.longest), 0);
    const double *prices = passPrices(read, last);
    return FillWindowLine<1>(
        first, last, maDays, SumFrom::Newest,
        [&](int j, double *t) {
            if (!cycleAt(
                    l, j, [&](int b) { return prices[b - read]; }, t))
                *t = 0;
        },
        [&](int i, const double *sums, double &out) {
            if (i < from || daysList.GetSize() <= 0)
                return false;
            out = *sums / maDays;
            return true;
        });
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

template <typename Average> double CDPER::detrended(int b, Average average) {
    const int window = 2 * detrendDays;
    double mean = 0;
    if (b < window || !average(b - 1, window, &mean))
        return 0;
    return m_pKData->GetMainPrice(b) - mean;
}

template <typename Price> int CDPER::shareBelow(int i, Price price, double &out) {
    if (days + detrendDays > i + 1 || i - days < 0)
        return 0;
    const double now = price(i);
    int below = 0;
    for (int b = i - 1; b >= i - days; --b)
        below += price(b) < now ? 1 : 0;
    out = 100.0 * below / days;
    return 1;
}

int CDPER::barValue(int i, double &out) {
    // Each bar's detrended price enters `days` comparisons: computed once and kept.
    return shareBelow(
        i,
        [this](int b) {
            double d = 0;
            Kept(
                b, static_cast<uint64_t>(detrendDays),
                [this](int j, double *v) {
                    *v = detrended(j, [this](int k, int n, double *mean) { return SimpleAverage(k, n, mean); });
                    return 1;
                },
                &d);
            return d;
        },
        out);
}

int CDPER::FillValueLine(int first, int last) {
    PassScope pass(*this); // may load the defaults, so before days is read
    if (first < 0 || first > last || last >= BarCount())
        return 0;
    // Every detrended price of the range once, from the pass's running sums, then each bar's
    // comparisons read them straight.
    const int start = std::max(first - days, 0);
    const auto averages = PassSimpleAverages(last);
    thread_local std::vector<double> prices; // kept from pass to pass, so no fresh pages
    prices.resize(static_cast<size_t>(last - start + 1));
    for (int b = start; b <= last; ++b)
        prices[static_cast<size_t>(b - start)] = detrended(b, averages);
    return FillLine(first, last, [&](int i, double &out) {
        return shareBelow(
            i, [&](int b) { return prices[static_cast<size_t>(b - start)]; }, out);
    });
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
