// Price-pane indicators: MA, BBI, BOLL, P/V, SAR and the price range of CKLine.
#include "Quorvex/series/PriceTechniques.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/PassMainPrices.h"
#include "Quorvex/series/TechniqueRoutines.h"
#include "Quorvex/series/TechniqueShape.h"

using technique::cachedLine;
using technique::daysValid;
using technique::give;
using technique::intensityValid;
using technique::kTiny;
using technique::setReason;

namespace {

double mainPrice(const CKData &k, int i) {
    return k.GetMainPrice(i);
}

} // namespace

// ---- CKLine -------------------------------------------------------------------------------------

int CKLine::ValueRange(int first, int last, double *low, double *high) {
    const int count = BarCount();
    if (!m_pKData || first < 0 || first >= count || last < 0 || last >= count)
        return 0;
    double lo = -1.0, hi = 1.0;
    for (int k = first; k <= last; ++k) {
        const tagKLINEDATA &bar = m_pKData->ElementAt(k);
        lo = k == first ? bar.low : std::min(lo, static_cast<double>(bar.low));
        hi = k == first ? bar.high : std::max(hi, static_cast<double>(bar.high));
    }
    lo = std::max(0.0, lo - std::fabs(lo) * 0.01);
    hi += std::fabs(hi) * 0.01;
    if (hi - lo < 0.03)
        hi = lo + 0.03;
    if (low)
        *low = lo;
    if (high)
        *high = hi;
    return 1;
}

// ---- CMA ----------------------------------------------------------------------------------------

CMA::CMA() {
    CMA::LoadDefaultParams();
}

CMA::CMA(CKData *kdata) : SignalPairTechnique(kdata) {
    CMA::LoadDefaultParams();
}

void CMA::LoadDefaultParams() {
    maType = MA_SIMPLE;
    technique::setDaysList(daysList, {5, 10, 20});
    strongBuyIntensity = technique::kDefaultStrongBuy;
    strongSellIntensity = technique::kDefaultStrongSell;
    SignalPairTechnique::LoadDefaultParams();
}

int CMA::ParamsInRange() {
    return technique::daysListValid(daysList) && (maType == MA_SIMPLE || maType == MA_EXPONENTIAL) &&
           technique::intensitiesValid(strongBuyIntensity, strongSellIntensity) && SignalPairTechnique::ParamsInRange();
}

void CMA::CopyParams(const CMA &other) {
    maType = other.maType;
    technique::copyDaysList(daysList, other.daysList);
    strongBuyIntensity = other.strongBuyIntensity;
    strongSellIntensity = other.strongSellIntensity;
    buyIntensity = other.buyIntensity;
    sellIntensity = other.sellIntensity;
}

SignalIntensity CMA::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    const SignalIntensity cross = SignalDaysCross(reason, this, daysList, i, strongBuyIntensity, strongSellIntensity);
    if (cross != 0)
        return cross;
    return SignalDaysAlignment(reason, this, daysList, i, buyIntensity, sellIntensity);
}

int CMA::ValueRange(int first, int last, double *low, double *high) {
    if (!ParamsInRange())
        LoadDefaultParams();
    return LineRangeForDays(this, first, last, low, high, daysList);
}

void CMA::ResetState() {
    SignalPairTechnique::ResetState();
    m_emaLines.clear();
}

int CMA::ComputeForDays(double *value, int i, int days, int usePrevious) {
    if (!BeginCompute(i) || days <= 0 || days > i + 1)
        return 0;
    if (maType == MA_SIMPLE) {
        double v = 0;
        if (!SimpleAverage(i, days, &v))
            return 0;
        if (value)
            *value = v;
        return 1;
    }
    const double n = days;
    const CKData &k = *m_pKData;
    auto step = [&k, n](int j, double e) { return (2 * mainPrice(k, j) + (n - 1) * e) / (n + 1); };
    if (usePrevious && value) {
        *value = i == 0 ? mainPrice(k, 0) : step(i, *value);
        return 1;
    }
    auto line = std::find_if(m_emaLines.begin(), m_emaLines.end(), [days](const EmaLine &l) { return l.days == days; });
    if (line == m_emaLines.end())
        line = m_emaLines.insert(m_emaLines.end(), EmaLine{days, {}});
    std::vector<double> &kept = line->values;
    if (i < static_cast<int>(kept.size())) {
        if (value)
            *value = kept[static_cast<size_t>(i)];
        return 1;
    }
    double e = kept.empty() ? mainPrice(k, 0) : kept.back();
    const int steadyLast = SteadyLast();
    if (kept.empty() && steadyLast >= 0)
        kept.push_back(e);
    for (int j = std::max(1, static_cast<int>(kept.size())); j <= i; ++j) {
        e = step(j, e);
        if (j <= steadyLast && j == static_cast<int>(kept.size()))
            kept.push_back(e);
    }
    if (value)
        *value = e;
    return 1;
}

