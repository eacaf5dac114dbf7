// One table over the price-pane indicators and oscillators: where the first value lies, what a
// flat series gives, and values on short series worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "IndicatorTestSupport.h"
#include "Quorvex/series/OscillatorTechniques.h"
#include "Quorvex/series/PriceTechniques.h"
#include "Quorvex/series/SwingTechniques.h"

using namespace indicator_test;

namespace {

// One row describes one line of an indicator and feeds both table tests, so an indicator with
// several lines may appear several times with different readers.
struct Row {
    const char *name;
    // Creates a new object on each call, so no parameters or cached values pass from one check to
    // the next.
    Maker maker;
    Reader read;
    int firstBar;                    // with the defaults, on the reference series
    // Bars without any range or movement leave DMI, CCI, CV, ARBR and CR with a zero divisor,
    // hence their missing values.
    std::optional<double> flatValue; // at bar 100 of a flat series at 100; nullopt: no value
};

const std::vector<Row> &rows() {
    // Built on the first call and then shared. The rows hold only makers and readers, so sharing
    // them carries no indicator state between tests.
    static const std::vector<Row> table = {
        {"MA", make<CMA>(), forDays(5), 4, 100.0},
        {"BBI", make<CBBI>(), line1(), 23, 100.0},
        {"BOLL middle", make<CBOLL>(), lineOf(3, 1), 19, 100.0},
        {"BOLL upper", make<CBOLL>(), lineOf(3, 2), 19, 100.0},
        {"BOLL lower", make<CBOLL>(), lineOf(3, 3), 19, 100.0},
        {"P/V", make<CPV>(), line1(), 0, 100.0},
        {"SAR", make<CSAR>(), line1(), 3, 100.0},
        {"MACD DIF", make<CMACD>(), lineOf(4, 3), 25, 0.0},
        {"MACD DEA", make<CMACD>(), lineOf(4, 4), 25, 0.0},
        {"MACD short EMA", make<CMACD>(), lineOf(4, 1), 25, 100.0},
        {"PSY", make<CPSY>(), line1(), 12, 0.0},
        // From 50 toward 100 over the 18 steps of the pass that ends at bar 100.
        {"KDJ K", make<CKDJ>(), lineOf(3, 1), 8, 100 - 50 * std::pow(2.0 / 3, 18)},
        {"R", make<CR>(), line1(), 19, 100.0},
        {"RSI", make<CRSI>(), forDays(10), 10, 100.0},
        {"BIAS", make<CBIAS>(), line1(), 9, 0.0},
        {"MTM", make<CMTM>(), line1(), 10, 100.0},
        {"MTM average", make<CMTM>(), lineOf(2, 2), 19, 100.0},
        {"DMI +DI", make<CDMI>(), lineOf(4, 1), 7, std::nullopt},
        {"ROC", make<CROC>(), line1(), 10, 0.0},
        {"CCI", make<CCCI>(), line1(), 13, std::nullopt},
        {"CV", make<CCV>(), line1(), 18, std::nullopt},
        {"ARBR AR", make<CARBR>(), lineOf(2, 1), 26, std::nullopt},
        {"CR", make<CCR>(), line1(), 26, std::nullopt},
        {"CR average 4", make<CCR>(), lineOf(5, 5), 87, std::nullopt},
        {"OSC", make<COSC>(), line1(), 9, 1.0},
        {"UOS", make<CUOS>(), line1(), 27, 1.0},
        {"MAOSC", make<CMAOSC>(), line1(), 11, 0.0},
        {"3-6BIAS", make<C36BIAS>(), line1(), 5, 0.0},
        {"DPO", make<CDPO>(), line1(), 28, 0.0},
        {"KST", make<CKST>(), line1(), 24, 0.0},
    };
    return table;
}

} // namespace

