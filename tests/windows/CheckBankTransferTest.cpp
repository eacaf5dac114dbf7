// The bank-transfer check window's view under offscreen with recording services: the grid's
// columns, the query's date numbers, and the pickers and button that come back after the reply,
// after a query that could not be sent and after the reply time-out.
#include <QDateTimeEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/account/BankTransferRules.h"
#include "Quorvex/windows/account/CheckBankTransfer.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace {

using mainframe_test::MainFrameTest;
using platform::ui::control;

// Drives a CCheckBankTransferView through callbacks that read and write the fixture's own fields,
// so no connection is needed. The rows list feeds the grid, each query is recorded as a pair of
// date numbers, and sendResult is what the view gets back from sending. Because the callbacks
// capture the fixture, a test can change these fields after the view is built and the next call
// sees the change.
tagBANKTRANSFERROW bankRow(uint32_t direction, double amount) {
    tagBANKTRANSFERROW row{};
    platform::copyField(row.bankName, u"Demo Bank");
    platform::copyField(row.bankCode, u"ICBX");
    platform::copyField(row.currency, u"RMB");
    platform::copyField(row.serialNo, u"S0001");
    platform::copyField(row.date, u"20090105");
    platform::copyField(row.time, u"10:22:32");
    row.direction = direction;
    row.amount = amount;
    return row;
}

class CheckBankTransferTest : public MainFrameTest {
protected:
    CCheckBankTransferView::Services services() {
        CCheckBankTransferView::Services s;
        s.gridStyle = [this] { return GridStyleOf(app_); };
        s.captionStyle = [this] { return GridStyleOf(app_, true); };
        s.rows = [this] { return rows; };
        s.query = [this](uint32_t first, uint32_t last) {
            queries.push_back({first, last});
            return sendResult;
        };
        // One hour, so the time-out cannot re-enable the controls while a test is checking that
        // they are disabled.
        s.replyTimeoutMs = 1000 * 3600; // tests that need the time-out shorten it
        // A fixed day keeps the expected date numbers independent of the clock.
        s.today = [] { return QDate(2009, 1, 5); };
        return s;
    }
    // True only when both date pickers (1218 and 1219) and the query button (1) are enabled, so a
    // false result means at least one is disabled, not necessarily all three.
    bool controlsEnabled(const QWidget &view) {
        bool all = true;
        for (uint32_t id : {1218u, 1219u, 1u})
            all = all && platform::ui::findControl(&view, id)->isEnabled();
        return all;
    }
    std::vector<tagBANKTRANSFERROW> rows;
    std::vector<std::pair<uint32_t, uint32_t>> queries;
    // Zero makes the view treat the query as not sent; 1 makes it wait for a reply.
    int sendResult = 1;
};

TEST_F(CheckBankTransferTest, GridShowsEachTransferInListOrder) {
    rows = {bankRow(0, 1234567.5), bankRow(1, 20.0), bankRow(7, 0.0)};
    CCheckBankTransferView view(services());
    const CGridCtrl &grid = *view.Grid();
    // The caption row plus three transfers.
    ASSERT_EQ(grid.GetRowCount(), 4);
    ASSERT_EQ(grid.GetColumnCount(), 7);
    for (int col = 0; col < 7; ++col)
        EXPECT_EQ(grid.GetItemText(0, col), CurrentMessageText(11931 + col)) << col;
    const QStringList first = {
        "Demo Bank",        "ICBX", "RMB", QString::fromStdU16String(LoadResString(625)), "S0001", "1,234,567.50",
        "20090105 10:22:32"};
    for (int col = 0; col < 7; ++col)
        EXPECT_EQ(grid.GetItemText(1, col), first[col]) << col;
    EXPECT_EQ(grid.GetItemText(2, 3), QString::fromStdU16String(LoadResString(626)));
    EXPECT_EQ(grid.GetItemText(2, 5), QStringLiteral("20.00")); // amounts in the money format
    EXPECT_EQ(grid.GetItemText(3, 3), QString());               // a direction without a text of its own
    // A reply without rows leaves the caption row.
    rows.clear();
    // The grid picks up the emptied list through the rows callback when it is filled again.
    view.FillGrid();
    EXPECT_EQ(grid.GetRowCount(), 1);
}

TEST_F(CheckBankTransferTest, AOneDayQuerySendsTheSameNumberTwiceAndWaitsForTheReply) {
    CCheckBankTransferView view(services());
    control<QPushButton>(&view, 1)->click();
    EXPECT_EQ(queries, (std::vector<std::pair<uint32_t, uint32_t>>{{20090105, 20090105}}));
    EXPECT_FALSE(controlsEnabled(view));
    // Stands in for the reply; a disabled button ignores click(), so the second query below
    // depends on it.
    view.EnableAfterReply();
    EXPECT_TRUE(controlsEnabled(view));
    control<QDateTimeEdit>(&view, 1218)->setDate(QDate(2008, 12, 31));
    control<QPushButton>(&view, 1)->click();
    // Year * 10000 + month * 100 + day: 2008, 12, 31 gives 20081231.
    EXPECT_EQ(queries.back(), (std::pair<uint32_t, uint32_t>{20081231, 20090105}));
    EXPECT_EQ(BankQueryDate(2009, 1, 5), 20090105u);
}

TEST_F(CheckBankTransferTest, ControlsComeBackWhenTheQueryIsNotSentOrNoReplyComes) {
    sendResult = 0;
    {
        CCheckBankTransferView view(services());
        view.OnOK();
        EXPECT_TRUE(controlsEnabled(view));
        EXPECT_FALSE(view.QueryOut());
    }
    sendResult = 1;
    CCheckBankTransferView::Services s = services();
    // Shortened before the services are moved into the view.
    s.replyTimeoutMs = 1;
    CCheckBankTransferView view(std::move(s));
    view.OnOK();
    // No events have run since OnOK, so even a 1 ms time-out is still pending here; qWaitFor then
    // runs the event loop and lets it expire.
    EXPECT_FALSE(controlsEnabled(view));
    EXPECT_TRUE(QTest::qWaitFor([&] { return controlsEnabled(view); }));
}

} // namespace
