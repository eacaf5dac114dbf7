// MACD, PSY, CR and the two-line swing oscillators.
#include "Quorvex/series/SwingTechniques.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/OscillatorTechniques.h"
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

// The field of the bar that is its main price (open or close), read straight without
// GetMainPrice's checks and choice at every read; null for the average price, which is computed.
float tagKLINEDATA::*mainField(const CKData &kdata) {
    const int type = kdata.GetMainDataType();
    if (type == MAINDATA_AVERAGE)
        return nullptr;
    return type == MAINDATA_OPEN ? &tagKLINEDATA::open : &tagKLINEDATA::close;
}

// Gives fn(value), where value(j) is bar j's `field` for each j of the series, or its main price
// as GetMainPrice gives it when `field` is null (a float either way).
template <typename Fn> auto withBarValues(const CKData &kdata, float tagKLINEDATA::*field, Fn fn) {
    if (field)
        return fn([bars = kdata.GetData(), field](int j) { return bars[j].*field; });
    return fn([&kdata](int j) { return kdata.GetMainPrice(j); });
}

// Gives fn(price), where price(j) is bar j's main price for each j of the series: the field read
// straight where the main price is one.
template <typename Fn> auto withMainPrices(const CKData &kdata, Fn fn) {
    return withBarValues(kdata, mainField(kdata), fn);
}

} // namespace

// ---- CMACD --------------------------------------------------------------------------------------

void CMACD::LoadDefaultParams() {
    shortDays = 12;
    longDays = 26;
    deaDays = 9;
    strongBuyIntensity = technique::kDefaultStrongBuy;
    strongSellIntensity = technique::kDefaultStrongSell;
    SignalPairTechnique::LoadDefaultParams();
}

int CMACD::ParamsInRange() {
    return daysValid(shortDays) && daysValid(longDays) && daysValid(deaDays) &&
           intensitiesValid(strongBuyIntensity, strongSellIntensity) && SignalPairTechnique::ParamsInRange();
}

CMACD::Lines CMACD::fresh(int i) {
    const double s = shortDays, l = longDays;
    const int k = technique::smoothingStart(i, (s - 1) / (s + 1), (l - 1) / (l + 1));
    return withBarValues(*m_pKData, inputField(), [&](auto input) {
        Lines m;
        m.emaShort = m.emaLong = input(k);
        for (int j = k + 1; j <= i; ++j)
            step(m, input(j));
        return m;
    });
}

bool CMACD::hasValue(int i) const {
    return shortDays <= i + 1 && longDays <= i + 1 && deaDays <= i + 1;
}

int CMACD::Compute4(double *emaShort, double *emaLong, double *dif, double *dea, int i, int usePrevious) {
    if (!BeginCompute(i) || !hasValue(i))
        return 0;
    double l1 = 0, l2 = 0, l3 = 0, l4 = 0;
    double *p1 = emaShort ? emaShort : &l1, *p2 = emaLong ? emaLong : &l2, *p3 = dif ? dif : &l3, *p4 = dea ? dea : &l4;
    if (LoadFromCache(i, p1, p2, p3, p4))
        return 1;
    Lines m;
    if (usePrevious && emaShort && emaLong && dea) {
        m = {*emaShort, *emaLong, 0, *dea};
        step(m, withBarValues(*m_pKData, inputField(), [i](auto input) { return input(i); }));
    } else {
        m = fresh(i);
    }
    *p1 = m.emaShort;
    *p2 = m.emaLong;
    *p3 = m.dif;
    *p4 = m.dea;
    StoreToCache(i, p1, p2, p3, p4);
    return 1;
}

// What the line-range pass computes bar by bar: the first bar with a value fresh, each one after
// it a step on from the bar before, stored or computed.
int CMACD::FillLines(int first, int last, int lines) {
    PassScope pass(*this);
    LineFill fill;
    if (lines != 4 || !OpenLines(4, first, last, &fill) || fill.first != first)
        return 0;
    const int valued = std::max({shortDays, longDays, deaDays}) - 1; // the first bar hasValue() accepts
    Lines m;
    bool found = false;
    for (int i = fill.first; i <= fill.last; ++i) {
        if (fill.stored(1, i) && fill.stored(2, i) && fill.stored(3, i) && fill.stored(4, i)) {
            m = {fill.value(1, i), fill.value(2, i), fill.value(3, i), fill.value(4, i)};
            found = true;
            continue;
        }
        if (i < valued)
            continue;
        if (found) {
            const auto run = [&](auto input) { return stepUnstored(m, input, i, fill.last, fill); };
            i = withBarValues(*m_pKData, inputField(), run) - 1;
            m = {fill.value(1, i), fill.value(2, i), fill.value(3, i), fill.value(4, i)};
            continue;
        }
        m = fresh(i);
        found = true;
        fill.store(1, i, m.emaShort);
        fill.store(2, i, m.emaLong);
        fill.store(3, i, m.dif);
        fill.store(4, i, m.dea);
    }
    return 1;
}

