// Volume and energy indicators.
#include "Quorvex/series/VolumeTechniques.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/PassMainPrices.h"
#include "Quorvex/series/TechniqueRoutines.h"
#include "Quorvex/series/TechniqueShape.h"

using technique::cachedLine;
using technique::daysValid;
using technique::give;
using technique::intensitiesValid;
using technique::intensityValid;
using technique::kTiny;
using technique::kZoneBars;
using technique::setReason;

namespace {

double volumeOf(const CKData &k, int j) {
    return k.ElementAt(j).volume;
}
double priceOf(const CKData &k, int j) {
    return k.GetMainPrice(j);
}

} // namespace

// ---- CVOLUME ------------------------------------------------------------------------------------

void CVOLUME::LoadDefaultParams() {
    technique::setDaysList(daysList, {5, 10});
    strongBuyIntensity = technique::kDefaultStrongBuy;
    strongSellIntensity = technique::kDefaultStrongSell;
    SignalPairTechnique::LoadDefaultParams();
}

int CVOLUME::ParamsInRange() {
    return technique::daysListValid(daysList) && intensitiesValid(strongBuyIntensity, strongSellIntensity) &&
           SignalPairTechnique::ParamsInRange();
}

void CVOLUME::CopyParams(const CVOLUME &other) {
    technique::copyDaysList(daysList, other.daysList);
    strongBuyIntensity = other.strongBuyIntensity;
    strongSellIntensity = other.strongSellIntensity;
    buyIntensity = other.buyIntensity;
    sellIntensity = other.sellIntensity;
}

// A days line is the simple average of the volume over its number of bars.
int CVOLUME::ComputeForDays(double *value, int i, int days, int) {
    if (!BeginCompute(i) || days <= 0 || days > i + 1)
        return 0;
    const CKData &k = *m_pKData;
    const double sum = WindowSum(1, i - days + 1, i, [&k](int j) { return volumeOf(k, j); });
    if (value)
        *value = sum / days;
    return 1;
}

int CVOLUME::DaysLine(int first, int last, int days, double *values, uint8_t *has) {
    const CKData &k = *m_pKData;
    auto volume = [&k](int j) { return volumeOf(k, j); };
    const auto means =
        PassWindowMeans(1, last, volume, [this](int i, int n, double *mean) { return ComputeForDays(mean, i, n, 0); });
    means.line(first, last, days, values, has);
    return 1;
}

int CVOLUME::ValueRange(int first, int last, double *low, double *high) {
    const int count = BarCount();
    if (first < 0 || first >= count || last < 0 || last >= count)
        return 0;
    double highest = 1;
    for (int k = first; k <= last; ++k)
        highest = std::max(highest, volumeOf(*m_pKData, k));
    if (low)
        *low = 0;
    if (high)
        *high = std::max(3.0, 1 + highest);
    return 1;
}

SignalIntensity CVOLUME::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    const SignalIntensity s = SignalDaysAlignment(reason, this, daysList, i, buyIntensity, sellIntensity);
    // An aligned rise at a price bottom (or fall at a top) is the strong form.
    if (s == 10 && m_pKData->IsAtExtreme(i, EXTREME_BOTTOM))
        return give(reason, REASON_BOTTOM_DIVERGENCE, strongBuyIntensity);
    if (s == -10 && m_pKData->IsAtExtreme(i, EXTREME_TOP))
        return give(reason, REASON_TOP_DIVERGENCE, strongSellIntensity);
    return s;
}

// ---- CNVI, CPVI ---------------------------------------------------------------------------------

namespace {
// `then` where `keep` holds, else `otherwise`, without a branch.
double choose(bool keep, double then, double otherwise) {
    const uint64_t mask = -static_cast<uint64_t>(keep);
    return std::bit_cast<double>((std::bit_cast<uint64_t>(then) & mask) | (std::bit_cast<uint64_t>(otherwise) & ~mask));
}
} // namespace

// Without a branch: whether the volume rose is a coin toss, and a mispredicted branch stalled the
// loop on top of the average's chain of divisions. Where the index does not move it is multiplied
// and divided by 1, which leaves every number as it is.
template <typename Price>
[[gnu::always_inline]] inline void CVolumeIndexTechnique::step(const tagKLINEDATA *bars, const Price &price, int j,
                                                               double &index, double &average) const {
    const double before = price(j - 1), now = price(j);
    const bool moves = volumeMoved(bars[j].volume, bars[j - 1].volume) & (before > kTiny) & (now > kTiny);
    index = index * choose(moves, now, 1.0) / choose(moves, before, 1.0);
    average = ((days - 1) * average) / (days + 1) + (2 * index) / (days + 1);
}

