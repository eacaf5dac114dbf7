// The professional engine's price pane through the recording device context: the order of the
// overlays around the bars, the title, and the price range with the user's parameters.
#include <gtest/gtest.h>

#include <algorithm>

#include "Quorvex/charts/ChartPrimitives.h"
#include "Quorvex/charts/PriceOverlays.h"
#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueParamCopy.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/charts/StockGraphTestSupport.h"

using charttest::EngineSetup;
using charttest::role;
using platform::ui::DrawCall;
using platform::ui::RecordingDC;

namespace {

void setMainChartList(std::vector<uint32_t> ids) {
    CStProfile &profile = GetStProfile();
    profile.GetMainChartTechs(); // the defaults are given once, before the list is set
    stprofile::setList(profile.mainChartTechs, ids);
}

class PricePane : public testing::Test {
protected:
    void SetUp() override {
        charttest::installDistinctScheme();
        charttest::setSubChartList({11});
        CTechniqueParamSet defaults;
        for (int id = 1; id <= 7; ++id)
            CopyTechniqueParams(GetStProfile().paramSet, defaults, id);
    }
    void TearDown() override {
        GetOverlayProduct().GetKData(KTYPE_MIN1).Clear();
        setMainChartList({});
    }
};

// Index of the first call that draws in `colour` (a line's pen, a fill or a text), or -1.
int firstIn(const std::vector<DrawCall> &calls, platform::ui::COLORREF colour) {
    for (size_t i = 0; i < calls.size(); ++i) {
        const DrawCall &c = calls[i];
        const bool line = c.kind == DrawCall::Line && c.pen.colour == colour;
        const bool fill = (c.kind == DrawCall::Fill || c.kind == DrawCall::Frame) && c.colour == colour;
        const bool polygon = c.kind == DrawCall::Rectangle && c.pen.colour == colour;
        if (line || fill || polygon)
            return static_cast<int>(i);
    }
    return -1;
}

TEST_F(PricePane, DjGoesUnderTheBarsMaOverThemAndTheTitleIsTheFirstListed) {
    EngineSetup<CStockGraph> setup(40);
    // The overlay product has bars on the chart's dates.
    CKData &overlay = GetOverlayProduct().GetKData(KTYPE_MIN1);
    for (int i = 0; i < 40; ++i)
        overlay.Add(charttest::keyedBar(static_cast<uint32_t>(i + 1), 50.0f - i));
    setMainChartList({TECH_MA, TECH_DJ});
    RecordingDC dc;
    setup.graph.DrawMainPane(&dc);

    const int dj = firstIn(dc.Calls(), role(23));
    const int bars = firstIn(dc.Calls(), role(COLOR_ROLE_RISING));
    const int ma = firstIn(dc.Calls(), GetLineColor(0));
    ASSERT_GE(dj, 0);
    ASSERT_GE(bars, 0);
    ASSERT_GE(ma, 0);
    EXPECT_LT(dj, bars);
    EXPECT_LT(bars, ma);
    // The title strip names MA and not DJ.
    const std::vector<QString> texts = charttest::TextsOf(dc);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.startsWith("MA"); }));
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.startsWith("DJ"); }));
}

TEST_F(PricePane, DjAndCwLeaveTheBarsOwnRange) {
    EngineSetup<CStockGraph> setup(40);
    const tagCHARTGEOMETRY &g = setup.graph.Geometry();
    double barLo = 0, barHi = 0;
    setMainChartList({});
    ASSERT_TRUE(setup.graph.GetMainValueRange(g.firstVisible, g.lastVisible, &barLo, &barHi));
    setMainChartList({TECH_DJ, TECH_CW});
    double lo = 0, hi = 0;
    ASSERT_TRUE(setup.graph.GetMainValueRange(g.firstVisible, g.lastVisible, &lo, &hi));
    EXPECT_EQ(lo, barLo);
    EXPECT_EQ(hi, barHi);
    EXPECT_FALSE(setup.graph.GetMainValueRange(-1, g.lastVisible, &lo, &hi));
}