int CMA::DaysLine(int first, int last, int days, double *values, uint8_t *has) {
    if (maType != MA_SIMPLE)
        return 0;
    PassSimpleAverages(last).line(first, last, days, values, has);
    return 1;
}

// ---- CBBI ---------------------------------------------------------------------------------------

void CBBI::LoadDefaultParams() {
    days1 = 3;
    days2 = 6;
    days3 = 12;
    days4 = 24;
    SignalPairTechnique::LoadDefaultParams();
}

int CBBI::ParamsInRange() {
    return daysValid(days1) && daysValid(days2) && daysValid(days3) && daysValid(days4) &&
           SignalPairTechnique::ParamsInRange();
}

int CBBI::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity CBBI::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (i <= 0)
        return 0;
    double lowLevel = 0, highLevel = 0, b0 = 0, b1 = 0;
    if (!GetPriceZoneLevels(reason, i, this, 0, 0.4, 0.6, &lowLevel, &highLevel))
        return 0;
    if (!Compute1(&b0, i - 1, 0) || !Compute1(&b1, i, 0))
        return 0;
    const tagKLINEDATA &prev = m_pKData->ElementAt(i - 1);
    const tagKLINEDATA &bar = m_pKData->ElementAt(i);
    if (bar.close < lowLevel && prev.low < b0 && bar.low > b1) {
        setReason(reason, REASON_GOLDEN_CROSS);
        return buyIntensity;
    }
    if (bar.close > highLevel && prev.high > b0 && bar.high < b1) {
        setReason(reason, REASON_DEAD_CROSS);
        return sellIntensity;
    }
    return 0;
}

// ---- CBOLL --------------------------------------------------------------------------------------

void CBOLL::LoadDefaultParams() {
    upperMultiplier = 2.0;
    lowerMultiplier = 2.0;
    PeriodTechnique::LoadDefaultParams();
}

int CBOLL::ParamsInRange() {
    const auto drawable = [](double m) { return m >= kMinMultiplier && m <= kMaxMultiplier; };
    return drawable(upperMultiplier) && drawable(lowerMultiplier) && PeriodTechnique::ParamsInRange();
}

