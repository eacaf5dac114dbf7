// Base of every technical indicator: attaches to one K-line series, computes its output lines bar
// by bar through the Compute slots, keeps up to five cached lines with a validity flag per bar, and
// turns values into buy/sell signals with an intensity that decays from bar to bar.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/PassMainPrices.h"

class CSPDWordArray;

// Strength of a signal, -15..15: positive buys, negative sells, 0 is no signal.
using SignalIntensity = int32_t;

// Why a signal fired. Even codes of 2/3, 4/5, 6/7 and 10/11 go with buy; in 8/9 the odd one buys.
enum SignalReason : int32_t {
    REASON_NONE = 1,
    REASON_BOTTOM_DIVERGENCE = 2,
    REASON_TOP_DIVERGENCE = 3,
    REASON_GOLDEN_CROSS = 4,
    REASON_DEAD_CROSS = 5,
    REASON_UP_TREND = 6,
    REASON_DOWN_TREND = 7,
    REASON_OVERBOUGHT = 8,
    REASON_OVERSOLD = 9,
    REASON_BELOW_LOWER_BAND = 10,
    REASON_ABOVE_UPPER_BAND = 11,
};

namespace technique {
constexpr int kMaxDays = 1024;
constexpr int kMaxIntensity = 15;
constexpr int kCacheLines = 5;
constexpr int kDefaultBuy = 10;
constexpr int kDefaultSell = -10;
constexpr int kDefaultStrongBuy = 15;
constexpr int kDefaultStrongSell = -15;

inline bool daysValid(int days) {
    return days >= 1 && days <= kMaxDays;
}
inline bool intensityValid(int s) {
    return s >= -kMaxIntensity && s <= kMaxIntensity;
}
// Not empty, every entry 1..1024 compared unsigned.
bool daysListValid(const CSPDWordArray &list);
void setDaysList(CSPDWordArray &list, std::initializer_list<uint32_t> days);
void copyDaysList(CSPDWordArray &to, const CSPDWordArray &from);
// One decay step toward zero that stops at +-1.
inline SignalIntensity decayOnce(SignalIntensity s) {
    return s > 1 ? s - 1 : (s < -1 ? s + 1 : s);
}
// Four doubles operated on lane by lane, each lane one IEEE operation as a scalar one would be;
// read in place from any double. The loops that use it are built for AVX2 as well (one
// instruction a group), picked when the program starts.
using Lanes = double __attribute__((vector_size(32), aligned(8), may_alias));
// Marks a function on Lanes to be built for AVX2 as well as for any x86-64. The thread
// sanitizer's runtime is not up when the program picks between them (before main), so its builds
// keep the one for any x86-64.
#if defined(__SANITIZE_THREAD__)
#define QUORVEX_LANE_BUILDS
#else
#define QUORVEX_LANE_BUILDS [[gnu::target_clones("avx2", "default")]]
#endif
// The value of the lowest bit of t: t = significand * 2^exponent, so that bit is worth
// 2^(exponent + trailing zeros); infinity for a zero. The lowest bit of the fraction with t's
// exponent, less that power of two alone, is worth what that bit is (exactly: the two are within
// a factor of two); without a fraction the lowest bit is the leading one. termScale takes four
// terms at once the same way.
inline double lowestBit(double t) {
    constexpr uint64_t kExponent = uint64_t{0x7ff} << 52, kFraction = (uint64_t{1} << 52) - 1;
    const auto bits = std::bit_cast<uint64_t>(t);
    const uint64_t exponent = bits & kExponent, fraction = bits & kFraction;
    const double power = std::bit_cast<double>(exponent);
    if (fraction != 0)
        return std::bit_cast<double>(exponent | (fraction & -fraction)) - power;
    return exponent != 0 ? power : std::numeric_limits<double>::infinity();
}
// What keeps running sums of terms exact: *leastUnit becomes the least of itself and the
// lowestBit of every term, and *magnitude grows by their magnitudes. While the total stays below 2^52 units (one bit of
// margin below 2^53 covers the rounding of that total itself), no sum of any of the terms rounds. An infinite or
// not-a-number term makes a total that is never below it. Four terms at once (with AVX2 where the processor has it).
void termScale(const double *terms, int count, double *leastUnit, double *magnitude);
// Running sums of one per-bar term from bar 0 on, so that the sum over any window is one
// subtraction. They are used only while every sum stays exact: each term is a multiple of the
// smallest power of two any term has, and the total of their magnitudes stays below 2^53 of
// that unit. Then a window's difference of two running sums is the very number a loop adding
// the window's terms gives (no partial sum is ever rounded), so no value moves by a bit. Prices
// and volumes are floats and their differences exact, which keeps typical series well inside
// that; a term that breaks it (a quotient, say) turns the line off and the caller loops.
class RunningSum {
public:
    // The memory stays, so the next pass writes no fresh pages.
    void clear() {
        m_count = 0;
        m_leastUnit = std::numeric_limits<double>::infinity();
        m_magnitude = 0;
        m_exact = true;
    }
    // Sum of term(first..last) into *sum; false when the line cannot give it exactly or `last`
    // lies beyond `steadyLast`, the newest bar whose data may be kept in running state.
    template <typename Term> bool window(int first, int last, int steadyLast, Term term, double *sum) {
        if (!m_exact || first < 0 || first > last || last > steadyLast)
            return false;
        start();
        // A window moving bar by bar adds one term a call.
        while (m_count <= static_cast<size_t>(last) + 1 && m_exact)
            add(term(static_cast<int>(m_count) - 1));
        if (!m_exact)
            return false;
        *sum = m_sums[static_cast<size_t>(last) + 1] - m_sums[static_cast<size_t>(first)];
        return true;
    }
    // The running sums themselves, sums[j] = term(0) + .. + term(j - 1) for j up to last + 1, when
    // every one of them is exact (a window's sum is then one subtraction); null otherwise. Out of
    // line: inlined into a pass's loop, its running state went to memory between terms.
    template <typename Term> [[gnu::noinline]] const double *sums(int last, int steadyLast, Term term) {
        if (!m_exact || last < 0 || last > steadyLast)
            return nullptr;
        if (m_count <= static_cast<size_t>(last) + 1)
            extend(static_cast<size_t>(last) + 2, term);
        return m_exact ? m_sums.data() : nullptr;
    }

private:
    // Whether every running sum so far is exact (see termScale). The total only grows and the
    // limit only falls as terms come, so the newest check holds for every sum before it, and the
    // terms of a whole pass are checked once at its end.
    bool withinLimit() const { return m_magnitude < m_leastUnit * 0x1p52; }
    void reserve(size_t count) {
        if (m_sums.size() < count)
            m_sums.resize(std::max(count, 2 * m_sums.size()));
    }
    // The empty sum before bar 0.
    void start() {
        if (m_count > 0)
            return;
        reserve(1);
        m_sums[0] = 0;
        m_count = 1;
    }
    // One term more (a window moving bar by bar).
    void add(double t) {
        const double unit = lowestBit(t);
        m_leastUnit = unit < m_leastUnit ? unit : m_leastUnit;
        m_magnitude += std::fabs(t);
        m_exact = withinLimit();
        reserve(m_count + 1);
        m_sums[m_count] = m_sums[m_count - 1] + t;
        ++m_count;
    }
    // Terms until there are `count` running sums: a whole pass's terms with the running sum in a
    // local, written through a plain pointer; their scale is taken a stretch at a time.
    template <typename Term> void extend(size_t count, Term term) {
        start();
        reserve(count);
        double *sums = m_sums.data();
        size_t j = m_count;
        double sum = sums[j - 1];
        constexpr size_t kStretch = 512;
        double terms[kStretch];
        while (j < count) {
            const size_t stretch = std::min(kStretch, count - j);
            for (size_t n = 0; n < stretch; ++n, ++j) {
                terms[n] = term(static_cast<int>(j) - 1);
                sum += terms[n];
                sums[j] = sum;
            }
            termScale(terms, static_cast<int>(stretch), &m_leastUnit, &m_magnitude);
        }
        m_count = count;
        m_exact = withinLimit();
    }

