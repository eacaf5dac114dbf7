// The indicator curve drawers through the recording device context, fed by a scripted indicator
// whose values and gaps are given per bar.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "Quorvex/charts/TechniqueDrawers.h"
#include "Quorvex/series/KData.h"
#include "Quorvex/series/SPDWordArray.h"
#include "Quorvex/series/Technique.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "tests/charts/ChartTestSupport.h"

using namespace platform;
using namespace platform::ui;
using charttest::role;

namespace {

using Row = std::array<double, 5>;

// Values per bar (a missing bar has none); ComputeForDays reads line k of a bar for the k-th days
// value it was given. Every call is logged with its bar and usePrev flag.
class ScriptedTechnique : public CTechnique {
public:
    // A bar without an entry makes every Compute function return 0. Values left out of a Row are
    // 0, so {11} stands for 11, 0, 0, 0, 0.
    std::map<int, Row> rows;
    std::vector<int> daysOrder;
    std::vector<std::pair<int, int>> calls;

    int Compute1(double *v1, int i, int usePrevious) override { return take(i, usePrevious, {v1}); }
    int Compute2(double *v1, double *v2, int i, int usePrevious) override { return take(i, usePrevious, {v1, v2}); }
    int Compute3(double *v1, double *v2, double *v3, int i, int usePrevious) override {
        return take(i, usePrevious, {v1, v2, v3});
    }
    int Compute4(double *v1, double *v2, double *v3, double *v4, int i, int usePrevious) override {
        return take(i, usePrevious, {v1, v2, v3, v4});
    }
    int Compute5(double *v1, double *v2, double *v3, double *v4, double *v5, int i, int usePrevious) override {
        return take(i, usePrevious, {v1, v2, v3, v4, v5});
    }
    // NaN counts as no value here and returns 0, while take passes NaN on and returns 1. The call
    // is logged before the checks, so bars without a value show up in calls too.
    int ComputeForDays(double *value, int i, int days, int usePrevious) override {
        calls.emplace_back(i, usePrevious);
        const auto row = rows.find(i);
        const auto line = std::find(daysOrder.begin(), daysOrder.end(), days);
        if (row == rows.end() || line == daysOrder.end() || std::isnan(row->second[line - daysOrder.begin()]))
            return 0;
        *value = row->second[line - daysOrder.begin()];
        return 1;
    }

private:
    // Fills the outputs in argument order from the front of the row: Compute2 on {10, 50} sets v1
    // to 10 and v2 to 50. A bar without a row leaves the outputs as they were.
    int take(int i, int usePrevious, std::initializer_list<double *> outputs) {
        calls.emplace_back(i, usePrevious);
        const auto row = rows.find(i);
        if (row == rows.end())
            return 0;
        int k = 0;
        for (double *out : outputs)
            *out = row->second[k++];
        return 1;
    }
};

// Bars 0..9 visible, 6 pixels wide from x 0: the centre of bar i is 6i + 2. The pane 0..270 x
// 0..119 has its band at 17..119 and H = 100, so with lo 0 and hi 100 a value v lies at 119 - v.
tagCHARTGEOMETRY engine() {
    // cursorBar is not set here; the title tests rely on its default meaning no cursor, so that
    // the last bar of the series is read.
    tagCHARTGEOMETRY g;
    g.firstVisible = 0;
    g.lastVisible = 9;
    g.barWidth = 6;
    g.priceArea = {0, 17, 270, 118};
    g.chartArea = {0, 0, 271, 119};
    return g;
}

const Rect kPane{0, 0, 270, 119};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int centre(int bar) {
    return 6 * bar + 2;
}

// The bars are blank, as the values come from ScriptedTechnique and only the count matters. The
// fixture takes 12, so the last bar, 11, lies past the last visible one, 9.
CKData seriesOf(int count) {
    CKData data(KTYPE_MIN1);
    for (int i = 0; i < count; ++i)
        data.Add(tagKLINEDATA{});
    return data;
}

std::vector<std::vector<Point>> linesOf(const RecordingDC &dc) {
    std::vector<std::vector<Point>> result;
    for (const DrawCall &call : dc.CallsOf(DrawCall::Line))
        result.push_back(call.points);
    return result;
}

QStringList textsOf(const RecordingDC &dc) {
    QStringList result;
    for (const DrawCall &call : dc.CallsOf(DrawCall::Text))
        result << call.text;
    return result;
}

class TechniqueDrawers : public testing::Test {
protected:
    void SetUp() override { charttest::installDistinctScheme(); }