void CVolumeIndexTechnique::step(int j, double &index, double &average) const {
    step(
        m_pKData->GetData(), [this](int k) { return priceOf(*m_pKData, k); }, j, index, average);
}

int CVolumeIndexTechnique::Compute2(double *index, double *average, int i, int usePrevious) {
    if (!BeginCompute(i) || i + 1 < days)
        return 0;
    double l1 = 0, l2 = 0;
    double *pi = index ? index : &l1, *pa = average ? average : &l2;
    if (LoadFromCache(i, pi, pa))
        return 1;
    if (usePrevious && index && average) {
        if (i == 0) {
            *pi = *pa = 100;
        } else {
            step(i, *pi, *pa);
        }
        StoreToCache(i, pi, pa);
        return 1;
    }
    double x = 100, a = 100;
    walk(i, x, a, true);
    *pi = x;
    *pa = a;
    return 1;
}

// The path runs from bar 0; a bar already cached on it is as good a start.
void CVolumeIndexTechnique::walk(int i, double &index, double &average, bool store) {
    int start = i - 1;
    while (start > 0 && !LoadFromCache(start, &index, &average))
        --start;
    if (start <= 0) {
        start = 0;
        index = average = 100;
        if (store)
            StoreToCache(0, &index, &average);
    }
    for (int j = start + 1; j <= i; ++j) {
        step(j, index, average);
        if (store)
            StoreToCache(j, &index, &average);
    }
}

// The pass's first bar with values is left to the computing call, whose walk from bar 0 stores
// the bars before it only once the pass has gone by them (they stay out of its range). Over a range
// where nothing is stored yet, the pass steps from bar to bar with the index and average in locals
// the walk never sees, and reads the bars and main prices through pointers of its own
// (technique::PassMainPrices): carried in values whose address the walk takes, or read through the
// series, they went through memory after every flag stored (a byte, which may alias them).
int CVolumeIndexTechnique::FillLines(int first, int last, int lines) {
    if (lines != 2 || !m_pKData)
        return 0;
    PassScope pass(*this); // may load the defaults, so before the day count is read
    const tagKLINEDATA *bars = m_pKData->GetData();
    const technique::PassMainPrices price(*m_pKData);
    LineFill fill;
    if (OpenLines(2, first, last, &fill) && fill.first == first && NoneStored(fill, 2)) {
        int i = std::max(first, days - 1);
        if (i > fill.last)
            return 1;
        double walked[2];
        walk(i, walked[0], walked[1], false);
        double index = walked[0], average = walked[1];
        LineFill out = fill; // a local copy, for the same reason
        for (++i; i <= out.last; ++i) {
            step(bars, price, i, index, average);
            out.store(1, i, index);
            out.store(2, i, average);
        }
        return 1;
    }
    return FillCarried<2>(first, last, [&](LineFill &carried, int i, double *v, bool previous) {
        if (i + 1 < days)
            return false;
        if (!previous) {
            walk(i, v[0], v[1], false);
            return true;
        }
        if (i == 0)
            v[0] = v[1] = 100;
        else
            step(bars, price, i, v[0], v[1]);
        carried.store(1, i, v[0]);
        carried.store(2, i, v[1]);
        return true;
    });
}

int CVolumeIndexTechnique::ValueRange(int first, int last, double *low, double *high) {
    return LineRange2(this, first, last, low, high);
}

SignalIntensity CVolumeIndexTechnique::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    FillCacheRange(0, -1, 0);
    return SignalValueCrossAverage(reason, this, i, buyIntensity, sellIntensity);
}

// ---- CVR ----------------------------------------------------------------------------------------

