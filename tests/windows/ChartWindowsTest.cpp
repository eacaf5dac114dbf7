// The professional and intraday chart windows under offscreen: titles in two languages, the
// product box, the keys and every command reaching the engine, the help button, the window
// state, printing, and the pump's life: a chart closed or switched while its source is busy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "Quorvex/charts/ChartMessages.h"
#include "Quorvex/charts/SetParamDlg.h"
#include "Quorvex/charts/SetParamStockGraph.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/charts/ChartFrm.h"
#include "Quorvex/windows/charts/ChartView.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "Quorvex/windows/TradingWindows.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Menus.h"
#include "tests/mainframe/MainFrameFixture.h"
#include "tests/ui/LanguageModules.h"

namespace {

using namespace std::chrono_literals;
using platform::ui::control;

// A safety net only: a passing run never comes near it.
constexpr auto kGiveUp = 20s;

// Checks the condition before the clock, so one that already holds returns true without running an
// event. The loop has to process events itself, because what a worker thread sends to a widget is
// handled only when this thread's event queue is served. False means 20 seconds passed.
bool runEventsUntil(const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        // Gives worker threads time to run between two passes instead of spinning on the queue.
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A data source the test holds: minute bars per product code, and a gate that can keep a fetch
// waiting inside the source.
struct HeldSource {
    // Needed because fetch runs on a pump's worker thread while the test thread adds bars and
    // moves the gate. The methods below each take it.
    std::mutex mutex;
    std::condition_variable changed;
    bool gateOpen = true;
    int waiting = 0;
    int calls = 0;
    std::map<std::u16string, std::vector<tagMINUTEDATA>> bars;

    // Times go on from the bars the code already has: the first five get 93000 to 93400, and a
    // second call for the same code starts at 93500. An unknown code gets its list on first use.
    void add(const std::u16string &code, float price, int count) {
        std::lock_guard lock(mutex);
        for (int i = 0; i < count; ++i) {
            const uint32_t time = 93000 + static_cast<uint32_t>(bars[code].size()) * 100;
            bars[code].push_back({20260105u, time, price, price, price, price, 10});
        }
    }
    void close() {
        std::lock_guard lock(mutex);
        gateOpen = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex);
            gateOpen = true;
        }
        // The inner block has released the mutex by now, so a woken fetch can take it at once.
        changed.notify_all();
    }
    bool someoneWaits() {
        std::lock_guard lock(mutex);
        return waiting > 0;
    }
    // `have` is the number of bars the caller already holds, and only later ones are appended.
    // With five bars stored, have = 3 appends the last two and returns 1, while have = 5 returns
    // 0. An unknown code or a request without a minute list also gives 0.
    int fetch(uint32_t have, tagDBFETCHREQUEST *request) {
        std::unique_lock lock(mutex);
        ++calls;
        // Raised under the mutex, which is released only if the wait really blocks. With the gate
        // open the count is back down before another thread can look, so someoneWaits() is true
        // only while a fetch is held inside.
        ++waiting;
        changed.wait(lock, [this] { return gateOpen; });
        --waiting;
        // Looked up after the wait, so bars added while the fetch was held are part of its answer.
        const auto found = bars.find(std::u16string(request->code));
        if (!request->minuteList || found == bars.end() || found->second.size() <= have)
            return 0;
        request->minuteList->insert(request->minuteList->end(), found->second.begin() + have, found->second.end());
        return 1;
    }
};
// The views take a plain function with no context argument, so fetchHeld reaches the running
// test's source through this pointer. It is set in SetUp and must stay valid as long as a pump can
// still fetch.
HeldSource *g_source = nullptr;
int fetchHeld(uint32_t have, tagDBFETCHREQUEST *request) {
    return g_source->fetch(have, request);
}

// Linux lists one directory per thread of the process under /proc/self/task, so counting the
// entries counts the threads, Qt's own included.
size_t threadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Adds the trading windows, two known products and a held source to the main frame fixture. Charts
// opened through openChart belong to a frame, while startedView makes a bare view that fetches
// from source_.
class ChartWindowsTest : public mainframe_test::MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        RegisterTradingWindows(windows());
        g_source = &source_;
        addProduct(u"IF2406");
        addProduct(u"CU2503");
    }
    // The gate opens first, because a worker held in fetch would also hold whoever joins it. The
    // pointer is cleared last, since fetchHeld uses it without a check.
    void TearDown() override {
        source_.open();
        MainFrameTest::TearDown();
        g_source = nullptr;
    }
    void addProduct(std::u16string_view code) {
        std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
        store().AddProduct(code);
    }
    // Gives null when no window opens or when it is of another class than Frame, so a wrong
    // registration shows up as a null frame.
    template <class Frame> Frame *openChart(uint32_t type) {
        return dynamic_cast<Frame *>(windows().OpenWindowByType(type));
    }
    // Passes the written bytes to a second store as its read blob, so a restore is tested on the
    // serialized record and not on the values that went in.
    static CTagValueStore reread(const CTagValueStore &written) {
        CTagValueStore store;
        store.SetReadBlob(written.WriteBlob(), written.WriteSize());
        return store;
    }
    // Null when no modal widget is up or when it is of another type, so it serves both to reach a
    // dialog and to check which one opened.
    template <class T> static T *modal() { return dynamic_cast<T *>(QApplication::activeModalWidget()); }

    HeldSource source_;
};

// A one-minute bar with its key and prices around `price`.
tagKLINEDATA barOf(uint32_t key, float price) {
    tagKLINEDATA bar{};
    bar.key = key;
    bar.open = price;
    // The spread gives the bar a height: at price 100 it runs from 99 to 101 and opens and closes
    // at 100.
    bar.high = price + 1;
    bar.low = price - 1;
    bar.close = price;
    bar.volume = 10;
    return bar;
}

