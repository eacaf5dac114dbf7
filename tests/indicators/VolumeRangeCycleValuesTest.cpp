// One table over the volume, range and cycle indicators: first value, flat series and values
// worked out by hand; OBV, MFI and A/D against the independent library's values.
#include <gtest/gtest.h>

#include <cmath>

#include "IndicatorTestSupport.h"
#include "Quorvex/series/CycleTechniques.h"
#include "Quorvex/series/RangeTechniques.h"
#include "Quorvex/series/VolumeTechniques.h"

using namespace indicator_test;

namespace {

// One line of one indicator. A row gives the first bar that has a value and what the line reads on
// a constant series; nullopt means that a constant series yields no value at all.
struct Row {
    const char *name;
    Maker maker;
    // Picks the line to read: lineOf(4, 3) is the third of four lines, line1() the line of an
    // indicator asked for one, forDays(n) the line for a number of days.
    Reader read;
    int firstBar;                    // with the defaults, on the reference series; -1: never
    std::optional<double> flatValue; // at bar 100 of a flat series (price 100, volume 1000)
};

const std::vector<Row> &rows() {
    // Averages may start later than the line they smooth: HLC begins at bar 11 and its average at
    // 16, CYO at 24 and 29, PCNT at 1 and 6. NVI and its average both begin at bar 24.
    static const std::vector<Row> table = {
        {"VOLUME 5", make<CVOLUME>(), forDays(5), 4, 1000.0},
        {"NVI", make<CNVI>(), lineOf(2, 1), 24, 100.0},
        {"NVI average", make<CNVI>(), lineOf(2, 2), 24, 100.0},
        {"PVI", make<CPVI>(), lineOf(2, 1), 24, 100.0},
        {"VR", make<CVR>(), line1(), 12, 100.0},
        {"VROC", make<CVROC>(), line1(), 10, 0.0},
        {"OBV", make<COBV>(), line1(), 0, 1000.0},
        {"MOBV", make<CMOBV>(), lineOf(3, 1), 25, 1000.0},
        {"MOBV long", make<CMOBV>(), lineOf(3, 3), 25, 1000.0},
        {"MFI", make<CMFI>(), line1(), 10, std::nullopt},
        {"VMACD DIF", make<CVMACD>(), lineOf(4, 3), 25, 0.0},
        {"WVAD", make<CWVAD>(), line1(), 23, 0.0},
        {"EMV", make<CEMV>(), line1(), 14, 0.0},
        {"VRSI", make<CVRSI>(), line1(), 10, 100.0},
        {"NVRSI", make<CNVRSI>(), line1(), 10, 0.0},
        {"A/D", make<CAD>(), line1(), 7, 0.0},
        {"CI", make<CCI>(), line1(), 0, std::nullopt},
        {"REI", make<CREI>(), line1(), 15, std::nullopt},
        {"DMKI", make<CDMKI>(), line1(), 13, std::nullopt},
        {"PCNT", make<CPCNT>(), line1(), 1, 0.0},
        {"PCNT average", make<CPCNT>(), lineOf(2, 2), 6, 0.0},
        {"HLC", make<CHLC>(), line1(), 11, 100.0},
        {"HLC average", make<CHLC>(), lineOf(2, 2), 16, 100.0},
        {"CDP AH", make<CCDP>(), lineOf(4, 1), 1, 100.0},
        {"CDP NL", make<CCDP>(), lineOf(4, 4), 1, 100.0},
        {"ASI", make<CASI>(), line1(), 6, std::nullopt},
        {"ATR", make<CATR>(), line1(), 14, 0.0},
        {"CYO", make<CCYO>(), line1(), 24, 100.0},
        {"CYO average", make<CCYO>(), lineOf(2, 2), 29, 100.0},
        {"DCYO", make<CDCYO>(), line1(), 29, 100.0},
        {"HSL", make<CHSL>(), forDays(1), -1, std::nullopt},
        {"DPER", make<CDPER>(), line1(), 41, 0.0},
    };
    return table;
}

const Reference &reference() {
    // Loaded on first use and then shared by the tests below, so the reference data is read once.
    static const Reference ref = loadReference();
    return ref;
}

CKData *series() {
    // The makers take a pointer to a non-const series, hence the cast. The series is shared
    // between tests, so nobody may add or change bars through this pointer.
    return const_cast<CKData *>(&reference().series);
}

} // namespace

