// REI, DMKI, PCNT, HLC, CDP, ASI and ATR.
#include "Quorvex/series/RangeTechniques.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/PassMainPrices.h"
#include "Quorvex/series/TechniqueRoutines.h"
#include "Quorvex/series/TechniqueShape.h"

using technique::atLeastZero;
using technique::cachedLine;
using technique::daysValid;
using technique::give;
using technique::intensitiesValid;
using technique::intensityValid;
using technique::kTiny;
using technique::kZoneBars;
using technique::PassMainPrices;
using technique::setReason;

// ---- CREI ---------------------------------------------------------------------------------------

namespace {
// Bar b's move (t[0]: left out beside a gap, 0 before bar 8) and the size of its move (t[1]: 0
// before bar 2).
[[gnu::always_inline]] inline void reiTerms(const CKData &k, int b, double *t) {
    auto high = [&k](int j) { return static_cast<double>(k.ElementAt(j).high); };
    auto low = [&k](int j) { return static_cast<double>(k.ElementAt(j).low); };
    auto close = [&k](int j) { return static_cast<double>(k.ElementAt(j).close); };
    t[0] = t[1] = 0;
    if (b < 2)
        return;
    const double d1 = high(b) - high(b - 2), d2 = low(b) - low(b - 2);
    t[1] = std::fabs(d1) + std::fabs(d2);
    if (b < 8)
        return;
    const bool upGap =
        close(b - 7) > high(b - 2) && close(b - 8) > high(b - 2) && low(b - 5) > high(b) && low(b - 6) > high(b);
    const bool downGap =
        close(b - 7) < low(b - 2) && close(b - 8) < low(b - 2) && high(b - 5) < low(b) && high(b - 6) < low(b);
    t[0] = (d1 + d2) * (upGap ? 0 : 1) * (downGap ? 0 : 1);
}
int expansionIndex(double sum, double absolute, double &out) {
    if (std::fabs(absolute) < kTiny)
        return 0;
    out = sum / absolute;
    return 1;
}
} // namespace

int CREI::barValue(int i, double &out) {
    if (i < days + 7)
        return 0;
    double sums[2];
    NewestFirstSums<2>(
        i - days + 1, i, [this](int j, double *t) { reiTerms(*m_pKData, j, t); }, sums);
    return expansionIndex(sums[0], sums[1], out);
}

// Each window's sums added up newest first as the loop of the computing call adds them (equal to
// the running sums wherever those are exact).
int CREI::FillValueLine(int first, int last) {
    PassScope pass(*this);
    return FillWindowLine<2>(
        first, last, days, SumFrom::Newest, [this](int b, double *t) { reiTerms(*m_pKData, b, t); },
        [this](int i, const double *sums, double &out) {
            return i >= days + 7 && expansionIndex(sums[0], sums[1], out);
        });
}

int CREI::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity CREI::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double before = 0, now = 0;
    if (i <= 0 || !Compute1(&before, i - 1, 0) || !Compute1(&now, i, 0))
        return 0;
    if (before < -0.6 && now > -0.6)
        return give(reason, REASON_UP_TREND, buyIntensity);
    if (before > 0.6 && now < 0.6)
        return give(reason, REASON_DOWN_TREND, sellIntensity);
    return 0;
}

// ---- CDMKI --------------------------------------------------------------------------------------

namespace {
// How far bar j (j >= 1) reaches above the previous high (t[0]) and below its low (t[1]).
[[gnu::always_inline]] inline void reaches(const CKData &k, int j, double *t) {
    t[0] = t[1] = 0;
    if (j < 1)
        return;
    const tagKLINEDATA &b = k.ElementAt(j), &p = k.ElementAt(j - 1);
    t[0] = atLeastZero(static_cast<double>(b.high) - p.high);
    t[1] = atLeastZero(static_cast<double>(p.low) - b.low);
}
int demarker(double up, double down, double &out) {
    if (std::fabs(up + down) < kTiny)
        return 0;
    out = up / (up + down);
    return 1;
}
} // namespace

