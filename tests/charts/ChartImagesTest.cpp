// Whole charts of both engines painted through their paint entry and compared with the expected
// images in expected/ (scripts/regenerate-chart-images.sh makes them). Texts are drawn as blocks
// of their cells, so the pictures do not depend on the fonts installed.
#include <gtest/gtest.h>

#include "Quorvex/series/StProfile.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/charts/StockGraphTestSupport.h"

using charttest::EngineSetup;

namespace {

// A minute key of 2024-01-dd hh:mm.
constexpr uint32_t minuteKey(uint32_t day, uint32_t hour, uint32_t minute) {
    return (2024 - 1990) * 100000000u + 1000000u + day * 10000u + hour * 100u + minute;
}

// 120 one-minute bars, the last 40 on the next trading day, swinging up and down.
template <class Graph> void addBars(Graph &graph) {
    CKData &k = graph.GetStock().GetKData(KTYPE_MIN1);
    for (int i = 0; i < 120; ++i) {
        const int m = i < 80 ? 14 * 60 + 20 + i : 9 * 60 + 31 + (i - 80);
        tagKLINEDATA bar = charttest::keyedBar(
            minuteKey(i < 80 ? 5 : 8, static_cast<uint32_t>(m / 60), static_cast<uint32_t>(m % 60)));
        bar.close = 100.0f + (i % 11) * 1.5f - (i % 4) * 2.0f + i * 0.1f;
        bar.open = bar.close + ((i % 3) - 1) * 1.2f;
        bar.high = std::max(bar.open, bar.close) + 0.5f + (i % 5) * 0.3f;
        bar.low = std::min(bar.open, bar.close) - 0.4f - (i % 4) * 0.3f;
        bar.volume = 2000.0f + (i % 9) * 700.0f;
        k.Add(bar);
    }
    graph.PrepareData();
}

class ChartImages : public testing::Test {
protected:
    void SetUp() override { charttest::installPictureLook(); }
    void TearDown() override { stprofile::setList(GetStProfile().mainChartTechs, {}); }

    static QImage paint(CStockGraph &graph, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        charttest::BlockTextDC dc(image);
        graph.Draw(&dc, {0, 0, width, height});
        return image;
    }
};

TEST_F(ChartImages, AProfessionalChart) {
    CStProfile &profile = GetStProfile();
    profile.GetMainChartTechs();
    stprofile::setList(profile.mainChartTechs, {TECH_MA, TECH_BOLL});
    charttest::setSubChartList({TECH_VOLUME, TECH_MACD, TECH_KDJ});
    EngineSetup<CStockGraph> setup(0, {0, 0, 800, 600});
    addBars(setup.graph);
    setup.graph.RecalcLayout({0, 0, 800, 600});
    setup.graph.SetVisibleRange(0, 119, 90);
    for (int i : {84, 86, 88})
        setup.graph.AddToSelection(i);
    setup.owner.mouse = platform::Point{300, 120};
    const QString difference = charttest::compareWithExpected(paint(setup.graph, 800, 600), "professional-chart");
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}

TEST_F(ChartImages, AnIntradayChartWithItsLegend) {
    charttest::setSubChartList({TECH_VOLUME});
    EngineSetup<CSimpleStockGraph> setup(0, {0, 0, 600, 400});
    addBars(setup.graph);
    setup.graph.SetVisibleRange(20, 119, 100);
    setup.graph.ToggleLegend();
    setup.owner.mouse = platform::Point{250, 150};
    const QString difference = charttest::compareWithExpected(paint(setup.graph, 600, 400), "intraday-chart");
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}

} // namespace
