// The plain loops: running sums, a monotonic queue for window extremes, recursions carried along.
#include "PlainLoops.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace plain {
namespace {

// Marks a bar without a value. NaN carries through arithmetic and fails ordered comparisons, so a
// line computed from a missing average comes out missing too, often without a test of its own.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
// Divisors, volumes and amounts below this count as zero, which keeps rounding residue in a
// running sum from being divided by.
constexpr double kTiny = 0.0001;

using Vec = std::vector<double>;

// NaN is unequal even to itself, so a comparison with kNone could not find the missing bars.
bool has(double x) {
    return !std::isnan(x);
}

// Simple average of x over `days` bars; x must have a value at every bar.
void sma(const Vec &x, int days, Vec &out) {
    // One add and one subtract per bar, whatever the window. A NaN that got into the sum could not
    // be subtracted out again, which is why a line with gaps goes through averageOf instead.
    double sum = 0;
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        sum += x[i];
        // With 5 days, bar 4 gives the first average, and at bar 5 the value of bar 0 leaves the
        // sum.
        if (i >= days)
            sum -= x[i - days];
        out[i] = i + 1 >= days ? sum / days : kNone;
    }
}

// Average of the last `days` values of a line, bars without a value skipped.
void averageOf(const Vec &x, int days, Vec &out) {
    std::vector<double> ring(days);
    int found = 0;
    double sum = 0;
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        if (has(x[i])) {
            // Once the ring is full, this slot holds the oldest value, the one about to be
            // replaced. With 6 days, the seventh value found lands in slot 0.
            double &slot = ring[found % days];
            // The old value must leave the sum before the slot is overwritten; during the first
            // lap there is nothing to take out.
            if (found >= days)
                sum -= slot;
            slot = x[i];
            sum += slot;
            ++found;
        }
        // On a bar without a value the ring is unchanged, so the average of the values before it
        // is repeated.
        out[i] = found >= days ? sum / days : kNone;
    }
}

// Sum of the last `days` terms; NaN before the window is full.
void windowSum(const Vec &terms, int days, int firstBar, Vec &out) {
    double sum = 0;
    for (int i = 0; i < static_cast<int>(terms.size()); ++i) {
        sum += terms[i];
        if (i >= days)
            sum -= terms[i - days];
        // Callers whose terms compare a bar with the one before pass firstBar equal to days: the
        // first sum shown then covers bars 1 to days, and the empty term of bar 0 has already
        // dropped out.
        out[i] = i >= firstBar ? sum : kNone;
    }
}

// Lowest low and highest high of the last `days` bars through monotonic queues.
void lowHigh(const Bars &b, int days, Vec &low, Vec &high) {
    // The queues hold bar numbers, oldest in front, with lows rising and highs falling towards the
    // back, so the front is the window's extreme. Lows of 5, 3, 4 leave bars 1 and 2 in the queue.
    std::deque<int> lows, highs;
    for (int i = 0; i < b.count(); ++i) {
        // An equal low is dropped as well, because the newer bar stays in the window longer. Each
        // bar enters and leaves a queue at most once, so the cost per bar does not grow with the
        // window.
        while (!lows.empty() && b.low[lows.back()] >= b.low[i])
            lows.pop_back();
        while (!highs.empty() && b.high[highs.back()] <= b.high[i])
            highs.pop_back();
        lows.push_back(i);
        highs.push_back(i);
        // A single test is enough: the window moves by one bar, so at most one bar number expires
        // per step.
        if (lows.front() <= i - days)
            lows.pop_front();
        if (highs.front() <= i - days)
            highs.pop_front();
        // Until the window is full these are the extremes of the bars so far; the callers hide
        // those bars themselves.
        low[i] = b.low[lows.front()];
        high[i] = b.high[highs.front()];
    }
}

// Filled with zeros, which the loops that begin at bar 1 rely on for the term of bar 0.
Vec sized(const Bars &b) {
    return Vec(static_cast<size_t>(b.count()));
}

void ma(const Bars &b, Lines &o) {
    const int days[3] = {5, 10, 20};
    for (int e = 0; e < 3; ++e)
        sma(b.close, days[e], o[e]);
}

void bbi(const Bars &b, Lines &o) {
    Vec a[4] = {sized(b), sized(b), sized(b), sized(b)};
    const int days[4] = {3, 6, 12, 24};
    for (int e = 0; e < 4; ++e)
        sma(b.close, days[e], a[e]);
    // The 24-bar average is NaN for the first 23 bars, and that alone hides the result there.
    for (int i = 0; i < b.count(); ++i)
        o[0][i] = (a[0][i] + a[1][i] + a[2][i] + a[3][i]) * 0.25;
}