int CDMKI::barValue(int i, double &out) {
    if (i < days)
        return 0;
    double sums[2];
    NewestFirstSums<2>(
        i - days + 1, i, [this](int j, double *t) { reaches(*m_pKData, j, t); }, sums);
    return demarker(sums[0], sums[1], out);
}

// Each window's sums added up newest first as the loop of the computing call adds them (equal to
// the running sums wherever those are exact).
int CDMKI::FillValueLine(int first, int last) {
    PassScope pass(*this);
    return FillWindowLine<2>(
        first, last, days, SumFrom::Newest, [this](int j, double *t) { reaches(*m_pKData, j, t); },
        [this](int i, const double *sums, double &out) { return i >= days && demarker(sums[0], sums[1], out); });
}

int CDMKI::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity CDMKI::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double v = 0;
    if (!Compute1(&v, i, 0))
        return 0;
    return SignalBeyondLevels(reason, v, 0.3, 0.7, REASON_OVERSOLD, REASON_OVERBOUGHT, buyIntensity, sellIntensity);
}

// ---- CPCNT, CHLC --------------------------------------------------------------------------------

namespace {
// Bar i's change from the bar before in percent, price(j) giving bar j's main price: 1 with it in
// out, 0 without. Inlined into the pass's loop, where a call per bar kept the divisions of
// neighbouring bars from overlapping.
template <typename Price> [[gnu::always_inline]] inline int percentChange(Price price, int i, double &out) {
    if (i < 1)
        return 0;
    const double before = price(i - 1), now = price(i);
    if (!(before > 0) || !(now > 0))
        return 0;
    out = 100 * (now - before) / before;
    return 1;
}
} // namespace

int CPCNT::barValue(int i, double &out) {
    return percentChange(MainPriceTerm(), i, out);
}

int CPCNT::FillValueLine(int first, int last) {
    if (!m_pKData)
        return 0;
    return FillLine(first, last,
                    [price = PassMainPrices(*m_pKData)](int i, double &out) { return percentChange(price, i, out); });
}

SignalIntensity CPCNT::SignalAt(int i, int *reason) {
    if (!ParamsInRange())
        LoadDefaultParams();
    return zoneCrossSignal(reason, i, maDays, 0.5, 0.5);
}

namespace {
double weightedPrice(const CKData &k, int j) {
    const tagKLINEDATA &b = k.ElementAt(j);
    return (static_cast<double>(b.high) + b.low + 2.0 * b.close) / 4;
}
} // namespace

int CHLC::barValue(int i, double &out) {
    if (days > i + 1)
        return 0;
    const CKData &k = *m_pKData;
    const double sum = WindowSum(1, i - days + 1, i, [&k](int j) { return weightedPrice(k, j); });
    out = sum / days;
    return 1;
}

int CHLC::FillValueLine(int first, int last) {
    PassScope pass(*this);
    return FillWindowLine<1>(
        first, last, days, SumFrom::Oldest, [this](int j, double *t) { *t = weightedPrice(*m_pKData, j); },
        [this](int, const double *sums, double &out) {
            out = *sums / days;
            return 1;
        });
}

SignalIntensity CHLC::SignalAt(int i, int *reason) {
    if (!ParamsInRange())
        LoadDefaultParams();
    return zoneCrossSignal(reason, i, days + maDays, 0.4, 0.6, 360);
}

// ---- CCDP ---------------------------------------------------------------------------------------