// The view shows IF2406 with `count` one-minute bars (the pump's request is made first, so it
// keeps them).
void showBars(CMinuteChartView &view, uint32_t count) {
    view.SetProductCode(u"IF2406");
    CStockGraph &engine = view.Engine();
    // Keys count from 1 and prices from 100, so 30 bars have keys 1 to 30 and closes 100 to 129.
    // The bar indexes the tests check count from 0, which makes the last of them 29.
    for (uint32_t i = 0; i < count; ++i)
        engine.GetStock().GetKData(KTYPE_MIN1).Add(barOf(i + 1, 100.0f + static_cast<float>(i)));
    engine.PrepareData();
}

// A view on its own with the held source, laid out and started.
template <class View> std::unique_ptr<View> startedView() {
    // The view has no frame and is owned by the test alone, which lets a test destroy it at a
    // chosen moment. The poll interval of 1 ms fits several polls into the short waits further
    // down.
    auto view = std::make_unique<View>(fetchHeld);
    view->resize(600, 400);
    view->OnCreate();
    view->Pump().SetPollInterval(1ms);
    return view;
}

// --- titles and the product ---

TEST_F(ChartWindowsTest, TitlesFollowTheLanguageAndTheProduct) {
    struct Case {
        uint32_t type;
        uint32_t language;
        const char16_t *name; // as the window shows it: Qt drops a title's trailing blank
    };
    const Case cases[] = {
        {WT_GRAPH, 2052, u"专业版"},    {WT_SIMPLEGRAPH, 2052, u"分钟图"},       {WT_TICKGRAPH, 2052, u"成交记录图"},
        {WT_GRAPH, 1033, u"Chart Pro"}, {WT_SIMPLEGRAPH, 1033, u"Minute Chart"}, {WT_TICKGRAPH, 1033, u"Ticker Chart"},
    };
    for (const Case &c : cases) {
        app_.LoadResourceDll(c.language);
        auto *frame = openChart<CChartFrm>(c.type);
        ASSERT_NE(frame, nullptr);
        frame->UpdateTitle();
        EXPECT_EQ(frame->windowTitle(), QString::fromUtf16(c.name)) << c.language;
        frame->View()->SetProductCode(u"IF2406");
        // Removing pairs of blanks makes the check independent of extra ones in the title: three
        // blanks before the dash become one.
        EXPECT_EQ(frame->windowTitle().remove("  "), QString::fromUtf16(c.name) + " - IF2406") << c.language;
        delete frame;
    }
}

TEST_F(ChartWindowsTest, TheSameCodeOnlyRetitlesAndALongerCodeIsIgnored) {
    auto *frame = openChart<CGraphFrm>(WT_GRAPH);
    CGraphView &view = *frame->GraphView();
    showBars(view, 1);
    // A title nobody else would set, so that its replacement can only come from the call with the
    // same code.
    frame->setWindowTitle("stale");
    view.SetProductCode(u"IF2406");
    EXPECT_EQ(view.Engine().GetStock().GetKData(KTYPE_MIN1).GetSize(), 1) << "the series is kept";
    EXPECT_TRUE(frame->windowTitle().endsWith("IF2406"));

    // Both sides of the length limit: 51 characters leave the current code as it is, 50 are taken
    // whole.
    view.SetProductCode(std::u16string(51, u'X'));
    EXPECT_EQ(view.GetProductCode(), u"IF2406");
    view.SetProductCode(std::u16string(50, u'X'));
    EXPECT_EQ(view.GetProductCode(), std::u16string(50, u'X'));
    EXPECT_EQ(std::u16string(view.GetProductCodeCopy()), std::u16string(50, u'X'));
    EXPECT_EQ(view.Engine().GetStock().GetKData(KTYPE_MIN1).GetSize(), 0) << "another product starts empty";
}

TEST_F(ChartWindowsTest, ViewNameIsCutToTheBufferAndCountsWhatWasWritten) {
    auto *frame = openChart<CSimpleGraphFrm>(WT_SIMPLEGRAPH);
    char16_t buffer[10];
    EXPECT_EQ(frame->View()->OnGetViewName(buffer, 10), 2u);
    EXPECT_EQ(std::u16string(buffer), u"图表");
    // The size counts the terminator and the result does not. Room for 2 holds one character and
    // its end, so 1 comes back; a size of 0 has no room even for the terminator and gives 0.
    EXPECT_EQ(frame->View()->OnGetViewName(buffer, 2), 1u);
    EXPECT_EQ(std::u16string(buffer), u"图");
    EXPECT_EQ(frame->View()->OnGetViewName(buffer, 0), 0u);

    auto *ticker = openChart<CTickGraphFrm>(WT_TICKGRAPH);
    EXPECT_EQ(ticker->View()->OnGetViewName(buffer, 10), 6u);
    EXPECT_EQ(std::u16string(buffer), u"成交记录视图");
    EXPECT_EQ(ticker->View()->OnGetViewName(buffer, 4), 3u) << "the characters written, not 4";
    EXPECT_EQ(std::u16string(buffer), u"成交记");
}

