// The chart engines' record mode, menus, dialogs and output, driven through the engine with a view
// of the tests' own (a plain widget that makes the record table on the grid control and keeps the
// menus it is asked to show), under the offscreen platform with the language module.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "Quorvex/charts/ChartDialogIds.h"
#include "Quorvex/charts/ChartMessages.h"
#include "Quorvex/charts/SetParamDlg.h"
#include "Quorvex/charts/SetParamStockGraph.h"
#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/charts/TabWnd.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "Quorvex/windows/grid/StockGrid.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/charts/StockGraphTestSupport.h"

using platform::Point;
using platform::Rect;

namespace {

// What a menu showed: each item's command, text, enabled and checked state, submenus flattened.
struct MenuItem {
    uint32_t command;
    QString text;
    bool enabled;
    bool checked;
};
// Walks the menu depth first, so the entries keep the order in which they are displayed.
// Separators and a submenu's own title are left out, which lets the tests compare whole command
// lists exactly.
void flatten(const QMenu &menu, std::vector<MenuItem> &out) {
    for (QAction *action : menu.actions()) {
        if (action->menu())
            flatten(*action->menu(), out);
        else if (!action->isSeparator())
            out.push_back({platform::ui::commandOf(action), action->text(), action->isEnabled(), action->isChecked()});
    }
}

class TestView : public QWidget, public charttest::RecordingOwner, public CTabNotifyTarget {
public:
    TestView() { resize(600, 500); }
    std::unique_ptr<charts::RecordTable> CreateRecordTable() override { return std::make_unique<CStockGrid>(this); }
    // Records the menu instead of running it, so ShowContextMenu returns without waiting for a
    // choice. The previous entries are dropped first: a pointer obtained from item() is invalid
    // once another menu has been shown.
    void ShowMenu(QMenu &menu, Point screen) override {
        shownAt = screen;
        items.clear();
        flatten(menu, items);
    }
    // Closes the loop that clickTab starts: the strip reports the click to this view, which hands
    // it to the engine's OnTabClick, and that switches the mode. Notifications from other
    // controls, or before graph is set, are ignored.
    void OnTabNotify(int controlId, const tagNMHDR &header) override {
        if (controlId == 1001 && header.code == NM_CLICK && graph) {
            int result = -1;
            graph->OnTabClick(&result);
        }
    }
    // Gives nullptr for a command that the last menu did not offer. Tests use that to prove an
    // entry is absent, and dereference the result directly only where the entry must exist.
    const MenuItem *item(uint32_t command) const {
        for (const MenuItem &i : items)
            if (i.command == command)
                return &i;
        return nullptr;
    }
    // The messages the engine posts to its view.
    bool event(QEvent *e) override {
        // The message is counted and consumed without touching the indicator caches, so a test can
        // tell what the engine did itself from what it only asked its view to do.
        if (e->type() == kChartResetTechniquesEvent) {
            ++resetMessages;
            return true;
        }
        return QWidget::event(e);
    }
    // Not owned; Chart sets it to the engine under test.
    CStockGraph *graph = nullptr;
    Point shownAt;
    std::vector<MenuItem> items;
    int resetMessages = 0;
};

// The professional engine with `bars` one-minute bars in a 600 x 500 view.
struct Chart {
    // Works on the engine passed in, or on its own one when none is given. The reference can bind
    // to `own` because that member is declared, and so constructed, before it.
    explicit Chart(int bars, CStockGraph *engine = nullptr) : graph(engine ? *engine : own) {
        view.graph = &graph;
        graph.SetOwner(&view);
        graph.SetProductCode(u"CU2501");
        // Bar i is priced 100 + i, so a cell's text tells which bar it came from: bar 0 reads
        // 100.000 and bar 239 reads 339.000. The key's digits are years since 1990, month, day,
        // hour and minute, so 3603140931 is 2026-03-14 09:31; it exceeds a signed 32-bit integer,
        // hence the unsigned type.
        for (int i = 0; i < bars; ++i)
            graph.GetStock().GetKData(KTYPE_MIN1).Add(charttest::keyedBar(minuteKey(i), 100.0f + i));
        graph.PrepareData();
        graph.RecalcLayout({0, 0, 600, 500});
        graph.PrepareVisibleRange();
        // Setting up may already have asked for repaints; counting starts from zero so that tests
        // see only those caused by their own calls.
        view.invalidates = 0;
    }
    // Minute keys of 14 March 2026 from 09:31 on.
    static uint32_t minuteKey(int i) { return 3603140931u + static_cast<uint32_t>(i / 60 * 100 + i % 60); }
    // Valid only after record mode has created the table, since GetRecordGrid returns null until
    // then. The unchecked cast holds because CreateRecordTable of TestView makes a CStockGrid.
    CStockGrid &grid() { return *static_cast<CStockGrid *>(graph.GetRecordGrid()); }
    // Goes through a real mouse event rather than SetMode, so the strip's hit testing and its
    // notification are covered too. Tab 0 is the chart, tab 1 the records.
    void clickTab(int tab) {
        graph.LayoutTabStrip();
        CTabWnd *strip = graph.GetTabWnd();
        strip->grab(); // a paint lays the tabs out
        const Rect r = strip->TabRects()[static_cast<size_t>(tab)];
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    TestView view; // before the engines: their child windows go first
    CStockGraph own;
    CStockGraph &graph;
};

// Runs `act` on the modal dialog of type T once it shows, while `open` runs it.
template <class T> void whileModal(const std::function<void()> &open, const std::function<void(T *)> &act) {
    // A modal dialog blocks `open` in an event loop of its own, so the only way in is a timer that
    // this inner loop serves. If no dialog of type T appears, `act` is not run and `open` simply
    // returns, so callers must check a result that only `act` can produce.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before acting, because `act` may process events itself and a further tick
            // would run it a second time on the same dialog.
            poll.stop();
            act(dialog);
        }
    });
    poll.start();
    open();
}

