// Every indicator gives the same values whichever way a chart asks for them: one full pass over
// the series, the newest bar after each append, or bars requested in random order. The series is
// long, on a tick grid (so equal prices occur), with price gaps, flat stretches and days without
// volume: the places where a shortcut in a computation would show.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "IndicatorTestSupport.h"
#include "Quorvex/series/TechniqueParamSet.h"
#include "Quorvex/series/TechniqueRoutines.h"

using namespace indicator_test;

namespace {

constexpr int kBars = 1500;

CKData tickGridSeries() {
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> unit(0, 1);
    auto onGrid = [](double p) { return static_cast<float>(std::round(p / 0.05) * 0.05); };
    CKData k;
    double close = 80;
    for (int i = 0; i < kBars; ++i) {
        const bool flat = i % 400 >= 250 && i % 400 < 290;
        if (!flat && unit(rng) < 0.01)
            close *= unit(rng) < 0.5 ? 0.9 : 1.1; // a gap
        const double open = flat ? close : close + (unit(rng) - 0.5) * 0.6;
        if (!flat)
            close = std::max(5.0, open + (unit(rng) - 0.5) * 2);
        Bar b{};
        b.open = onGrid(open);
        b.close = onGrid(close);
        b.high = flat ? b.close : onGrid(std::max(open, close) + unit(rng));
        b.low = flat ? b.close : onGrid(std::min(open, close) - unit(rng));
        b.volume = unit(rng) < 0.05 ? 0.0f : static_cast<float>(std::round(100 + unit(rng) * 5000));
        b.amount = b.volume * b.close;
        k.Add(makeBar(b));
    }
    return k;
}

using Values = std::vector<std::optional<double>>;

// Every line the indicator's pane draws at bar i: each days-list entry, or each line of the
// widest computing operation. Empty for the ids without values.
Values linesAt(CTechniqueParamSet &set, int id, int i) {
    const CSPDWordArray *list = id == TECH_MA       ? &set.ma.daysList
                                : id == TECH_VOLUME ? &set.volume.daysList
                                : id == TECH_RSI    ? &set.rsi.daysList
                                                    : nullptr;
    CTechnique &t = *set.GetTechnique(id);
    Values out;
    if (list) {
        for (int e = 0; e < list->GetSize(); ++e) {
            double v = 0;
            const int ok = t.ComputeForDays(&v, i, static_cast<int>(list->GetAt(e)), 0);
            out.push_back(result(ok, v));
        }
        return out;
    }
    double v[5] = {};
    for (int lines = 5; lines >= 1; --lines) {
        const int ok = lines == 5   ? t.Compute5(&v[0], &v[1], &v[2], &v[3], &v[4], i, 0)
                       : lines == 4 ? t.Compute4(&v[0], &v[1], &v[2], &v[3], i, 0)
                       : lines == 3 ? t.Compute3(&v[0], &v[1], &v[2], i, 0)
                       : lines == 2 ? t.Compute2(&v[0], &v[1], i, 0)
                                    : t.Compute1(&v[0], i, 0);
        if (ok) {
            out.assign(v, v + lines);
            return out;
        }
    }
    return out;
}

// The smoothed indicators start a fresh bar where the seed's weight falls below 0.001, so a bar
// reached without the bars before it may differ from the pass by that much (see the forward-pass
// test); every other id must agree to the last bits.
double toleranceOf(int id) {
    switch (id) {
    case TECH_KDJ:
        return 1.0;
    case TECH_MACD:
        return 0.02;
    case TECH_VMACD:
        return 10.0;
    default:
        return 0;
    }
}

void expectSame(int id, int i, const Values &expected, const Values &got, const char *path) {
    // A bar without any line is no value, whichever line count the indicator has.
    if (expected.empty() || got.empty()) {
        EXPECT_EQ(expected.empty(), got.empty()) << "id " << id << " at " << i << " " << path;
        return;
    }
    ASSERT_EQ(expected.size(), got.size()) << "id " << id << " at " << i << " " << path;
    // DMI's ADX and ADXR are carried across bars without a DX; only its directional lines are
    // a function of the bar alone.
    const size_t compared = id == TECH_DMI ? 2 : expected.size();
    for (size_t n = 0; n < compared; ++n) {
        ASSERT_EQ(expected[n].has_value(), got[n].has_value()) << "id " << id << " line " << n << " at " << i << path;
        if (!expected[n])
            continue;
        const double tolerance = std::max(toleranceOf(id), 1e-9 * std::fabs(*expected[n]));
        EXPECT_NEAR(*expected[n], *got[n], tolerance) << "id " << id << " line " << n << " at " << i << " " << path;
    }
}

struct Paths {
    CKData full = tickGridSeries();
    std::vector<std::vector<Values>> pass; // [id][bar]

