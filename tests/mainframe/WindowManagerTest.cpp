// The window manager with stub frames: opening by type, single-instance types, the table's order,
// closing everything, the product broadcast, the hot key, the desktop extent and help pages.
#include <QDialog>
#include <QMdiArea>

#include "Quorvex/shell/gui/HelpAddress.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace mainframe_test {
namespace {

// Drives the window manager with stub frames and reads the outcome from its table of open windows
// and from what the stubs recorded, such as a product or hot keys. Tests that open stubs by type
// register factories first; open() or OpenWindowByType then makes the frame, and OpenWindow(n)
// gives its entry in order of opening. The help tests cover how an address is built and which
// window or browser receives it. This first test registers no factory, so each listed type gives
// null and the table stays empty.
TEST_F(MainFrameTest, TypesWithoutAFactoryOpenNothing) {
    for (uint32_t type : {0u, 12u, 13u, 14u, 17u, 21u, 99u})
        EXPECT_EQ(windows().OpenWindowByType(type), nullptr) << type;
    EXPECT_EQ(windows().OpenWindowCount(), 0u);
}

TEST_F(MainFrameTest, SingleInstanceTypesComeToTheTopOthersOpenAgain) {
    registerStubs(windows());
    for (uint32_t type : {18u, 20u}) {
        QMdiSubWindow *first = windows().OpenWindowByType(type);
        // A clock opened in between takes the top place, so the next call must really bring the
        // first window back and not just find it already active.
        open(WT_CLOCK);
        EXPECT_EQ(windows().OpenWindowByType(type), first);
        EXPECT_EQ(frame_->MdiArea()->activeSubWindow(), first);
    }
    QMdiSubWindow *clock1 = windows().OpenWindowByType(WT_CLOCK);
    QMdiSubWindow *clock2 = windows().OpenWindowByType(WT_CLOCK);
    EXPECT_NE(clock1, clock2);
    // The loop leaves two single-instance windows and two clocks, and the two clocks just opened
    // make six.
    EXPECT_EQ(windows().OpenWindowCount(), 6u);
    // The type stored in the entry has to agree with the type the frame reports about itself,
    // since callers use either.
    for (uint32_t n = 0; n < windows().OpenWindowCount(); ++n)
        EXPECT_EQ(static_cast<uint32_t>(dynamic_cast<ICommonFrame *>(windows().OpenWindow(n).frame)->GetWindowType()),
                  windows().OpenWindow(n).type);
}

TEST_F(MainFrameTest, RemovingAFrameKeepsTheOrderOfTheOthers) {
    registerStubs(windows());
    StubFrame *a = open(WT_MARKETPRICE);
    StubFrame *b = open(WT_TICKER);
    StubFrame *c = open(WT_CLOCK);
    // Deleting the frame takes its entry out without a call here. The entry of c moves from index
    // 2 to 1 and a stays at 0, so an index must not be kept across a removal.
    delete b;
    ASSERT_EQ(windows().OpenWindowCount(), 2u);
    EXPECT_EQ(windows().OpenWindow(0).frame, a);
    EXPECT_EQ(windows().OpenWindow(1).frame, c);
    windows().RemoveOpenWindow(b); // no longer there: nothing happens
    EXPECT_EQ(windows().OpenWindowCount(), 2u);
}

TEST_F(MainFrameTest, CloseAllWindowsClosesFramesPopupsAndHidesTheTwoDialogs) {
    registerStubs(windows());
    // QPointer turns null if a dialog is destroyed, so the two deletes at the end do nothing for a
    // dialog that has already gone.
    QPointer<QDialog> timeAlert = new QDialog;
    QPointer<QDialog> accountInfo = new QDialog;
    // The makers hand the manager these plain dialogs, so the test can watch their visibility
    // directly.
    windows().SetTimeAlertMaker([&] { return timeAlert.data(); });
    windows().SetAccountInfoMaker([&] { return accountInfo.data(); });
    windows().RegisterDocTemplates();
    timeAlert->show();
    accountInfo->show();
    auto *popup = new QWidget;
    popup->show();
    app_.m_popups.emplace_back(popup);
    // A frame that never takes itself out of the table does not keep the loop going.
    auto *plain = new QMdiSubWindow;
    windows().AddOpenWindow(plain, WT_CLOCK);
    for (uint32_t type : {0u, 3u, 16u, 18u})
        open(type);

    windows().CloseAllWindows();
    EXPECT_EQ(windows().OpenWindowCount(), 0u);
    EXPECT_TRUE(app_.m_popups.empty());
    // The popup is read before the deferred deletes are run below, while the object still has to
    // exist.
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(timeAlert->isVisible());
    EXPECT_FALSE(accountInfo->isVisible());
    // Runs pending deleteLater calls now; ordinary event processing may leave them waiting beyond
    // this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // CloseAllWindows only hides the two dialogs, so the test that made them deletes them.
    delete timeAlert;
    delete accountInfo;
}

TEST_F(MainFrameTest, FullTableRefusesTheWindow) {
    registerStubs(windows());
    QMdiSubWindow filler;
    // The same window may be entered many times, so one filler is enough to fill the table.
    // AddOpenWindow answers 1 while there is room and 0 once it is full.
    while (windows().OpenWindowCount() < kMaxOpenWindows)
        ASSERT_EQ(windows().AddOpenWindow(&filler, WT_CLOCK), 1);
    EXPECT_EQ(windows().AddOpenWindow(&filler, WT_CLOCK), 0);
    // With a full table, opening by type gives null and leaves the count unchanged, even though a
    // factory exists.
    EXPECT_EQ(windows().OpenWindowByType(WT_CLOCK), nullptr);
    EXPECT_EQ(windows().OpenWindowCount(), kMaxOpenWindows);
    // The entries point at a local object, so they must all be out of the table before filler goes
    // out of scope.
    while (windows().OpenWindowCount() > 0)
        windows().RemoveOpenWindow(&filler);
}

// One window per row is opened and locked as stated, then one broadcast is compared with the last
// column. A lock keeps a window on its product, except for WT_ORDER, which takes the new one even
// when locked; WT_QUICKORDER does respect its lock. WT_MARKETPRICE and WT_CLOCK ignore the
// broadcast though they are unlocked.
TEST_F(MainFrameTest, BroadcastProductSkipsLockedWindowsButReachesOrderWindows) {
    registerStubs(windows());
    std::vector<std::u16string> subscribed;
    windows().SetMinuteDataSubscriber([&](std::u16string_view code) {
        subscribed.emplace_back(code);
        return 1;
    });
    struct Row {
        uint32_t type;
        bool locked;
        bool takes;
    };
    const Row rows[] = {{WT_MARKETPRICE, false, false},   {WT_PRICEDEPTH, false, true}, {WT_PRICEDEPTH, true, false},
                        {WT_LONGPRICEDEPTH, false, true}, {WT_ORDER, true, true},       {WT_QUICKORDER, true, false},
                        {WT_QUICKORDER, false, true},     {WT_TICKER, false, true},     {WT_SIMPLEGRAPH, false, true},
                        {WT_TICKGRAPH, true, false},      {WT_GRAPH, false, true},      {WT_CLOCK, false, false}};
    std::vector<StubFrame *> frames;
    for (const Row &row : rows) {
        // frames and rows share their index, which the check after the broadcast relies on.
        frames.push_back(open(row.type));
        frames.back()->locked = row.locked;
    }
    windows().BroadcastProduct(u"HSI");
    for (size_t n = 0; n < frames.size(); ++n)
        EXPECT_EQ(frames[n]->product == u"HSI", rows[n].takes) << rows[n].type << " locked " << rows[n].locked;
    // Seven of the twelve windows take the product but only two subscriptions are made, which
    // matches the two unlocked charts, WT_SIMPLEGRAPH and WT_GRAPH. The locked WT_TICKGRAPH adds
    // none.
    EXPECT_EQ(subscribed, (std::vector<std::u16string>{u"HSI", u"HSI"}));
}

TEST_F(MainFrameTest, ChartOpenedWithAProductGetsItAndSubscribes) {
    registerStubs(windows());
    std::vector<std::u16string> subscribed;
    windows().SetMinuteDataSubscriber([&](std::u16string_view code) {
        subscribed.emplace_back(code);
        return 1;
    });
    // One call must open the chart, give it the product and subscribe once, with no broadcast
    // involved.
    windows().OpenGraph(u"HHI");
    ASSERT_EQ(windows().OpenWindowCount(), 1u);
    auto *chart = dynamic_cast<StubFrame *>(windows().OpenWindow(0).frame);
    EXPECT_EQ(chart->GetWindowType(), WT_GRAPH);
    EXPECT_EQ(chart->product, u"HHI");
    EXPECT_EQ(subscribed, std::vector<std::u16string>{u"HHI"});
}

TEST_F(MainFrameTest, OpeningWithAProductUsesTheFrameItOpenedNotTheNewestEntry) {
    // A factory whose frame is not the newest entry (another frame entered itself meanwhile).
    QPointer<StubFrame> extra;
    // Each stub enters itself in the table when constructed, so the chart gets index 0 and the
    // extra clock index 1. Code that took the last entry would give the product to the clock.
    windows().RegisterFrameFactory(WT_TICKGRAPH, [&](CWindowManager &m) {
        auto *chart = new StubFrame(m, WT_TICKGRAPH);
        extra = new StubFrame(m, WT_CLOCK);
        return chart;
    });
    windows().OpenTickGraph(u"MHI");
    ASSERT_EQ(windows().OpenWindowCount(), 2u);
    EXPECT_EQ(dynamic_cast<StubFrame *>(windows().OpenWindow(0).frame)->product, u"MHI");
    EXPECT_TRUE(extra->product.empty());
    delete extra;
}

TEST_F(MainFrameTest, HotKeyGoesOnlyToTheActiveQuickOrderWindow) {
    registerStubs(windows());
    frame_->activateWindow();
    StubFrame *quick = open(WT_QUICKORDER);
    StubFrame *clock = open(WT_CLOCK);
    // The quick order window is open but not active here, so the key must reach nobody. After the
    // switch below the same key arrives exactly once.
    frame_->MdiArea()->setActiveSubWindow(clock);
    windows().DispatchHotKey(0x790000);
    EXPECT_TRUE(quick->hotKeys.empty());
    frame_->MdiArea()->setActiveSubWindow(quick);
    windows().DispatchHotKey(0x790000);
    EXPECT_EQ(quick->hotKeys, std::vector<uint32_t>{0x790000});
    EXPECT_TRUE(clock->hotKeys.empty());
}

TEST_F(MainFrameTest, DesktopExtentIsTheLargestEdgeAndZeroLeftOfTheOrigin) {
    // Starting from -1 shows that both values are written even when no window is open.
    int32_t right = -1;
    int32_t bottom = -1;
    windows().GetDesktopExtent(right, bottom);
    EXPECT_EQ(right, 0);
    EXPECT_EQ(bottom, 0);
    registerStubs(windows());
    StubFrame *a = open(WT_CLOCK);
    StubFrame *b = open(WT_CLOCK);
    // The right edges are -500 + 200 = -300 and -300 + 200 = -100, the bottom edges -280 and -80.
    // All lie left of or above the origin, so the extent stays at 0.
    a->setGeometry(-500, -400, 200, 120);
    b->setGeometry(-300, -200, 200, 120);
    windows().GetDesktopExtent(right, bottom);
    EXPECT_EQ(right, 0);
    EXPECT_EQ(bottom, 0);
    // Now 100 + 200 = 300 and 50 + 120 = 170. The edge is position plus size, one more than
    // QRect::right() and bottom() would give.
    b->setGeometry(100, 50, 200, 120);
    windows().GetDesktopExtent(right, bottom);
    EXPECT_EQ(right, 300);
    EXPECT_EQ(bottom, 170);
}

// An http or https base is joined to the page with a single slash, whether or not it already ends
// in one; any other base, including an empty one, leads to the local help folder. The page must be
// a bare file name: an empty name or one with a slash or backslash is refused. '#' and '?' are
// encoded so that they stay part of the name and do not start a fragment or query.
TEST(HelpAddress, WebBaseUsesSlashAndPercentEncodingLocalBaseTheHelpFolder) {
    struct Row {
        std::u16string base;
        std::u16string page;
        QString expected; // empty: refused
    };
    const Row rows[] = {
        {u"http://help.example/docs", u"FuturesContents.htm", "http://help.example/docs/FuturesContents.htm"},
        {u"https://help.example/docs/", u"My Page.htm", "https://help.example/docs/My%20Page.htm"},
        {u"https://help.example", u"a#b?.htm", "https://help.example/a%23b%3F.htm"},
        {u"\\\\server\\share", u"FuturesContents.htm", "file:///opt/q/Help/FuturesContents.htm"},
        {u"", u"Clock.htm", "file:///opt/q/Help/Clock.htm"},
        {u"javascript:alert(1)", u"Clock.htm", "file:///opt/q/Help/Clock.htm"},
        {u"http://help.example", u"../secret.htm", ""},
        {u"http://help.example", u"sub/page.htm", ""},
        {u"", u"..\\x.htm", ""},
        {u"", u"", ""},
    };
    for (const Row &row : rows) {
        const QUrl url = shell::helpPageAddress(row.base, row.page, "/opt/q/Help");
        // A refused page comes back as an invalid address, which is turned into the empty string
        // used in the table.
        EXPECT_EQ(url.isValid() ? url.toString(QUrl::FullyEncoded) : QString(), row.expected)
            << QString::fromStdU16String(row.page).toStdString();
    }
}

TEST_F(MainFrameTest, HelpPagesOpenInTheBrowserOrTheHtmlWindow) {
    std::vector<QUrl> browsed;
    recordBrowsing(browsed, u"https://help.example/q");
    windows().OpenHelpPage(u"FuturesContents.htm");
    ASSERT_EQ(browsed.size(), 1u);
    EXPECT_EQ(browsed[0].toString(), "https://help.example/q/FuturesContents.htm");

    // Neither address reaches the browser: the count stays at the one help page opened before.
    windows().OpenHtmlPage("file:///etc/passwd");
    windows().OpenHtmlPage("javascript:alert(1)");
    EXPECT_EQ(browsed.size(), 1u);

    // A local help folder: the HTML window (type 19) shows the page, one window reused.
    struct HtmlFrame : StubFrame, ILocalPageFrame {
        using StubFrame::StubFrame;
        void ShowLocalPage(const QUrl &page) override { pages.push_back(page); }
        std::vector<QUrl> pages;
    };
    windows().RegisterFrameFactory(WT_HTML, [](CWindowManager &m) { return new HtmlFrame(m, WT_HTML); });
    windows().SetHelpFolder("/opt/q/Help");
    {
        // The help base belongs to the shared store, so it is cleared under the lock, which is
        // released before the manager is asked for a page.
        std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
        platform::copyField(store().account.helpBase, u"");
    }
    windows().OpenHelpPage(u"Clock.htm");
    windows().OpenHelpPage(u"Ticker.htm");
    // The second page goes to the window the first one opened, so there is one table entry and two
    // recorded pages.
    ASSERT_EQ(windows().OpenWindowCount(), 1u);
    auto *html = dynamic_cast<HtmlFrame *>(windows().OpenWindow(0).frame);
    ASSERT_EQ(html->pages.size(), 2u);
    EXPECT_EQ(html->pages[1].toLocalFile(), "/opt/q/Help/Ticker.htm");
    EXPECT_EQ(browsed.size(), 1u);
}

} // namespace
} // namespace mainframe_test
