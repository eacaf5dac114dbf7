// The account window's left column under offscreen: the balance figures with their captions,
// colours and red background, the double click's refresh and administration hook, and the
// position summary's rows, sort clicks and product link; the window's title, left column toggle
// and saved pane sizes.
#include <QColor>
#include <mutex>
#include <vector>

#include "Quorvex/shell/gui/QtLogFont.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/account/AccountInfoFrm.h"
#include "Quorvex/windows/account/AccountSummaryViews.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridDelegate.h"
#include "Quorvex/windows/grid/GridSetup.h"
#include "Quorvex/windows/account/MoneyAmount.h"
#include "Quorvex/windows/TradingWindows.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace {

using mainframe_test::MainFrameTest;

// Converts the UTF-16 text to a QString so that it can be compared directly with what a cell
// returns.
QString text(uint32_t number) {
    std::u16string out;
    LoadCurrentMessageText(number, out);
    return QString::fromStdU16String(out);
}

QColor background(const CGridCtrl &grid, int row, int col) {
    QColor back, fore;
    grid.CellColours(row, col, back, fore);
    return back;
}

class BalanceSummaryTest : public MainFrameTest {
protected:
    // The callbacks read the fixture's members when called, so a change to account shows after the
    // next FillGrid and a change to administers counts from the next double click.
    CAccountBalanceSummaryView::Services services() {
        CAccountBalanceSummaryView::Services s;
        s.account = [this] { return account; };
        s.gridStyle = [this] { return GridStyleOf(app_); };
        // Only counts the request. No answer arrives, so the figures stay as the test set them.
        s.requestUserInfo = [this] { ++requests; };
        s.administersViewedAccount = [this] { return administers; };
        s.openAdminDialog = [this](int row) { dialogs.push_back(row); };
        return s;
    }
    tagACCOUNTBLOCK account{};
    int requests = 0;
    bool administers = false;
    std::vector<int> dialogs;
};

TEST_F(BalanceSummaryTest, RowsShowCaptionsFiguresAndTheRiskBackground) {
    account.buyingPower = 1234567.891;
    account.marginCall = 10.0;
    account.usageLevel = 1;
    CAccountBalanceSummaryView view(services());
    // The grid gets its rows from this call, so it has to come before the cells are read.
    view.SetupGrid();
    CGridCtrl &grid = *view.Grid();
    ASSERT_EQ(grid.GetRowCount(), 13);
    EXPECT_EQ(grid.GetFixedColumnCount(), 1);
    EXPECT_EQ(grid.GetItemText(0, 0), text(11700));
    // There is no caption row: the captions stand in the fixed column 0, and row n uses message
    // 11700 + n for the 13 rows 0 to 12.
    EXPECT_EQ(grid.GetItemText(12, 0), text(11712));
    // Two decimals with thousands separators, so 1234567.891 loses its last digit.
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("1,234,567.89"));
    // The maintenance margin and the margin-call flag are still zero here, and row 9 shows a dash
    // although marginCall is 10.
    EXPECT_EQ(grid.GetItemText(9, 1), QStringLiteral("-"));
    EXPECT_EQ(grid.GetItemText(11, 1), text(8009));
    EXPECT_EQ(background(grid, 0, 1), QColor(255, 255, 255));
    // A positive maintenance margin with the margin-call flag turns every value red.
    account.maintenanceMargin = 5.0;
    account.marginCallFlag = 1;
    // Changing the account alone does not touch the cells. This call reads it again and paints the
    // value column anew.
    view.FillGrid();
    for (int row = 0; row < 13; ++row)
        EXPECT_EQ(background(grid, row, 1), QColor(255, 0, 0)) << row;
}

TEST_F(BalanceSummaryTest, DoubleClickRefreshesAndOpensDialogsOnlyWhenAdministering) {
    CAccountBalanceSummaryView view(services());
    view.SetupGrid();
    // Row 8 opens a dialog for an administrator and row 7 does not, so the two rows test the
    // administering right and the choice of row separately.
    view.Grid()->SetFocusCell(8, 1);
    view.OnGridDblHit(); // the user's own account
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(requests, 1);
    administers = true;
    view.OnGridDblHit();
    view.Grid()->SetFocusCell(7, 1);
    view.OnGridDblHit();
    EXPECT_EQ(dialogs, std::vector<int>{8});
    // Each of the three double clicks asked for fresh figures, whether or not it opened a dialog.
    EXPECT_EQ(requests, 3);
}