    Paths() {
        CTechniqueParamSet set;
        set.SetKData(&full);
        pass.resize(technique::kLastId + 1);
        for (int id = technique::kFirstId; id <= technique::kLastId; ++id) {
            set.GetTechnique(id)->FillCacheRange(0, -1, 0);
            for (int i = 0; i < kBars; ++i)
                pass[static_cast<size_t>(id)].push_back(linesAt(set, id, i));
        }
    }
};

const Paths &paths() {
    static const Paths p;
    return p;
}

TEST(IndicatorPaths, EveryIdWithValuesHasThemOverMostOfTheSeries) {
    int withValues = 0;
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id) {
        const auto &bars = paths().pass[static_cast<size_t>(id)];
        const auto valued = std::count_if(bars.begin(), bars.end(), [](const Values &v) {
            return !v.empty() && std::any_of(v.begin(), v.end(), [](const auto &x) { return x.has_value(); });
        });
        const bool none = id == TECH_DJ || id == TECH_CW || id == TECH_MIKE || id == TECH_HSL;
        if (none)
            EXPECT_EQ(valued, 0) << id;
        else
            EXPECT_GT(valued, kBars / 2) << id;
        withValues += none ? 0 : 1;
    }
    EXPECT_EQ(withValues, 49);
}

TEST(IndicatorPaths, TheNewestBarAfterEachAppendEqualsTheFullPass) {
    // The first 800 bars hold both kinds of stretch: gaps and two flat runs.
    CKData growing;
    CTechniqueParamSet set;
    set.SetKData(&growing);
    for (int i = 0; i < 800; ++i) {
        growing.Add(paths().full[i]);
        // A chart resets its indicators now and then, so the cache covers some of the bars.
        if (i % 50 == 25)
            set.ResetAll();
        for (int id = technique::kFirstId; id <= technique::kLastId; ++id) {
            set.GetTechnique(id)->FillCacheRange(std::max(0, i - 2), i, 0);
            expectSame(id, i, paths().pass[static_cast<size_t>(id)][static_cast<size_t>(i)], linesAt(set, id, i),
                       "append");
        }
    }
}

TEST(IndicatorPaths, BarsInRandomOrderEqualTheFullPass) {
    CKData series = tickGridSeries();
    std::vector<int> order(kBars);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    CTechniqueParamSet set;
    set.SetKData(&series);
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id)
        for (int i : order)
            expectSame(id, i, paths().pass[static_cast<size_t>(id)][static_cast<size_t>(i)], linesAt(set, id, i),
                       "random");
}

// Window sums come from running sums only while those are exact, so an average is the very
// number the series' own loop gives, whether the prices sit on a tick grid or span so many
// binary orders that a running sum would round.
TEST(IndicatorPaths, MovingAveragesEqualTheSeriesOwnToTheLastBit) {
    CKData wide;
    for (int i = 0; i < 300; ++i) {
        const float p = i % 7 == 3 ? 3.0e-5f * static_cast<float>(i) : 1.0e7f + static_cast<float>(i % 5) * 0.5f;
        wide.Add(makeBar(Bar{p, p, p, p, 1, p}));
    }
    CKData grid = tickGridSeries();
    for (CKData *k : {&grid, &wide}) {
        CMA ma(k);
        for (int i = 0; i < 300; ++i) {
            for (int days : {1, 5, 20, 30}) {
                double mine = 0, own = 0;
                ASSERT_EQ(ma.ComputeForDays(&mine, i, days, 0), k->GetSimpleAverage(i, &own, days)) << i;
                EXPECT_EQ(mine, own) << days << " at " << i;
            }
        }
    }
}

