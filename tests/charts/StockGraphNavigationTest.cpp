// The chart engine's keys and mouse driven through its operations: cursor moves and scrolling,
// the multi-selection, paging the last indicator pane, bar widths, projection bars, the rubber
// band, pane-border drags and their XOR feedback.
#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>
#include <QWidget>

#include "Quorvex/charts/ChartKeys.h"
#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/series/StProfile.h"
#include "platform/ui/BackBuffer.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/charts/StockGraphTestSupport.h"

using charttest::EngineSetup;
using charttest::setSubChartList;
using platform::Rect;

namespace {

class StockGraphNavigation : public testing::Test {
protected:
    void SetUp() override {
        charttest::installDistinctScheme();
        setSubChartList({11, 8});
    }
};

// Price area 600 pixels wide: 100 bars at width 6, the chart area 602 wide.
constexpr Rect kWide{0, 0, 712, 500};

// The x of the middle of bar `index`'s slot.
int xOfBar(const CStockGraph &graph, int index) {
    Rect slot;
    graph.GetBarRect(index, &slot, nullptr, nullptr, nullptr);
    return slot.left + slot.width() / 2;
}

} // namespace

TEST_F(StockGraphNavigation, CtrlArrowsMoveByAPage) {
    struct Case {
        int first, last, cursor;
        int expected;
    };
    const Case cases[] = {
        {100, 159, 130, 76}, // 54 bars to the left
        {0, 2, 2, 1},        // a window of 3 bars moves by 1
        {100, 159, 110, 56}, // the window scrolls with the cursor
        {100, 159, -1, 159}, // without a cursor: the last visible bar, no step
    };
    for (const Case &c : cases) {
        EngineSetup<CStockGraph> setup(300, kWide);
        setup.graph.SetVisibleRange(c.first, c.last, c.cursor);
        OnChartKey(setup.graph, ChartKey::Left, 0, 1);
        EXPECT_EQ(setup.graph.Geometry().cursorBar, c.expected) << c.first << ".." << c.last;
    }
    EngineSetup<CStockGraph> setup(300, kWide);
    setup.graph.SetVisibleRange(100, 159, 130);
    OnChartKey(setup.graph, ChartKey::Right, 1, 1);
    EXPECT_EQ(setup.graph.Geometry().cursorBar, 184);
    EXPECT_EQ(setup.graph.Geometry().lastVisible, 184); // scrolled right by the bars beyond
    EXPECT_EQ(setup.graph.Geometry().firstVisible, 125);
    EXPECT_EQ(setup.graph.GetSelection().size(), 55u); // Shift selected from 130 to 184
}

TEST_F(StockGraphNavigation, ClicksPlaceTheCursorAndSelect) {
    EngineSetup<CStockGraph> setup(50);
    CStockGraph &graph = setup.graph;
    const int y = 100;
    graph.OnLButtonDown(0, 0, xOfBar(graph, 10), y);
    graph.OnLButtonUp({xOfBar(graph, 10), y});
    EXPECT_EQ(graph.Geometry().cursorBar, 10);
    graph.OnLButtonDown(1, 0, xOfBar(graph, 7), y); // Shift
    graph.OnLButtonUp({xOfBar(graph, 7), y});
    EXPECT_EQ(graph.Geometry().cursorBar, 7);
    EXPECT_EQ(graph.GetSelection(), (std::vector<uint32_t>{10, 9, 8, 7}));
    graph.OnLButtonDown(0, 1, xOfBar(graph, 20), y); // Ctrl adds one bar
    graph.OnLButtonUp({xOfBar(graph, 20), y});
    graph.OnLButtonDown(0, 1, xOfBar(graph, 9), y); // a bar already there is not added twice
    graph.OnLButtonUp({xOfBar(graph, 9), y});
    EXPECT_EQ(graph.GetSelection(), (std::vector<uint32_t>{10, 9, 8, 7, 20}));
    graph.OnLButtonDown(0, 0, xOfBar(graph, 12), y);
    graph.OnLButtonUp({xOfBar(graph, 12), y});
    EXPECT_TRUE(graph.GetSelection().empty());
    // Outside the chart area no bar is hit: the cursor goes.
    graph.OnLButtonDown(0, 0, 20, y);
    EXPECT_EQ(graph.Geometry().cursorBar, -1);
    EXPECT_EQ(setup.owner.captures, setup.owner.releases);
}