// Pins the time zone so that the times shown do not depend on the machine. tzset makes the C
// library read the changed variable.
class InChinaTime : public testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        // The indicator list lives in the shared profile and tests change it, so each one starts
        // from the same two panes: pane 0 shows indicator 11, pane 1 shows 8.
        charttest::setSubChartList({11, 8});
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
};
using StockGraphRecordMode = InChinaTime;
using StockGraphMenus = InChinaTime;
using StockGraphOutput = InChinaTime;

} // namespace

TEST_F(StockGraphRecordMode, TheRecordTabListsEveryBarOverTheChart) {
    Chart chart(240);
    // Qt reports a child as visible only when its ancestors are shown, so without this the
    // isVisible checks below would fail.
    chart.view.show();
    chart.clickTab(1);
    ASSERT_EQ(chart.graph.GetMode(), CHART_MODE_RECORD);
    CGridCtrl &grid = chart.grid().Grid();
    EXPECT_EQ(chart.view.findChild<QWidget *>(platform::ui::idName(1000)), &grid); // control 1000
    EXPECT_TRUE(grid.isVisible());
    // The view is 500 high and the tab strip keeps the lowest 20, which leaves 480 for the table.
    EXPECT_EQ(grid.geometry(), QRect(0, 0, 600, 480));
    // 240 bars and the title row.
    EXPECT_EQ(grid.GetRowCount(), 241);
    EXPECT_EQ(grid.GetItemText(0, 6), QStringLiteral("日期"));
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("100.000")); // row 1 shows bar 0
    EXPECT_EQ(grid.GetItemText(1, 6), QStringLiteral("03/14/09:31"));
    EXPECT_EQ(grid.GetItemText(240, 4), QStringLiteral("339.000")); // the last row is filled
    EXPECT_TRUE(chart.graph.GetTabWnd()->isVisible());
    EXPECT_EQ(chart.graph.GetTabWnd()->geometry(), QRect(0, 480, 600, 20));
    EXPECT_EQ(chart.graph.GetTabWnd()->CurrentTab(), 1);

    chart.clickTab(0);
    EXPECT_EQ(chart.graph.GetMode(), CHART_MODE_CHART);
    // The table is hidden, not destroyed, on the way back to the chart, so the reference taken
    // earlier is still usable here.
    EXPECT_FALSE(grid.isVisible());
}

TEST_F(StockGraphRecordMode, TheStripIsFilledOnceWithItsTabsAndTooltips) {
    Chart chart(10);
    chart.graph.LayoutTabStrip();
    CTabWnd *strip = chart.graph.GetTabWnd();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->ControlId(), 1001);
    EXPECT_EQ(strip->parentWidget(), &chart.view);
    ASSERT_EQ(strip->Items().size(), 2u);
    EXPECT_EQ(QString::fromUtf16(strip->Items()[1].pszText), QStringLiteral("记录"));
    EXPECT_EQ(strip->Items()[0].dwState, 1u);
    EXPECT_EQ(strip->CurrentTab(), 0);
    ASSERT_EQ(chart.graph.GetTabItems().size(), 2u);
    EXPECT_EQ(chart.graph.GetTabItems()[1].mode, CHART_MODE_RECORD);
    // Laying out again, as a resize would, must not append the tabs a second time.
    chart.graph.LayoutTabStrip();
    EXPECT_EQ(strip->Items().size(), 2u);
}