TEST(VolumeRangeCycleTable, FirstBarWithAValue) {
    for (const Row &row : rows()) {
        auto t = row.maker(series());
        if (row.firstBar < 0) {
            // An indicator that never has a value is sampled at every 37th bar instead of being
            // asked at all of them.
            for (int i = 0; i < series()->GetSize(); i += 37)
                EXPECT_FALSE(row.read(*t, i)) << row.name;
            continue;
        }
        // If the first value is at bar 0, there is no bar before it to ask.
        if (row.firstBar > 0) {
            EXPECT_FALSE(row.read(*t, row.firstBar - 1)) << row.name;
        }
        EXPECT_TRUE(row.read(*t, row.firstBar)) << row.name;
        // The first object was already asked for the bar before. A new one, asked directly for the
        // first bar, shows that the value does not depend on an earlier call.
        auto fresh = row.maker(series());
        EXPECT_TRUE(row.read(*fresh, row.firstBar)) << row.name;
    }
}

TEST(VolumeRangeCycleTable, FlatSeries) {
    CKData flat = flatSeries(150);
    for (const Row &row : rows()) {
        auto t = row.maker(&flat);
        // Bar 100 lies well past the latest first bar of the table, 41 for DPER, so a missing
        // value here is due to the flat prices and not to the warm-up.
        const std::optional<double> v = row.read(*t, 100);
        ASSERT_EQ(v.has_value(), row.flatValue.has_value()) << row.name;
        if (v) {
            EXPECT_NEAR(*v, *row.flatValue, 1e-9) << row.name;
        }
    }
}

namespace {

// The series is built by a function when the case runs, and compute creates its technique on that
// series, so no case shares state with another.
struct HandCase {
    const char *name;
    std::function<CKData()> series;
    std::function<std::optional<double>(CKData *)> compute;
    std::optional<double> expected;
};

template <typename T, typename Setup>
std::function<std::optional<double>(CKData *)> with(Setup setup, Reader read, int bar) {
    // The technique is created inside the returned function and lives for one read. The setup runs
    // before the read, so the very first computation already uses the case's parameters.
    return [setup, read, bar](CKData *k) {
        T t(k);
        setup(t);
        return read(t, bar);
    };
}

// A generic lambda, so it fits any technique type; used where the defaults are what the case
// needs.
const auto none = [](auto &) {};

CKData bars(std::vector<Bar> b) {
    return makeSeries(b);
}

// Open, high, low and close are equal, so the bars have no range of their own and just the steps
// between bars count.
CKData priceSeries(const std::vector<float> &prices) {
    std::vector<Bar> b;
    for (float p : prices)
        b.push_back(Bar{p, p, p, p, 1000, 0});
    return makeSeries(b);
}

// High and low lie 1 above and below the close, so the typical price (high + low + close) / 3 is
// the close itself. There must be a volume for each close.
CKData volumeSeries(const std::vector<float> &closes, const std::vector<float> &volumes) {
    std::vector<Bar> b;
    for (size_t k = 0; k < closes.size(); ++k)
        b.push_back(Bar{closes[k] - 0.5f, closes[k] + 1, closes[k] - 1, closes[k], volumes[k], 0});
    return makeSeries(b);
}

std::vector<float> squares(int count, float step) {
    std::vector<float> v;
    // A step above 1 multiplies by k twice and gives 100 + step * k * k: 100, 102, 108, 118 for
    // step 2. Step 1 gives the even rise 100, 101, 102.
    for (int k = 0; k < count; ++k)
        v.push_back(100 + step * static_cast<float>(k) * (step > 1 ? static_cast<float>(k) : 1.0f));
    return v;
}

} // namespace

