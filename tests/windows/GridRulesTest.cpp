// The grid rules that need no widgets: sharing spare room, the sort state of caption presses and
// which clicks link a product.
#include <gtest/gtest.h>

#include <vector>

#include "Quorvex/windows/GridFocus.h"
#include "Quorvex/windows/GridSizing.h"

namespace {

TEST(GridRules, SpareRoomIsSharedEvenlyWithTheRemainderFromTheFirst) {
    struct Case {
        std::vector<int> sizes;
        int available;
        std::vector<int> expanded;
    };
    const Case cases[] = {
        {{10, 20, 30}, 90, {20, 30, 40}},
        {{10, 20, 30}, 62, {11, 21, 30}},
        {{10, 20, 30}, 60, {10, 20, 30}},
        {{10, 20, 30}, 40, {10, 20, 30}}, // never shrinks
        {{}, 100, {}},
        {{5}, 7, {7}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExpandToFit(c.sizes, c.available), c.expanded) << c.available;
}

TEST(GridRules, CaptionPressesFlipTheSameColumnAndStartAnotherAtOne) {
    struct Case {
        int column, sortColumn, sortFlag;
        bool changed;
        int newColumn, newFlag;
    };
    const Case cases[] = {
        {2, -1, 1, true, 2, 1}, {2, 2, 1, true, 2, 0},   {2, 2, 0, true, 2, 1},
        {3, 2, 0, true, 3, 1},  {-1, 2, 0, false, 2, 0},
    };
    for (const Case &c : cases) {
        int column = c.sortColumn, flag = c.sortFlag;
        EXPECT_EQ(AdvanceSortState(c.column, column, flag), c.changed) << c.column;
        EXPECT_EQ(column, c.newColumn) << c.column;
        EXPECT_EQ(flag, c.newFlag) << c.column;
    }
    EXPECT_EQ(SortCaptionColour(1), 0x00FF00u);
    EXPECT_EQ(SortCaptionColour(0), 0x0000FFu);
}

TEST(GridRules, AClickLinksOnlyWhileItsSettingIsZero) {
    EXPECT_TRUE(ClickLinksProduct(GridClick::Single, 0, 1));
    EXPECT_FALSE(ClickLinksProduct(GridClick::Double, 0, 1));
    EXPECT_FALSE(ClickLinksProduct(GridClick::Single, 1, 0));
    EXPECT_TRUE(ClickLinksProduct(GridClick::Double, 1, 0));
}

} // namespace