TEST(IndicatorTable, FirstBarWithAValue) {
    Reference ref = loadReference();
    for (const Row &row : rows()) {
        auto t = row.maker(&ref.series);
        // P/V already has a value at bar 0, and there is no earlier bar to ask.
        if (row.firstBar > 0) {
            EXPECT_FALSE(row.read(*t, row.firstBar - 1)) << row.name;
        }
        EXPECT_TRUE(row.read(*t, row.firstBar)) << row.name;
        // And again on a fresh object, so the cache of the bar before plays no part.
        auto fresh = row.maker(&ref.series);
        EXPECT_TRUE(row.read(*fresh, row.firstBar)) << row.name;
    }
}

TEST(IndicatorTable, FlatSeries) {
    // The latest first bar in the table is 87 (CR average 4), so bar 100 lies past every warm-up
    // and inside the 150 bars.
    CKData flat = flatSeries(150);
    for (const Row &row : rows()) {
        auto t = row.maker(&flat);
        const std::optional<double> v = row.read(*t, 100);
        // Must be an ASSERT: the comparison below reads both optionals, which is only allowed when
        // both hold a value.
        ASSERT_EQ(v.has_value(), row.flatValue.has_value()) << row.name;
        if (v) {
            EXPECT_NEAR(*v, *row.flatValue, 1e-9) << row.name;
        }
    }
}

namespace {

// The series is a function rather than stored data, so each case builds its own bars right before
// computing.
struct HandCase {
    const char *name;
    std::function<CKData()> series;
    std::function<std::optional<double>(CKData *)> compute;
    std::optional<double> expected;
};

// Lets a case write its bars as a braced list.
CKData bars(std::vector<Bar> b) {
    return makeSeries(b);
}

// Packs a parameter change, a reader and a bar into one function of the series. The indicator is
// created inside the call, changed by the setup before anything is computed, and gone when the
// call returns. The captures are copies, so the function stays usable after the expression that
// built it.
template <typename T, typename Setup>
std::function<std::optional<double>(CKData *)> with(Setup setup, Reader read, int bar) {
    return [setup, read, bar](CKData *k) {
        T t(k);
        setup(t);
        return read(t, bar);
    };
}

// Setup that keeps the defaults. The generic parameter makes it fit every indicator type.
const auto none = [](auto &) {};

} // namespace