TEST_F(StockGraphRecordMode, ChartBeforeAnyTableOnlyRepaints) {
    Chart chart(10);
    // Choosing the mode already in force succeeds, creates no table and asks for exactly one
    // repaint.
    EXPECT_EQ(chart.graph.SetMode(CHART_MODE_CHART), 1);
    EXPECT_EQ(chart.graph.GetRecordGrid(), nullptr);
    EXPECT_EQ(chart.view.invalidates, 1);
}

TEST_F(StockGraphRecordMode, NewDataRefillsEveryRowAndResetsTheWidths) {
    Chart chart(5);
    ASSERT_EQ(chart.graph.SetMode(CHART_MODE_RECORD), 1);
    CGridCtrl &grid = chart.grid().Grid();
    // Two widths and one cell are spoilt on purpose, so that the checks below can tell a full
    // refill from one that merely appends the new row.
    grid.SetColumnWidth(0, 80);
    grid.SetColumnWidth(3, 20);
    grid.SetItemText(2, 1, QStringLiteral("edited"));
    chart.graph.GetStock().GetKData(KTYPE_MIN1).Add(charttest::keyedBar(Chart::minuteKey(5), 500));
    chart.graph.OnNewData();
    // Six bars and the title row. Row n shows bar n - 1, so row 2 returns to 101.000 and the new
    // bar with index 5 lands in row 6.
    EXPECT_EQ(grid.GetRowCount(), 7);
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("101.000"));
    EXPECT_EQ(grid.GetItemText(6, 1), QStringLiteral("500.000"));
    EXPECT_EQ(grid.GetColumnWidth(0), 50);
    EXPECT_EQ(grid.GetColumnWidth(3), 100);
}

TEST_F(StockGraphRecordMode, TheTableListsTheSeriesOfTheKTypeAtTheSwitch) {
    Chart chart(30);
    chart.graph.SetKType(KTYPE_MINN);
    chart.graph.SetMinutesPerBar(5);
    chart.graph.PrepareData();
    chart.graph.GetStock().PrepareKData(KTYPE_MINN); // as the pump does before it tells the chart
    const CKData &fiveMinutes = chart.graph.GetStock().GetKData(KTYPE_MINN);
    ASSERT_GT(fiveMinutes.GetSize(), 0);
    ASSERT_EQ(chart.graph.SetMode(CHART_MODE_RECORD), 1);
    // Compares addresses: the table refers to the stock's own series and not to a copy.
    EXPECT_EQ(chart.grid().Series(), &fiveMinutes);
    EXPECT_EQ(chart.grid().Grid().GetRowCount(), fiveMinutes.GetSize() + 1);

    // The day series has no bars, so the switch is refused with 0 and the mode stays as it was.
    chart.graph.SetKType(KTYPE_DAY);
    EXPECT_EQ(chart.graph.SetMode(CHART_MODE_RECORD), 0);
    EXPECT_EQ(chart.graph.GetMode(), CHART_MODE_RECORD);
}