    void line1(int titleOnly, int style = TECH_LINE_STYLE_LINE, double lo = 0, double hi = 100) {
        DrawTechLine1(geometry, &dc, titleOnly, TECH_BBI, &tech, &series, role(26), style, kPane, lo, hi);
    }

    tagCHARTGEOMETRY geometry = engine();
    ScriptedTechnique tech;
    CKData series = seriesOf(12);
    RecordingDC dc;
};

} // namespace

TEST_F(TechniqueDrawers, TitleEntriesFitBetweenTheOffsetAndTheRightEdge) {
    // Bar 11 is the last of the series, the one the title reads. In the 270 wide pane the second
    // value of DrawTechLine2, 20, gets no entry.
    tech.rows[11] = {12.5, 20, 30, 40, 50};
    tech.daysOrder = {5, 10, 20};

    DrawTechLine2(geometry, &dc, 1, TECH_MTM, &tech, &series, role(27), role(28), QStringLiteral("MTM"),
                  QStringLiteral("MA"), kPane, 0, 100);
    EXPECT_EQ(textsOf(dc), (QStringList{"MTM", "MTM 12.50"}));
    const auto texts = dc.CallsOf(DrawCall::Text);
    EXPECT_EQ(texts[0].points[0], (Point{5, 1}));
    EXPECT_EQ(texts[0].textColour, role(24));
    EXPECT_EQ(texts[0].font.height, 14);
    EXPECT_EQ(texts[1].points[0], (Point{70, 1}));
    EXPECT_EQ(texts[1].textColour, role(27));
    EXPECT_EQ(texts[1].bkColour, role(15));
    EXPECT_EQ(texts[1].font.height, 12);
    ASSERT_EQ(dc.CallsOf(DrawCall::Fill).size(), 1u);
    EXPECT_EQ(dc.CallsOf(DrawCall::Fill)[0].rect, (Rect{1, 1, 269, 16}));
    EXPECT_EQ(dc.CallsOf(DrawCall::Fill)[0].colour, role(15));

    dc.Clear();
    CSPDWordArray days;
    technique::setDaysList(days, {5, 10, 20});
    DrawTechDaysLines(geometry, &dc, 1, TECH_MA, &tech, &series, &days, kPane, 0, 100);
    // The entries start at x 70 and 170; a third at 270 would lie past the right edge of the pane,
    // so 20MA is left out.
    EXPECT_EQ(textsOf(dc), (QStringList{"MA", "5MA 12.50", "10MA 20.00"}));
    EXPECT_EQ(dc.CallsOf(DrawCall::Text)[1].points[0], (Point{70, 1}));
    EXPECT_EQ(dc.CallsOf(DrawCall::Text)[2].points[0], (Point{170, 1}));
    EXPECT_EQ(dc.CallsOf(DrawCall::Text)[2].textColour, role(27));

    dc.Clear();
    line1(1);
    // The BBI entry has two spaces between name and value, the other titles one.
    EXPECT_EQ(textsOf(dc), (QStringList{"BBI", "BBI  12.50"}));
    dc.Clear();
    DrawTechLine5(geometry, &dc, 1, &tech, &series, role(26), role(27), role(28), role(29), role(30), "a", "b", "c",
                  "d", "e", Rect{0, 0, 1000, 119}, 0, 100);
    EXPECT_EQ(textsOf(dc), (QStringList{"CR", "a 12.50", "b 20.00", "c 30.00", "d 40.00", "e 50.00"}));
}