TEST_F(StockGraphNavigation, ClicksInAPaneRememberItsIndicator) {
    EngineSetup<CStockGraph> setup(50);
    struct Case {
        int y, expected;
    };
    const Case cases[] = {{300, 11}, {400, 8}, {100, -1}, {470, -1}};
    for (const Case &c : cases) {
        setup.graph.HitTestPane({300, c.y});
        EXPECT_EQ(setup.graph.GetClickedPane(), c.expected) << c.y;
    }
}

TEST_F(StockGraphNavigation, HomeAndEnd) {
    struct Case {
        const char *what;
        std::vector<uint32_t> list;
        int cursor;
        ChartKey key;
        std::vector<uint32_t> listAfter;
        int cursorAfter;
    };
    const Case cases[] = {
        {"Home with a cursor goes to the first visible bar", {11}, 30, ChartKey::Home, {11}, 0},
        {"End with a cursor goes to the last visible bar", {11}, 30, ChartKey::End, {11}, 49},
        {"Home without a cursor shows the previous indicator", {11, 8}, -1, ChartKey::Home, {11, 53}, -1},
        {"End without a cursor shows the next one", {11, 8}, -1, ChartKey::End, {11, 9}, -1},
        {"End after 53 comes back to 8", {11, 53}, -1, ChartKey::End, {11, 8}, -1},
        {"one pane gains a second", {11}, -1, ChartKey::Home, {11, 10}, -1},
        {"an empty list gets the last indicator", {}, -1, ChartKey::Home, {53}, -1},
        {"an empty list gets the first", {}, -1, ChartKey::End, {8}, -1},
    };
    for (const Case &c : cases) {
        CStProfile &profile = GetStProfile();
        profile.GetSubChartTechs();
        stprofile::setList(profile.subChartTechs, c.list);
        EngineSetup<CStockGraph> setup(50);
        if (c.cursor != -1)
            setup.graph.MoveCursorTo(c.cursor, 0, 0);
        OnChartKey(setup.graph, c.key, 0, 0);
        EXPECT_EQ(stprofile::listValues(profile.GetSubChartTechs()), c.listAfter) << c.what;
        EXPECT_EQ(setup.graph.Geometry().cursorBar, c.cursorAfter) << c.what;
        // A changed number of panes lays out again in the whole rectangle, tab strip included.
        EXPECT_EQ(setup.graph.GetLayout().panes.size(), c.listAfter.size()) << c.what;
        EXPECT_EQ(setup.graph.GetClientRect(), (Rect{0, 0, 600, 480})) << c.what;
    }
}

TEST_F(StockGraphNavigation, UpAndDownChangeTheBarWidth) {
    EngineSetup<CStockGraph> setup(50);
    std::vector<int> widths;
    for (int i = 0; i < 6; ++i) {
        OnChartKey(setup.graph, ChartKey::Up, 0, 0);
        widths.push_back(setup.graph.GetBarWidth());
    }
    EXPECT_EQ(widths, (std::vector<int>{7, 9, 10, 13, 15, 15}));
    EXPECT_EQ(setup.owner.invalidates, 5); // the width that stays asks for no paint
    OnChartNavigationCommand(setup.graph, ID_CHART_DOWN);
    EXPECT_EQ(setup.graph.GetBarWidth(), 13);
}