TEST(IndicatorTable, HandComputedValues) {
    // Bar i closes at i + 1. The exponential average over 3 days has weight 2 / (3 + 1) = 1/2 and
    // runs 1, 1.5, 2.25; over 1 day the weight is 1, which leaves the price itself. BIAS over 4
    // days at bar 3 is (4 - 2.5) / 2.5 = 60 percent.
    auto rising = [] { return closeSeries({1, 2, 3, 4, 5, 6}); };
    // The moves are +2, -1, +2. RSI over them is 4 of 5, or 80, and PSY is two rises of three, or
    // 66.7.
    auto zigzag = [] { return closeSeries({1, 3, 2, 4}); };
    // Some rows further down need more arithmetic. CCI on prices 1, 2, 6 has mean 3 and mean
    // deviation 2, so 3 / (0.015 * 2) = 100. BR takes 13 - 10 over 10 - 9 around the previous
    // close, which is 300. CR takes 13 - 10 over 10 - 8 around the previous bar's mean of 10,
    // which is 150.
    const HandCase cases[] = {
        {"MA simple 5 at bar 4", rising, with<CMA>(none, forDays(5), 4), 3.0},
        {"MA exponential 3 at bar 2", rising, with<CMA>([](CMA &t) { t.maType = MA_EXPONENTIAL; }, forDays(3), 2),
         2.25},
        {"MA exponential 1 equals price", zigzag, with<CMA>([](CMA &t) { t.maType = MA_EXPONENTIAL; }, forDays(1), 2),
         2.0},
        {"BBI 1,2,3,4 at bar 3", rising,
         with<CBBI>(
             [](CBBI &t) {
                 // The averages at bar 3 are 4, 3.5, 3 and 2.5, and their mean is 13 / 4 = 3.25.
                 t.days1 = 1;
                 t.days2 = 2;
                 t.days3 = 3;
                 t.days4 = 4;
             },
             line1(), 3),
         3.25},
        {"BOLL 3 upper band is the standard deviation", rising,
         with<CBOLL>([](CBOLL &t) { t.days = 3; }, lineOf(3, 2), 2), 2.0 + 2.0 * std::sqrt(2.0 / 3.0)},
        {"BOLL days 1 has no value", rising, with<CBOLL>([](CBOLL &t) { t.days = 1; }, lineOf(3, 1), 4), std::nullopt},
        {"P/V scales the amount into the bar",
         [] {
             // Amount over volume is 25000, ten times the bar's prices of 2400 to 2600, so the
             // result has to be brought down to 2500.
             return bars({{2500, 2600, 2400, 2500, 100, 2500000}});
         },
         with<CPV>(none, line1(), 0), 2500.0},
        {"P/V without volume",
         [] {
             // No volume means no average price, and the indicator reports that instead of
             // dividing by 0.
             return bars({{2500, 2600, 2400, 2500, 0, 2500000}});
         },
         with<CPV>(none, line1(), 0), std::nullopt},
        {"SAR rising start takes the window's low",
         [] {
             // Bar 3 is the first bar with a SAR, and the value expected there is the lowest low
             // so far, the 3 of bar 1.
             return bars({{7, 10, 5, 7, 1, 0}, {4, 8, 3, 4, 1, 0}, {7, 9, 6, 7, 1, 0}, {7.5, 8, 7, 7.5, 1, 0}});
         },
         with<CSAR>(none, line1(), 3), 3.0},
        {"RSI 3 of a zigzag", zigzag, with<CRSI>(none, forDays(3), 3), 80.0},
        {"RSI 10 at bar 9 has no value", rising, with<CRSI>(none, forDays(10), 5), std::nullopt},
        {"BIAS 4 at bar 3", rising, with<CBIAS>([](CBIAS &t) { t.days = 4; }, line1(), 3), 60.0},
        {"BIAS of zero prices is 0",
         [] {
             // The mean is 0 here, and BIAS answers with the value 0 rather than with no value.
             return closeSeries({0, 0, 0, 0});
         },
         with<CBIAS>([](CBIAS &t) { t.days = 2; }, line1(), 3), 0.0},
        {"MTM 2",
         [] {
             // MTM is the close as a percentage of the close two bars back: 4 against 1 is 400.
             return closeSeries({1, 2, 4});
         },
         with<CMTM>([](CMTM &t) { t.days = 2; }, line1(), 2), 400.0},
        {"MTM with zero base",
         [] {
             // The close two bars back is 0, so there is nothing to relate the price to.
             return closeSeries({0, 2, 4});
         },
         with<CMTM>([](CMTM &t) { t.days = 2; }, line1(), 2), std::nullopt},
        {"ROC 2",
         [] {
             // Same closes as for MTM, but ROC measures the change: (4 - 1) / 1 is 300 percent.
             return closeSeries({1, 2, 4});
         },
         with<CROC>([](CROC &t) { t.days = 2; }, line1(), 2), 300.0},
        {"R 3",
         [] {
             // Highest high 5, lowest low 0, close 4: the distance from the top is 1 of 5, or 20
             // percent.
             return bars({{1, 2, 0, 1, 1, 0}, {2, 3, 1, 2, 1, 0}, {4, 5, 3, 4, 1, 0}});
         },
         with<CR>([](CR &t) { t.days = 3; }, line1(), 2), 20.0},
        {"R is 0 at the highest high",
         [] {
             return bars({{1, 2, 0, 1, 1, 0}, {2, 5, 1, 5, 1, 0}});
         },
         with<CR>([](CR &t) { t.days = 2; }, line1(), 1), 0.0},
        {"OSC 4", rising, with<COSC>([](COSC &t) { t.days = 4; }, line1(), 3), 1.6},
        {"OSC of zero prices",
         [] {
             // Unlike BIAS, OSC has no value when the mean is 0.
             return closeSeries({0, 0, 0, 0});
         },
         with<COSC>([](COSC &t) { t.days = 2; }, line1(), 3), std::nullopt},
        {"PSY 3", zigzag, with<CPSY>([](CPSY &t) { t.days = 3; }, line1(), 3), 200.0 / 3},
        {"DPO 2", rising, with<CDPO>([](CDPO &t) { t.days = 2; }, line1(), 4), 2.5},
        {"KST 1,2",
         [] {
             // The one-bar change at bar 2 is 100 percent and the two-bar change 300 percent.
             // Weighted 1 and 2 they give (100 + 600) / 3.
             return closeSeries({1, 2, 4});
         },
         with<CKST>(
             [](CKST &t) {
                 technique::setDaysList(t.daysList, {1, 2});
             },
             line1(), 2),
         700.0 / 3},
        {"CV 2,2",
         [] {
             // The ranges are 2, 4 and 6, so the two-bar means are 3 and then 5, a growth of 2/3.
             return bars({{1, 2, 0, 1, 1, 0}, {1, 4, 0, 1, 1, 0}, {1, 6, 0, 1, 1, 0}});
         },
         with<CCV>(
             [](CCV &t) {
                 t.days = 2;
                 // The shift counts the current bar, so 2 compares with the mean one bar earlier.
                 t.shiftDays = 2;
             },
             line1(), 2),
         200.0 / 3},
        {"CCI 3 on H = L = C", [] { return bars({{1, 1, 1, 1, 1, 0}, {2, 2, 2, 2, 1, 0}, {6, 6, 6, 6, 1, 0}}); },
         with<CCCI>([](CCCI &t) { t.days = 3; }, line1(), 2), 100.0},
        {"ARBR 1", [] { return bars({{10, 11, 9, 10, 1, 0}, {10, 13, 9, 12, 1, 0}}); },
         with<CARBR>([](CARBR &t) { t.days = 1; }, lineOf(2, 2), 1), 300.0},
        {"ARBR with open at low", [] { return bars({{9, 11, 9, 10, 1, 0}, {9, 13, 9, 12, 1, 0}}); },
         with<CARBR>([](CARBR &t) { t.days = 1; }, lineOf(2, 1), 1), std::nullopt},
        {"CR 1", [] { return bars({{9, 11, 9, 11, 1, 0}, {10, 13, 8, 12, 1, 0}}); },
         with<CCR>([](CCR &t) { t.days = 1; }, line1(), 1), 100.0 * 3 / 2},
        {"DMI 1 +DI", [] { return bars({{9, 10, 8, 9, 1, 0}, {10, 12, 9, 11, 1, 0}}); },
         with<CDMI>([](CDMI &t) { t.days = 1; }, lineOf(4, 1), 1), 200.0 / 3},
        {"DMI 1 ADX", [] { return bars({{9, 10, 8, 9, 1, 0}, {10, 12, 9, 11, 1, 0}}); },
         with<CDMI>([](CDMI &t) { t.days = 1; }, lineOf(4, 3), 1), 100.0},
        {"DMI true range uses close minus low", [] { return bars({{9, 10, 8, 10, 1, 0}, {11, 12, 9, 9, 1, 0}}); },
         with<CDMI>([](CDMI &t) { t.days = 1; }, lineOf(4, 1), 1), 100.0},
        {"MACD 1,1,1 at bar 0", rising,
         with<CMACD>(
             [](CMACD &t) {
                 // One-day averages need no history, so even bar 0 has a value, namely its close.
                 t.shortDays = 1;
                 t.longDays = 1;
                 t.deaDays = 1;
             },
             lineOf(4, 1), 0),
         1.0},
        {"MAOSC 2,4", rising,
         with<CMAOSC>(
             [](CMAOSC &t) {
                 // Mean of the last two closes minus mean of the last four: 3.5 - 2.5. The 3-6BIAS
                 // row works alike at bar 5 with 5 - 3.5.
                 t.shortDays = 2;
                 t.longDays = 4;
             },
             line1(), 3),
         1.0},
        {"3-6BIAS", rising, with<C36BIAS>(none, line1(), 5), 1.5},
        {"UOS 1,2,4", rising,
         with<CUOS>(
             [](CUOS &t) {
                 // The close of 4 is divided by the means 4, 3.5 and 2.5, and the three quotients
                 // are averaged.
                 t.days1 = 1;
                 t.days2 = 2;
                 t.days3 = 4;
             },
             line1(), 3),
         (1.0 + 4 / 3.5 + 1.6) / 3},
    };
    for (const HandCase &c : cases) {
        // The series must outlive the compute call, because the indicator works on it through a
        // pointer.
        CKData k = c.series();
        const std::optional<double> v = c.compute(&k);
        ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.name;
        if (v) {
            EXPECT_NEAR(*v, *c.expected, 1e-9) << c.name;
        }
    }
}