namespace {
// Bar j's volume when its price rose (t[0]) and when it fell (t[1]), else 0, and its volume (t[2]).
[[gnu::always_inline]] inline void vrTerms(const CKData &k, int j, double *t) {
    const double now = priceOf(k, j), before = priceOf(k, j - 1), volume = volumeOf(k, j);
    t[0] = now > before ? volume : 0.0;
    t[1] = now < before ? volume : 0.0;
    t[2] = volume;
}
int volumeRatio(double up, double down, double total, double &out) {
    if (down + total / 2 < kTiny)
        return 0;
    out = (up + total / 2) * 100 / (down + total / 2);
    return 1;
}
} // namespace

int CVR::barValue(int i, double &out) {
    if (i < days)
        return 0;
    const CKData &k = *m_pKData;
    auto term = [&k](int j, int n) {
        double t[3];
        vrTerms(k, j, t);
        return t[n];
    };
    const int first = i - days + 1;
    const double up = WindowSum(
        1, first, i, [&](int j) { return term(j, 0); }, SumFrom::Newest);
    const double down = WindowSum(
        2, first, i, [&](int j) { return term(j, 1); }, SumFrom::Newest);
    const double total = WindowSum(
        3, first, i, [&](int j) { return term(j, 2); }, SumFrom::Newest);
    return volumeRatio(up, down, total, out);
}

// Each window's sums added up newest first as the loop of the computing call adds them (equal to
// the running sums wherever those are exact).
int CVR::FillValueLine(int first, int last) {
    PassScope pass(*this);
    return FillWindowLine<3>(
        first, last, days, SumFrom::Newest, [this](int j, double *t) { vrTerms(*m_pKData, j, t); },
        [this](int i, const double *sums, double &out) {
            return i >= days && volumeRatio(sums[0], sums[1], sums[2], out);
        });
}

int CVR::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity CVR::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    return SignalZonePattern(reason, this, i, days, kZoneBars, 0.309, 0.682, SignalValueTrend, REASON_UP_TREND,
                             REASON_DOWN_TREND, buyIntensity, sellIntensity);
}

// ---- CVROC --------------------------------------------------------------------------------------

namespace {
// Bar i's change of volume against the bar `days` before, in percent: 1 with it, 0 without one
// (too early in the series, or either bar traded nothing; `out` is then a quotient nobody reads).
// Divided either way, without a branch: whether a bar traded is a coin toss, and a mispredicted
// branch cost more than the division.
[[gnu::always_inline]] inline int volumeChange(const tagKLINEDATA *bars, int i, int days, double &out) {
    if (i < days)
        return 0;
    const double base = bars[i - days].volume, now = bars[i].volume;
    out = (now - base) * 100 / base;
    return static_cast<int>(base > 0) & static_cast<int>(now > 0);
}
} // namespace

int CVROC::barValue(int i, double &out) {
    return volumeChange(m_pKData->GetData(), i, days, out);
}

// The same value as barValue's, inlined into the pass's loop, which reads the bars through a
// pointer of its own (through the series, every flag stored, which may alias it, made the loop
// fetch the bars' address anew).
int CVROC::FillValueLine(int first, int last) {
    if (!m_pKData)
        return 0;
    const tagKLINEDATA *bars = m_pKData->GetData();
    return FillLine(first, last, [this, bars](int i, double &out) { return volumeChange(bars, i, days, out); });
}

namespace technique {
namespace {
// The values of a line's count bars whose flag is set, in order, onto the `found` values of list;
// gives their number. Without a branch: whether a bar has a value is a coin toss.
int listValues(const double *line, const uint8_t *flags, int count, double *list, int found) {
    for (int k = 0; k < count; ++k) {
        list[found] = line[k];
        found += flags[k];
    }
    return found;
}
} // namespace
} // namespace technique

