// Oscillators: KDJ, R, RSI, BIAS, MTM, DMI, ROC, CCI, CV and ARBR.
#include "Quorvex/series/OscillatorTechniques.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/PassMainPrices.h"
#include "Quorvex/series/TechniqueRoutines.h"
#include "Quorvex/series/TechniqueShape.h"

using technique::atLeastZero;
using technique::cachedLine;
using technique::daysValid;
using technique::give;
using technique::intensityValid;
using technique::kTiny;
using technique::positivePart;
using technique::setReason;

namespace technique {

namespace {
// The first step m at which both running products fall below 0.001, or 0 when that takes more
// than `limit` steps (or never comes).
int smoothingSteps(double f1, double f2, int limit) {
    double p1 = 1, p2 = 1;
    for (int m = 1; m <= limit; ++m) {
        p1 *= f1;
        p2 *= f2;
        if (p1 < 0.001 && p2 < 0.001)
            return m;
    }
    return 0;
}
} // namespace

int smoothingStart(int i, double f1, double f2) {
    // The step count depends on the factors alone: each fresh walk of an appended bar would
    // otherwise run the ~90 dependent multiplications again. Kept for the last factors per thread.
    struct Steps {
        double f1 = 0, f2 = 0;
        int m = -1;
    };
    static thread_local Steps kept;
    if (kept.m < 0 || kept.f1 != f1 || kept.f2 != f2)
        kept = {f1, f2, smoothingSteps(f1, f2, 1 << 20)};
    if (kept.m > 0)
        return std::max(i - (kept.m - 1), 0);
    // Past the limit (or never): the walk starts at bar 0 whenever it reaches back to it.
    const int m = smoothingSteps(f1, f2, i + 1);
    return m > 0 ? i - (m - 1) : 0;
}

} // namespace technique

namespace {

// The sums of a pass's windows of n bars, each added newest first as the computing call's loop
// (or its exact running sums) adds it: sums[w][i - start] is term w's over bars i - n + 1..i, for
// each bar i of start + n - 1..last, where term(j, t) gives bar j's Terms terms. Kept from pass to
// pass (per Terms), so a pass writes no fresh pages; a term never starts another pass.
template <int Terms> struct PassSums {
    int start = 0;
    const double *sums[Terms] = {};
};
template <int Terms, typename Term> PassSums<Terms> newestFirstSums(int start, int last, int n, Term term) {
    thread_local std::vector<double> terms[Terms], sums[Terms];
    const auto count = static_cast<size_t>(last - start + 1);
    for (int w = 0; w < Terms; ++w) {
        terms[w].resize(count);
        sums[w].resize(count);
    }
    for (int j = start; j <= last; ++j) {
        double t[Terms];
        term(j, t);
        for (int w = 0; w < Terms; ++w)
            terms[w][static_cast<size_t>(j - start)] = t[w];
    }
    PassSums<Terms> out;
    out.start = start;
    for (int w = 0; w < Terms; ++w) {
        technique::windowSums(terms[w].data(), static_cast<int>(count), n, true, sums[w].data());
        out.sums[w] = sums[w].data();
    }
    return out;
}

// MTM and ROC: value and average both in the low zone and crossing upward buys, the mirror sells.
SignalIntensity zoneLineCross(CTechnique *t, int *reason, int i, int minimum, double lowFraction, double highFraction,
                              SignalIntensity buy, SignalIntensity sell) {
    setReason(reason, REASON_NONE);
    double low = 0, high = 0, v = 0, a = 0;
    if (!GetValueZoneLevels(reason, i, t, minimum, 120, lowFraction, highFraction, &low, &high))
        return 0;
    if (!t->Compute2(&v, &a, i, 0))
        return 0;
    if (v < low && a < low && IsGoldenCross(t, i, 1, 2))
        return give(reason, REASON_GOLDEN_CROSS, buy);
    if (v > high && a > high && IsDeadCross(t, i, 1, 2))
        return give(reason, REASON_DEAD_CROSS, sell);
    return 0;
}

} // namespace

// ---- CKDJ ---------------------------------------------------------------------------------------

void CKDJ::LoadDefaultParams() {
    PeriodTechnique::LoadDefaultParams();
    kDays = 3;
    dDays = 3;
    jMode = KDJ_J_FROM_K;
}

int CKDJ::ParamsInRange() {
    return PeriodTechnique::ParamsInRange() && daysValid(kDays) && daysValid(dDays) && daysValid(jMode);
}

int CKDJ::rsv(int j, double *value) {
    if (j < days - 1 || j < 0)
        return 0;
    float low = 0, high = 0;
    if (!LowHigh(j - days + 1, j, &low, &high))
        return 0;
    const double span = static_cast<double>(high) - low;
    *value = span < kTiny ? 100.0 : (m_pKData->ElementAt(j).close - static_cast<double>(low)) * 100 / span;
    return 1;
}

