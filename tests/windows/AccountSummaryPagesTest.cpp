// The account window's summary pages under offscreen with recording services: the working
// orders with their condition texts, buttons, commands and context menu, the trades from the
// list's end, the sort captions, Close Position, and the cash row's fixed texts.
#include <QColor>
#include <QPushButton>
#include <QTabWidget>
#include <vector>

#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/TextFormat.h"
#include "Quorvex/windows/account/AccountSummaryPages.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Menus.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace {

using mainframe_test::MainFrameTest;
using platform::ui::control;

// CellColours fills both colours through its reference parameters. The checks here compare only
// the back colour, so the text colour is dropped.
QColor background(const CGridCtrl &grid, int row, int col) {
    QColor back, fore;
    grid.CellColours(row, col, back, fore);
    return back;
}

// Starts from a zeroed record, so fields not named here stay 0. In particular the order counts as
// a buy of 2 lots with nothing on the sell side, which is why the tests expect "2" in column 2 and
// a blank in column 3.
tagORDERRECORD order(const char16_t *no, uint32_t status, const char16_t *condition = u"L") {
    tagORDERRECORD o{};
    platform::copyField(o.orderNo, no);
    platform::copyField(o.code, u"SR2505");
    platform::copyField(o.condition, condition);
    o.status = status;
    o.price = 5000.0;
    o.buyOutstanding = 2;
    return o;
}

// A sell of 1 at 12.5 with the buy side left at 0. The trades grid is expected to show that as a
// blank in column 1, "1" in column 2 and "12.50" in column 3.
tagTRADERECORD trade(const char16_t *code) {
    tagTRADERECORD t{};
    platform::copyField(t.code, code);
    t.sellQty = 1;
    t.tradePrice = 12.5;
    return t;
}

class SummaryPagesTest : public MainFrameTest {
protected:
    SummaryPagesTest() {
        // Row 0 of a grid holds the captions, so order An lands in row n. A2 is the one order with
        // status 1, which the buttons treat as inactive; the other three are active.
        orders = {order(u"A1", 0), order(u"A2", 1), order(u"A3", 0), order(u"A4", 0)};
        trades = {trade(u"T1"), trade(u"T2"), trade(u"T3")};
    }
    // The callbacks capture the fixture and read its members at the time of the call. A test can
    // therefore change orders, last or account after building a view and see the new value on the
    // next refresh. Each view is a local of its test, so it is gone before the fixture the
    // callbacks point to.
    SummaryPageServices services() {
        SummaryPageServices s;
        s.gridStyle = [this] { return GridStyleOf(app_); };
        s.orders = [this] { return orders; };
        s.trades = [this] { return trades; };
        s.positions = [this] { return positions; };
        s.account = [this] { return account; };
        // The same price answers for every code. An empty optional stands for a product whose
        // price is not known.
        s.lastPrice = [this](std::u16string_view) { return last; };
        s.market = [](std::u16string_view) { return std::u16string(u"CZCE"); };
        s.productName = [](std::u16string_view) { return std::u16string(u"Sugar"); };
        s.orderQuantity = [](std::u16string_view, uint32_t) { return 3u; };
        s.orderAmount = [](std::u16string_view, uint32_t) { return 1500.0; };
        s.describeCondition = [](const tagORDERCONDITION &) { return std::u16string(u"plain"); };
        // Sorting only records the column and flag. The list itself keeps its order, so rows can
        // still be checked by position after caption clicks.
        s.sortOrders = [this](uint32_t c, uint32_t f) { orderSorts.push_back({c, f}); };
        s.sortTrades = [this](uint32_t c, uint32_t f) { tradeSorts.push_back({c, f}); };
        s.refreshOrderPages = [this] { ++refreshes; };
        // 0 lets an order command through. Any other value blocks it and is the message number
        // that must arrive in reports.
        s.orderRefusal = [this] { return refusal; };
        s.cancelOrder = [this](const tagORDERRECORD &o) {
            sent.push_back(u"cancel " + std::u16string(platform::fieldView(o.orderNo)));
            orders.clear(); // the list changes under the command: it walks its copy
            return 1;
        };
        // Only logs the request and leaves the order's status alone, so an "inactivate all" is
        // expected to name A2 too although it is inactive already.
        s.setOrderActive = [this](const tagORDERRECORD &o, int active) {
            sent.push_back((active ? u"on " : u"off ") + std::u16string(platform::fieldView(o.orderNo)));
            return 1;
        };
        s.requestAccountRefresh = [this] { sent.push_back(u"refresh"); };
        s.openOrder = [this](const tagORDERRECORD &o) {
            sent.push_back(u"open " + std::u16string(platform::fieldView(o.orderNo)));
        };
        // Links go into the same log as the commands, so an unwanted link would break the exact
        // comparisons of sent.
        s.linkProduct = [this](GridClick, const std::u16string &code) { sent.push_back(u"link " + code); };
        s.closePosition = [this](const ClosePositionArgs &args, QWidget *) { closes.push_back(args); };
        // Collects the message number instead of showing a box, so a test can count the messages
        // and no dialog waits for an answer.
        s.report = [this](QWidget *, uint32_t id) { reports.push_back(id); };
        return s;
    }
    std::vector<tagORDERRECORD> orders;
    std::vector<tagTRADERECORD> trades;
    std::vector<tagPOSITIONRECORD> positions;
    tagACCOUNTBLOCK account{};
    std::optional<double> last = 110.0;
    uint32_t refusal = 0;
    std::vector<std::pair<uint32_t, uint32_t>> orderSorts, tradeSorts;
    int refreshes = 0;
    std::vector<std::u16string> sent;
    std::vector<ClosePositionArgs> closes;
    std::vector<uint32_t> reports;
};