// Each bar's average is that of the newest values up to it, from one list of the values (bars
// without one left out), summed newest first as the walk back over the cache sums them.
template <int DefaultDays, int DefaultMaDays>
int technique::StretchAveragedTechnique<DefaultDays, DefaultMaDays>::FillLines(int first, int last, int lines) {
    if (lines != 2)
        return 0;
    typename CTechnique::PassScope pass(*this); // may load the defaults, so before a parameter is read
    typename CTechnique::LineFill fill;
    if (!this->OpenLines(2, first, last, &fill) || !this->NoneStored(fill, 2))
        return CAveragedTechnique::FillLines(first, last, lines);
    const int window = this->maDays;
    // Kept from pass to pass, so a pass writes no fresh pages. values[k] is the k-th value of the
    // list and averages[k] the average of its window.
    thread_local std::vector<double> values, averages;
    thread_local std::vector<int> ends; // stays empty
    int found = presentValues(
        fill.first, fill.first - 1, window - 1, [this](int k, double *x) { return this->LineValue(k, x); }, &values,
        &ends);
    values.resize(static_cast<size_t>(found + fill.last - fill.first + 1));
    averages.resize(values.size());
    auto out = fill; // a local copy: a flag stored is a byte, which may alias the fill record
    constexpr int kStretch = 1024;
    for (int from = fill.first; from <= fill.last; from += kStretch) {
        const int to = std::min(fill.last, from + kStretch - 1);
        if (!this->FillValueLine(from, to))
            return 0;
        const uint8_t *flags = nullptr;
        const double *line = this->CachedLineValues(1, &flags);
        flags += from - this->CacheFirstIndex();
        int before = found;
        found = listValues(line + (from - this->CacheFirstIndex()), flags, to - from + 1, values.data(), found);
        // The new values' averages, divided along the list where the divisions run side by side.
        const int low = std::max(before, window - 1), start = low - (window - 1);
        if (low < found) {
            double *average = averages.data() + start;
            windowSums(values.data() + start, found - start, window, true, average);
            quotients(average + (window - 1), found - low, window, average + (window - 1));
        }
        const double *average = averages.data();
        for (int i = from; i <= to; ++i) {
            before += flags[i - from];
            if (i >= window - 1 && before >= window) // the values only grow: false only at the start
                out.store(2, i, average[before - 1]);
        }
    }
    return 1;
}

template class technique::StretchAveragedTechnique<10, 10>;
template class technique::StretchAveragedTechnique<14, 9>;

SignalIntensity CVROC::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    // The zone call only fills both lines over the window; the divergence tests read them.
    if (!GetValueZoneLevels(reason, i, this, days + maDays, kZoneBars, 0.3, 0.7, nullptr, nullptr))
        return 0;
    return SignalDivergence(reason, this, i, 1, 2, buyIntensity, sellIntensity).value_or(0);
}

// ---- COBV, CMOBV --------------------------------------------------------------------------------

namespace {
// The volume added on a rise, taken away on a fall, and -0 added on a flat close: x + -0 is x for
// every x (-0 included) and x + -v is x - v, so each value is the same to the bit, with no branch
// on the close's direction (a coin toss the processor mispredicts).
[[gnu::always_inline]] inline double obvStep(const CKData &k, int j, double previous) {
    const double now = priceOf(k, j), before = priceOf(k, j - 1);
    const double volume = volumeOf(k, j);
    const double changes[3] = {-volume, -0.0, volume};
    return previous + changes[(now > before) - (now < before) + 1];
}
} // namespace

int COBV::Compute1(double *value, int i, int usePrevious) {
    if (!BeginCompute(i))
        return 0;
    double v = 0;
    double *out = value ? value : &v;
    if (LoadFromCache(i, out))
        return 1;
    if (usePrevious && value && i > 0) {
        *out = obvStep(*m_pKData, i, *value);
        StoreToCache(i, out);
        return 1;
    }
    // The path runs from bar 0; a bar already cached on it is as good a start.
    double obv = 0;
    int start = i - 1;
    while (start > 0 && !LoadFromCache(start, &obv))
        --start;
    if (start <= 0) {
        start = 0;
        obv = volumeOf(*m_pKData, 0);
        StoreToCache(0, &obv);
    }
    for (int j = start + 1; j <= i; ++j) {
        obv = obvStep(*m_pKData, j, obv);
        StoreToCache(j, &obv);
    }
    *out = obv;
    return 1;
}

int COBV::FillValueLine(int first, int last) {
    return FillCarried<1>(first, last, [this](LineFill &fill, int i, double *v, bool previous) {
        if (!previous || i == 0)
            return COBV::Compute1(v, i, 0) != 0;
        v[0] = obvStep(*m_pKData, i, v[0]);
        fill.store(1, i, v[0]);
        return true;
    });
}

int COBV::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity COBV::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    FillCacheRange(0, -1, 0);
    return SignalDivergence(reason, this, i, 1, 0, buyIntensity, sellIntensity).value_or(0);
}