void CKDJ::step(double r, double &k, double &d) const {
    k = ((kDays - 1) * k) / kDays + r / kDays;
    d = ((dDays - 1) * d) / dDays + k / dDays;
}

double CKDJ::jValue(double k, double d) const {
    return jMode == KDJ_J_FROM_K ? 3 * k - 2 * d : 3 * d - 2 * k;
}

int CKDJ::Compute3(double *kOut, double *dOut, double *jOut, int i, int usePrevious) {
    if (!BeginCompute(i) || i + 1 < days)
        return 0;
    double k0 = 0, d0 = 0, j0 = 0;
    double *pk = kOut ? kOut : &k0, *pd = dOut ? dOut : &d0, *pj = jOut ? jOut : &j0;
    if (LoadFromCache(i, pk, pd, pj))
        return 1;
    double r = 0;
    if (!rsv(i, &r))
        return 0;
    double k = 50, d = 50;
    if (usePrevious && kOut && dOut) {
        k = *kOut;
        d = *dOut;
        step(r, k, d);
    } else {
        const int s = technique::smoothingStart(i, (kDays - 1.0) / kDays, (dDays - 1.0) / dDays);
        for (int j = s; j <= i; ++j) {
            double rj = 0;
            if (rsv(j, &rj))
                step(rj, k, d);
        }
    }
    *pk = k;
    *pd = d;
    *pj = jValue(k, d);
    StoreToCache(i, pk, pd, pj);
    return 1;
}

int CKDJ::ValueRange(int first, int last, double *low, double *high) {
    return LineRange3(this, first, last, low, high);
}

SignalIntensity CKDJ::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double k = 0, d = 0, j = 0;
    if (!FillCacheRange(0, -1, 0) || !Compute3(&k, &d, &j, i, 0))
        return 0;
    if (k < 25 && d < 25 && IsGoldenCross(this, i, 1, 2))
        return give(reason, REASON_GOLDEN_CROSS, buyIntensity);
    if (k > 75 && d > 75 && IsDeadCross(this, i, 1, 2))
        return give(reason, REASON_DEAD_CROSS, sellIntensity);
    return 0;
}

// ---- CR -----------------------------------------------------------------------------------------

int CR::Compute1(double *value, int i, int) {
    if (!BeginCompute(i) || i + 1 < days)
        return 0;
    return cachedLine(*this, value, i, [&](double &out) {
        float low = 0, high = 0;
        if (!LowHigh(i - days + 1, i, &low, &high))
            return 0;
        const double span = static_cast<double>(high) - low;
        out = span < kTiny ? 100.0 : (high - static_cast<double>(m_pKData->ElementAt(i).close)) * 100 / span;
        return 1;
    });
}

int CR::ValueRange(int, int, double *low, double *high) {
    return technique::fixedPercentRange(low, high);
}

// ---- CRSI ---------------------------------------------------------------------------------------

void CRSI::LoadDefaultParams() {
    technique::setDaysList(daysList, {10, 20});
    buyIntensity = technique::kDefaultBuy;
    strongBuyIntensity = technique::kDefaultStrongBuy;
    strongSellIntensity = technique::kDefaultStrongSell;
}

int CRSI::ParamsInRange() {
    return technique::daysListValid(daysList) && intensityValid(buyIntensity) && intensityValid(strongBuyIntensity) &&
           intensityValid(strongSellIntensity);
}

namespace {
// The rise of a price over the one before, or its fall, else 0: now > before ? now - before : 0
// and now > before ? 0 : before - now, as now > before exactly when now - before > 0 and when
// before - now < 0 (a difference is 0 only of equal numbers, and NaN compares false both ways).
double riseOf(double now, double before) {
    return positivePart(now - before);
}
double fallOf(double now, double before) {
    return atLeastZero(before - now);
}
// Bar j's rise (Sign 1) or fall (Sign -1).
template <int Sign> struct PriceChange {
    technique::MainPrice price;
    double operator()(int j) const {
        const double now = price(j), before = price(j - 1);
        return Sign > 0 ? riseOf(now, before) : fallOf(now, before);
    }
};
double relativeStrength(double up, double down) {
    return up + down < kTiny ? 100.0 : up * 100 / (up + down);
}
} // namespace

int CRSI::ComputeForDays(double *value, int i, int d, int) {
    if (!BeginCompute(i) || d < 1 || i < d)
        return 0;
    const double up = WindowSum(1, i - d + 1, i, PriceChange<1>{MainPriceTerm()}, SumFrom::Newest);
    const double down = WindowSum(2, i - d + 1, i, PriceChange<-1>{MainPriceTerm()}, SumFrom::Newest);
    if (value)
        *value = relativeStrength(up, down);
    return 1;
}