class PositionSummaryTest : public MainFrameTest {
protected:
    PositionSummaryTest() {
        // The tuple deduction turns both string literals into pointers, so the two entries have
        // one type and fit in one list. The two rows differ in side, 1 and 0, to cover both side
        // texts.
        for (auto [code, side, total] : {std::tuple{u"SR2505", 1u, 3u}, std::tuple{u"CF2509", 0u, 2u}}) {
            tagPOSITIONSUMMARYROW row{};
            platform::copyField(row.code, code);
            row.side = side;
            row.total = total;
            row.today = 1;
            rows.push_back(row);
        }
    }
    CAccountPositionSummaryView::Services services() {
        CAccountPositionSummaryView::Services s;
        s.rows = [this] { return rows; };
        s.sort = [this](uint32_t column, uint32_t flag) { sorts.push_back({column, flag}); };
        s.gridStyle = [this] { return GridStyleOf(app_); };
        s.linkProduct = [this](GridClick click, const std::u16string &code) { links.push_back({click, code}); };
        return s;
    }
    std::vector<tagPOSITIONSUMMARYROW> rows;
    std::vector<std::pair<uint32_t, uint32_t>> sorts;
    std::vector<std::pair<GridClick, std::u16string>> links;
};

TEST_F(PositionSummaryTest, RowsShowEachProductAndSide) {
    CAccountPositionSummaryView view(services());
    view.SetupGrid();
    CGridCtrl &grid = *view.Grid();
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(0, 0), text(11610));
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("SR2505"));
    EXPECT_EQ(grid.GetItemText(1, 1), QString::fromStdU16String(LoadResString(756)));
    // Side 1 shows resource 756 and side 0 shows 757.
    EXPECT_EQ(grid.GetItemText(2, 1), QString::fromStdU16String(LoadResString(757)));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("3"));
    // A zero shows as "0" in this grid and is not left blank.
    EXPECT_EQ(grid.GetItemText(2, 4), QStringLiteral("0"));
}

TEST_F(PositionSummaryTest, CaptionClicksSortOneZeroOneAndAnotherCaptionStartsAtOne) {
    CAccountPositionSummaryView view(services());
    view.SetupGrid();
    CGridCtrl &grid = *view.Grid();
    // Three clicks on the same caption give flags 1, 0 and 1, which show as green, red and green.
    const std::vector<QColor> colours = {QColor(0, 255, 0), QColor(255, 0, 0), QColor(0, 255, 0)};
    for (const QColor &colour : colours) {
        grid.SetFocusCell(0, 2);
        view.OnGridHitCaption();
        EXPECT_EQ(background(grid, 0, 2), colour);
    }
    grid.SetFocusCell(0, 0);
    view.OnGridHitCaption();
    using Sort = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(sorts, (std::vector<Sort>{{2, 1}, {2, 0}, {2, 1}, {0, 1}}));
    // Sorting by column 0 takes the colour off column 2, so only the current sort column stands
    // out.
    EXPECT_EQ(background(grid, 0, 2), QColor(0xF0, 0xF0, 0xF0));
}

TEST_F(PositionSummaryTest, ClicksLinkTheRowsProductAndNothingOutsideTheRows) {
    CAccountPositionSummaryView view(services());
    view.SetupGrid();
    view.Grid()->SetFocusCell(2, 1);
    view.OnGridHit();
    view.Grid()->SetFocusCell(1, 0);
    view.OnGridDblHit();
    // Two products fill rows 1 and 2, so row 3 is past the end. The click must add no link, which
    // is why exactly two are expected.
    view.Grid()->SetFocusCell(3, 0);
    view.OnGridHit();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].second, u"CF2509");
    EXPECT_EQ(links[0].first, GridClick::Single);
    EXPECT_EQ(links[1].second, u"SR2505");
    EXPECT_EQ(links[1].first, GridClick::Double);
}

} // namespace