// A days-list line computed in one loop (the pane's pass) is, to the bit, what asking each bar
// gives: over the whole series and from its middle, for every entry, with the wide-ranging prices
// that turn running sums off as well as on the tick grid.
TEST(IndicatorPaths, DaysLinesInOneLoopEqualEachBarAskedAlone) {
    CKData wide;
    for (int i = 0; i < 300; ++i) {
        const float p = i % 7 == 3 ? 3.0e-5f * static_cast<float>(i) : 1.0e7f + static_cast<float>(i % 5) * 0.5f;
        wide.Add(makeBar(Bar{p, p, p, p, i % 11 == 0 ? 0.0f : p, p}));
    }
    CKData grid = tickGridSeries();
    for (CKData *k : {&grid, &wide}) {
        const int count = k->GetSize();
        for (const int id : {TECH_MA, TECH_VOLUME, TECH_RSI}) {
            for (const int from : {0, count / 2}) {
                CTechniqueParamSet looped, asked;
                looped.SetKData(k);
                asked.SetKData(k);
                CTechnique &l = *looped.GetTechnique(id), &a = *asked.GetTechnique(id);
                std::vector<double> values(static_cast<size_t>(count - from));
                std::vector<uint8_t> has(values.size());
                for (const int days : {1, 5, 12, 30}) {
                    CTechnique::PassScope pass(l);
                    if (!l.DaysLine(from, count - 1, days, values.data(), has.data()))
                        continue; // computed bar by bar, as before
                    for (int i = from; i < count; ++i) {
                        double v = 0;
                        const auto at = static_cast<size_t>(i - from);
                        ASSERT_EQ(has[at], a.ComputeForDays(&v, i, days, 0)) << id << " " << days << " at " << i;
                        if (has[at]) {
                            ASSERT_EQ(std::bit_cast<uint64_t>(values[at]), std::bit_cast<uint64_t>(v))
                                << id << " " << days << " at " << i;
                        }
                    }
                }
            }
        }
    }
}

// RSI's window sums of rises and falls are one subtraction of running sums where those are
// exact, and summed by a loop elsewhere: either way each is the very number a loop adding its
// window newest first gives, bar by bar and in a whole line. The series: the tick grid; prices
// spanning too many binary orders from the start; and prices of unit 2^-23 with swings of 2^24
// whose sums pass 2^52 and then 2^53 of that unit partway, so the running sums are exact for the
// early bars and not later.
TEST(IndicatorPaths, RelativeStrengthEqualsALoopOverEachWindow) {
    std::vector<Bar> wide, swinging;
    for (int i = 0; i < 300; ++i) {
        const float p = i % 7 == 3 ? 3.0e-5f * static_cast<float>(i) : 1.0e7f + static_cast<float>(i % 5) * 0.5f;
        wide.push_back(Bar{p, p, p, p, 1, p});
    }
    for (int i = 0; i < 2400; ++i) {
        const float p = i % 20 == 10 ? 16777216.0f : 1.0f + static_cast<float>(i % 3) * 0x1p-23f;
        swinging.push_back(Bar{p, p, p, p, 1, p});
    }
    for (const CKData &k : {tickGridSeries(), makeSeries(wide), makeSeries(swinging)}) {
        const int count = k.GetSize();
        const auto loop = [&k](int i, int days) {
            double up = 0, down = 0;
            for (int j = i; j > i - days; --j) {
                const double now = k.GetMainPrice(j), before = k.GetMainPrice(j - 1);
                up += now > before ? now - before : 0;
                down += now > before ? 0 : before - now;
            }
            return up + down < 0.0001 ? 100.0 : up * 100 / (up + down);
        };
        std::vector<double> values(static_cast<size_t>(count));
        std::vector<uint8_t> has(values.size());
        for (const int days : {1, 3, 10, 20}) {
            CRSI alone(const_cast<CKData *>(&k));
            for (int i = 0; i < count; ++i) {
                double v = 0;
                const bool found = alone.ComputeForDays(&v, i, days, 0) != 0;
                ASSERT_EQ(found, i >= days) << days << " at " << i;
                if (found) {
                    ASSERT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(loop(i, days)))
                        << days << " at " << i;
                }
            }
            // A line through the whole series, and one through its first fifth (where the running
            // sums are still exact for the swinging prices).
            for (const int last : {count - 1, count / 5}) {
                CRSI filled(const_cast<CKData *>(&k));
                CTechnique::PassScope pass(filled);
                ASSERT_TRUE(filled.DaysLine(0, last, days, values.data(), has.data()));
                for (int i = 0; i <= last; ++i) {
                    const auto at = static_cast<size_t>(i);
                    ASSERT_EQ(has[at], i >= days ? 1 : 0) << days << " at " << i;
                    if (has[at]) {
                        ASSERT_EQ(std::bit_cast<uint64_t>(values[at]), std::bit_cast<uint64_t>(loop(i, days)))
                            << days << " at " << i << " of " << last;
                    }
                }
            }
        }
    }
}

