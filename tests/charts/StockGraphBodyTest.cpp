// The professional chart's kept body: after cursor moves the chart painted as the view paints it
// (the info line, the titles and the crosshair over the kept body) is the picture a whole paint
// gives, with every indicator in a pane and every price overlay, and the body is drawn again when
// what it shows changes.
#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "Quorvex/series/StProfile.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/charts/StockGraphTestSupport.h"

using charttest::EngineSetup;

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 700;
constexpr int kBars = 150;

class StockGraphBody : public testing::Test {
protected:
    void SetUp() override { charttest::installPictureLook(); }
    void TearDown() override { stprofile::setList(GetStProfile().mainChartTechs, {}); }

    // As the view paints, onto the window's picture; a context that was used before gets the
    // parts drawn off-screen and copied.
    static QImage viewPaint(CStockGraph &graph, bool usedContext = false) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        platform::ui::PainterDC dc(image);
        if (usedContext)
            dc.SetTextColor(0x00123456);
        graph.Draw(&dc, {0, 0, kWidth, kHeight});
        return image;
    }
    // The whole paint in one run, straight onto the picture.
    static QImage wholePaint(CStockGraph &graph) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        platform::ui::PainterDC dc(image, true);
        graph.Draw(&dc, {0, 0, kWidth, kHeight});
        return image;
    }
};

void addSwingingBars(CStockGraph &graph) {
    CKData &k = graph.GetStock().GetKData(KTYPE_MIN1);
    for (int i = 0; i < kBars; ++i) {
        tagKLINEDATA bar = charttest::keyedBar(static_cast<uint32_t>(i + 1));
        bar.close = 100.0f + (i % 13) * 1.7f - (i % 5) * 2.1f + i * 0.2f;
        bar.open = bar.close + ((i % 3) - 1) * 1.3f;
        bar.high = std::max(bar.open, bar.close) + 0.6f + (i % 7) * 0.2f;
        bar.low = std::min(bar.open, bar.close) - 0.5f - (i % 4) * 0.3f;
        bar.volume = 1500.0f + (i % 9) * 650.0f;
        k.Add(bar);
    }
    graph.PrepareData();
}

// Every indicator of the lower panes, three panes at a time, under all seven price overlays.
std::vector<std::vector<uint32_t>> paneLists() {
    std::vector<std::vector<uint32_t>> lists;
    for (uint32_t id = 8; id <= 53; id += 3) {
        std::vector<uint32_t> list;
        for (uint32_t k = id; k < id + 3 && k <= 53; ++k)
            list.push_back(k);
        lists.push_back(list);
    }
    return lists;
}

} // namespace

TEST_F(StockGraphBody, CursorMovesOverTheKeptBodyPaintWhatAWholePaintPaints) {
    CStProfile &profile = GetStProfile();
    profile.GetMainChartTechs();
    stprofile::setList(profile.mainChartTechs, {TECH_MA, TECH_BBI, TECH_BOLL, TECH_PV, TECH_SAR, TECH_DJ, TECH_CW});
    int layered = 0;
    for (const std::vector<uint32_t> &list : paneLists()) {
        profile.GetSubChartTechs();
        stprofile::setList(profile.subChartTechs, list);
        EngineSetup<CStockGraph> setup(0, {0, 0, kWidth, kHeight});
        CStockGraph &graph = setup.graph;
        addSwingingBars(graph);
        graph.RecalcLayout({0, 0, kWidth, kHeight});
        graph.PrepareVisibleRange();
        setup.owner.mouse = platform::Point{400, 200};
        viewPaint(graph); // the body is drawn
        for (int step : {-1, -7, 3, -30}) {
            graph.MoveCursorBy(step, step == 3 ? 1 : 0); // Shift once: a selection in the info line
            const QImage composed = viewPaint(graph, step == -7);
            layered += graph.PaintedOverBody() ? 1 : 0;
            EXPECT_TRUE(composed == wholePaint(graph))
                << "panes " << list.front() << ".. cursor " << graph.Geometry().cursorBar;
        }
    }
    // The check is not empty: the cursor parts came over the kept body.
    EXPECT_GT(layered, 0);
}

TEST_F(StockGraphBody, TheBodyIsDrawnAgainWhenWhatItShowsChanges) {
    charttest::setSubChartList({TECH_VOLUME, TECH_MACD});
    EngineSetup<CStockGraph> setup(0, {0, 0, kWidth, kHeight});
    CStockGraph &graph = setup.graph;
    addSwingingBars(graph);
    graph.RecalcLayout({0, 0, kWidth, kHeight});
    graph.PrepareVisibleRange();
    graph.MoveCursorBy(-3, 0);
    viewPaint(graph);
    struct Change {
        const char *what;
        void (*apply)(CStockGraph &);
    };
    const Change changes[] = {
        {"a new bar",
         [](CStockGraph &g) {
             g.GetStock().GetKData(KTYPE_MIN1).Add(charttest::keyedBar(kBars + 1, 140));
             g.PrepareData();
         }},
        {"the style", [](CStockGraph &g) { g.SetChartStyle(CHART_STYLE_CANDLE + 1); }},
        {"the bar width", [](CStockGraph &g) { g.SetBarWidth(9); }},
        {"the pane list",
         [](CStockGraph &g) {
             charttest::setSubChartList({TECH_VOLUME, TECH_KDJ});
             g.RecalcLayout({0, 0, kWidth, kHeight});
         }},
        {"the colours", [](CStockGraph &) { GetStProfile().colorClasses[0].colors[16] = 0x00123456; }},
    };
    for (const Change &change : changes) {
        change.apply(graph);
        EXPECT_TRUE(viewPaint(graph) == wholePaint(graph)) << change.what;
    }
}
