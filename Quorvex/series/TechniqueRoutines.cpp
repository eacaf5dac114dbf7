// Shared indicator routines: ranges, zones, crossings, extremes and signal patterns.
#include "Quorvex/series/TechniqueRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Quorvex/series/KData.h"
#include "Quorvex/series/SPDWordArray.h"

namespace {

constexpr int kExtremeWindow = 114; // bars before i that an extreme is measured against
constexpr int kExtremeNearest = 5;  // the window's own extreme must lie 5..30 bars back
constexpr int kExtremeFarthest = 30;
constexpr int kPriceZoneBars = 120;

void setReason(int *reason, int value) {
    if (reason)
        *reason = value;
}

// Tracks low and high over the values of a pass and widens them at the end.
struct RangeTracker {
    double low = 0;
    double high = 0;
    bool found = false;

    void add(const double *values, int count) {
        for (int n = 0; n < count; ++n)
            add(values[n]);
    }
    // Low never exceeds high, so a value below low is never above high: both tests together are
    // the one that stops at the first (and a NaN moves neither).
    void add(double v) {
        if (!found) {
            low = high = v;
            found = true;
            return;
        }
        low = v < low ? v : low;
        high = v > high ? v : high;
    }

    int finish(double *lowOut, double *highOut) {
        low -= std::fabs(low) * 0.02;
        high += std::fabs(high) * 0.02;
        if (high - low < 0.03)
            high = low + 0.05;
        if (lowOut)
            *lowOut = low;
        if (highOut)
            *highOut = high;
        return found ? 1 : 0;
    }
};

int computeLines(CTechnique *t, int lines, double *v, int k, int usePrevious) {
    switch (lines) {
    case 1:
        return t->Compute1(&v[0], k, usePrevious);
    case 2:
        return t->Compute2(&v[0], &v[1], k, usePrevious);
    case 3:
        return t->Compute3(&v[0], &v[1], &v[2], k, usePrevious);
    case 4:
        return t->Compute4(&v[0], &v[1], &v[2], &v[3], k, usePrevious);
    default:
        return t->Compute5(&v[0], &v[1], &v[2], &v[3], &v[4], k, usePrevious);
    }
}

// Low and high widened by lines[0..count)[from..to), bar after bar, as RangeTracker::add takes
// them, in locals (through the caller's references they went through memory at every bar).
template <int Count> void widenInOrder(const double *const *line, int from, int to, double &low, double &high) {
    for (int c = from; c < to; ++c) {
        for (int n = 0; n < Count; ++n) {
            const double v = line[n][c];
            low = v < low ? v : low;
            high = v > high ? v : high;
        }
    }
}
// The same in eight lanes of bars, so no comparison waits on the one before it, built for AVX2 as
// well (picked when the program starts). The least and the greatest of a set do not depend on the
// order they are taken in (a NaN never wins either way), except which of +0 and -0 comes first: a
// bound of zero is taken again in bar order.
template <int Count>
[[gnu::always_inline]] inline void widenLanes(const double *const *lines, int from, int to, double *lowOut,
                                              double *highOut) {
    using technique::Lanes;
    constexpr int kLanes = 8;
    const double *line[Count];
    for (int n = 0; n < Count; ++n)
        line[n] = lines[n];
    const double lowIn = *lowOut, highIn = *highOut;
    Lanes low0 = {lowIn, lowIn, lowIn, lowIn}, low1 = low0;
    Lanes high0 = {highIn, highIn, highIn, highIn}, high1 = high0;
    int c = from;
    for (; c + kLanes <= to; c += kLanes) {
        for (int n = 0; n < Count; ++n) {
            const auto *at = reinterpret_cast<const Lanes *>(line[n] + c);
            const Lanes v0 = at[0], v1 = at[1];
            low0 = v0 < low0 ? v0 : low0;
            low1 = v1 < low1 ? v1 : low1;
            high0 = v0 > high0 ? v0 : high0;
            high1 = v1 > high1 ? v1 : high1;
        }
    }
    double low = low0[0], high = high0[0];
    widenInOrder<Count>(line, c, to, low, high);
    for (int l = 0; l < 4; ++l) {
        low = low0[l] < low ? low0[l] : low;
        low = low1[l] < low ? low1[l] : low;
        high = high0[l] > high ? high0[l] : high;
        high = high1[l] > high ? high1[l] : high;
    }
    if (low == 0 || high == 0) {
        low = lowIn;
        high = highIn;
        widenInOrder<Count>(line, from, to, low, high);
    }
    *lowOut = low;
    *highOut = high;
}
QUORVEX_LANE_BUILDS void widen(const double *const *lines, int count, int from, int to, double *low, double *high) {
    switch (count) {
    case 1:
        return widenLanes<1>(lines, from, to, low, high);
    case 2:
        return widenLanes<2>(lines, from, to, low, high);
    case 3:
        return widenLanes<3>(lines, from, to, low, high);
    case 4:
        return widenLanes<4>(lines, from, to, low, high);
    default:
        return widenLanes<5>(lines, from, to, low, high);
    }
}

// The first `lines` lines of the cache, read without a look-up per bar.
class CachedLines {
public:
    // A technique that answers 0 for a bar with only its other lines stored (see
    // AnswersZeroWithoutValue) has such bars taken from the lines too: a stretch is gated by lines
    // 2.. alone, and 0 is written into line 1's empty slots before they are read.
    CachedLines(CTechnique &t, int lines)
        : m_technique(&t), m_lines(lines), m_gate(lines >= 2 && t.AnswersZeroWithoutValue() ? 1 : 0) {
        reread(t);
    }
    // After a computing call: the call may have made the cache or a line of it.
    void refresh(const CTechnique &t) {
        if (!m_all || t.CacheFirstIndex() != m_first || t.CacheLength() != m_length)
            reread(t);
    }
    void reread(const CTechnique &t) {
        m_first = t.CacheFirstIndex();
        m_length = t.CacheLength();
        m_all = m_first >= 0;
        for (int n = 0; n < m_lines; ++n) {
            m_values[n] = t.CachedLineValues(n + 1, &m_flags[n]);
            m_all = m_all && m_values[n];
        }
    }
    // Adds to `range` the lines of bars k.. up to `last` for as long as the cache holds every one
    // of them (what the computing operation would answer); gives the first bar it does not.
    int addStored(int k, int last, RangeTracker &range) {
        const int end = std::min(last, m_first + m_length - 1);
        if (!m_all || k < m_first || k > end)
            return k;
        const int from = k - m_first;
        int to = end - m_first + 1;
        for (int n = m_gate; n < m_lines; ++n) // a bar computed one at a time costs no search
            if (m_flags[n][from] == 0)
                return k;
        for (int n = m_gate; n < m_lines; ++n)
            if (const void *gap = std::memchr(m_flags[n] + from, 0, static_cast<size_t>(to - from)))
                to = static_cast<int>(static_cast<const uint8_t *>(gap) - m_flags[n]);
        if (to == from)
            return k;
        if (m_gate)
            m_technique->ZeroUnstoredValues(m_first + from, m_first + to - 1);
        if (!range.found)
            range.add(m_values[0][from]);
        widen(m_values, m_lines, from, to, &range.low, &range.high);
        return m_first + to;
    }
    // The lines of bar k when every one of them is stored there (which is what the computing
    // operation would answer); `v` is left alone otherwise.
    bool get(int k, double *v) const {
        const int c = k - m_first;
        if (!m_all || c < 0 || c >= m_length)
            return false;
        for (int n = m_gate; n < m_lines; ++n)
            if (m_flags[n][c] == 0)
                return false;
        for (int n = 0; n < m_lines; ++n)
            v[n] = m_values[n][c];
        if (m_gate && m_flags[0][c] == 0)
            v[0] = 0;
        return true;
    }

private:
    CTechnique *m_technique;
    int m_lines;
    int m_gate; // the first line whose flags say whether a bar is stored
    int m_first = -1, m_length = 0;
    bool m_all = false;
    const double *m_values[technique::kCacheLines] = {};
    const uint8_t *m_flags[technique::kCacheLines] = {};
};

int lineRange(CTechnique *t, int lines, int first, int last, double *low, double *high) {
    if (first < 0 || last < 0 || first > last || !t)
        return 0;
    CTechnique::PassScope pass(*t);
    t->FillLines(first, last, lines);
    RangeTracker range;
    CachedLines cache(*t, lines);
    double v[technique::kCacheLines] = {};
    for (int k = first; k <= last; ++k) {
        const int stored = cache.addStored(k, last, range);
        // A computing call that steps from the bar before reads that bar's values from v.
        if (stored > k)
            cache.get(stored - 1, v);
        k = stored;
        if (k > last)
            break;
        if (!cache.get(k, v)) {
            const int found = computeLines(t, lines, v, k, range.found ? 1 : 0);
            cache.refresh(*t);
            if (!found)
                continue;
        }
        range.add(v, lines);
    }
    return range.finish(low, high);
}

// One line of the cache at bar i: at or beyond every value of the 114 bars before it, with the
// window's own extreme 5..30 bars back. Every bar of the window must hold a stored value.
bool lineAtExtreme(const CTechnique *t, int i, int form, int line) {
    double v = 0;
    if (!t->CachedValue(line, i, &v))
        return false;
    double kept = 0;
    int keptIndex = -1;
    for (int j = i - 1; j >= i - kExtremeWindow; --j) {
        double vj = 0;
        if (!t->CachedValue(line, j, &vj))
            return false;
        if (form == EXTREME_TOP ? v < vj : v > vj)
            return false;
        if (keptIndex < 0 || (form == EXTREME_TOP ? vj > kept : vj < kept)) {
            kept = vj;
            keptIndex = j;
        }
    }
    return keptIndex >= i - kExtremeFarthest && keptIndex <= i - kExtremeNearest;
}

bool lineWindowValid(const CTechnique *t, int i, int line) {
    for (int j = i - kExtremeWindow; j <= i; ++j)
        if (!t->CachedValue(line, j, nullptr))
            return false;
    return true;
}

int divergence(CTechnique *t, int i, int form, int lineA, int lineB) {
    if (!t || !t->GetKData() || i < 0 || i >= t->GetKData()->GetSize() || (lineA == 0 && lineB == 0))
        return 0;
    if (!t->ParamsInRange())
        t->LoadDefaultParams();
    if (!t->GetKData()->IsAtExtreme(i, form))
        return 0;
    // A line that is not cached over the whole window proves nothing either way.
    if ((lineA != 0 && !lineWindowValid(t, i, lineA)) || (lineB != 0 && !lineWindowValid(t, i, lineB)))
        return 0;
    return IsLineAtExtreme(t, i, form, lineA, lineB) ? 0 : 1;
}

struct CrossValues {
    double x0, x1, y0, y1;
};

bool readCross(const CTechnique *t, int i, int lineX, int lineY, CrossValues &c) {
    if (!t || i < 1 || i >= t->CacheLength())
        return false;
    return t->CachedValue(lineX, i - 1, &c.x0) && t->CachedValue(lineX, i, &c.x1) &&
           t->CachedValue(lineY, i - 1, &c.y0) && t->CachedValue(lineY, i, &c.y1);
}

struct PairValues {
    double s0, s1, l0, l1;
};

bool readPair(CTechnique *t, const CSPDWordArray &list, int k, int i, PairValues &p) {
    const uint32_t a = list.GetAt(k - 1), b = list.GetAt(k);
    const int s = static_cast<int>(a < b ? a : b);
    const int l = static_cast<int>(a < b ? b : a);
    return t->ComputeForDays(&p.s0, i - 1, s, 0) && t->ComputeForDays(&p.s1, i, s, 0) &&
           t->ComputeForDays(&p.l0, i - 1, l, 0) && t->ComputeForDays(&p.l1, i, l, 0);
}

// Direction of the line of entry k between bars i-1 and i: +1 rising, -1 falling, 0 flat;
// `ok` false when either bar has no value.
int lineDirection(CTechnique *t, const CSPDWordArray &list, int k, int i, bool &ok) {
    double v0 = 0, v1 = 0;
    const int d = static_cast<int>(list.GetAt(k));
    ok = t->ComputeForDays(&v0, i - 1, d, 0) && t->ComputeForDays(&v1, i, d, 0);
    return v1 > v0 ? 1 : (v1 < v0 ? -1 : 0);
}

} // namespace