void CMOBV::LoadDefaultParams() {
    COBV::LoadDefaultParams();
    shortDays = 12;
    longDays = 26;
    crossBuyIntensity = technique::kDefaultBuy;
    crossSellIntensity = technique::kDefaultSell;
}

int CMOBV::ParamsInRange() {
    return COBV::ParamsInRange() && daysValid(shortDays) && daysValid(longDays) &&
           intensitiesValid(crossBuyIntensity, crossSellIntensity);
}

int CMOBV::Compute3(double *obv, double *shortAverage, double *longAverage, int i, int usePrevious) {
    if (!BeginCompute(i) || i + 1 < std::max(shortDays, longDays))
        return 0;
    double l1 = 0, l2 = 0, l3 = 0;
    double *p1 = obv ? obv : &l1, *p2 = shortAverage ? shortAverage : &l2, *p3 = longAverage ? longAverage : &l3;
    if (LoadFromCache(i, p1, p2, p3))
        return 1;
    // Every bar has an OBV, so the averages are plain windows of the OBV line (integers when the
    // volumes are, which keeps their running sums exact).
    PassScope pass(*this);
    double own = obv ? *obv : 0;
    COBV::Compute1(&own, i, usePrevious && obv ? 1 : 0);
    auto obvAt = [this](int j) {
        double v = 0;
        LineValue(j, &v);
        return v;
    };
    const double shortSum = WindowSum(1, i - shortDays + 1, i, obvAt, SumFrom::Newest);
    const double longSum = WindowSum(2, i - longDays + 1, i, obvAt, SumFrom::Newest);
    *p1 = own;
    *p2 = shortSum / shortDays;
    *p3 = longSum / longDays;
    StoreToCache(i, p1, p2, p3);
    return 1;
}

// The OBV line first, as the computing call's own OBV fills it along the pass (bars before the
// first with averages have none), then both averages of each bar from one list of OBV values.
int CMOBV::FillLines(int first, int last, int lines) {
    PassScope pass(*this);
    if (lines != 3 || !m_pKData || first < 0 || first > last || last >= BarCount())
        return 0;
    const int longest = std::max(shortDays, longDays);
    const int from = std::max(first, longest - 1);
    if (from > last)
        return 1;
    if (!COBV::FillValueLine(from, last))
        return 0;
    const int start = from - longest + 1;
    const auto count = static_cast<size_t>(last - start + 1);
    thread_local std::vector<double> obv, shortSums, longSums; // kept from pass to pass
    obv.resize(count);
    shortSums.resize(count);
    longSums.resize(count);
    for (int j = start; j <= last; ++j)
        LineValue(j, &obv[static_cast<size_t>(j - start)]);
    technique::windowSums(obv.data(), static_cast<int>(count), shortDays, true, shortSums.data());
    technique::windowSums(obv.data(), static_cast<int>(count), longDays, true, longSums.data());
    return FillBars<3>(from, last, [&](int i, double *v) {
        const auto at = static_cast<size_t>(i - start);
        v[0] = obv[at];
        v[1] = shortSums[at] / shortDays;
        v[2] = longSums[at] / longDays;
        return 1;
    });
}

int CMOBV::ValueRange(int first, int last, double *low, double *high) {
    return LineRange3(this, first, last, low, high);
}

SignalIntensity CMOBV::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!m_pKData || i < 0 || i >= BarCount())
        return 0;
    if (!ParamsInRange())
        LoadDefaultParams();
    FillCacheRange(0, -1, 0);
    double middle = 0;
    if (!GetPriceZoneLevels(reason, i, this, std::max(shortDays, longDays), 0.5, 0.5, &middle, nullptr))
        return 0;
    const double p = priceOf(*m_pKData, i);
    if (p < middle && (IsGoldenCross(this, i, 1, 2) || IsGoldenCross(this, i, 2, 3)))
        return give(reason, REASON_GOLDEN_CROSS, crossBuyIntensity);
    if (p > middle && (IsDeadCross(this, i, 1, 2) || IsDeadCross(this, i, 2, 3)))
        return give(reason, REASON_DEAD_CROSS, crossSellIntensity);
    return 0;
}

// ---- CMFI ---------------------------------------------------------------------------------------

