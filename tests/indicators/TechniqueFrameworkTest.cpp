// The indicator base: cache and validity flags, intensity decay and trace-back, value ranges,
// zone levels, crossings, extremes and the days-list signal patterns.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "IndicatorTestSupport.h"
#include "Quorvex/series/PriceTechniques.h"
#include "Quorvex/series/TechniqueRoutines.h"

using namespace indicator_test;

namespace {

// A technique whose line is given per bar (nullopt: no value) and whose signals are scripted.
class ScriptedTechnique : public CTechnique {
public:
    explicit ScriptedTechnique(CKData *k) : CTechnique(k) {}
    // The script has no parameters, so there is nothing to be out of range.
    int ParamsInRange() override { return 1; }
    int Compute1(double *value, int i, int) override {
        // Counted before any early return, so a call that yields no value counts too.
        // StoredValuesGiveTheBoundsOfTheFirstPass compares this number before and after a pass to
        // show that no bar was computed again.
        ++computed;
        // The script may be shorter than the series, and bars past its end count as bars without a
        // value. The length test has to come before the element is read.
        if (!BeginCompute(i) || i >= static_cast<int>(line.size()) || !line[static_cast<size_t>(i)])
            return 0;
        double v = *line[static_cast<size_t>(i)];
        if (value)
            *value = v;
        // Stored whether or not the caller passed a place for the value, so a call made just to
        // fill the cache works as well.
        StoreToCache(i, &v);
        return 1;
    }
    int ValueRange(int first, int last, double *low, double *high) override {
        return LineRange1(this, first, last, low, high);
    }
    // The reason is cleared first, so a bar without a scripted signal reports REASON_NONE. A
    // scripted signal reports REASON_GOLDEN_CROSS whatever its sign, which is why a sell of -15
    // carries that reason in the tests below.
    SignalIntensity SignalAt(int i, int *reason) override {
        if (reason)
            *reason = REASON_NONE;
        auto it = signals.find(i);
        if (it == signals.end())
            return 0;
        if (reason)
            *reason = REASON_GOLDEN_CROSS;
        return it->second;
    }

    std::vector<std::optional<double>> line;
    std::map<int, SignalIntensity> signals;
    int computed = 0;
};

} // namespace

// Windows summed side by side are each the sum a loop over the window gives, to the bit, in
// either order: with quotients (whose sums round), signed zeros, and window counts that leave a
// tail of windows summed alone.
TEST(TechniqueWindowSums, EachWindowEqualsItsOwnLoop) {
    // Values near 1e8 / (j + 1) start around 1e8 and shrink quickly, so the order of addition
    // changes the rounding. The test for 13 comes first: bar 65, a multiple of both 13 and 5,
    // holds -0.
    std::vector<double> x;
    for (int j = 0; j < 203; ++j)
        x.push_back(j % 13 == 0 ? -0.0 : (j % 5 == 0 ? 0.0 : (j * 7919 % 1000 - 500) / 3.0 + 1e8 / (j + 1)));
    const int count = static_cast<int>(x.size());
    for (const bool newestFirst : {false, true}) {
        // 203 bars give 203 - n + 1 windows: 197 for n = 7, 196 for n = 8, 195 for n = 9 and a
        // single one for n = 203, so the number left over after whole groups varies.
        for (const int n : {1, 2, 7, 8, 9, 24, 203}) {
            // 42 marks entries that were not written. The first n - 1 bars have no full window and
            // must keep it.
            std::vector<double> out(x.size(), 42.0);
            technique::windowSums(x.data(), count, n, newestFirst, out.data());
            for (int e = 0; e < count; ++e) {
                if (e < n - 1) {
                    EXPECT_EQ(out[static_cast<size_t>(e)], 42.0) << n << " at " << e; // left alone
                    continue;
                }
                // The sum starts at +0, so a window holding just -0 gives +0. With n = 1 the first
                // bar is such a window, and the bits have to agree there too.
                double loop = 0;
                // For n = 7 and bar 10 this adds bars 10, 9, ... 4 when newest comes first and 4,
                // 5, ... 10 otherwise. Floating-point addition is not associative, so the two may
                // differ in the last bits.
                for (int k = 0; k < n; ++k)
                    loop += x[static_cast<size_t>(newestFirst ? e - k : e - n + 1 + k)];
                // Compared as bits because == takes +0 and -0 for equal, and a tolerance would
                // hide a different order of addition.
                ASSERT_EQ(std::bit_cast<uint64_t>(out[static_cast<size_t>(e)]), std::bit_cast<uint64_t>(loop))
                    << n << (newestFirst ? " newest first" : " oldest first") << " at " << e;
            }
        }
    }
}