    std::vector<double> m_sums; // m_sums[j] = term(0) + .. + term(j - 1) for j below m_count
    size_t m_count = 0;
    double m_leastUnit = std::numeric_limits<double>::infinity();
    double m_magnitude = 0;
    bool m_exact = true;
};

// Lowest low and highest high of a window of bars that usually moves forward one bar at a time:
// the bar entering is compared, and the window is scanned again only when the bar leaving held
// an extreme. Gives what CKData::GetLowHigh gives.
class LowHighWindow {
public:
    void clear() { m_first = m_last = -1; }
    int get(const CKData &k, int first, int last, int steadyLast, float *low, float *high);

private:
    void scan(const CKData &k, int first, int last);
    // Bar j joins the window (ties move the extreme to the later bar).
    void take(const tagKLINEDATA &bar, int j);

    int m_first = -1, m_last = -1;
    int m_lowAt = -1, m_highAt = -1;
    float m_low = 0, m_high = 0;
};

// A per-bar quantity that the computations of several bars read (a detrended price, a cycle
// value): computed once for each steady bar and kept, with whether the bar has one at all. The
// key stands for the parameters the quantity depends on; another key starts the line afresh, so a
// parameter changed without a reset never meets values of the old one.
class KeptLine {
public:
    void clear() {
        m_values.clear();
        m_state.clear();
    }
    // fn(j, &value) gives 1 with the value or 0 without one; kept for bars up to steadyLast.
    template <typename Fn> int get(int j, int steadyLast, uint64_t key, Fn fn, double *value) {
        if (j < 0 || j > steadyLast)
            return fn(j, value);
        if (key != m_key) {
            clear();
            m_key = key;
        }
        const auto at = static_cast<size_t>(j);
        if (at >= m_state.size()) {
            m_values.resize(at + 1);
            m_state.resize(at + 1, kUnknown);
        }
        if (m_state[at] == kUnknown)
            m_state[at] = fn(j, &m_values[at]) ? kValue : kNone;
        if (m_state[at] == kNone)
            return 0;
        *value = m_values[at];
        return 1;
    }

private:
    enum : uint8_t { kUnknown, kValue, kNone };
    std::vector<double> m_values;
    std::vector<uint8_t> m_state;
    uint64_t m_key = 0;
};

// A key of parameter values for KeptLine and the like (equal values give equal keys).
inline uint64_t parameterKey(std::initializer_list<uint64_t> values) {
    uint64_t key = 1469598103934665603u; // FNV-1a over the values
    for (uint64_t v : values)
        key = (key ^ v) * 1099511628211u;
    return key;
}

// Bar j's main price, the term of SimpleAverage's running sum (the series' bars and main-data type
// held, so a loop over bars does not fetch them again for every bar).
struct MainPrice {
    explicit MainPrice(const CKData *k) : prices(k) {}
    double operator()(int j) const { return prices.orZero(j); }
    PassMainPrices prices;
};

// out[k] = x[k] / by for k of 0..count - 1 (four at once where the processor has AVX2).
void quotients(const double *x, int count, double by, double *out);
// out[k] = (sums[k + n] - sums[k]) / n for k of 0..count - 1: the means of windows of n terms from
// running sums (likewise).
void windowMeans(const double *sums, int count, int n, double *out);
// The mean of a window of n terms ending at bar i from running sums exact through bar exactLast
// (one subtraction), else from fallback(i, n, &mean).
template <typename Fallback> struct PassMeans {
    const double *sums;
    int exactLast;
    Fallback fallback;
    int operator()(int i, int n, double *mean) const {
        if (!sums || i > exactLast || n <= 0 || n > i + 1)
            return fallback(i, n, mean);
        *mean = (sums[i + 1] - sums[i + 1 - n]) / n;
        return 1;
    }
    // The means of the windows of n terms ending at bars first..last, as the call above gives
    // them: values[i - first] the mean, has[i - first] whether bar i has one. The bars whose whole
    // window lies in the exact running sums go through windowMeans without a check a bar and are
    // flagged with one memset; the bars around them one by one.
    void line(int first, int last, int n, double *values, uint8_t *has) const {
        const int from = std::min(std::max(first, n - 1), last + 1);
        const int to = sums && n > 0 ? std::max(from, std::min(last, exactLast) + 1) : from;
        const auto alone = [&](int i) { has[i - first] = (*this)(i, n, &values[i - first]) ? 1 : 0; };
        for (int i = first; i < from; ++i)
            alone(i);
        if (to > from)
            windowMeans(sums + (from + 1 - n), to - from, n, values + (from - first));
        std::memset(has + (from - first), 1, static_cast<size_t>(to - from));
        for (int i = to; i <= last; ++i)
            alone(i);
    }
};

// Running sum 0 is the main price's (SimpleAverage); the others are the classes' own.
constexpr int kRunningSums = 5;

// The sum of every window of n consecutive terms: out[e] = x[e - n + 1] + .. + x[e] for each e of
// n - 1..count - 1 (out[0..n - 2] are left alone), each added up from 0 in the order a loop over
// its window takes (oldest or newest term first), so each is that loop's sum to the bit. Several
// windows are summed side by side: the adds of one window stop waiting on each other, and none
// is reordered.
void windowSums(const double *x, int count, int n, bool newestFirst, double *out);
// The sums of nested windows in one walk back: out[m][e] = x[e] + x[e - 1] + .. +
// x[e - lengths[m] + 1], added from 0 newest first, for each e of longest - 1..count - 1, with
// lengths[0..windows) ascending. A window's adds go on from where the shorter one's stopped, so
// each sum is its own loop's (and windowSums') to the bit, and each term is added once for all.
void nestedWindowSums(const double *x, int count, const int *lengths, int windows, double *const *out);
// The sum of the distances of every window of n terms from its own centre, oldest first and side
// by side like windowSums: out[b] = |x[b] - centres[b]| + .. + |x[b + n - 1] - centres[b]| for b of
// 0..count - 1 (x holds count + n - 1 terms).
void windowDistances(const double *x, const double *centres, int count, int n, double *out);

// The values of a line at bars first..last, bars without one left out, after up to `before`
// values of the bars before first (oldest first); ends[i - first] is the number of values up to
// and including bar i's. value(k, &x) gives 1 with bar k's value or 0 without one. Returns the
// number of values before first.
template <typename Value>
int presentValues(int first, int last, int before, Value value, std::vector<double> *values, std::vector<int> *ends) {
    values->clear();
    ends->clear();
    values->reserve(static_cast<size_t>(last - first + 1 + std::max(before, 0)));
    ends->reserve(static_cast<size_t>(last - first + 1));
    for (int k = first - 1; k >= 0 && static_cast<int>(values->size()) < before; --k) {
        double x = 0;
        if (value(k, &x))
            values->push_back(x);
    }
    std::reverse(values->begin(), values->end());
    const int earlier = static_cast<int>(values->size());
    // Written through plain pointers: a push_back per bar kept the vectors' ends in memory, and
    // value() may store a flag (a byte, which may alias them) between two of them.
    values->resize(static_cast<size_t>(earlier + last - first + 1));
    ends->resize(static_cast<size_t>(last - first + 1));
    double *out = values->data();
    int *end = ends->data();
    int count = earlier;
    for (int i = first; i <= last; ++i) {
        double x = 0;
        if (value(i, &x))
            out[count++] = x;
        end[i - first] = count;
    }
    values->resize(static_cast<size_t>(count));
    return earlier;
}

} // namespace technique