// A long window's lowest low and highest high are kept as the window moves (short ones are
// scanned): through flat stretches, ties and gaps they stay what a scan of the window gives.
TEST(IndicatorPaths, LongWindowExtremesEqualAScan) {
    CKData series = tickGridSeries();
    for (int days : {33, 40, 120}) {
        CR r(&series);
        r.days = days;
        LineRange1(&r, 0, kBars - 1, nullptr, nullptr);
        for (int i = days - 1; i < kBars; ++i) {
            float low = 0, high = 0;
            ASSERT_TRUE(series.GetLowHigh(i - days + 1, i, &low, &high));
            const double span = static_cast<double>(high) - low;
            const double expected = span < 0.0001 ? 100.0 : (high - static_cast<double>(series[i].close)) * 100 / span;
            double v = 0;
            ASSERT_TRUE(r.Compute1(&v, i, 0));
            EXPECT_EQ(v, expected) << days << " at " << i;
        }
    }
}

// The series' newest bar may still change (a live bar); a bar beyond the cache is computed from
// the series as it is now, never from state kept while it looked different.
TEST(IndicatorPaths, ABarBeyondTheCacheFollowsChangesToIt) {
    CKData series;
    for (int i = 0; i < 400; ++i)
        series.Add(paths().full[i]);
    // Drawn over the 400 bars (which also fills the caches of the fixed-range classes).
    CTechniqueParamSet kept;
    kept.SetKData(&series);
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id)
        for (int i = 0; i < 400; ++i)
            linesAt(kept, id, i);
    series.Add(paths().full[400]);
    for (float move : {3.0f, -6.0f, 0.0f}) {
        tagKLINEDATA &bar = series[400];
        bar.close += move;
        bar.high = std::max(bar.high, bar.close);
        bar.low = std::min(bar.low, bar.close);
        bar.volume = move < 0 ? 0.0f : bar.volume + 100;
        CTechniqueParamSet fresh;
        fresh.SetKData(&series);
        for (int id = technique::kFirstId; id <= technique::kLastId; ++id)
            expectSame(id, 400, linesAt(fresh, id, 400), linesAt(kept, id, 400), "changed");
    }
}

// State kept for the bars (SAR's steps, DMI's DX, DPER's detrended prices, DCYO's cycle values)
// belongs to the parameters it was made with: changed without a reset, a bar beyond the cache
// is what an indicator made with the new parameters gives.
TEST(IndicatorPaths, AParameterChangedWithoutAResetNeverMeetsStateKeptForTheOld) {
    struct Case {
        const char *name;
        Maker maker;
        int lines;
        std::function<void(CTechnique &)> change;
    };
    const Case cases[] = {
        {"SAR", make<CSAR>(), 1, [](CTechnique &t) { static_cast<CSAR &>(t).step = 0.03; }},
        {"DMI", make<CDMI>(), 4, [](CTechnique &t) { static_cast<CDMI &>(t).days = 9; }},
        {"DPER", make<CDPER>(), 2, [](CTechnique &t) { static_cast<CDPER &>(t).detrendDays = 3; }},
        {"DCYO", make<CDCYO>(), 2, [](CTechnique &t) { static_cast<CDCYO &>(t).daysList.SetAt(3, 20); }},
    };
    // The value lines only: an average reads its cached neighbours, which stay the old
    // parameters' until the reset, and DMI's ADXR may differ between a walk and a pass by design.
    auto read = [](CTechnique &t, int lines, int i) {
        Values out;
        for (int n = 1; n <= (lines == 4 ? 3 : 1); ++n)
            out.push_back(lines == 1 ? line1()(t, i) : lineOf(lines, n)(t, i));
        return out;
    };
    for (const Case &c : cases) {
        CKData series;
        for (int i = 0; i < 400; ++i)
            series.Add(paths().full[i]);
        auto drawn = c.maker(&series);
        for (int i = 0; i < 400; ++i)
            read(*drawn, c.lines, i);
        series.Add(paths().full[400]);
        c.change(*drawn);
        auto fresh = c.maker(&series);
        c.change(*fresh);
        const Values expected = read(*fresh, c.lines, 400), got = read(*drawn, c.lines, 400);
        for (size_t n = 0; n < expected.size(); ++n) {
            ASSERT_EQ(expected[n].has_value(), got[n].has_value()) << c.name;
            if (expected[n]) {
                EXPECT_EQ(*expected[n], *got[n]) << c.name << " line " << n + 1;
            }
        }
    }
}

