// DrawKLineBar on a device context: the calls of one candle, and a small fixture drawn in all
// three styles compared with its checked-in expected image.
#include <gtest/gtest.h>

#include "Quorvex/charts/KLineBarDrawer.h"
#include "Quorvex/series/KData.h"
#include "tests/charts/BarFixtures.h"
#include "tests/charts/ChartTestSupport.h"

using namespace platform;
using namespace platform::ui;
using charttest::bar;
using charttest::role;

namespace {

class KLineBarDrawer : public testing::Test {
protected:
    // The expectations name colours through role(n), so the scheme has to be in place before a
    // test draws or compares.
    void SetUp() override { charttest::installDistinctScheme(); }
};

// Rising, falling, flat, the tower's crossings, a projection bar at the end.
CKData fixture() {
    // The fifth argument of a bar is its key, 1 to 10 in rising order; the drawer compares it with
    // projectionBoundary.
    CKData data(KTYPE_MIN1);
    const tagKLINEDATA bars[] = {
        bar(14, 18, 12, 17, 1), bar(17, 22, 16, 21, 2),  bar(21, 22, 15, 16, 3), bar(16, 17, 12, 13, 4),
        bar(13, 20, 12, 19, 5), bar(19, 19, 17, 19, 6),  bar(19, 26, 18, 25, 7), bar(25, 27, 20, 22, 8),
        bar(22, 24, 14, 15, 9), bar(15, 21, 15, 20, 10),
    };
    for (const tagKLINEDATA &b : bars)
        data.Add(b);
    return data;
}

tagCHARTGEOMETRY panel(int style, int top) {
    tagCHARTGEOMETRY g;
    g.firstVisible = 0;
    g.lastVisible = 9;
    g.barWidth = 9;
    // The area holds ten slots of 9 pixels across and is 80 pixels high, so over prices 10 to 30
    // one unit takes 4 pixels.
    g.priceArea = {4, top + 4, 94, top + 84};
    g.chartArea = {4, top, 95, top + 88};
    g.chartStyle = style;
    g.projectionBoundary = 9; // bar 10 lies beyond the last real bar
    return g;
}

} // namespace

TEST_F(KLineBarDrawer, CandleFillsOutlinesAndDrawsBothShadowsInItsColour) {
    CKData data = fixture();
    RecordingDC dc;
    const Pen callerPen{PS_SOLID, 1, 0x00ABCDEF};
    dc.SelectPen(callerPen);
    DrawKLineBar(&data, panel(CHART_STYLE_CANDLE, 0), &dc, 2, 2, 0, 10.0, 30.0);

    // Bar 2 falls 21 -> 16: y = trunc(84 - (v - 10) * 80 / 20), body 40..60 in the down role.
    const Rect body{22, 40, 29, 61};
    ASSERT_EQ(dc.CallsOf(DrawCall::Fill).size(), 1u);
    EXPECT_EQ(dc.CallsOf(DrawCall::Fill)[0].rect, body);
    EXPECT_EQ(dc.CallsOf(DrawCall::Fill)[0].colour, role(19));
    EXPECT_EQ(dc.CallsOf(DrawCall::Frame)[0].rect, body);
    const auto lines = dc.CallsOf(DrawCall::Line);
    ASSERT_EQ(lines.size(), 2u);
    // The shadows leave out the body: high 22 maps to 36 and runs down to 40, low 15 maps to 64
    // and is reached from 61.
    EXPECT_EQ(lines[0].points, (std::vector<Point>{{25, 36}, {25, 40}}));
    EXPECT_EQ(lines[1].points, (std::vector<Point>{{25, 61}, {25, 64}}));
    EXPECT_EQ(lines[0].pen.colour, role(19));
    EXPECT_EQ(dc.CurrentPen(), callerPen);
    EXPECT_EQ(dc.GetBkColor(), role(15));

    RecordingDC none;
    // A null context must simply return, and a price range of 0.00005 is below the 0.0001 the
    // drawer needs.
    DrawKLineBar(&data, panel(CHART_STYLE_CANDLE, 0), nullptr, 2, 2, 0, 10.0, 30.0);
    DrawKLineBar(&data, panel(CHART_STYLE_CANDLE, 0), &none, 2, 2, 0, 10.0, 10.00005);
    EXPECT_TRUE(none.Calls().empty());
}

TEST_F(KLineBarDrawer, FixtureInTheThreeStylesMatchesItsExpectedImage) {
    CKData data = fixture();
    QImage image(98, 3 * 88, QImage::Format_RGB32);
    {
        PainterDC dc(image);
        // A new QImage has undefined pixels, so the whole image is filled first.
        dc.FillRect(Rect{0, 0, image.width(), image.height()}, role(15));
        const int styles[] = {CHART_STYLE_CANDLE, CHART_STYLE_BAR_LINE, CHART_STYLE_TOWER};
        for (int s = 0; s < 3; ++s) {
            const tagCHARTGEOMETRY g = panel(styles[s], s * 88);
            for (int i = 0; i < data.GetSize(); ++i)
                DrawKLineBar(&data, g, &dc, i, i, i == 7 ? 1 : 0, 10.0, 30.0);
        }
    }
    const QString difference = charttest::compareWithExpected(image, QStringLiteral("kline-bar-styles"));
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}