int LineRange1(CTechnique *t, int first, int last, double *low, double *high) {
    return lineRange(t, 1, first, last, low, high);
}
int LineRange2(CTechnique *t, int first, int last, double *low, double *high) {
    return lineRange(t, 2, first, last, low, high);
}
int LineRange3(CTechnique *t, int first, int last, double *low, double *high) {
    return lineRange(t, 3, first, last, low, high);
}
int LineRange4(CTechnique *t, int first, int last, double *low, double *high) {
    return lineRange(t, 4, first, last, low, high);
}
int LineRange5(CTechnique *t, int first, int last, double *low, double *high) {
    return lineRange(t, 5, first, last, low, high);
}

int LineRangeForDays(CTechnique *t, int first, int last, double *low, double *high, const CSPDWordArray &daysList) {
    if (first < 0 || last < 0 || first > last || !t)
        return 0;
    CTechnique::PassScope pass(*t);
    RangeTracker range;
    // Kept between passes, so a pass writes no fresh pages.
    thread_local std::vector<double> values;
    thread_local std::vector<uint8_t> has;
    values.resize(static_cast<size_t>(last - first + 1));
    has.resize(values.size());
    for (int e = 0; e < daysList.GetSize(); ++e) {
        const int days = static_cast<int>(daysList.GetAt(e));
        if (t->GetKData() && t->DaysLine(first, last, days, values.data(), has.data())) {
            const int count = static_cast<int>(values.size());
            const double *line = values.data();
            for (int k = 0; k < count;) {
                const void *gap = std::memchr(has.data() + k, 0, static_cast<size_t>(count - k));
                const int end = gap ? static_cast<int>(static_cast<const uint8_t *>(gap) - has.data()) : count;
                if (end > k && !range.found)
                    range.add(values[static_cast<size_t>(k)]);
                widen(&line, 1, k, end, &range.low, &range.high);
                k = end + 1;
            }
            continue;
        }
        bool lineStarted = false;
        double v = 0;
        for (int k = first; k <= last; ++k) {
            if (!t->ComputeForDays(&v, k, days, lineStarted ? 1 : 0))
                continue;
            lineStarted = true;
            range.add(&v, 1);
        }
    }
    return range.finish(low, high);
}