// Steps on from m over bars from..to, storing each, up to the first bar whose lines are all
// stored already; gives that bar (to + 1 when there is none). input(k) is bar k's input, read in
// the loop, where the bars' loads overlap the chain of divisions. Out of line, so the chain stays
// in registers: around the pass's calls it would go through memory.
template <typename Input>
int CMACD::stepUnstored(const Lines &m, const Input &input, int from, int to, LineFill &fill) const {
    const double s = shortDays, l = longDays, d = deaDays;
    // Copies of their own: through the references, the flags' stores would make the loop read the
    // lines' and the bars' addresses again at each bar.
    LineFill f = fill;
    const Input in = input;
    Lines n = m;
    int i = from;
    for (; i <= to && !(f.stored(1, i) && f.stored(2, i) && f.stored(3, i) && f.stored(4, i)); ++i) {
        step(n, in(i), s, l, d);
        f.store(1, i, n.emaShort);
        f.store(2, i, n.emaLong);
        f.store(3, i, n.dif);
        f.store(4, i, n.dea);
    }
    return i;
}

float tagKLINEDATA::*CMACD::inputField() const {
    return m_pKData ? mainField(*m_pKData) : nullptr;
}

int CMACD::ValueRange(int first, int last, double *low, double *high) {
    const int count = BarCount();
    if (first < 0 || first >= count || last < 0 || last >= count)
        return 0;
    PassScope pass(*this);
    FillLines(first, last, 4); // the walk below then reads every bar from the cache
    double lo = 0, hi = 0, v[4] = {};
    bool found = false;
    for (int k = first; k <= last; ++k) {
        if (!Compute4(&v[0], &v[1], &v[2], &v[3], k, found ? 1 : 0))
            continue;
        const double values[3] = {v[2], v[3], 2 * (v[2] - v[3])};
        for (double x : values) {
            lo = found ? std::min(lo, x) : x;
            hi = found ? std::max(hi, x) : x;
            found = true;
        }
    }
    lo -= std::fabs(lo) * 0.02;
    hi += std::fabs(hi) * 0.02;
    if (std::fabs(lo) < kTiny)
        lo = -0.01;
    if (std::fabs(hi) < kTiny)
        hi = 0.01;
    if (hi - lo < 0.03)
        hi = lo + 0.05;
    if (low)
        *low = lo;
    if (high)
        *high = hi;
    return 1;
}

SignalIntensity CMACD::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    FillCacheRange(0, -1, 0);
    double low = 0, high = 0;
    const int minimum = std::max({shortDays, longDays, deaDays});
    if (!GetValueZoneLevels(reason, i, this, minimum, kZoneBars, 0.309, 0.682, &low, &high))
        return 0;
    double es = 0, el = 0, dif = 0, dea = 0;
    if (!Compute4(&es, &el, &dif, &dea, i, 0))
        return 0;
    if (const auto s = SignalDivergence(reason, this, i, 3, 4, strongBuyIntensity, strongSellIntensity))
        return *s;
    if (dif < low && dea < low && IsGoldenCross(this, i, 3, 4))
        return give(reason, REASON_GOLDEN_CROSS, buyIntensity);
    if (dif > high && dea > high && IsDeadCross(this, i, 3, 4))
        return give(reason, REASON_DEAD_CROSS, sellIntensity);
    return 0;
}

// ---- CPSY ---------------------------------------------------------------------------------------

int CPSY::barValue(int i, double &out) {
    if (i < days)
        return 0;
    const CKData &k = *m_pKData;
    auto rose = [&k](int j) { return k.GetMainPrice(j) > k.GetMainPrice(j - 1) ? 1.0 : 0.0; };
    const int rising = static_cast<int>(WindowSum(1, i - days + 1, i, rose));
    out = 100.0 * rising / days;
    return 1;
}

int CPSY::Compute1(double *value, int i, int) {
    return BeginCompute(i) && cachedLine(*this, value, i, [&](double &out) { return barValue(i, out); });
}