// Here a result belongs to the first bar of its window, b to b + n - 1, whereas windowSums files
// it under the last bar. There is one centre per window, so 240 bars and n = 20 give 221 centres
// and 221 results.
TEST(TechniqueWindowSums, EachWindowOfDistancesEqualsItsOwnLoop) {
    std::vector<double> x, centres;
    for (int j = 0; j < 240; ++j)
        x.push_back((j * 7919 % 1000 - 500) / 3.0 + 1e8 / (j + 1));
    for (const int n : {1, 5, 20, 26}) {
        const int count = static_cast<int>(x.size()) - n + 1;
        centres.assign(static_cast<size_t>(count), 0.0);
        for (int b = 0; b < count; ++b) // some windows lie below their centre, some above
            centres[static_cast<size_t>(b)] = x[static_cast<size_t>(b)] * (b % 3 == 0 ? 2.0 : 1 / 7.0);
        std::vector<double> out(static_cast<size_t>(count));
        technique::windowDistances(x.data(), centres.data(), count, n, out.data());
        for (int b = 0; b < count; ++b) {
            double loop = 0;
            for (int k = 0; k < n; ++k) {
                loop += std::fabs(x[static_cast<size_t>(b + k)] - centres[static_cast<size_t>(b)]);
            }
            ASSERT_EQ(std::bit_cast<uint64_t>(out[static_cast<size_t>(b)]), std::bit_cast<uint64_t>(loop))
                << n << " at " << b;
        }
    }
}

// The least unit is the value of the lowest bit of any term; the magnitude the sum of |term|.
TEST(TechniqueTermScale, LeastUnitAndMagnitudeOfEveryKindOfTerm) {
    // Infinity is the neutral start of a minimum, so it is what remains when there are no terms or
    // all of them are zero.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // For 3, -6, 0.75, 12 and 0 the lowest bits are worth 1, 2, 0.25 and 4, with zero having none.
    // The least unit is therefore 0.25, and the magnitude is 3 + 6 + 0.75 + 12 = 21.75.
    struct Case {
        std::vector<double> terms;
        double leastUnit, magnitude;
    } cases[] = {
        {{}, kInf, 0},
        {{0.0, -0.0, 0.0}, kInf, 0},
        {{1.0, 2.0, 4.0, 8.0, 16.0}, 1.0, 31.0},
        {{3.0, -6.0, 0.75, 12.0, 0.0}, 0.25, 21.75},
        {{1.0 + 0x1p-52, 0.0, 0.0, 0.0, 1.0}, 0x1p-52, 2.0 + 0x1p-52},
        {{96.5f, 97.25f, 98.125f, 0, 99, 100, 101.0625f}, 0.0625, 591.9375},
        {{3 * tiny, 0.0, 2 * tiny, 5 * tiny}, tiny, 10 * tiny},
        {{0x1p-1022, 0x1p-1020}, 0x1p-1022, 0x1p-1022 + 0x1p-1020},
        {{0x1p1023, -0x1p1000}, 0x1p1000, 0x1p1023 + 0x1p1000},
    };
    for (const Case &c : cases) {
        // Four lanes at a time, and one term at a time as a window moving bar by bar takes them.
        double leastUnit = kInf, magnitude = 0, oneByOne = kInf;
        technique::termScale(c.terms.data(), static_cast<int>(c.terms.size()), &leastUnit, &magnitude);
        for (double t : c.terms)
            oneByOne = std::min(oneByOne, technique::lowestBit(t));
        // Exact comparison is right here: the expected values are built from the same powers of
        // two, and where a sum rounds, as 2 + 0x1p-52 does to 2, the expected constant rounds the
        // same way.
        EXPECT_EQ(leastUnit, c.leastUnit) << c.terms.size() << " terms";
        EXPECT_EQ(magnitude, c.magnitude) << c.terms.size() << " terms";
        EXPECT_EQ(oneByOne, c.leastUnit) << c.terms.size() << " terms";
    }
    // A term that is not a number or infinite leaves a total no limit exceeds.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf}) {
        const double terms[] = {1.0, bad, 2.0};
        double leastUnit = kInf, magnitude = 0;
        technique::termScale(terms, 3, &leastUnit, &magnitude);
        // Sums of multiples of the least unit are exact while they stay below 2^52 units, as they
        // then fit a double's significand. The condition is written as a negated less-than because
        // any comparison with NaN is false; testing for >= would fail on a NaN magnitude.
        EXPECT_FALSE(magnitude < leastUnit * 0x1p52) << bad;
    }
}

