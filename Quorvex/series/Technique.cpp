// Base indicator: the cache, the intensity memory and the default bodies of the Compute slots.
#include "Quorvex/series/Technique.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/SPDWordArray.h"

namespace technique {

bool daysListValid(const CSPDWordArray &list) {
    if (list.GetSize() <= 0)
        return false;
    for (int k = 0; k < list.GetSize(); ++k) {
        const uint32_t d = list.GetAt(k);
        if (d < 1 || d > static_cast<uint32_t>(kMaxDays))
            return false;
    }
    return true;
}

void setDaysList(CSPDWordArray &list, std::initializer_list<uint32_t> days) {
    list.SetSize(static_cast<int>(days.size()));
    int k = 0;
    for (uint32_t d : days)
        list.SetAt(k++, d);
}

void copyDaysList(CSPDWordArray &to, const CSPDWordArray &from) {
    to.SetSize(from.GetSize());
    for (int k = 0; k < from.GetSize(); ++k)
        to.SetAt(k, from.GetAt(k));
}

int LowHighWindow::get(const CKData &k, int first, int last, int steadyLast, float *low, float *high) {
    if (first < 0 || last < 0 || first > last || last >= k.GetSize())
        return 0;
    if (last > steadyLast)
        return k.GetLowHigh(first, last, low, high);
    if (m_first >= 0 && first == m_first + 1 && last == m_last + 1 && m_lowAt >= first && m_highAt >= first) {
        take(k.ElementAt(last), last);
        m_first = first;
        m_last = last;
    } else if (first != m_first || last != m_last) {
        scan(k, first, last);
    }
    if (low)
        *low = m_low;
    if (high)
        *high = m_high;
    return 1;
}

// The latest bar holding an extreme is kept, so it leaves the window as late as possible.
void LowHighWindow::scan(const CKData &k, int first, int last) {
    m_low = k.ElementAt(first).low;
    m_high = k.ElementAt(first).high;
    m_lowAt = m_highAt = first;
    for (int j = first + 1; j <= last; ++j)
        take(k.ElementAt(j), j);
    m_first = first;
    m_last = last;
}

void LowHighWindow::take(const tagKLINEDATA &bar, int j) {
    if (!(bar.low > m_low)) {
        m_low = std::min(m_low, bar.low);
        m_lowAt = j;
    }
    if (!(bar.high < m_high)) {
        m_high = std::max(m_high, bar.high);
        m_highAt = j;
    }
}

namespace {
// Sixteen windows' sums side by side in four groups of four lanes: each group's add waits on its
// last, so four groups keep the adder busy.
struct SideBySideSums {
    static constexpr int kWindows = 16;
    Lanes group[4] = {};
    // Adds x[0..15], one term to each window.
    [[gnu::always_inline]] void add(const double *x) {
        const auto *at = reinterpret_cast<const Lanes *>(x);
        for (int g = 0; g < 4; ++g)
            group[g] += at[g];
    }
    [[gnu::always_inline]] void store(double *out) const {
        auto *to = reinterpret_cast<Lanes *>(out);
        for (int g = 0; g < 4; ++g)
            to[g] = group[g];
    }
};

// Each window's terms x[e - n + 1..e] added oldest first.
QUORVEX_LANE_BUILDS void oldestFirstWindowSums(const double *x, int count, int n, double *out) {
    int e = n - 1;
    for (; e + SideBySideSums::kWindows <= count; e += SideBySideSums::kWindows) {
        SideBySideSums sums;
        for (int k = e - n + 1; k <= e; ++k)
            sums.add(x + k);
        sums.store(out + e);
    }
    for (; e < count; ++e) {
        double s = 0;
        for (int k = e - n + 1; k <= e; ++k)
            s += x[k];
        out[e] = s;
    }
}
} // namespace

// Built twice, and the processor picks: with AVX2 a group of four lanes is one instruction,
// otherwise two. Each lane's operations are the same either way.
QUORVEX_LANE_BUILDS void nestedWindowSums(const double *x, int count, const int *lengths, int windows,
                                          double *const *out) {
    const int longest = lengths[windows - 1];
    int e = longest - 1;
    for (; e + SideBySideSums::kWindows <= count; e += SideBySideSums::kWindows) {
        SideBySideSums sums;
        int k = 0;
        for (int m = 0; m < windows; ++m) {
            for (; k < lengths[m]; ++k)
                sums.add(x + e - k);
            sums.store(out[m] + e);
        }
    }
    for (; e < count; ++e) {
        double s = 0;
        int k = 0;
        for (int m = 0; m < windows; ++m) {
            for (; k < lengths[m]; ++k)
                s += x[e - k];
            out[m][e] = s;
        }
    }
}

void windowSums(const double *x, int count, int n, bool newestFirst, double *out) {
    if (n <= 0)
        return;
    if (newestFirst)
        return nestedWindowSums(x, count, &n, 1, &out);
    oldestFirstWindowSums(x, count, n, out);
}

QUORVEX_LANE_BUILDS void termScale(const double *terms, int count, double *leastUnit, double *magnitude) {
    using Bits = uint64_t __attribute__((vector_size(32)));
    constexpr uint64_t kMagnitude = ~(uint64_t{1} << 63), kExponent = uint64_t{0x7ff} << 52;
    constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    const Lanes none = {kNone, kNone, kNone, kNone};
    Lanes least = none, total = {};
    for (int k = 0; k < count; k += 4) {
        Lanes t = {}; // a zero term changes neither
        if (count - k >= 4)
            t = *reinterpret_cast<const Lanes *>(terms + k);
        else
            for (int l = 0; l < count - k; ++l)
                t[l] = terms[k + l];
        // lowestBit in four lanes.
        const Bits bits = reinterpret_cast<Bits>(t), exponent = bits & kExponent, fraction = bits & kFraction;
        const Lanes power = reinterpret_cast<Lanes>(exponent);
        const Lanes withLowest = reinterpret_cast<Lanes>(exponent | (fraction & -fraction));
        const Lanes unit = fraction != 0 ? withLowest - power : (exponent != 0 ? power : none);
        least = unit < least ? unit : least;
        total += reinterpret_cast<Lanes>(bits & kMagnitude);
    }
    // Any order of adding magnitudes gives a total below the limit exactly when the true one is:
    // below it every partial total is exact, and rounding never takes a larger one below it.
    double lowest = *leastUnit;
    for (int l = 0; l < 4; ++l)
        lowest = least[l] < lowest ? least[l] : lowest;
    *leastUnit = lowest;
    *magnitude += (total[0] + total[1]) + (total[2] + total[3]);
}

QUORVEX_LANE_BUILDS void quotients(const double *x, int count, double by, double *out) {
    for (int k = 0; k < count; ++k)
        out[k] = x[k] / by;
}

QUORVEX_LANE_BUILDS void windowMeans(const double *sums, int count, int n, double *out) {
    const double days = n;
    for (int k = 0; k < count; ++k)
        out[k] = (sums[k + n] - sums[k]) / days;
}

QUORVEX_LANE_BUILDS void windowDistances(const double *x, const double *centres, int count, int n, double *out) {
    // Sixteen windows side by side, as windowSums; a magnitude is its bits without the sign.
    using Bits = uint64_t __attribute__((vector_size(32)));
    constexpr uint64_t kMagnitude = ~(uint64_t{1} << 63);
    constexpr int kGroups = 4, kSideBySide = 4 * kGroups;
    int b = 0;
    for (; b + kSideBySide <= count; b += kSideBySide) {
        const auto *c = reinterpret_cast<const Lanes *>(centres + b);
        const Lanes c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
        Lanes s0 = {}, s1 = {}, s2 = {}, s3 = {};
        for (int k = 0; k < n; ++k) {
            const auto *at = reinterpret_cast<const Lanes *>(x + b + k);
            s0 += reinterpret_cast<Lanes>(reinterpret_cast<Bits>(at[0] - c0) & kMagnitude);
            s1 += reinterpret_cast<Lanes>(reinterpret_cast<Bits>(at[1] - c1) & kMagnitude);
            s2 += reinterpret_cast<Lanes>(reinterpret_cast<Bits>(at[2] - c2) & kMagnitude);
            s3 += reinterpret_cast<Lanes>(reinterpret_cast<Bits>(at[3] - c3) & kMagnitude);
        }
        auto *to = reinterpret_cast<Lanes *>(out + b);
        to[0] = s0;
        to[1] = s1;
        to[2] = s2;
        to[3] = s3;
    }
    for (; b < count; ++b) {
        double s = 0;
        for (int k = 0; k < n; ++k)
            s += std::fabs(x[b + k] - centres[b]);
        out[b] = s;
    }
}

} // namespace technique