uint32_t MaxDays(const CSPDWordArray &daysList) {
    uint32_t most = 0;
    for (int k = 0; k < daysList.GetSize(); ++k)
        if (daysList.GetAt(k) > most)
            most = daysList.GetAt(k);
    return most;
}

int GetValueZoneLevels(int *reason, int i, CTechnique *t, int m, int w, double a, double b, double *levelA,
                       double *levelB) {
    setReason(reason, REASON_NONE);
    if (!t || i < m + w || i - w + 1 < 0)
        return 0;
    double low = 0, high = 0;
    if (!t->ValueRange(i - w + 1, i, &low, &high))
        return 0;
    if (levelA)
        *levelA = low + (high - low) * a;
    if (levelB)
        *levelB = low + (high - low) * b;
    return 1;
}

int GetPriceZoneLevels(int *reason, int i, CTechnique *t, int m, double a, double b, double *levelA, double *levelB) {
    setReason(reason, REASON_NONE);
    if (!t || !t->GetKData() || i < m + kPriceZoneBars)
        return 0;
    float low = 0, high = 0;
    if (!t->GetKData()->GetLowHigh(i - kPriceZoneBars + 1, i, &low, &high))
        return 0;
    if (levelA)
        *levelA = low + (static_cast<double>(high) - low) * a;
    if (levelB)
        *levelB = low + (static_cast<double>(high) - low) * b;
    return 1;
}

