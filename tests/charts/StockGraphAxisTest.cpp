// Both engines' crosshair and the professional engine's time strip through the recording device
// context.
#include <gtest/gtest.h>

#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/series/TimeKeys.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/charts/StockGraphTestSupport.h"

using charttest::EngineSetup;
using charttest::role;
using platform::Point;
using platform::ui::DrawCall;
using platform::ui::RecordingDC;

namespace {

// The digits after the year offset are month, day, hour and minute: 34 * 100000000 + 1050931 =
// 3401050931. The unsigned factor matters, as the product does not fit a signed 32-bit int.
constexpr uint32_t kMinuteKey20240105 = (2024 - 1990) * 100000000u + 1050931; // 09:31

class ChartAxes : public testing::Test {
protected:
    void SetUp() override {
        charttest::installDistinctScheme();
        charttest::setSubChartList({});
    }
};

// Puts bars with the keys on the engine's series of `ktype`.
template <class Graph> void showBars(EngineSetup<Graph> &setup, int ktype, const std::vector<uint32_t> &keys) {
    // Selects the series, replaces its bars, and prepares the data before the range is set. The
    // Clear lets a test call this twice on one engine. The cursor goes on the last bar, whose
    // price is 100 plus its index. At least one key is needed, or the range would end at -1.
    setup.graph.SetKType(ktype);
    CKData &k = setup.graph.GetStock().GetKData(ktype);
    k.Clear();
    for (size_t i = 0; i < keys.size(); ++i)
        k.Add(charttest::keyedBar(keys[i], 100.0f + static_cast<float>(i)));
    setup.graph.PrepareData();
    setup.graph.SetVisibleRange(0, static_cast<int>(keys.size()) - 1, static_cast<int>(keys.size()) - 1);
}

TEST_F(ChartAxes, BothEnginesCrosshairs) {
    struct Case {
        bool intraday;
        const char *time;
    };
    // Both engines get the same three one-minute bars and must differ in the time label alone: the
    // professional one stops at the day, the intraday one adds the time.
    for (const Case c : {Case{false, "T:01/05"}, Case{true, "T:01/05/09:31"}}) {
        SCOPED_TRACE(c.time);
        std::unique_ptr<CStockGraph> graph;
        RecordingDC dc;
        charttest::RecordingOwner owner;
        // The parameter is generic because the two setups are different types. The geometry is
        // returned by value, so it can still be read after the setup is gone.
        auto draw = [&](auto &setup) {
            showBars(setup, KTYPE_MIN1, {kMinuteKey20240105 - 2, kMinuteKey20240105 - 1, kMinuteKey20240105});
            setup.owner.mouse = Point{200, 150};
            setup.graph.DrawCrosshair(&dc);
            return setup.graph.Geometry();
        };
        tagCHARTGEOMETRY g;
        platform::Rect client, chart;
        // Each setup lives only inside its branch, so the rectangles are copied out for the checks
        // below.
        if (c.intraday) {
            EngineSetup<CSimpleStockGraph> setup(0);
            g = draw(setup);
            client = setup.graph.GetClientRect();
            chart = setup.graph.GetLayout().chartArea;
        } else {
            EngineSetup<CStockGraph> setup(0);
            g = draw(setup);
            client = setup.graph.GetClientRect();
            chart = setup.graph.GetLayout().chartArea;
        }
        int centre = 0;
        ASSERT_TRUE(g.GetBarRect(g.cursorBar, nullptr, nullptr, nullptr, &centre));
        const std::vector<DrawCall> lines = dc.CallsOf(DrawCall::Line);
        ASSERT_EQ(lines.size(), 2u);
        // The vertical line stands on the centre of the cursor bar, not at the mouse's x of 200;
        // the horizontal one follows the mouse's y of 150 across the chart.
        EXPECT_EQ(lines[0].points[0], (Point{centre, chart.bottom - 20}));
        EXPECT_EQ(lines[0].points[1], (Point{centre, g.priceArea.top}));
        EXPECT_EQ(lines[1].points[0], (Point{chart.left, 150}));
        EXPECT_EQ(lines[1].points[1], (Point{chart.right, 150}));
        for (const DrawCall &l : lines) {
            // The lines are drawn in XOR mode, so the raster mode has to be put back, as checked
            // at the end of the loop; otherwise later drawing would be combined with the picture
            // too.
            EXPECT_EQ(l.rop, platform::ui::R2_XORPEN);
            EXPECT_EQ(l.pen.colour, role(15));
        }
        const std::vector<DrawCall> labels = dc.CallsOf(DrawCall::Text);
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].text, QString::fromLatin1(c.time));
        EXPECT_EQ(labels[0].points[0], (Point{centre - 35, client.bottom - 17}));
        EXPECT_EQ(labels[1].text, QStringLiteral("102.00")); // the cursor bar's open
        EXPECT_EQ(labels[1].points[0], (Point{chart.right + 1, 146}));
        for (const DrawCall &t : labels) {
            EXPECT_EQ(t.bkColour, role(23));
            EXPECT_EQ(t.textColour, role(25));
            EXPECT_EQ(t.bkMode, platform::ui::OPAQUE);
        }
        // The raster mode is given back.
        EXPECT_EQ(dc.GetROP2(), platform::ui::R2_COPYPEN);
    }
}