void boll(const Bars &b, Lines &o) {
    const int days = 20;
    double sum = 0, squares = 0;
    for (int i = 0; i < b.count(); ++i) {
        sum += b.close[i];
        squares += b.close[i] * b.close[i];
        if (i >= days) {
            sum -= b.close[i - days];
            squares -= b.close[i - days] * b.close[i - days];
        }
        if (i + 1 < days) {
            o[0][i] = o[1][i] = o[2][i] = kNone;
            continue;
        }
        const double mean = sum / days;
        // Variance as the mean of the squares less the square of the mean. On a flat window
        // rounding can push it slightly below zero, and without the clamp the root would be NaN.
        const double deviation = std::sqrt(std::max(0.0, squares / days - mean * mean));
        o[0][i] = mean;
        o[1][i] = mean + 2 * deviation;
        o[2][i] = mean - 2 * deviation;
    }
}

void pv(const Bars &b, Lines &o) {
    for (int i = 0; i < b.count(); ++i) {
        // Written as a negated comparison so that a NaN volume or amount is also refused.
        if (!(b.volume[i] > kTiny) || !(b.amount[i] > kTiny)) {
            o[0][i] = kNone;
            continue;
        }
        // Amount over volume is the average price times the units in a lot, so it is shifted by
        // powers of ten until it fits the bar's range. For a bar between 3000 and 3010, 30050
        // becomes 3005 after one division.
        double x = b.amount[i] / b.volume[i];
        int k = 0;
        for (; k < 10 && x < b.low[i]; ++k)
            x *= 10;
        // The counter runs on from the first loop, so both together take at most 20 steps.
        for (; k < 20 && x > b.high[i]; ++k)
            x /= 10;
        // When no power of ten fits, the divisions stop below the low, and the mean of the four
        // prices stands in.
        o[0][i] = x < b.low[i] ? (b.open[i] + b.high[i] + b.low[i] + b.close[i]) / 4 : x;
    }
}

void sar(const Bars &b, Lines &o) {
    const int days = 4;
    const double step = 0.02, maximum = 0.2;
    int trend = 1, turned = 0;
    double af = step, hh = 0, ll = 0, s = 0;
    bool any = false;
    for (int j = 0; j < b.count(); ++j) {
        if (days > j + 1) {
            o[0][j] = kNone;
            continue;
        }
        // An unbroken trend moves the stop on; the first value and the bar after a turn take the
        // other branch, which starts a trend from the window's extremes.
        if (any && turned == 0) {
            if (trend) {
                // The stop moves by the factor left from the bar before; a new high raises the
                // factor only afterwards, so it counts from the next bar on.
                s += af * (b.high[j - 1] - s);
                if (b.high[j - 1] > hh) {
                    hh = b.high[j - 1];
                    // The factor grows from 0.02 by 0.02 for each new extreme and reaches its
                    // ceiling of 0.2 after nine of them.
                    af = std::min(af + step, maximum);
                }
                // The bar that breaks through still shows the old stop; the flag makes the next
                // bar start the opposite trend.
                turned = b.low[j] < s;
            } else {
                s -= af * (s - b.low[j - 1]);
                if (b.low[j - 1] < ll) {
                    ll = b.low[j - 1];
                    af = std::min(af + step, maximum);
                }
                turned = b.high[j] > s;
            }
        } else {
            hh = b.high[j];
            ll = b.low[j];
            for (int k = j - 1; k > j - days; --k) {
                if (b.high[k] > hh)
                    hh = b.high[k];
                else if (b.low[k] < ll)
                    ll = b.low[k];
            }
            // The first trend is taken as rising. Later this branch is reached only after a turn,
            // so the direction flips.
            trend = !any ? 1 : (turned ? !trend : trend);
            af = step;
            turned = 0;
            // A rising trend starts with its stop at the window's low, a falling one at its high.
            s = trend ? ll : hh;
        }
        any = true;
        o[0][j] = s;
    }
}

void macdOf(const Vec &x, Lines &o) {
    const double s = 12, l = 26, d = 9;
    // Both averages start at the first value, so the series must hold at least one bar.
    double es = x[0], el = x[0], de = 0;
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        if (i > 0) {
            // The newest value weighs 2 / (s + 1). With an average of 100 and a new value of 113
            // this gives (11 * 100 + 2 * 113) / 13 = 102.
            es = ((s - 1) * es + 2 * x[i]) / (s + 1);
            el = ((l - 1) * el + 2 * x[i]) / (l + 1);
            de = ((d - 1) * de + 2 * (es - el)) / (d + 1);
        }
        // The recursions run from bar 0 but are shown only from bar 25, when the longer average
        // has seen 26 values.
        const bool shown = i + 1 >= 26;
        o[0][i] = shown ? es : kNone;
        o[1][i] = shown ? el : kNone;
        o[2][i] = shown ? es - el : kNone;
        o[3][i] = shown ? de : kNone;
    }
}

void macd(const Bars &b, Lines &o) {
    macdOf(b.close, o);
}

void vmacd(const Bars &b, Lines &o) {
    macdOf(b.volume, o);
}