int IsLineAtExtreme(CTechnique *t, int i, int form, int lineA, int lineB) {
    if (!t || (lineA == 0 && lineB == 0) || t->CacheLength() < 1 || t->CacheFirstIndex() < 0)
        return 0;
    if (i < kExtremeWindow || i >= t->CacheLength())
        return 0;
    if (lineA != 0 && !lineAtExtreme(t, i, form, lineA))
        return 0;
    if (lineB != 0 && !lineAtExtreme(t, i, form, lineB))
        return 0;
    return 1;
}

int IsBottomDivergence(CTechnique *t, int i, int lineA, int lineB) {
    return divergence(t, i, EXTREME_BOTTOM, lineA, lineB);
}

int IsTopDivergence(CTechnique *t, int i, int lineA, int lineB) {
    return divergence(t, i, EXTREME_TOP, lineA, lineB);
}

int IsGoldenCross(CTechnique *t, int i, int lineX, int lineY) {
    CrossValues c{};
    if (!readCross(t, i, lineX, lineY, c))
        return 0;
    return c.x0 <= c.y0 && c.x1 > c.y1 && c.x0 <= c.x1 && c.y0 <= c.y1 ? 1 : 0;
}

int IsDeadCross(CTechnique *t, int i, int lineX, int lineY) {
    CrossValues c{};
    if (!readCross(t, i, lineX, lineY, c))
        return 0;
    return c.x0 >= c.y0 && c.x1 < c.y1 && c.x0 >= c.x1 && c.y0 >= c.y1 ? 1 : 0;
}