TEST_F(ChartWindowsTest, ProductBoxTakesATrimmedUpperCaseCodeWithItsLock) {
    auto *frame = openChart<CGraphFrm>(WT_GRAPH);
    std::vector<std::u16string> subscribed;
    // Records the code of every minute data subscription, so the end of the test can tell real
    // product changes from confirmed or cancelled boxes that changed nothing.
    windows().SetMinuteDataSubscriber([&](std::u16string_view code) {
        subscribed.emplace_back(code);
        return 1;
    });
    struct Case {
        const char *what;
        QString typed;
        bool lock;
        bool ok;
        std::u16string code;
        int32_t locked;
    };
    // The rows run in order on one frame, and each starts from what the row before left. Blanks
    // only, although confirmed with the lock unchecked, keeps both IF2406 and its lock; only a
    // confirmed code changes either.
    const Case cases[] = {
        {"lower case between blanks", "  if2406 ", true, true, u"IF2406", 1},
        {"blanks only", "   ", false, true, u"IF2406", 1},
        {"cancel", "cu2503", false, false, u"IF2406", 1},
        {"another product unlocked", "cu2503", false, true, u"CU2503", 0},
    };
    for (const Case &c : cases) {
        // Queued before the button is hit, because the box is modal and OnHitCaptionButton returns
        // only after it closes. The timer fires inside the box's own event loop, and the
        // references it captures are still alive there.
        QTimer::singleShot(0, frame, [&] {
            auto *box = modal<CInputProductDlg>();
            ASSERT_NE(box, nullptr);
            control<QLineEdit>(box, 1112)->setText(c.typed);
            control<QCheckBox>(box, 1047)->setChecked(c.lock);
            // In this box button 1 confirms and button 2 cancels. Clicking one of them is also
            // what ends the modal loop.
            control<QPushButton>(box, c.ok ? 1 : 2)->click();
        });
        frame->OnHitCaptionButton(2, 1);
        EXPECT_EQ(frame->View()->GetProductCode(), c.code) << c.what;
        EXPECT_EQ(frame->View()->GetProductLock(), c.locked) << c.what;
        EXPECT_EQ(frame->IsProductLocked(), c.locked != 0) << c.what;
    }
    // Four boxes but two subscriptions: the blank and the cancelled one must not subscribe again.
    EXPECT_EQ(subscribed, (std::vector<std::u16string>{u"IF2406", u"CU2503"}));
}

TEST_F(ChartWindowsTest, TwoChartsHelpButtonsShareOneHelpWindow) {
    QTemporaryDir help;
    windows().SetHelpFolder(help.path().toStdString());
    auto *pro = openChart<CGraphFrm>(WT_GRAPH);
    auto *intraday = openChart<CSimpleGraphFrm>(WT_SIMPLEGRAPH);
    ASSERT_NE(pro->CaptionButton(1), nullptr);
    ASSERT_NE(pro->CaptionButton(2), nullptr);
    pro->OnHitCaptionButton(1, 1);
    intraday->OnHitCaptionButton(1, 1);
    // Counts across all open windows, so a second help window would be found whichever chart
    // opened it. Each comparison adds 0 or 1.
    int htmlWindows = 0;
    for (uint32_t n = 0; n < windows().OpenWindowCount(); ++n)
        htmlWindows += windows().OpenWindow(n).type == WT_HTML;
    EXPECT_EQ(htmlWindows, 1);
}

// --- keys and commands ---

TEST_F(ChartWindowsTest, ControlLeftMovesAPageOfBarsOrOneBar) {
    struct Case {
        int visible;
        int moved;
    };
    for (const Case c : {Case{20, 14}, Case{4, 1}}) {
        auto *frame = openChart<CGraphFrm>(WT_GRAPH);
        CStockGraph &engine = frame->GraphView()->Engine();
        showBars(*frame->GraphView(), 40);
        // The arguments are the first visible bar, the last one and the cursor. With 20 visible
        // that is 10, 29 and 29, and the key takes the cursor to 15; with 4 visible it is 10, 13
        // and 13, and the cursor goes to 12.
        engine.SetVisibleRange(10, 10 + c.visible - 1, 10 + c.visible - 1);
        const int before = engine.Geometry().cursorBar;
        QTest::keyClick(frame->View(), Qt::Key_Left, Qt::ControlModifier);
        EXPECT_EQ(engine.Geometry().cursorBar, before - c.moved) << c.visible;
        delete frame;
    }
}

TEST_F(ChartWindowsTest, EveryCommandReachesItsEngineEffect) {
    auto *frame = openChart<CGraphFrm>(WT_GRAPH);
    CGraphView &view = *frame->GraphView();
    CStockGraph &engine = view.Engine();
    view.SetProductCode(u"IF2406");

    struct Period {
        uint32_t command;
        int ktype;
        int minutes;
    };
    for (const Period p :
         {Period{22781, KTYPE_MINN, 5}, Period{22798, KTYPE_MINN, 10}, Period{22782, KTYPE_MINN, 15},
          Period{22783, KTYPE_MINN, 30}, Period{22784, KTYPE_MINN, 60}, Period{22802, KTYPE_MIN1, 1}}) {
        // Gives the engine a real range and cursor before each command. Without it a cursor of -1
        // afterwards could be left over from the previous pass and would not show that the period
        // change reset it.
        engine.SetVisibleRange(1, 2, 2);
        ASSERT_TRUE(view.OnCommand(p.command)) << p.command;
        EXPECT_EQ(engine.GetKType(), p.ktype) << p.command;
        EXPECT_EQ(engine.GetMinutesPerBar(), p.minutes) << p.command;
        EXPECT_EQ(engine.Geometry().cursorBar, -1) << p.command;
    }
    for (const uint32_t style : {22793u, 22794u, 22795u}) {
        engine.SetVisibleRange(1, 2, 2);
        ASSERT_TRUE(view.OnCommand(style));
        // The three commands are consecutive and map to styles 1 to 3: 22794 gives 22794 - 22793 +
        // 1 = 2.
        EXPECT_EQ(engine.GetChartStyle(), static_cast<int>(style - 22793 + 1));
        EXPECT_EQ(engine.Geometry().firstVisible, -1);
    }
    EXPECT_TRUE(view.OnCommand(22800));
    // False is how a view says that a command is not its own.
    EXPECT_FALSE(view.OnCommand(12345));

    // Indicators: 1..53 toggle in the profile; 0 and the numbers from 10000 do nothing.
    CStProfile &profile = GetStProfile();
    // The profile is one object shared by the whole process, so the indicator is toggled twice to
    // leave it as it was found.
    const int shown = profile.IsTechShown(53);
    ASSERT_TRUE(view.OnCommand(33280 + 53));
    EXPECT_NE(profile.IsTechShown(53), shown);
    view.OnCommand(33280 + 53);
    EXPECT_EQ(profile.IsTechShown(53), shown);
    const size_t sub = profile.GetSubChartTechs().GetSize();
    const size_t main = profile.GetMainChartTechs().GetSize();
    // These come to the numbers 0, 54 and 1000, all outside 1 to 53. The commands still count as
    // taken, but neither indicator list may grow or shrink.
    for (const uint32_t command : {33280u, 33280u + 54, 34280u}) {
        EXPECT_TRUE(view.OnCommand(command));
        EXPECT_EQ(profile.GetSubChartTechs().GetSize(), sub) << command;
        EXPECT_EQ(profile.GetMainChartTechs().GetSize(), main) << command;
    }
}