CTechnique::CTechnique() = default;

CTechnique::CTechnique(CKData *kdata) : m_pKData(kdata) {}

CTechnique::~CTechnique() = default;

void CTechnique::ResetState() {
    ClearCache();
    CTechnique::ForgetLastIntensity();
}

void CTechnique::ClearCache() {
    // The lines keep their memory: the next pass fills them again without fresh pages. A line
    // exists while it has flags; its values, read only where a flag is set, stay as they are, so
    // a line of the same length needs no clearing.
    for (int n = 0; n < technique::kCacheLines; ++n)
        m_flags[n].clear();
    m_nCacheLength = 0;
    m_nFirstIndex = -1;
    m_nFilledFirst = m_nFilledLast = -1;
    m_nFilledResult = 0;
    for (auto &sum : m_sums)
        sum.clear();
    m_lowHigh.clear();
    m_kept.clear();
}

void CTechnique::ForgetLastIntensity() {
    m_nLastIntensity = 0;
    m_nLastReason = REASON_NONE;
}

int CTechnique::FillCacheRange(int first, int last, int reset) {
    if (!m_pKData)
        return 0;
    if (last == -1)
        last = m_pKData->GetSize() - 1;
    if (first < 0 || first > last || last >= m_pKData->GetSize())
        return 0;
    if (reset)
        ResetState();
    // The cache only fills up until it is reset, so the same fill again finds every bar stored.
    if (first == m_nFilledFirst && last == m_nFilledLast)
        return m_nFilledResult;
    PassScope pass(*this);
    m_nFilledResult = ValueRange(first, last, nullptr, nullptr);
    m_nFilledFirst = first;
    m_nFilledLast = last;
    return m_nFilledResult;
}