// A button that cannot be found counts as disabled. A false result therefore says little by
// itself, and the tests also check a state in which the same button must be enabled.
bool enabled(const QWidget *page, uint32_t id) {
    const QWidget *button = platform::ui::findControl(page, id);
    return button && button->isEnabled();
}

TEST_F(SummaryPagesTest, TabsCarryTheFourPagesInOrder) {
    CAccountSummaryPageView view(services());
    QTabWidget *tabs = view.Tabs();
    ASSERT_EQ(tabs->count(), 4);
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_EQ(tabs->tabText(tab), CurrentMessageText(11000 + tab)) << tab;
    EXPECT_EQ(tabs->widget(0), view.OrderPage());
    EXPECT_EQ(tabs->widget(3), view.CashPage());
    EXPECT_EQ(tabs->currentIndex(), 0);
}

// The last price 110 lies 5 past the chase price 105, which holds two whole steps of 2. The shift
// is thus 4: the stop goes from 100 to 104 and the order price from 5000 to 5004. The next level
// is 105 + 3 * 2 = 111, the first one above 110.
TEST_F(SummaryPagesTest, WorkingOrdersShowTheirCellsAndAnEnhancedStopMovesWithTheMarket) {
    // Sell (number 2), trailing, stop 100, chase 105, step 2 at a last price of 110.
    orders = {order(u"A1", 1), order(u"E1", 0, u"E(2,100,105,Y,2)")};
    CAccountSummaryPageView view(services());
    const CGridCtrl &grid = *view.OrderPage()->Top()->Grid();
    ASSERT_EQ(grid.GetRowCount(), 3);
    // Row 0 carries the captions, so two orders make three rows.
    EXPECT_EQ(grid.GetItemText(0, 0), CurrentMessageText(11099));
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("A1"));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("2"));
    EXPECT_EQ(grid.GetItemText(1, 3), QString());
    EXPECT_EQ(grid.GetItemText(1, 4), QStringLiteral("5000.00"));
    EXPECT_EQ(grid.GetItemText(1, 6), QStringLiteral("plain"));
    // Status 1 takes its text from resource 789.
    EXPECT_EQ(grid.GetItemText(1, 7), QString::fromStdU16String(LoadResString(789)));
    EXPECT_EQ(grid.GetItemText(2, 4), QStringLiteral("5004.00"));
    EXPECT_EQ(grid.GetItemText(2, 6),
              QString::fromStdU16String(shelltext::FormatText(LoadResString(820), {104.0, 111.0, 4.0})));
    // An unknown product: no description, the order's own price.
    last.reset();
    // The refresh refills the same grid object, so the reference taken at the top stays good for
    // the checks below. Without a last price there is nothing to measure the shift from, and the
    // price falls back to 5000.
    view.RefreshOrderPages();
    EXPECT_EQ(grid.GetItemText(2, 4), QStringLiteral("5000.00"));
    EXPECT_EQ(grid.GetItemText(2, 6), QString());
}