namespace {

// Two doubles worked on lane by lane, as technique::Lanes four: each lane's operation is the one
// IEEE operation a scalar would be (neither SSE2 nor AVX fuses a multiply into an add).
using Pair = double __attribute__((vector_size(16), aligned(8), may_alias));
using technique::Lanes;

// Bands a multiple of the population standard deviation of a window: its mean and the sum of its
// squared deviations, and the bands from them.
struct BandArithmetic {
    int days;
    double upperBy, lowerBy;
    // The mean as SimpleAverage gives it: the window's prices added newest first, from 0.
    double mean(const double *window) const {
        double sum = 0;
        for (int k = days - 1; k >= 0; --k)
            sum += window[k];
        return sum / days;
    }
    // The squared deviations, added oldest first.
    double squares(const double *window, double mean) const {
        double sum = 0;
        for (int k = 0; k < days; ++k) {
            const double d = window[k] - mean;
            sum += d * d;
        }
        return sum;
    }
    // The middle line and the two bands into v[0..2].
    void bands(double mean, double squares, double *v) const {
        const double deviation = std::sqrt(squares / days);
        v[0] = mean;
        v[1] = mean + upperBy * deviation;
        v[2] = mean - lowerBy * deviation;
    }
};

// The middle line and the bands of `count` bars: bar b's window is price[b..b + days - 1]. Each
// window's sums are the scalar loops' adds in the same order, and each band their arithmetic;
// only several windows go side by side (V's lanes times four), so that an add stops waiting for
// the one before it in its own window. root(&x) takes each lane's square root.
template <typename V, typename Root>
[[gnu::always_inline]] inline void bandsOfWindows(const BandArithmetic &a, const double *price, int count,
                                                  double *middle, double *upper, double *lower, Root root) {
    constexpr int kLanes = sizeof(V) / sizeof(double);
    constexpr int kVectors = 4;
    constexpr int kSideBySide = kLanes * kVectors;
    const int n = a.days;
    const double days = n;
    int b = 0;
    for (; b + kSideBySide <= count; b += kSideBySide) {
        V sum[kVectors] = {}, squares[kVectors] = {}, mean[kVectors];
        for (int k = n - 1; k >= 0; --k) {
            const auto *at = reinterpret_cast<const V *>(price + b + k);
            for (int q = 0; q < kVectors; ++q)
                sum[q] += at[q];
        }
        for (int q = 0; q < kVectors; ++q)
            mean[q] = sum[q] / days;
        for (int k = 0; k < n; ++k) {
            const auto *at = reinterpret_cast<const V *>(price + b + k);
            for (int q = 0; q < kVectors; ++q) {
                const V d = at[q] - mean[q];
                squares[q] += d * d;
            }
        }
        auto *middles = reinterpret_cast<V *>(middle + b), *uppers = reinterpret_cast<V *>(upper + b),
             *lowers = reinterpret_cast<V *>(lower + b);
        for (int q = 0; q < kVectors; ++q) {
            V deviation = squares[q] / days;
            root(&deviation);
            middles[q] = mean[q];
            uppers[q] = mean[q] + a.upperBy * deviation;
            lowers[q] = mean[q] - a.lowerBy * deviation;
        }
    }
    for (; b < count; ++b) {
        const double mean = a.mean(price + b);
        double v[3];
        a.bands(mean, a.squares(price + b, mean), v);
        middle[b] = v[0];
        upper[b] = v[1];
        lower[b] = v[2];
    }
}

void bandsOfWindowsSse(const BandArithmetic &a, const double *price, int count, double *middle, double *upper,
                       double *lower) {
    bandsOfWindows<Pair>(a, price, count, middle, upper, lower, [](Pair *x) { *x = _mm_sqrt_pd(*x); });
}
// Through a pointer: a four-lane vector passed by value has another calling convention without AVX.
[[gnu::target("avx")]] void squareRootsAvx(Lanes *x) {
    *x = _mm256_sqrt_pd(*x);
}
[[gnu::target("avx")]] void bandsOfWindowsAvx(const BandArithmetic &a, const double *price, int count, double *middle,
                                              double *upper, double *lower) {
    bandsOfWindows<Lanes>(a, price, count, middle, upper, lower, squareRootsAvx);
}
// Twice the windows side by side where the processor has the wider registers. (Not a clone of one
// function: the build without AVX has no four-lane square root.)
void windowBands(const BandArithmetic &a, const double *price, int count, double *middle, double *upper,
                 double *lower) {
    static const bool avx = __builtin_cpu_supports("avx");
    (avx ? bandsOfWindowsAvx : bandsOfWindowsSse)(a, price, count, middle, upper, lower);
}

} // namespace

int CBOLL::barLines(int i, double *v) {
    double mean = 0;
    if (days < 2 || !SimpleAverage(i, days, &mean))
        return 0;
    double window[technique::kMaxDays];
    for (int k = 0; k < days; ++k)
        window[k] = mainPrice(*m_pKData, i - days + 1 + k);
    const BandArithmetic a{days, upperMultiplier, lowerMultiplier};
    a.bands(mean, a.squares(window, mean), v);
    return 1;
}

