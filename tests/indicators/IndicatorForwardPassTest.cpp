// A forward pass over a range (each bar one step from the bar before) gives what a fresh
// computation of each bar gives; DMI survives random changes of its days under the sanitizers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "IndicatorTestSupport.h"
#include "Quorvex/series/CycleTechniques.h"
#include "Quorvex/series/OscillatorTechniques.h"
#include "Quorvex/series/PriceTechniques.h"
#include "Quorvex/series/RangeTechniques.h"
#include "Quorvex/series/SwingTechniques.h"
#include "Quorvex/series/TechniqueRoutines.h"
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

// Every line of the widest computing operation; the count of lines tells which one.
int computeLines(CTechnique &t, int lines, double *v, int i) {
    switch (lines) {
    case 1:
        return t.Compute1(&v[0], i, 0);
    case 2:
        return t.Compute2(&v[0], &v[1], i, 0);
    case 3:
        return t.Compute3(&v[0], &v[1], &v[2], i, 0);
    case 4:
        return t.Compute4(&v[0], &v[1], &v[2], &v[3], i, 0);
    default:
        return t.Compute5(&v[0], &v[1], &v[2], &v[3], &v[4], i, 0);
    }
}

struct PassCase {
    const char *name;
    Maker maker;
    int lines;
    // 0: exact. A fresh KDJ, MACD or DMI pass starts where the seed's weight in K (or the
    // averages) drops below 0.001; D carries about m times that weight after m steps, and J
    // three times the difference, hence the wider KDJ bound.
    double tolerance;
};

} // namespace

TEST(IndicatorForwardPass, EqualsFreshComputationAtEachBar) {
    const PassCase cases[] = {
        {"SAR", make<CSAR>(), 1, 0},        {"KDJ", make<CKDJ>(), 3, 1.0},
        {"MACD", make<CMACD>(), 4, 0.02},   {"DMI", make<CDMI>(), 4, 0.1},
        {"BBI", make<CBBI>(), 1, 0},        {"BOLL", make<CBOLL>(), 3, 0},
        {"P/V", make<CPV>(), 1, 0},         {"BIAS", make<CBIAS>(), 1, 0},
        {"MTM", make<CMTM>(), 2, 0},        {"ROC", make<CROC>(), 2, 0},
        {"CCI", make<CCCI>(), 2, 0},        {"CV", make<CCV>(), 1, 0},
        {"ARBR", make<CARBR>(), 2, 0},      {"CR", make<CCR>(), 5, 0},
        {"OSC", make<COSC>(), 2, 0},        {"UOS", make<CUOS>(), 2, 0},
        {"MAOSC", make<CMAOSC>(), 2, 0},    {"3-6BIAS", make<C36BIAS>(), 1, 0},
        {"DPO", make<CDPO>(), 2, 0},        {"KST", make<CKST>(), 2, 0},
        {"PSY", make<CPSY>(), 1, 0},        {"R", make<CR>(), 1, 0},
        {"NVI", make<CNVI>(), 2, 0},        {"PVI", make<CPVI>(), 2, 0},
        {"OBV", make<COBV>(), 1, 0},        {"MOBV", make<CMOBV>(), 3, 0},
        {"VMACD", make<CVMACD>(), 4, 10.0}, // volumes in thousands: the 0.001 seed weight shows
        {"VR", make<CVR>(), 1, 0},          {"VROC", make<CVROC>(), 2, 0},
        {"MFI", make<CMFI>(), 1, 0},        {"WVAD", make<CWVAD>(), 1, 0},
        {"EMV", make<CEMV>(), 2, 0},        {"VRSI", make<CVRSI>(), 1, 0},
        {"NVRSI", make<CNVRSI>(), 1, 0},    {"A/D", make<CAD>(), 1, 0},
        {"CI", make<CCI>(), 1, 0},          {"REI", make<CREI>(), 1, 0},
        {"DMKI", make<CDMKI>(), 1, 0},      {"PCNT", make<CPCNT>(), 2, 0},
        {"HLC", make<CHLC>(), 2, 0},        {"CDP", make<CCDP>(), 4, 0},
        {"ASI", make<CASI>(), 1, 0},        {"ATR", make<CATR>(), 1, 0},
        {"CYO", make<CCYO>(), 2, 0},        {"DCYO", make<CDCYO>(), 2, 0},
        {"DPER", make<CDPER>(), 2, 0},
    };
    for (const PassCase &c : cases) {
        auto walked = c.maker(series());
        // Fixed-range classes do not compute in ValueRange; walk them through the lines instead.
        LineRange1(walked.get(), 0, series()->GetSize() - 1, nullptr, nullptr);
        walked->FillCacheRange(0, -1, 0);
        for (int i = 0; i < series()->GetSize(); i += 3) {
            double a[5] = {}, b[5] = {};
            // After the reference series' flat run DMI has no DX for a while: the walk carries its
            // ADX across the gap while a fresh pass seeds it inside the gap, so skip that stretch.
            if (std::string(c.name) == "DMI" && i >= 300 && i < 420)
                continue;
            const int hasWalked = computeLines(*walked, c.lines, a, i);
            auto fresh = c.maker(series());
            const int hasFresh = computeLines(*fresh, c.lines, b, i);
            ASSERT_EQ(hasWalked, hasFresh) << c.name << " at " << i;
            // DMI's ADXR is left out: the two paths may differ there by design.
            const int compared = std::string(c.name) == "DMI" ? 3 : c.lines;
            for (int n = 0; n < compared && hasWalked; ++n) {
                if (c.tolerance == 0)
                    EXPECT_EQ(a[n], b[n]) << c.name << " line " << n + 1 << " at " << i;
                else
                    EXPECT_NEAR(a[n], b[n], c.tolerance) << c.name << " line " << n + 1 << " at " << i;
            }
        }
    }
}