TEST_F(StockGraphNavigation, ProjectionBars) {
    EngineSetup<CStockGraph> setup(50);
    CStockGraph &graph = setup.graph;
    CKData &real = graph.GetStock().GetKData(KTYPE_MIN1);
    real[49].close = 3000;
    real[49].volume = 5000;
    real[49].amount = 77;
    graph.MoveCursorTo(49, 0, 0);
    OnChartKey(graph, ChartKey::Right, 1, 0); // Shift+Right on the last bar
    ASSERT_EQ(graph.GetKData().GetSize(), 51);
    EXPECT_EQ(real.GetSize(), 50); // the product's series stays as the pump fills it
    EXPECT_EQ(graph.Geometry().cursorBar, 50);
    EXPECT_TRUE(graph.GetSelection().empty());
    EXPECT_EQ(graph.Geometry().projectionBoundary, 50u);
    const tagKLINEDATA &projected = graph.GetKData()[50];
    EXPECT_EQ(projected.open, 3000);
    EXPECT_EQ(projected.high, 3000);
    EXPECT_EQ(projected.low, 3000);
    EXPECT_EQ(projected.volume, 5000);
    EXPECT_EQ(projected.amount, 77);

    OnChartKey(graph, ChartKey::Up, 0, 0);
    EXPECT_FLOAT_EQ(graph.GetKData()[50].close, 3006);
    EXPECT_FLOAT_EQ(graph.GetKData()[50].low, 3006);
    OnChartKey(graph, ChartKey::Up, 1, 0);
    EXPECT_FLOAT_EQ(graph.GetKData()[50].volume, 105000);
    EXPECT_EQ(graph.GetBarWidth(), 6); // edits, not widths

    // A second projection bar after the first; Left back onto a real bar makes Up a width step.
    OnChartKey(graph, ChartKey::Right, 1, 0);
    EXPECT_EQ(graph.GetKData().GetSize(), 52);
    OnChartKey(graph, ChartKey::Left, 0, 0);
    OnChartKey(graph, ChartKey::Left, 0, 0);
    OnChartKey(graph, ChartKey::Up, 0, 0);
    EXPECT_EQ(graph.GetBarWidth(), 7);
    EXPECT_FLOAT_EQ(graph.GetKData()[49].close, 3000);

    // Another product drops them.
    graph.SetProductCode(u"AL2502");
    EXPECT_TRUE(graph.GetProjectionBars().empty());
    EXPECT_EQ(graph.Geometry().projectionBoundary, 0xFFFFFFFFu);
}

// On a minute chart a projection bar reads the next minute, of one-minute and of N-minute bars,
// and gives way to the live bar of its minute when that arrives.
TEST_F(StockGraphNavigation, ProjectionBarsReadTheNextMinuteAndGiveWayToLiveBars) {
    const uint32_t first = 1901090930u; // 2009-01-09 09:30
    struct Case {
        int ktype, minutes;
        uint32_t projected;
    } cases[] = {{KTYPE_MIN1, 1, 1901090940u}, {KTYPE_MINN, 5, 1901090940u}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ktype);
        EngineSetup<CStockGraph> setup(0);
        CStockGraph &graph = setup.graph;
        graph.SetKType(c.ktype);
        graph.SetMinutesPerBar(c.minutes);
        CKData &minutes = graph.GetStock().GetKData(KTYPE_MIN1);
        // What the pump does with each delivery: the minutes, then the N-minute bars made of them.
        const auto deliver = [&](uint32_t from, uint32_t to) {
            for (uint32_t m = from; m < to; ++m)
                minutes.Add(charttest::keyedBar(first + m, 100.0f + static_cast<float>(m)));
            graph.PrepareData();
            graph.GetStock().PrepareKData(c.ktype);
            graph.OnNewData();
        };
        deliver(0, 10);
        const CKData &shown = graph.GetKData();
        ASSERT_GT(shown.GetSize(), 0);
        graph.MoveCursorTo(shown.GetSize() - 1, 0, 0);
        OnChartKey(graph, ChartKey::Right, 1, 0);
        ASSERT_EQ(graph.GetProjectionBars().size(), 1u);
        EXPECT_EQ(graph.GetProjectionBars()[0].key, c.projected);

        // The market trades on: the live bars of the projected minute take its place.
        deliver(10, 20);
        EXPECT_TRUE(graph.GetProjectionBars().empty());
        EXPECT_EQ(graph.Geometry().projectionBoundary, 0xFFFFFFFFu);
    }
}

TEST_F(StockGraphNavigation, DownOnAProjectionBarIsRefusedByItsLow) {
    EngineSetup<CStockGraph> setup(10);
    CStockGraph &graph = setup.graph;
    graph.GetStock().GetKData(KTYPE_MIN1)[9].close = 0.0005f;
    graph.MoveCursorTo(9, 0, 0);
    graph.OnArrowRight(1);
    const int paints = setup.owner.invalidates;
    graph.OnArrowDown(0);
    EXPECT_FLOAT_EQ(graph.GetKData()[10].low, 0.0005f);
    EXPECT_GT(setup.owner.invalidates, paints); // the key still repaints
}

TEST_F(StockGraphNavigation, KeysOnAnEmptySeriesLeaveNoCursor) {
    EngineSetup<CStockGraph> setup(0);
    for (ChartKey key : {ChartKey::Left, ChartKey::Right})
        for (int ctrl : {0, 1}) {
            OnChartKey(setup.graph, key, 1, ctrl);
            EXPECT_EQ(setup.graph.Geometry().cursorBar, -1);
        }
}