// A block of bars at a time, so that a block's prices and lines stay in the processor's cache
// from step to step; the prices are read from the bars once. The means are SimpleAverage's to the
// bit: its running sums are used only while exact, and then they give what adding the window
// newest first gives.
int CBOLL::FillLines(int first, int last, int lines) {
    PassScope pass(*this);
    if (lines != 3 || days < 2 || first < 0 || first > last || last >= BarCount())
        return lines == 3 && FillBars<3>(first, last, [this](int i, double *v) { return barLines(i, v); });
    if (!UnstoredSpan(1, &first, &last))
        return 1;
    // Bars before the first whole window have no bands.
    const int firstFrom = std::max(first, days - 1);
    if (firstFrom > last)
        return 1;
    constexpr int kBlock = 1024;
    // Kept from pass to pass, so a pass writes no fresh pages.
    thread_local std::vector<double> prices, middles, uppers, lowers;
    prices.resize(static_cast<size_t>(kBlock + days - 1));
    middles.resize(static_cast<size_t>(kBlock));
    uppers.resize(static_cast<size_t>(kBlock));
    lowers.resize(static_cast<size_t>(kBlock));
    const BandArithmetic arithmetic{days, upperMultiplier, lowerMultiplier};
    const technique::PassMainPrices mainPrices(*m_pKData);
    double *const price = prices.data(), *const middle = middles.data(), *const upper = uppers.data(),
                  *const lower = lowers.data();
    int filled = 0;
    for (int from = firstFrom; from <= last; from += kBlock) {
        const int to = std::min(last, from + kBlock - 1);
        const int start = from - days + 1;
        mainPrices.copy(start, to, price);
        windowBands(arithmetic, price, to - from + 1, middle, upper, lower);
        filled |= FillBars<3>(from, to, [&](int i, double *v) {
            const auto at = static_cast<size_t>(i - from);
            v[0] = middle[at];
            v[1] = upper[at];
            v[2] = lower[at];
            return 1;
        });
    }
    return filled;
}

int CBOLL::Compute3(double *middle, double *upper, double *lower, int i, int) {
    if (!BeginCompute(i) || days < 2)
        return 0;
    double v[3] = {};
    double *p[3] = {middle ? middle : &v[0], upper ? upper : &v[1], lower ? lower : &v[2]};
    if (LoadFromCache(i, p[0], p[1], p[2]))
        return 1;
    if (!barLines(i, v))
        return 0;
    for (int n = 0; n < 3; ++n)
        *p[n] = v[n];
    StoreToCache(i, p[0], p[1], p[2]);
    return 1;
}

int CBOLL::ValueRange(int first, int last, double *low, double *high) {
    return LineRange3(this, first, last, low, high);
}

SignalIntensity CBOLL::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double m = 0, u = 0, l = 0;
    if (!Compute3(&m, &u, &l, i, 0))
        return 0;
    const double close = m_pKData->ElementAt(i).close;
    if (close < l) {
        setReason(reason, REASON_BELOW_LOWER_BAND);
        return buyIntensity;
    }
    if (close > u) {
        setReason(reason, REASON_ABOVE_UPPER_BAND);
        return sellIntensity;
    }
    return 0;
}

// ---- CPV ----------------------------------------------------------------------------------------

int CPV::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

// ---- CSAR ---------------------------------------------------------------------------------------

void CSAR::LoadDefaultParams() {
    PeriodTechnique::LoadDefaultParams();
    startTrend = 1;
    step = 0.02;
    maximum = 0.2;
}

int CSAR::ParamsInRange() {
    return PeriodTechnique::ParamsInRange() && startTrend >= 0 && step > 0 && maximum > 0;
}