// The rises' and falls' running sums read straight where they are exact; bars outside them are
// computed alone.
int CRSI::DaysLine(int first, int last, int d, double *values, uint8_t *has) {
    const int exactLast = std::min(last, SteadyLast());
    const double *up = exactLast >= 0 ? RunningSums(1, exactLast, PriceChange<1>{MainPriceTerm()}) : nullptr;
    const double *down = up ? RunningSums(2, exactLast, PriceChange<-1>{MainPriceTerm()}) : nullptr;
    const int from = std::min(std::max({first, d, 1}), last + 1);
    const int to = down ? std::max(from, exactLast + 1) : from;
    const auto alone = [&](int i) { has[i - first] = ComputeForDays(&values[i - first], i, d, 0) ? 1 : 0; };
    for (int i = first; i < from; ++i)
        alone(i);
    for (int i = from; i < to; ++i)
        values[i - first] = relativeStrength(up[i + 1] - up[i + 1 - d], down[i + 1] - down[i + 1 - d]);
    std::memset(has + (from - first), 1, static_cast<size_t>(to - from));
    for (int i = to; i <= last; ++i)
        alone(i);
    return 1;
}

int CRSI::ValueRange(int, int, double *low, double *high) {
    return technique::fixedPercentRange(low, high);
}

SignalIntensity CRSI::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (i < 1)
        return 0;
    if (!ParamsInRange())
        LoadDefaultParams();
    int crossReason = REASON_NONE;
    const SignalIntensity cross =
        SignalDaysCross(&crossReason, this, daysList, i, strongBuyIntensity, strongSellIntensity);
    for (int e = 0; e < daysList.GetSize(); ++e) {
        const int d = static_cast<int>(daysList.GetAt(e));
        double before = 0, now = 0;
        if (!ComputeForDays(&before, i - 1, d, 0) || !ComputeForDays(&now, i, d, 0))
            return 0;
        if (now < 20)
            return give(reason, REASON_OVERSOLD, buyIntensity);
        if (now < 40 && cross == strongBuyIntensity)
            return give(reason, REASON_GOLDEN_CROSS, strongBuyIntensity);
        if (now > 60 && cross == strongSellIntensity)
            return give(reason, REASON_DEAD_CROSS, strongSellIntensity);
    }
    return 0;
}

// ---- CBIAS --------------------------------------------------------------------------------------

namespace {
using technique::Lanes;
using LaneMask = decltype(Lanes{} > Lanes{});
constexpr int kLanes = sizeof(Lanes) / sizeof(double);
constexpr Lanes kNoLanes = {}, kOneLanes = kNoLanes + 1;
const Lanes &lanesAt(const double *x) {
    return *reinterpret_cast<const Lanes *>(x);
}

// A line of a pass kept from pass to pass (so a pass writes no fresh pages): `count` doubles and
// room after them for a step of lanes to end past the last.
double *passScratch(int line, int count) {
    thread_local std::vector<double> lines[3];
    auto &l = lines[line];
    l.resize(static_cast<size_t>(count + kLanes));
    return l.data();
}

// The main prices of bars from..last in scratch line 0, read straight from the bars (0 after).
const double *passPrices(const CKData &k, int from, int last) {
    double *prices = passScratch(0, last - from + 1);
    technique::PassMainPrices(k).copy(from, last, prices);
    std::fill(prices + (last - from + 1), prices + (last - from + 1 + kLanes), 0.0);
    return prices;
}

// Line 1 of bars from..last of a pass, computed ahead a step of lanes at a time (one division
// instruction for two or four bars) and then handed to FillLine bar by bar. A step may end past
// `last`: its lanes land in the room after the line.
class PassLine {
public:
    PassLine(int from, int last) : m_from(from), m_values(passScratch(2, last - from + 1)) {
        thread_local std::vector<uint8_t> has;
        has.assign(static_cast<size_t>(last - from + 1 + kLanes), 0);
        m_has = has.data();
    }
    // The bars of a step from bar i on: their values and whether each has one (none before the
    // first bar set). By reference: the loops that call it are built for AVX2 as well, which
    // passes a vector by value in another way.
    void set(int i, const Lanes &values, const LaneMask &has) {
        std::memcpy(m_values + (i - m_from), &values, sizeof values);
        for (int l = 0; l < kLanes; ++l)
            m_has[i - m_from + l] = has[l] ? 1 : 0;
    }
    int operator()(int i, double &out) const {
        if (!m_has[i - m_from])
            return 0;
        out = m_values[i - m_from];
        return 1;
    }

private:
    int m_from;
    double *m_values;
    uint8_t *m_has;
};

// BIAS's values of bars from..last into line: prices and sums (each bar's window of n prices
// added up newest first) start at bar `read`. Built for AVX2 as well, like the window sums.
QUORVEX_LANE_BUILDS void biasValues(const double *prices, const double *sums, int read, int from, int last, int n,
                                    PassLine &line) {
    const Lanes count = kNoLanes + n;
    const LaneMask every = kNoLanes == kNoLanes; // each bar from n - 1 on has a value
    for (int i = from; i <= last; i += kLanes) {
        const Lanes ma = lanesAt(sums + (i - read)) / count, price = lanesAt(prices + (i - read));
        const LaneMask positive = ma > kTiny;
        line.set(i, positive ? (price - ma) * 100 / (positive ? ma : kOneLanes) : kNoLanes, every);
    }
}
} // namespace

