// The grid rules that need no widgets: sharing spare room, the sort state of caption presses,
// which clicks link a product and the cells noted for the next repaint.
#include <gtest/gtest.h>

#include <vector>

#include "Quorvex/windows/grid/GridDirtyCells.h"
#include "Quorvex/windows/grid/GridFocus.h"
#include "Quorvex/windows/grid/GridSizing.h"

namespace {

TEST(GridRules, SpareRoomIsSharedEvenlyWithTheRemainderFromTheFirst) {
    struct Case {
        std::vector<int> sizes;
        int available;
        std::vector<int> expanded;
    };
    // The sizes add up to 60. With 90 available each of the three gets 30 / 3 = 10 more; with 62
    // the two spare pixels go one each to the first two, giving 11, 21, 30. No sizes must not lead
    // to a division by zero.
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
    // A sort column of -1 means that none is sorted yet. Pressing column 2 again turns flag 1 into
    // 0 and back, while pressing 3 after 2 starts at 1 whatever the old flag was. Column -1
    // reports no change and leaves both values alone.
    const Case cases[] = {
        {2, -1, 1, true, 2, 1}, {2, 2, 1, true, 2, 0},   {2, 2, 0, true, 2, 1},
        {3, 2, 0, true, 3, 1},  {-1, 2, 0, false, 2, 0},
    };
    for (const Case &c : cases) {
        // Copies, because AdvanceSortState writes the new state through its arguments.
        int column = c.sortColumn, flag = c.sortFlag;
        EXPECT_EQ(AdvanceSortState(c.column, column, flag), c.changed) << c.column;
        EXPECT_EQ(column, c.newColumn) << c.column;
        EXPECT_EQ(flag, c.newFlag) << c.column;
    }
    EXPECT_EQ(SortCaptionColour(1), 0x00FF00u);
    EXPECT_EQ(SortCaptionColour(0), 0x0000FFu);
}

TEST(GridRules, AClickLinksOnlyWhileItsSettingIsZero) {
    // The first number is the setting for single clicks, the second for double clicks; each kind
    // of click looks at its own.
    EXPECT_TRUE(ClickLinksProduct(GridClick::Single, 0, 1));
    EXPECT_FALSE(ClickLinksProduct(GridClick::Double, 0, 1));
    EXPECT_FALSE(ClickLinksProduct(GridClick::Single, 1, 0));
    EXPECT_TRUE(ClickLinksProduct(GridClick::Double, 1, 0));
}

} // namespace

TEST(GridRules, WrittenCellsAreNotedAsOneColumnSpanPerRow) {
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> writes; // row, column
        std::vector<GridDirtyCells::Span> spans;
    };
    // A span runs from the lowest to the highest column written in the row: 5, 1, 7, 3 gives 1 to
    // 7, including columns that were not written.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one cell", {{3, 4}}, {{3, 4, 4}}},
        {"a quote's cells widen its row's span", {{2, 5}, {2, 1}, {2, 7}, {2, 3}}, {{2, 1, 7}}},
        {"rows in the order first written", {{9, 0}, {1, 2}, {9, 4}}, {{9, 0, 4}, {1, 2, 2}}},
        {"the same cell again adds nothing", {{0, 0}, {0, 0}}, {{0, 0, 0}}},
        {"negative cells are ignored", {{-1, 2}, {2, -1}}, {}},
    };
    for (const Case &c : cases) {
        GridDirtyCells cells;
        for (const auto &[row, col] : c.writes)
            cells.Mark(row, col);
        // Stops here on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(cells.Spans().size(), c.spans.size()) << c.name;
        for (size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_EQ(cells.Spans()[i].row, c.spans[i].row) << c.name;
            EXPECT_EQ(cells.Spans()[i].first, c.spans[i].first) << c.name;
            EXPECT_EQ(cells.Spans()[i].last, c.spans[i].last) << c.name;
        }
        EXPECT_EQ(cells.Empty(), c.spans.empty()) << c.name;
    }
}

TEST(GridRules, NotedCellsStartAfreshAfterARepaintAndAfterEverything) {
    GridDirtyCells cells;
    cells.Mark(4, 1);
    cells.Mark(4, 6);
    cells.Clear();
    EXPECT_TRUE(cells.Empty());
    cells.Mark(4, 3); // the row's old span is gone with the repaint
    ASSERT_EQ(cells.Spans().size(), 1u);
    EXPECT_EQ(cells.Spans()[0].first, 3);
    EXPECT_EQ(cells.Spans()[0].last, 3);

    // After this Spans() is empty although Empty() is false, so whoever repaints must ask All()
    // before relying on the spans.
    cells.MarkAll(); // a scroll: the whole grid, and single cells add nothing to it
    cells.Mark(7, 2);
    EXPECT_TRUE(cells.All());
    EXPECT_FALSE(cells.Empty());
    EXPECT_TRUE(cells.Spans().empty());
    cells.Clear();
    EXPECT_FALSE(cells.All());
    EXPECT_TRUE(cells.Empty());
}