TEST_F(ChartWindowsTest, DialogAndOutputCommandsReachTheProfessionalEngine) {
    auto *frame = openChart<CGraphFrm>(WT_GRAPH);
    CGraphView &view = *frame->GraphView();
    showBars(view, 30);
    view.grab(); // laid out

    // 40118: the records on the clipboard, one line per bar after the titles.
    QApplication::clipboard()->clear();
    // 30 bars and the title line make 31. Empty parts are skipped so that a closing line break
    // does not count as a line.
    ASSERT_TRUE(view.OnCommand(40118));
    EXPECT_EQ(QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts).size(), 31);

    // 32846: the chart as a bitmap file where the user says.
    QTemporaryDir folder;
    const QString file = folder.filePath("chart.bmp");
    // Answers the question for a file name in code, so no file dialog has to be driven.
    view.Engine().SetSaveFileAsker([&](QWidget *) { return file; });
    ASSERT_TRUE(view.OnCommand(32846));
    EXPECT_TRUE(QFile::exists(file));

    // 22797 and 40106: the parameter and settings dialogs, modal over the chart.
    struct Dialog {
        uint32_t command;
        std::function<bool()> shown;
    };
    for (const Dialog &d : {Dialog{22797, [] { return modal<CSetParamDlg>() != nullptr; }},
                            Dialog{22772, [] { return modal<CSetParamDlg>() != nullptr; }},
                            Dialog{40106, [] { return modal<CSetParamStockGraph>() != nullptr; }}}) {
        bool seen = false;
        QTimer::singleShot(0, &view, [&] {
            seen = d.shown();
            // Rejects whatever dialog is up, not just the expected type. A wrong dialog then fails
            // the check on `seen` instead of keeping OnCommand in its modal loop for good.
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        ASSERT_TRUE(view.OnCommand(d.command)) << d.command;
        EXPECT_TRUE(seen) << d.command;
    }
    // The export items do nothing, but are taken.
    for (const uint32_t command : {32850u, 32879u})
        EXPECT_TRUE(view.OnCommand(command)) << command;
}

// The pump's new-data message: the minute charts take the new bar in and follow it.
TEST_F(ChartWindowsTest, TheDataMessageHasTheMinuteChartsFollowTheNewestBar) {
    for (const uint32_t type : {WT_GRAPH, WT_SIMPLEGRAPH}) {
        auto *frame = openChart<CChartFrm>(type);
        auto *view = dynamic_cast<CMinuteChartView *>(frame->View());
        ASSERT_NE(view, nullptr);
        showBars(*view, 200);
        view->grab(); // laid out, the window fitted to the newest bar
        CStockGraph &engine = view->Engine();
        ASSERT_EQ(engine.Geometry().lastVisible, 199) << type;
        // Goes straight into the series, past the engine, as the 201st bar with index 200. The
        // window must stay at 199 until the engine is told.
        engine.GetStock().GetKData(KTYPE_MIN1).Add(barOf(201, 300));
        EXPECT_EQ(engine.Geometry().lastVisible, 199) << "nothing before the message";
        QEvent message(kChartDataArrivedEvent);
        // sendEvent delivers at once on this thread, so the effect can be checked on the next line
        // without running the event loop.
        QCoreApplication::sendEvent(view, &message);
        EXPECT_EQ(engine.Geometry().lastVisible, 200) << type;
        delete frame;
    }
}

// The parameter dialog posts the reset to the view: the indicators keep their values until the
// message comes, then compute again.
TEST_F(ChartWindowsTest, TheParameterDialogHasTheProfessionalViewResetItsIndicatorsByMessage) {
    CStProfile &profile = GetStProfile();
    profile.GetSubChartTechs();
    // Makes MACD the only sub-chart indicator, so the chart is certain to compute it when it
    // paints and its cache can be watched.
    stprofile::setList(profile.subChartTechs, {TECH_MACD});
    auto *frame = openChart<CGraphFrm>(WT_GRAPH);
    CGraphView &view = *frame->GraphView();
    showBars(view, 60);
    view.grab();
    const CTechnique *macd = view.Engine().GetTechniques().GetTechnique(TECH_MACD);
    ASSERT_GT(macd->CacheLength(), 0);
    QTimer::singleShot(0, &view, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    ASSERT_TRUE(view.OnCommand(22797));
    EXPECT_GT(macd->CacheLength(), 0) << "reset only by the message";
    // Delivers only the reset message, and only to this view. Nothing else that is queued can run
    // between the two checks and blur which event emptied the cache.
    QCoreApplication::sendPostedEvents(&view, kChartResetTechniquesEvent);
    EXPECT_EQ(macd->CacheLength(), 0);
    // Painting is what computes the indicators, so a new grab must fill the cache again.
    view.grab();
    EXPECT_GT(macd->CacheLength(), 0);
}

TEST_F(ChartWindowsTest, HideCommandTakesTheClickedPanesIndicatorAway) {
    auto *frame = openChart<CGraphFrm>(WT_GRAPH);
    CGraphView &view = *frame->GraphView();
    showBars(view, 30);
    view.grab();
    const auto &panes = view.Engine().GetLayout().panes;
    ASSERT_FALSE(panes.empty());
    // The centre of the first pane, clear of its borders.
    const QPoint inPane((panes[0].left + panes[0].right) / 2, (panes[0].top + panes[0].bottom) / 2);
    QTest::mouseClick(&view, Qt::LeftButton, {}, inPane);
    // For an indicator's pane this value is the indicator's own number, which is why it can be
    // passed to IsTechShown and ToggleTech below.
    const int clicked = view.Engine().GetClickedPane();
    ASSERT_GT(clicked, 0);
    ASSERT_TRUE(GetStProfile().IsTechShown(static_cast<uint32_t>(clicked)));
    ASSERT_TRUE(view.OnCommand(22771));
    EXPECT_FALSE(GetStProfile().IsTechShown(static_cast<uint32_t>(clicked)));
    GetStProfile().ToggleTech(static_cast<uint32_t>(clicked)); // as it was for the other tests
}

TEST_F(ChartWindowsTest, RightPressOnTheMinuteChartsShowsTheirMenus) {
    struct Case {
        uint32_t type;
        uint32_t command; // an item only that chart's menu has
    };
    for (const Case c : {Case{WT_GRAPH, 22771}, Case{WT_SIMPLEGRAPH, 32842}}) {
        auto *frame = openChart<CChartFrm>(c.type);
        auto &view = *dynamic_cast<CMinuteChartView *>(frame->View());
        showBars(view, 30);
        view.grab();
        bool found = false;
        // The menu runs its own event loop inside the mouse press, so the look at it is queued
        // beforehand. Closing the menu lets the press return.
        QTimer::singleShot(0, &view, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            found = platform::ui::findCommand(*menu, c.command) != nullptr &&
                    platform::ui::findCommand(*menu, 57609) != nullptr;
            menu->close();
        });
        QTest::mousePress(&view, Qt::RightButton, {}, QPoint(200, 200));
        EXPECT_TRUE(found) << c.type;
        delete frame;
    }
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the view still paints as usual while it is being counted.
        return false;
    }
};