void psy(const Bars &b, Lines &o) {
    const int days = 12;
    Vec rose = sized(b);
    for (int i = 1; i < b.count(); ++i)
        rose[i] = b.close[i] > b.close[i - 1] ? 1 : 0;
    windowSum(rose, days, days, o[0]);
    // Turns the counts into percentages in place, starting where windowSum wrote its first sum: 9
    // rises in 12 bars give 75.
    for (int i = days; i < b.count(); ++i)
        o[0][i] = 100.0 * o[0][i] / days;
}

void volume(const Bars &b, Lines &o) {
    sma(b.volume, 5, o[0]);
    sma(b.volume, 10, o[1]);
}

void volumeIndex(const Bars &b, Lines &o, bool negative) {
    const int days = 25;
    double index = 100, average = 100;
    for (int i = 0; i < b.count(); ++i) {
        if (i > 0) {
            const bool moved = negative ? b.volume[i] < b.volume[i - 1] : b.volume[i] > b.volume[i - 1];
            // The index follows the close only on bars whose volume moved the chosen way and
            // otherwise keeps its level. The average below is still updated on every bar.
            if (moved && b.close[i - 1] > kTiny && b.close[i] > kTiny)
                index = index * b.close[i] / b.close[i - 1];
            average = ((days - 1) * average) / (days + 1) + (2 * index) / (days + 1);
        }
        o[0][i] = i + 1 >= days ? index : kNone;
        o[1][i] = i + 1 >= days ? average : kNone;
    }
}

void nvi(const Bars &b, Lines &o) {
    volumeIndex(b, o, true);
}

void pvi(const Bars &b, Lines &o) {
    volumeIndex(b, o, false);
}

void vr(const Bars &b, Lines &o) {
    const int days = 12;
    Vec up = sized(b), down = sized(b), su = sized(b), sd = sized(b), st = sized(b);
    for (int i = 1; i < b.count(); ++i) {
        up[i] = b.close[i] > b.close[i - 1] ? b.volume[i] : 0;
        down[i] = b.close[i] < b.close[i - 1] ? b.volume[i] : 0;
    }
    windowSum(up, days, days, su);
    windowSum(down, days, days, sd);
    windowSum(b.volume, days, days, st);
    for (int i = 0; i < b.count(); ++i) {
        // Half of the window's whole volume is added to both sides. With 600 rising, 300 falling
        // and 1000 in total, the result is 1100 * 100 / 800 = 137.5.
        const double d = sd[i] + st[i] / 2;
        o[0][i] = i >= days && d >= kTiny ? (su[i] + st[i] / 2) * 100 / d : kNone;
    }
}

// A line and its average over the last `maDays` values.
template <typename Value> void withAverage(const Bars &b, Lines &o, int maDays, Value value) {
    // The first line is finished for all bars before it is averaged. A callback returns kNone for
    // a bar without a value, and averageOf then skips that bar.
    for (int i = 0; i < b.count(); ++i)
        o[0][i] = value(i);
    averageOf(o[0], maDays, o[1]);
}

void vroc(const Bars &b, Lines &o) {
    withAverage(b, o, 10, [&b](int i) {
        // The lag test comes first, so no index below zero is read.
        if (i < 10 || !(b.volume[i - 10] > 0) || !(b.volume[i] > 0))
            return kNone;
        return (b.volume[i] - b.volume[i - 10]) * 100 / b.volume[i - 10];
    });
}

void obvLine(const Bars &b, Vec &out) {
    // The line starts from the first bar's own volume, and a bar with an unchanged close leaves it
    // where it is.
    double obv = b.volume[0];
    out[0] = obv;
    for (int i = 1; i < b.count(); ++i) {
        if (b.close[i] > b.close[i - 1])
            obv += b.volume[i];
        else if (b.close[i] < b.close[i - 1])
            obv -= b.volume[i];
        out[i] = obv;
    }
}

void obv(const Bars &b, Lines &o) {
    obvLine(b, o[0]);
}

void mobv(const Bars &b, Lines &o) {
    obvLine(b, o[0]);
    sma(o[0], 12, o[1]);
    sma(o[0], 26, o[2]);
    // Hiding the first 25 bars has to wait until both averages are made: a NaN in the line would
    // stay in the running sums of sma. The minimum keeps a shorter series within its arrays.
    for (int i = 0; i < std::min(25, b.count()); ++i)
        o[0][i] = o[1][i] = o[2][i] = kNone;
}

void mfi(const Bars &b, Lines &o) {
    const int days = 10;
    Vec pos = sized(b), neg = sized(b), sp = sized(b), sn = sized(b);
    double before = (b.high[0] + b.low[0] + b.close[0]) / 3;
    for (int i = 1; i < b.count(); ++i) {
        const double tp = (b.high[i] + b.low[i] + b.close[i]) / 3;
        pos[i] = tp > before ? b.volume[i] * tp : 0;
        neg[i] = tp < before ? b.volume[i] * tp : 0;
        // Each typical price is compared with the one before it, so this is updated after both
        // flows are set. An equal price adds to neither.
        before = tp;
    }
    windowSum(pos, days, days, sp);
    windowSum(neg, days, days, sn);
    for (int i = 0; i < b.count(); ++i)
        o[0][i] = i >= days && std::fabs(sp[i] + sn[i]) >= kTiny ? sp[i] * 100 / (sp[i] + sn[i]) : kNone;
}