TEST_F(SummaryPagesTest, ButtonsFollowTheFocusRowsOrder) {
    CAccountSummaryPageView view(services());
    CSummaryOrderTopDlg &top = *view.OrderPage()->Top();
    struct Case {
        int focusRow;
        bool activate, inactivate;
    };
    // Row 2 holds the inactive order; 0 and a row past the list enable neither single button.
    for (const Case &c : {Case{2, true, false}, Case{1, false, true}, Case{0, false, false}, Case{9, false, false}}) {
        // Moving the focus is followed by an explicit update, so each case is judged on its own
        // row and not on the state left by the one before.
        top.Grid()->SetFocusCell(c.focusRow, 0);
        top.UpdateButtonStates();
        EXPECT_EQ(enabled(&top, 1050), c.activate) << c.focusRow;
        EXPECT_EQ(enabled(&top, 1051), c.inactivate) << c.focusRow;
        // The two buttons for the whole list ignore the focus row. They stay enabled even for rows
        // 0 and 9, because the list holds both an inactive order (A2) and active ones.
        EXPECT_TRUE(enabled(&top, 1053));
        EXPECT_TRUE(enabled(&top, 1054));
    }
    orders = {order(u"A1", 0)};
    // The grid is not refilled here, so the new state must come from the order list itself. With
    // A1 alone and active there is nothing left to activate, while inactivating all still makes
    // sense.
    top.UpdateButtonStates();
    EXPECT_FALSE(enabled(&top, 1053));
    EXPECT_TRUE(enabled(&top, 1054));
}