// The pass adds up each bar's window of main prices newest first, as SimpleAverage's loop (or its
// exact running sums) adds it, several windows side by side, and computes the values a step of
// lanes at a time.
int CBIAS::FillValueLine(int first, int last) {
    PassScope pass(*this); // may load the defaults, so before days is read
    if (!m_pKData || first < 0 || first > last || last >= BarCount())
        return 0;
    const int n = days;
    const int read = std::max(first - n + 1, 0);
    const double *prices = passPrices(*m_pKData, read, last);
    double *sums = passScratch(1, last - read + 1);
    technique::windowSums(prices, last - read + 1, n, true, sums);
    PassLine line(first, last);
    biasValues(prices, sums, read, std::max(first, n - 1), last, n, line);
    return FillLine(first, last, line);
}

int CBIAS::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity CBIAS::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double v = 0;
    if (!Compute1(&v, i, 0))
        return 0;
    return SignalBeyondLevels(reason, v, -10, 5, REASON_OVERSOLD, REASON_OVERBOUGHT, buyIntensity, sellIntensity);
}

// ---- CMTM ---------------------------------------------------------------------------------------

namespace {
// Bar i's value from its main price and the one `days` bars before, price(j) giving bar j's main
// price (see technique::LaggedPriceLine). Inlined into a pass's loop, where each bar's prices come
// from memory while the divisions of the bars before it run. (Computed ahead two to a division in
// a loop of their own, as BIAS's values are, they cost more: that loop only waits for the bars.)
template <typename Formula, typename Price>
[[gnu::always_inline]] inline int laggedValue(const Price &price, int days, int i, double &out) {
    if (i < days)
        return 0;
    const double base = price(i - days), now = price(i);
    if (!Formula::has(now, base))
        return 0;
    out = Formula::value(now, base);
    return 1;
}
} // namespace

template <typename Derived> int technique::LaggedPriceLine<Derived>::barValue(int i, double &out) {
    return laggedValue<Derived>(this->MainPriceTerm(), this->days, i, out);
}

// The pass reads the prices straight from the bars, the day count from a local.
template <typename Derived> int technique::LaggedPriceLine<Derived>::FillValueLine(int first, int last) {
    CTechnique::PassScope pass(*this); // may load the defaults, so before days is read
    if (!this->m_pKData)
        return 0;
    return this->FillLine(first, last, [price = PassMainPrices(*this->m_pKData), n = this->days](int i, double &out) {
        return laggedValue<Derived>(price, n, i, out);
    });
}

template class technique::LaggedPriceLine<CMTM>;
template class technique::LaggedPriceLine<CROC>;

SignalIntensity CMTM::SignalAt(int i, int *reason) {
    if (!ParamsInRange())
        LoadDefaultParams();
    return zoneLineCross(this, reason, i, days + maDays, 0.3, 0.6, buyIntensity, sellIntensity);
}

// ---- CDMI ---------------------------------------------------------------------------------------

void CDMI::ResetState() {
    CTechnique::ResetState();
    adxRing = {};
    adxRingBars = {};
    adxRingPos = -1;
}

namespace {

// The directional movements and true range of bar j (j >= 1) that DMI sums.
double plusMove(const tagKLINEDATA &bar, const tagKLINEDATA &prev) {
    return atLeastZero(static_cast<double>(bar.high) - prev.high);
}
double minusMove(const tagKLINEDATA &bar, const tagKLINEDATA &prev) {
    return atLeastZero(static_cast<double>(prev.low) - bar.low);
}
double trueRange(const tagKLINEDATA &bar, const tagKLINEDATA &prev) {
    const double a = std::fabs(static_cast<double>(bar.close) - bar.low);
    const double b = std::fabs(static_cast<double>(bar.high) - prev.close);
    const double c = std::fabs(static_cast<double>(bar.low) - prev.close);
    return std::max({a, b, c});
}
// One of them as the term of a window sum (0 at bar 0).
template <double (*F)(const tagKLINEDATA &, const tagKLINEDATA &)> struct DmiTerm {
    const CKData *k;
    double operator()(int j) const { return j > 0 ? F(k->ElementAt(j), k->ElementAt(j - 1)) : 0.0; }
};
using PlusTerm = DmiTerm<plusMove>;
using MinusTerm = DmiTerm<minusMove>;
using RangeTerm = DmiTerm<trueRange>;

// +DI, -DI and DX from a window's sums; 0 when the window has no movement or range.
int dmiOf(double sPlus, double sMinus, double sTr, double *plusDi, double *minusDi, double *dx) {
    if (std::fabs(sTr) < kTiny || std::fabs(sPlus + sMinus) < kTiny)
        return 0;
    *plusDi = 100 * sPlus / sTr;
    *minusDi = 100 * sMinus / sTr;
    *dx = 100 * std::fabs(*plusDi - *minusDi) / (*plusDi + *minusDi);
    return 1;
}

} // namespace