namespace {
// The levels of bar i (i >= 1) from the bar before. Inlined into the pass's loop, where a call per
// bar cost more than the arithmetic.
[[gnu::always_inline]] inline int cdpLevels(const tagKLINEDATA *bars, int i, double *v) {
    if (i < 1)
        return 0;
    const tagKLINEDATA &prev = bars[i - 1];
    const double h = prev.high, lo = prev.low, c = prev.close;
    const double cdp = (h + lo + 2 * c) / 4;
    v[0] = cdp + (h - lo);
    v[1] = 2 * cdp - lo;
    v[2] = cdp - (h - lo);
    v[3] = 2 * cdp - h;
    return 1;
}

// The levels of bars from..to (from >= 1), bar j's of line n into lines[n][j - from]: four bars at
// a time, each lane the very operations cdpLevels makes.
QUORVEX_LANE_BUILDS void cdpStretch(const tagKLINEDATA *bars, int from, int to, double *const *lines) {
    using technique::Lanes;
    // Open, high, low and close of one bar.
    using Prices = float __attribute__((vector_size(16), aligned(4), may_alias));
    auto prices = [bars](int j) { return *reinterpret_cast<const Prices *>(&bars[j].open); };
    auto at = [lines, from](int n, int j) { return reinterpret_cast<Lanes *>(lines[n] + (j - from)); };
    int i = from;
    for (; i + 4 <= to + 1; i += 4) {
        const Prices a = prices(i - 1), b = prices(i), c = prices(i + 1), d = prices(i + 2);
        const Prices hlAB = __builtin_shufflevector(a, b, 1, 5, 2, 6), hlCD = __builtin_shufflevector(c, d, 1, 5, 2, 6);
        const Prices cAB = __builtin_shufflevector(a, b, 3, 7, 3, 7), cCD = __builtin_shufflevector(c, d, 3, 7, 3, 7);
        const Lanes h = __builtin_convertvector(__builtin_shufflevector(hlAB, hlCD, 0, 1, 4, 5), Lanes);
        const Lanes lo = __builtin_convertvector(__builtin_shufflevector(hlAB, hlCD, 2, 3, 6, 7), Lanes);
        const Lanes cl = __builtin_convertvector(__builtin_shufflevector(cAB, cCD, 0, 1, 4, 5), Lanes);
        const Lanes cdp = (h + lo + 2 * cl) / 4;
        *at(0, i) = cdp + (h - lo);
        *at(1, i) = 2 * cdp - lo;
        *at(2, i) = cdp - (h - lo);
        *at(3, i) = 2 * cdp - h;
    }
    for (; i <= to; ++i) {
        double v[4] = {};
        cdpLevels(bars, i, v);
        for (int n = 0; n < 4; ++n)
            lines[n][i - from] = v[n];
    }
}
} // namespace

int CCDP::Compute4(double *ah, double *nh, double *al, double *nl, int i, int) {
    if (!BeginCompute(i))
        return 0;
    double v[4] = {};
    double *p[4] = {ah ? ah : &v[0], nh ? nh : &v[1], al ? al : &v[2], nl ? nl : &v[3]};
    if (LoadFromCache(i, p[0], p[1], p[2], p[3]))
        return 1;
    if (!cdpLevels(m_pKData->GetData(), i, v))
        return 0;
    for (int n = 0; n < 4; ++n)
        *p[n] = v[n];
    StoreToCache(i, p[0], p[1], p[2], p[3]);
    return 1;
}

int CCDP::FillLines(int first, int last, int lines) {
    if (lines != 4 || !m_pKData)
        return 0;
    // The bars read through a pointer of the loop's own: through the series, every flag stored
    // (a byte, which may alias it) made the loop fetch the bars' address anew.
    const tagKLINEDATA *bars = m_pKData->GetData();
    return FillStretch<4>(
        std::max(first, 1), last, [bars](int i, double *v) { return cdpLevels(bars, i, v); },
        [bars](int from, int to, double *const *lines) { cdpStretch(bars, from, to, lines); });
}

int CCDP::ValueRange(int first, int last, double *low, double *high) {
    return LineRange4(this, first, last, low, high);
}

// ---- CASI ---------------------------------------------------------------------------------------