// A flow left out of a sum and a flow of 0 added to it give the same sum: sums start at +0 and
// never reach -0, the one number adding +0 changes.
void CMFI::flows(int j, double *flows) const {
    flows[0] = flows[1] = 0;
    if (j < 1)
        return;
    auto typical = [this](int b) {
        const tagKLINEDATA &bar = m_pKData->ElementAt(b);
        return (static_cast<double>(bar.high) + bar.low + bar.close) / 3;
    };
    const double tp = typical(j), before = typical(j - 1);
    if (tp > before)
        flows[0] = volumeOf(*m_pKData, j) * tp;
    else if (tp < before)
        flows[1] = volumeOf(*m_pKData, j) * tp;
}

namespace {
int moneyFlowIndex(const double *sums, double &out) {
    if (std::fabs(sums[0] + sums[1]) < kTiny)
        return 0;
    out = sums[0] * 100 / (sums[0] + sums[1]);
    return 1;
}
} // namespace

int CMFI::Compute1(double *value, int i, int) {
    if (!BeginCompute(i) || i < days)
        return 0;
    return cachedLine(*this, value, i, [&](double &out) {
        double sums[2] = {};
        for (int j = i; j > i - days; --j) {
            double f[2];
            flows(j, f);
            sums[0] += f[0];
            sums[1] += f[1];
        }
        return moneyFlowIndex(sums, out);
    });
}

int CMFI::FillValueLine(int first, int last) {
    PassScope pass(*this);
    return FillWindowLine<2>(
        first, last, days, SumFrom::Newest, [this](int j, double *t) { flows(j, t); },
        [this](int i, const double *sums, double &out) { return i >= days && moneyFlowIndex(sums, out); });
}

int CMFI::ValueRange(int, int, double *low, double *high) {
    return technique::fixedPercentRange(low, high);
}

SignalIntensity CMFI::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double v = 0;
    if (!Compute1(&v, i, 0))
        return 0;
    if (v <= 20)
        return give(reason, REASON_UP_TREND, buyIntensity);
    if (v >= 80)
        return give(reason, REASON_DOWN_TREND, sellIntensity);
    return 0;
}

// ---- CVMACD -------------------------------------------------------------------------------------

float tagKLINEDATA::*CVMACD::inputField() const {
    return &tagKLINEDATA::volume;
}

// ---- CWVAD --------------------------------------------------------------------------------------

namespace {
// A bar without a range adds nothing (a 0 added to these sums changes none of them, see CMFI).
double wvadTerm(const tagKLINEDATA &b) {
    if (!(b.high > b.low))
        return 0;
    return (static_cast<double>(b.close) - b.open) * b.volume / (static_cast<double>(b.high) - b.low);
}
} // namespace

int CWVAD::barValue(int i, double &out) {
    if (i + 1 < days)
        return 0;
    double sum = 0;
    for (int j = i - days + 1; j <= i; ++j)
        sum += wvadTerm(m_pKData->ElementAt(j));
    out = sum;
    return 1;
}

int CWVAD::FillValueLine(int first, int last) {
    PassScope pass(*this);
    return FillSumLine(first, last, days, [this](int j) { return wvadTerm(m_pKData->ElementAt(j)); });
}

int CWVAD::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity CWVAD::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    double low = 0, high = 0, before = 0, now = 0;
    if (!GetValueZoneLevels(reason, i, this, days, kZoneBars, 0.3, 0.7, &low, &high) || i < 1 ||
        !Compute1(&before, i - 1, 0) || !Compute1(&now, i, 0))
        return 0;
    return SignalBeyondLevels(reason, now, low, high, REASON_UP_TREND, REASON_DOWN_TREND, buyIntensity, sellIntensity);
}

// ---- CEMV ---------------------------------------------------------------------------------------

namespace {
double onlyIf(bool keep, double x); // below, with VRSI's terms
// Bar j's (j >= 1) ease of movement, 0 on a bar without volume (whose window has no value): the
// quotient is taken either way and kept only with volume, without a branch, since whether a bar
// traded is a coin toss.
[[gnu::always_inline]] inline double emvTerm(const tagKLINEDATA *bars, int j) {
    const tagKLINEDATA &b = bars[j], &p = bars[j - 1];
    const double move = (static_cast<double>(b.high) + b.low) / 2 - (static_cast<double>(p.high) + p.low) / 2;
    return onlyIf(b.volume != 0, move * (static_cast<double>(b.high) - b.low) / b.volume);
}
double emvTermAt(const tagKLINEDATA *bars, int j) {
    return j < 1 ? 0.0 : emvTerm(bars, j);
}
double noVolume(const tagKLINEDATA &b) {
    return b.volume == 0 ? 1.0 : 0.0;
}
} // namespace