// The rising bars of the window counted as the pass moves: the same whole number the window's sum
// of ones and zeros gives. A window of n bars has only n + 1 values, so each is divided once
// into a table and a bar looks its value up (the division per bar cost more than the rest). The
// count, the day count and the bars' address live in the body itself (held by value): captured
// by reference, the count went through memory at every bar.
int CPSY::FillValueLine(int first, int last) {
    PassScope pass(*this); // may load the defaults, so before days is read
    if (!m_pKData)
        return 0;
    thread_local std::vector<double> percents; // kept from pass to pass: no fresh pages
    percents.resize(static_cast<size_t>(days) + 1);
    for (int rising = 0; rising <= days; ++rising)
        percents[static_cast<size_t>(rising)] = 100.0 * rising / days;
    return withMainPrices(*m_pKData, [&](auto price) {
        const auto body = [price, percent = percents.data(), days = days, counted = -1,
                           rising = 0](int i, double *out) mutable { // rising bars of counted - days + 1..counted
            const auto rose = [&price](int j) { return price(j) > price(j - 1) ? 1 : 0; };
            if (i < days)
                return 0;
            if (counted != i - 1) {
                rising = 0;
                for (int j = i - days + 1; j < i; ++j)
                    rising += rose(j);
            } else {
                rising -= rose(i - days);
            }
            rising += rose(i);
            counted = i;
            *out = percent[rising];
            return 1;
        };
        return FillBars<1>(first, last, body);
    });
}

int CPSY::ValueRange(int, int, double *low, double *high) {
    return technique::fixedPercentRange(low, high);
}

SignalIntensity CPSY::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double before = 0, now = 0;
    if (i < 1 || !Compute1(&before, i - 1, 0) || !Compute1(&now, i, 0))
        return 0;
    if (now < 30 && now >= before)
        return give(reason, REASON_OVERSOLD, buyIntensity);
    if (now > 70 && now <= before)
        return give(reason, REASON_OVERBOUGHT, sellIntensity);
    return 0;
}

// ---- CCR ----------------------------------------------------------------------------------------

void CCR::LoadDefaultParams() {
    PeriodTechnique::LoadDefaultParams();
    maDays1 = 10;
    maDays2 = 20;
    maDays3 = 40;
    maDays4 = 62;
}

int CCR::ParamsInRange() {
    return PeriodTechnique::ParamsInRange() && daysValid(maDays1) && daysValid(maDays2) && daysValid(maDays3) &&
           daysValid(maDays4);
}

namespace {
double middle(const tagKLINEDATA &bar) {
    return (static_cast<double>(bar.open) + bar.high + bar.low + bar.close) / 4;
}
// How far a bar reaches above (t[0]) and below (t[1]) the middle of the bar before it.
void reaches(const tagKLINEDATA &bar, double mid, double *t) {
    t[0] = technique::positivePart(bar.high - mid); // std::max(0.0, x): x when above zero, else +0
    t[1] = technique::positivePart(mid - bar.low);
}
// How far bar j reaches above and below the previous bar's middle (0 for bar 0).
void crReaches(const CKData &k, int j, double *t) {
    t[0] = t[1] = 0.0;
    if (j >= 1)
        reaches(k.ElementAt(j), middle(k.ElementAt(j - 1)), t);
}
// One of them: above (Sign 1) or below (Sign -1).
template <int Sign> struct CrReach {
    const CKData *k;
    double operator()(int j) const {
        double t[2];
        crReaches(*k, j, t);
        return t[Sign > 0 ? 0 : 1];
    }
};
int crOf(double up, double down, double &out) {
    if (down < kTiny)
        return 0;
    out = 100 * up / down;
    return 1;
}
} // namespace

int CCR::barValue(int i, double &out) {
    if (i < days)
        return 0;
    const double up = WindowSum(1, i - days + 1, i, CrReach<1>{m_pKData}, SumFrom::Newest);
    const double down = WindowSum(2, i - days + 1, i, CrReach<-1>{m_pKData}, SumFrom::Newest);
    return crOf(up, down, out);
}