// Inline: a pass makes one step a bar, and the call cost as much as the step.
[[gnu::always_inline]] inline int CSAR::sarStep(const Rules &r, Working &w, const tagKLINEDATA *bars, int j,
                                                const double *previous, double *result) {
    if (r.days > j + 1)
        return 0;
    if (previous && j > 0 && !w.turned) {
        const tagKLINEDATA &prev = bars[j - 1];
        const tagKLINEDATA &bar = bars[j];
        double s = *previous;
        if (w.trend) {
            s = s + w.af * (prev.high - s);
            if (prev.high > w.highestHigh) {
                w.highestHigh = prev.high;
                w.af = std::min(w.af + r.step, r.maximum);
            }
            if (bar.low < s)
                w.turned = true;
        } else {
            s = s - w.af * (s - prev.low);
            if (prev.low < w.lowestLow) {
                w.lowestLow = prev.low;
                w.af = std::min(w.af + r.step, r.maximum);
            }
            if (bar.high > s)
                w.turned = true;
        }
        *result = s;
        return 1;
    }
    w.highestHigh = bars[j].high;
    w.lowestLow = bars[j].low;
    for (int b = j - 1; b > j - r.days; --b) {
        const tagKLINEDATA &bar = bars[b];
        if (bar.high > w.highestHigh)
            w.highestHigh = bar.high;
        else if (bar.low < w.lowestLow)
            w.lowestLow = bar.low;
    }
    if (!previous)
        w.trend = r.startTrend != 0;
    else if (w.turned)
        w.trend = !w.trend;
    w.af = r.step;
    w.turned = false;
    *result = w.trend ? w.lowestLow : w.highestHigh;
    return 1;
}

void CSAR::ResetState() {
    PeriodTechnique::ResetState();
    m_states.clear();
    m_nStateBar = -1;
}

void CSAR::matchStates() {
    const uint64_t key = technique::parameterKey({static_cast<uint64_t>(days), static_cast<uint64_t>(startTrend),
                                                  std::bit_cast<uint64_t>(step), std::bit_cast<uint64_t>(maximum)});
    if (key != m_nStatesKey) {
        m_states.clear();
        m_nStatesKey = key;
    }
}

[[gnu::always_inline]] inline void CSAR::keepIn(StepState &s, double sar, const Working &w) {
    s.sar = sar;
    s.af = w.af;
    s.highestHigh = w.highestHigh;
    s.lowestLow = w.lowestLow;
    s.trend = w.trend;
    s.turned = w.turned;
    s.kept = true;
}

void CSAR::keepSteadyState(int j, double sar, const Working &w) {
    const auto at = static_cast<size_t>(j);
    const size_t size = m_states.size();
    if (at >= size) {
        m_states.resize(at + 1);
        for (size_t gap = size; gap < at; ++gap)
            m_states[gap].kept = false;
    }
    keepIn(m_states[at], sar, w);
}

void CSAR::keepState(int j, double sar) {
    if (j <= SteadyLast())
        keepSteadyState(j, sar, m_working);
}

// Bar i's SAR along the path from bar 0, continuing from the newest bar before i whose step
// state was kept (from bar 0 when there is none). Leaves the working state of bar i.
int CSAR::walk(int i, double *result) {
    matchStates();
    int from = std::min(i, static_cast<int>(m_states.size())) - 1;
    while (from >= 0 && !m_states[static_cast<size_t>(from)].kept)
        --from;
    bool any = from >= 0;
    double sar = 0;
    if (any) {
        const StepState &s = m_states[static_cast<size_t>(from)];
        sar = s.sar;
        m_working = Working{s.af, s.highestHigh, s.lowestLow, s.trend, s.turned};
    }
    for (int j = from + 1; j <= i; ++j) {
        double next = 0;
        if (!sarStep(rules(), m_working, m_pKData->GetData(), j, any ? &sar : nullptr, &next))
            continue;
        sar = next;
        any = true;
        m_nStateBar = j;
        StoreToCache(j, &sar);
        keepState(j, sar);
    }
    if (any)
        *result = sar;
    return any ? 1 : 0;
}

int CSAR::Compute1(double *value, int i, int usePrevious) {
    if (!BeginCompute(i))
        return 0;
    double v = 0;
    double *out = value ? value : &v;
    if (LoadFromCache(i, out))
        return 1;
    // The step form needs the working state that bar i-1's step left; otherwise walk.
    if (usePrevious && value && i > 0 && m_nStateBar == i - 1) {
        const double previous = *value;
        if (!sarStep(rules(), m_working, m_pKData->GetData(), i, &previous, out))
            return 0;
        m_nStateBar = i;
        StoreToCache(i, out);
        matchStates();
        keepState(i, *out);
        return 1;
    }
    return walk(i, out);
}