// One mapping of the statuses: the text the status column shows and the buttons agree on which
// status is inactive (1), for every status the store sets.
TEST_F(SummaryPagesTest, StatusTextAndButtonsAgreeForEveryStatus) {
    struct Case {
        uint32_t status;
        const char16_t *text; // in simplified Chinese
        bool activate;
    };
    // Status 5 has no text, yet it still counts as active: only status 1 enables the activate
    // button.
    const Case cases[] = {
        {0, u"排队中", false},     {1, u"已暂停", true},  {2, u"等待条件", false},
        {3, u"条件已触发", false}, {4, u"已取消", false}, {5, u"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        orders = {order(u"S1", c.status)};
        // A new view for each status, because the grid is filled while the view is built.
        CAccountSummaryPageView view(services());
        CSummaryOrderTopDlg &top = *view.OrderPage()->Top();
        EXPECT_EQ(top.Grid()->GetItemText(1, 7), QString::fromStdU16String(c.text));
        top.Grid()->SetFocusCell(1, 0);
        top.UpdateButtonStates();
        EXPECT_EQ(enabled(&top, 1050), c.activate);
        // With a valid focus row exactly one of the two buttons is enabled, so the second is
        // checked as the opposite of the first.
        EXPECT_EQ(enabled(&top, 1051), !c.activate);
    }
}

TEST_F(SummaryPagesTest, CommandsWalkACopyOfTheOrdersTheyActOn) {
    CAccountSummaryPageView view(services());
    CSummaryOrderTopDlg &top = *view.OrderPage()->Top();
    CGridCtrl &grid = *top.Grid();
    struct Case {
        const char *name;
        int focusRow;
        int selectFrom, selectTo; // rows of the selected cells, 0 for none
        uint32_t command;
        std::vector<std::u16string> sent;
    };
    // Grid row n stands for order n - 1 in the list. Focus row 0 means no row was chosen: delete,
    // activate and inactivate then take the last order, A4, but open does nothing. A row past the
    // four orders, such as 5 or 7, must send nothing and must not fall back to the last order.
    const Case cases[] = {
        // Selected cells decide, not the focus row; each cancel empties the store's list.
        {"delete selected rows", 1, 2, 4, 1111, {u"cancel A2", u"cancel A3", u"cancel A4"}},
        {"delete without a focus row takes the last order", 0, 0, 0, 1111, {u"cancel A4"}},
        {"menu delete", 0, 0, 0, 40123, {u"cancel A4"}},
        {"delete past a shrunk list", 7, 7, 7, 1111, {}},
        {"delete all", 3, 0, 0, 1052, {u"cancel A1", u"cancel A2", u"cancel A3", u"cancel A4"}},
        {"activate the focus row", 2, 0, 0, 1050, {u"on A2"}},
        {"inactivate without a focus row", 0, 0, 0, 40125, {u"off A4"}},
        {"activate past a shrunk list", 5, 0, 0, 40124, {}},
        {"inactivate all", 1, 0, 0, 1054, {u"off A1", u"off A2", u"off A3", u"off A4"}},
        {"open without a focus row", 0, 0, 0, 40122, {}},
        {"open the focus row", 3, 0, 0, 40122, {u"open A3"}},
        {"refresh", 0, 0, 0, 1049, {u"refresh"}},
    };
    // Cancelling empties the fixture's list, so the full list is kept here and put back before
    // each case.
    const std::vector<tagORDERRECORD> all = orders;
    for (const Case &c : cases) {
        orders = all;
        sent.clear();
        // Clears the selection left by the previous case, which would otherwise decide which
        // orders the next delete takes.
        grid.SetSelectedRange(-1, -1, -1, -1);
        // Row 0 is the caption row and never a selected order here, so 0 can mean "no selection".
        // The range spans columns 1 to 3, yet each row is expected to be cancelled once and not
        // once per cell.
        if (c.selectFrom)
            grid.SetSelectedRange(c.selectFrom, 1, c.selectTo, 3);
        grid.SetFocusCell(c.focusRow, 0);
        // A command that finds no order to act on is still handled, so true is expected even where
        // sent stays empty.
        EXPECT_TRUE(top.OnCommand(c.command)) << c.name;
        EXPECT_EQ(sent, c.sent) << c.name;
    }
    // Nothing to act on: nothing sent, nothing said.
    orders.clear();
    sent.clear();
    top.OnCommand(1052);
    EXPECT_TRUE(sent.empty());
    // The reports are not cleared between the cases, so this also shows that none of the commands
    // in the loop raised a message.
    EXPECT_TRUE(reports.empty());
}

TEST_F(SummaryPagesTest, OrderCommandsNeedOrderAccess) {
    refusal = 643;
    CAccountSummaryPageView view(services());
    CSummaryOrderTopDlg &top = *view.OrderPage()->Top();
    // Row 1 holds a real order, so the refusal is the only thing that can stop the commands.
    top.Grid()->SetFocusCell(1, 0);
    for (uint32_t command : {1111u, 1052u, 1050u, 1051u, 1053u, 1054u})
        top.OnCommand(command);
    EXPECT_TRUE(sent.empty());
    // Six copies of 643: one message for each refused command, with no command silent and none
    // reporting twice.
    EXPECT_EQ(reports, std::vector<uint32_t>(6, 643u));
}

TEST_F(SummaryPagesTest, ContextMenuCommandActsOnTheClickedRow) {
    CAccountSummaryPageView view(services());
    CSummaryOrderTopDlg &top = *view.OrderPage()->Top();
    // Declared after the view, so the menu is destroyed before the page it was created for.
    std::unique_ptr<QMenu> menu;
    // Stands in for the popup, which would wait for the user. It builds the real menu so its
    // entries can be checked below, then answers 40124 as if that entry had been picked.
    top.trackMenu = [&](QWidget *page) {
        menu = platform::ui::createPopupMenu(40126, 0, page);
        return 40124u;
    };
    // The message below is sent with zeros and names no row. The handler has to take the row from
    // the focus cell, which makes A2 the target.
    top.Grid()->SetFocusCell(2, 0);
    top.onRegisteredMessage(platform::ui::RegisteredMessage::GridRButtonUp, 0, 0);
    ASSERT_TRUE(menu);
    for (uint32_t command : {40122u, 40123u, 40124u, 40125u})
        EXPECT_NE(platform::ui::findCommand(*menu, command), nullptr) << command;
    EXPECT_EQ(sent, std::vector<std::u16string>{u"on A2"});
}

TEST_F(SummaryPagesTest, SortCaptionsFlipOneZeroOneAndTradesShowFromTheEnd) {
    CAccountSummaryPageView view(services());
    CSummaryOrderTopDlg &top = *view.OrderPage()->Top();
    CSummaryOrderBottomDlg &bottom = *view.OrderPage()->Bottom();
    const QColor green(0, 255, 0), red(255, 0, 0);
    // Both pages are driven through their common base. The clicks on columns 2, 2, 2 and 0 must
    // give flags 1, 0, 1 and 1: a repeat flips the flag and a new column starts again at 1.
    for (CSummaryGridPage *page : std::initializer_list<CSummaryGridPage *>{&top, &bottom})
        for (int col : {2, 2, 2, 0}) {
            page->Grid()->SetFocusCell(0, col);
            page->onRegisteredMessage(platform::ui::RegisteredMessage::GridHitCaption, 0, 0);
        }
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{2, 1}, {2, 0}, {2, 1}, {0, 1}};
    EXPECT_EQ(orderSorts, expected);
    EXPECT_EQ(tradeSorts, expected);
    // Four clicks on each of two pages, counted before the extra click further down.
    EXPECT_EQ(refreshes, 8);
    // Flag 1 paints the sorted caption green and flag 0 red. Column 2 goes back to plain grey once
    // column 0 takes over the sort.
    EXPECT_EQ(background(*top.Grid(), 0, 0), green);
    EXPECT_EQ(background(*top.Grid(), 0, 2), QColor(0xF0, 0xF0, 0xF0));
    top.Grid()->SetFocusCell(0, 0);
    top.onRegisteredMessage(platform::ui::RegisteredMessage::GridHitCaption, 0, 0);
    EXPECT_EQ(background(*top.Grid(), 0, 0), red);
    // The trades grid reads the list from its end; the cleared trades in list order.
    const CGridCtrl &tradesGrid = *bottom.Grid();
    ASSERT_EQ(tradesGrid.GetRowCount(), 4);
    EXPECT_EQ(tradesGrid.GetItemText(1, 0), QStringLiteral("T3"));
    EXPECT_EQ(tradesGrid.GetItemText(3, 0), QStringLiteral("T1"));
    EXPECT_EQ(tradesGrid.GetItemText(1, 1), QString());
    EXPECT_EQ(tradesGrid.GetItemText(1, 2), QStringLiteral("1"));
    EXPECT_EQ(tradesGrid.GetItemText(1, 3), QStringLiteral("12.50"));
    const CGridCtrl &cleared = *view.ClearTradePage()->Grid();
    EXPECT_EQ(cleared.GetItemText(1, 0), QStringLiteral("T1"));
    // This cell holds one space and is not empty, unlike the blank for a zero quantity in the
    // trades grid.
    EXPECT_EQ(cleared.GetItemText(1, 5), QStringLiteral(" "));
}