// The setup leaves the mouse unset. Then the horizontal line and its price label drop out, while
// the vertical line and the time label remain.
TEST_F(ChartAxes, TheCrosshairWithoutAMouseACursorOrADc) {
    EngineSetup<CStockGraph> setup(10);
    setup.graph.SetVisibleRange(0, 9, 5);
    RecordingDC dc;
    setup.graph.DrawCrosshair(&dc);
    EXPECT_EQ(dc.CallsOf(DrawCall::Line).size(), 1u) << "no mouse: the vertical line alone";
    EXPECT_EQ(dc.CallsOf(DrawCall::Text).size(), 1u);

    // With the cursor at -1 there is no bar to stand on, and nothing at all is drawn.
    setup.graph.SetVisibleRange(0, 9, -1);
    dc.Clear();
    setup.graph.DrawCrosshair(&dc);
    EXPECT_TRUE(dc.Calls().empty());

    setup.graph.DrawCrosshair(nullptr);
    // A null context draws nothing and asks the owner for a repaint instead. The count runs over
    // the whole test, so the calls with a real context must not add to it.
    EXPECT_EQ(setup.owner.invalidates, 1);
}

// The months change at bars 2, 3 and 7. The first bar gets no label for January, since a label
// marks a change from the bar before.
TEST_F(ChartAxes, MonthLabelsOnADaySeriesNeverOverlap) {
    EngineSetup<CStockGraph> setup(0);
    // Two month changes a bar apart, then one far enough from the last.
    showBars(setup, KTYPE_DAY, {20240130, 20240131, 20240201, 20240301, 20240304, 20240305, 20240306, 20240401});
    RecordingDC dc;
    setup.graph.DrawTimeAxis(&dc);
    const tagCHARTGEOMETRY &g = setup.graph.Geometry();
    const std::vector<DrawCall> labels = dc.CallsOf(DrawCall::Text);
    // "%m" is 12 pixels wide in the recording context, two bars of 6 pixels: March starts where
    // February's label ends and is dropped; April's is drawn.
    ASSERT_EQ(charttest::TextsOf(dc), (std::vector<QString>{"02", "04"}));
    platform::Rect slot;
    // Bar 2 is 1 February, the first bar of its month, and the label begins at the left edge of
    // that bar's slot.
    ASSERT_TRUE(g.GetBarRect(2, &slot, nullptr, nullptr, nullptr));
    EXPECT_EQ(labels[0].points[0], (Point{slot.left, setup.graph.GetClientRect().bottom - 16}));
    EXPECT_EQ(labels[0].textColour, role(23));
    EXPECT_EQ(labels[0].bkColour, role(15));
    EXPECT_EQ(labels[0].font.height, 12);
    // The strip's background must be the first call, or it would paint over the labels. It starts
    // one pixel above them, at bottom - 17 against bottom - 16.
    const DrawCall &strip = dc.Calls().front();
    ASSERT_EQ(strip.kind, DrawCall::Fill);
    EXPECT_EQ(strip.rect.top, setup.graph.GetClientRect().bottom - 17);
}

TEST_F(ChartAxes, YearLabelsOnWeekBarsAndDayLabelsOnMinuteBars) {
    EngineSetup<CStockGraph> setup(0);
    showBars(setup, KTYPE_WEEK, {20231215, 20231222, 20231229, 20240105, 20240112});
    RecordingDC dc;
    setup.graph.DrawTimeAxis(&dc);
    // The year changes once, at the bar of 5 January 2024; the opening 2023 gets no label.
    EXPECT_EQ(charttest::TextsOf(dc), (std::vector<QString>{"24"}));

    // The day digits stand above four digits of hour and minute, so 3 * 10000 moves the key three
    // days on, from 01-05 to 01-08, at the same time of day.
    const uint32_t day5 = kMinuteKey20240105, day8 = kMinuteKey20240105 + 30000; // 01-08 09:31
    showBars(setup, KTYPE_MIN1, {day5, day5 + 1, day5 + 2, day8, day8 + 1});
    dc.Clear();
    setup.graph.DrawTimeAxis(&dc);
    EXPECT_EQ(charttest::TextsOf(dc), (std::vector<QString>{"08"}));
}

} // namespace

namespace {

// Day keys are plain year, month and day digits without the 1990 offset of minute keys. The line
// describes the cursor's bar, here the last one, 20240105.
TEST_F(ChartAxes, TheInfoLineReadsADaySeriesKeyAsADate) {
    EngineSetup<CStockGraph> setup(0);
    showBars(setup, KTYPE_DAY, {20240104, 20240105});
    RecordingDC dc;
    setup.graph.DrawInfoLine(&dc);
    ASSERT_FALSE(charttest::TextsOf(dc).empty());
    EXPECT_EQ(charttest::TextsOf(dc).front(), QStringLiteral("时间=01-05"));
}

} // namespace