class CTechnique {
public:
    CTechnique();
    explicit CTechnique(CKData *kdata);
    virtual ~CTechnique();
    CTechnique(const CTechnique &) = delete;
    CTechnique &operator=(const CTechnique &) = delete;

    virtual void ResetState();
    virtual void ForgetLastIntensity();
    // Computes (and so caches) every bar of first..last; last -1 is the series' last bar.
    virtual int FillCacheRange(int first, int last, int reset);
    virtual void LoadDefaultParams() {}
    virtual int ParamsInRange() { return 0; }
    virtual SignalIntensity SignalAt(int i, int *reason);
    // The signal at i, or the remembered one decayed by a step when i has none.
    virtual SignalIntensity IntensityAt(int i, int *reason, int traceBack);
    virtual SignalIntensity IntensityByTraceBack(int i, int *reason);
    virtual int ValueRange(int first, int last, double *low, double *high);
    virtual int Compute5(double *v1, double *v2, double *v3, double *v4, double *v5, int i, int usePrevious);
    virtual int Compute4(double *v1, double *v2, double *v3, double *v4, int i, int usePrevious);
    virtual int Compute3(double *v1, double *v2, double *v3, int i, int usePrevious);
    virtual int Compute2(double *v1, double *v2, int i, int usePrevious);
    virtual int Compute1(double *v1, int i, int usePrevious);
    virtual int ComputeForDays(double *value, int i, int days, int usePrevious);
    // The days-list line of `days` over first..last in one loop, as ComputeForDays gives it bar by
    // bar along a pass: has[k - first] whether bar k has a value, values[k - first] the value. 0
    // when the class has no such loop (the caller then computes bar by bar). Inside a PassScope.
    virtual int DaysLine(int, int, int, double *, uint8_t *) { return 0; }
    // The value at i and the mean of the last `days` values up to i (bars without one skipped).
    virtual int ComputeWithAverage(double *value, double *average, int i, int usePrevious, int days);
    // Computes lines 1..lines of first..last into the cache in one pass, as the computing operation
    // would bar by bar; 0 when the class has no such path (the caller then computes bar by bar).
    virtual int FillLines(int first, int last, int lines) { return lines == 1 ? FillValueLine(first, last) : 0; }
    // Computes line 1 (Compute1's value) of first..last into the cache in one loop; 0 without one.
    virtual int FillValueLine(int, int) { return 0; }