SignalIntensity SignalValueCrossAverage(int *reason, CTechnique *t, int i, SignalIntensity buy, SignalIntensity sell) {
    setReason(reason, REASON_NONE);
    if (!t || i <= 0)
        return 0;
    double v0 = 0, a0 = 0, v1 = 0, a1 = 0;
    if (!t->Compute2(&v0, &a0, i - 1, 0) || !t->Compute2(&v1, &a1, i, 0))
        return 0;
    if (v0 <= a0 && v1 > a1 && v1 >= v0 && a1 >= a0) {
        setReason(reason, REASON_GOLDEN_CROSS);
        return buy;
    }
    if (v0 >= a0 && v1 < a1 && v1 <= v0 && a1 <= a0) {
        setReason(reason, REASON_DEAD_CROSS);
        return sell;
    }
    return 0;
}

SignalIntensity SignalValueTrend(int *reason, CTechnique *t, int i, SignalIntensity buy, SignalIntensity sell) {
    setReason(reason, REASON_NONE);
    if (!t || i <= 0)
        return 0;
    double v0 = 0, v1 = 0;
    if (!t->Compute1(&v0, i - 1, 0) || !t->Compute1(&v1, i, 0))
        return 0;
    if (v1 > v0) {
        setReason(reason, REASON_UP_TREND);
        return buy;
    }
    if (v1 < v0) {
        setReason(reason, REASON_DOWN_TREND);
        return sell;
    }
    return 0;
}