TEST_F(TechniqueDrawers, TitleReadsTheCursorBarOrTheLastBar) {
    tech.rows[11] = {11};
    tech.rows[4] = {4};
    line1(1);
    EXPECT_EQ(textsOf(dc).last(), QStringLiteral("BBI  11.00"));
    EXPECT_EQ(tech.calls, (std::vector<std::pair<int, int>>{{11, 0}}));

    dc.Clear();
    geometry.cursorBar = 4;
    line1(1);
    EXPECT_EQ(textsOf(dc).last(), QStringLiteral("BBI  4.00"));

    dc.Clear();
    geometry.cursorBar = 5; // no value: the short name stands alone
    line1(1);
    EXPECT_EQ(textsOf(dc), (QStringList{"BBI"}));

    dc.Clear();
    // The cursor still stands on bar 5, which has no value, so the short name is all that is
    // expected.
    line1(1, TECH_LINE_STYLE_LINE, 50, 50.00005); // no range: the title is still written
    EXPECT_EQ(textsOf(dc), (QStringList{"BBI"}));
}

// A segment starts one bar width left of its own bar, at the height of the last accepted point.
// After 20 at bar 1 and 200 at bar 2, the value 30 at bar 3 (x 20) gives a line from (14, 99) to
// (20, 89). The band test works on the height, not on hi: 101 and 102 lie above hi 100 but are
// drawn at 18 and 17, while 103 at 16 falls out.
TEST_F(TechniqueDrawers, CurvesBreakAtValuesOutsideTheBand) {
    struct Case {
        const char *what;
        std::vector<std::optional<double>> values; // per bar 0..9
        std::vector<std::vector<Point>> lines;
    };
    const std::vector<Case> cases = {
        {"all inside", {10, 20, 30}, {{{2, 109}, {8, 99}}, {{8, 99}, {14, 89}}}},
        {"above hi: the next segment starts one bar width left of its bar",
         {10, 20, 200, 30},
         {{{2, 109}, {8, 99}}, {{14, 99}, {20, 89}}}},
        {"not a number breaks it the same way", {10, 20, kNaN, 30}, {{{2, 109}, {8, 99}}, {{14, 99}, {20, 89}}}},
        {"infinite",
         {10, 20, std::numeric_limits<double>::infinity(), 30},
         {{{2, 109}, {8, 99}}, {{14, 99}, {20, 89}}}},
        {"first point outside: nothing in the pass", {-5, 20, 30, 40}, {}},
        {"first point not finite: nothing in the pass", {kNaN, 20, 30, 40}, {}},
        {"gaps are passed over", {std::nullopt, 10, std::nullopt, 20}, {{{14, 109}, {20, 99}}}},
        {"the band starts under the strip: 16 out, 17 in", {101, 103, 102}, {{{8, 18}, {14, 17}}}},
    };
    for (const Case &c : cases) {
        ScriptedTechnique scripted;
        // nullopt adds no row, so Compute1 returns 0 and the bar is skipped; NaN adds a row and
        // comes back as a computed value. That is why a leading gap still leaves a curve but a
        // leading NaN ends the pass.
        for (size_t i = 0; i < c.values.size(); ++i)
            if (c.values[i])
                scripted.rows[static_cast<int>(i)] = {*c.values[i]};
        RecordingDC recorded;
        DrawTechLine1(geometry, &recorded, 0, TECH_BBI, &scripted, &series, role(26), TECH_LINE_STYLE_LINE, kPane, 0,
                      100);
        EXPECT_EQ(linesOf(recorded), c.lines) << c.what;
        EXPECT_TRUE(recorded.CallsOf(DrawCall::Text).empty()) << c.what;
    }
}