TEST_F(StockGraphMenus, ChartMenuWithIndicatorItemsAndMarks) {
    Chart chart(50);
    chart.graph.SetKType(KTYPE_MINN);
    chart.graph.SetMinutesPerBar(2);
    EXPECT_EQ(chart.graph.ShowContextMenu({40, 50}), 1);
    EXPECT_EQ(chart.view.shownAt, (Point{40, 50}));

    std::vector<uint32_t> techniques;
    for (const MenuItem &item : chart.view.items) {
        if (item.command < 33280 || item.command > 34280)
            continue;
        // An indicator's menu command is 33280 plus its id, so 33291 stands for indicator 11.
        const uint32_t id = item.command - 33280;
        techniques.push_back(id);
        EXPECT_EQ(item.text, QString::fromStdU16String(TechniqueFullName(static_cast<int>(id))));
        EXPECT_EQ(item.checked, GetStProfile().IsTechShown(id) != 0) << id;
    }
    // The order matters as well as the content: this is the sequence in which the menu offers the
    // indicators.
    EXPECT_EQ(techniques, (std::vector<uint32_t>{11, 1, 28, 31, 3, 8, 26, 16, 27, 30, 37}));
    EXPECT_TRUE(chart.view.item(33280 + 11)->checked); // VOLUME is on the sub-chart list
    EXPECT_FALSE(chart.view.item(33280 + 28)->checked);
    EXPECT_EQ(chart.view.item(22801), nullptr);

    EXPECT_TRUE(chart.view.item(22799)->checked); // 2 minutes is a custom period
    EXPECT_FALSE(chart.view.item(22798)->checked);
    EXPECT_TRUE(chart.view.item(22793)->checked);  // candlesticks
    EXPECT_FALSE(chart.view.item(22771)->enabled); // no pane clicked
    EXPECT_FALSE(chart.view.item(22772)->enabled);
    EXPECT_TRUE(chart.view.item(22797)->enabled);

    chart.graph.SetMinutesPerBar(10);
    chart.graph.SetChartStyle(CHART_STYLE_TOWER);
    // Five pixels in from the corner lies inside the pane. HitTestPane remembers that pane, and
    // this is what enables the two pane commands in the next menu.
    const Rect pane = chart.graph.GetLayout().panes.at(0);
    chart.graph.HitTestPane({pane.left + 5, pane.top + 5});
    chart.graph.ShowContextMenu({0, 0});
    EXPECT_FALSE(chart.view.item(22799)->checked);
    EXPECT_TRUE(chart.view.item(22798)->checked);
    EXPECT_TRUE(chart.view.item(22795)->checked);
    EXPECT_FALSE(chart.view.item(22793)->checked);
    EXPECT_TRUE(chart.view.item(22771)->enabled);
    EXPECT_TRUE(chart.view.item(22772)->enabled);

    // A one-minute chart marks the one-minute period whatever the defaults left.
    chart.graph.SetKType(KTYPE_MIN1);
    chart.graph.SetMinutesPerBar(0);
    chart.graph.ShowContextMenu({0, 0});
    EXPECT_TRUE(chart.view.item(22802)->checked);
    EXPECT_FALSE(chart.view.item(22799)->checked);
}

TEST_F(StockGraphMenus, RecordMenuAndIntradayMenu) {
    Chart chart(10);
    chart.graph.SetMode(CHART_MODE_RECORD);
    chart.graph.ShowContextMenu({0, 0});
    std::vector<uint32_t> commands;
    for (const MenuItem &item : chart.view.items)
        commands.push_back(item.command);
    EXPECT_EQ(commands, (std::vector<uint32_t>{40118, 32846, 57607, 57609})); // copy, save, print, preview

    CSimpleStockGraph intraday;
    Chart intradayChart(10, &intraday);
    intraday.SetMinutesPerBar(5);
    intraday.ShowContextMenu({0, 0});
    // A reference to the live view, so the lookups after the second ShowContextMenu read the new
    // menu.
    const TestView &view = intradayChart.view;
    ASSERT_NE(view.item(22781), nullptr);
    EXPECT_TRUE(view.item(22781)->checked);
    EXPECT_FALSE(view.item(22802)->checked);
    EXPECT_FALSE(view.item(32842)->checked); // no legend shown
    EXPECT_EQ(view.item(33280 + 11), nullptr);
    intraday.ToggleLegend();
    ASSERT_EQ(intraday.GetLegendFlag(), 1);
    intraday.ShowContextMenu({0, 0});
    EXPECT_TRUE(view.item(32842)->checked);
}

TEST_F(StockGraphMenus, HidingTheClickedPaneTakesItOffTheList) {
    Chart chart(50);
    // The second entry of the fixture's list {11, 8}, hence the clicked indicator 8.
    const Rect pane = chart.graph.GetLayout().panes.at(1);
    chart.graph.HitTestPane({pane.left + 5, pane.top + 5});
    ASSERT_EQ(chart.graph.GetClickedPane(), 8);
    chart.graph.ToggleClickedTechnique();
    EXPECT_EQ(GetStProfile().IsTechShown(8), 0);
    EXPECT_EQ(chart.graph.GetLayout().panes.size(), 1u);
    EXPECT_EQ(chart.view.invalidates, 1);
    chart.graph.ToggleClickedTechnique(); // nothing clicked any more: it stays hidden
    EXPECT_EQ(GetStProfile().IsTechShown(8), 0);
}

