// The parameter copy from the profile's set into a chart's set: every id brings its own fields,
// reports a change only when there was one, and a change drops the target's cached values.
#include <gtest/gtest.h>

#include <functional>

#include "IndicatorTestSupport.h"
#include "Quorvex/series/TechniqueParamCopy.h"
#include "Quorvex/series/TechniqueParamSet.h"

namespace {

// One row of the table. The change is made to the profile's set, and the check is asked of the
// chart's set before and after the copy, so both must speak of the same field.
struct Case {
    int id;
    // Changes one parameter of the member `id` of the set; empty for ids without parameters.
    std::function<void(CTechniqueParamSet &)> change;
    // Whether the member of `id` of the set carries that change.
    std::function<bool(const CTechniqueParamSet &)> carries;
};

// Every change stays within the parameter bounds, which a computation would otherwise replace by
// the defaults. The field changed is the one an indicator has of its own where it has one, so that a field list
// borrowed from a neighbour would miss it.
const std::vector<Case> &cases() {
    using S = CTechniqueParamSet;
    // Rows stand in order of id from 1 to 53. Ids 4, 25 and 47 leave both functions empty, and the
    // test does no more than the equal-sets check for them. A new id needs a row here, or the size
    // check at the start of the test fails.
    static const std::vector<Case> table = {
        {1,
         [](S &s) {
             // The check looks at the length and the last entry, so a copy that stops early or
             // leaves the old length is noticed.
             technique::setDaysList(s.ma.daysList, {7, 14, 21, 28, 35});
         },
         [](const S &s) { return s.ma.daysList.GetSize() == 5 && s.ma.daysList[4] == 35; }},
        {2, [](S &s) { s.bbi.days4 = 30; }, [](const S &s) { return s.bbi.days4 == 30; }},
        {3, [](S &s) { s.boll.lowerMultiplier = 2.5; }, [](const S &s) { return s.boll.lowerMultiplier == 2.5; }},
        {4, {}, {}},
        {5, [](S &s) { s.sar.step = 0.03; }, [](const S &s) { return s.sar.step == 0.03; }},
        {6, [](S &s) { s.dj.text2 = u"IF"; }, [](const S &s) { return s.dj.text2 == CSPWideString(u"IF"); }},
        {7, [](S &s) { s.cw.width = 2.5; }, [](const S &s) { return s.cw.width == 2.5; }},
        {8, [](S &s) { s.macd.deaDays = 5; }, [](const S &s) { return s.macd.deaDays == 5; }},
        {9, [](S &s) { s.mike.days = 20; }, [](const S &s) { return s.mike.days == 20; }},
        {10, [](S &s) { s.psy.days = 20; }, [](const S &s) { return s.psy.days == 20; }},
        {11, [](S &s) { technique::setDaysList(s.volume.daysList, {7}); },
         [](const S &s) { return s.volume.daysList.GetSize() == 1; }},
        {12, [](S &s) { s.nvi.days = 9; }, [](const S &s) { return s.nvi.days == 9; }},
        {13, [](S &s) { s.pvi.sellIntensity = -3; }, [](const S &s) { return s.pvi.sellIntensity == -3; }},
        {14, [](S &s) { s.vr.days = 9; }, [](const S &s) { return s.vr.days == 9; }},
        {15, [](S &s) { s.vroc.maDays = 3; }, [](const S &s) { return s.vroc.maDays == 3; }},
        {16, [](S &s) { s.obv.buyIntensity = 4; }, [](const S &s) { return s.obv.buyIntensity == 4; }},
        {17, [](S &s) { s.mobv.crossSellIntensity = -2; }, [](const S &s) { return s.mobv.crossSellIntensity == -2; }},
        {18, [](S &s) { s.mfi.days = 9; }, [](const S &s) { return s.mfi.days == 9; }},
        {19, [](S &s) { s.vmacd.strongSellIntensity = -9; },
         [](const S &s) { return s.vmacd.strongSellIntensity == -9; }},
        {20, [](S &s) { s.wvad.days = 9; }, [](const S &s) { return s.wvad.days == 9; }},
        {21, [](S &s) { s.emv.maDays = 4; }, [](const S &s) { return s.emv.maDays == 4; }},
        {22, [](S &s) { s.vrsi.strongBuyIntensity = 12; }, [](const S &s) { return s.vrsi.strongBuyIntensity == 12; }},
        {23, [](S &s) { s.nvrsi.strongSellIntensity = -12; },
         [](const S &s) { return s.nvrsi.strongSellIntensity == -12; }},
        {24, [](S &s) { s.ad.days = 9; }, [](const S &s) { return s.ad.days == 9; }},
        {25, {}, {}},
        {26, [](S &s) { s.kdj.jMode = 2; }, [](const S &s) { return s.kdj.jMode == 2; }},
        {27, [](S &s) { s.r.days = 9; }, [](const S &s) { return s.r.days == 9; }},
        {28, [](S &s) { technique::setDaysList(s.rsi.daysList, {3}); },
         [](const S &s) { return s.rsi.daysList.GetSize() == 1 && s.rsi.daysList[0] == 3; }},
        {29, [](S &s) { s.bias.days = 9; }, [](const S &s) { return s.bias.days == 9; }},
        {30, [](S &s) { s.mtm.maDays = 4; }, [](const S &s) { return s.mtm.maDays == 4; }},
        {31, [](S &s) { s.dmi.days = 9; }, [](const S &s) { return s.dmi.days == 9; }},
        {32, [](S &s) { s.roc.days = 9; }, [](const S &s) { return s.roc.days == 9; }},
        {33, [](S &s) { s.cci.factor = 0.02; }, [](const S &s) { return s.cci.factor == 0.02; }},
        {34, [](S &s) { s.cv.shiftDays = 4; }, [](const S &s) { return s.cv.shiftDays == 4; }},
        {35, [](S &s) { s.arbr.strongBuyIntensity = 11; }, [](const S &s) { return s.arbr.strongBuyIntensity == 11; }},
        {36, [](S &s) { s.cr.maDays4 = 50; }, [](const S &s) { return s.cr.maDays4 == 50; }},
        {37, [](S &s) { s.osc.days = 9; }, [](const S &s) { return s.osc.days == 9; }},
        {38, [](S &s) { s.uos.days3 = 30; }, [](const S &s) { return s.uos.days3 == 30; }},
        {39, [](S &s) { s.maosc.longDays = 20; }, [](const S &s) { return s.maosc.longDays == 20; }},
        {40, [](S &s) { s.bias36.sellIntensity = -4; }, [](const S &s) { return s.bias36.sellIntensity == -4; }},
        {41, [](S &s) { s.dpo.maDays = 4; }, [](const S &s) { return s.dpo.maDays == 4; }},
        {42,
         [](S &s) {
             // The second entry is checked along with the length, so copying just the size of the
             // list would not pass.
             technique::setDaysList(s.kst.daysList, {1, 2});
         },
         [](const S &s) { return s.kst.daysList.GetSize() == 2 && s.kst.daysList[1] == 2; }},
        {43, [](S &s) { s.rei.days = 9; }, [](const S &s) { return s.rei.days == 9; }},
        {44, [](S &s) { s.dmki.days = 9; }, [](const S &s) { return s.dmki.days == 9; }},
        {45, [](S &s) { s.pcnt.maDays = 4; }, [](const S &s) { return s.pcnt.maDays == 4; }},
        {46, [](S &s) { s.hlc.maDays = 4; }, [](const S &s) { return s.hlc.maDays == 4; }},
        {47, {}, {}},
        {48, [](S &s) { s.asi.days = 9; }, [](const S &s) { return s.asi.days == 9; }},
        {49, [](S &s) { s.atr.days = 9; }, [](const S &s) { return s.atr.days == 9; }},
        {50,
         [](S &s) {
             // Two entries also shorten the list, as the CYO defaults have four, so the copy has
             // to cut the chart's list and not merely overwrite its beginning.
             technique::setDaysList(s.cyo.daysList, {4, 8});
         },
         [](const S &s) { return s.cyo.daysList.GetSize() == 2 && s.cyo.daysList[1] == 8; }},
        {51, [](S &s) { s.dcyo.maDays = 4; }, [](const S &s) { return s.dcyo.maDays == 4; }},
        {52, [](S &s) { s.hsl.maDays = 4; }, [](const S &s) { return s.hsl.maDays == 4; }},
        {53, [](S &s) { s.dper.detrendDays = 8; }, [](const S &s) { return s.dper.detrendDays == 8; }},
    };
    // The reference stays valid for the rest of the program because the table is static; it is
    // built on the first call.
    return table;
}

TEST(TechniqueParamCopy, EveryIdBringsItsOwnFieldAndResetsTheCacheOnlyOnAChange) {
    // Ties the table to the catalogue: with one row per id, the number of rows equals the last id.
    ASSERT_EQ(cases().size(), static_cast<size_t>(technique::kLastId));
    CKData series = indicator_test::flatSeries(10);
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.id);
        // A new pair for each id, so both sets start with equal parameters and no earlier change
        // can be reported as this one's.
        CTechniqueParamSet profile, chart;
        // Storing into a cache fails without a series, so the chart's set needs one. The profile's
        // set gets none, which lets the check of GetKData below show that the copy leaves the
        // chart's series in place.
        chart.SetKData(&series);
        // Fetched once and used across the copies, so the checks also rely on the copy changing
        // this member in place.
        CTechnique *target = chart.GetTechnique(c.id);
        const double marker = 42;
        auto fillCache = [&] { ASSERT_TRUE(target->StoreToCache(3, &marker)); };