TEST(TechniqueCache, BarAppendedAfterTheCacheIsComputedEveryTimeAndNeverStored) {
    CKData k = flatSeries(100);
    ScriptedTechnique t(&k);
    // One entry more than the series has bars, so that bar 100 has a value once it is appended.
    t.line.assign(101, 5.0);
    double v = 0;
    ASSERT_TRUE(t.Compute1(&v, 99, 0));
    EXPECT_EQ(t.CacheLength(), 100);
    // The series now has 101 bars while the cache still covers 100. Bar 100 can be computed, but
    // there is no slot to load it from or store it in.
    k.Add(makeBar(Bar{1, 1, 1, 1, 1, 1}));
    ASSERT_TRUE(t.Compute1(&v, 100, 0));
    EXPECT_FALSE(t.LoadFromCache(100, &v));
    EXPECT_FALSE(t.StoreToCache(100, &v));
    // Dropping the cache lets the next computation size it anew for 101 bars, after which bar 100
    // is stored like the others.
    t.ResetState();
    ASSERT_TRUE(t.Compute1(&v, 100, 0));
    EXPECT_TRUE(t.LoadFromCache(100, &v));
}

TEST(TechniqueCache, NewArraysHoldZeroAndNoValidFlag) {
    CKData k = flatSeries(10);
    ScriptedTechnique t(&k);
    const double v = 3;
    ASSERT_TRUE(t.StoreToCache(4, &v, nullptr, &v));
    double out = -1;
    // Bar 3 lies inside the new arrays but was never stored. The load must fail on the missing
    // flag and leave the output alone rather than hand out the zero.
    EXPECT_FALSE(t.LoadFromCache(3, &out));
    EXPECT_EQ(out, -1);
    EXPECT_FALSE(t.LoadFromCache(4, &out, &out)); // line 2 was never stored
    EXPECT_TRUE(t.LoadFromCache(4, &out, nullptr, &out));
    EXPECT_EQ(out, 3);
    EXPECT_FALSE(t.HasCacheLine(2));
}

TEST(TechniqueCache, StoreFailsWithoutSeriesOrOutsideIt) {
    ScriptedTechnique none(nullptr);
    const double v = 1;
    EXPECT_FALSE(none.StoreToCache(0, &v));
    CKData k = flatSeries(3);
    ScriptedTechnique t(&k);
    EXPECT_FALSE(t.StoreToCache(3, &v));
    EXPECT_FALSE(t.StoreToCache(-1, &v));
}

TEST(TechniqueIntensity, DecaysOneStepPerBarDownToOne) {
    CKData k = flatSeries(40);
    ScriptedTechnique t(&k);
    t.signals[10] = 10;
    std::vector<int> seen;
    // The bars are asked in order on one object because the decay continues from the remembered
    // intensity. The signal of 10 at bar 10 has fallen to 1 by bar 19 and stays there at bars 20
    // and 21.
    for (int i = 10; i <= 21; ++i)
        seen.push_back(t.IntensityAt(i, nullptr, 0));
    EXPECT_EQ(seen, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1}));
}

