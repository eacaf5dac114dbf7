// The chart engine's arithmetic without an engine: pane layouts, the bar-width sequence, fitting
// the visible window, the rubber-band zoom range, border drags and projection-bar steps.
#include <gtest/gtest.h>

#include <vector>

#include "Quorvex/charts/GraphLayout.h"
#include "Quorvex/series/TimeKeys.h"

using platform::Rect;

// Calls the functions of graphlayout with plain numbers and compares the results with tables
// worked out by hand, so no chart, window or profile is needed. Rectangles have exclusive right
// and bottom edges, while bar ranges include both ends. ComputeLayout supplies the panes that the
// border test then drags. Several functions change the value passed to them and report through
// their result whether there was something to do, so those tests start each case from a fresh
// copy.
TEST(GraphLayout, PanesOfAClientRectangle) {
    struct Case {
        Rect rect;
        int panes;
        int tabStrip;
        Rect client, tabStripRect, pricePane, priceArea;
        std::vector<Rect> lower;
        Rect chartArea;
    };
    // The time strip takes the lowest 18 pixels of the client. What lies between it and the top,
    // 19, is divided by the number of panes plus 1.8 and truncated: (462 - 19) / 3.8 gives 116 for
    // each lower pane. The price pane takes the rest, so rounding never leaves a gap: 462 - 2 *
    // 116 = 230. Its price area starts 17 pixels down, below the title, and lies one pixel inside
    // the other edges.
    const Case cases[] = {
        // Two indicator panes: unit = trunc(443 / 3.8) = 116.
        {{0, 0, 600, 500},
         2,
         20,
         {0, 0, 600, 480},
         {0, 480, 600, 500},
         {84, 19, 574, 230},
         {85, 36, 573, 229},
         {{84, 230, 574, 346}, {84, 346, 574, 462}},
         {84, 19, 574, 480}},
        // No pane: the price pane reaches the time strip.
        {{0, 0, 600, 500},
         0,
         20,
         {0, 0, 600, 480},
         {0, 480, 600, 500},
         {84, 19, 574, 462},
         {85, 36, 573, 461},
         {},
         {84, 19, 574, 480}},
        // The intraday chart: no tab strip, one pane of trunc(463 / 2.8) = 165.
        {{0, 0, 600, 500},
         1,
         0,
         {0, 0, 600, 500},
         {},
         {84, 19, 574, 317},
         {85, 36, 573, 316},
         {{84, 317, 574, 482}},
         {84, 19, 574, 500}},
        // An offset rectangle moves everything with it.
        {{10, 5, 610, 505},
         2,
         20,
         {10, 5, 610, 485},
         {10, 485, 610, 505},
         {94, 24, 584, 235},
         {95, 41, 583, 234},
         {{94, 235, 584, 351}, {94, 351, 584, 467}},
         {94, 24, 584, 485}},
    };
    for (const Case &c : cases) {
        const graphlayout::Layout layout = graphlayout::ComputeLayout(c.rect, c.panes, c.tabStrip);
        SCOPED_TRACE(c.panes);
        EXPECT_EQ(layout.client, c.client);
        EXPECT_EQ(layout.tabStrip, c.tabStripRect);
        EXPECT_EQ(layout.pricePane, c.pricePane);
        EXPECT_EQ(layout.priceArea, c.priceArea);
        EXPECT_EQ(layout.panes, c.lower);
        EXPECT_EQ(layout.chartArea, c.chartArea);
    }
    const graphlayout::Layout intraday = graphlayout::ComputeLayout({0, 0, 600, 500}, 1, 0);
    // The legend starts 5 pixels in from the top left corner of the price pane, (84, 19).
    EXPECT_EQ(intraday.legendBox, (Rect{89, 24, 158, 83}));
}