TEST_F(SummaryPagesTest, ClosePositionHandsOverTheFocusRowsPositionOrSays808) {
    tagPOSITIONRECORD flat{}, shortPosition{};
    platform::copyField(flat.code, u"CU2503");
    platform::copyField(shortPosition.code, u"SR2505");
    // A negative net quantity is a short position. The average and market prices differ on
    // purpose, so the test can tell which one is handed over.
    shortPosition.netQty = -2;
    shortPosition.avgPrice = 5100.0;
    shortPosition.marketPrice = 5120.0;
    positions = {flat, shortPosition};
    CAccountSummaryPageView view(services());
    CSummaryPositionDlg &page = *view.PositionPage();
    const CGridCtrl &grid = *page.Grid();
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("CZCE"));
    // The flat position still has its own row and shows its zero as "0".
    EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("0"));
    EXPECT_EQ(grid.GetItemText(2, 3), QStringLiteral("5100.00"));
    EXPECT_EQ(grid.GetItemText(2, 4), QStringLiteral("2"));
    EXPECT_EQ(grid.GetItemText(2, 8), QStringLiteral("1500.00"));
    EXPECT_EQ(grid.GetItemText(2, 10), QStringLiteral("Sugar"));
    for (int row : {0, 1, 3}) { // no row, a flat position, a row past the list
        page.Grid()->SetFocusCell(row, 0);
        page.OnClosePosition();
    }
    EXPECT_EQ(reports, (std::vector<uint32_t>{808, 808, 808}));
    EXPECT_TRUE(closes.empty());
    page.Grid()->SetFocusCell(2, 0);
    page.OnClosePosition();
    ASSERT_EQ(closes.size(), 1u);
    // Closing the short of -2 means buying 2, so the quantity loses its sign and closeByBuy is 1.
    // The price passed on is the market price 5120, not the average 5100.
    EXPECT_EQ(closes[0].code, u"SR2505");
    EXPECT_EQ(closes[0].price, 5120.0);
    EXPECT_EQ(closes[0].quantity, 2u);
    EXPECT_EQ(closes[0].closeByBuy, 1);
}