TEST_F(StockGraphMenus, ParameterDialogOnTheClickedPaneOrOnVolume) {
    Chart chart(50);
    chart.graph.OnLButtonDown(0, 0, 300, 5); // the info line: outside every pane
    // Stays -1 if the dialog does not open, so the check after the call also proves that it did.
    int shown = -1;
    CTechnique &macd = chart.graph.GetTechniques().macd;
    // Fills 50 entries, 0 to 49, so that a cache cleared by the engine would be noticed.
    macd.FillCacheRange(0, 49, 1);
    ASSERT_GT(macd.CacheLength(), 0);
    chart.view.invalidates = 0;
    whileModal<CSetParamDlg>([&] { chart.graph.OpenParamDialog(); },
                             [&](CSetParamDlg *dialog) {
                                 shown = dialog->m_selectTechniqueId;
                                 dialog->reject();
                             });
    EXPECT_EQ(shown, 11);
    // After a cancel too the view is asked to reset the caches: by a posted message, which its
    // handler takes; the engine itself leaves them.
    EXPECT_EQ(macd.CacheLength(), 50);
    // A posted event waits in the queue until an event loop runs. This delivers it at once,
    // limited to this receiver and this type.
    QCoreApplication::sendPostedEvents(&chart.view, kChartResetTechniquesEvent);
    EXPECT_EQ(chart.view.resetMessages, 1);

    const Rect pane = chart.graph.GetLayout().panes.at(1);
    chart.graph.HitTestPane({pane.left + 5, pane.top + 5});
    whileModal<CSetParamDlg>([&] { chart.graph.OpenParamDialog(); },
                             [&](CSetParamDlg *dialog) {
                                 shown = dialog->m_selectTechniqueId;
                                 dialog->reject();
                             });
    EXPECT_EQ(shown, 8);
}

TEST_F(StockGraphMenus, TheSettingsPeriodIsAppliedAfterOkOnly) {
    Chart chart(50);
    const auto run = [&](const QString &period, bool ok) {
        whileModal<CSetParamStockGraph>(
            [&] { chart.graph.OpenSettingsDialog(); },
            [&](CSetParamStockGraph *dialog) {
                // The text is entered before either button, so the two outcomes differ only in how
                // the dialog is closed.
                platform::ui::control<QLineEdit>(dialog, IDC_CUSTOM_PERIOD)->setText(period);
                ok ? dialog->accept() : dialog->reject();
            });
    };
    run(QStringLiteral("7"), false);
    EXPECT_EQ(chart.graph.GetKType(), KTYPE_MIN1);
    run(QStringLiteral("7"), true);
    EXPECT_EQ(chart.graph.GetKType(), KTYPE_MINN);
    EXPECT_EQ(chart.graph.GetMinutesPerBar(), 7);
    // 61 is not taken over even with OK: the period of 7 set before remains.
    run(QStringLiteral("61"), true);
    EXPECT_EQ(chart.graph.GetMinutesPerBar(), 7);
}

TEST_F(StockGraphOutput, RecordsOnTheClipboard) {
    Chart chart(3500);
    chart.graph.OnExportCommand(40118); // before record mode was ever shown: the KType's series
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3002); // titles, 3000 bars, and the empty rest after the last line end
    EXPECT_EQ(lines[0], QStringLiteral("开盘\t最高\t最低\t收盘\t成交量\t日期\t"));
    // The volume is right-aligned in ten characters, and every title and all fields but the last
    // end in a tab.
    EXPECT_EQ(lines[1], QStringLiteral("100.000\t100.000\t100.000\t100.000\t      1000\t03/14/09:31 "));

    chart.graph.SetKType(KTYPE_DAY);
    // There are no day bars, so there is nothing to copy and the call returns 0.
    EXPECT_EQ(chart.graph.CopyRecordsToClipboard(), 0);
    chart.graph.OnExportCommand(32850); // the other export commands do nothing
}

namespace {

// Answers the save's file question with a path and its message boxes as told.
struct SaveRig {
    // Both callbacks capture this rig and read its members at the time of the call, so a test can
    // change path or depth between saves. The engine keeps the callbacks, so nothing may be saved
    // once the rig is gone.
    explicit SaveRig(CStockGraph &graph) {
        platform::ui::setMessageBoxes(&boxes);
        graph.SetSaveFileAsker([this](QWidget *) { return path; });
        graph.SetDisplayDepth([this] { return depth; });
    }
    // The message box handler is global to the program and must not keep pointing at the member
    // destroyed here.
    ~SaveRig() { platform::ui::setMessageBoxes(nullptr); }
    // A file that cannot be opened reads as empty, which is how a test sees that nothing was
    // written.
    QByteArray written() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Declared before `path`, whose initialiser uses it. The directory and its files are removed
    // with the rig.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("chart.bmp"));
    platform::ui::RecordingMessageBoxes boxes;
    int depth = 32;
};

uint32_t word(const QByteArray &bytes, int at) {
    // Little-endian: the bytes 36 04 00 00 (hex) give 0x436, or 1078. The uint8_t casts stop a
    // negative char from spreading its sign bits, and the top byte is widened first so that the
    // shift cannot overflow an int.
    return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at + 2]) << 16 |
           uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// The colour of pixel (x, y) of a 24-bit file, y from the top.
