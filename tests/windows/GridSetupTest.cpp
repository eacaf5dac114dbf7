// The list-grid conventions with the application's display settings: the set-up's caption row,
// the fill's alternating colours, the sort captions and the product link of a clicked row.
#include <QHeaderView>

#include "Quorvex/res/MessageTable.h"
#include "Quorvex/shell/core/ProgramText.h"
#include "Quorvex/windows/grid/ColumnTitleBase.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridDelegate.h"
#include "Quorvex/windows/grid/GridModel.h"
#include "Quorvex/windows/grid/GridSetup.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace {

using mainframe_test::MainFrameTest;
using mainframe_test::StubFrame;

class GridSetupTest : public MainFrameTest {
protected:
    // The base set-up comes first because the style is read from app_. Three colours are then
    // replaced by distinct values, so a check can tell which of them a cell received.
    void SetUp() override {
        MainFrameTest::SetUp();
        style = GridStyleOf(app_);
        style.tableBase = 0xEEEEEE;
        style.tableSecond = 0xDDFFDD;
        style.dataText = 0x202020;
    }
    GridStyle style;
    CGridCtrl grid;
};

TEST_F(GridSetupTest, SetUpWritesTheCaptionRowFromTheColumnTitles) {
    // Leaves a focus cell, a selection and disabled selecting behind, so the checks below show
    // that the set-up resets them and not merely that a new grid starts that way.
    grid.SetFocusCell(3, 3);
    grid.SetSelectedRange(1, 1, 2, 2);
    grid.EnableSelection(false);
    SetupListGrid(grid, style, CTB_TICKER, 6);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetColumnCount(), 6);
    EXPECT_EQ(grid.GetFixedColumnCount(), 0);
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{-1, -1}));
    EXPECT_FALSE(grid.IsCellSelected(1, 1));
    EXPECT_TRUE(grid.IsSelectable());
    EXPECT_FALSE(grid.IsEditable());
    for (int col = 0; col < 6; ++col) {
        std::u16string title;
        LoadMessageTableString(app_.GetLanguage(), kMessageIdBase + CTB_TICKER + uint32_t(col), title);
        // Without this, a title that failed to load would match an empty caption and the
        // comparison below would pass.
        ASSERT_FALSE(title.empty());
        EXPECT_EQ(grid.GetItemText(0, col), QString::fromStdU16String(title)) << col;
        EXPECT_EQ(grid.GetItemFormat(0, col), 0x35u) << col;
    }
    QColor background, text;
    grid.CellColours(0, 0, background, text);
    EXPECT_EQ(background, QColor(0xF0, 0xF0, 0xF0));

    // Titles that cannot be loaded leave their captions empty.
    SetupListGrid(grid, style, 90000, 2);
    EXPECT_TRUE(grid.GetItemText(0, 0).isEmpty());
}

TEST_F(GridSetupTest, FillWritesEveryEntryInAlternatingColoursAndSizesTheGrid) {
    SetupListGrid(grid, style, CTB_TICKER, 3);
    // Entries count from 0 and follow the caption row, so entry 2 lands in grid row 3, where
    // column 2 reads "2.2000".
    FillListGrid(grid, style, 3, [](size_t entry, int col) { return QString("%1.%2").arg(entry).arg(col * 1000); });
    ASSERT_EQ(grid.GetRowCount(), 4);
    // Indexed by entry, so the first data row takes the base colour and the second the other one.
    const COLORREF expected[] = {0xEEEEEE, 0xDDFFDD, 0xEEEEEE};
    for (int row = 1; row <= 3; ++row) {
        const GridCell &cell = grid.Model().Cell(row, 2);
        EXPECT_EQ(cell.bkColour, expected[row - 1]) << row;
        EXPECT_EQ(cell.fgColour, 0x202020u) << row;
        EXPECT_EQ(cell.format, 0x8026u) << row;
    }
    EXPECT_EQ(grid.GetItemText(3, 2), "2.2000");
    // At least, not exactly: the caption or another row may need more room than this cell.
    EXPECT_GE(grid.GetColumnWidth(2), CellExtent("2.2000", grid.Model().Font(grid.Model().Cell(3, 2).font)).width());

    // A shorter list cuts the rows.
    FillListGrid(grid, style, 1, [](size_t, int) { return QString("x"); });
    EXPECT_EQ(grid.GetRowCount(), 2);

    // Takes an entry number, not a grid row: entry 0 is row 1. The colour passed in replaces the
    // style's text colour.
    WriteListCell(grid, style, 0, 1, "sell", 0x0000FF);
    EXPECT_EQ(grid.Model().Cell(1, 1).fgColour, 0x0000FFu);
}

TEST_F(GridSetupTest, SortedCaptionIsGreenOrRedAndTheOthersFixedGrey) {
    SetupListGrid(grid, style, CTB_TICKER, 3);
    ColourSortCaptions(grid, 1, 1);
    EXPECT_EQ(grid.Model().Cell(0, 1).bkColour, 0x00FF00u);
    EXPECT_EQ(grid.Model().Cell(0, 0).bkColour, 0xF0F0F0u);
    // Sorting by column 2 must also turn column 1 back to grey, or two captions would look sorted.
    ColourSortCaptions(grid, 2, 0);
    EXPECT_EQ(grid.Model().Cell(0, 2).bkColour, 0x0000FFu);
    EXPECT_EQ(grid.Model().Cell(0, 1).bkColour, 0xF0F0F0u);
}

TEST_F(GridSetupTest, AClickedRowLinksItsProductOnlyForAnEntryAndTheClickTheSettingsChose) {
    mainframe_test::registerStubs(windows());
    StubFrame *ticker = open(WT_TICKER);
    const std::u16string codes[] = {u"HSIZ6", u"MHIZ6", u"HHIZ6"};
    auto codeOf = [&](size_t entry) { return codes[entry]; };
    // A copy, so the choices made here do not reach the application's own settings. With 1 for
    // single and 0 for double, the double click is the one that links.
    tagGENERALSETTINGS settings = app_.m_generalSettings;
    settings.singleClickChoice = 1;
    settings.doubleClickChoice = 0;
    struct Case {
        GridClick click;
        int focusRow;
        bool links;
        std::u16string product;
    };
    // Row 2 is entry 1, hence the second code. Row 0 is the caption, -1 no focus and row 4 past
    // the three entries; for these codeOf must not be called, as its index would fall outside the
    // array.
    const Case cases[] = {
        {GridClick::Double, 2, true, u"MHIZ6"}, {GridClick::Single, 2, false, u""},
        {GridClick::Double, 0, false, u""},     {GridClick::Double, 4, false, u""},
        {GridClick::Double, -1, false, u""},    {GridClick::Double, 3, true, u"HHIZ6"},
    };
    for (const Case &c : cases) {
        // Clears the product left by the case before, so a case that must not link cannot pass or
        // fail on an old value.
        ticker->product.clear();
        grid.SetFocusCell(c.focusRow, 0);
        EXPECT_EQ(LinkFocusRowProduct(windows(), settings, c.click, grid, 3, codeOf), c.links) << c.focusRow;
        EXPECT_EQ(ticker->product, c.product) << c.focusRow;
    }
}

} // namespace
