// The colour popup's arithmetic: the layout with and without its two text boxes, staying on the
// screen, the keyboard's moves and the entry a colour starts on.
#include <gtest/gtest.h>

#include "Quorvex/charts/ColourPopupLayout.h"

using namespace colourpopup;

// Checks the arithmetic behind a colour popup without opening a window. layOut() turns a corner, a
// cell size, an edge width and a text extent into rectangles for the window, its text boxes and
// its cells, and keepOnScreen() moves such a window back onto the screen. nextEntry() and
// entryForColour() work with entry numbers, where 0 to 39 are cells and named constants stand for
// the text boxes or for no entry. Most tests are tables of inputs and expected results.
TEST(ColourPopupLayout, BoxesAndCellsWithAndWithoutTexts) {
    struct Case {
        const char *name;
        QSize textExtent;
        bool hasDefault, hasCustom;
        QRect window, defaultBox, customBox, firstCell, lastCell;
    };
    const QPoint at(100, 50);
    // Without texts the window is 8 * 18 + 2 * 2 = 148 wide and 5 * 18 + 2 * 2 = 94 high. Each
    // text box adds 28 to the height, and a default box moves the cells down by 26, from 2 to 28.
    // The custom box starts where the window would otherwise end: at 94, or at 122 below a default
    // box. A box is at least as wide as the cells, 144; a text of 200 widens the window to 204.
    const Case cases[] = {
        {"no texts", {}, false, false, {100, 50, 148, 94}, {}, {}, {2, 2, 18, 18}, {128, 74, 18, 18}},
        {"default text",
         {60, 12},
         true,
         false,
         {100, 50, 148, 122},
         {2, 2, 144, 24},
         {},
         {2, 28, 18, 18},
         {128, 100, 18, 18}},
        {"custom text",
         {60, 12},
         false,
         true,
         {100, 50, 148, 122},
         {},
         {2, 94, 144, 24},
         {2, 2, 18, 18},
         {128, 74, 18, 18}},
        {"both, wider than the cells",
         {200, 12},
         true,
         true,
         {100, 50, 204, 150},
         {2, 2, 200, 24},
         {2, 122, 200, 24},
         {2, 28, 18, 18},
         {128, 100, 18, 18}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Layout layout = layOut(at, kCellSize, 2, c.textExtent, c.hasDefault, c.hasCustom);
        EXPECT_EQ(layout.window, c.window);
        EXPECT_EQ(layout.defaultBox, c.defaultBox);
        EXPECT_EQ(layout.customBox, c.customBox);
        EXPECT_EQ(layout.cells[0], c.firstCell);
        EXPECT_EQ(layout.cells[kColourCount - 1], c.lastCell);
        // Cells are numbered row by row: cell 13 is in column 13 % 8 = 5 of row 13 / 8 = 1, so it
        // lies 90 to the right of the first cell and 18 below it.
        for (int k = 0; k < kColourCount; ++k)
            EXPECT_EQ(layout.cells[static_cast<size_t>(k)].topLeft(),
                      c.firstCell.topLeft() + QPoint((k % kColumns) * kCellSize, (k / kColumns) * kCellSize))
                << "cell " << k;
    }
    EXPECT_EQ(kColumns, 8);
    EXPECT_EQ(kRows, 5);
}

TEST(ColourPopupLayout, CellGrowsWhenTooSmallForItsEdges) {
    EXPECT_EQ(cellSize(18, 2), 18);
    EXPECT_EQ(cellSize(10, 3), 13);
}

TEST(ColourPopupLayout, StaysOnTheScreen) {
    const QRect screen(0, 0, 800, 600);
    struct Case {
        const char *name;
        QRect window;
        QRect expected;
    };
    // Past the right edge, x becomes 800 - 148 = 652. Below the screen the window flips over the
    // button, whose height of 20 is the last argument: 550 - 94 - 20 = 436.
    const Case cases[] = {
        {"inside", {100, 100, 148, 94}, {100, 100, 148, 94}},
        {"past the right edge", {700, 100, 148, 94}, {652, 100, 148, 94}},
        {"left of 0", {-10, 100, 148, 94}, {0, 100, 148, 94}},
        {"below the screen: above the button", {100, 550, 148, 94}, {100, 436, 148, 94}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keepOnScreen(c.window, screen, 20), c.expected) << c.name;
}

TEST(ColourPopupLayout, KeyboardMoves) {
    struct Case {
        int from;
        Key key;
        bool hasDefault, hasCustom;
        int expected;
    };
    // Up and Down move by a row of 8. A move off the grid goes to a text box if there is one,
    // otherwise to the far end of the cells: Down from 35 gives the custom box, else the default
    // box, else 0 and not a cell of the same column.
    const Case cases[] = {
        {0, Key::Down, true, true, 8},
        {35, Key::Down, true, true, kCustomBox},
        {35, Key::Down, true, false, kDefaultBox},
        {35, Key::Down, false, false, 0},
        {3, Key::Up, true, true, kDefaultBox},
        {3, Key::Up, false, true, kCustomBox},
        {3, Key::Up, false, false, 39},
        {12, Key::Up, true, true, 4},
        {7, Key::Right, true, true, 8},
        {39, Key::Right, true, true, kCustomBox},
        {39, Key::Right, true, false, kDefaultBox},
        {8, Key::Left, true, true, 7},
        {0, Key::Left, true, true, kDefaultBox},
        {0, Key::Left, false, true, kCustomBox},
        {0, Key::Left, false, false, 39},
        {kDefaultBox, Key::Down, true, true, 0},
        {kDefaultBox, Key::Right, true, true, 0},
        {kDefaultBox, Key::Up, true, true, kCustomBox},
        {kDefaultBox, Key::Left, true, false, 39},
        {kCustomBox, Key::Down, true, true, kDefaultBox},
        {kCustomBox, Key::Right, false, true, 0},
        {kCustomBox, Key::Up, true, true, 39},
        {kCustomBox, Key::Left, true, true, 39},
        {kNone, Key::Down, true, true, kCustomBox},
        {kNone, Key::Right, true, false, kDefaultBox},
        {kNone, Key::Right, false, false, 0},
        {kNone, Key::Up, true, true, kDefaultBox},
        {kNone, Key::Left, false, true, kCustomBox},
        {kNone, Key::Left, false, false, 39},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextEntry(c.from, c.key, c.hasDefault, c.hasCustom), c.expected)
            << "from " << c.from << " key " << static_cast<int>(c.key) << " default " << c.hasDefault << " custom "
            << c.hasCustom;
}

TEST(ColourPopupLayout, StartsOnTheEntryOfItsColour) {
    EXPECT_EQ(entryForColour(kAutomatic, true), kDefaultBox);
    // Without a default box the automatic colour has no entry of its own and falls to the custom
    // box, like a colour that is in none of the cells.
    EXPECT_EQ(entryForColour(kAutomatic, false), kCustomBox);
    // A COLORREF holds blue in its high colour byte and red in the lowest, so 0x00FF0000 is blue.
    EXPECT_EQ(entryForColour(0x00FF0000, true), 13); // "Blue"
    EXPECT_EQ(entryForColour(0x00123456, true), kCustomBox);
    EXPECT_STREQ(kColours[35].name, "Pale green ");
    EXPECT_EQ(kColours[39].colour, 0x00FFFFFFu);
}