TEST(TechniqueIntensity, NewSignalReplacesTheRememberedOneAtOnce) {
    CKData k = flatSeries(40);
    ScriptedTechnique t(&k);
    t.signals = {{10, 10}, {12, -15}};
    EXPECT_EQ(t.IntensityAt(10, nullptr, 0), 10);
    EXPECT_EQ(t.IntensityAt(11, nullptr, 0), 9);
    int reason = 0;
    // By decay alone bar 12 would read 8. The new signal takes over at full strength although it
    // has the opposite sign, and from there it loses one step per bar towards zero, giving -14 at
    // bar 13.
    EXPECT_EQ(t.IntensityAt(12, &reason, 0), -15);
    EXPECT_EQ(reason, REASON_GOLDEN_CROSS);
    EXPECT_EQ(t.IntensityAt(13, nullptr, 0), -14);
}

TEST(TechniqueIntensity, TraceBackDecaysTheLastEarlierSignal) {
    struct Case {
        int signalBar;
        int askedBar;
        int expected;
    };
    // The result is the signal less the bars passed, but at least 1: 10 - 4 = 6, 10 - 9 = 1, 10 -
    // 0 = 10, and 10 - 19 stops at 1.
    const Case cases[] = {{6, 10, 6}, {1, 10, 1}, {10, 10, 10}, {0, 19, 1}};
    for (const Case &c : cases) {
        // A new technique for each case, so no intensity remembered from an earlier one can answer
        // instead of the trace-back.
        CKData k = flatSeries(40);
        ScriptedTechnique t(&k);
        t.signals[c.signalBar] = 10;
        int reason = 0;
        EXPECT_EQ(t.IntensityAt(c.askedBar, &reason, 1), c.expected) << c.signalBar << " " << c.askedBar;
        EXPECT_EQ(reason, REASON_GOLDEN_CROSS);
    }
}

TEST(TechniqueIntensity, TraceBackWithoutEarlierSignalGivesNothing) {
    CKData k = flatSeries(40);
    ScriptedTechnique t(&k);
    int reason = 0;
    EXPECT_EQ(t.IntensityAt(20, &reason, 1), 0);
    EXPECT_EQ(reason, REASON_NONE);
    EXPECT_EQ(t.IntensityByTraceBack(-1, &reason), 0);
}

TEST(TechniqueIntensity, ResetStateForgetsTheRememberedIntensity) {
    CKData k = flatSeries(40);
    ScriptedTechnique t(&k);
    t.signals[3] = 10;
    t.IntensityAt(3, nullptr, 0);
    t.ResetState();
    EXPECT_EQ(t.LastIntensity(), 0);
    EXPECT_EQ(t.LastReason(), REASON_NONE);
}

TEST(TechniqueValueRange, EdgesOfTheWidenedRange) {
    struct Case {
        std::optional<double> value;
        int result;
        double low, high;
    };
    // The bounds lie 2 percent either side of the value: 100 gives 98 to 102. The range is at
    // least 0.05 wide: 0.01 would give 0.0098 to 0.0102, so the top moves to 0.0098 + 0.05 =
    // 0.0598. Without a value the result is 0, yet the bounds are still written, as 0 to 0.05.
    const Case cases[] = {
        {std::nullopt, 0, 0, 0.05},
        {100.0, 1, 98, 102},
        {0.01, 1, 0.0098, 0.0598},
    };
    for (const Case &c : cases) {
        CKData k = flatSeries(10);
        ScriptedTechnique t(&k);
        t.line.assign(10, c.value);
        double low = -1, high = -1;
        EXPECT_EQ(t.ValueRange(0, 9, &low, &high), c.result);
        EXPECT_NEAR(low, c.low, 1e-12);
        EXPECT_NEAR(high, c.high, 1e-12);
    }
}