TEST(GraphLayout, BarWidthSequence) {
    struct Case {
        int width, larger, expected;
    };
    // Widths move along a fixed sequence and not by one pixel: 7 goes to 9 and 10 to 13. The ends,
    // 1 and 15, stay where they are. A width that is not in the sequence, such as 8, 0 or -3,
    // falls back to the default passed last, here 6, whichever direction was asked for.
    const Case cases[] = {{6, 1, 7}, {7, 1, 9}, {9, 1, 10}, {10, 1, 13}, {13, 1, 15}, {15, 1, 15}, {2, 1, 4},
                          {6, 0, 5}, {4, 0, 2}, {1, 0, 1},  {8, 1, 6},   {8, 0, 6},   {0, 1, 6},   {-3, 0, 6}};
    for (const Case &c : cases)
        EXPECT_EQ(graphlayout::NextBarWidth(c.width, c.larger, 6), c.expected) << c.width << " " << c.larger;
}

TEST(GraphLayout, VisibleWindowFitsTheCapacity) {
    using W = graphlayout::VisibleWindow;
    struct Case {
        const char *what;
        W before;
        int capacity, count;
        int result;
        W after;
    };
    // The cursor keeps its relative place, counted from one: in 41..90 bar 80 is the 40th of 50,
    // so among 100 it becomes the 80th and the window starts at 1. Going back, the 81st of 100
    // becomes 81 * 50 / 100 = 40, truncated. In the case at the newest bar, the 41st of 50 would
    // become the 82nd of 100 and give 109..208, which is moved back to 100..199. A cursor of -1
    // means none, and the result is 0 when there are no bars.
    const Case cases[] = {
        {"no window: the newest bars", {}, 100, 200, 1, {100, 199, -1}},
        {"a short series starts at bar 0", {}, 100, 30, 1, {0, 29, -1}},
        {"widened with the cursor keeping its place", {41, 90, 80}, 100, 200, 1, {1, 100, 80}},
        {"narrowed with the cursor keeping its place", {0, 99, 80}, 50, 200, 1, {41, 90, 80}},
        {"without a cursor the right end stays", {141, 190, -1}, 100, 200, 1, {91, 190, -1}},
        {"a cursor outside the window is dropped", {10, 20, 25}, 11, 200, 1, {10, 20, -1}},
        {"a cursor the shortened series leaves is dropped", {0, 99, 95}, 100, 50, 1, {0, 49, -1}},
        {"an empty series has no window", {}, 100, 0, 0, {0, -1, -1}},
        {"the window never passes the newest bar", {150, 199, 190}, 100, 200, 1, {100, 199, 190}},
        {"one bar", {}, 100, 1, 1, {0, 0, -1}},
    };
    for (const Case &c : cases) {
        // FitVisibleWindow rewrites its argument, so it works on a copy of the table's entry.
        W w = c.before;
        EXPECT_EQ(graphlayout::FitVisibleWindow(w, c.capacity, c.count), c.result) << c.what;
        EXPECT_EQ(w, c.after) << c.what << ": " << w.first << ".." << w.last << " cursor " << w.cursor;
    }
}

TEST(GraphLayout, RubberBandZoomRange) {
    struct Case {
        int a, b, width, first, last;
    };
    // The test is the number of bars times 15 against the width: 20..79 is 60 bars, or 900 pixels.
    // A narrower band grows by 16 bars on the left and 8 on the right in both cases here. The
    // first index may come out negative, since the range is not clipped to the series.
    const Case cases[] = {
        {20, 29, 600, 4, 37},  // 150 < 600: widened to fill 600 pixels at 15 a bar
        {20, 79, 600, 20, 79}, // 900 >= 600: the band itself
        {0, 39, 600, 0, 39},   // 600 is not less than 600
        {0, 9, 600, -16, 17},  // near the first bar the range starts before it
    };
    for (const Case &c : cases) {
        int first = 0, last = 0;
        graphlayout::ZoomRange(c.a, c.b, c.width, &first, &last);
        EXPECT_EQ(first, c.first) << c.a << ".." << c.b;
        EXPECT_EQ(last, c.last) << c.a << ".." << c.b;
    }
    // The old window 0..99 at 6 pixels spans 594; 33 bars need 15 before they do (and stop there).
    EXPECT_EQ(graphlayout::WidenToExtent(6, 594, 33, 6), 15);
    // 33 bars at 6 pixels already span 198, so the width stays; for 231 a single step to 7 is
    // enough.
    EXPECT_EQ(graphlayout::WidenToExtent(6, 198, 33, 6), 6);
    EXPECT_EQ(graphlayout::WidenToExtent(6, 231, 33, 6), 7);
}