TEST_F(StockGraphNavigation, RubberBandZoomsIn) {
    EngineSetup<CStockGraph> setup(300, {0, 0, 710, 500}); // chart area 600 wide
    CStockGraph &graph = setup.graph;
    ASSERT_EQ(graph.Geometry().chartArea.width(), 600);
    graph.SetVisibleRange(0, 99, -1);
    const int y = 100;
    graph.OnLButtonDown(0, 0, xOfBar(graph, 20), y);
    ASSERT_TRUE(graph.HoldsCapture());
    graph.OnMouseMove(xOfBar(graph, 29), y + 20);
    graph.OnLButtonUp({xOfBar(graph, 29), y + 20});
    EXPECT_FALSE(graph.HoldsCapture());
    // The range 4..37 spans 33 bars; the old 594 pixels need the widest bar, 15. Then the window
    // is fitted to 39 bars of 15 pixels around the cursor: 37 + 5 * 17 / 33 = 39.
    EXPECT_EQ(graph.GetBarWidth(), 15);
    EXPECT_EQ(graph.Geometry().firstVisible, 1);
    EXPECT_EQ(graph.Geometry().lastVisible, 39);
    EXPECT_EQ(graph.Geometry().cursorBar, 20);
    // Each band drawn was taken away again: the XOR calls come in pairs (the refreshed titles on
    // the window are drawn in copy mode and do not count).
    const auto xorCalls =
        std::count_if(setup.owner.drawn.begin(), setup.owner.drawn.end(),
                      [](const platform::ui::DrawCall &c) { return c.rop != platform::ui::R2_COPYPEN; });
    EXPECT_EQ(xorCalls % 2, 0);
}

TEST_F(StockGraphNavigation, RubberBandToTheLeftZoomsOut) {
    EngineSetup<CStockGraph> setup(300, kWide);
    CStockGraph &graph = setup.graph;
    graph.SetBarWidth(13);
    graph.PrepareVisibleRange();
    const int first = graph.Geometry().firstVisible;
    graph.OnLButtonDown(0, 0, xOfBar(graph, first + 20), 100);
    graph.OnMouseMove(xOfBar(graph, first + 5), 100);
    graph.OnLButtonUp({xOfBar(graph, first + 5), 100});
    EXPECT_EQ(graph.GetBarWidth(), 7); // three steps down: 13, 10, 9, 7
}

TEST_F(StockGraphNavigation, RubberBandOverABorderIsNoBorderDrag) {
    EngineSetup<CStockGraph> setup(100);
    CStockGraph &graph = setup.graph;
    graph.OnLButtonDown(0, 0, xOfBar(graph, 20), 100);
    graph.OnMouseMove(xOfBar(graph, 30), 228); // within the band of the border under the price pane
    EXPECT_FALSE(graph.IsSplitterArmed());
    graph.OnLButtonUp({xOfBar(graph, 30), 228});
    EXPECT_EQ(graph.GetLayout().pricePane.bottom, 230);
}

TEST_F(StockGraphNavigation, BorderDrags) {
    struct Case {
        const char *what;
        int grabY, releaseY;
        int priceBottom, pane0Top, pane0Bottom, pane1Top;
    };
    const Case cases[] = {
        {"the border under the price pane 30 down", 231, 260, 260, 260, 346, 346},
        {"past the next pane it stops above that pane's end", 231, 420, 328, 328, 346, 346},
        {"the border between the panes 20 up", 344, 326, 230, 230, 326, 326},
        {"between the panes, past the last pane's end", 349, 480, 230, 230, 444, 444},
    };
    for (const Case &c : cases) {
        EngineSetup<CStockGraph> setup(100);
        CStockGraph &graph = setup.graph;
        graph.OnMouseMove(300, c.grabY);
        ASSERT_TRUE(graph.IsSplitterArmed()) << c.what;
        EXPECT_EQ(setup.owner.cursors.back(), charts::IDC_PANE_BORDER);
        graph.OnLButtonDown(0, 0, 300, c.grabY);
        graph.OnMouseMove(300, c.releaseY);
        graph.OnLButtonUp({300, c.releaseY});
        const graphlayout::Layout &layout = graph.GetLayout();
        EXPECT_EQ(layout.pricePane.bottom, c.priceBottom) << c.what;
        EXPECT_EQ(layout.panes[0].top, c.pane0Top) << c.what;
        EXPECT_EQ(layout.panes[0].bottom, c.pane0Bottom) << c.what;
        EXPECT_EQ(layout.panes[1].top, c.pane1Top) << c.what;
        // The price area is derived as the layout derives it, so as many bars fit.
        EXPECT_EQ(graph.Geometry().priceArea, graphlayout::PriceAreaOf(layout.pricePane)) << c.what;
        EXPECT_FALSE(graph.IsSplitterArmed()) << c.what;
        EXPECT_EQ(setup.owner.drawn.size() % 2, 0u) << c.what; // every line drawn was taken away
        EXPECT_EQ(setup.owner.captures, 1) << c.what;
        EXPECT_EQ(setup.owner.releases, 1) << c.what;
    }
    // Leaving the bands gives the arrow back.
    EngineSetup<CStockGraph> setup(100);
    setup.graph.OnMouseMove(300, 231);
    setup.graph.OnMouseMove(300, 150);
    EXPECT_FALSE(setup.graph.IsSplitterArmed());
    EXPECT_EQ(setup.owner.cursors, (std::vector<uint32_t>{charts::IDC_PANE_BORDER, charts::kArrowCursor}));
}