int CSAR::FillValueLine(int first, int last) {
    PassScope pass(*this);
    matchStates(); // once: the parameters stay as they are through the pass
    LineFill fill;
    if (OpenLines(1, first, last, &fill) && fill.first == first && NoneStored(fill, 1))
        return fillUnstored(first, fill.last);
    const int steadyLast = SteadyLast();
    const tagKLINEDATA *const bars = m_pKData->GetData();
    const Rules rules = this->rules();
    // The steps work on a copy in locals, which stay in registers (the members went through memory
    // at every bar); a walk works on the members.
    Working w = m_working;
    int stateBar = m_nStateBar;
    const int filled = FillCarried<1>(first, last, [&](LineFill &fill, int i, double *v, bool previous) {
        if (!previous || i == 0 || stateBar != i - 1) {
            m_working = w;
            m_nStateBar = stateBar;
            const bool found = walk(i, v) != 0;
            w = m_working;
            stateBar = m_nStateBar;
            return found;
        }
        const double before = v[0];
        if (!sarStep(rules, w, bars, i, &before, v))
            return false;
        stateBar = i;
        fill.store(1, i, v[0]);
        if (i <= steadyLast)
            keepSteadyState(i, v[0], w);
        return true;
    });
    m_working = w;
    m_nStateBar = stateBar;
    return filled;
}

// Steps bars from..to from bar from - 1's SAR in *sar and working state w, each bar's SAR into
// values[j - from] and its state into states[j] up to bar keepTo. Out of line with the state in
// locals: inside the fill's loop (through a reference, with stores that may alias it) or beside a
// call it went through memory at every bar.
[[gnu::noinline]] void CSAR::stepBars(const Rules rules, Working &w, double *sar, const tagKLINEDATA *bars, int from,
                                      int to, int keepTo, double *values, StepState *states) {
    Working step = w;
    double s = *sar;
    for (int j = from; j <= to; ++j) {
        const double before = s;
        sarStep(rules, step, bars, j, &before, &s); // a step after a bar with a SAR always gives one
        values[j - from] = s;
        if (j <= keepTo)
            keepIn(states[j], s, step);
    }
    w = step;
    *sar = s;
}

// The first bar with a SAR comes from a walk; every later one is a step from the bar before, a
// block of bars at a time, whose values the fill then copies.
int CSAR::fillUnstored(int first, int last) {
    double sar = 0;
    int i = first;
    while (i <= last && !walk(i, &sar))
        ++i;
    const int keepLast = std::min(last, SteadyLast());
    constexpr int kBlock = 1024;
    thread_local std::vector<double> sars; // kept from pass to pass, so a pass writes no fresh pages
    sars.resize(kBlock);
    double *const values = sars.data();
    for (int from = i + 1; from <= last; from += kBlock) {
        const int to = std::min(last, from + kBlock - 1);
        const int keepTo = std::min(to, keepLast);
        if (keepTo >= from && m_states.size() <= static_cast<size_t>(keepTo))
            m_states.resize(static_cast<size_t>(keepTo) + 1);
        stepBars(rules(), m_working, &sar, m_pKData->GetData(), from, to, keepTo, values, m_states.data());
        m_nStateBar = to;
        FillBars<1>(from, to, [&](int j, double *v) {
            v[0] = values[j - from];
            return 1;
        });
    }
    return 1;
}

int CSAR::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity CSAR::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    // The turn flag must be bar i's: from its kept step state, else from a walk to bar i.
    double v = 0;
    if (!BeginCompute(i))
        return 0;
    int isTurned = 0, isTrend = 0;
    matchStates();
    if (i < static_cast<int>(m_states.size()) && m_states[static_cast<size_t>(i)].kept) {
        isTurned = m_states[static_cast<size_t>(i)].turned;
        isTrend = m_states[static_cast<size_t>(i)].trend;
    } else {
        if (!walk(i, &v))
            return 0;
        isTurned = m_working.turned;
        isTrend = m_working.trend;
    }
    if (!isTurned)
        return 0;
    if (!isTrend) {
        setReason(reason, REASON_UP_TREND);
        return buyIntensity;
    }
    setReason(reason, REASON_DOWN_TREND);
    return sellIntensity;
}