// Some of the sums: WVAD is (12 - 10) / (13 - 9) * 100 = 50, and A/D is ((12 - 9) - (13 - 12)) / 4
// * 100 = 50. EMV moves the middle from 10 to 12 over a range of 4 at volume 100, so 2 * 4 / 100 =
// 0.08. OBV is 7 + 8 - 9 = 6. The ATR case takes the gap from the previous close, 110 - 100 = 10,
// over the bar's own range of 5.
TEST(VolumeRangeCycleTable, HandComputedValues) {
    // The four CDP cases share the centre (12 + 8 + 2 * 10) / 4 = 10 of the previous bar. AH and
    // AL are 10 plus and minus the range of 4, so 14 and 6; NH is 2 * 10 - 8 = 12 and NL is 2 * 10
    // - 12 = 8. The second bar's own prices of 1 play no part.
    const HandCase cases[] = {
        {"VOLUME 5 is the mean volume", [] { return volumeSeries({1, 1, 1, 1, 1}, {1, 2, 3, 4, 5}); },
         with<CVOLUME>(none, forDays(5), 4), 3.0},
        {"VR of a window where every bar rose", [] { return closeSeries({1, 2, 3, 4}); },
         with<CVR>([](CVR &t) { t.days = 3; }, line1(), 3), 300.0},
        {"NVI stays 100 while volume never falls", [] { return volumeSeries({1, 2, 3, 4}, {1, 2, 3, 4}); },
         with<CNVI>([](CNVI &t) { t.days = 1; }, lineOf(2, 1), 3), 100.0},
        {"PVI follows price on rising volume", [] { return volumeSeries({10, 20, 20}, {1, 2, 2}); },
         with<CPVI>([](CPVI &t) { t.days = 1; }, lineOf(2, 1), 2), 200.0},
        {"PVI stands still at a zero price", [] { return volumeSeries({10, 0, 20}, {1, 2, 3}); },
         with<CPVI>([](CPVI &t) { t.days = 1; }, lineOf(2, 1), 2), 100.0},
        {"OBV of a constant price is the first volume", [] { return volumeSeries({5, 5, 5}, {7, 8, 9}); },
         with<COBV>(none, line1(), 2), 7.0},
        {"OBV adds and subtracts", [] { return volumeSeries({5, 6, 4}, {7, 8, 9}); }, with<COBV>(none, line1(), 2),
         6.0},
        {"MFI of a rising typical price", [] { return volumeSeries({5, 6}, {7, 8}); },
         with<CMFI>([](CMFI &t) { t.days = 1; }, line1(), 1), 100.0},
        {"MFI of a constant typical price", [] { return volumeSeries({5, 5}, {7, 8}); },
         with<CMFI>([](CMFI &t) { t.days = 1; }, line1(), 1), std::nullopt},
        {"WVAD of one bar", [] { return bars({{10, 13, 9, 12, 100, 0}}); },
         with<CWVAD>([](CWVAD &t) { t.days = 1; }, line1(), 0), 50.0},
        {"EMV with a zero volume in its window",
         [] { return bars({{10, 13, 9, 12, 100, 0}, {10, 14, 9, 12, 0, 0}, {10, 15, 9, 12, 100, 0}}); },
         with<CEMV>([](CEMV &t) { t.days = 2; }, line1(), 2), std::nullopt},
        {"EMV of one bar", [] { return bars({{10, 12, 8, 10, 100, 0}, {10, 14, 10, 12, 100, 0}}); },
         with<CEMV>([](CEMV &t) { t.days = 1; }, line1(), 1), 0.08},
        {"VRSI never falling", [] { return closeSeries({1, 2, 2, 3}); },
         with<CVRSI>([](CVRSI &t) { t.days = 3; }, line1(), 3), 100.0},
        {"NVRSI volume never rising", [] { return volumeSeries({1, 2, 3, 4}, {9, 8, 8, 7}); },
         with<CNVRSI>([](CNVRSI &t) { t.days = 3; }, line1(), 3), 0.0},
        {"A/D of one bar", [] { return bars({{10, 13, 9, 12, 100, 0}}); },
         with<CAD>([](CAD &t) { t.days = 1; }, line1(), 0), 50.0},
        {"CI of one bar", [] { return bars({{10, 13, 9, 12, 100, 0}}); }, with<CCI>(none, line1(), 0), 50.0},
        {"CI without range", [] { return bars({{10, 10, 10, 10, 100, 0}}); }, with<CCI>(none, line1(), 0),
         std::nullopt},
        {"DMKI rising", [] { return closeSeries({1, 2, 3, 4, 5}); },
         with<CDMKI>([](CDMKI &t) { t.days = 4; }, line1(), 4), 1.0},
        {"DMKI falling", [] { return closeSeries({5, 4, 3, 2, 1}); },
         with<CDMKI>([](CDMKI &t) { t.days = 4; }, line1(), 4), 0.0},
        {"PCNT", [] { return closeSeries({1, 2}); }, with<CPCNT>(none, line1(), 1), 100.0},
        {"PCNT after a zero price", [] { return closeSeries({0, 2}); }, with<CPCNT>(none, line1(), 1), std::nullopt},
        {"HLC 2", [] { return bars({{1, 4, 0, 2, 1, 0}, {1, 6, 2, 4, 1, 0}}); },
         with<CHLC>([](CHLC &t) { t.days = 2; }, line1(), 1), 3.0},
        {"CDP AH", [] { return bars({{10, 12, 8, 10, 1, 0}, {1, 1, 1, 1, 1, 0}}); }, with<CCDP>(none, lineOf(4, 1), 1),
         14.0},
        {"CDP NH", [] { return bars({{10, 12, 8, 10, 1, 0}, {1, 1, 1, 1, 1, 0}}); }, with<CCDP>(none, lineOf(4, 2), 1),
         12.0},
        {"CDP AL", [] { return bars({{10, 12, 8, 10, 1, 0}, {1, 1, 1, 1, 1, 0}}); }, with<CCDP>(none, lineOf(4, 3), 1),
         6.0},
        {"CDP NL", [] { return bars({{10, 12, 8, 10, 1, 0}, {1, 1, 1, 1, 1, 0}}); }, with<CCDP>(none, lineOf(4, 4), 1),
         8.0},
        {"ATR with a gap up", [] { return bars({{100, 101, 99, 100, 1, 0}, {106, 110, 105, 108, 1, 0}}); },
         with<CATR>([](CATR &t) { t.days = 1; }, line1(), 1), 10.0},
        {"ASI when open equals close", [] { return priceSeries(squares(20, 1)); },
         with<CASI>([](CASI &t) { t.days = 3; }, line1(), 19), std::nullopt},
        {"ASI swing index by hand", [] { return bars({{10, 12, 9, 11, 1, 0}, {11, 14, 10, 13, 1, 0}}); },
         with<CASI>([](CASI &t) { t.days = 1; }, line1(), 1),
         // A = 3, B = 1, X3 = 5, D = 1: R = 5 + 1/4; X = 2 + 1/4 + 1; K = 3.
         50 * 3 * (2 + 0.25 + 1) / (3 * 5.25)},
        {"CYO of a price that doubled 24 bars ago",
         [] {
             std::vector<float> p(25, 100.0f);
             // Bar 24 compared with bar 0 reads 200, while comparisons with later bars read 100.
             // The expected 140 is 0.6 * 100 + 0.4 * 200, so the longest span carries four tenths
             // of the weight.
             p[0] = 50;
             return priceSeries(p);
         },
         with<CCYO>(none, line1(), 24), 140.0},
        {"DPER of an even rise", [] { return priceSeries(squares(40, 1)); },
         with<CDPER>(
             [](CDPER &t) {
                 // On an even rise the price keeps a constant distance from its average. The
                 // detrended line therefore never rises, and the result is 0.
                 t.days = 3;
                 t.detrendDays = 2;
             },
             line1(), 20),
         0.0},
        {"DPER of an accelerating rise", [] { return priceSeries(squares(40, 2)); },
         with<CDPER>(
             [](CDPER &t) {
                 // The prices climb by 2, 6, 10, 14 and so on, so unlike in the even case the
                 // detrended line keeps rising and the result is the full 100.
                 t.days = 3;
                 t.detrendDays = 2;
             },
             line1(), 20),
         100.0},
    };
    for (const HandCase &c : cases) {
        // The series has to outlive the call below, because the technique works on it through a
        // pointer.
        CKData k = c.series();
        const std::optional<double> v = c.compute(&k);
        ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.name;
        if (v) {
            EXPECT_NEAR(*v, *c.expected, 1e-6) << c.name;
        }
    }
}