// The feedback is drawn in XOR on the window's back buffer: drawing it twice restores every pixel.
TEST_F(StockGraphNavigation, XorFeedbackDrawnTwiceLeavesTheBackBufferAsItWas) {
    QWidget widget;
    widget.resize(600, 500);
    platform::ui::BackBuffer buffer(widget);
    QImage &image = buffer.Image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
    const QImage before = image.copy();

    EngineSetup<CStockGraph> setup(100);
    setup.owner.window = &image;
    setup.graph.DrawRubberBand(150, 200, 100, 60);
    setup.graph.DrawSplitterLine(240);
    EXPECT_NE(image, before);
    setup.graph.DrawSplitterLine(240);
    setup.graph.DrawRubberBand(150, 200, 100, 60);
    EXPECT_EQ(image, before);
}

TEST_F(StockGraphNavigation, NavigationCommandsGoWithoutShift) {
    EngineSetup<CStockGraph> setup(50);
    setup.graph.MoveCursorTo(10, 0, 0);
    EXPECT_EQ(OnChartNavigationCommand(setup.graph, ID_CHART_RIGHT), 1);
    EXPECT_EQ(OnChartNavigationCommand(setup.graph, ID_CHART_RIGHT), 1);
    EXPECT_EQ(setup.graph.Geometry().cursorBar, 12);
    EXPECT_TRUE(setup.graph.GetSelection().empty());
    EXPECT_EQ(OnChartNavigationCommand(setup.graph, ID_CHART_HOME), 1);
    EXPECT_EQ(setup.graph.Geometry().cursorBar, 0);
    EXPECT_EQ(OnChartNavigationCommand(setup.graph, 22791), 0);
}

// The border line is taken away where it was last drawn, even when the button comes up elsewhere
// without a move in between; the border goes where the button came up.
TEST_F(StockGraphNavigation, ABorderDragLeavesNoLineBehind) {
    QImage window(600, 500, QImage::Format_RGB32);
    window.fill(Qt::darkGray);
    const QImage before = window.copy();
    EngineSetup<CStockGraph> setup(100);
    setup.owner.window = &window;
    setup.graph.OnMouseMove(300, 231);
    setup.graph.OnLButtonDown(0, 0, 300, 231);
    setup.graph.OnMouseMove(300, 261);
    setup.graph.OnMouseMove(300, 420); // beyond the next pane: the line stops where the border can go
    setup.graph.OnLButtonUp({300, 275});
    EXPECT_EQ(window, before);
    EXPECT_EQ(setup.graph.GetLayout().panes[0].top, 275);
}

// A zoom near the first bar is fitted at once, so no event before the next paint meets a window
// that starts before the series.
TEST_F(StockGraphNavigation, AZoomNearTheFirstBarStaysInsideTheSeries) {
    EngineSetup<CStockGraph> setup(300, kWide);
    CStockGraph &graph = setup.graph;
    graph.SetVisibleRange(0, 99, -1);
    graph.OnLButtonDown(0, 0, xOfBar(graph, 1), 100);
    graph.OnMouseMove(xOfBar(graph, 5), 100);
    graph.OnLButtonUp({xOfBar(graph, 5), 100});
    EXPECT_EQ(graph.Geometry().firstVisible, 0);
    EXPECT_EQ(graph.Geometry().cursorBar, 1);
    EXPECT_EQ(graph.HitTestBar({graph.Geometry().priceArea.left, 100}), 0);
}