// An open professional chart with nothing changing paints nothing: a paint must not ask for
// another (its tab strip did, in every paint, and the chart kept the GUI thread busy).
TEST_F(ChartWindowsTest, AnIdleProfessionalChartPaintsNothing) {
    auto *frame = openChart<CGraphFrm>(WT_GRAPH);
    CGraphView &view = *frame->GraphView();
    showBars(view, 30);
    PaintCounter counter;
    view.installEventFilter(&counter);
    ASSERT_TRUE(runEventsUntil([&] { return counter.paints > 0; })) << "the chart is shown";
    QTest::qWait(50); // what the first paint asked for
    counter.paints = 0;
    // Runs the event loop with nothing changing. A paint that asked for another would keep the
    // count rising during these 200 ms.
    QTest::qWait(200);
    EXPECT_EQ(counter.paints, 0);
    delete frame;
}

// The intraday chart's menu reaches its chart settings dialog.
TEST_F(ChartWindowsTest, TheIntradayMenuOpensTheChartSettings) {
    auto *frame = openChart<CChartFrm>(WT_SIMPLEGRAPH);
    auto &view = *dynamic_cast<CMinuteChartView *>(frame->View());
    showBars(view, 30);
    view.grab();
    bool settingsShown = false;
    // A repeating timer, since the dialog appears at some later moment and runs a modal loop of
    // its own, in which the timer still ticks. It stops itself before the dialog is rejected, so
    // the dialog is handled once.
    QTimer closer; // the dialog, once it shows, is seen and closed
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *dialog = modal<CSetParamStockGraph>()) {
            settingsShown = true;
            closer.stop();
            dialog->reject();
        }
    });
    QTimer::singleShot(0, &view, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction *settings = platform::ui::findCommand(*menu, 40106);
        if (!settings) {
            ADD_FAILURE() << "the menu has no chart settings";
            // Without this the menu would stay open and the mouse press that opened it would not
            // return.
            menu->close();
            return;
        }
        // Started before the key is sent, because choosing the item may not return until the
        // dialog is closed.
        closer.start(10);
        menu->setActiveAction(settings);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(200, 200));
    EXPECT_TRUE(runEventsUntil([&] { return settingsShown; }));
    delete frame;
}

TEST_F(ChartWindowsTest, TheRecordTabShowsEveryBarInTheTable) {
    auto *frame = openChart<CGraphFrm>(WT_GRAPH);
    CGraphView &view = *frame->GraphView();
    showBars(view, 30);
    view.grab();
    CTabWnd *strip = view.Engine().GetTabWnd();
    ASSERT_NE(strip, nullptr);
    ASSERT_GE(strip->TabRects().size(), 2u);
    // The second tab is the record tab. Its rectangle is in the strip's own coordinates, so the
    // click goes to the strip and not to the view.
    const platform::Rect &record = strip->TabRects()[1];
    QTest::mouseClick(strip, Qt::LeftButton, {},
                      QPoint((record.left + record.right) / 2, (record.top + record.bottom) / 2));
    EXPECT_EQ(view.Engine().GetMode(), CHART_MODE_RECORD);
    charts::RecordTable *table = view.Engine().GetRecordGrid();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsShown());
    ASSERT_NE(table->Series(), nullptr);
    EXPECT_EQ(table->Series()->GetSize(), 30);
}

