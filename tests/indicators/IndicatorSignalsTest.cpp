// Buy and sell signals of the price-pane indicators and oscillators, with their reasons.
#include <gtest/gtest.h>

#include "IndicatorTestSupport.h"
#include "Quorvex/series/OscillatorTechniques.h"
#include "Quorvex/series/PriceTechniques.h"
#include "Quorvex/series/SwingTechniques.h"
#include "Quorvex/series/TechniqueRoutines.h"

using namespace indicator_test;

namespace {

// Closes from 100 that rise (+1) or fall (-1) bar by bar as `moves` says ('u' or 'd').
CKData moveSeries(const std::string &moves) {
    // The start value 100 becomes bar 0, so move n produces bar n and a string of 21 moves ends at
    // bar 21.
    std::vector<float> closes{100};
    for (char m : moves)
        closes.push_back(closes.back() + (m == 'u' ? 1.0f : -1.0f));
    return closeSeries(closes);
}

} // namespace

TEST(IndicatorSignals, PsyBuysOnlyWhenLowAndNotFalling) {
    struct Case {
        std::string moves; // 21 moves: bars 1..21
        int expected;
    };
    // The first two cases both end at 25 and differ only in the value before, which shows that a
    // low PSY alone is not enough for a buy.
    const Case cases[] = {
        {"d"
         "uuuu"
         "ddddddddddddddd"
         "u",
         10}, // 20 then 25
        {"u"
         "uuuuu"
         "dddddddddddddd"
         "d",
         0}, // 30 then 25
        {"d"
         "uuuuuuuuuuuuuuu"
         "dddd"
         "d",
         -10}, // 75 then 75: high and not rising
    };
    for (const Case &c : cases) {
        CKData k = moveSeries(c.moves);
        CPSY psy(&k);
        // With 20 days, bar 21 counts the rises among moves 2 to 21 and bar 20 those among moves 1
        // to 20. In the first case that is 4 of 20, then 5 of 20, so PSY goes from 20 to 25.
        psy.days = 20;
        int reason = 0;
        EXPECT_EQ(psy.SignalAt(21, &reason), c.expected) << c.moves;
        if (c.expected > 0) {
            EXPECT_EQ(reason, REASON_OVERSOLD);
        }
        if (c.expected < 0) {
            EXPECT_EQ(reason, REASON_OVERBOUGHT);
        }
    }
}

TEST(IndicatorSignals, BollingerBandBreaks) {
    // The break bar is index 20, so its 20-bar window holds nineteen closes of 50 and one of 40.
    // The mean is 49.5 and the deviation about 2.18, which puts the lower band near 45.1, well
    // above the close of 40.
    std::vector<float> closes(20, 50.0f);
    closes.push_back(40.0f);
    CKData below = closeSeries(closes);
    CBOLL boll(&below);
    int reason = 0;
    EXPECT_EQ(boll.SignalAt(20, &reason), 10);
    EXPECT_EQ(reason, REASON_BELOW_LOWER_BAND);
    closes.back() = 60.0f;
    CKData above = closeSeries(closes);
    CBOLL boll2(&above);
    EXPECT_EQ(boll2.SignalAt(20, &reason), -10);
    EXPECT_EQ(reason, REASON_ABOVE_UPPER_BAND);
    // At bar 19 the window is still flat and both bands lie on the price. Touching a band must not
    // count as breaking it.
    EXPECT_EQ(boll2.SignalAt(19, &reason), 0);
}

TEST(IndicatorSignals, BiasAndRsiZones) {
    std::vector<float> closes(12, 100.0f);
    // The ten-bar mean at bar 12 is (9 * 100 + 80) / 10 = 98, so the close lies about 18 percent
    // below it.
    closes.push_back(80.0f);
    CKData k = closeSeries(closes);
    CBIAS bias(&k);
    int reason = 0;
    EXPECT_EQ(bias.SignalAt(12, &reason), 10);
    EXPECT_EQ(reason, REASON_OVERSOLD);
    CKData falling = moveSeries("uddddddddddddddddddddd");
    CRSI rsi(&falling);
    EXPECT_EQ(rsi.SignalAt(21, &reason), 10);
    EXPECT_EQ(reason, REASON_OVERSOLD);
}

