// The chart engine's structure: layouts of both configurations, bar geometry, the visible window,
// the product and its data, the paint sequence with its off-screen bitmap, and new data.
#include <gtest/gtest.h>

#include <QImage>

#include "Quorvex/charts/GraphMemDC.h"
#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/series/StProfile.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/charts/StockGraphTestSupport.h"

using charttest::EngineSetup;
using charttest::setSubChartList;
using platform::Rect;

namespace {

class StockGraph : public testing::Test {
protected:
    void SetUp() override {
        charttest::installDistinctScheme();
        setSubChartList({11, 8});
    }
};

// A rectangle whose price area is `width` pixels wide.
Rect rectForPriceArea(int width) {
    return {0, 0, width + 2 + 84 + 26, 500};
}

platform::ui::COLORREF pixel(const QImage &image, int x, int y) {
    return platform::ui::refFromPixel(image.pixel(x, y));
}

// What a paint of a 600 x 500 window shows, the window black before.
QImage paintWindow(CStockGraph &graph) {
    QImage window(600, 500, QImage::Format_RGB32);
    window.fill(Qt::black);
    platform::ui::PainterDC dc(window);
    graph.Draw(&dc, {0, 0, 600, 500});
    return window;
}

} // namespace

TEST_F(StockGraph, LayoutsOfBothConfigurations) {
    EngineSetup<CStockGraph> professional(0);
    const graphlayout::Layout &two = professional.graph.GetLayout();
    EXPECT_EQ(two.pricePane, (Rect{84, 19, 574, 230}));
    EXPECT_EQ(two.panes, (std::vector<Rect>{{84, 230, 574, 346}, {84, 346, 574, 462}}));
    EXPECT_EQ(two.tabStrip, (Rect{0, 480, 600, 500}));
    EXPECT_EQ(professional.graph.GetClientRect(), (Rect{0, 0, 600, 480}));
    EXPECT_EQ(professional.graph.GetLayoutRect(), (Rect{0, 0, 600, 500}));
    EXPECT_EQ(professional.graph.Geometry().priceArea, (Rect{85, 36, 573, 229}));
    EXPECT_EQ(professional.graph.Geometry().chartArea, (Rect{84, 19, 574, 480}));

    setSubChartList({});
    professional.graph.RecalcLayout({0, 0, 600, 500});
    EXPECT_EQ(professional.graph.GetLayout().pricePane, (Rect{84, 19, 574, 462}));
    EXPECT_TRUE(professional.graph.GetLayout().panes.empty());

    // The intraday chart keeps its one volume pane whatever the profile lists.
    setSubChartList({11, 8, 26});
    EngineSetup<CSimpleStockGraph> intraday(0);
    const graphlayout::Layout &one = intraday.graph.GetLayout();
    EXPECT_EQ(one.pricePane, (Rect{84, 19, 574, 317}));
    EXPECT_EQ(one.panes, (std::vector<Rect>{{84, 317, 574, 482}}));
    EXPECT_TRUE(one.tabStrip.isEmpty());
    EXPECT_EQ(intraday.graph.Geometry().chartArea, (Rect{84, 19, 574, 500}));
    EXPECT_EQ(intraday.graph.GetLegendBox(), (Rect{89, 24, 158, 83}));
    EXPECT_EQ(intraday.graph.GetLegendFlag(), 0);

    // An empty rectangle keeps the layout there was.
    intraday.graph.RecalcLayout({0, 0, 0, 0});
    EXPECT_EQ(intraday.graph.GetLayout().pricePane, (Rect{84, 19, 574, 317}));
    EXPECT_EQ(intraday.graph.GetLayoutRect(), (Rect{0, 0, 600, 500}));
}