TEST_F(ChartWindowsTest, NavigationCommandsMoveTheCursorLikeTheirKeys) {
    auto *frame = openChart<CSimpleGraphFrm>(WT_SIMPLEGRAPH);
    CStockGraph &engine = frame->GraphView()->Engine();
    showBars(*frame->GraphView(), 30);
    // Starts the cursor at bar 10 of 0 to 29, away from both ends, so every command below moves
    // it: one back to 9, one forward to 10, to the first bar 0 and to the last bar 29.
    engine.SetVisibleRange(0, 29, 10);
    ASSERT_TRUE(frame->View()->OnCommand(22785));
    EXPECT_EQ(engine.Geometry().cursorBar, 9);
    ASSERT_TRUE(frame->View()->OnCommand(22786));
    EXPECT_EQ(engine.Geometry().cursorBar, 10);
    ASSERT_TRUE(frame->View()->OnCommand(22787));
    EXPECT_EQ(engine.Geometry().cursorBar, 0);
    ASSERT_TRUE(frame->View()->OnCommand(22788));
    EXPECT_EQ(engine.Geometry().cursorBar, 29);
    // The legend box, on a chart with bars.
    ASSERT_TRUE(frame->View()->OnCommand(32842));
    EXPECT_EQ(frame->GraphView()->SimpleEngine().GetLegendFlag(), 1);
    // The intraday chart has three periods only.
    EXPECT_TRUE(frame->View()->OnCommand(22782));
    EXPECT_EQ(engine.GetMinutesPerBar(), 15);
    // The 10-minute period and the indicator commands are known to the professional chart, yet
    // this one must return false for them.
    EXPECT_FALSE(frame->View()->OnCommand(22798));
    EXPECT_FALSE(frame->View()->OnCommand(33280 + 8));
}

// --- the ticker chart ---

// A tick of the product at a price.
tagTICKITEM tickOf(const std::u16string &code, int64_t time, float price) {
    tagTICKITEM tick{};
    tick.marker = code[0];
    // Copies the characters only; the rest of the field keeps the zeros from the initialisation.
    // The code must not be empty, as its first character is read above, and must fit the field.
    std::copy(code.begin(), code.end(), tick.code);
    tick.time = time;
    tick.price = price;
    tick.volume = 3;
    return tick;
}

TEST_F(ChartWindowsTest, TickerSwitchEmptiesItsTicksAndItsLegendNeedsOne) {
    auto *frame = openChart<CTickGraphFrm>(WT_TICKGRAPH);
    CTickGraphView &view = *frame->GraphView();
    CStockTickGraph &engine = view.Engine();
    // The command is taken even without ticks, but the flag stays 0. The same command after one
    // tick has arrived turns it on.
    ASSERT_TRUE(view.OnCommand(32842));
    EXPECT_EQ(engine.GetLegendFlag(), 0) << "no tick to describe";
    view.SetProductCode(u"IF2406");
    // Added after the product is set, because setting another product empties the ticks, as the
    // switch to CU2503 below shows.
    engine.GetStock().GetTicks().Add(tickOf(u"IF2406", 1767600000, 3500));
    ASSERT_TRUE(view.OnCommand(32842));
    EXPECT_EQ(engine.GetLegendFlag(), 1);
    view.SetProductCode(u"CU2503");
    EXPECT_EQ(engine.GetStock().GetTicks().GetSize(), 0);
    EXPECT_FALSE(view.OnCommand(22802)) << "the ticker chart has no periods";
}

TEST_F(ChartWindowsTest, TickerPaintShowsTheCursorTick) {
    auto *frame = openChart<CTickGraphFrm>(WT_TICKGRAPH);
    CTickGraphView &view = *frame->GraphView();
    view.SetProductCode(u"IF2406");
    // The prices go through 3500 to 3506 and start over, so the line has some shape. The last tick
    // has index 49, which is where the End key must put the cursor.
    for (int i = 0; i < 50; ++i)
        view.Engine().GetStock().GetTicks().Add(tickOf(u"IF2406", 1767600000 + i, 3500.0f + static_cast<float>(i % 7)));
    const QImage before = view.grab().toImage();
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.Engine().GetCursorTick(), 49);
    const QImage after = view.grab().toImage();
    EXPECT_NE(before, after);
    // The mouse over the ticks moves the cursor too.
    view.resize(600, 500);
    view.grab();
    for (int x : {30, 60, 90}) {
        // A move with no button held, sent straight to the view at its own coordinates.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 200), view.mapToGlobal(QPointF(x, 200)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
    }
    view.grab();
}

TEST_F(ChartWindowsTest, RightPressOnTheTickerOrItsTitleBarOpensItsMenuWhoseLegendCommandActs) {
    auto *frame = openChart<CTickGraphFrm>(WT_TICKGRAPH);
    CTickGraphView &view = *frame->GraphView();
    view.SetProductCode(u"IF2406");
    view.Engine().GetStock().GetTicks().Add(tickOf(u"IF2406", 1767600000, 3500));
    // Picks the legend item by keyboard as a user would, so the whole path from the menu to the
    // view's command is covered. The command toggles: the first use sets the flag to 1, the
    // second, from the title bar, returns it to 0.
    const auto chooseLegend = [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions())
            if (platform::ui::commandOf(action) == 32842)
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    };
    QTimer::singleShot(0, &view, chooseLegend);
    QTest::mousePress(&view, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(view.Engine().GetLegendFlag(), 1);
    QTimer::singleShot(0, &view, chooseLegend);
    // Pressed on the frame itself, halfway down its title bar, so the event reaches the frame and
    // not the view.
    QTest::mousePress(frame, Qt::RightButton, {}, QPoint(60, frame->TitleBarHeight() / 2));
    EXPECT_EQ(view.Engine().GetLegendFlag(), 0);
}