void wvad(const Bars &b, Lines &o) {
    Vec t = sized(b);
    for (int i = 0; i < b.count(); ++i)
        t[i] = b.high[i] > b.low[i] ? (b.close[i] - b.open[i]) * b.volume[i] / (b.high[i] - b.low[i]) : 0;
    // These terms need no earlier bar, so the first full window, bars 0 to 23, already counts.
    windowSum(t, 24, 23, o[0]);
}

void emv(const Bars &b, Lines &o) {
    const int days = 14;
    Vec t = sized(b), zero = sized(b), st = sized(b), sz = sized(b);
    for (int i = 1; i < b.count(); ++i) {
        // Bars without volume are counted over the window, and one of them is enough to hide the
        // value. The sums of zeros and ones are exact, so the comparison with 0 below holds.
        zero[i] = b.volume[i] == 0 ? 1 : 0;
        const double move = (b.high[i] + b.low[i]) / 2 - (b.high[i - 1] + b.low[i - 1]) / 2;
        t[i] = zero[i] ? 0 : move * (b.high[i] - b.low[i]) / b.volume[i];
    }
    windowSum(t, days, days, st);
    windowSum(zero, days, days, sz);
    withAverage(b, o, 9, [&](int i) { return i >= days && sz[i] == 0 ? st[i] / days : kNone; });
}

void vrsi(const Bars &b, Lines &o) {
    const int days = 10;
    Vec up = sized(b), down = sized(b), falls = sized(b), su = sized(b), sd = sized(b), sf = sized(b);
    for (int i = 1; i < b.count(); ++i) {
        const bool falling = b.close[i] < b.close[i - 1];
        // An unchanged close counts on the rising side.
        up[i] = falling ? 0 : b.volume[i];
        down[i] = falling ? b.volume[i] : 0;
        falls[i] = falling ? 1 : 0;
    }
    windowSum(up, days, days, su);
    windowSum(down, days, days, sd);
    windowSum(falls, days, days, sf);
    for (int i = 0; i < b.count(); ++i) {
        if (i < days) {
            o[0][i] = kNone;
            continue;
        }
        const int downs = static_cast<int>(sf[i]), ups = days - downs;
        // Volumes are averaged over the bars of their own side, not over the window. Rising 600 in
        // 6 bars and falling 200 in 4 give 100 and 50, hence 100 - 100 / 3 = 66.7.
        const double au = ups ? su[i] / ups : 0, ad = downs ? sd[i] / downs : 0;
        o[0][i] = ad < kTiny ? 100.0 : 100 - 100 / (1 + au / ad);
    }
}

void nvrsi(const Bars &b, Lines &o) {
    const int days = 10;
    Vec rising = sized(b), st = sized(b), sr = sized(b);
    for (int i = 1; i < b.count(); ++i)
        rising[i] = b.volume[i] > b.volume[i - 1] ? b.volume[i] : 0;
    windowSum(b.volume, days, days, st);
    windowSum(rising, days, days, sr);
    // A window without volume has no direction and is shown as the middle, 50.
    for (int i = 0; i < b.count(); ++i)
        o[0][i] = i < days ? kNone : (st[i] < kTiny ? 50.0 : sr[i] * 100 / st[i]);
}

void ad(const Bars &b, Lines &o) {
    Vec t = sized(b);
    for (int i = 0; i < b.count(); ++i) {
        const double range = b.high[i] - b.low[i];
        // The weight runs from -1 for a close at the low to 1 for a close at the high; a bar
        // without range adds nothing.
        t[i] = range > kTiny ? ((b.close[i] - b.low[i]) - (b.high[i] - b.close[i])) / range * b.volume[i] : 0;
    }
    windowSum(t, 8, 7, o[0]);
}

void ci(const Bars &b, Lines &o) {
    for (int i = 0; i < b.count(); ++i) {
        const double range = b.high[i] - b.low[i];
        o[0][i] = range < kTiny ? kNone : (b.close[i] - b.open[i]) / range * b.volume[i];
    }
}

void kdj(const Bars &b, Lines &o) {
    const int days = 9;
    Vec low = sized(b), high = sized(b);
    lowHigh(b, days, low, high);
    // Both lines start at 50, and the first full window, at bar 8, already moves them.
    double k = 50, d = 50;
    for (int i = 0; i < b.count(); ++i) {
        if (i + 1 < days) {
            o[0][i] = o[1][i] = o[2][i] = kNone;
            continue;
        }
        const double span = high[i] - low[i];
        // A window without any range is read as a close at the very top.
        const double r = span < kTiny ? 100.0 : (b.close[i] - low[i]) * 100 / span;
        // Each step takes a third of the new value, and d uses the k just updated. From the start,
        // r = 80 gives k = 60, d = 53.3 and a third line of 73.3.
        k = (2 * k) / 3 + r / 3;
        d = (2 * d) / 3 + k / 3;
        o[0][i] = k;
        o[1][i] = d;
        o[2][i] = 3 * k - 2 * d;
    }
}

