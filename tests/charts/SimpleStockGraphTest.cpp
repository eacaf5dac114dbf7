// The intraday engine's drawing through the recording device context: the price pane without
// overlays or title, the volume pane whatever the sub-chart list, the info line's time, the panes
// redrawn without a time strip, the refreshed titles and the legend box of command 32842.
#include <gtest/gtest.h>

#include "Quorvex/series/StProfile.h"
#include "tests/charts/ChartTestSupport.h"
#include "tests/charts/StockGraphTestSupport.h"

using charttest::EngineSetup;
using charttest::role;
using platform::ui::DrawCall;
using platform::ui::RecordingDC;

namespace {

// 2024-01-05 09:31 and the minutes after it.
constexpr uint32_t kFirstKey = (2024 - 1990) * 100000000u + 1050931;

// MA and BOLL are put in the price pane's list on purpose: the intraday engine must leave them out
// even when they are chosen, so a test for their absence has something to catch.
class IntradayChart : public testing::Test {
protected:
    void SetUp() override {
        charttest::installDistinctScheme();
        charttest::setSubChartList({TECH_VOLUME});
        CStProfile &profile = GetStProfile();
        profile.GetMainChartTechs();
        stprofile::setList(profile.mainChartTechs, {TECH_MA, TECH_BOLL});
    }
    // The profile is reached through a global getter and outlives the test, so its overlay list is
    // emptied for whatever runs next.
    void TearDown() override { stprofile::setList(GetStProfile().mainChartTechs, {}); }