uint32_t pixelOf(const QByteArray &file, int x, int y) {
    const int width = static_cast<int>(word(file, 18));
    const int height = static_cast<int>(word(file, 22));
    // Rows in a bitmap file are padded to a multiple of four bytes: a width of 600 gives (14400 +
    // 31) / 32 * 4 = 1800.
    const int row = (24 * width + 31) / 32 * 4;
    // Rows are stored bottom up after the 54 header bytes. In a file 600 x 480, pixel (0, 0)
    // therefore starts at 54 + 479 * 1800 = 862254.
    const int at = 54 + (height - 1 - y) * row + 3 * x;
    return uint8_t(file[at]) << 16 | uint8_t(file[at + 1]) << 8 | uint8_t(file[at + 2]);
}

} // namespace

TEST_F(StockGraphOutput, TheChartSavedAsABitmap) {
    Chart chart(50);
    // Wider than the 600-pixel view, so the size checked below shows that the picture follows the
    // layout and not the widget.
    chart.graph.RecalcLayout({0, 0, 700, 500});
    SaveRig rig(chart.graph);
    chart.graph.OnExportCommand(32846);
    QByteArray file = rig.written();
    // 700 * 3 = 2100 bytes a row need no padding; 2100 * 480 + 54 = 1008054.
    ASSERT_EQ(file.size(), 1008054); // 700 x 480 above the tab strip
    EXPECT_EQ(word(file, 10), 54u);
    EXPECT_TRUE(rig.boxes.shown.empty()); // a new file: no question

    // An existing file is replaced only after the question.
    rig.depth = 8;
    // With the depth already at 8 a rewritten file would be smaller, so the unchanged size proves
    // that No kept the old one.
    rig.boxes.answer = platform::ui::IDNO;
    chart.graph.SaveBitmap();
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_TRUE(rig.boxes.shown[0].text.contains(rig.path));
    EXPECT_EQ(rig.written().size(), 1008054);
    rig.boxes.answer = platform::ui::IDYES;
    chart.graph.SaveBitmap();
    file = rig.written();
    // At depth 8 a pixel takes one byte, and a palette of 256 entries of four bytes follows the
    // headers: 54 + 1024 = 1078.
    EXPECT_EQ(file.size(), 1078 + 700 * 480);
    EXPECT_EQ(word(file, 10), 1078u);

    // A path that cannot be written is told.
    rig.boxes.shown.clear();
    // The parent folders do not exist, so creating the file fails. The single box expected is the
    // error, as there is no existing file to ask about.
    rig.path = rig.folder.filePath(QStringLiteral("missing/folder/chart.bmp"));
    chart.graph.SaveBitmap();
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.boxes.shown[0].type & platform::ui::MB_ICONERROR, platform::ui::MB_ICONERROR);
    EXPECT_TRUE(rig.written().isEmpty());
}

TEST_F(StockGraphOutput, InRecordModeTheFileShowsTheTable) {
    Chart chart(50);
    chart.view.show();
    ASSERT_EQ(chart.graph.SetMode(CHART_MODE_RECORD), 1);
    SaveRig rig(chart.graph);
    chart.graph.SaveBitmap();
    const QByteArray file = rig.written();
    // 600 pixels wide, so 1800 bytes a row, by the 480 rows above the tab strip.
    ASSERT_EQ(file.size(), 54 + 1800 * 480);
    const QImage table = chart.grid().Picture();
    // Samples the title row, the body and the row-number column. The mask drops the alpha byte,
    // which a 24-bit file does not hold.
    for (const Point at : {Point{300, 5}, Point{300, 200}, Point{20, 100}})
        EXPECT_EQ(pixelOf(file, at.x, at.y), table.pixel(at.x, at.y) & 0xFFFFFF) << at.x << "," << at.y;
}