int CDMI::directional(int i, int n, double *plusDi, double *minusDi, double *dx) {
    if (i < days || n < 1 || i - n + 1 < 1)
        return 0;
    const double sPlus = WindowSum(1, i - n + 1, i, PlusTerm{m_pKData}, SumFrom::Newest);
    const double sMinus = WindowSum(2, i - n + 1, i, MinusTerm{m_pKData}, SumFrom::Newest);
    const double sTr = WindowSum(3, i - n + 1, i, RangeTerm{m_pKData}, SumFrom::Newest);
    return dmiOf(sPlus, sMinus, sTr, plusDi, minusDi, dx);
}

// The ring always holds exactly `days` entries: a changed `days` gets a fresh ring.
void CDMI::ensureRing() {
    const size_t size = static_cast<size_t>(days);
    if (adxRing.size() == size && adxRingBars.size() == size)
        return;
    adxRing.assign(size, 0.0);
    adxRingBars.assign(size, -1);
    adxRingPos = -1;
}

// Inline, so a fresh walk calls nothing between its divisions and keeps its ADX in a register.
inline void CDMI::pushRing(double adx, int bar) {
    const int size = static_cast<int>(adxRing.size());
    // A bar computed again replaces its own entry instead of pushing out an older one. Most pushes
    // are of a new bar: a test of every entry without an early exit settles that in a few vector
    // steps, and only a bar present is then looked up.
    int present = 0;
    for (int k = 0; k < size; ++k)
        present |= adxRingBars[static_cast<size_t>(k)] == bar ? 1 : 0;
    for (int k = 0; present && k < size; ++k) {
        if (adxRingBars[static_cast<size_t>(k)] == bar) {
            adxRing[static_cast<size_t>(k)] = adx;
            return;
        }
    }
    ++adxRingPos;
    if (adxRingPos < 0 || adxRingPos >= size)
        adxRingPos = 0;
    adxRing[static_cast<size_t>(adxRingPos)] = adx;
    adxRingBars[static_cast<size_t>(adxRingPos)] = bar;
}

// A bar is in the ring at most once. Along a forward walk the bar `days` back is in the entry the
// next push replaces: that one is tried first, so the search usually ends at once and in the same
// place.
inline const double *CDMI::findRing(int bar) const {
    const size_t size = adxRingBars.size();
    const size_t next = adxRingPos >= 0 && static_cast<size_t>(adxRingPos) + 1 < size ? adxRingPos + 1 : 0;
    if (next < size && adxRingBars[next] == bar)
        return &adxRing[next];
    for (size_t k = 0; k < size; ++k) {
        if (adxRingBars[k] == bar)
            return &adxRing[k];
    }
    return nullptr;
}

inline void CDMI::stepAdx(int i, double dx, const double *back, double &adx, double &adxr) {
    adx = ((days - 1) * adx + dx) / days;
    adxr = back ? (*back + adx) / 2 : 0.0; // an incremental walk shows 0 until the ring reaches back
    pushRing(adx, i);
}

int CDMI::Compute4(double *plusDi, double *minusDi, double *adx, double *adxr, int i, int usePrevious) {
    if (!BeginCompute(i) || i < days)
        return 0;
    double l1 = 0, l2 = 0, l3 = 0;
    double *p1 = plusDi ? plusDi : &l1, *p2 = minusDi ? minusDi : &l2, *p3 = adx ? adx : &l3;
    if (LoadFromCache(i, p1, p2, p3)) {
        double cachedAdxr = 0;
        if (CachedValue(4, i, &cachedAdxr) && adxr)
            *adxr = cachedAdxr;
        return 1;
    }
    double pdi = 0, mdi = 0, dx = 0;
    if (!directional(i, days, &pdi, &mdi, &dx))
        return 0;
    *p1 = pdi;
    *p2 = mdi;
    ensureRing();
    double a = 0, r = 0;
    bool hasAdxr = false;
    if (usePrevious && adx) {
        a = *adx;
        const double *back = findRing(i - days);
        hasAdxr = back != nullptr;
        stepAdx(i, dx, back, a, r);
        if (adxr)
            *adxr = r;
    } else {
        double remembered = 0;
        // Each bar's DX enters the fresh walks of the ~45 bars after it: computed once and kept.
        auto dxOf = [this](int j, double *dx) {
            double jp = 0, jm = 0;
            return directional(j, days, &jp, &jm, dx);
        };
        const int s = technique::smoothingStart(i, (days - 1.0) / days, (days - 1.0) / days);
        // The walk's chain of divisions in a local of its own, kept in a register: `a`, whose
        // address stepAdx takes, would pass through memory at every step.
        double walk = 0;
        for (int j = s; j <= i; ++j) {
            double jdx = 0;
            if (!Kept(j, static_cast<uint64_t>(days), dxOf, &jdx))
                continue;
            walk = ((days - 1) * walk + jdx) / days;
            if (j == i - days) {
                remembered = walk;
                hasAdxr = true;
            }
            pushRing(walk, j);
        }
        a = walk;
        r = (remembered + a) / 2;
        if (hasAdxr && adxr)
            *adxr = r;
    }
    *p3 = a;
    // ADXR is stored only where it has a value of its own.
    StoreToCache(i, p1, p2, p3, hasAdxr ? &r : nullptr);
    return 1;
}