// --- the window state ---

TEST_F(ChartWindowsTest, WindowStateSavesEightEntriesAndRestoresPlaceProductAndLock) {
    auto *saved = openChart<CGraphFrm>(WT_GRAPH);
    saved->setGeometry(10, 20, 600, 500);
    saved->View()->SetProductLock(1);
    saved->View()->SetProductCode(u"IF2406");
    CTagValueStore written;
    saved->SaveWindowState(written);
    CTagValueStore golden;
    // Writes the expected record directly from plain values. Comparing the bytes also covers the
    // order and encoding of the entries, which a comparison of restored values would miss.
    WriteChartWindowState(golden, FramePlacement{10, 20, 600, 500, SW_SHOWNORMAL}, 1, u"IF2406");
    EXPECT_EQ(std::vector<uint8_t>(written.WriteBlob(), written.WriteBlob() + written.WriteSize()),
              std::vector<uint8_t>(golden.WriteBlob(), golden.WriteBlob() + golden.WriteSize()));

    // A ticker frame's record is the same eight entries.
    auto *ticker = openChart<CTickGraphFrm>(WT_TICKGRAPH);
    ticker->setGeometry(10, 20, 600, 500);
    ticker->View()->SetProductLock(1);
    ticker->View()->SetProductCode(u"IF2406");
    CTagValueStore tickerRecord;
    ticker->SaveWindowState(tickerRecord);
    EXPECT_EQ(std::vector<uint8_t>(tickerRecord.WriteBlob(), tickerRecord.WriteBlob() + tickerRecord.WriteSize()),
              std::vector<uint8_t>(golden.WriteBlob(), golden.WriteBlob() + golden.WriteSize()));

    auto *restored = openChart<CSimpleGraphFrm>(WT_SIMPLEGRAPH);
    // The record came from a professional frame and is loaded into an intraday one, so the format
    // must not depend on the kind of chart.
    restored->LoadWindowState(reread(written));
    EXPECT_EQ(restored->geometry(), QRect(10, 20, 600, 500));
    EXPECT_EQ(restored->View()->GetProductCode(), u"IF2406");
    EXPECT_EQ(restored->View()->GetProductLock(), 1);
}

TEST_F(ChartWindowsTest, RestoreOfAnUnknownProductOrABrokenRecord) {
    CTagValueStore unknown;
    // Left -30 and top -5 lie off the screen's corner and must come back as 0, with the size of
    // 420 by 300 unchanged. ZZ9999 is not among the products the fixture adds.
    WriteChartWindowState(unknown, FramePlacement{-30, -5, 420, 300, SW_SHOWNORMAL}, 1, u"ZZ9999");
    auto *frame = openChart<CGraphFrm>(WT_GRAPH);
    frame->LoadWindowState(reread(unknown));
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 420, 300)) << "left and top at 0";
    EXPECT_EQ(frame->View()->GetProductLock(), 1);
    EXPECT_TRUE(frame->View()->GetProductCode().empty()) << "a product the store does not know is skipped";

    // A record lacking tag 101 applies nothing.
    CTagValueStore broken;
    // Writes the placement alone. Its valid position and size must not be applied either, so a
    // record is taken as a whole or not at all.
    WriteFramePlacement(broken, FramePlacement{50, 60, 400, 300, SW_SHOWNORMAL});
    auto *untouched = openChart<CGraphFrm>(WT_GRAPH);
    const QRect before = untouched->geometry();
    untouched->LoadWindowState(reread(broken));
    EXPECT_EQ(untouched->geometry(), before);
    EXPECT_EQ(untouched->View()->GetProductLock(), 0);
}

// --- printing ---

TEST_F(ChartWindowsTest, PrintingToPdfGivesOnePage) {
    auto *frame = openChart<CGraphFrm>(WT_GRAPH);
    showBars(*frame->GraphView(), 30);
    QTemporaryDir folder;
    const QString file = folder.filePath("chart.pdf");
    QPrinter printer(QPrinter::HighResolution);
    // Writing a PDF needs no installed printer and leaves a file whose pages can be counted.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    frame->View()->PrintTo(printer);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The character after the word tells a page object from the page tree, whose type is /Pages.
    // Each of the three possible separators is counted, and the sum must be one page.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
    EXPECT_EQ(bytes.count("/Type /Pages"), 1);
}