TEST(IndicatorTable, KdjFullPassAtBar20StartsAtBar3) {
    std::vector<float> closes;
    // The closes repeat 10, 12, 14, 11, 13, so any nine bars contain all five values. Their low is
    // 9 and their high 15, and the RSV divisor is never 0.
    for (int i = 0; i < 21; ++i)
        closes.push_back(static_cast<float>(10 + (i * 7) % 5));
    CKData k = closeSeries(closes);
    CKDJ kdj(&k);
    double K = 0, D = 0, J = 0;
    ASSERT_TRUE(kdj.Compute3(&K, &D, &J, 20, 0));
    // By hand: bars 8..20 stepped from 50 (bars 3..7 have no RSV).
    double k2 = 50, d2 = 50;
    for (int j = 8; j <= 20; ++j) {
        float low = 0, high = 0;
        k.GetLowHigh(j - 8, j, &low, &high);
        const double rsv = (k[j].close - low) * 100.0 / (high - low);
        // K has to be updated first, since D is smoothed from the new K and not from that of the
        // bar before.
        k2 = 2 * k2 / 3 + rsv / 3;
        d2 = 2 * d2 / 3 + k2 / 3;
    }
    EXPECT_NEAR(K, k2, 1e-9);
    EXPECT_NEAR(D, d2, 1e-9);
    EXPECT_NEAR(J, 3 * k2 - 2 * d2, 1e-9);
    // Drops the values cached with the first mode, so the next call computes J with the new one.
    kdj.ResetState();
    kdj.jMode = 2;
    ASSERT_TRUE(kdj.Compute3(&K, &D, &J, 20, 0));
    // Mode 2 swaps the roles of K and D in J.
    EXPECT_NEAR(J, 3 * d2 - 2 * k2, 1e-9);
}