SignalIntensity CTechnique::SignalAt(int, int *reason) {
    if (reason)
        *reason = REASON_NONE;
    return 0;
}

SignalIntensity CTechnique::IntensityAt(int i, int *reason, int traceBack) {
    int r = REASON_NONE;
    const SignalIntensity s = SignalAt(i, &r);
    if (s != 0) {
        m_nLastIntensity = s;
        m_nLastReason = r;
        if (reason)
            *reason = r;
        return s;
    }
    m_nLastIntensity = technique::decayOnce(m_nLastIntensity);
    if (traceBack && m_nLastIntensity == 0)
        m_nLastIntensity = IntensityByTraceBack(i, &m_nLastReason);
    if (reason)
        *reason = m_nLastReason;
    return m_nLastIntensity;
}

SignalIntensity CTechnique::IntensityByTraceBack(int i, int *reason) {
    if (reason)
        *reason = REASON_NONE;
    if (i < 0)
        return 0;
    for (int k = i; k >= 0; --k) {
        int r = REASON_NONE;
        SignalIntensity s = SignalAt(k, &r);
        if (s == 0)
            continue;
        for (int step = k + 1; step <= i && (s > 1 || s < -1); ++step)
            s = technique::decayOnce(s);
        if (reason)
            *reason = r;
        return s;
    }
    return 0;
}

int CTechnique::ValueRange(int, int, double *, double *) {
    return 0;
}
int CTechnique::Compute5(double *, double *, double *, double *, double *, int, int) {
    return 0;
}
int CTechnique::Compute4(double *, double *, double *, double *, int, int) {
    return 0;
}
int CTechnique::Compute3(double *, double *, double *, int, int) {
    return 0;
}
int CTechnique::Compute2(double *, double *, int, int) {
    return 0;
}
int CTechnique::Compute1(double *, int, int) {
    return 0;
}
int CTechnique::ComputeForDays(double *, int, int, int) {
    return 0;
}