// Each window's reaches summed newest first as barValue's loop sums them (running sums, where
// barValue takes them, give the same sums only while they are exact, so the pass does not keep
// their bookkeeping).
int CCR::FillValueLine(int first, int last) {
    PassScope pass(*this); // may load the defaults, so before days is read
    if (!m_pKData)
        return 0;
    // Bar by bar, each bar's middle kept for the next one's reaches: every bar is read once.
    const auto term = [bars = m_pKData->GetData(), next = -1, mid = 0.0](int j, double *t) mutable {
        t[0] = t[1] = 0.0;
        if (j >= 1)
            reaches(bars[j], j == next ? mid : middle(bars[j - 1]), t);
        mid = middle(bars[j]);
        next = j + 1;
    };
    return FillWindowLine<2>(first, last, days, SumFrom::Newest, term, [this](int i, const double *sums, double &out) {
        return i >= days && crOf(sums[0], sums[1], out);
    });
}

int CCR::Compute5(double *cr, double *ma1, double *ma2, double *ma3, double *ma4, int i, int) {
    if (!BeginCompute(i))
        return 0;
    const int windows[4] = {maDays1, maDays2, maDays3, maDays4};
    const int longest = *std::max_element(windows, windows + 4);
    if (days + longest > i + 1)
        return 0;
    double l[5] = {};
    double *outs[5] = {cr ? cr : &l[0], ma1 ? ma1 : &l[1], ma2 ? ma2 : &l[2], ma3 ? ma3 : &l[3], ma4 ? ma4 : &l[4]};
    if (LoadFromCache(i, outs[0], outs[1], outs[2], outs[3], outs[4]))
        return 1;
    PassScope pass(*this);
    double sums[4] = {};
    double own = 0;
    bool hasOwn = false;
    int found = 0;
    for (int k = i; k >= days && found < longest; --k) {
        double v = 0;
        if (!LineValue(k, &v))
            continue;
        if (k == i) {
            own = v;
            hasOwn = true;
        }
        for (int w = 0; w < 4; ++w)
            if (found < windows[w])
                sums[w] += v;
        ++found;
    }
    if (found < longest)
        return 0;
    *outs[0] = own;
    for (int w = 0; w < 4; ++w)
        *outs[w + 1] = sums[w] / windows[w];
    // A bar without a CR of its own keeps its averages but never caches a CR of 0.
    StoreToCache(i, hasOwn ? outs[0] : nullptr, outs[1], outs[2], outs[3], outs[4]);
    return 1;
}

int CCR::FillLines(int first, int last, int lines) {
    if (lines != 5)
        return BarValueLine::FillLines(first, last, lines);
    PassScope pass(*this); // may load the defaults, so before the day counts are read
    FillValueLine(first, last);
    const int longest = std::max({maDays1, maDays2, maDays3, maDays4});
    return FillAverages(first, last, {maDays1, maDays2, maDays3, maDays4}, days + longest - 1);
}

int CCR::ValueRange(int first, int last, double *low, double *high) {
    return LineRange5(this, first, last, low, high);
}

SignalIntensity CCR::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double v = 0;
    if (!Compute1(&v, i, 0))
        return 0;
    return SignalBeyondLevels(reason, v, 40, 300, REASON_OVERSOLD, REASON_OVERBOUGHT, buyIntensity, sellIntensity);
}

// ---- two-line oscillators -----------------------------------------------------------------------

SignalIntensity COSC::SignalAt(int i, int *reason) {
    if (!ParamsInRange())
        LoadDefaultParams();
    return zoneCrossSignal(reason, i, days + maDays, 0.3, 0.6);
}

void CUOS::LoadDefaultParams() {
    days1 = 7;
    days2 = 14;
    days3 = 28;
    CAveragedTechnique::LoadDefaultParams();
}

int CUOS::ParamsInRange() {
    return daysValid(days1) && daysValid(days2) && daysValid(days3) && CAveragedTechnique::ParamsInRange();
}

SignalIntensity CUOS::SignalAt(int i, int *reason) {
    if (!ParamsInRange())
        LoadDefaultParams();
    return zoneCrossSignal(reason, i, std::max({days1, days2, days3}) + maDays, 0.4, 0.6);
}

void CMAOSC::LoadDefaultParams() {
    shortDays = 6;
    longDays = 12;
    CAveragedTechnique::LoadDefaultParams();
}

int CMAOSC::ParamsInRange() {
    return daysValid(shortDays) && daysValid(longDays) && CAveragedTechnique::ParamsInRange();
}

SignalIntensity CMAOSC::SignalAt(int i, int *reason) {
    if (!ParamsInRange())
        LoadDefaultParams();
    return zoneCrossSignal(reason, i, std::max(shortDays, longDays) + maDays, 0.4, 0.5);
}

// ---- C36BIAS ------------------------------------------------------------------------------------