// The pane's pass, bar after bar as it calls Compute4, with every window's sums added up newest
// first side by side (newestFirstSums), which is what directional's loop or its exact running sums
// give, without running sums built through the pass. The pass reads a bar without an ADXR of its
// own back with the ADXR its walk carries (the last one stored), where a bar computed by the pass
// itself gives 0: such a bar after an ADXR is left to the pass, as is every bar after it.
int CDMI::FillLines(int first, int last, int lines) {
    if (lines != 4)
        return 0;
    PassScope pass(*this); // may load the defaults, so before days is read
    ensureRing();
    if (first < 0 || first > last || last >= BarCount())
        return 0;
    const PlusTerm plus{m_pKData};
    const MinusTerm minus{m_pKData};
    const RangeTerm range{m_pKData};
    const auto s = newestFirstSums<3>(std::max(first - days + 1, 0), last, days, [&](int j, double *t) {
        t[0] = plus(j);
        t[1] = minus(j);
        t[2] = range(j);
    });
    bool adxrSeen = false, stopped = false;
    return FillCarried<4>(first, last, [&](LineFill &fill, int i, double *v, bool previous) {
        if (stopped || i < days)
            return false;
        if (fill.stored(1, i) && fill.stored(2, i) && fill.stored(3, i)) { // as Compute4 reads it back
            for (int n = 1; n <= 3; ++n)
                v[n - 1] = fill.value(n, i);
            if (fill.stored(4, i))
                v[3] = fill.value(4, i);
            adxrSeen = adxrSeen || fill.stored(4, i);
            return true;
        }
        if (!previous) {
            const int found = CDMI::Compute4(&v[0], &v[1], &v[2], &v[3], i, 0);
            adxrSeen = adxrSeen || fill.stored(4, i);
            return found != 0;
        }
        double pdi = 0, mdi = 0, dx = 0;
        const int at = i - s.start;
        if (!dmiOf(s.sums[0][at], s.sums[1][at], s.sums[2][at], &pdi, &mdi, &dx))
            return false;
        const double *back = findRing(i - days);
        if (!back && (adxrSeen || v[3] != 0.0)) {
            stopped = true;
            return false;
        }
        const bool hasAdxr = back != nullptr;
        double a = v[2], r = 0;
        stepAdx(i, dx, back, a, r);
        v[0] = pdi;
        v[1] = mdi;
        v[2] = a;
        v[3] = r;
        fill.store(1, i, pdi);
        fill.store(2, i, mdi);
        fill.store(3, i, a);
        if (hasAdxr)
            fill.store(4, i, r);
        adxrSeen = adxrSeen || hasAdxr;
        return true;
    });
}

int CDMI::ValueRange(int first, int last, double *low, double *high) {
    return LineRange4(this, first, last, low, high);
}

// ---- CROC ---------------------------------------------------------------------------------------

SignalIntensity CROC::SignalAt(int i, int *reason) {
    if (!ParamsInRange())
        LoadDefaultParams();
    return zoneLineCross(this, reason, i, days + maDays, 0.309, 0.6, buyIntensity, sellIntensity);
}

// ---- CCCI ---------------------------------------------------------------------------------------

void CCCI::LoadDefaultParams() {
    AveragedPeriodTechnique::LoadDefaultParams();
    factor = 0.015;
}

int CCCI::ParamsInRange() {
    return AveragedPeriodTechnique::ParamsInRange() && factor > 0;
}

namespace {
double typicalPrice(const tagKLINEDATA &bar) {
    return (static_cast<double>(bar.high) + bar.low + 2.0 * bar.close) / 4;
}
} // namespace

int CCCI::barValue(int i, double &out) {
    if (i + 1 < days)
        return 0;
    const CKData &k = *m_pKData;
    const double ma = WindowSum(1, i - days + 1, i, [&k](int j) { return typicalPrice(k.ElementAt(j)); }) / days;
    double md = 0;
    for (int j = i - days + 1; j <= i; ++j)
        md += std::fabs(typicalPrice(m_pKData->ElementAt(j)) - ma);
    return value(typicalPrice(m_pKData->ElementAt(i)), ma, md, out);
}

int CCCI::value(double price, double ma, double md, double &out) const {
    md /= days;
    if (std::fabs(md) < kTiny)
        return 0;
    out = (price - ma) / (factor * md);
    return 1;
}