int CTechnique::ComputeWithAverage(double *value, double *average, int i, int, int days) {
    if (!BeginCompute(i))
        return 0;
    if (days <= 0 || days > i + 1)
        return 0;
    double v = 0, a = 0;
    double *pv = value ? value : &v;
    double *pa = average ? average : &a;
    if (LoadFromCache(i, pv, pa))
        return 1;
    PassScope pass(*this);
    double sum = 0, own = 0;
    int found = 0;
    bool hasOwn = false;
    for (int k = i; k >= 0 && found < days; --k) {
        double x = 0;
        if (!LineValue(k, &x))
            continue;
        if (k == i) {
            own = x;
            hasOwn = true;
        }
        sum += x;
        ++found;
    }
    if (found < days)
        return 0;
    *pv = own;
    *pa = sum / days;
    // A bar without its own value keeps its average but is never cached as a valid 0.
    StoreToCache(i, hasOwn ? pv : nullptr, pa);
    return 1;
}

// Each bar's averages are the same sums, in the same order, as a walk back over the cache per bar,
// but taken from a list of line 1's values (bars without one left out) instead of a cache look-up
// and a computing call per step.
int CTechnique::FillAverages(int first, int last, std::initializer_list<int> windows, int from, bool valuesFilled) {
    PassScope pass(*this);
    LineFill fill;
    const int lines = static_cast<int>(windows.size()) + 1;
    if (windows.size() == 0 || std::min(windows) <= 0 || !OpenLines(lines, first, last, &fill))
        return 0;
    const int knownFirst = fill.first, knownLast = valuesFilled ? fill.last : fill.first - 1;
    // Bars whose averages are stored have their own value stored too (or none at all).
    if (!UnstoredSpan(2, &fill.first, &fill.last))
        return 1;
    // The newest bars with line 1 stored and no average yet (after a fill of line 1, all but the
    // first few) are read straight from the cache; the bars before them go value by value.
    const auto at = [&fill](int line, int i) { return fill.flags[line - 1] + (i - fill.offset); };
    const auto span = [&](int from) { return static_cast<size_t>(fill.last - from + 1); };
    const void *unstored = memrchr(at(1, fill.first), 0, span(fill.first));
    int stored = unstored
                     ? fill.first + static_cast<int>(static_cast<const uint8_t *>(unstored) - at(1, fill.first)) + 1
                     : fill.first;
    for (int line = 2; line <= lines && stored <= fill.last; ++line)
        if (std::memchr(at(line, stored), 1, span(stored)))
            stored = fill.last + 1;
    if (fill.first < stored)
        AveragesOfValues(fill, fill.first, stored - 1, windows, from, knownFirst, knownLast);
    if (stored <= fill.last)
        AveragesOfStored(fill, stored, fill.last, windows, from);
    return 1;
}

void CTechnique::AveragesOfValues(LineFill &fill, int first, int last, std::initializer_list<int> windows, int from,
                                  int knownFirst, int knownLast) {
    const int longest = std::max(windows);
    // Kept from pass to pass, so a pass writes no fresh pages; line 1 never fills averages.
    thread_local std::vector<double> values;
    thread_local std::vector<int> ends;
    const auto value = [&](int k, double *x) {
        if (k < knownFirst || k > knownLast)
            return LineValue(k, x);
        if (!fill.stored(1, k))
            return 0;
        *x = fill.value(1, k);
        return 1;
    };
    const int before = technique::presentValues(first, last, longest - 1, value, &values, &ends);
    const int count = static_cast<int>(values.size());
    thread_local std::vector<double> sums[technique::kCacheLines - 1];
    size_t w = 0;
    for (const int window : windows) {
        sums[w].resize(values.size());
        technique::windowSums(values.data(), count, window, true, sums[w++].data());
    }
    // The lists' and the lines' addresses in locals: the flags stored are bytes, which may alias
    // the vectors and the fill record, and through them every address was fetched again per bar.
    const double *own = values.data();
    const int *ending = ends.data();
    const double *windowSums[technique::kCacheLines - 1];
    int days[technique::kCacheLines - 1];
    w = 0;
    for (const int window : windows) {
        windowSums[w] = sums[w].data();
        days[w++] = window;
    }
    const int averages = static_cast<int>(w);
    LineFill lines = fill;
    for (int i = first; i <= last; ++i) {
        const int at = i - first;
        const int end = ending[at];
        if (i < from || end < longest || lines.stored(2, i))
            continue;
        // A bar without its own value keeps its averages but is never stored as a valid 0.
        if (end > (at == 0 ? before : ending[at - 1]) && !lines.stored(1, i))
            lines.store(1, i, own[end - 1]);
        for (int a = 0; a < averages; ++a)
            lines.store(a + 2, i, windowSums[a][end - 1] / days[a]);
    }
}