int CASI::swingIndex(int k, double *si) const {
    const tagKLINEDATA &b = m_pKData->ElementAt(k), &p = m_pKData->ElementAt(k - 1);
    const double h = b.high, l = b.low, c = b.close, o = b.open, cp = p.close, lp = p.low, op = p.open;
    const double a = std::fabs(h - cp), bb = std::fabs(l - cp), x3 = std::fabs(h - lp), d = std::fabs(cp - op);
    if (a < kTiny || bb < kTiny || d < kTiny || std::fabs(c - o) < kTiny)
        return 0;
    double r = 0;
    if (a >= bb && a >= x3)
        r = a + 1 / (2 * bb) + 1 / (4 * d);
    else if (bb >= a && bb >= x3)
        r = bb + 1 / (2 * a) + 1 / (4 * d);
    else
        r = x3 + 1 / (4 * d);
    if (std::fabs(r) < kTiny)
        return 0;
    const double x = (c - cp) + 1 / (2 * (c - o)) + (cp - op);
    *si = 50 * std::max(a, bb) * x / (3 * r);
    return 1;
}

int CASI::barValue(int i, double &out) {
    if (i < days)
        return 0;
    double sum = 0;
    int summed = 0;
    for (int k = i; k >= 1 && summed < days; --k) {
        double si = 0;
        if (!swingIndex(k, &si))
            continue;
        sum += si;
        ++summed;
    }
    if (summed < days)
        return 0;
    out = sum;
    return 1;
}

// The swing indices of the range once, each bar's sum taken from their list as the walk back sums it.
int CASI::FillValueLine(int first, int last) {
    PassScope pass(*this);
    if (!m_pKData || days <= 0 || first < 0 || first > last || last >= BarCount())
        return 0;
    if (!UnstoredSpan(1, &first, &last))
        return 1;
    std::vector<double> indices, sums;
    std::vector<int> ends;
    technique::presentValues(
        first, last, days - 1, [this](int k, double *si) { return k >= 1 && swingIndex(k, si); }, &indices, &ends);
    sums.resize(indices.size());
    technique::windowSums(indices.data(), static_cast<int>(indices.size()), days, true, sums.data());
    return FillLine(first, last, [&](int i, double &out) {
        const int end = ends[static_cast<size_t>(i - first)];
        if (i < days || end < days)
            return 0;
        out = sums[static_cast<size_t>(end) - 1];
        return 1;
    });
}

int CASI::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity CASI::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    if (!GetValueZoneLevels(reason, i, this, days, kZoneBars, 0.3, 0.7, nullptr, nullptr))
        return 0;
    return SignalDivergence(reason, this, i, 1, 0, buyIntensity, sellIntensity).value_or(0);
}

// ---- CATR ---------------------------------------------------------------------------------------

namespace {
// Bar j's true range (0 for the first bar).
double trueRange(const CKData &k, int j) {
    if (j < 1)
        return 0.0;
    const tagKLINEDATA &b = k.ElementAt(j);
    const double pc = k.ElementAt(j - 1).close;
    return std::max({static_cast<double>(b.high) - b.low, std::fabs(pc - b.high), std::fabs(pc - b.low)});
}
} // namespace

int CATR::barValue(int i, double &out) {
    if (i < days)
        return 0;
    const CKData &k = *m_pKData;
    const double sum = WindowSum(
        1, i - days + 1, i, [&k](int j) { return trueRange(k, j); }, SumFrom::Newest);
    out = sum / days;
    return 1;
}

int CATR::FillValueLine(int first, int last) {
    PassScope pass(*this);
    return FillWindowLine<1>(
        first, last, days, SumFrom::Newest, [this](int j, double *t) { *t = trueRange(*m_pKData, j); },
        [this](int i, const double *sums, double &out) {
            if (i < days)
                return 0;
            out = *sums / days;
            return 1;
        });
}

int CATR::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity CATR::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    double low = 0, high = 0, v = 0;
    if (!GetValueZoneLevels(reason, i, this, days, kZoneBars, 0.3, 0.7, &low, &high) || !Compute1(&v, i, 0))
        return 0;
    // High volatility gives the first (buy) intensity, as the indicator has always read it.
    if (v > high)
        return give(reason, REASON_OVERSOLD, buyIntensity);
    if (v < low)
        return give(reason, REASON_OVERBOUGHT, sellIntensity);
    return 0;
}