    // An intraday chart of `bars` one-minute bars from 09:31.
    struct Chart : EngineSetup<CSimpleStockGraph> {
        // Adding i to the key counts up its minute digits without a carry into the hour, so the
        // keys stay real times for at most 29 bars, 09:31 to 09:59. The 20 bars used here end at
        // 09:50. Prices cycle from 100 to 104.
        explicit Chart(int bars) : EngineSetup(0) {
            CKData &k = graph.GetStock().GetKData(KTYPE_MIN1);
            for (int i = 0; i < bars; ++i)
                k.Add(charttest::keyedBar(kFirstKey + static_cast<uint32_t>(i), 100.0f + i % 5, 1000.0f + 100 * i));
            graph.PrepareData();
            graph.PrepareVisibleRange();
            // The last argument puts the cursor on bar 2, which the tests below read as 09:33 and
            // 102.00. Without bars the range would be 0 to -1, so the call is left out.
            if (bars > 0)
                graph.SetVisibleRange(0, bars - 1, 2);
            // Preparing the chart may ask for repaints; the count starts again so that a test sees
            // just its own.
            owner.invalidates = 0;
        }
    };
};

// A prefix match, so "MA" would also find a text such as "MACD".
bool anyTextStarting(const RecordingDC &dc, const QString &start) {
    for (const QString &t : charttest::TextsOf(dc))
        if (t.startsWith(start))
            return true;
    return false;
}

TEST_F(IntradayChart, ThePricePaneHasTheBarsAndTheCrosshairButNoOverlayOrTitle) {
    Chart chart(20);
    // The crosshair needs a mouse position for its price label, the "102.00" at the end of the
    // expected texts.
    chart.owner.mouse = platform::Point{200, 100};
    RecordingDC dc;
    chart.graph.DrawMainPane(&dc);
    EXPECT_FALSE(anyTextStarting(dc, QStringLiteral("MA")));
    EXPECT_FALSE(anyTextStarting(dc, QStringLiteral("BOLL")));
    // Comparing the whole list also catches unexpected texts. The frame's labels are a third of
    // the range apart, (105.04 - 99.00) / 3 = 2.013, and bar 2 has the price 100 + 2.
    for (const DrawCall &l : dc.CallsOf(DrawCall::Line))
        EXPECT_NE(l.pen.colour, GetSchemeColor(26)) << "no overlay curve";
    // The frame's four labels of the bars' range, then the crosshair on bar 2: no title.
    EXPECT_EQ(charttest::TextsOf(dc),
              (std::vector<QString>{"99.00", "101.01", "103.03", "105.04", "T:01/05/09:33", "102.00"}));
}

TEST_F(IntradayChart, TheVolumePaneWhateverTheSubChartList) {
    charttest::setSubChartList({TECH_KDJ});
    Chart chart(20);
    RecordingDC dc;
    chart.graph.DrawSubPanes(&dc);
    EXPECT_TRUE(anyTextStarting(dc, QStringLiteral("VOLUME")));
    // Its refreshed title follows the list's entry at its place: KDJ draws nothing there.
    chart.graph.DrawPaneTitles();
    EXPECT_TRUE(chart.owner.drawn.empty());
    // The list changes while the chart stays as it is, so the title must be looked up at each call
    // of DrawPaneTitles. That call takes no context; its output is recorded in the owner's drawn
    // list.
    charttest::setSubChartList({TECH_VOLUME});
    chart.graph.DrawPaneTitles();
    bool titled = false;
    for (const DrawCall &c : chart.owner.drawn)
        titled = titled || (c.kind == DrawCall::Text && c.text == QStringLiteral("VOLUME"));
    EXPECT_TRUE(titled);
}

TEST_F(IntradayChart, TheInfoLineShowsTheTimeOfDay) {
    Chart chart(20);
    RecordingDC dc;
    chart.graph.DrawInfoLine(&dc);
    ASSERT_EQ(charttest::TextsOf(dc).size(), 6u);
    EXPECT_EQ(charttest::TextsOf(dc)[0], QStringLiteral("时间=09:33"));
}

TEST_F(IntradayChart, RedrawnPanesHaveNoTimeStrip) {
    Chart chart(20);
    chart.graph.RedrawPanes();
    const int strip = chart.graph.GetClientRect().bottom - 17;
    // Without this check the loop would pass on an empty recording.
    ASSERT_FALSE(chart.owner.drawn.empty());
    for (const DrawCall &c : chart.owner.drawn)
        EXPECT_FALSE(c.kind == DrawCall::Fill && c.rect.top == strip &&
                     c.rect.bottom == chart.graph.GetClientRect().bottom);
}

// Without bars the command must leave the flag at 0 and ask for no repaint. With bars it flips the
// flag and asks for one.
TEST_F(IntradayChart, TheLegendOnlyAfterTheCommandAndNeverWithoutBars) {
    Chart empty(0);
    empty.graph.ToggleLegend();
    EXPECT_EQ(empty.graph.GetLegendFlag(), 0);
    EXPECT_EQ(empty.owner.invalidates, 0);
    RecordingDC nothing;
    empty.graph.DrawLegendBox(&nothing);
    EXPECT_TRUE(nothing.Calls().empty());

    Chart chart(20);
    const platform::Rect box = chart.graph.GetLegendBox();
    // Paints the whole chart and reads one pixel of the legend's top edge. The outline lies one
    // pixel inside the box, hence top + 1, and the middle of the edge keeps clear of the rounded
    // corners.
    auto outlinePixel = [&] {
        QImage image(600, 500, QImage::Format_RGB32);
        charttest::BlockTextDC dc(image);
        chart.graph.Draw(&dc, {0, 0, 600, 500});
        return platform::ui::refFromPixel(image.pixel(box.left + box.width() / 2, box.top + 1));
    };
    // The same pixel is read before the command, so the match afterwards can come only from the
    // legend.
    EXPECT_NE(outlinePixel(), role(24));
    chart.graph.ToggleLegend();
    EXPECT_EQ(chart.graph.GetLegendFlag(), 1);
    EXPECT_EQ(chart.owner.invalidates, 1);
    EXPECT_EQ(outlinePixel(), role(24));

    RecordingDC dc;
    chart.graph.DrawLegendBox(&dc);
    const std::vector<DrawCall> frames = dc.CallsOf(DrawCall::RoundRect);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, (platform::Rect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}));
    EXPECT_EQ(frames[0].pen.colour, role(24));
    // A null brush draws the outline without filling it, so the chart behind stays visible.
    EXPECT_EQ(frames[0].brush.style, platform::ui::BS_NULL);
    const std::vector<DrawCall> texts = dc.CallsOf(DrawCall::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, QStringLiteral("— CU2501"));
    EXPECT_EQ(texts[0].textColour, role(17));
    EXPECT_EQ(texts[0].points[0], (platform::Point{box.left, box.top + 5}));
    EXPECT_EQ(texts[1].text, QStringLiteral("— 成交量"));
    EXPECT_EQ(texts[1].textColour, 0x00FF0000u);
    EXPECT_EQ(texts[1].points[0], (platform::Point{box.left, box.top + 30}));
    // Both texts must be cut off at the box, and the clip must be gone afterwards, or later
    // drawing on the same context would be cut as well.
    for (const DrawCall &t : texts) {
        EXPECT_TRUE(t.clipped);
        EXPECT_EQ(t.clip, box);
        EXPECT_EQ(t.bkMode, platform::ui::TRANSPARENT);
    }
    EXPECT_FALSE(dc.HasClip());

    chart.graph.ToggleLegend();
    EXPECT_EQ(chart.graph.GetLegendFlag(), 0);
}

} // namespace