    // The simple average of the main price over bars i-n+1..i, as CKData::GetSimpleAverage.
    int SimpleAverage(int i, int n, double *out) {
        if (!m_pKData || i < 0 || i >= m_pKData->GetSize() || n <= 0 || n > i + 1)
            return 0;
        const double sum = WindowSum(0, i - n + 1, i, MainPriceTerm(), SumFrom::Newest);
        if (out)
            *out = sum / n;
        return 1;
    }
    // Window means of a per-bar term for a pass over bars up to `last`: running sum `slot` of the
    // term read straight while it is exact, fallback(i, n, &mean) (the computing call's own way)
    // elsewhere. Valid until the running sum next grows.
    template <typename Term, typename Fallback>
    technique::PassMeans<Fallback> PassWindowMeans(int slot, int last, Term term, Fallback fallback) {
        const int exactLast = std::min(last, SteadyLast());
        return {exactLast >= 0 && exactLast < BarCount() ? RunningSums(slot, exactLast, term) : nullptr, exactLast,
                fallback};
    }
    // SimpleAverage's equal for a pass over bars up to `last`.
    auto PassSimpleAverages(int last) {
        return PassWindowMeans(0, last, MainPriceTerm(),
                               [this](int i, int n, double *mean) { return SimpleAverage(i, n, mean); });
    }
    // Lowest low and highest high of bars first..last, as CKData::GetLowHigh.
    int LowHigh(int first, int last, float *low, float *high);