// Bar 2 is the first with a value, so the flag turns to 1 from bar 3 on. The missing bar 4 does
// not turn it back.
TEST_F(TechniqueDrawers, UsePrevIsSetOnceABarHasBeenComputed) {
    tech.rows = {{2, {10}}, {3, {20}}, {5, {30}}};
    line1(0);
    EXPECT_EQ(tech.calls, (std::vector<std::pair<int, int>>{
                              {0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}));
}

// The second value of bar 1, 150, lies at -31 and takes the whole bar out, even for the first
// curve, whose 20 would fit. Both curves then get a single segment into bar 2, from x 14 - 6 = 8
// at the heights of bar 0.
TEST_F(TechniqueDrawers, EveryCurveOfALineDrawerSharesTheBandTest) {
    tech.rows = {{0, {10, 50}}, {1, {20, 150}}, {2, {30, 60}}};
    DrawTechLine2(geometry, &dc, 0, TECH_MTM, &tech, &series, role(27), role(28), "a", "b", kPane, 0, 100);
    const auto lines = dc.CallsOf(DrawCall::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<Point>{{8, 109}, {14, 89}}));
    EXPECT_EQ(lines[0].pen.colour, role(27));
    EXPECT_EQ(lines[1].points, (std::vector<Point>{{8, 69}, {14, 59}}));
    EXPECT_EQ(lines[1].pen.colour, role(28));
}

// Column 0 of a row holds the 5-day curve, column 1 the 10-day one. The 150 on bar 0 ends only the
// 10-day pass, unlike in DrawTechLine2, where one value outside breaks both curves.
TEST_F(TechniqueDrawers, DaysCurvesAreDrawnOneAfterTheOtherEachWithItsOwnBand) {
    tech.daysOrder = {5, 10};
    tech.rows = {{0, {10, 150}}, {1, {20, 60}}, {2, {30, 70}}};
    CSPDWordArray days;
    technique::setDaysList(days, {5, 10});
    DrawTechDaysLines(geometry, &dc, 0, TECH_MA, &tech, &series, &days, kPane, 0, 100);
    const auto lines = dc.CallsOf(DrawCall::Line);
    ASSERT_EQ(lines.size(), 2u); // the 10-day curve starts outside the band and draws nothing
    EXPECT_EQ(lines[0].points, (std::vector<Point>{{2, 109}, {8, 99}}));
    EXPECT_EQ(lines[0].pen.colour, role(26));
    EXPECT_EQ(lines[1].points, (std::vector<Point>{{8, 99}, {14, 89}}));
}

// Ten values give nine circles, each reaching 2 pixels around its point: 11 at bar 1 lies at (8,
// 108), so its box runs from (6, 106) to (10, 110).
TEST_F(TechniqueDrawers, DotsStyleDrawsACircleAtEveryPointButTheFirst) {
    for (int i = 0; i < 10; ++i)
        tech.rows[i] = {10.0 + i};
    const Pen callerPen{PS_SOLID, 1, 0x00ABCDEF};
    dc.SelectPen(callerPen);
    line1(0, TECH_LINE_STYLE_DOTS);
    const auto circles = dc.CallsOf(DrawCall::Ellipse);
    ASSERT_EQ(circles.size(), 9u);
    EXPECT_EQ(circles[0].rect, (Rect{centre(1) - 2, 108 - 2, centre(1) + 2, 108 + 2}));
    EXPECT_EQ(circles[0].pen.colour, role(26));
    EXPECT_TRUE(dc.CallsOf(DrawCall::Line).empty());
    // The circles are drawn with the curve's own pen, so the drawer has to put the caller's back.
    EXPECT_EQ(dc.CurrentPen(), callerPen);

    dc.Clear();
    line1(0, 3);
    EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(TechniqueDrawers, NothingWithoutVisibleBarsOrRange) {
    for (int i = 0; i < 10; ++i)
        tech.rows[i] = {10.0 + i};
    line1(0, TECH_LINE_STYLE_LINE, 50, 50.00009);
    EXPECT_TRUE(dc.Calls().empty());
    line1(0, TECH_LINE_STYLE_LINE, kNaN, 100);
    EXPECT_TRUE(dc.Calls().empty());
    // Without visible bars even the short name is dropped, whereas a range that is too narrow
    // still leaves it. The recording is not cleared between the two calls, so the last check
    // covers both.
    geometry.firstVisible = -1;
    line1(1);
    geometry = engine();
    geometry.firstVisible = 10;
    line1(1);
    EXPECT_TRUE(dc.Calls().empty());
}