// Every bar of first..last has line 1 stored and no average: its values are one run of the cache,
// after those of the bars before it, and the averages are written line by line.
void CTechnique::AveragesOfStored(LineFill &fill, int first, int last, std::initializer_list<int> windows, int from) {
    const int longest = std::max(windows);
    thread_local std::vector<double> values;
    thread_local std::vector<int> ends; // stays empty: no bar of the run lacks a value
    const int before = technique::presentValues(
        first, first - 1, longest - 1, [this](int k, double *x) { return LineValue(k, x); }, &values, &ends);
    // Without values before the run the cache line is the list itself; otherwise it follows them.
    const double *own = fill.values[0] + (first - fill.offset);
    if (before > 0)
        values.insert(values.end(), own, own + (last - first + 1));
    const double *list = before > 0 ? values.data() : own;
    const int count = before + last - first + 1;
    // Bar i's value is values[before + i - first]; it has a whole window from the longest-th on.
    const int start = std::max({first, from, first + longest - 1 - before});
    if (start > last)
        return;
    // Every window is a walk back from the bar, so the shorter ones are steps of the longest: one
    // walk over the list, the windows shortest first, gives them all.
    const int averages = static_cast<int>(windows.size());
    int order[technique::kCacheLines - 1], lengths[technique::kCacheLines - 1];
    for (int a = 0; a < averages; ++a) { // in order of length, by insertion
        const int length = windows.begin()[a];
        int m = a;
        for (; m > 0 && lengths[m - 1] > length; --m) {
            lengths[m] = lengths[m - 1];
            order[m] = order[m - 1];
        }
        lengths[m] = length;
        order[m] = a;
    }
    thread_local std::vector<double> sums[technique::kCacheLines - 1];
    double *walks[technique::kCacheLines - 1];
    for (int m = 0; m < averages; ++m) {
        sums[m].resize(static_cast<size_t>(count));
        walks[m] = sums[m].data();
    }
    technique::nestedWindowSums(list, count, lengths, averages, walks);
    for (int m = 0; m < averages; ++m) {
        const int line = order[m] + 1;
        technique::quotients(walks[m] + (before + start - first), last - start + 1, lengths[m],
                             fill.values[line] + (start - fill.offset));
        std::memset(fill.flags[line] + (start - fill.offset), 1, static_cast<size_t>(last - start + 1));
    }
}

void CTechnique::ZeroUnstoredValues(int first, int last) {
    if (!HasCacheLine(1))
        return;
    first = std::max(first, m_nFirstIndex) - m_nFirstIndex;
    last = std::min(last, m_nFirstIndex + m_nCacheLength - 1) - m_nFirstIndex;
    double *values = m_values[0].data();
    const uint8_t *flags = m_flags[0].data();
    // Most stretches of most lines have every value: those are left untouched.
    const void *gap = first <= last ? std::memchr(flags + first, 0, static_cast<size_t>(last - first + 1)) : nullptr;
    if (!gap)
        return;
    for (int c = static_cast<int>(static_cast<const uint8_t *>(gap) - flags); c <= last; ++c)
        values[c] = flags[c] ? values[c] : 0.0;
}

bool CTechnique::UnstoredSpan(int line, int *first, int *last) const {
    // Bars outside the cache are never stored; inside it the flags are searched directly.
    const int cacheLast = m_nFirstIndex + m_nCacheLength - 1;
    if (*first > *last || !HasCacheLine(line) || *last < m_nFirstIndex || *first > cacheLast)
        return *first <= *last;
    const uint8_t *flags = m_flags[line - 1].data(); // flags[i - m_nFirstIndex] is bar i's
    if (*first >= m_nFirstIndex) {
        const int end = std::min(*last, cacheLast);
        const void *gap = std::memchr(flags + (*first - m_nFirstIndex), 0, static_cast<size_t>(end - *first + 1));
        *first = gap ? m_nFirstIndex + static_cast<int>(static_cast<const uint8_t *>(gap) - flags) : end + 1;
    }
    if (*first <= *last && *last <= cacheLast) {
        const int stop = std::max(*first, m_nFirstIndex);
        while (*last >= stop && flags[*last - m_nFirstIndex])
            --*last;
    }
    return *first <= *last;
}