namespace {

class AccountInfoFrameTest : public MainFrameTest {
protected:
    // The base set-up runs first because the window manager and the store used here belong to it.
    // The store is filled before the window opens, so the window finds the broker, the account and
    // the cash figure already there.
    void SetUp() override {
        MainFrameTest::SetUp();
        RegisterTradingWindows(windows());
        {
            // The inner block holds the lock for the writes only and lets go of it before the
            // window opens.
            std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
            platform::copyField(store().account.brokerName, u"Demo Broker");
            platform::copyField(store().currentAccount, u"TRADER");
            store().account.totalCash = 2500.0;
        }
        frame = dynamic_cast<CAccountInfoFrm *>(windows().OpenWindowByType(WT_ACCOUNTINFO));
        // The cast gives null for a window of another type. A fatal failure in SetUp keeps the
        // test body from running, so the tests can use frame without checking it.
        ASSERT_NE(frame, nullptr);
        frame->resize(700, 500);
    }
    void TearDown() override {
        // Closes the windows while the manager and the store still exist, and only then lets the
        // base tear them down. The frame pointer must not be used after this.
        windows().CloseAllWindows();
        MainFrameTest::TearDown();
    }
    CAccountInfoFrm *frame = nullptr;
};

TEST_F(AccountInfoFrameTest, TitleNamesTheBrokerAndTheAccountViewed) {
    // Checks the title format with short names first. The frame's own title is then compared with
    // the same function's result, so a failure shows which half is wrong.
    EXPECT_EQ(AccountInfoTitle(u"Account Info", u"B", u"A"), u"Account Info< AE:B >< A >");
    frame->UpdateTitle();
    std::u16string name;
    ASSERT_TRUE(LoadCurrentMessageText(6003, name));
    EXPECT_EQ(frame->windowTitle().toStdU16String(), AccountInfoTitle(name, u"Demo Broker", u"TRADER"));
    // Row 8 is the total cash put into the store before the window opened.
    EXPECT_EQ(frame->BalanceView()->Grid()->GetItemText(8, 1), QStringLiteral("2,500.00"));
}

TEST_F(AccountInfoFrameTest, CaptionButtonTwoHidesTheLeftColumnAndShowsItAt200) {
    // State 1 hides the column and state 0 shows it again. Hidden means both a width of 0 and the
    // hidden flag, so the two are checked together.
    frame->OnHitCaptionButton(2, 1);
    EXPECT_EQ(frame->LeftColumnWidth(), 0);
    EXPECT_TRUE(frame->LeftPaneHidden());
    frame->OnHitCaptionButton(2, 0);
    // 200, or wider where the balance needs it to show whole.
    EXPECT_EQ(frame->LeftColumnWidth(), std::max(200, frame->BalanceView()->WholeWidth()));
    EXPECT_FALSE(frame->LeftPaneHidden());
}

// The largest amount an administrator may set shows whole in the balance, and so does the
// control level's text beside it: the value column keeps room for it and the left column opens
// wide enough for both columns.
TEST_F(AccountInfoFrameTest, TheLargestAcceptedFigureShowsWholeInTheBalance) {
    {
        std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
        store().account.maxMargin = kMoneyAmountLimit;
    }
    // The refresh comes before the column is toggled, so the width needed for the new amount is
    // known when the column opens again.
    frame->RefreshBalance();
    frame->OnHitCaptionButton(2, 1);
    frame->OnHitCaptionButton(2, 0);
    const CGridCtrl &grid = *frame->BalanceView()->Grid();
    const QString largest = grid.GetItemText(10, 1);
    EXPECT_EQ(largest, QStringLiteral("10,000,000,000.00"));
    // Measures with the font the grid style names, since a width taken in another font would prove
    // nothing about the cells.
    const QFont font = shell::fontFromLogFont(GridStyleOf(app_).font);
    EXPECT_GE(grid.GetColumnWidth(1), CellExtent(largest, font).width());
    EXPECT_GE(grid.GetColumnWidth(1), CellExtent(grid.GetItemText(11, 1), font).width());
    EXPECT_GE(frame->LeftColumnWidth(), frame->BalanceView()->WholeWidth());
    // Checks the view's real width as well, because a wide enough column does not help if the view
    // inside it is narrower.
    EXPECT_GE(frame->BalanceView()->width(), frame->BalanceView()->WholeWidth());
}

TEST_F(AccountInfoFrameTest, PaneSizesComeBackFromTheSavedState) {
    CTagValueStore written;
    frame->OnHitCaptionButton(2, 1); // left column 0 wide
    frame->SaveWindowState(written);
    CTagValueStore read;
    // The written store stays in scope to the end of the test, so the blob it hands over remains
    // valid while it is read.
    read.SetReadBlob(written.WriteBlob(), written.WriteSize());
    AccountPanes panes;
    ASSERT_TRUE(ReadAccountPanes(read, panes));
    // The zero width of a hidden column must be saved as a real value and not be taken for a
    // missing one.
    EXPECT_EQ(panes.leftWidth, 0);
    auto *other = dynamic_cast<CAccountInfoFrm *>(windows().OpenWindowByType(WT_ACCOUNTINFO));
    ASSERT_NE(other, nullptr);
    other->resize(700, 500);
    other->LoadWindowState(read);
    // Loading must keep the width at 0 and not replace it with the opening width of 200.
    EXPECT_EQ(other->LeftColumnWidth(), 0);
}

} // namespace
