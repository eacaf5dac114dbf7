// The indicator catalogue's names and the parameter set that holds one object per indicator.
#include <gtest/gtest.h>

#include "IndicatorTestSupport.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "Quorvex/series/TechniqueParamSet.h"

using namespace indicator_test;

TEST(TechniqueCatalogue, NamesByIdAndEmptyOutsideTheCatalogue) {
    struct Case {
        int id;
        std::u16string shortName;
        std::u16string fullName;
    };
    // A full name is the long name, which brings its own brackets, followed by the short name in
    // brackets. Outside the catalogue both parts are empty and only "()" remains. The ids 0 and 54
    // lie just past either end.
    const Case cases[] = {
        {1, u"MA", u"(移动平均线)(MA)"},
        {25, u"CI", u"(累积指数)(CI)"},
        {33, u"CCI", u"(顺势通道指标)(CCI)"},
        {40, u"3-6BIAS", u"(3减6日乖离)(3-6BIAS)"},
        {52, u"HSL", u"(相对换手率)(HSL)"},
        {53, u"DPER", u"(去势百分比指标)(DPER)"},
        {0, u"", u"()"},
        {54, u"", u"()"},
        {-1, u"", u"()"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TechniqueShortName(c.id), c.shortName) << c.id;
        EXPECT_EQ(TechniqueFullName(c.id), c.fullName) << c.id;
    }
    EXPECT_EQ(TechniqueLongName(0), u"");
    EXPECT_EQ(TechniqueLongName(27), u"(威廉指标)");
}

TEST(TechniqueCatalogue, EveryIdHasDistinctNames) {
    for (int a = technique::kFirstId; a <= technique::kLastId; ++a) {
        EXPECT_FALSE(TechniqueShortName(a).empty());
        // Starting after a compares each pair once and never an id with itself.
        for (int b = a + 1; b <= technique::kLastId; ++b)
            EXPECT_NE(TechniqueShortName(a), TechniqueShortName(b));
    }
}

TEST(TechniqueParamSet, MembersStartWithTheirDefaults) {
    CTechniqueParamSet set;
    EXPECT_EQ(set.GetTechnique(0), nullptr);
    EXPECT_EQ(set.GetTechnique(54), nullptr);
    // These checks tie ids to named members. The loop below would not notice two members that had
    // changed places.
    EXPECT_EQ(set.GetTechnique(TECH_MA), &set.ma);
    EXPECT_EQ(set.GetTechnique(TECH_CCI), &set.cci);
    EXPECT_EQ(set.GetTechnique(TECH_CR), &set.cr);
    EXPECT_EQ(set.GetTechnique(TECH_R), &set.r);
    EXPECT_EQ(set.GetTechnique(TECH_CI), &set.ci);
    EXPECT_EQ(set.GetTechnique(TECH_VMACD), &set.vmacd);
    EXPECT_EQ(set.GetTechnique(TECH_DPER), &set.dper);
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id) {
        CTechnique *t = set.GetTechnique(id);
        ASSERT_NE(t, nullptr) << id;
        // Two ids must not share an object, or changing the parameters of one indicator would
        // change the other.
        for (int other = technique::kFirstId; other < id; ++other)
            ASSERT_NE(set.GetTechnique(other), t) << id;
        EXPECT_EQ(t->GetKData(), nullptr) << id;
        // DJ has no defaults for its texts and stays out of range until the user sets them.
        EXPECT_EQ(t->ParamsInRange(), id == TECH_DJ ? 0 : 1) << id;
    }
    EXPECT_EQ(set.kdj.days, 9);
    EXPECT_EQ(set.macd.longDays, 26);
    EXPECT_EQ(set.rsi.daysList.GetSize(), 2);
}

TEST(TechniqueParamSet, SetKDataAttachesAndEmptiesEveryCache) {
    // Both series are declared before the set that points to them, so they are destroyed after it.
    CKData k = closeSeries(std::vector<float>(200, 10.0f));
    std::vector<float> closes;
    // Overlapping cycles of 7 and 3 bars keep the prices moving, which gives the caches and
    // intensities something to hold before the switch.
    for (int i = 0; i < 200; ++i)
        closes.push_back(50 + (i % 7) * 1.5f + (i % 3));
    CKData moving = closeSeries(closes);
    CTechniqueParamSet set;
    set.SetKData(&moving);
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id) {
        CTechnique *t = set.GetTechnique(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(t->GetKData(), &moving);
        t->FillCacheRange(0, -1, 0);
        t->IntensityAt(150, nullptr, 1);
    }
    // Shows that something was cached, as the zero lengths checked below would otherwise prove
    // nothing.
    EXPECT_GT(set.dmi.CacheLength(), 0);
    // Cached values and the remembered intensity belong to bars of the old series, so attaching
    // another one has to drop them all. An empty cache has first index -1.
    set.SetKData(&k);
    for (int id = technique::kFirstId; id <= technique::kLastId; ++id) {
        CTechnique *t = set.GetTechnique(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(t->GetKData(), &k);
        EXPECT_EQ(t->CacheLength(), 0) << id;
        EXPECT_EQ(t->CacheFirstIndex(), -1) << id;
        EXPECT_EQ(t->LastIntensity(), 0) << id;
        EXPECT_EQ(t->LastReason(), REASON_NONE) << id;
    }
}

TEST(TechniqueParamSet, LoadAllDefaultsRestoresChangedParameters) {
    CTechniqueParamSet set;
    // Covers a number set to 0, a number merely changed and a list emptied, so the reload is
    // tested on more than one kind of change.
    set.kdj.days = 0;
    set.macd.shortDays = 5;
    technique::setDaysList(set.ma.daysList, {});
    set.LoadAllDefaults();
    EXPECT_EQ(set.kdj.days, 9);
    EXPECT_EQ(set.macd.shortDays, 12);
    EXPECT_EQ(set.ma.daysList.GetSize(), 3);
}