TEST(IndicatorTable, KLineRangeWidensByOnePercentAndFloorsAtZero) {
    CKData narrow = bars({{0.5f, 0.51f, 0.5f, 0.5f, 1, 0}});
    CKLine kline(&narrow);
    double low = 0, high = 0;
    ASSERT_TRUE(kline.ValueRange(0, 0, &low, &high));
    // The low of 0.5 less one percent is 0.495. The high ends above the plain 0.51 * 1.01 =
    // 0.5151, so a very narrow bar gets extra room at the top.
    EXPECT_NEAR(low, 0.495, 1e-6);
    EXPECT_NEAR(high, 0.525, 1e-6);
    CKData wide = bars({{1, 100, 0, 50, 1, 0}});
    CKLine wideLine(&wide);
    ASSERT_TRUE(wideLine.ValueRange(0, 0, &low, &high));
    EXPECT_EQ(low, 0);
    EXPECT_NEAR(high, 101, 1e-9);
    // Bar 1 does not exist in this one-bar series, and the call fails instead of shortening the
    // range.
    EXPECT_FALSE(wideLine.ValueRange(0, 1, &low, &high));
}

TEST(IndicatorTable, MacdRangeOfAZeroLineIsMinusOneHundredthToFourHundredths) {
    CKData flat = flatSeries(60);
    CMACD macd(&flat);
    double low = 0, high = 0;
    // Bars 30 to 59 all lie past the first MACD value at bar 25. Every line the range covers is 0,
    // yet it keeps a height of 0.05.
    ASSERT_TRUE(macd.ValueRange(30, 59, &low, &high));
    EXPECT_DOUBLE_EQ(low, -0.01);
    EXPECT_DOUBLE_EQ(high, 0.04);
}