TEST(VolumeRangeCycleTable, VolumeRangeStartsAtZeroAndReachesAboveTheHighestVolume) {
    CKData small = volumeSeries({1, 1, 1}, {0.5f, 1.5f, 1});
    CVOLUME volume(&small);
    double low = -1, high = -1;
    ASSERT_TRUE(volume.ValueRange(0, 2, &low, &high));
    EXPECT_EQ(low, 0);
    // Both highs fit the highest volume rounded up plus one: 1.5 gives 2 + 1 = 3, and 500 gives
    // 501.
    EXPECT_EQ(high, 3);
    CKData big = volumeSeries({1, 1, 1}, {10, 500, 20});
    CVOLUME volume2(&big);
    ASSERT_TRUE(volume2.ValueRange(0, 2, &low, &high));
    EXPECT_EQ(high, 501);
    // Bar 3 is one past the end of a series of three bars, so the range is refused.
    EXPECT_FALSE(volume2.ValueRange(0, 3, &low, &high));
}

TEST(VolumeRangeCycleTable, ObvKeepsTheSignOfAZeroOverFlatCloses) {
    // A first volume of -0 stays -0 while the close stays flat, and a rise by a volume of 0 makes it
    // +0, whether a pass fills the line or each bar is asked alone.
    CKData k = volumeSeries({5, 5, 5, 6, 6}, {-0.0f, 3, 4, 0, 2});
    // The first three closes are equal, so the total must be left alone there: adding even a zero
    // would turn -0 into +0. The rise at bar 3 adds its volume of 0 and does just that, and the
    // flat bar 4 ignores its volume of 2.
    const bool negative[] = {true, true, true, false, false};
    COBV pass(&k);
    // Null bounds are accepted; the call is made to fill the line in one pass.
    ASSERT_TRUE(LineRange1(&pass, 0, k.GetSize() - 1, nullptr, nullptr));
    for (int i = 0; i < k.GetSize(); ++i) {
        // A new object for each bar, so the value is worked out without a line filled beforehand.
        COBV alone(&k);
        double fromPass = 1, fromAlone = 1;
        ASSERT_TRUE(pass.Compute1(&fromPass, i, 0));
        ASSERT_TRUE(alone.Compute1(&fromAlone, i, 0));
        EXPECT_EQ(fromPass, 0.0) << i;
        // The comparison with 0.0 above holds for both zeros, so the sign has to be checked on its
        // own.
        EXPECT_EQ(std::signbit(fromPass), negative[i]) << i;
        EXPECT_EQ(std::signbit(fromAlone), negative[i]) << i;
    }
}