// A range over stored values takes them in lanes of bars; its bounds are still those of the first
// pass, which takes the values one by one, to the bit: which of +0 and -0 comes first in bar order
// (here +0, while -0 sits in an earlier lane), and a NaN that widens nothing unless it comes first.
TEST(TechniqueValueRange, StoredValuesGiveTheBoundsOfTheFirstPass) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> lines = {
        {5, 0.0, 3, 2, -0.0, 7, 1, 4, 6, 8, 9},  {5, -0.0, 3, 2, 0.0, 7, 1, 4, 6, 8, 9},
        {-5, 0.0, -3, -2, -0.0, -7, -1, -4, -6}, {1, nan, 3, -2, 9, nan, 4, 4, 0.5, 12},
        {nan, 1, 3, -2, 9, 4, 4, 0.5, 12},
    };
    for (const auto &line : lines) {
        CKData k = flatSeries(static_cast<int>(line.size()));
        ScriptedTechnique t(&k);
        // A NaN becomes an entry that has a value, unlike nullopt, so it is stored and takes part
        // in the range.
        t.line.assign(line.begin(), line.end());
        const int last = static_cast<int>(line.size()) - 1;
        double low1 = 0, high1 = 0, low2 = 0, high2 = 0;
        ASSERT_EQ(t.ValueRange(0, last, &low1, &high1), 1);
        const int computed = t.computed;
        ASSERT_EQ(t.ValueRange(0, last, &low2, &high2), 1);
        EXPECT_EQ(t.computed, computed); // the second pass read the cache only
        // Bits are compared because a bound may be NaN, which is unequal to itself, or a zero
        // whose sign matters.
        EXPECT_EQ(std::bit_cast<uint64_t>(low2), std::bit_cast<uint64_t>(low1)) << line[1];
        EXPECT_EQ(std::bit_cast<uint64_t>(high2), std::bit_cast<uint64_t>(high1)) << line[1];
    }
}

TEST(TechniqueValueRange, RejectsBadBounds) {
    CKData k = flatSeries(10);
    ScriptedTechnique t(&k);
    double low = 7, high = 7;
    // Bad bounds are refused before anything is written, so the 7 stays. A valid range without
    // values differs: it returns 0 too but writes 0 to 0.05.
    EXPECT_EQ(LineRange1(&t, 5, 4, &low, &high), 0);
    EXPECT_EQ(LineRange1(&t, -1, 4, &low, &high), 0);
    EXPECT_EQ(LineRange1(nullptr, 0, 4, &low, &high), 0);
    EXPECT_EQ(low, 7);
}

TEST(TechniqueFillCacheRange, FailsOnEmptySeriesAndReversedBounds) {
    CKData empty;
    ScriptedTechnique t(&empty);
    // A last bar of -1 stands for the end of the series, as the call on ten bars below shows by
    // storing bar 9. On an empty series there is no such bar and the call fails.
    EXPECT_EQ(t.FillCacheRange(0, -1, 0), 0);
    CKData k = flatSeries(10);
    ScriptedTechnique u(&k);
    u.line.assign(10, 1.0);
    EXPECT_EQ(u.FillCacheRange(5, 4, 0), 0);
    EXPECT_EQ(u.FillCacheRange(0, 10, 0), 0);
    EXPECT_EQ(u.FillCacheRange(0, -1, 0), 1);
    double v = 0;
    EXPECT_TRUE(u.LoadFromCache(9, &v));
}

TEST(TechniqueComputeWithAverage, FailsForNoDaysOrTooFewBars) {
    CKData k = flatSeries(10);
    ScriptedTechnique t(&k);
    t.line.assign(10, 2.0);
    double v = 0, a = 0;
    EXPECT_EQ(t.ComputeWithAverage(&v, &a, 5, 0, 0), 0);
    // Bar 5 has six bars up to and including itself, so an average over 7 fails and one over 6
    // just fits.
    EXPECT_EQ(t.ComputeWithAverage(&v, &a, 5, 0, 7), 0);
    EXPECT_EQ(t.ComputeWithAverage(&v, &a, 5, 0, 6), 1);
    EXPECT_EQ(a, 2.0);
}