int CEMV::barValue(int i, double &out) {
    if (i < days)
        return 0;
    // A bar without volume anywhere in the window leaves it without a value.
    const tagKLINEDATA *bars = m_pKData->GetData();
    for (int j = i; j > i - days; --j)
        if (noVolume(bars[j]) > 0)
            return 0;
    double sum = 0;
    for (int j = i; j > i - days; --j)
        sum += emvTermAt(bars, j);
    out = sum / days;
    return 1;
}

// The bars read through a pointer of the pass's own (see CVROC::FillValueLine).
int CEMV::FillValueLine(int first, int last) {
    PassScope pass(*this);
    if (!m_pKData)
        return 0;
    const tagKLINEDATA *bars = m_pKData->GetData();
    const int n = days;
    return FillWindowLine<2>(
        first, last, n, SumFrom::Newest,
        [bars](int j, double *t) {
            t[0] = emvTermAt(bars, j);
            t[1] = noVolume(bars[j]); // a count: exact in any order
        },
        [n](int i, const double *sums, double &out) {
            out = sums[0] / n;
            return static_cast<int>(i >= n) & static_cast<int>(!(sums[1] > 0));
        });
}

SignalIntensity CEMV::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    return zoneCrossSignal(reason, i, days + maDays, 0.5, 0.5, kZoneBars);
}

// ---- CVRSI, CNVRSI ------------------------------------------------------------------------------

void CVRSI::LoadDefaultParams() {
    PeriodTechnique::LoadDefaultParams();
    strongBuyIntensity = technique::kDefaultStrongBuy;
    strongSellIntensity = technique::kDefaultStrongSell;
}

int CVRSI::ParamsInRange() {
    return PeriodTechnique::ParamsInRange() && technique::intensitiesValid(strongBuyIntensity, strongSellIntensity);
}

namespace {
// x where `keep` holds, else 0, without a branch: whether a bar's price fell is a coin toss, and a
// mispredicted branch at every other bar cost more than the rest of its terms.
double onlyIf(bool keep, double x) {
    const uint64_t mask = -static_cast<uint64_t>(keep);
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & mask);
}
// Bar j's (j >= 1) volume when its price did not fall (t[0]), when it fell (t[1]), and whether it
// fell (t[2], a count: exact in any order).
[[gnu::always_inline]] inline void volumeMoves(const CKData &k, int j, double *t) {
    const bool falling = j >= 1 && priceOf(k, j) < priceOf(k, j - 1);
    const double volume = j >= 1 ? volumeOf(k, j) : 0.0;
    t[0] = onlyIf(!falling, volume);
    t[1] = onlyIf(falling, volume);
    t[2] = onlyIf(falling, 1.0);
}
double volumeRsi(int days, double upSum, double downSum, double falls) {
    const int downCount = static_cast<int>(falls);
    const int upCount = days - downCount;
    const double avgUp = upCount ? upSum / upCount : 0, avgDown = downCount ? downSum / downCount : 0;
    return avgDown < kTiny ? 100.0 : 100 - 100 / (1 + avgUp / avgDown);
}
// Bar j's volume (t[0]) and the same when it rose above the bar before's (t[1]).
[[gnu::always_inline]] inline void volumeRises(const CKData &k, int j, double *t) {
    t[0] = volumeOf(k, j);
    t[1] = j > 0 && volumeOf(k, j) > volumeOf(k, j - 1) ? volumeOf(k, j) : 0.0;
}
// The share of a window's volume that came on rising volume; even when the window traded nothing.
double risingShare(double total, double rising) {
    return total < kTiny ? 50.0 : rising * 100 / total;
}
} // namespace

int CVRSI::barValue(int i, double &out) {
    if (i < days)
        return 0;
    const CKData &k = *m_pKData;
    auto move = [&k](int j, int n) {
        double t[3];
        volumeMoves(k, j, t);
        return t[n];
    };
    const int first = i - days + 1;
    const double upSum = WindowSum(
        1, first, i, [&](int j) { return move(j, 0); }, SumFrom::Newest);
    const double downSum = WindowSum(
        2, first, i, [&](int j) { return move(j, 1); }, SumFrom::Newest);
    out = volumeRsi(days, upSum, downSum, WindowSum(3, first, i, [&](int j) { return move(j, 2); }));
    return 1;
}