TEST_F(SummaryPagesTest, CashRowShowsTheAccountAndItsFixedTexts) {
    // The account must be set before the view is built, because the row is filled then and not
    // refreshed afterwards.
    account.cashBroughtForward = 1000.0;
    account.totalCash = 1500.5;
    CAccountSummaryPageView view(services());
    const CGridCtrl &grid = *view.CashPage()->Grid();
    ASSERT_EQ(grid.GetRowCount(), 2);
    // The 500.50 is the total less the cash brought forward, 1500.50 - 1000.00. Fields left at
    // zero show "0.00 RMB", and the "1.0000" in column 7 carries no currency.
    const QStringList expected = {"RMB",          "1,000.00 RMB", "0.00 RMB", "500.50 RMB",  "0.00 RMB",
                                  "1,500.50 RMB", "0.00 RMB",     "1.0000",   "1,500.50 RMB"};
    for (int col = 0; col < 9; ++col)
        EXPECT_EQ(grid.GetItemText(1, col), expected[col]) << col;
}

TEST_F(SummaryPagesTest, OrderPageSplitMovesAndIsReadBack) {
    CAccountSummaryPageView view(services());
    view.resize(600, 500);
    view.show();
    CSummaryOrderDlg &page = *view.OrderPage();
    // Lets the pending layout events run. Before that the widths read below would not yet reflect
    // the resize.
    QCoreApplication::processEvents();
    // The order page fills its tab, and its two panes fill the page's width.
    EXPECT_GT(page.width(), 500);
    EXPECT_EQ(page.Top()->width(), page.width());
    page.SetSplitPosition(150);
    EXPECT_EQ(page.SplitPosition(), 150);
    // The position is the height of the top pane, and it applies at once without another round of
    // events.
    EXPECT_EQ(page.Top()->height(), 150);
}

} // namespace