// The line-range pass a pane makes, through the classes' whole-line fills, stores exactly (to the
// bit) what computing every bar of the range in turn stores, each bar one step from the one
// before: over the whole series, over a range starting in its middle, and over a range
// overlapping bars already stored.
void expectWholeLinePassesStoreBarByBarValues(const CKData &source) {
    using Range = int (*)(CTechnique *, int, int, double *, double *);
    constexpr Range kRanges[] = {nullptr, LineRange1, LineRange2, LineRange3, LineRange4, LineRange5};
    auto barByBar = [](CTechnique &t, int lines, int first, int last) {
        CTechnique::PassScope pass(t);
        double v[5] = {};
        bool found = false;
        for (int k = first; k <= last; ++k) {
            bool stored = true;
            for (int n = 0; n < lines && stored; ++n)
                stored = t.CachedValue(n + 1, k, nullptr) != 0;
            if (stored) {
                for (int n = 0; n < lines; ++n)
                    t.CachedValue(n + 1, k, &v[n]);
                found = true;
                continue;
            }
            const int use = found ? 1 : 0;
            const int ok = lines == 5   ? t.Compute5(&v[0], &v[1], &v[2], &v[3], &v[4], k, use)
                           : lines == 4 ? t.Compute4(&v[0], &v[1], &v[2], &v[3], k, use)
                           : lines == 3 ? t.Compute3(&v[0], &v[1], &v[2], k, use)
                           : lines == 2 ? t.Compute2(&v[0], &v[1], k, use)
                                        : t.Compute1(&v[0], k, use);
            found = found || ok;
        }
    };
    const struct {
        int first1, last1, first2, last2; // a second range of -1 is none
    } cases[] = {{0, kBars - 1, -1, -1}, {700, kBars - 1, -1, -1}, {0, 600, 400, kBars - 1}};
    CKData series = source;
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id) {
        const auto lines = static_cast<int>(paths().pass[static_cast<size_t>(id)][kBars - 1].size());
        if (lines == 0 || id == TECH_MA || id == TECH_VOLUME || id == TECH_RSI)
            continue; // no values, or days-list lines computed one days entry at a time
        for (const auto &c : cases) {
            CTechniqueParamSet filled, walked;
            filled.SetKData(&series);
            walked.SetKData(&series);
            CTechnique &f = *filled.GetTechnique(id), &w = *walked.GetTechnique(id);
            kRanges[lines](&f, c.first1, c.last1, nullptr, nullptr);
            barByBar(w, lines, c.first1, c.last1);
            if (c.first2 >= 0) {
                kRanges[lines](&f, c.first2, c.last2, nullptr, nullptr);
                barByBar(w, lines, c.first2, c.last2);
            }
            for (int line = 1; line <= technique::kCacheLines; ++line) {
                for (int i = 0; i < kBars; ++i) {
                    double a = 0, b = 0;
                    const int hasA = f.CachedValue(line, i, &a), hasB = w.CachedValue(line, i, &b);
                    ASSERT_EQ(hasA, hasB) << "id " << id << " line " << line << " at " << i << " from " << c.first1;
                    if (hasA) {
                        ASSERT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b))
                            << "id " << id << " line " << line << " at " << i << " from " << c.first1;
                    }
                }
            }
        }
    }
}