    CKData *GetKData() const { return m_pKData; }
    // The owner resets the state after attaching another series.
    void SetKData(CKData *kdata) { m_pKData = kdata; }

    // Copies the requested lines (non-null outputs) only when every one of them is valid at i.
    int LoadFromCache(int i, double *v1, double *v2 = nullptr, double *v3 = nullptr, double *v4 = nullptr,
                      double *v5 = nullptr) {
        if (v1 && !v2 && !v3 && !v4 && !v5) // the common request: line 1 alone
            return CachedValue(1, i, v1);
        return LoadLinesFromCache(i, v1, v2, v3, v4, v5);
    }
    int StoreToCache(int i, const double *v1, const double *v2 = nullptr, const double *v3 = nullptr,
                     const double *v4 = nullptr, const double *v5 = nullptr) {
        // Inside a pass (parameters checked) a store of line 1 alone into a line that exists
        // needs none of the first store's set-up.
        const int k = i - m_nFirstIndex;
        if (m_nPassDepth > 0 && v1 && !v2 && !v3 && !v4 && !v5 && m_nFirstIndex >= 0 && k >= 0 && k < m_nCacheLength &&
            i < BarCount() && !m_values[0].empty() && !m_flags[0].empty()) {
            m_values[0][static_cast<size_t>(k)] = *v1;
            m_flags[0][static_cast<size_t>(k)] = 1;
            return 1;
        }
        return StoreLinesToCache(i, v1, v2, v3, v4, v5);
    }

    // Cache inspection for the cross, extreme and divergence tests (lines 1..5).
    int CacheLength() const { return m_nCacheLength; }
    int CacheFirstIndex() const { return m_nFirstIndex; }
    // 1 with the value when line `line` holds a stored value at bar i.
    int CachedValue(int line, int i, double *value) const {
        const int k = i - m_nFirstIndex;
        if (line < 1 || line > technique::kCacheLines || m_nFirstIndex < 0 || k < 0 || k >= m_nCacheLength)
            return 0;
        const auto &values = m_values[line - 1];
        const auto &flags = m_flags[line - 1];
        if (values.empty() || flags.empty() || flags[static_cast<size_t>(k)] == 0)
            return 0;
        if (value)
            *value = values[static_cast<size_t>(k)];
        return 1;
    }
    bool HasCacheLine(int line) const;
    // Line `line`'s values and flags for the CacheLength() bars from CacheFirstIndex() on, valid
    // until the cache is next stored into or cleared; null when the line holds nothing.
    const double *CachedLineValues(int line, const uint8_t **flags) const {
        if (!HasCacheLine(line))
            return nullptr;
        *flags = m_flags[line - 1].data();
        return m_values[line - 1].data();
    }
    // Whether a bar with line 1 unstored and every other line stored answers 0 for line 1 beside
    // its stored lines (an average stored alone for a bar without a value of its own), so that a
    // range walk may take such a bar from the lines without a computing call.
    virtual bool AnswersZeroWithoutValue() const { return false; }
    // Writes 0 into line 1's slots of bars first..last that hold no value, for such a walk. Their
    // flags stay clear, so nothing takes them for stored values.
    void ZeroUnstoredValues(int first, int last);
    SignalIntensity LastIntensity() const { return m_nLastIntensity; }
    int LastReason() const { return m_nLastReason; }

    // Marks a pass over many bars: the parameters are checked once when it starts, not at every
    // bar (they cannot change while it runs). Passes may nest.
    class PassScope {
    public:
        explicit PassScope(CTechnique &t);
        ~PassScope() { --m_t.m_nPassDepth; }
        PassScope(const PassScope &) = delete;
        PassScope &operator=(const PassScope &) = delete;