void williams(const Bars &b, Lines &o) {
    const int days = 20;
    Vec low = sized(b), high = sized(b);
    lowHigh(b, days, low, high);
    for (int i = 0; i < b.count(); ++i) {
        const double span = high[i] - low[i];
        // Measured down from the top of the window: 0 for a close at the highest high, 100 at the
        // lowest low.
        o[0][i] = i + 1 < days ? kNone : (span < kTiny ? 100.0 : (high[i] - b.close[i]) * 100 / span);
    }
}

void rsi(const Bars &b, Lines &o) {
    Vec up = sized(b), down = sized(b), su = sized(b), sd = sized(b);
    for (int i = 1; i < b.count(); ++i) {
        const double change = b.close[i] - b.close[i - 1];
        up[i] = change > 0 ? change : 0;
        down[i] = change > 0 ? 0 : -change;
    }
    const int days[2] = {10, 20};
    for (int e = 0; e < 2; ++e) {
        // The two sum arrays serve both windows, since windowSum overwrites every element.
        windowSum(up, days[e], days[e], su);
        windowSum(down, days[e], days[e], sd);
        // A window without any change has no divisor and is shown as 100.
        for (int i = 0; i < b.count(); ++i)
            o[e][i] = i < days[e] ? kNone : (su[i] + sd[i] < kTiny ? 100.0 : su[i] * 100 / (su[i] + sd[i]));
    }
}

void bias(const Bars &b, Lines &o) {
    Vec m = sized(b);
    sma(b.close, 10, m);
    for (int i = 0; i < b.count(); ++i)
        o[0][i] = !has(m[i]) ? kNone : (m[i] > kTiny ? (b.close[i] - m[i]) * 100 / m[i] : 0.0);
}

void mtm(const Bars &b, Lines &o) {
    withAverage(b, o, 10,
                [&b](int i) { return i < 10 || !(b.close[i - 10] > 0) ? kNone : b.close[i] * 100 / b.close[i - 10]; });
}

void dmi(const Bars &b, Lines &o) {
    const int days = 7;
    Vec plus = sized(b), minus = sized(b), tr = sized(b), sp = sized(b), sm = sized(b), st = sized(b);
    for (int i = 1; i < b.count(); ++i) {
        // A bar that exceeds the one before on both sides adds to both sums.
        plus[i] = std::max(b.high[i] - b.high[i - 1], 0.0);
        minus[i] = std::max(b.low[i - 1] - b.low[i], 0.0);
        tr[i] = std::max({std::fabs(b.close[i] - b.low[i]), std::fabs(b.high[i] - b.close[i - 1]),
                          std::fabs(b.low[i] - b.close[i - 1])});
    }
    windowSum(plus, days, days, sp);
    windowSum(minus, days, days, sm);
    windowSum(tr, days, days, st);
    double adx = 0;
    for (int i = 0; i < b.count(); ++i) {
        o[0][i] = o[1][i] = o[2][i] = o[3][i] = kNone;
        // A skipped bar leaves adx as it was, so the smoothing resumes from the last bar that had
        // a value.
        if (i < days || std::fabs(st[i]) < kTiny || std::fabs(sp[i] + sm[i]) < kTiny)
            continue;
        const double pdi = 100 * sp[i] / st[i], mdi = 100 * sm[i] / st[i];
        // Smoothed from zero, so the first values are low: pdi 30 and mdi 10 differ by 50 percent
        // of their sum, and the first adx is 50 / 7, about 7.1.
        adx = ((days - 1) * adx + 100 * std::fabs(pdi - mdi) / (pdi + mdi)) / days;
        o[0][i] = pdi;
        o[1][i] = mdi;
        o[2][i] = adx;
        // Averages adx with its value 7 bars earlier, when that bar had one.
        if (i >= days && has(o[2][i - days]))
            o[3][i] = (o[2][i - days] + adx) / 2;
    }
}

void roc(const Bars &b, Lines &o) {
    withAverage(b, o, 10, [&b](int i) {
        if (i < 10 || !(b.close[i - 10] > 0) || !(b.close[i] > 0))
            return kNone;
        return (b.close[i] - b.close[i - 10]) * 100 / b.close[i - 10];
    });
}

void cci(const Bars &b, Lines &o) {
    const int days = 14;
    Vec tp = sized(b), m = sized(b);
    for (int i = 0; i < b.count(); ++i)
        tp[i] = (b.high[i] + b.low[i] + 2 * b.close[i]) / 4;
    sma(tp, days, m);
    withAverage(b, o, 10, [&](int i) {
        if (i + 1 < days)
            return kNone;
        double md = 0;
        // The mean changes with every bar, and with it every deviation in the window, so this part
        // cannot be carried along as a running sum.
        for (int j = i - days + 1; j <= i; ++j)
            md += std::fabs(tp[j] - m[i]);
        md /= days;
        return std::fabs(md) < kTiny ? kNone : (tp[i] - m[i]) / (0.015 * md);
    });
}