TEST(VolumeRangeCycleTable, HslHasNothingToDraw) {
    CKData k = flatSeries(50);
    CHSL hsl(&k);
    double low = -1, high = -1;
    // The return value 0 says there is nothing to draw, while the bounds still get the usable
    // range 0 to 0.05.
    EXPECT_EQ(hsl.ValueRange(0, 49, &low, &high), 0);
    EXPECT_EQ(low, 0);
    EXPECT_DOUBLE_EQ(high, 0.05);
}

TEST(VolumeRangeCycleTable, CyoDaysListWithZeroReturnsToTheDefaults) {
    CKData k = flatSeries(30);
    CCYO cyo(&k);
    // A length of 0 is out of bounds. The computation then replaces the whole list with the four
    // defaults and does not keep the valid 9; bar 24 is the first bar with a value under those
    // defaults.
    technique::setDaysList(cyo.daysList, {9, 0});
    double v = 0;
    EXPECT_TRUE(cyo.Compute1(&v, 24, 0));
    EXPECT_EQ(cyo.daysList.GetSize(), 4);
}

TEST(VolumeRangeCycleTable, SignalsNeedTheirWarmUp) {
    struct Case {
        const char *name;
        Maker maker;
        int firstPossible;
    };
    const Case cases[] = {{"DPER", make<CDPER>(), 168}, {"HLC", make<CHLC>(), 378}};
    for (const Case &c : cases) {
        auto t = c.maker(series());
        // Asks every third bar up to the one 3 before the limit. The limit itself is not checked
        // for a signal.
        for (int i = 0; i < c.firstPossible; i += 3)
            EXPECT_EQ(t->SignalAt(i, nullptr), 0) << c.name << " " << i;
    }
}