// A border is the shared edge of two panes, so the bottom of the upper and the top of the lower
// move together. Each pane keeps at least 18 pixels: the first border stops at 19 + 18 = 37 and
// 346 - 18 = 328, the second at 462 - 18 = 444. The bottom of the last pane is no border, and
// asking for it returns 0 and moves nothing.
TEST(GraphLayout, BorderDragsStayInsideTheirPanes) {
    struct Case {
        const char *what;
        int border, y;
        int moved;
        int priceBottom, pane0Top, pane0Bottom, pane1Top;
    };
    // Price pane 19..230, panes 230..346 and 346..462.
    const Case cases[] = {
        {"under the price pane, 30 down", 0, 260, 1, 260, 260, 346, 346},
        {"under the price pane, past the next pane", 0, 400, 1, 328, 328, 346, 346},
        {"under the price pane, past its own title", 0, 5, 1, 37, 37, 346, 346},
        {"between the panes, 20 up", 1, 326, 1, 230, 230, 326, 326},
        {"between the panes, past the last", 1, 470, 1, 230, 230, 444, 444},
        {"no border under the last pane", 2, 400, 0, 230, 230, 346, 346},
    };
    for (const Case &c : cases) {
        graphlayout::Layout layout = graphlayout::ComputeLayout({0, 0, 600, 500}, 2, 20);
        EXPECT_EQ(graphlayout::DragBorder(layout, c.border, c.y), c.moved) << c.what;
        EXPECT_EQ(layout.pricePane.bottom, c.priceBottom) << c.what;
        // The price area is derived from the price pane and has to follow it when the pane's
        // bottom moves.
        EXPECT_EQ(layout.priceArea, graphlayout::PriceAreaOf(layout.pricePane)) << c.what;
        EXPECT_EQ(layout.panes[0].top, c.pane0Top) << c.what;
        EXPECT_EQ(layout.panes[0].bottom, c.pane0Bottom) << c.what;
        EXPECT_EQ(layout.panes[1].top, c.pane1Top) << c.what;
        EXPECT_EQ(layout.panes[1].bottom, 462) << c.what;
    }
}