void cv(const Bars &b, Lines &o) {
    const int days = 10, shift = 10;
    Vec range = sized(b), m = sized(b);
    for (int i = 0; i < b.count(); ++i)
        range[i] = b.high[i] - b.low[i];
    sma(range, days, m);
    for (int i = 0; i < b.count(); ++i) {
        const int earlier = i - shift + 1;
        // The first value is at bar 18, which is compared with bar 9, the first with an average.
        // The bar test must stay in front, because earlier is negative at the start.
        o[0][i] =
            days + shift > i + 2 || std::fabs(m[earlier]) < kTiny ? kNone : (m[i] - m[earlier]) * 100 / m[earlier];
    }
}

void arbr(const Bars &b, Lines &o) {
    const int days = 26;
    Vec t[4] = {sized(b), sized(b), sized(b), sized(b)}, s[4] = {sized(b), sized(b), sized(b), sized(b)};
    for (int i = 1; i < b.count(); ++i) {
        // The first pair measures from the bar's own open, the second from the close before, with
        // negative distances cut to zero.
        t[0][i] = b.high[i] - b.open[i];
        t[1][i] = b.open[i] - b.low[i];
        t[2][i] = std::max(b.high[i] - b.close[i - 1], 0.0);
        t[3][i] = std::max(b.close[i - 1] - b.low[i], 0.0);
    }
    for (int w = 0; w < 4; ++w)
        windowSum(t[w], days, days, s[w]);
    for (int i = 0; i < b.count(); ++i) {
        // Both lines are hidden together when either divisor is too small.
        const bool shown = i >= days && s[1][i] >= kTiny && s[3][i] >= kTiny;
        o[0][i] = shown ? s[0][i] * 100 / s[1][i] : kNone;
        o[1][i] = shown ? s[2][i] * 100 / s[3][i] : kNone;
    }
}

void cr(const Bars &b, Lines &o) {
    const int days = 26;
    Vec up = sized(b), down = sized(b), su = sized(b), sd = sized(b);
    for (int i = 1; i < b.count(); ++i) {
        // The reference is the mean price of the bar before, so the terms begin at bar 1.
        const double mid = (b.open[i - 1] + b.high[i - 1] + b.low[i - 1] + b.close[i - 1]) / 4;
        up[i] = std::max(0.0, b.high[i] - mid);
        down[i] = std::max(0.0, mid - b.low[i]);
    }
    windowSum(up, days, days, su);
    windowSum(down, days, days, sd);
    for (int i = 0; i < b.count(); ++i)
        o[0][i] = i < days || sd[i] < kTiny ? kNone : 100 * su[i] / sd[i];
    const int windows[4] = {10, 20, 40, 62};
    // The averages read the finished first line and skip its hidden bars; the 62-value one starts
    // at bar 87 at the earliest.
    for (int w = 0; w < 4; ++w)
        averageOf(o[0], windows[w], o[w + 1]);
}

void osc(const Bars &b, Lines &o) {
    Vec m = sized(b);
    sma(b.close, 10, m);
    withAverage(b, o, 6, [&](int i) { return !has(m[i]) || m[i] < kTiny ? kNone : b.close[i] / m[i]; });
}

void uos(const Bars &b, Lines &o) {
    Vec m[3] = {sized(b), sized(b), sized(b)};
    const int days[3] = {7, 14, 28};
    for (int e = 0; e < 3; ++e)
        sma(b.close, days[e], m[e]);
    withAverage(b, o, 6, [&](int i) {
        // When the 28-bar average exists the two shorter ones do as well, so one test for a
        // missing value covers all three.
        if (!has(m[2][i]) || m[0][i] < kTiny || m[1][i] < kTiny || m[2][i] < kTiny)
            return kNone;
        return (b.close[i] / m[0][i] + b.close[i] / m[1][i] + b.close[i] / m[2][i]) / 3;
    });
}

void maosc(const Bars &b, Lines &o) {
    Vec s = sized(b), l = sized(b);
    sma(b.close, 6, s);
    sma(b.close, 12, l);
    // The first 11 bars stay hidden because the longer average is NaN there.
    withAverage(b, o, 6, [&](int i) { return s[i] - l[i]; });
}

void bias36(const Bars &b, Lines &o) {
    Vec s = sized(b), l = sized(b);
    sma(b.close, 3, s);
    sma(b.close, 6, l);
    for (int i = 0; i < b.count(); ++i)
        o[0][i] = s[i] - l[i];
}