    private:
        CTechnique &m_t;
    };

protected:
    // Common first steps of a computing operation: a series, a bar inside it, valid parameters.
    int BeginCompute(int i) {
        if (!m_pKData || i < 0 || i >= m_pKData->GetSize())
            return 0;
        CheckParams();
        return 1;
    }
    // Parameters out of bounds give way to the defaults (checked once for a whole pass).
    void CheckParams() {
        if (m_nPassDepth == 0 && !ParamsInRange())
            LoadDefaultParams();
    }
    // The newest bar whose data running state may keep: one inside the cache and older than the
    // series' newest bar, which may still change (-1 without series).
    int SteadyLast() const {
        const int count = BarCount();
        const int cached = m_nCacheLength > 0 && m_nCacheLength < count ? m_nCacheLength : count;
        return (cached < count - 1 ? cached : count - 1) - 1;
    }
    // Which end of the window a plain loop starts from (the order its rounding follows).
    enum class SumFrom { Oldest, Newest };
    // Sum of term(first..last): through running sum `slot` (1..4) when it is exact, else by a loop.
    template <typename Term>
    double WindowSum(int slot, int first, int last, Term term, SumFrom from = SumFrom::Oldest) {
        double sum = 0;
        if (m_sums[slot].window(first, last, SteadyLast(), term, &sum))
            return sum;
        sum = 0;
        if (from == SumFrom::Oldest) {
            for (int j = first; j <= last; ++j)
                sum += term(j);
        } else {
            for (int j = last; j >= first; --j)
                sum += term(j);
        }
        return sum;
    }
    // The Terms sums over bars first..last of the terms term(j, t) gives bar j, each added newest
    // first through running sums 1..Terms (the computing call's side of FillWindowLine).
    template <int Terms, typename Term> void NewestFirstSums(int first, int last, Term term, double *sums) {
        for (int n = 0; n < Terms; ++n) {
            const auto nth = [&term, n](int j) {
                double t[Terms];
                term(j, t);
                return t[n];
            };
            sums[n] = WindowSum(n + 1, first, last, nth, SumFrom::Newest);
        }
    }
    // Running sum `slot` through bar `last` (see RunningSum::sums), null when it is not exact or
    // `last` is not a steady bar.
    template <typename Term> const double *RunningSums(int slot, int last, Term term) {
        return m_sums[slot].sums(last, SteadyLast(), term);
    }
    // The main price's running sums through bar `last`, as SimpleAverage uses them (null when it
    // would loop).
    const double *MainPriceSums(int last) { return RunningSums(0, last, MainPriceTerm()); }
    technique::MainPrice MainPriceTerm() const { return technique::MainPrice(m_pKData); }
    // The class's kept per-bar quantity at bar j for the parameters of `key` (see KeptLine).
    template <typename Fn> int Kept(int j, uint64_t key, Fn fn, double *value) {
        return m_kept.get(j, SteadyLast(), key, fn, value);
    }
    // Lines 1..lines of the cache opened for a pass that fills a range of bars itself, in one loop
    // without a call or a cache look-up per bar. Bars first..last are those of the range that lie
    // inside the cache; the caller computes any beyond it as before.
    class LineFill {
    public:
        int first = 0, last = -1;
        bool stored(int line, int i) const { return flags[line - 1][i - offset] != 0; }
        double value(int line, int i) const { return values[line - 1][i - offset]; }
        void store(int line, int i, double v) {
            values[line - 1][i - offset] = v;
            flags[line - 1][i - offset] = 1;
        }