TEST(TechniqueComputeWithAverage, BarWithoutOwnValueGivesAverageButCachesNoValue) {
    CKData k = flatSeries(10);
    ScriptedTechnique t(&k);
    t.line = {1.0, 2.0, 3.0, std::nullopt, 5.0};
    // The added entries are nullopt, so bars 5 to 9 have no value.
    t.line.resize(10);
    double v = -1, a = -1;
    ASSERT_EQ(t.ComputeWithAverage(&v, &a, 3, 0, 3), 1);
    EXPECT_EQ(v, 0);
    // The average is (1 + 2 + 3) / 3: it passes over the empty bar 3 and reaches back to bar 0 for
    // its third value. Bars 1 to 3 alone would give 2.5 from their two values.
    EXPECT_DOUBLE_EQ(a, 2.0);
    EXPECT_FALSE(t.CachedValue(1, 3, &v));
    EXPECT_TRUE(t.CachedValue(2, 3, &a));
}

TEST(TechniqueZoneLevels, NeedMinimumPlusWindowBars) {
    CKData k = flatSeries(60);
    ScriptedTechnique t(&k);
    t.line.assign(60, 100.0);
    double a = 0, b = 0;
    int reason = 0;
    // The minimum of 10 and the window of 20 add up to 30, the first bar index with a result. A
    // constant 100 has the range 98 to 102, so the shares 0.25 and 0.75 lie at 98 + 1 = 99 and 98
    // + 3 = 101.
    EXPECT_EQ(GetValueZoneLevels(&reason, 29, &t, 10, 20, 0.25, 0.75, &a, &b), 0);
    EXPECT_EQ(GetValueZoneLevels(&reason, 30, &t, 10, 20, 0.25, 0.75, &a, &b), 1);
    EXPECT_DOUBLE_EQ(a, 99);
    EXPECT_DOUBLE_EQ(b, 101);
}

TEST(TechniqueZoneLevels, PriceZoneUsesTheLast120Bars) {
    CKData k = closeSeries(std::vector<float>(130, 50.0f));
    ScriptedTechnique t(&k);
    double a = 0, b = 0;
    EXPECT_EQ(GetPriceZoneLevels(nullptr, 119, &t, 0, 0.4, 0.6, &a, &b), 0);
    EXPECT_EQ(GetPriceZoneLevels(nullptr, 120, &t, 0, 0.4, 0.6, &a, &b), 1);
    // The levels belong to a range of 49 to 51: 49 + 0.4 * 2 = 49.8 and 49 + 0.6 * 2 = 50.2.
    EXPECT_NEAR(a, 49.8, 1e-9);
    EXPECT_NEAR(b, 50.2, 1e-9);
}

TEST(TechniqueCrosses, NeedValidFlagsOnBothBars) {
    CKData k = flatSeries(10);
    ScriptedTechnique t(&k);
    const double x0 = 1, x1 = 3, y0 = 2, y1 = 2.5;
    EXPECT_EQ(IsGoldenCross(&t, 5, 1, 2), 0); // no cache at all
    t.StoreToCache(4, &x0, &y0);
    t.StoreToCache(5, &x1, nullptr);
    EXPECT_EQ(IsGoldenCross(&t, 5, 1, 2), 0); // line 2 not valid at bar 5
    t.StoreToCache(5, nullptr, &y1);
    EXPECT_EQ(IsGoldenCross(&t, 5, 1, 2), 1);
    EXPECT_EQ(IsDeadCross(&t, 5, 2, 1), 0); // y is rising, so it is no dead cross of y under x
    // Bar 0 has no bar before it to compare with.
    EXPECT_EQ(IsGoldenCross(&t, 0, 1, 2), 0);
}