TEST(VolumeRangeCycleTable, EmvSignalsUseThePlainIntensities) {
    CEMV emv(series());
    bool seen = false;
    for (int i = 0; i < series()->GetSize(); ++i) {
        int reason = 0;
        const SignalIntensity s = emv.SignalAt(i, &reason);
        if (s == 0)
            continue;
        seen = true;
        EXPECT_TRUE(s == 10 || s == -10) << s;
        EXPECT_EQ(reason, s > 0 ? REASON_GOLDEN_CROSS : REASON_DEAD_CROSS);
    }
    // Without this the loop would also pass if the series produced no signal at all.
    EXPECT_TRUE(seen);
}

TEST(VolumeRangeCycleReference, ObvMatchesFromTheLibrarysZeroStart) {
    COBV obv(series());
    const auto &expected = reference().columns.at("obv");
    const double first = (*series())[0].volume;
    for (int i = 1; i < series()->GetSize(); ++i) {
        double v = 0;
        ASSERT_TRUE(obv.Compute1(&v, i, 0));
        ASSERT_TRUE(expected[static_cast<size_t>(i)]);
        // The library's total starts at 0 and this one at the first bar's volume, so the two lines
        // differ by that constant throughout.
        EXPECT_NEAR(v - first, *expected[static_cast<size_t>(i)], 1e-6) << i;
    }
}

namespace {
// The library puts bars without a typical-price change among the falling ones and reads a bar
// without range as fully accumulating; both happen only in the reference series' flat run.
bool windowTouchesFlatRun(int i, int days) {
    // The window reaches back to bar i - days because the first change in it is measured from that
    // bar. With 14 days, bar 344 still touches bar 330, and bar 345 is the first one clear of it.
    return i - days <= 330 && i >= 300;
}
} // namespace

TEST(VolumeRangeCycleReference, MfiMatchesWithinTheLibrarysRounding) {
    CMFI mfi(series());
    // The reference column is for 14 days, and the default differs: with it the table above has
    // the first value at bar 10.
    mfi.days = 14;
    const auto &expected = reference().columns.at("mfi14");
    int compared = 0;
    for (int i = 14; i < series()->GetSize(); ++i) {
        if (windowTouchesFlatRun(i, 14) || !expected[static_cast<size_t>(i)])
            continue;
        double v = 0;
        ASSERT_TRUE(mfi.Compute1(&v, i, 0)) << i;
        // Rounding to two places is off by up to 0.005; the limit leaves a little room above that.
        EXPECT_NEAR(v, *expected[static_cast<size_t>(i)], 0.006) << i; // the library rounds to 2 places
        ++compared;
    }
    // Bars are skipped in the loop, so this makes sure that enough of them were really compared.
    EXPECT_GT(compared, 500);
}

TEST(VolumeRangeCycleReference, AdIsTheWindowOfTheLibrarysRunningTotal) {
    CAD ad(series());
    const auto &total = reference().columns.at("adl");
    int compared = 0;
    // Starts at the first bar for which the total of days bars earlier exists.
    for (int i = ad.days; i < series()->GetSize(); ++i) {
        if (windowTouchesFlatRun(i, ad.days))
            continue;
        double v = 0;
        ASSERT_TRUE(ad.Compute1(&v, i, 0));
        // The difference of two running totals is the sum over bars i - days + 1 to i, which is
        // the window this indicator adds up.
        const double window = *total[static_cast<size_t>(i)] - *total[static_cast<size_t>(i - ad.days)];
        // Two totals enter the difference, and each may be off by half a unit, hence the limit of
        // 1.
        EXPECT_NEAR(v, window, 1.0) << i; // the library rounds its running total to whole units
        ++compared;
    }
    EXPECT_GT(compared, 500);
}