// The info line's six texts keep their places on a wide chart, are packed on a narrow one and
// leave out, whole, what does not fit even so.
TEST(GraphLayout, InfoTextsKeepTheirPlacesOrArePackedWhole) {
    const std::vector<int> widths = {77, 91, 91, 91, 91, 77};
    const std::vector<int> fixed = {0, 120, 240, 360, 500, 630};
    struct Case {
        const char *what;
        int right;
        std::vector<int> ends;
    };
    // With room for all, each text ends 80 pixels after its fixed place, the last at 630 + 80 =
    // 710. At 590 that no longer fits, so the texts are packed by their own widths with 8 pixels
    // between them: 77, then 77 + 8 + 91 = 176, up to 558. At 300 the fourth would end at 374, so
    // it and those after it get -1, meaning not drawn.
    const Case cases[] = {
        {"wide", 1000, {80, 200, 320, 440, 580, 710}},
        {"the opening size", 590, {77, 176, 275, 374, 473, 558}},
        {"narrow", 300, {77, 176, 275, -1, -1, -1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(graphlayout::InfoTextEnds(widths, fixed, 80, 0, c.right), c.ends) << c.what;
}

// A projection bar begins flat: all four prices are the last close, volume and amount are copied,
// and the key is that of the following bar. StepProjectionBar then changes either the prices or
// the volume.
TEST(GraphLayout, ProjectionBars) {
    tagKLINEDATA last{};
    last.key = 20260105u;
    last.open = 2990;
    last.high = 3010;
    last.low = 2980;
    last.close = 3000;
    last.volume = 5000;
    last.amount = 123;
    const tagKLINEDATA day = graphlayout::MakeProjectionBar(last, KTYPE_DAY);
    EXPECT_EQ(day.open, 3000);
    EXPECT_EQ(day.high, 3000);
    EXPECT_EQ(day.low, 3000);
    EXPECT_EQ(day.close, 3000);
    EXPECT_EQ(day.volume, 5000);
    EXPECT_EQ(day.amount, 123);
    EXPECT_EQ(day.key, NextBarTime(KTYPE_DAY, last.key));
    // A minute chart's projection bar reads the next bar's minute: a real bar of that minute
    // takes its place.
    last.key = 1901090930u;
    EXPECT_EQ(graphlayout::MakeProjectionBar(last, KTYPE_MIN1).key, 1901090931u);
    // KTYPE_MINN does not tell the bar length, so it is passed as well: 5 minutes after 09:30 is
    // 09:35.
    EXPECT_EQ(graphlayout::MakeProjectionBar(last, KTYPE_MINN, 5).key, 1901090935u);

    struct Case {
        const char *what;
        float close, low, volume;
        int up, extend;
        int changed;
        float expectClose, expectLow, expectVolume;
    };
    // A price step is 0.2 percent but at least 0.001: 3000 moves by 6, while 0.2 would move by
    // 0.0004 and moves by 0.001. A volume step is a tenth but at least 100000: 2000000 moves by
    // 200000, 300000 by 100000. A step down is refused, with result 0, when the low or the volume
    // is not above the step, which keeps both positive.
    const Case cases[] = {
        {"Up at 3000 raises the prices by 6", 3000, 3000, 5000, 1, 0, 1, 3006, 3006, 5000},
        {"Up at 0.2 raises them by 0.001", 0.2f, 0.2f, 5000, 1, 0, 1, 0.201f, 0.201f, 5000},
        {"Down at 3000 lowers them by 6", 3000, 3000, 5000, 0, 0, 1, 2994, 2994, 5000},
        {"Down is refused by a low not above the step", 0.2f, 0.0005f, 5000, 0, 0, 0, 0.2f, 0.0005f, 5000},
        {"Shift+Up on 5000 adds 100000", 3000, 3000, 5000, 1, 1, 1, 3000, 3000, 105000},
        {"Shift+Up on 2000000 adds a tenth", 3000, 3000, 2000000, 1, 1, 1, 3000, 3000, 2200000},
        {"Shift+Down is refused by a volume not above the step", 3000, 3000, 5000, 0, 1, 0, 3000, 3000, 5000},
        {"Shift+Down on 300000 takes 100000", 3000, 3000, 300000, 0, 1, 1, 3000, 3000, 200000},
    };
    for (const Case &c : cases) {
        tagKLINEDATA bar{};
        bar.open = bar.high = bar.close = c.close;
        // Set apart from the other prices so that the refusal can be seen to depend on the low,
        // 0.0005, and not on the close, 0.2.
        bar.low = c.low;
        bar.volume = c.volume;
        EXPECT_EQ(graphlayout::StepProjectionBar(bar, c.up, c.extend), c.changed) << c.what;
        EXPECT_FLOAT_EQ(bar.close, c.expectClose) << c.what;
        EXPECT_FLOAT_EQ(bar.low, c.expectLow) << c.what;
        EXPECT_FLOAT_EQ(bar.volume, c.expectVolume) << c.what;
        if (c.extend) { // the amount follows the volume, even when it did not change
            // The amount is the mean of open and close times the volume, 3000 * 105000 = 315000000
            // in the first volume case. The refused step also sets it, from 0 to 3000 * 5000 =
            // 15000000.
            EXPECT_FLOAT_EQ(bar.amount, static_cast<float>((double(bar.open) + bar.close) * bar.volume * 0.5))
                << c.what;
        }
    }
}