TEST(TechniqueExtremes, DivergenceIsFalseBelowBar114) {
    std::vector<float> closes;
    for (int i = 0; i < 130; ++i)
        closes.push_back(200.0f - i);
    CKData k = closeSeries(closes);
    ScriptedTechnique t(&k);
    t.line.assign(130, 1.0);
    // The whole line is filled first, so a result of 0 comes from the bar's position and not from
    // a missing value.
    t.FillCacheRange(0, -1, 0);
    for (int i = 0; i < 114; ++i)
        EXPECT_EQ(IsBottomDivergence(&t, i, 1, 0), 0) << i;
}

TEST(TechniqueExtremes, LineExtremeNeedsEveryBarOfTheWindowValid) {
    CKData k = flatSeries(130);
    ScriptedTechnique t(&k);
    t.line.assign(130, 10.0);
    t.line[110] = 5.0; // the window's low lies 10 bars back
    t.line[120] = 4.0;
    t.FillCacheRange(0, -1, 0);
    EXPECT_EQ(IsLineAtExtreme(&t, 120, EXTREME_BOTTOM, 1, 0), 1);
    EXPECT_EQ(IsLineAtExtreme(&t, 120, EXTREME_BOTTOM, 0, 0), 0);
    ScriptedTechnique gap(&k);
    gap.line = t.line;
    // This gap lies 70 bars before the bar asked about, far from both lows, and still makes the
    // answer 0.
    gap.line[50] = std::nullopt;
    gap.FillCacheRange(0, -1, 0);
    EXPECT_EQ(IsLineAtExtreme(&gap, 120, EXTREME_BOTTOM, 1, 0), 0);
}

TEST(TechniqueSignals, AlignmentWithOneEntryGivesNothing) {
    CKData k = closeSeries({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    CMA ma(&k);
    technique::setDaysList(ma.daysList, {2});
    int reason = 0;
    // A single average has no second one to be aligned with.
    EXPECT_EQ(SignalDaysAlignment(&reason, &ma, ma.daysList, 9, 10, -10), 0);
    technique::setDaysList(ma.daysList, {2, 4});
    // At bar 9 the averages are 9.5 and 8.5, at bar 8 they are 8.5 and 7.5. The gap is 1 both
    // times, and an equal gap is enough.
    EXPECT_EQ(SignalDaysAlignment(&reason, &ma, ma.daysList, 9, 10, -10), 10); // a steady gap does not narrow
}

TEST(TechniqueSignals, AlignmentOfRisingAveragesWithWideningGapBuys) {
    std::vector<float> closes;
    for (int i = 0; i < 30; ++i)
        closes.push_back(static_cast<float>(i * i));
    CKData k = closeSeries(closes);
    CMA ma(&k);
    technique::setDaysList(ma.daysList, {2, 4, 8});
    int reason = 0;
    // At bar 20 the averages are 380.5, 343.5 and 277.5, with gaps of 37 and 66. At bar 19 they
    // are 342.5, 307.5 and 245.5, with gaps of 35 and 62, so the averages are in order, rising and
    // drawing apart.
    EXPECT_EQ(SignalDaysAlignment(&reason, &ma, ma.daysList, 20, 10, -10), 10);
    EXPECT_EQ(reason, REASON_UP_TREND);
}

TEST(TechniqueSignals, DaysCrossFindsTheUpwardCross) {
    CKData k = closeSeries({10, 9, 8, 7, 6, 5, 4, 5});
    CMA ma(&k);
    technique::setDaysList(ma.daysList, {1, 3});
    int reason = 0;
    // The 1-bar line does cross, from 4 under 5 to 5 over 4.67, but the 3-bar line drops from 5 to
    // 4.67. With a last close of 12 it rises to 7 and the cross counts.
    EXPECT_EQ(SignalDaysCross(&reason, &ma, ma.daysList, 7, 15, -15), 0); // the 3-bar line still falls
    CKData k2 = closeSeries({10, 9, 8, 7, 6, 5, 4, 12});
    CMA ma2(&k2);
    technique::setDaysList(ma2.daysList, {1, 3});
    EXPECT_EQ(SignalDaysCross(&reason, &ma2, ma2.daysList, 7, 15, -15), 15);
    EXPECT_EQ(reason, REASON_GOLDEN_CROSS);
}