    private:
        friend class CTechnique;
        int offset = 0;
        double *values[technique::kCacheLines] = {};
        uint8_t *flags[technique::kCacheLines] = {};
    };
    // False when there is nothing to fill; the caller then computes bar by bar.
    bool OpenLines(int lines, int first, int last, LineFill *fill);
    // Whether no bar of the fill's range has any of lines 1..lines stored (a pass after a reset).
    static bool NoneStored(const LineFill &fill, int lines);
    // FillBars over a range where nothing is stored: every bar's values are written straight, a
    // bar without values flagged empty. A flag is a byte, and a byte store may alias any object
    // whose address has escaped (the series, the class, `fill`), which made the loop reload the
    // bars' address and every pointer after every flag it wrote. So the flags of a stretch of bars
    // go to a local array first (its address never escapes) and into each line in one copy, and
    // the line pointers are copied into locals. Out of line and flattened: the body's per-bar
    // function is then inlined into the loop (a call per bar kept the pointers on the stack).
    template <int Lines, typename Body>
    [[gnu::noinline, gnu::flatten]] static void FillUnstored(const LineFill &fill, Body &body) {
        double *values[Lines];
        uint8_t *flags[Lines];
        const int offset = fill.offset;
        for (int n = 0; n < Lines; ++n) {
            values[n] = fill.values[n];
            flags[n] = fill.flags[n];
        }
        constexpr int kChunk = 256;
        for (int start = fill.first; start <= fill.last; start += kChunk) {
            const int end = std::min(fill.last + 1, start + kChunk);
            uint8_t has[kChunk];
            for (int i = start; i < end; ++i) {
                double v[Lines] = {};
                has[i - start] = body(i, v) ? 1 : 0;
                for (int n = 0; n < Lines; ++n)
                    values[n][i - offset] = v[n];
            }
            for (int n = 0; n < Lines; ++n)
                std::memcpy(flags[n] + (start - offset), has, static_cast<size_t>(end - start));
        }
    }
    // Lines 1..Lines of first..last as a call of the computing operation per bar stores them:
    // body(i, values) gives 1 with bar i's values or 0 without. Bars already stored are left alone.
    template <int Lines, typename Body> int FillBars(int first, int last, Body body) {
        PassScope pass(*this); // may load the defaults, so before the body reads a parameter
        LineFill fill;
        if (!OpenLines(Lines, first, last, &fill))
            return 0;
        if (NoneStored(fill, Lines)) {
            FillUnstored<Lines>(fill, body);
            return 1;
        }
        for (int i = fill.first; i <= fill.last; ++i) {
            bool stored = true;
            for (int n = 1; n <= Lines && stored; ++n)
                stored = fill.stored(n, i);
            double v[Lines] = {};
            if (stored || !body(i, v))
                continue;
            for (int n = 1; n <= Lines; ++n)
                fill.store(n, i, v[n - 1]);
        }
        return 1;
    }
    // FillBars for a class that can compute a whole stretch of bars at once (vector code over the
    // bars): where nothing of first..last is stored, stretch(from, to, lines) writes the values of
    // every bar from..to, bar j's of line n at lines[n][j - from], and each is flagged stored.
    // Otherwise bar by bar through body, as FillBars. Every bar of first..last must have values.
    template <int Lines, typename Body, typename Stretch>
    int FillStretch(int first, int last, Body body, Stretch stretch) {
        PassScope pass(*this);
        LineFill fill;
        if (!OpenLines(Lines, first, last, &fill))
            return 0;
        if (!NoneStored(fill, Lines))
            return FillBars<Lines>(first, last, body);
        const int from = fill.first - fill.offset;
        const auto count = static_cast<size_t>(fill.last - fill.first + 1);
        double *lines[Lines];
        for (int n = 0; n < Lines; ++n)
            lines[n] = fill.values[n] + from;
        stretch(fill.first, fill.last, lines);
        for (int n = 0; n < Lines; ++n)
            std::memset(fill.flags[n] + from, 1, count);
        return 1;
    }
    // Lines 1..Lines of first..last as the pane's pass computes them bar by bar, for a class whose
    // computing call may step from the bar before: `v` carries the values of the newest bar that
    // had them (stored or computed) and `previous` says whether there was one, as that pass hands
    // them to the computing call. compute(fill, i, v, previous) gives 1 with bar i's values in v
    // (stored through `fill` or by the computing call) or 0 without.
    template <int Lines, typename Compute> int FillCarried(int first, int last, Compute compute) {
        PassScope pass(*this);
        LineFill fill;
        if (!OpenLines(Lines, first, last, &fill) || fill.first != first)
            return 0;
        double v[Lines] = {};
        bool previous = false;
        for (int i = fill.first; i <= fill.last; ++i) {
            bool stored = true;
            for (int n = 1; n <= Lines && stored; ++n)
                stored = fill.stored(n, i);
            if (stored) {
                for (int n = 1; n <= Lines; ++n)
                    v[n - 1] = fill.value(n, i);
                previous = true;
            } else if (compute(fill, i, v, previous)) {
                previous = true;
            }
        }
        return 1;
    }
    template <typename Body> int FillLine(int first, int last, Body body) {
        return FillBars<1>(first, last, [&body](int i, double *v) { return body(i, v[0]); });
    }
    // Line 1 of first..last where bar i's value comes from sums over its window of `days` bars:
    // term(j, t) gives bar j's Terms terms, and value(i, sums, out) gives 1 with bar i's value from
    // the window's sums, each added up in `order` as a loop over the window adds it (see
    // technique::windowSums), or 0 without one. Bars without a whole window have no value. The
    // caller takes its PassScope before it reads the parameters it passes.
    template <int Terms, typename Term, typename Value>
    int FillWindowLine(int first, int last, int days, SumFrom order, Term term, Value value) {
        if (!m_pKData || days <= 0 || first < 0 || first > last || last >= BarCount())
            return 0;
        if (!UnstoredSpan(1, &first, &last))
            return 1;
        const int start = std::max(first - days + 1, 0);
        const int count = last - start + 1;
        // Kept from pass to pass (of any class), so a pass writes no fresh pages; terms never
        // start another such fill.
        thread_local std::vector<double> terms[Terms], sums[Terms];
        for (int n = 0; n < Terms; ++n) {
            terms[n].resize(static_cast<size_t>(count));
            sums[n].resize(static_cast<size_t>(count));
        }
        for (int j = start; j <= last; ++j) {
            double t[Terms] = {};
            term(j, t);
            for (int n = 0; n < Terms; ++n)
                terms[n][static_cast<size_t>(j - start)] = t[n];
        }
        for (int n = 0; n < Terms; ++n)
            technique::windowSums(terms[n].data(), count, days, order == SumFrom::Newest, sums[n].data());
        return FillLine(first, last, [&](int i, double &out) {
            if (i - days + 1 < start)
                return 0;
            double s[Terms];
            for (int n = 0; n < Terms; ++n)
                s[n] = sums[n][static_cast<size_t>(i - start)];
            return value(i, s, out) ? 1 : 0;
        });
    }
    // Line 1 of first..last as the sum of each whole window's terms, oldest first.
    template <typename Term> int FillSumLine(int first, int last, int days, Term term) {
        return FillWindowLine<1>(
            first, last, days, SumFrom::Oldest, [&term](int j, double *t) { *t = term(j); },
            [](int, const double *sums, double &out) {
                out = *sums;
                return true;
            });
    }
    // Narrows first..last to the span from the first to the last bar whose line `line` is not
    // stored; false when every bar of it is.
    bool UnstoredSpan(int line, int *first, int *last) const;
    // Lines 2.. (one for each window) of first..last: the means of the last `window` values of line 1
    // up to each bar, bars without one skipped, for the bars from `from` on that have enough of
    // them; line 1 stored where the bar has its own. What ComputeWithAverage (or a class's own walk
    // back over the cache) gives bar by bar, for a whole range at once. `valuesFilled`: line 1 was
    // just filled over first..last, so a bar of it inside the cache without line 1 stored has no
    // value, and no computing call needs to find that out again.
    int FillAverages(int first, int last, std::initializer_list<int> windows, int from, bool valuesFilled = false);
    // Line 1's value at bar k: from the cache when stored there, else through Compute1.
    int LineValue(int k, double *value) {
        const int c = k - m_nFirstIndex;
        if (m_nFirstIndex >= 0 && c >= 0 && c < m_nCacheLength && !m_flags[0].empty() &&
            m_flags[0][static_cast<size_t>(c)]) {
            *value = m_values[0][static_cast<size_t>(c)];
            return 1;
        }
        return Compute1(value, k, 0);
    }
    int BarCount() const { return m_pKData ? m_pKData->GetSize() : 0; }
    // Empties the cached lines only; the remembered intensity stays.
    void ClearCache();