TEST(IndicatorSignals, CvTroughBelowZeroBuys) {
    // Bar ranges shrink, then widen again: CV dips and turns back up while still below 0.
    std::vector<Bar> bars;
    const float ranges[] = {10, 10, 10, 10, 8, 6, 4, 3, 5};
    for (float r : ranges)
        bars.push_back(Bar{100, 100 + r / 2, 100 - r / 2, 100, 1, 0});
    CKData k = makeSeries(bars);
    CCV cv(&k);
    // The mean range of two bars is compared with the one two bars earlier. Bar 6 gives 5 against
    // 9 (-44), bar 7 gives 3.5 against 7 (-50) and bar 8 gives 4 against 5 (-20), so the trough is
    // at bar 7 and the turn shows at bar 8.
    cv.days = 2;
    cv.shiftDays = 3;
    int reason = 0;
    EXPECT_EQ(cv.SignalAt(8, &reason), 10);
    EXPECT_EQ(reason, REASON_OVERSOLD);
}

TEST(IndicatorSignals, SarTurnSellsAndItsIntensityDecaysOnTheNextBars) {
    CKData k = moveSeries("uuuuuuuuuuddddd");
    for (int i = 11; i < k.GetSize(); ++i) // sharper falls so the price cuts through the SAR
        k[i].low -= 3;
    CSAR sar(&k);
    int turnBar = -1;
    // The scan starts at the first bar that has a SAR and stops at the first signal of either
    // direction. The reason check then makes a buy fail the test.
    for (int i = 3; i < k.GetSize() && turnBar < 0; ++i) {
        int reason = 0;
        if (sar.SignalAt(i, &reason) != 0) {
            EXPECT_EQ(reason, REASON_DOWN_TREND);
            turnBar = i;
        }
    }
    ASSERT_GT(turnBar, 0);
    // The scan has left state in the object, so it is cleared before the intensity is followed
    // from the turn bar.
    sar.ResetState();
    EXPECT_EQ(sar.IntensityAt(turnBar, nullptr, 0), -10);
    // The next bar's own test recomputes the SAR but keeps what IntensityAt remembers.
    const int next = sar.IntensityAt(turnBar + 1, nullptr, 0);
    // The intensity fades one step toward zero per bar, from -10 to -9. This holds only because
    // the turn bar was asked first on the same object.
    EXPECT_EQ(next, -9);
}

TEST(IndicatorSignals, KdjGoldenCrossFiresOnlyInTheLowZone) {
    Reference ref = loadReference();
    CKDJ kdj(&ref.series);
    int buys = 0, sells = 0;
    // Starts at 1 because a cross needs K and D of the bar before. Each signal found is checked
    // against freshly requested lines, but a cross that gave no signal would go unnoticed here.
    for (int i = 1; i < ref.series.GetSize(); ++i) {
        int reason = 0;
        const SignalIntensity s = kdj.SignalAt(i, &reason);
        if (s == 0)
            continue;
        double k0, d0, j0, k1, d1, j1;
        ASSERT_TRUE(kdj.Compute3(&k0, &d0, &j0, i - 1, 0));
        ASSERT_TRUE(kdj.Compute3(&k1, &d1, &j1, i, 0));
        if (s > 0) {
            ++buys;
            EXPECT_EQ(reason, REASON_GOLDEN_CROSS);
            EXPECT_TRUE(k1 < 25 && d1 < 25 && k0 <= d0 && k1 > d1) << i;
        } else {
            ++sells;
            EXPECT_EQ(reason, REASON_DEAD_CROSS);
            EXPECT_TRUE(k1 > 75 && d1 > 75 && k0 >= d0 && k1 < d1) << i;
        }
    }
    // Without this the test would pass on a series that never signals.
    EXPECT_GT(buys + sells, 0);
}

TEST(IndicatorSignals, ZoneCrossIndicatorsNeedTheirWarmUp) {
    Reference ref = loadReference();
    COSC osc(&ref.series);
    CMACD macd(&ref.series);
    int reason = 0;
    // OSC has values from bar 9 and MACD from bar 25, so these much later limits belong to the
    // signal's own history and not to the line.
    for (int i = 0; i < 136; ++i)
        EXPECT_EQ(osc.SignalAt(i, &reason), 0) << i;
    for (int i = 0; i < 146; ++i)
        EXPECT_EQ(macd.SignalAt(i, &reason), 0) << i;
}