void dpo(const Bars &b, Lines &o) {
    const int days = 10;
    Vec m = sized(b);
    sma(b.close, 2 * days, m);
    withAverage(b, o, 6, [&](int i) {
        // The close is set against the 20-bar average as it stood 9 bars earlier. Bar 28 is the
        // first shown and uses bar 19, where that average begins.
        const int at = i - days + 1;
        return i - 3 * days + 2 < 0 || !has(m[at]) ? kNone : b.close[i] - m[at];
    });
}

// Weighted rate of change (KST) or weighted ratio (CYO) over the lags 9, 12, 18 and 24.
double weightedChange(const Bars &b, int i, bool ratio) {
    const int lags[4] = {9, 12, 18, 24};
    // The longest lag decides the first bar for all four.
    if (i < 24)
        return kNone;
    double sum = 0;
    // The weights 1 to 4 rise with the lag and add up to 10, the divisor below. An unchanged price
    // therefore gives 100 as a ratio and 0 as a rate of change.
    for (int e = 0; e < 4; ++e) {
        const double base = b.close[i - lags[e]], now = b.close[i];
        if (ratio)
            sum += (e + 1) * (base <= 0 ? 100.0 : 100.0 * now / base);
        else if (!(base > 0) || !(now > 0))
            return kNone;
        else
            sum += (e + 1) * ((now - base) * 100 / base);
    }
    return sum / 10;
}

void kst(const Bars &b, Lines &o) {
    withAverage(b, o, 6, [&b](int i) { return weightedChange(b, i, false); });
}

void rei(const Bars &b, Lines &o) {
    const int days = 8;
    Vec move = sized(b), size = sized(b), sm = sized(b), ss = sized(b);
    for (int i = 8; i < b.count(); ++i) {
        const double d1 = b.high[i] - b.high[i - 2], d2 = b.low[i] - b.low[i - 2];
        const bool upGap = b.close[i - 7] > b.high[i - 2] && b.close[i - 8] > b.high[i - 2] &&
                           b.low[i - 5] > b.high[i] && b.low[i - 6] > b.high[i];
        const bool downGap = b.close[i - 7] < b.low[i - 2] && b.close[i - 8] < b.low[i - 2] &&
                             b.high[i - 5] < b.low[i] && b.high[i - 6] < b.low[i];
        // A gap in either direction takes the movement out of the numerator, while its size still
        // counts in the divisor.
        move[i] = upGap || downGap ? 0 : d1 + d2;
        size[i] = std::fabs(d1) + std::fabs(d2);
    }
    // Terms exist from bar 8 on, so the first window of 8 made only of computed terms ends at bar
    // 15.
    windowSum(move, days, days + 7, sm);
    windowSum(size, days, days + 7, ss);
    for (int i = 0; i < b.count(); ++i)
        o[0][i] = !has(ss[i]) || std::fabs(ss[i]) < kTiny ? kNone : sm[i] / ss[i];
}

void dmki(const Bars &b, Lines &o) {
    const int days = 13;
    Vec up = sized(b), down = sized(b), su = sized(b), sd = sized(b);
    for (int i = 1; i < b.count(); ++i) {
        up[i] = std::max(b.high[i] - b.high[i - 1], 0.0);
        down[i] = std::max(b.low[i - 1] - b.low[i], 0.0);
    }
    windowSum(up, days, days, su);
    windowSum(down, days, days, sd);
    // The upward share of all movement, from 0 to 1; a window without movement has no value.
    for (int i = 0; i < b.count(); ++i)
        o[0][i] = i < days || std::fabs(su[i] + sd[i]) < kTiny ? kNone : su[i] / (su[i] + sd[i]);
}

void pcnt(const Bars &b, Lines &o) {
    withAverage(b, o, 6, [&b](int i) {
        if (i < 1 || !(b.close[i - 1] > 0) || !(b.close[i] > 0))
            return kNone;
        return 100 * (b.close[i] - b.close[i - 1]) / b.close[i - 1];
    });
}

void hlc(const Bars &b, Lines &o) {
    Vec w = sized(b), m = sized(b);
    for (int i = 0; i < b.count(); ++i)
        w[i] = (b.high[i] + b.low[i] + 2 * b.close[i]) / 4;
    sma(w, 12, m);
    withAverage(b, o, 6, [&m](int i) { return m[i]; });
}

void cdp(const Bars &b, Lines &o) {
    for (int n = 0; n < 4; ++n)
        o[n][0] = kNone;
    for (int i = 1; i < b.count(); ++i) {
        const double h = b.high[i - 1], l = b.low[i - 1], c = b.close[i - 1];
        const double p = (h + l + 2 * c) / 4;
        o[0][i] = p + (h - l);
        o[1][i] = 2 * p - l;
        o[2][i] = p - (h - l);
        o[3][i] = 2 * p - h;
    }
}