TEST(IndicatorPaths, AWholeLinePassStoresWhatABarByBarPassStores) {
    expectWholeLinePassesStoreBarByBarValues(tickGridSeries());
}

// The same off the tick grid, each bar's prices and volume scaled by its own power of two from
// 2^-20 to 2^20: running sums of window terms cannot stay exact there, and a window's sum rounds
// differently in another order, so a bar computed alone adds its window up in a loop while a
// whole-line fill sums every window its own way, and the two must still agree.
TEST(IndicatorPaths, AWholeLinePassStoresWhatABarByBarPassStoresOffTheGrid) {
    const CKData grid = tickGridSeries();
    std::vector<Bar> bars;
    for (int i = 0; i < grid.GetSize(); ++i) {
        const tagKLINEDATA &g = grid[i];
        const float scale = std::ldexp(1.0f + static_cast<float>(i % 7) * 0.013f, (i * 7) % 41 - 20);
        Bar b{};
        b.open = g.open * scale;
        b.high = g.high * scale;
        b.low = g.low * scale;
        b.close = g.close * scale;
        b.volume = g.volume * scale;
        b.amount = b.volume * b.close;
        bars.push_back(b);
    }
    expectWholeLinePassesStoreBarByBarValues(makeSeries(bars));
}

// The same with the open price or the average price as the main price: a fill may read the main
// price's field straight, and must read the one GetMainPrice gives.
TEST(IndicatorPaths, AWholeLinePassStoresWhatABarByBarPassStoresForEveryMainPrice) {
    for (const int type : {MAINDATA_OPEN, MAINDATA_AVERAGE}) {
        SCOPED_TRACE(type);
        CKData series = tickGridSeries();
        series.SetMainDataType(type);
        expectWholeLinePassesStoreBarByBarValues(series);
    }
}

// A class with its whole-line fills turned off: the pane's pass then computes every bar through
// the computing call.
template <typename T> class Unfilled : public T {
public:
    using T::T;
    int FillLines(int, int, int) override { return 0; }
    int FillValueLine(int, int) override { return 0; }
};

// The classes that fill their lines carrying state (DMI's ADX and ring) or read running sums
// straight give the pane the very low and high a pass computing bar by bar gives: DMI's pass
// widens its range by the ADXR it carries over a bar without one of its own, which the flat runs
// bring after ADXR has begun.
TEST(IndicatorPaths, APaneRangeThroughAFillEqualsOneComputedBarByBar) {
    CKData series = tickGridSeries();
    const struct {
        const char *name;
        Maker filled, unfilled;
        int lines;
    } cases[] = {
        {"DMI", make<CDMI>(), make<Unfilled<CDMI>>(), 4},
        {"ARBR", make<CARBR>(), make<Unfilled<CARBR>>(), 2},
        {"CV", make<CCV>(), make<Unfilled<CCV>>(), 1},
        {"CR", make<CCR>(), make<Unfilled<CCR>>(), 5},
        // Bars without a value of their own, only an average (volume zero days), taken from the
        // lines by the walk.
        {"VROC", make<CVROC>(), make<Unfilled<CVROC>>(), 2},
        {"EMV", make<CEMV>(), make<Unfilled<CEMV>>(), 2},
    };
    // Rising highs and falling lows in turn, so no line reaches 0, with a flat stretch at 20..24
    // after which DMI (2 days) steps on without an ADXR: a pass computing bar by bar shows 0 there.
    std::vector<Bar> bars;
    for (int i = 0; i < 40; ++i)
        bars.push_back(i >= 20 && i < 25 ? Bar{10, 10, 10, 10, 1, 10}
                                         : (i % 2 ? Bar{10, 11, 8, 10, 1, 10} : Bar{10, 12.5f, 9, 10, 1, 10}));
    bars[19].high = 13; // the bar before the stretch both rises and falls
    CKData swings = makeSeries(bars);
    const struct {
        CKData *series;
        int first, last;
    } ranges[] = {{&series, 0, kBars - 1},
                  {&series, 260, 700},
                  {&series, 295, 330},
                  {&series, 700, kBars - 1},
                  {&swings, 10, 39}};
    for (const auto &c : cases) {
        for (const auto &r : ranges) {
            const auto f = c.filled(r.series), w = c.unfilled(r.series);
            if (r.series == &swings) {
                if (std::string(c.name) != "DMI")
                    continue;
                static_cast<CDMI &>(*f).days = static_cast<CDMI &>(*w).days = 2;
            }
            double lowF = 0, highF = 0, lowW = 0, highW = 0;
            ASSERT_EQ(f->ValueRange(r.first, r.last, &lowF, &highF), w->ValueRange(r.first, r.last, &lowW, &highW))
                << c.name << " from " << r.first;
            EXPECT_EQ(std::bit_cast<uint64_t>(lowF), std::bit_cast<uint64_t>(lowW)) << c.name << " from " << r.first;
            EXPECT_EQ(std::bit_cast<uint64_t>(highF), std::bit_cast<uint64_t>(highW)) << c.name << " from " << r.first;
            for (int line = 1; line <= c.lines; ++line) {
                for (int i = 0; i < r.series->GetSize(); ++i) {
                    double a = 0, b = 0;
                    const int hasA = f->CachedValue(line, i, &a), hasB = w->CachedValue(line, i, &b);
                    ASSERT_EQ(hasA, hasB) << c.name << " line " << line << " at " << i;
                    if (hasA) {
                        ASSERT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b))
                            << c.name << " line " << line << " at " << i;
                    }
                }
            }
        }
    }
}