TEST_F(StockGraph, BarSlotsFollowTheBarWidth) {
    EngineSetup<CStockGraph> setup(200);
    CStockGraph &graph = setup.graph;
    struct Case {
        int width, body;
    };
    const Case cases[] = {{1, 1}, {2, 1}, {4, 3}, {5, 3}, {6, 5}, {7, 5}, {9, 7}, {10, 7}, {13, 11}, {15, 11}};
    for (const Case &c : cases) {
        graph.SetBarWidth(c.width);
        graph.SetVisibleRange(-1, -1, -1);
        ASSERT_EQ(graph.PrepareVisibleRange(), 1);
        const int second = graph.Geometry().firstVisible + 1;
        Rect slot;
        int left = 0, right = 0, centre = 0;
        ASSERT_EQ(graph.GetBarRect(second, &slot, &left, &right, &centre), 1) << c.width;
        EXPECT_EQ(slot, (Rect{85 + c.width, 19, 85 + 2 * c.width, 480})) << c.width;
        EXPECT_EQ(right - left, c.body) << c.width;
        EXPECT_EQ(centre, left + c.body / 2) << c.width;
    }
    // A width outside the sequence has no body: every bar fails, and the steps fall back to 6.
    graph.SetBarWidth(8);
    Rect slot;
    EXPECT_EQ(graph.GetBarRect(graph.Geometry().firstVisible, &slot, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(slot.width(), 8);
    EXPECT_EQ(graph.NextBarWidth(8, 1), 6);
    EXPECT_EQ(graph.NextBarWidth(8, 0), 6);
    EXPECT_EQ(graph.GetBarRect(-1, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(StockGraph, VisibleWindowHoldsWhatFits) {
    {
        EngineSetup<CStockGraph> setup(200, rectForPriceArea(600));
        EXPECT_EQ(setup.graph.Geometry().firstVisible, 100);
        EXPECT_EQ(setup.graph.Geometry().lastVisible, 199);
        // Widening the window 41..90 with the cursor on 80 to 100 bars.
        setup.graph.SetVisibleRange(41, 90, 80);
        ASSERT_EQ(setup.graph.PrepareVisibleRange(), 1);
        EXPECT_EQ(setup.graph.Geometry().firstVisible, 1);
        EXPECT_EQ(setup.graph.Geometry().lastVisible, 100);
        EXPECT_EQ(setup.graph.Geometry().cursorBar, 80);
        // A cursor outside the window is dropped.
        setup.graph.SetVisibleRange(100, 199, 50);
        ASSERT_EQ(setup.graph.PrepareVisibleRange(), 1);
        EXPECT_EQ(setup.graph.Geometry().cursorBar, -1);
    }
    {
        EngineSetup<CStockGraph> setup(30, rectForPriceArea(600));
        EXPECT_EQ(setup.graph.Geometry().firstVisible, 0);
        EXPECT_EQ(setup.graph.Geometry().lastVisible, 29);
    }
    {
        EngineSetup<CStockGraph> setup(0, rectForPriceArea(600));
        EXPECT_EQ(setup.graph.PrepareVisibleRange(), 0);
        EXPECT_EQ(setup.graph.Geometry().lastVisible, -1);
    }
    {
        EngineSetup<CStockGraph> setup(30, {0, 0, 110, 500}); // no room for a bar
        EXPECT_EQ(setup.graph.PrepareVisibleRange(), 0);
    }
}

TEST_F(StockGraph, ProductAndData) {
    CStockGraph graph;
    EXPECT_EQ(graph.PrepareData(), 0); // no product yet
    EXPECT_EQ(graph.SetProductCode(u""), 0);
    EXPECT_EQ(graph.GetMinutesPerBar(), 0);
    EXPECT_EQ(graph.GetBarWidth(), 6);
    EXPECT_EQ(graph.GetMode(), CHART_MODE_CHART);

    EngineSetup<CStockGraph> setup(50);
    setup.graph.MoveCursorTo(45, 0, 0);
    setup.graph.MoveCursorTo(47, 1, 0);
    ASSERT_EQ(setup.graph.GetSelection().size(), 3u);
    // The same product changes nothing; another one starts over.
    EXPECT_EQ(setup.graph.SetProductCode(u"CU2501"), 1);
    EXPECT_EQ(setup.graph.GetKData().GetSize(), 50);
    EXPECT_EQ(setup.graph.Geometry().cursorBar, 47);
    EXPECT_EQ(setup.graph.SetProductCode(u"AL2502"), 1);
    EXPECT_EQ(setup.graph.GetKData().GetSize(), 0);
    EXPECT_EQ(setup.graph.Geometry().cursorBar, -1);
    EXPECT_EQ(setup.graph.Geometry().firstVisible, -1);
    EXPECT_TRUE(setup.graph.GetSelection().empty());
    EXPECT_EQ(std::u16string(setup.graph.GetStock().GetStockCode()), u"AL2502");
    // The indicators compute over the series on show.
    EXPECT_EQ(setup.graph.GetTechniques().ma.GetKData(), &setup.graph.GetKData());
}

TEST_F(StockGraph, DefaultsBringSettingsEightAndNineIntoRange) {
    struct Case {
        int32_t value, expected;
    };
    const Case cases[] = {{12, 1}, {-1, 1}, {0, 0}, {11, 11}};
    for (const Case &c : cases) {
        GetStProfile().setting8 = c.value;
        GetStProfile().setting9 = c.value;
        CSimpleStockGraph graph;
        EXPECT_EQ(GetStProfile().setting8, c.expected) << c.value;
        EXPECT_EQ(GetStProfile().setting9, c.expected) << c.value;
        EXPECT_EQ(graph.GetMinutesPerBar(), 1); // the intraday chart keeps one minute a bar
    }
}

// The paint fills the client rectangle, which ends above the tab strip, and copies it to the
// target in one step.
TEST_F(StockGraph, PaintGoesThroughAnOffscreenBitmap) {
    EngineSetup<CStockGraph> setup(50);
    const QImage window = paintWindow(setup.graph);
    EXPECT_EQ(pixel(window, 5, 5), charttest::role(15));
    EXPECT_EQ(pixel(window, 599, 479), charttest::role(15));
    EXPECT_EQ(pixel(window, 5, 485), 0u); // the tab strip's place is left to the tab strip

    platform::ui::RecordingDC recording;
    setup.graph.Redraw(&recording);
    ASSERT_EQ(recording.CallsOf(platform::ui::DrawCall::Image).size(), 1u);
    EXPECT_EQ(recording.Calls().front().rect, (Rect{0, 0, 600, 480}));

    setup.graph.Redraw(nullptr);
    EXPECT_EQ(setup.owner.invalidates, 1);

    // Without an owner nothing is painted.
    CStockGraph orphan;
    platform::ui::RecordingDC nothing;
    orphan.Draw(&nothing, {0, 0, 600, 500});
    EXPECT_TRUE(nothing.Calls().empty());
}

TEST_F(StockGraph, OffscreenBitmapsCopyBackAsAsked) {
    const Rect rect{10, 20, 110, 70};
    for (int copyBack : {0, 1}) {
        platform::ui::RecordingDC target;
        QImage picture;
        {
            CStockGraphMemDC offscreen(&target, rect, copyBack);
            offscreen.FillRect({10, 20, 20, 30}, 0x0000FF); // client coordinates
            picture = offscreen.Bitmap().copy();
        }
        EXPECT_EQ(picture.size(), QSize(100, 50));
        EXPECT_EQ(pixel(picture, 0, 0), 0x0000FFu);
        EXPECT_EQ(pixel(picture, 10, 10), 0u);
        EXPECT_EQ(target.CallsOf(platform::ui::DrawCall::Image).size(), static_cast<size_t>(copyBack));
    }
    platform::ui::RecordingDC target;
    { CGraphMemDC always(&target, rect); }
    ASSERT_EQ(target.Calls().size(), 1u);
    EXPECT_EQ(target.Calls().front().rect, rect);
}

TEST_F(StockGraph, TheIntradayPaintHasNoTabStrip) {
    EngineSetup<CSimpleStockGraph> setup(50);
    const QImage window = paintWindow(setup.graph);
    EXPECT_EQ(pixel(window, 5, 495), charttest::role(15));
}

// The layout rectangle is kept apart from the client rectangle, which ends above the tab strip:
// a paint with the same rectangle does not lay out again, so a moved border stays.
TEST_F(StockGraph, ABorderDragSurvivesTheNextDraw) {
    EngineSetup<CStockGraph> setup(100);
    platform::ui::RecordingDC dc;
    setup.graph.Draw(&dc, {0, 0, 600, 500});
    setup.graph.OnMouseMove(300, 231);
    ASSERT_TRUE(setup.graph.IsSplitterArmed());
    setup.graph.OnLButtonDown(0, 0, 300, 231);
    setup.graph.OnMouseMove(300, 261);
    setup.graph.OnLButtonUp({300, 260});
    EXPECT_EQ(setup.graph.GetLayout().panes[0].top, 260);

    setup.graph.Draw(&dc, {0, 0, 600, 500});
    EXPECT_EQ(setup.graph.GetLayout().pricePane.bottom, 260);
    EXPECT_EQ(setup.graph.GetLayout().panes[0], (Rect{84, 260, 574, 346}));
    EXPECT_EQ(setup.graph.GetClientRect(), (Rect{0, 0, 600, 480}));
    // A new size lays out again.
    setup.graph.Draw(&dc, {0, 0, 600, 501});
    EXPECT_EQ(setup.graph.GetLayout().panes[0].top, 231);
}

// New data on a full window without a cursor keeps the window's right end on the newest bar and
// leaves the indicator panes alone.
TEST_F(StockGraph, NewDataOnAFullWindowWithoutACursor) {
    EngineSetup<CStockGraph> setup(200, rectForPriceArea(600));
    ASSERT_EQ(setup.graph.Geometry().lastVisible, 199);
    CKData &bars = setup.graph.GetStock().GetKData(KTYPE_MIN1);
    bars.Add(charttest::keyedBar(201));
    bars.Add(charttest::keyedBar(202));
    const std::vector<uint32_t> panesBefore = stprofile::listValues(GetStProfile().GetSubChartTechs());
    EXPECT_EQ(setup.graph.OnNewData(), 0);
    EXPECT_EQ(stprofile::listValues(GetStProfile().GetSubChartTechs()), panesBefore);
    EXPECT_EQ(setup.graph.Geometry().cursorBar, -1);
    EXPECT_EQ(setup.graph.Geometry().firstVisible, 102);
    EXPECT_EQ(setup.graph.Geometry().lastVisible, 201);
    EXPECT_GE(setup.owner.invalidates, 1);
}

// With a cursor the chart follows the data by moving the cursor; the selection stays.
TEST_F(StockGraph, NewDataMovesTheCursorOnAndKeepsTheSelection) {
    EngineSetup<CStockGraph> setup(200, rectForPriceArea(600));
    setup.graph.MoveCursorTo(150, 0, 0);
    setup.graph.MoveCursorTo(152, 0, 1);
    ASSERT_EQ(setup.graph.GetSelection(), (std::vector<uint32_t>{152}));
    setup.graph.GetStock().GetKData(KTYPE_MIN1).Add(charttest::keyedBar(201));
    setup.graph.OnNewData();
    EXPECT_EQ(setup.graph.Geometry().cursorBar, 200);
    EXPECT_EQ(setup.graph.Geometry().firstVisible, 101);
    EXPECT_EQ(setup.graph.Geometry().lastVisible, 200);
    EXPECT_EQ(setup.graph.GetSelection(), (std::vector<uint32_t>{152}));
}

// A window that is not full grows over new bars at the next paint; nothing moves meanwhile.
TEST_F(StockGraph, NewDataOnAWindowWithRoom) {
    EngineSetup<CStockGraph> setup(30, rectForPriceArea(600));
    setup.graph.GetStock().GetKData(KTYPE_MIN1).Add(charttest::keyedBar(31));
    setup.graph.OnNewData();
    EXPECT_EQ(setup.graph.Geometry().lastVisible, 29);
    setup.graph.PrepareVisibleRange();
    EXPECT_EQ(setup.graph.Geometry().lastVisible, 30);
}