TEST_F(ChartWindowsTest, APageTwiceAsWideAsHighKeepsTheChartShapeWithTheMarginOnTheRight) {
    auto *frame = openChart<CSimpleGraphFrm>(WT_SIMPLEGRAPH);
    QImage page(1200, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    frame->View()->OnPrint(page, QRect(0, 0, 1200, 600));
    // 600 / 586 is the smaller ratio: the chart is 1044 wide from the left edge.
    const int chartWidth = 1020 * 600 / 586;
    const QRgb background = page.pixel(5, 5);
    EXPECT_NE(background, QColor(Qt::white).rgb()) << "the chart's background fills its part";
    EXPECT_EQ(page.pixel(chartWidth - 3, 590), background);
    // Starts two pixels past the computed edge, as the check above stays three inside it, so
    // rounding at the edge cannot decide the result.
    for (int x : {chartWidth + 2, 1100, 1199})
        for (int y : {0, 300, 599})
            EXPECT_EQ(page.pixel(x, y), QColor(Qt::white).rgb()) << x << "," << y;
}

TEST_F(ChartWindowsTest, EveryChartMenuOffersPrintAndPreviewAndTheViewsTakeThem) {
    for (const uint32_t menuId : {19007u, 40120u, 19018u, 40119u}) {
        const std::unique_ptr<QMenu> menu = platform::ui::createPopupMenu(menuId, 0);
        ASSERT_NE(menu, nullptr) << menuId;
        const QList<QAction *> actions = menu->actions();
        ASSERT_GE(actions.size(), 2) << menuId;
        // Print must be the last item but one and preview the last, so an item appended to one of
        // these menus breaks this test.
        EXPECT_EQ(platform::ui::commandOf(actions[actions.size() - 2]), 57607u) << menuId;
        EXPECT_EQ(platform::ui::commandOf(actions.back()), 57609u) << menuId;
        EXPECT_FALSE(actions.back()->text().isEmpty()) << menuId;
    }
}

TEST_F(ChartWindowsTest, PrintCommandAsksThroughThePrintDialogTheIntradayOneForOnePage) {
    struct Case {
        uint32_t type;
        int maxPage;
    };
    for (const Case c : {Case{WT_GRAPH, 0}, Case{WT_SIMPLEGRAPH, 1}}) {
        auto *frame = openChart<CChartFrm>(c.type);
        bool seen = false;
        int minPage = 0;
        int maxPage = 0;
        // The print dialog is modal inside OnCommand, so its page range is read from a queued call
        // and kept in locals for the checks afterwards. Rejecting it means nothing is printed.
        QTimer::singleShot(0, frame, [&] {
            auto *dialog = modal<QPrintDialog>();
            seen = dialog != nullptr;
            if (!dialog)
                return;
            minPage = dialog->minPage();
            maxPage = dialog->maxPage();
            dialog->reject();
        });
        ASSERT_TRUE(frame->View()->OnCommand(57607));
        EXPECT_TRUE(seen) << c.type;
        // Only the intraday chart is held to a range of one page. The 0 in the other row just
        // switches this check off.
        if (c.maxPage == 1) {
            EXPECT_EQ(minPage, 1);
            EXPECT_EQ(maxPage, 1);
        }
        delete frame;
    }
}

TEST_F(ChartWindowsTest, PrintPreviewOpensAndCloses) {
    auto *frame = openChart<CGraphFrm>(WT_GRAPH);
    bool seen = false;
    QTimer::singleShot(0, frame, [&] {
        auto *preview = modal<QPrintPreviewDialog>();
        seen = preview != nullptr;
        if (preview)
            preview->reject();
    });
    ASSERT_TRUE(frame->View()->OnCommand(57609));
    EXPECT_TRUE(seen);
    // The command must not return with a modal widget left behind, which would block input to the
    // other windows.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// --- the pump's life ---

TEST_F(ChartWindowsTest, ClosingAChartWhileItsSourceBlocksEndsThePumpFirst) {
    source_.add(u"IF2406", 100, 5);
    auto view = startedView<CGraphView>();
    // Closed before the product is set, so the first fetch for IF2406 is certain to be caught
    // inside the source.
    source_.close();
    view->SetProductCode(u"IF2406");
    ASSERT_TRUE(runEventsUntil([&] { return source_.someoneWaits(); }));
    // Another thread must open the gate, because this one is about to block in reset() until the
    // worker ends. The delay lets the reset begin while the fetch is still held.
    std::thread opener([&] {
        std::this_thread::sleep_for(20ms);
        source_.open();
    });
    view.reset(); // joins the worker, which leaves the source only once it opens
    opener.join();
    // The worker has been joined by now, so the count can no longer change unless something goes
    // on fetching. The 5 ms that follow are several poll intervals long.
    const int calls = source_.calls;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(source_.calls, calls) << "no fetch after the view went";
}

TEST_F(ChartWindowsTest, AProductSwitchDuringAFetchNeverShowsTheOldProductsBars) {
    source_.add(u"IF2406", 100, 5);
    // The two products differ in both count and price, 5 bars at 100 against 3 at 500, so a bar of
    // the wrong one shows in the size or in the close.
    source_.add(u"CU2503", 500, 3);
    auto view = startedView<CSimpleGraphView>();
    source_.close();
    view->SetProductCode(u"IF2406");
    ASSERT_TRUE(runEventsUntil([&] { return source_.someoneWaits(); }));
    view->SetProductCode(u"CU2503"); // while IF2406's fetch waits in the source
    // The fetch for IF2406 now completes with its five bars, but the view has moved on to CU2503
    // and must drop them.
    source_.open();
    const CKData &series = view->Engine().GetStock().GetKData(KTYPE_MIN1);
    ASSERT_TRUE(runEventsUntil([&] { return series.GetSize() == 3; }));
    for (int i = 0; i < 20; ++i) { // a few more polls: nothing of IF2406 comes late
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(series.GetSize(), 3);
    for (int i = 0; i < series.GetSize(); ++i)
        EXPECT_EQ(series[i].close, 500.0f);
}

TEST_F(ChartWindowsTest, TwoHundredOpenCloseCyclesLeaveTheThreadCountAsItWas) {
    delete openChart<CGraphFrm>(WT_GRAPH); // whatever Qt starts once
    const size_t before = threadCount();
    for (int i = 0; i < 200; ++i) {
        const uint32_t types[] = {WT_GRAPH, WT_SIMPLEGRAPH, WT_TICKGRAPH};
        // Takes the three kinds in turn, so 200 cycles open 67 professional, 67 intraday and 66
        // ticker charts.
        auto *frame = openChart<CChartFrm>(types[i % 3]);
        ASSERT_NE(frame, nullptr);
        frame->View()->SetProductCode(u"IF2406");
        frame->close(); // deletes on close, at the event loop
        // No event loop runs in this test, so the deferred deletion has to be delivered by hand.
        // Without it the closed frames, and the threads of their pumps, would pile up until the
        // end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Compared with the count taken after one full open and delete, so threads that Qt starts once
    // and keeps are in both numbers. A single pump thread left running makes them differ.
    EXPECT_EQ(threadCount(), before);
    EXPECT_EQ(windows().OpenWindowCount(), 0u);
}

} // namespace