    CKData *m_pKData = nullptr;

private:
    // FillAverages for first..last in general, and for a run of bars that all have line 1 stored
    // and no average yet.
    // Line 1 is known from its flags alone at the bars knownFirst..knownLast.
    void AveragesOfValues(LineFill &fill, int first, int last, std::initializer_list<int> windows, int from,
                          int knownFirst, int knownLast);
    void AveragesOfStored(LineFill &fill, int first, int last, std::initializer_list<int> windows, int from);
    // Sizes the cache on its first store (to the series' bars then); false when it cannot be.
    bool PrepareCache() { return (m_nCacheLength >= 1 && m_nFirstIndex >= 0) || SizeCache(); }
    bool SizeCache();
    // The cache sized and line n (0-based) allocated.
    bool PrepareLine(int n) {
        return PrepareCache() && ((!m_values[n].empty() && !m_flags[n].empty()) || AllocateLine(n));
    }
    bool AllocateLine(int n);
    int LoadLinesFromCache(int i, double *v1, double *v2, double *v3, double *v4, double *v5);
    int StoreLinesToCache(int i, const double *v1, const double *v2, const double *v3, const double *v4,
                          const double *v5);
    std::vector<double> m_values[technique::kCacheLines];
    std::vector<uint8_t> m_flags[technique::kCacheLines];
    int m_nCacheLength = 0;
    int m_nFirstIndex = -1;
    SignalIntensity m_nLastIntensity = 0;
    int m_nLastReason = REASON_NONE;
    int m_nPassDepth = 0;
    // The last whole-series fill and its result, so repeated fills cost nothing.
    int m_nFilledFirst = -1, m_nFilledLast = -1, m_nFilledResult = 0;
    technique::RunningSum m_sums[technique::kRunningSums];
    technique::LowHighWindow m_lowHigh;
    technique::KeptLine m_kept;
};