SignalIntensity SignalDaysCross(int *reason, CTechnique *t, const CSPDWordArray &list, int i, SignalIntensity buy,
                                SignalIntensity sell) {
    setReason(reason, REASON_NONE);
    const int count = list.GetSize();
    if (!t || i <= 0 || count < 2)
        return 0;
    for (int k = 1; k < count; ++k) {
        PairValues p{};
        if (!readPair(t, list, k, i, p))
            return 0;
        const bool up = p.s0 <= p.l0 && p.s1 > p.l1 && p.s1 >= p.s0 && p.l1 >= p.l0;
        const bool down = !up && p.s0 >= p.l0 && p.s1 < p.l1 && p.s1 <= p.s0 && p.l1 <= p.l0;
        if (!up && !down)
            continue;
        // A cross counts when it is the last pair or some later line does not run against it.
        bool confirmed = k == count - 1;
        for (int later = k + 1; later < count && !confirmed; ++later) {
            bool ok = false;
            const int direction = lineDirection(t, list, later, i, ok);
            if (!ok)
                return 0;
            confirmed = up ? direction >= 0 : direction <= 0;
        }
        if (!confirmed)
            continue;
        setReason(reason, up ? REASON_GOLDEN_CROSS : REASON_DEAD_CROSS);
        return up ? buy : sell;
    }
    return 0;
}

SignalIntensity SignalDaysAlignment(int *reason, CTechnique *t, const CSPDWordArray &list, int i, SignalIntensity buy,
                                    SignalIntensity sell) {
    setReason(reason, REASON_NONE);
    const int count = list.GetSize();
    if (!t || i <= 0 || count < 2)
        return 0;
    SignalIntensity running = 0;
    for (int k = 1; k < count; ++k) {
        PairValues p{};
        if (!readPair(t, list, k, i, p))
            return 0;
        const bool first = k == 1;
        if (p.s1 >= p.s0 && p.l1 >= p.l0 && p.s1 > p.l1 && p.s1 - p.l1 >= p.s0 - p.l0) {
            if (first || running > 0) {
                running = buy;
                setReason(reason, REASON_UP_TREND);
            }
        } else if (p.s1 <= p.s0 && p.l1 <= p.l0 && p.s1 < p.l1 && p.s1 - p.l1 <= p.s0 - p.l0) {
            if (first || running < 0) {
                running = sell;
                setReason(reason, REASON_DOWN_TREND);
            }
        } else {
            setReason(reason, REASON_NONE);
            return 0;
        }
    }
    return running;
}

SignalIntensity SignalZonePattern(int *reason, CTechnique *t, int i, int minimum, int window, double a, double b,
                                  SignalPattern pattern, int buyReason, int sellReason, SignalIntensity buy,
                                  SignalIntensity sell) {
    setReason(reason, REASON_NONE);
    double low = 0, high = 0, v = 0;
    if (!GetValueZoneLevels(reason, i, t, minimum, window, a, b, &low, &high) || !t->Compute1(&v, i, 0))
        return 0;
    const SignalIntensity s = pattern(reason, t, i, buy, sell);
    setReason(reason, REASON_NONE);
    if (v < low && s == buy) {
        setReason(reason, buyReason);
        return buy;
    }
    if (v > high && s == sell) {
        setReason(reason, sellReason);
        return sell;
    }
    return 0;
}

SignalIntensity SignalBeyondLevels(int *reason, double value, double low, double high, int buyReason, int sellReason,
                                   SignalIntensity buy, SignalIntensity sell) {
    if (value < low) {
        setReason(reason, buyReason);
        return buy;
    }
    if (value > high) {
        setReason(reason, sellReason);
        return sell;
    }
    return 0;
}

std::optional<SignalIntensity> SignalDivergence(int *reason, CTechnique *t, int i, int lineA, int lineB,
                                                SignalIntensity buy, SignalIntensity sell) {
    if (IsBottomDivergence(t, i, lineA, lineB)) {
        setReason(reason, REASON_BOTTOM_DIVERGENCE);
        return buy;
    }
    if (IsTopDivergence(t, i, lineA, lineB)) {
        setReason(reason, REASON_TOP_DIVERGENCE);
        return sell;
    }
    return std::nullopt;
}