// The window sums of the typical price side by side (technique::windowSums) instead of its
// running sum: WindowSum gives what a loop over the window gives, since it answers from running
// sums only where they are exact. Then the distances from each mean side by side.
int CCCI::FillValueLine(int first, int last) {
    PassScope pass(*this); // may load the defaults, so before days is read
    if (!m_pKData || first < 0 || first > last || last >= BarCount())
        return BarValueLine::FillValueLine(first, last);
    if (!UnstoredSpan(1, &first, &last))
        return 1;
    const int from = std::max(first, days - 1); // the first bar with a whole window
    if (from > last)
        return BarValueLine::FillValueLine(first, last);
    const int start = from - days + 1, count = last - start + 1, bars = last - from + 1;
    // Kept from pass to pass, so a pass writes no fresh pages.
    thread_local std::vector<double> prices, sums, means, distances;
    prices.resize(static_cast<size_t>(count));
    sums.resize(static_cast<size_t>(count));
    means.resize(static_cast<size_t>(bars));
    distances.resize(static_cast<size_t>(bars));
    const tagKLINEDATA *k = m_pKData->GetData();
    for (int j = start; j <= last; ++j)
        prices[static_cast<size_t>(j - start)] = typicalPrice(k[j]);
    technique::windowSums(prices.data(), count, days, false, sums.data());
    technique::quotients(sums.data() + (days - 1), bars, days, means.data());
    technique::windowDistances(prices.data(), means.data(), bars, days, distances.data());
    const double *price = prices.data() + (days - 1), *mean = means.data(), *distance = distances.data();
    return FillLine(first, last, [&](int i, double &out) {
        const int b = i - from;
        return b >= 0 && value(price[b], mean[b], distance[b], out);
    });
}

SignalIntensity CCCI::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double v = 0;
    if (!Compute1(&v, i, 0))
        return 0;
    const SignalIntensity cross = SignalValueCrossAverage(reason, this, i, buyIntensity, sellIntensity);
    setReason(reason, REASON_NONE);
    if (v < -100 && cross == buyIntensity)
        return give(reason, REASON_GOLDEN_CROSS, buyIntensity);
    if (v > 100 && cross == sellIntensity)
        return give(reason, REASON_DEAD_CROSS, sellIntensity);
    return 0;
}

// ---- CCV ----------------------------------------------------------------------------------------

void CCV::LoadDefaultParams() {
    PeriodTechnique::LoadDefaultParams();
    shiftDays = 10;
}

int CCV::ParamsInRange() {
    return PeriodTechnique::ParamsInRange() && daysValid(shiftDays);
}

namespace {
// The high-low range of bar j, the term of CV's window means.
struct BarRange {
    const CKData *k;
    double operator()(int j) const { return static_cast<double>(k->ElementAt(j).high) - k->ElementAt(j).low; }
};
} // namespace

template <typename MeanRange> int CCV::value(int i, double &out, const MeanRange &meanRange) {
    if (days + shiftDays > i + 2)
        return 0;
    double a = 0, b = 0;
    meanRange(i, &a);
    meanRange(i - shiftDays + 1, &b);
    if (std::fabs(b) < kTiny)
        return 0;
    out = (a - b) * 100 / b;
    return 1;
}

int CCV::barValue(int i, double &out) {
    return value(i, out, [this](int last, double *mean) {
        *mean = WindowSum(1, last - days + 1, last, BarRange{m_pKData}) / days;
    });
}

namespace {
// CV's values of bars from..last into line from the means of bars from `read` on (each bar's
// window of n ranges), with the mean `shift` - 1 bars before. Built for AVX2 as well.
QUORVEX_LANE_BUILDS void cvValues(const double *means, int read, int from, int last, int shift, PassLine &line) {
    for (int i = from; i <= last; i += kLanes) {
        const Lanes a = lanesAt(means + (i - read)), b = lanesAt(means + (i - shift + 1 - read));
        const LaneMask flat = (b < kTiny) & (b > -kTiny); // |b| < kTiny
        line.set(i, flat ? kNoLanes : (a - b) * 100 / (flat ? kOneLanes : b), ~flat);
    }
}
} // namespace

// The pass adds up each window of bar ranges oldest first, as the computing call's loop (or its
// exact running sums) adds it, several windows side by side, takes each bar's mean once, and
// computes the values a step of lanes at a time.
int CCV::FillValueLine(int first, int last) {
    PassScope pass(*this); // may load the defaults, so before days is read
    if (!m_pKData || first < 0 || first > last || last >= BarCount())
        return 0;
    const int n = days, shift = shiftDays;
    const int read = std::max(first - shift - n + 2, 0);
    const int count = last - read + 1;
    double *ranges = passScratch(0, count);
    const BarRange range{m_pKData};
    for (int j = read; j <= last; ++j)
        ranges[j - read] = range(j);
    double *means = passScratch(1, count);
    technique::windowSums(ranges, count, n, false, means);
    if (count >= n)
        technique::quotients(means + (n - 1), count - (n - 1), n, means + (n - 1));
    PassLine line(first, last);
    cvValues(means, read, std::max(first, n + shift - 2), last, shift, line);
    return FillLine(first, last, line);
}