TEST_F(PricePane, TheRangeFollowsTheUsersMaDays) {
    // Prices rise by 1 a bar: a long average lies far below the visible bars' lows.
    EngineSetup<CStockGraph> setup(200);
    setup.graph.SetVisibleRange(150, 199, 199);
    setMainChartList({TECH_MA});
    technique::setDaysList(GetStProfile().paramSet.ma.daysList, {100});
    double lo = 0, hi = 0;
    ASSERT_TRUE(setup.graph.GetMainValueRange(150, 199, &lo, &hi));
    // The average of the 100 bars up to bar 150 is 100 + 101: below the lowest visible bar.
    EXPECT_LE(lo, 201.5);
    EXPECT_EQ(setup.graph.GetTechniques().ma.daysList.GetSize(), 1);

    // A short average afterwards: the engine computes afresh, as a new object does.
    technique::setDaysList(GetStProfile().paramSet.ma.daysList, {3});
    ASSERT_TRUE(setup.graph.GetMainValueRange(150, 199, &lo, &hi));
    CMA fresh(&setup.graph.GetKData());
    fresh.CopyParams(GetStProfile().paramSet.ma);
    double freshLo = 0, freshHi = 0;
    ASSERT_TRUE(fresh.ValueRange(150, 199, &freshLo, &freshHi));
    EXPECT_EQ(lo, std::min(freshLo, 250.0));
    EXPECT_GT(lo, 240.0);
}

TEST_F(PricePane, WithoutARangeThePaneIsOnlyFilledAndOutlined) {
    EngineSetup<CStockGraph> setup(0);
    setMainChartList({TECH_MA});
    RecordingDC dc;
    setup.graph.DrawMainPane(&dc);
    ASSERT_EQ(dc.Calls().size(), 2u);
    EXPECT_EQ(dc.Calls()[0].colour, role(15));
    EXPECT_EQ(dc.Calls()[1].colour, role(16));
}

TEST_F(PricePane, TheInfoLineAggregatesTheSelectionAndFallsBackToTheCursorBar) {
    EngineSetup<CStockGraph> setup(20);
    CKData &k = setup.graph.GetStock().GetKData(KTYPE_MIN1);
    for (int i : {3, 5, 9}) {
        k[i].open = 10.0f * i;
        k[i].close = 10.0f * i + 1;
        k[i].high = 500.0f - i;
        k[i].low = 50.0f + i;
        k[i].volume = 100.0f * i;
    }
    setup.graph.SetVisibleRange(0, 19, 12);
    for (int i : {5, 3, 9})
        setup.graph.AddToSelection(i);
    CStockGraph::InfoLineData v;
    ASSERT_TRUE(setup.graph.InfoLineValues(&v));
    EXPECT_EQ(v.key, k[3].key);
    EXPECT_EQ(v.open, 30.0);
    EXPECT_EQ(v.close, 91.0);
    EXPECT_EQ(v.high, 497.0);
    EXPECT_EQ(v.low, 53.0);
    EXPECT_EQ(v.volume, 1700.0);

    RecordingDC dc;
    setup.graph.DrawInfoLine(&dc);
    const std::vector<QString> texts = charttest::TextsOf(dc);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[1], QStringLiteral("开盘=30.00"));
    EXPECT_EQ(texts[4], QStringLiteral("收盘=91.00"));
    EXPECT_EQ(texts[5], QStringLiteral("成交量=1700"));
    EXPECT_EQ(dc.CallsOf(DrawCall::Text)[0].textColour, role(25));

    // Fewer bars (another product's series): the selection's first entry is no bar any more.
    k.SetSize(8);
    setup.graph.PrepareData();
    setup.graph.SetVisibleRange(0, 7, 6);
    ASSERT_TRUE(setup.graph.InfoLineValues(&v));
    EXPECT_EQ(v.key, k[6].key);
}

} // namespace