        // Equal sets: nothing changes and the cache stays.
        fillCache();
        EXPECT_FALSE(CopyTechniqueParams(chart, profile, c.id));
        EXPECT_TRUE(target->CachedValue(1, 3, nullptr));
        // Calling an empty std::function would throw, so ids without parameters leave here, after
        // the check that equal sets report no change.
        if (!c.change)
            continue;

        c.change(profile);
        // Guards the table itself: if a changed value happened to equal the default, the copy
        // would rightly report no change and the row would prove nothing.
        ASSERT_FALSE(c.carries(chart));
        EXPECT_TRUE(CopyTechniqueParams(chart, profile, c.id));
        EXPECT_TRUE(c.carries(chart));
        // The cached values were computed with the old parameters; kept, they would be served as
        // if they belonged to the new ones.
        EXPECT_FALSE(target->CachedValue(1, 3, nullptr)) << "a changed parameter must drop the cached values";
        // Dropping the cache must not detach the technique from its series, or the chart could
        // compute nothing after a change of parameters.
        EXPECT_EQ(target->GetKData(), &series);

        // Copied again: no change, the fresh cache stays.
        fillCache();
        // The sets are equal again after the first copy. A copy that reported a change each time
        // would throw away good values at every call.
        EXPECT_FALSE(CopyTechniqueParams(chart, profile, c.id));
        EXPECT_TRUE(target->CachedValue(1, 3, nullptr));
    }
}