int CCV::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity CCV::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double x = 0, y = 0, z = 0;
    if (i < 2 || !Compute1(&x, i - 2, 0) || !Compute1(&y, i - 1, 0) || !Compute1(&z, i, 0))
        return 0;
    if (x < 0 && y < 0 && z < 0 && y <= x && z > y)
        return give(reason, REASON_OVERSOLD, buyIntensity);
    if (x > 0 && y > 0 && z > 0 && y >= x && z < y)
        return give(reason, REASON_OVERBOUGHT, sellIntensity);
    return 0;
}

// ---- CARBR --------------------------------------------------------------------------------------

void CARBR::LoadDefaultParams() {
    PeriodTechnique::LoadDefaultParams();
    strongBuyIntensity = technique::kDefaultStrongBuy;
    strongSellIntensity = technique::kDefaultStrongSell;
}

int CARBR::ParamsInRange() {
    return PeriodTechnique::ParamsInRange() && technique::intensitiesValid(strongBuyIntensity, strongSellIntensity);
}

namespace {
// Movement W (0..3) of bar j (j >= 1) that AR and BR sum: high over open, open over low, and the
// high's rise over and the low's fall under the close before.
template <int W> struct ArbrMove {
    const CKData *k;
    double operator()(int j) const {
        if (j < 1)
            return 0.0;
        const tagKLINEDATA &bar = k->ElementAt(j);
        const double prevClose = k->ElementAt(j - 1).close;
        if constexpr (W == 0)
            return static_cast<double>(bar.high) - bar.open;
        else if constexpr (W == 1)
            return static_cast<double>(bar.open) - bar.low;
        else if constexpr (W == 2)
            return atLeastZero(bar.high - prevClose);
        else
            return atLeastZero(prevClose - bar.low);
    }
};
} // namespace

template <typename Sum> int CARBR::values(double *ar, double *br, const Sum &sum) {
    const double ho = sum(std::integral_constant<int, 0>{}), ol = sum(std::integral_constant<int, 1>{});
    const double hc = sum(std::integral_constant<int, 2>{}), cl = sum(std::integral_constant<int, 3>{});
    if (ol < kTiny || cl < kTiny)
        return 0;
    *ar = ho * 100 / ol;
    *br = hc * 100 / cl;
    return 1;
}

int CARBR::Compute2(double *ar, double *br, int i, int) {
    if (!BeginCompute(i) || i < days)
        return 0;
    double l1 = 0, l2 = 0;
    double *pa = ar ? ar : &l1, *pb = br ? br : &l2;
    if (LoadFromCache(i, pa, pb))
        return 1;
    const bool found = values(
        pa, pb, [&](auto w) { return WindowSum(w + 1, i - days + 1, i, ArbrMove<decltype(w)::value>{m_pKData}); });
    if (!found)
        return 0;
    StoreToCache(i, pa, pb);
    return 1;
}

// The pass reads the movements' running sums straight where they are exact.
int CARBR::FillLines(int first, int last, int lines) {
    if (lines != 2)
        return 0;
    PassScope pass(*this); // may load the defaults, so before days is read
    const int exactLast = std::min(last, SteadyLast());
    const double *sums[4] = {};
    if (exactLast >= 0 && exactLast < BarCount()) {
        sums[0] = RunningSums(1, exactLast, ArbrMove<0>{m_pKData});
        sums[1] = RunningSums(2, exactLast, ArbrMove<1>{m_pKData});
        sums[2] = RunningSums(3, exactLast, ArbrMove<2>{m_pKData});
        sums[3] = RunningSums(4, exactLast, ArbrMove<3>{m_pKData});
    }
    return FillBars<2>(first, last, [&](int i, double *v) {
        if (i < days)
            return 0;
        return values(&v[0], &v[1], [&](auto w) {
            const double *s = sums[w];
            if (s && i <= exactLast)
                return s[i + 1] - s[i + 1 - days];
            return WindowSum(w + 1, i - days + 1, i, ArbrMove<decltype(w)::value>{m_pKData});
        });
    });
}

int CARBR::ValueRange(int first, int last, double *low, double *high) {
    return LineRange2(this, first, last, low, high);
}

SignalIntensity CARBR::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double ar = 0, br = 0;
    if (!Compute2(&ar, &br, i, 0))
        return 0;
    const SignalIntensity cross = SignalValueCrossAverage(reason, this, i, strongBuyIntensity, strongSellIntensity);
    setReason(reason, REASON_NONE);
    if ((ar < 50 || br < 50) && cross == strongBuyIntensity)
        return give(reason, REASON_GOLDEN_CROSS, strongBuyIntensity);
    if ((ar > 180 || br > 300) && cross == strongSellIntensity)
        return give(reason, REASON_DEAD_CROSS, strongSellIntensity);
    return SignalBeyondLevels(reason, ar, 50, 200, REASON_OVERSOLD, REASON_OVERBOUGHT, buyIntensity, sellIntensity);
}
