// The tab strip's layout and hit test: trapezoids overlapping by their slants, contents widened to
// the minimum width, the current tab's slant over its neighbour, and the points that hit no tab.
#include <gtest/gtest.h>

#include "Quorvex/charts/TabStripGeometry.h"

using platform::Point;
using platform::Rect;

TEST(TabStripGeometry, TwoNarrowTabsAtTheMinimumWidth) {
    // H 20: slants of 10, tab rectangles inset by 5; both texts narrower than 30.
    const tagTABSTRIPLAYOUT layout = LayoutTabStrip({{24}, {18}}, 20, 32, 30, 1);
    ASSERT_EQ(layout.tabs.size(), 2u);
    const tagTABSHAPE &first = layout.tabs[0];
    const tagTABSHAPE &second = layout.tabs[1];
    EXPECT_EQ(first.outline, (std::array<Point, 4>{Point{32, 0}, {82, 0}, {72, 19}, {42, 19}}));
    EXPECT_EQ(first.textRect, (Rect{42, 0, 72, 20}));
    EXPECT_EQ(first.tabRect, (Rect{37, 1, 77, 19}));
    // The second starts where the first's bottom edge ends: their slants overlap.
    EXPECT_EQ(second.outline, (std::array<Point, 4>{Point{72, 0}, {122, 0}, {112, 19}, {82, 19}}));
    EXPECT_EQ(second.tabRect, (Rect{77, 1, 117, 19}));
    EXPECT_EQ(layout.nextX, 112);
    EXPECT_FALSE(layout.hasCurrentSlant); // the current tab is the last
}

TEST(TabStripGeometry, TheCurrentTabsSlantLiesOverItsRightNeighbour) {
    const tagTABSTRIPLAYOUT layout = LayoutTabStrip({{24}, {18}}, 20, 32, 30, 0);
    ASSERT_TRUE(layout.hasCurrentSlant);
    EXPECT_EQ(layout.slant, (std::array<Point, 3>{Point{72, 0}, {82, 0}, {72, 18}}));
    EXPECT_EQ(layout.slantLineFrom, (Point{72, 1}));
    EXPECT_EQ(layout.slantLineTo, (Point{72, 18}));
    for (int current : {-1, 2, 7})
        EXPECT_FALSE(LayoutTabStrip({{24}, {18}}, 20, 32, 30, current).hasCurrentSlant) << current;
}

TEST(TabStripGeometry, IconsAndWideTexts) {
    tagTABMEASURE withIcon{40, true, 16, 12};
    const tagTABSTRIPLAYOUT layout = LayoutTabStrip({withIcon, {50}}, 21, 32, 30, 0);
    // H 21: slants of 10, insets of 5; content 16 + 40.
    EXPECT_EQ(layout.tabs[0].icon, (Point{42, 4}));
    EXPECT_EQ(layout.tabs[0].textRect, (Rect{58, 0, 98, 21}));
    EXPECT_EQ(layout.tabs[0].outline[1], (Point{32 + 21 + 56, 0}));
    EXPECT_EQ(layout.tabs[1].textRect, (Rect{98 + 10, 0, 98 + 10 + 50, 21}));
    // With an icon, the text gets what the minimum width leaves beside it.
    const tagTABSTRIPLAYOUT narrow = LayoutTabStrip({{4, true, 16, 16}}, 20, 32, 30, 0);
    EXPECT_EQ(narrow.tabs[0].textRect, (Rect{58, 0, 72, 20}));
}

TEST(TabStripGeometry, HitsAndMisses) {
    const tagTABSTRIPLAYOUT layout = LayoutTabStrip({{24}, {18}}, 20, 32, 30, 0);
    std::vector<Rect> rects;
    for (const tagTABSHAPE &tab : layout.tabs)
        rects.push_back(tab.tabRect);
    struct Case {
        int x, y, tab;
    };
    const Case cases[] = {
        {20, 5, -1}, // the left 32 pixels
        {36, 5, -1}, // the first tab's left slant, outside its rectangle
        {37, 5, 0},   {76, 18, 0}, {77, 5, 1}, {116, 5, 1}, {80, 0, -1}, // the row above the rectangles
        {80, 19, -1},                                                    // the row below
        {117, 5, -1},                                                    // right of the last
    };
    for (const Case &c : cases)
        EXPECT_EQ(HitTestTabs(rects, c.x, c.y), c.tab) << c.x << "," << c.y;
    EXPECT_EQ(HitTestTabs({}, 40, 5), -1);
}