int CTechnique::LoadLinesFromCache(int i, double *v1, double *v2, double *v3, double *v4, double *v5) {
    if (m_nCacheLength < 1 || m_nFirstIndex < 0)
        return 0;
    const int k = i - m_nFirstIndex;
    if (k < 0 || k >= m_nCacheLength)
        return 0;
    double *outs[technique::kCacheLines] = {v1, v2, v3, v4, v5};
    for (int n = 0; n < technique::kCacheLines; ++n) {
        if (!outs[n])
            continue;
        if (m_values[n].empty() || m_flags[n].empty() || m_flags[n][static_cast<size_t>(k)] == 0)
            return 0;
    }
    for (int n = 0; n < technique::kCacheLines; ++n)
        if (outs[n])
            *outs[n] = m_values[n][static_cast<size_t>(k)];
    return 1;
}

int CTechnique::StoreLinesToCache(int i, const double *v1, const double *v2, const double *v3, const double *v4,
                                  const double *v5) {
    if (!m_pKData || i < 0 || i >= m_pKData->GetSize())
        return 0;
    if (m_nPassDepth == 0 && !ParamsInRange())
        LoadDefaultParams();
    if (!PrepareCache())
        return 0;
    const double *ins[technique::kCacheLines] = {v1, v2, v3, v4, v5};
    for (int n = 0; n < technique::kCacheLines; ++n)
        if (ins[n])
            PrepareLine(n);
    const int k = i - m_nFirstIndex;
    if (k < 0 || k >= m_nCacheLength)
        return 0;
    for (int n = 0; n < technique::kCacheLines; ++n) {
        if (!ins[n])
            continue;
        m_values[n][static_cast<size_t>(k)] = *ins[n];
        m_flags[n][static_cast<size_t>(k)] = 1;
    }
    return 1;
}

bool CTechnique::OpenLines(int lines, int first, int last, LineFill *fill) {
    if (!m_pKData || lines < 1 || lines > technique::kCacheLines || first < 0 || first > last || last >= BarCount())
        return false;
    for (int n = 0; n < lines; ++n)
        if (!PrepareLine(n))
            return false;
    fill->first = std::max(first, m_nFirstIndex);
    fill->last = std::min(last, m_nFirstIndex + m_nCacheLength - 1);
    fill->offset = m_nFirstIndex;
    for (int n = 0; n < lines; ++n) {
        fill->values[n] = m_values[n].data();
        fill->flags[n] = m_flags[n].data();
    }
    return fill->first <= fill->last;
}

bool CTechnique::NoneStored(const LineFill &fill, int lines) {
    const auto count = static_cast<size_t>(fill.last - fill.first + 1);
    for (int n = 0; n < lines; ++n) {
        if (std::memchr(fill.flags[n] + (fill.first - fill.offset), 1, count)) // a flag is 0 or 1
            return false;
    }
    return true;
}

bool CTechnique::SizeCache() {
    if (!m_pKData)
        return false;
    m_nCacheLength = m_pKData->GetSize();
    if (m_nCacheLength > 0)
        m_nFirstIndex = 0;
    return m_nCacheLength >= 1 && m_nFirstIndex >= 0;
}

bool CTechnique::AllocateLine(int n) {
    const size_t length = static_cast<size_t>(m_nCacheLength);
    if (m_values[n].size() != length)
        m_values[n].assign(length, 0.0);
    if (m_flags[n].empty())
        m_flags[n].assign(length, 0);
    return true;
}

bool CTechnique::HasCacheLine(int line) const {
    return line >= 1 && line <= technique::kCacheLines && !m_values[line - 1].empty() && !m_flags[line - 1].empty();
}

CTechnique::PassScope::PassScope(CTechnique &t) : m_t(t) {
    if (m_t.m_nPassDepth++ == 0 && m_t.m_pKData && !m_t.ParamsInRange())
        m_t.LoadDefaultParams();
}

int CTechnique::LowHigh(int first, int last, float *low, float *high) {
    if (!m_pKData)
        return 0;
    // Measured: a plain scan of a short window (KDJ's 9 bars, %R's 20) beats keeping one.
    constexpr int kScannedBars = 32;
    if (last - first < kScannedBars)
        return m_pKData->GetLowHigh(first, last, low, high);
    return m_lowHigh.get(*m_pKData, first, last, SteadyLast(), low, high);
}