// Each window's sums added up newest first as the loop of the computing call adds them (equal to
// the running sums wherever those are exact).
int CVRSI::FillValueLine(int first, int last) {
    PassScope pass(*this);
    return FillWindowLine<3>(
        first, last, days, SumFrom::Newest, [this](int j, double *t) { volumeMoves(*m_pKData, j, t); },
        [this](int i, const double *sums, double &out) {
            if (i < days)
                return 0;
            out = volumeRsi(days, sums[0], sums[1], sums[2]);
            return 1;
        });
}

int CVRSI::ValueRange(int, int, double *low, double *high) {
    return technique::fixedPercentRange(low, high);
}

SignalIntensity CVRSI::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    double low = 0, high = 0, v = 0;
    if (!GetValueZoneLevels(reason, i, this, days, kZoneBars, 0.3, 0.7, &low, &high) || !Compute1(&v, i, 0))
        return 0;
    // The fixed range computes nothing, so fill the window the divergence tests read.
    for (int k = std::max(0, i - 114); k <= i; ++k)
        Compute1(nullptr, k, 0);
    if (const auto s = SignalDivergence(reason, this, i, 1, 0, strongBuyIntensity, strongSellIntensity))
        return *s;
    return SignalBeyondLevels(reason, v, low, high, REASON_OVERSOLD, REASON_OVERBOUGHT, buyIntensity, sellIntensity);
}

int CNVRSI::barValue(int i, double &out) {
    if (i < days)
        return 0;
    double sums[2];
    NewestFirstSums<2>(
        i - days + 1, i, [this](int j, double *t) { volumeRises(*m_pKData, j, t); }, sums);
    out = risingShare(sums[0], sums[1]);
    return 1;
}

int CNVRSI::FillValueLine(int first, int last) {
    PassScope pass(*this);
    return FillWindowLine<2>(
        first, last, days, SumFrom::Newest, [this](int j, double *t) { volumeRises(*m_pKData, j, t); },
        [this](int i, const double *sums, double &out) {
            if (i < days)
                return 0;
            out = risingShare(sums[0], sums[1]);
            return 1;
        });
}

// ---- CAD, CCI -----------------------------------------------------------------------------------

namespace {
// A bar without a range adds nothing (a 0 added to these sums changes none of them, see CMFI).
double adTerm(const tagKLINEDATA &b) {
    const double range = static_cast<double>(b.high) - b.low;
    if (range <= kTiny)
        return 0;
    return ((static_cast<double>(b.close) - b.low) - (static_cast<double>(b.high) - b.close)) / range * b.volume;
}
} // namespace

int CAD::barValue(int i, double &out) {
    if (i + 1 < days)
        return 0;
    double sum = 0;
    for (int j = i - days + 1; j <= i; ++j)
        sum += adTerm(m_pKData->ElementAt(j));
    out = sum;
    return 1;
}

int CAD::FillValueLine(int first, int last) {
    PassScope pass(*this);
    return FillSumLine(first, last, days, [this](int j) { return adTerm(m_pKData->ElementAt(j)); });
}

int CAD::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

namespace {
// Inlined into the whole-line pass, whose loop is otherwise little more than this division.
[[gnu::always_inline]] inline int ciValue(const tagKLINEDATA &b, double &out) {
    const double range = static_cast<double>(b.high) - b.low;
    if (range < kTiny)
        return 0;
    out = (static_cast<double>(b.close) - b.open) / range * b.volume;
    return 1;
}
} // namespace

int CCI::barValue(int i, double &out) const {
    return ciValue(m_pKData->ElementAt(i), out);
}

int CCI::FillValueLine(int first, int last) {
    if (!m_pKData)
        return 0;
    // The bars read through a pointer of the loop's own: through the series, every value stored
    // (which may alias it) made the loop fetch the bars' address anew.
    const tagKLINEDATA *bars = m_pKData->GetData();
    return FillLine(first, last, [bars](int i, double &out) { return ciValue(bars[i], out); });
}

int CCI::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}