int C36BIAS::ValueRange(int first, int last, double *low, double *high) {
    return LineRange1(this, first, last, low, high);
}

SignalIntensity C36BIAS::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    double low = 0, high = 0, v = 0;
    if (!GetValueZoneLevels(reason, i, this, 6, 40, 0.02, 0.98, &low, &high) || !Compute1(&v, i, 0))
        return 0;
    return SignalBeyondLevels(reason, v, low, high, REASON_OVERSOLD, REASON_OVERBOUGHT, buyIntensity, sellIntensity);
}

// ---- CDPO ---------------------------------------------------------------------------------------

// Each bar's average is the sum of a window that ends days - 1 bars before it, added newest first
// as SimpleAverage's loop adds it (its running sums give the same sum only while they are exact,
// so the pass keeps none of their bookkeeping): the window of 2 * days terms ending at bar i of
// the prices moved days - 1 bars on, summed side by side with the other bars' windows.
int CDPO::FillValueLine(int first, int last) {
    PassScope pass(*this); // may load the defaults, so before days is read
    if (!m_pKData)
        return 0;
    const int shift = days - 1, n = 2 * days, valued = 3 * days - 2; // the first bar value() accepts
    return withMainPrices(*m_pKData, [&](auto price) {
        return FillWindowLine<1>(
            first, last, n, SumFrom::Newest,
            [&price, shift](int j, double *t) { *t = j >= shift ? static_cast<double>(price(j - shift)) : 0.0; },
            [&price, n, valued](int i, const double *sums, double &out) {
                if (i < valued)
                    return false;
                out = static_cast<double>(price(i)) - *sums / n;
                return true;
            });
    });
}

SignalIntensity CDPO::SignalAt(int i, int *reason) {
    if (!ParamsInRange())
        LoadDefaultParams();
    return zoneCrossSignal(reason, i, 3 * days + maDays, 0.2, 0.7);
}

// ---- CKST ---------------------------------------------------------------------------------------

void CKST::LoadDefaultParams() {
    technique::setDaysList(daysList, {9, 12, 18, 24});
    CAveragedTechnique::LoadDefaultParams();
}

int CKST::ParamsInRange() {
    return technique::daysListValid(daysList) && CAveragedTechnique::ParamsInRange();
}

namespace {
// KST of bar i, at or beyond the longest of lags[0..count), from price(j), bar j's main price: the
// rates of change over the lags in percent weighted 1, 2, 3, ...; 0 when a price is not above 0.
// The count is an int, or a constant that unrolls the loop.
template <typename Price, typename Count>
int kstAt(const Price &price, const uint32_t *lags, Count count, int i, double &out) {
    const double now = price(i);
    double sum = 0, weights = 0;
    for (int e = 0; e < count; ++e) {
        const double base = price(i - static_cast<int>(lags[e]));
        if (!(base > 0) || !(now > 0))
            return 0;
        sum += (e + 1) * ((now - base) * 100 / base);
        weights += e + 1;
    }
    out = sum / weights;
    return 1;
}
} // namespace

int CKST::barValue(int i, double &out) {
    if (static_cast<uint32_t>(i) < MaxDays(daysList))
        return 0;
    const CKData &k = *m_pKData;
    return kstAt([&k](int j) { return k.GetMainPrice(j); }, daysList.GetData(), daysList.GetSize(), i, out);
}

// The days list and the longest lag read once for the pass, not at every bar. The usual list of
// four lags is unrolled: the loop over a list of any length took half the pass (its exit
// mispredicted at every bar).
int CKST::FillValueLine(int first, int last) {
    PassScope pass(*this); // may load the defaults, so before the days list is read
    if (!m_pKData)
        return 0;
    const int longest = static_cast<int>(MaxDays(daysList));
    const uint32_t *lags = daysList.GetData();
    auto fill = [&](auto count) {
        return withMainPrices(*m_pKData, [&](auto price) {
            return FillLine(first, last,
                            [&](int i, double &out) { return i >= longest && kstAt(price, lags, count, i, out); });
        });
    };
    const int count = daysList.GetSize();
    return count == 4 ? fill(std::integral_constant<int, 4>{}) : fill(count);
}

SignalIntensity CKST::SignalAt(int i, int *reason) {
    setReason(reason, REASON_NONE);
    if (!ParamsInRange())
        LoadDefaultParams();
    if (i <= 1)
        return 0;
    return zoneCrossSignal(reason, i, static_cast<int>(MaxDays(daysList)) + maDays, 0.2, 0.6);
}
