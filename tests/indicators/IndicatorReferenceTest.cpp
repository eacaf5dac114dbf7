// Textbook indicators against the values an independent indicator library gives for the same
// bars (tests/indicators/data/reference.csv, made by tools/indicator-reference/generate.js).
#include <gtest/gtest.h>

#include "IndicatorTestSupport.h"
#include "Quorvex/series/OscillatorTechniques.h"
#include "Quorvex/series/PriceTechniques.h"
#include "Quorvex/series/SwingTechniques.h"
#include "Quorvex/series/VolumeTechniques.h"

using namespace indicator_test;

namespace {

const Reference &reference() {
    static const Reference ref = loadReference();
    return ref;
}

CKData *series() {
    return const_cast<CKData *>(&reference().series);
}

const std::vector<std::optional<double>> &column(const char *name) {
    return reference().columns.at(name);
}

// The library seeds its averages differently; past this bar the seeds no longer show.
constexpr int kWarmedUp = 300;

} // namespace

TEST(IndicatorReference, ReferenceFileHasEveryBar) {
    EXPECT_EQ(series()->GetSize(), 600);
    EXPECT_EQ(column("ema10").size(), 600u);
}

TEST(IndicatorReference, ExponentialMaMatchesAfterWarmUp) {
    for (int days : {10, 20}) {
        CMA ma(series());
        ma.maType = MA_EXPONENTIAL;
        const auto &expected = column(days == 10 ? "ema10" : "ema20");
        for (int i = kWarmedUp; i < series()->GetSize(); ++i) {
            double v = 0;
            ASSERT_TRUE(ma.ComputeForDays(&v, i, days, 0));
            ASSERT_TRUE(expected[static_cast<size_t>(i)]);
            EXPECT_NEAR(v, *expected[static_cast<size_t>(i)], 1e-6) << days << " at " << i;
        }
    }
}

TEST(IndicatorReference, MacdForwardPassMatchesAfterWarmUp) {
    CMACD macd(series());
    ASSERT_TRUE(macd.FillCacheRange(0, -1, 0));
    const auto &dif = column("macd_dif");
    const auto &dea = column("macd_dea");
    for (int i = kWarmedUp; i < series()->GetSize(); ++i) {
        double v[4] = {};
        ASSERT_TRUE(macd.Compute4(&v[0], &v[1], &v[2], &v[3], i, 0));
        EXPECT_NEAR(v[2], *dif[static_cast<size_t>(i)], 1e-6) << i;
        EXPECT_NEAR(v[3], *dea[static_cast<size_t>(i)], 1e-6) << i;
    }
}

TEST(IndicatorReference, MacdFreshComputationIsWithinItsTruncationTolerance) {
    // A fresh computation starts where the seed's weight drops below 0.001, so DIF and DEA may
    // differ by about a thousandth of the price's distance from its long average.
    const auto &dif = column("macd_dif");
    const auto &dea = column("macd_dea");
    for (int i = kWarmedUp; i < series()->GetSize(); i += 7) {
        CMACD macd(series());
        double v[4] = {};
        ASSERT_TRUE(macd.Compute4(&v[0], &v[1], &v[2], &v[3], i, 0));
        EXPECT_NEAR(v[2], *dif[static_cast<size_t>(i)], 0.02) << i;
        EXPECT_NEAR(v[3], *dea[static_cast<size_t>(i)], 0.02) << i;
    }
}

TEST(IndicatorReference, BollingerBandsUseTheStandardDeviation) {
    CBOLL boll(series());
    const auto &mid = column("boll_mid");
    const auto &up = column("boll_up");
    const auto &low = column("boll_low");
    for (int i = 0; i < series()->GetSize(); ++i) {
        double m = 0, u = 0, l = 0;
        const bool has = boll.Compute3(&m, &u, &l, i, 0);
        ASSERT_EQ(has, mid[static_cast<size_t>(i)].has_value()) << i;
        if (!has)
            continue;
        EXPECT_NEAR(m, *mid[static_cast<size_t>(i)], 1e-7) << i;
        EXPECT_NEAR(u, *up[static_cast<size_t>(i)], 1e-7) << i;
        EXPECT_NEAR(l, *low[static_cast<size_t>(i)], 1e-7) << i;
    }
}