// CR's pass sums its four averages in one walk back over the values, the shorter windows' sums
// taken on the way: for windows in any order, of equal lengths, or of one bar, each bar stores
// what its own walk in Compute5 stores.
TEST(IndicatorPaths, CrAveragesOfAnyWindowsEqualEachBarsOwnWalk) {
    CKData series = tickGridSeries();
    const struct {
        int windows[4];
    } cases[] = {{{62, 10, 40, 20}}, {{5, 30, 5, 1}}, {{1, 1, 1, 1}}, {{7, 100, 3, 100}}};
    const struct { int first, last; } ranges[] = {{0, kBars - 1}, {700, kBars - 1}, {95, 140}};
    for (const auto &c : cases) {
        for (const auto &r : ranges) {
            CCR filled(&series);
            Unfilled<CCR> walked(&series);
            for (CCR *t : {static_cast<CCR *>(&filled), static_cast<CCR *>(&walked)}) {
                t->maDays1 = c.windows[0];
                t->maDays2 = c.windows[1];
                t->maDays3 = c.windows[2];
                t->maDays4 = c.windows[3];
            }
            LineRange5(&filled, r.first, r.last, nullptr, nullptr);
            LineRange5(&walked, r.first, r.last, nullptr, nullptr);
            for (int line = 1; line <= 5; ++line) {
                for (int i = 0; i < kBars; ++i) {
                    double a = 0, b = 0;
                    const int hasA = filled.CachedValue(line, i, &a), hasB = walked.CachedValue(line, i, &b);
                    ASSERT_EQ(hasA, hasB) << c.windows[0] << " line " << line << " at " << i << " from " << r.first;
                    if (hasA) {
                        ASSERT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b))
                            << c.windows[0] << " line " << line << " at " << i << " from " << r.first;
                    }
                }
            }
        }
    }
}

// Signals read the cache and the kept state: asked bar after bar of a drawn chart they equal what
// an indicator asked for that bar alone gives.
TEST(IndicatorPaths, SignalsOfADrawnChartEqualSignalsAskedAlone) {
    CKData series = tickGridSeries();
    CTechniqueParamSet drawn;
    drawn.SetKData(&series);
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id) {
        CTechnique *t = drawn.GetTechnique(id);
        t->FillCacheRange(0, -1, 0);
        for (int i = kBars - 60; i < kBars; i += 3) {
            int reason = 0, aloneReason = 0;
            const SignalIntensity s = t->SignalAt(i, &reason);
            CTechniqueParamSet alone;
            alone.SetKData(&series);
            EXPECT_EQ(s, alone.GetTechnique(id)->SignalAt(i, &aloneReason)) << "id " << id << " at " << i;
            if (s != 0) {
                EXPECT_EQ(reason, aloneReason) << "id " << id << " at " << i;
            }
        }
    }
}

} // namespace