// Takes the chart's list from six entries to one and then from one to three. Neither set has a
// series, so the copy has to work without one.
TEST(TechniqueParamCopy, ADaysListTakesTheSourceLengthBothWays) {
    CTechniqueParamSet profile, chart;
    technique::setDaysList(chart.ma.daysList, {1, 2, 3, 4, 5, 6});
    technique::setDaysList(profile.ma.daysList, {9});
    EXPECT_TRUE(CopyTechniqueParams(chart, profile, 1));
    ASSERT_EQ(chart.ma.daysList.GetSize(), 1);
    EXPECT_EQ(chart.ma.daysList[0], 9u);

    // The first entry, 9, is already the same on both sides, so the change shows in the length and
    // the added entries. A comparison over the shorter length alone would miss it.
    technique::setDaysList(profile.ma.daysList, {9, 10, 11});
    EXPECT_TRUE(CopyTechniqueParams(chart, profile, 1));
    ASSERT_EQ(chart.ma.daysList.GetSize(), 3);
    EXPECT_EQ(chart.ma.daysList[2], 11u);
}

TEST(TechniqueParamCopy, IdsOutsideTheCatalogueChangeNothing) {
    CTechniqueParamSet profile, chart;
    // 54 is the first id past the last row of the table, and 0 lies just before the first one.
    for (int id : {0, -1, 54, 1000})
        EXPECT_FALSE(CopyTechniqueParams(chart, profile, id));
}

} // namespace