TEST(IndicatorReference, CciOfTheWeightedPrice) {
    CCCI cci(series());
    const auto &expected = column("cci14");
    int compared = 0;
    for (int i = 0; i < series()->GetSize(); ++i) {
        double v = 0;
        const bool has = cci.Compute1(&v, i, 0);
        const auto &e = expected[static_cast<size_t>(i)];
        ASSERT_EQ(has, e.has_value()) << i;
        if (has) {
            EXPECT_NEAR(v, *e, 1e-6 * std::max(1.0, std::fabs(*e))) << i;
            ++compared;
        }
    }
    EXPECT_GT(compared, 500);
}

TEST(IndicatorReference, WilliamsRWithTheFlatWindowRule) {
    CR r(series());
    const auto &expected = column("wr20");
    int flatWindows = 0;
    for (int i = 19; i < series()->GetSize(); ++i) {
        double v = 0;
        ASSERT_TRUE(r.Compute1(&v, i, 0)) << i;
        const auto &e = expected[static_cast<size_t>(i)];
        if (e) {
            EXPECT_NEAR(v, *e, 1e-7) << i;
        } else {
            EXPECT_EQ(v, 100.0) << i; // a window without range reads 100
            ++flatWindows;
        }
    }
    EXPECT_GT(flatWindows, 5);
}

TEST(IndicatorReference, RocAndMomentumAsRatios) {
    CROC roc(series());
    CMTM mtm(series());
    const auto &expected = column("roc10");
    for (int i = 0; i < series()->GetSize(); ++i) {
        double r = 0, m = 0;
        const bool has = roc.Compute1(&r, i, 0);
        ASSERT_EQ(has, expected[static_cast<size_t>(i)].has_value()) << i;
        ASSERT_EQ(mtm.Compute1(&m, i, 0), has) << i;
        if (!has)
            continue;
        EXPECT_NEAR(r, *expected[static_cast<size_t>(i)], 1e-9) << i;
        EXPECT_NEAR(m, *expected[static_cast<size_t>(i)] + 100, 1e-9) << i;
    }
}

TEST(IndicatorReference, ObvFromTheFirstBarsVolume) {
    // The library starts its OBV at 0 on bar 1; the program starts at bar 0's volume.
    COBV obv(series());
    const auto &expected = column("obv");
    const double start = series()->ElementAt(0).volume;
    for (int i = 1; i < series()->GetSize(); ++i) {
        double v = 0;
        ASSERT_TRUE(obv.Compute1(&v, i, 0)) << i;
        ASSERT_TRUE(expected[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(v - start, *expected[static_cast<size_t>(i)]) << i;
    }
}

TEST(IndicatorReference, MoneyFlowIndexOverFourteenBars) {
    // An unchanged typical price adds to neither flow here, while the library counts it as
    // falling, so windows holding one are skipped.
    CMFI mfi(series());
    mfi.days = 14;
    const auto &expected = column("mfi14");
    auto typical = [](int j) {
        const tagKLINEDATA &b = series()->ElementAt(j);
        return (static_cast<double>(b.high) + b.low + b.close) / 3;
    };
    int compared = 0;
    for (int i = 0; i < series()->GetSize(); ++i) {
        const auto &e = expected[static_cast<size_t>(i)];
        bool unchanged = false;
        for (int j = std::max(1, i - mfi.days + 1); j <= i; ++j)
            unchanged = unchanged || typical(j) == typical(j - 1);
        if (!e || unchanged)
            continue;
        double v = 0;
        ASSERT_TRUE(mfi.Compute1(&v, i, 0)) << i;
        EXPECT_NEAR(v, *e, 0.005 + 1e-9) << i; // the library rounds to two decimals
        ++compared;
    }
    EXPECT_GT(compared, 500);
}

TEST(IndicatorReference, AccumulationDistributionIsTheWindowOfTheCumulativeLine) {
    // A/D sums the last `days` bars of the cumulative line's steps; bars without a range add
    // nothing here, while the library counts them in full, so windows holding one are skipped.
    CAD ad(series());
    const auto &cumulative = column("adl");
    int compared = 0;
    for (int i = ad.days; i < series()->GetSize(); ++i) {
        bool flat = false;
        for (int j = i - ad.days + 1; j <= i; ++j)
            flat = flat || !(series()->ElementAt(j).high - series()->ElementAt(j).low > 0.0001f);
        if (flat)
            continue;
        double v = 0;
        ASSERT_TRUE(ad.Compute1(&v, i, 0)) << i;
        const double window = *cumulative[static_cast<size_t>(i)] - *cumulative[static_cast<size_t>(i - ad.days)];
        EXPECT_NEAR(v, window, 1.0) << i; // the library rounds each step to a whole volume
        ++compared;
    }
    EXPECT_GT(compared, 400);
}
