// The arithmetic of one K-line bar and of the bar slots: y of the prices, body, tower parts,
// colour role, and the bars that are not drawn at all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Quorvex/charts/ChartGeometry.h"
#include "Quorvex/charts/KLineBarShape.h"
#include "Quorvex/series/KData.h"
#include "tests/charts/BarFixtures.h"

using charttest::bar;
using platform::Rect;

namespace {

// Price area 10..110 x 20..120: with lo 0 and hi 100 a price v lies at y = trunc(120 - v).
tagCHARTGEOMETRY engine(int style = CHART_STYLE_CANDLE, int barWidth = 6) {
    // Slot n starts at x = 10 + n * barWidth. The chart area is taller than the price area, so a
    // slot's height shows which of the two it was taken from.
    tagCHARTGEOMETRY g;
    g.firstVisible = 0;
    g.lastVisible = 20;
    g.barWidth = barWidth;
    g.priceArea = {10, 20, 110, 120};
    g.chartArea = {10, 3, 111, 140};
    g.chartStyle = style;
    return g;
}

CKData series(std::initializer_list<tagKLINEDATA> bars) {
    CKData data(KTYPE_MIN1);
    for (const tagKLINEDATA &b : bars)
        data.Add(b);
    return data;
}

} // namespace

TEST(ChartGeometry, BarSlotsAndBodyWidths) {
    struct Case {
        int barWidth, body;
    };
    // Body widths are odd, which gives each body a middle column for the shadow: 6 and 7 both
    // yield 5. Width 8 has no body, marked here by 0.
    const Case cases[] = {{1, 1}, {2, 1}, {4, 3}, {5, 3}, {6, 5}, {7, 5}, {9, 7}, {10, 7}, {13, 11}, {15, 11}, {8, 0}};
    for (const Case &c : cases) {
        tagCHARTGEOMETRY g = engine(CHART_STYLE_CANDLE, c.barWidth);
        g.firstVisible = 5;
        Rect slot;
        int left = -1, right = -1, centre = -1;
        EXPECT_EQ(g.GetBarRect(7, &slot, &left, &right, &centre), c.body ? 1 : 0) << c.barWidth;
        // Bar 7 is the third slot when bar 5 is the first visible, hence the two widths before it.
        // The slot is filled in even for width 8, where the return value is 0: it then spans 26 to
        // 34.
        EXPECT_EQ(slot, (Rect{10 + 2 * c.barWidth, 3, 10 + 3 * c.barWidth, 140})) << c.barWidth;
        if (c.body) {
            EXPECT_EQ(right - left, c.body);
            // Integer division picks the middle column: a body of 5 has its centre at left + 2.
            EXPECT_EQ(centre, left + c.body / 2);
        }
    }
    tagCHARTGEOMETRY g = engine();
    g.firstVisible = 5;
    // Bar 4 lies just before the window and 21 just after it. The outputs are null because the
    // answer alone matters here.
    EXPECT_EQ(g.GetBarRect(4, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(g.GetBarRect(21, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(g.GetBarRect(-1, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(ChartGeometry, ValuesMapInDoubleAndTruncateTowardZero) {
    struct Case {
        double v, lo, hi;
        int bottom, height;
        int ok, y;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The value is scaled by height / (hi - lo) and subtracted from bottom in double; truncation
    // comes last. In the last row, 0 + 1e12 * 100 is far above the largest int, so the mapping
    // fails.
    const Case cases[] = {
        {30.5, 0, 100, 120, 100, 1, 89}, // 120 - 30.5 = 89.5: not 120 - trunc(30.5) = 90
        {100, 0, 100, 120, 100, 1, 20},  // hi at the top
        {0, 0, 100, 120, 100, 1, 120},   // lo at the bottom
        {100.5, 0, 100, 100, 100, 1, 0}, // -0.5 truncates toward zero
        {std::nan(""), 0, 100, 120, 100, 0, -7},
        {inf, 0, 100, 120, 100, 0, -7},
        {1e300, 0, 100, 120, 100, 0, -7}, // y far outside int
        {-1e12, 0, 1, 0, 100, 0, -7},
    };
    for (const Case &c : cases) {
        // The sentinel shows that a failed mapping leaves the output as it was.
        int y = -7;
        EXPECT_EQ(chartgeometry::MapValueToY(c.v, c.lo, c.hi, c.bottom, c.height, &y), c.ok) << c.v;
        EXPECT_EQ(y, c.y) << c.v;
    }
}

TEST(KLineBarShape, GeometryOfTheStyles) {
    struct Case {
        const char *what;
        // The position picks the slot on the screen and the index picks the bar in the series.
        // They are set apart here, so a mix-up of the two gives a wrong x or wrong prices.
        int style, barWidth, position, index, highlight;
        uint32_t boundary;
        std::vector<tagKLINEDATA> bars;
        int yOpen, yHigh, yLow, yClose;
        Rect body;
        int colourRole;
        bool filled, hollow;
        Rect hollowRect;
        bool filledPart;
        Rect filledRect;
    };
    // No 32-bit key is greater than this boundary, so these bars count as real.
    const uint32_t none = 0xFFFFFFFF;
    // clang-format off
    const std::vector<Case> cases = {
        {"open equal to close: one pixel high, up colour", 1, 6, 0, 0, 0, none, {bar(50, 60, 40, 50)},
         70, 60, 80, 70, {10, 70, 15, 71}, 17, false, false, {}, false, {}},
        {"down candle", 1, 6, 2, 0, 0, none, {bar(60, 65, 35, 40)},
         60, 55, 85, 80, {22, 60, 27, 81}, 19, false, false, {}, false, {}},
        {"body width 1: one column", 1, 2, 3, 0, 0, none, {bar(40, 70, 30, 60)},
         80, 50, 90, 60, {16, 60, 17, 81}, 17, false, false, {}, false, {}},
        {"bar line down bar in the up role", 2, 6, 0, 0, 0, none, {bar(60, 65, 35, 40)},
         60, 55, 85, 80, {10, 60, 15, 81}, 17, false, false, {}, false, {}},
        {"tower down after up: hollow above the previous open", 3, 6, 1, 1, 0, none,
         {bar(40, 60, 40, 60), bar(70, 70, 30, 30)},
         50, 50, 90, 90, {16, 50, 21, 91}, 19, true, true, {16, 50, 21, 80}, false, {}},
        {"tower up after down: filled below the previous open", 3, 6, 1, 1, 0, none,
         {bar(60, 60, 40, 40), bar(30, 70, 30, 70)},
         90, 50, 90, 50, {16, 50, 21, 91}, 17, false, false, {}, true, {16, 60, 21, 91}},
        {"tower first bar never split", 3, 6, 0, 0, 0, none, {bar(70, 70, 30, 30)},
         50, 50, 90, 90, {10, 50, 15, 91}, 19, true, false, {}, false, {}},
        {"tower both rising: no split", 3, 6, 1, 1, 0, none, {bar(40, 60, 40, 60), bar(50, 70, 50, 70)},
         70, 50, 70, 50, {16, 50, 21, 71}, 17, false, false, {}, false, {}},
        {"projection bar", 1, 6, 0, 0, 0, 99, {bar(60, 65, 35, 40, 100)},
         60, 55, 85, 80, {10, 60, 15, 81}, 21, false, false, {}, false, {}},
        {"key at the boundary is real", 1, 6, 0, 0, 0, 100, {bar(60, 65, 35, 40, 100)},
         60, 55, 85, 80, {10, 60, 15, 81}, 19, false, false, {}, false, {}},
        {"highlight over projection", 1, 6, 0, 0, 1, 99, {bar(60, 65, 35, 40, 100)},
         60, 55, 85, 80, {10, 60, 15, 81}, 23, false, false, {}, false, {}},
        {"highlighted tower hollow outlined in the highlight", 3, 6, 1, 1, 1, none,
         {bar(40, 60, 40, 60), bar(70, 70, 30, 30)},
         50, 50, 90, 90, {16, 50, 21, 91}, 23, true, true, {16, 50, 21, 80}, false, {}},
    };
    // clang-format on
    for (const Case &c : cases) {
        tagCHARTGEOMETRY g = engine(c.style, c.barWidth);
        // A bar is a projection when its key is greater than the boundary: key 100 is one with
        // boundary 99, but not with 100. The highlight role 23 takes precedence over the
        // projection role 21, which replaces the up and down roles 17 and 19.
        g.projectionBoundary = c.boundary;
        CKData data(KTYPE_MIN1);
        // The tower cases that split add two bars and draw index 1, as the shape depends on the
        // bar before it.
        for (const tagKLINEDATA &b : c.bars)
            data.Add(b);
        tagKLINEBARSHAPE s;
        // A failed assertion ends the test here, since the fields below mean nothing when no shape
        // was computed.
        ASSERT_EQ(ComputeKLineBar(&data, g, c.position, c.index, c.highlight, 0.0, 100.0, &s), 1) << c.what;
        EXPECT_EQ(s.yOpen, c.yOpen) << c.what;
        EXPECT_EQ(s.yHigh, c.yHigh) << c.what;
        EXPECT_EQ(s.yLow, c.yLow) << c.what;
        EXPECT_EQ(s.yClose, c.yClose) << c.what;
        EXPECT_EQ(s.body, c.body) << c.what;
        EXPECT_EQ(s.colourRole, c.colourRole) << c.what;
        EXPECT_EQ(s.bodyFilled, c.filled) << c.what;
        EXPECT_EQ(s.hasHollow, c.hollow) << c.what;
        // The hollow rectangle and its outline role are compared only when the flag says they are
        // present. A highlighted bar takes role 23 for that outline too.
        if (c.hollow) {
            EXPECT_EQ(s.hollow, c.hollowRect) << c.what;
            EXPECT_EQ(s.upRole, c.highlight ? 23 : 17) << c.what;
        }
        EXPECT_EQ(s.hasFilledPart, c.filledPart) << c.what;
        if (c.filledPart) {
            EXPECT_EQ(s.filledPart, c.filledRect) << c.what;
        }
    }
}

TEST(KLineBarShape, BarsThatAreNotDrawn) {
    struct Case {
        const char *what;
        int style, position, index, lastVisible;
        double lo, hi;
        tagKLINEDATA b;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Each row is refused with a result of 0. Slot 16 with width 6 covers 106 to 112 and so
    // crosses the right edge at 110. The high of 3e38 is a finite float, but over a range of 0 to
    // 1 its y is far outside int.
    const Case cases[] = {
        {"range below 0.0001", 1, 0, 0, 20, 50.0, 50.00009, bar(50, 50, 50, 50)},
        {"position after the window", 1, 21, 0, 20, 0, 100, bar(50, 60, 40, 50)},
        {"negative position", 1, -1, 0, 20, 0, 100, bar(50, 60, 40, 50)},
        {"index outside the series", 1, 0, 1, 20, 0, 100, bar(50, 60, 40, 50)},
        {"slot past the price area", 1, 16, 0, 20, 0, 100, bar(50, 60, 40, 50)},
        {"unknown style", 4, 0, 0, 20, 0, 100, bar(50, 60, 40, 50)},
        {"high not finite", 1, 0, 0, 20, 0, 100, bar(50, inf, 40, 50)},
        {"low not a number", 1, 0, 0, 20, 0, 100, bar(50, 60, std::nanf(""), 50)},
        {"high far beyond int", 1, 0, 0, 20, 0, 1, bar(50, 3e38f, 40, 50)},
    };
    for (const Case &c : cases) {
        tagCHARTGEOMETRY g = engine(c.style);
        g.lastVisible = c.lastVisible;
        // The series has a single bar, which makes index 0 valid and index 1 the first one
        // outside.
        CKData data = series({c.b});
        tagKLINEBARSHAPE s;
        EXPECT_EQ(ComputeKLineBar(&data, g, c.position, c.index, 0, c.lo, c.hi, &s), 0) << c.what;
    }
    // A slot that ends exactly on the price area's right edge is drawn; the next one is not.
    CKData data = series({bar(50, 60, 40, 50)});
    tagKLINEBARSHAPE s;
    // With width 5, slot 19 covers 105 to 110. Slot 20 is still inside the visible window, which
    // ends at 20, so its refusal below comes from the right edge alone.
    EXPECT_EQ(ComputeKLineBar(&data, engine(CHART_STYLE_CANDLE, 5), 19, 0, 0, 0, 100, &s), 1);
    EXPECT_EQ(s.slotRight, 110);
    EXPECT_EQ(ComputeKLineBar(&data, engine(CHART_STYLE_CANDLE, 5), 20, 0, 0, 0, 100, &s), 0);
    // A null series is answered with 0 as well.
    EXPECT_EQ(ComputeKLineBar(nullptr, engine(), 0, 0, 0, 0, 100, &s), 0);
}