void asi(const Bars &b, Lines &o) {
    Vec si = sized(b);
    si[0] = kNone;
    for (int k = 1; k < b.count(); ++k) {
        const double h = b.high[k], l = b.low[k], c = b.close[k], op = b.open[k - 1], cp = b.close[k - 1];
        const double a = std::fabs(h - cp), bb = std::fabs(l - cp), x3 = std::fabs(h - b.low[k - 1]);
        const double d = std::fabs(cp - op);
        si[k] = kNone;
        // Each of these four differences is a divisor in one of the formulas below, so a bar where
        // one is nearly zero keeps no value.
        if (a < kTiny || bb < kTiny || d < kTiny || std::fabs(c - b.open[k]) < kTiny)
            continue;
        const double r = a >= bb && a >= x3    ? a + 1 / (2 * bb) + 1 / (4 * d)
                         : bb >= a && bb >= x3 ? bb + 1 / (2 * a) + 1 / (4 * d)
                                               : x3 + 1 / (4 * d);
        if (std::fabs(r) < kTiny)
            continue;
        const double x = (c - cp) + 1 / (2 * (c - b.open[k])) + (cp - op);
        si[k] = 50 * std::max(a, bb) * x / (3 * r);
    }
    Vec avg = sized(b);
    averageOf(si, 6, avg);
    for (int i = 0; i < b.count(); ++i)
        o[0][i] = i < 6 ? kNone : avg[i] * 6;
}

void atr(const Bars &b, Lines &o) {
    const int days = 14;
    Vec t = sized(b), s = sized(b);
    for (int i = 1; i < b.count(); ++i)
        t[i] = std::max(
            {b.high[i] - b.low[i], std::fabs(b.close[i - 1] - b.high[i]), std::fabs(b.close[i - 1] - b.low[i])});
    windowSum(t, days, days, s);
    for (int i = 0; i < b.count(); ++i)
        o[0][i] = i < days ? kNone : s[i] / days;
}

void cyo(const Bars &b, Lines &o) {
    withAverage(b, o, 6, [&b](int i) { return weightedChange(b, i, true); });
}

void dcyo(const Bars &b, Lines &o) {
    Vec c = sized(b), m = sized(b);
    for (int i = 0; i < b.count(); ++i)
        c[i] = weightedChange(b, i, true);
    averageOf(c, 6, m);
    // Bar 29 is the first with six values behind it, 24 to 29. The second average then needs six
    // of these and starts at bar 34.
    withAverage(b, o, 6, [&](int i) { return i >= 29 ? m[i] : kNone; });
}

void dper(const Bars &b, Lines &o) {
    const int days = 30, window = 24;
    Vec m = sized(b), det = sized(b);
    sma(b.close, window, m);
    // The close is set against the average that ended one bar earlier. Bars without such an
    // average hold 0, and the count below includes those zeros while its window still reaches
    // them.
    for (int i = 0; i < b.count(); ++i)
        det[i] = i < window ? 0 : b.close[i] - m[i - 1];
    withAverage(b, o, 6, [&](int i) {
        if (days + 12 > i + 1)
            return kNone;
        int below = 0;
        // Ranks the bar among the 30 before it, itself left out: 18 lower ones give 60.
        for (int k = i - days; k < i; ++k)
            below += det[k] < det[i] ? 1 : 0;
        return 100.0 * below / days;
    });
}

struct Entry {
    int id;
    Loop loop;
    int lines;
};

// The last number must cover every line the loop writes, as the loops index their output without
// checking its size. Ids 6, 7, 9 and 52 have no loop.
const Entry kLoops[] = {
    {1, ma, 3},      {2, bbi, 1},     {3, boll, 3},      {4, pv, 1},    {5, sar, 1},   {8, macd, 4},   {10, psy, 1},
    {11, volume, 2}, {12, nvi, 2},    {13, pvi, 2},      {14, vr, 1},   {15, vroc, 2}, {16, obv, 1},   {17, mobv, 3},
    {18, mfi, 1},    {19, vmacd, 4},  {20, wvad, 1},     {21, emv, 2},  {22, vrsi, 1}, {23, nvrsi, 1}, {24, ad, 1},
    {25, ci, 1},     {26, kdj, 3},    {27, williams, 1}, {28, rsi, 2},  {29, bias, 1}, {30, mtm, 2},   {31, dmi, 4},
    {32, roc, 2},    {33, cci, 2},    {34, cv, 1},       {35, arbr, 2}, {36, cr, 5},   {37, osc, 2},   {38, uos, 2},
    {39, maosc, 2},  {40, bias36, 1}, {41, dpo, 2},      {42, kst, 2},  {43, rei, 1},  {44, dmki, 1},  {45, pcnt, 2},
    {46, hlc, 2},    {47, cdp, 4},    {48, asi, 1},      {49, atr, 1},  {50, cyo, 2},  {51, dcyo, 2},  {53, dper, 2},
};

} // namespace

// The caller sizes its output from the line count. An id without a loop gives a null pointer and a
// count of 0.
Loop loopOf(int id, int *lines) {
    for (const Entry &e : kLoops) {
        if (e.id == id) {
            *lines = e.lines;
            return e.loop;
        }
    }
    *lines = 0;
    return nullptr;
}

} // namespace plain