TEST(IndicatorForwardPass, ExponentialMaStepEqualsFullComputation) {
    CMA walked(series()), fresh(series());
    walked.maType = fresh.maType = MA_EXPONENTIAL;
    double e = 0;
    bool started = false;
    for (int i = 0; i < series()->GetSize(); ++i) {
        if (!walked.ComputeForDays(&e, i, 12, started ? 1 : 0))
            continue;
        started = true;
        double f = 0;
        ASSERT_TRUE(fresh.ComputeForDays(&f, i, 12, 0));
        EXPECT_NEAR(e, f, 1e-9 * std::fabs(f)) << i;
    }
}

TEST(IndicatorForwardPass, DmiAdxrInAFullPassAndInAWalk) {
    CDMI full(series());
    double v[4] = {-1, -1, -1, -1};
    EXPECT_TRUE(full.Compute4(&v[0], &v[1], &v[2], &v[3], 13, 0));
    EXPECT_EQ(v[3], -1); // bar 6 had no DX: no ADXR, and none cached
    EXPECT_FALSE(full.CachedValue(4, 13, nullptr));
    EXPECT_TRUE(full.Compute4(&v[0], &v[1], &v[2], &v[3], 14, 0));
    EXPECT_NE(v[3], -1);

    CDMI walk(series());
    ASSERT_TRUE(walk.Compute4(&v[0], &v[1], &v[2], &v[3], 7, 0));
    for (int i = 8; i <= 20; ++i) {
        ASSERT_TRUE(walk.Compute4(&v[0], &v[1], &v[2], &v[3], i, 1));
        if (i < 14)
            EXPECT_EQ(v[3], 0) << i; // the walk shows 0 until its ring reaches bar i - 7
        else
            EXPECT_GT(v[3], 0) << i;
    }
}

TEST(IndicatorForwardPass, DmiSurvivesRandomChangesOfDays) {
    std::mt19937 rng(7);
    CDMI dmi(series());
    const int count = series()->GetSize();
    for (int round = 0; round < 300; ++round) {
        dmi.days = std::uniform_int_distribution<int>(-5, 60)(rng);
        if (rng() % 4 == 0)
            dmi.ResetState();
        const int first = std::uniform_int_distribution<int>(0, count - 1)(rng);
        const int last = std::min(count - 1, first + std::uniform_int_distribution<int>(0, 40)(rng));
        double low = 0, high = 0;
        dmi.ValueRange(first, last, &low, &high);
        double v[4] = {};
        for (int i = first; i <= last; ++i) {
            if (!dmi.Compute4(&v[0], &v[1], &v[2], &v[3], i, static_cast<int>(rng() % 2)))
                continue;
            for (double x : v) {
                ASSERT_TRUE(std::isfinite(x));
            }
        }
    }
}