TEST(IndicatorTable, CrAveragesOfABarWithoutItsOwnCrUseTheBarsBefore) {
    // Rising bars give a CR; the last bar opens, closes and stays at the previous mean, so it
    // has a down-sum of 0 over a one-bar window.
    std::vector<Bar> b;
    for (int i = 0; i < 10; ++i)
        b.push_back(Bar{10.0f + i, 12.0f + i, 9.0f + i, 11.0f + i, 1, 0});
    // Bar 9 has the mean 78 / 4 = 19.5. The next bar's low equals it, so nothing lies below the
    // mean and the CR divisor is 0.
    const float mid = (b[9].open + b[9].high + b[9].low + b[9].close) / 4;
    b.push_back(Bar{mid, mid + 1, mid, mid + 1, 1, 0});
    CKData k = makeSeries(b);
    CCR cr(&k);
    // With a longer window the earlier bars would add to the down-sum and the last bar would get a
    // CR after all.
    cr.days = 1;
    cr.maDays1 = cr.maDays2 = cr.maDays3 = cr.maDays4 = 2;
    // Preset to -1 so that the 0 expected in the first slot must have been written by the call.
    double v[5] = {-1, -1, -1, -1, -1};
    ASSERT_TRUE(cr.Compute5(&v[0], &v[1], &v[2], &v[3], &v[4], 10, 0));
    EXPECT_EQ(v[0], 0);
    double own = 0;
    EXPECT_FALSE(cr.Compute1(&own, 10, 0));
    // The cache must mark the bar as having no value too, or the placeholder 0 could later be read
    // as a real CR.
    EXPECT_FALSE(cr.CachedValue(1, 10, &own));
    int reason = 0;
    EXPECT_EQ(cr.SignalAt(10, &reason), 0); // no false oversold buy from a missing CR
}

TEST(IndicatorTable, ComputeNothingForMikeDjAndCw) {
    CKData flat = flatSeries(30);
    CMIKE mike(&flat);
    CDJ dj(&flat);
    CCW cw(&flat);
    double low = 0, high = 0;
    for (CTechnique *t : std::initializer_list<CTechnique *>{&mike, &dj, &cw}) {
        EXPECT_EQ(t->ValueRange(0, 29, &low, &high), 0);
        // The reason pointer may be null when the caller wants only the signal.
        EXPECT_EQ(t->SignalAt(20, nullptr), 0);
    }
    // DJ is parameterised by two texts, and without them its parameters count as out of range.
    EXPECT_EQ(dj.ParamsInRange(), 0);
    dj.text1 = u"A";
    dj.text2 = u"B";
    EXPECT_EQ(dj.ParamsInRange(), 1);
}

TEST(IndicatorTable, OutOfBoundParametersAreReplacedBeforeComputing) {
    CKData k = closeSeries({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25});
    CMA ma(&k);
    // An empty list is out of range, so the first computation puts the three default lengths back.
    technique::setDaysList(ma.daysList, {});
    double v = 0;
    EXPECT_TRUE(ma.ComputeForDays(&v, 10, 5, 0));
    EXPECT_EQ(ma.daysList.GetSize(), 3);
    CKST kst(&k);
    technique::setDaysList(kst.daysList, {});
    // Bar 24 is the last of the 25 bars and also the first with a KST under the default lengths,
    // so the series cannot be shorter.
    EXPECT_TRUE(kst.Compute1(&v, 24, 0));
    EXPECT_EQ(kst.daysList.GetSize(), 4);
    CDMI dmi(&k);
    dmi.days = 5000;
    // All four outputs may share one variable because only the return value matters here.
    EXPECT_TRUE(dmi.Compute4(&v, &v, &v, &v, 20, 0));
    EXPECT_EQ(dmi.days, 7);
    CR r(&k);
    r.days = -3;
    // With the default of 20 days restored, bar 19 is the first bar that can have a value.
    EXPECT_TRUE(r.Compute1(&v, 19, 0));
    EXPECT_EQ(r.days, 20);
}
