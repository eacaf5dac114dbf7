// The clock, connection-status, general-message and help views under offscreen: the clock's
// font follows the height (narrowed only to fit the width), the status grid by connection state
// and its reconnection on the worker, messages newest first, and help pages kept to their folder.
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>

#include "Quorvex/windows/info/ClockView.h"
#include "Quorvex/windows/info/ConnectionStatusView.h"
#include "Quorvex/windows/info/FuturesHtmlView.h"
#include "Quorvex/windows/info/GeneralMessageView.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Paths.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/GuiBridge.h"
#include "platform/ui/ResourceModule.h"
#include "tests/mainframe/MainFrameFixture.h"
#include "tests/ui/LanguageModules.h"

namespace {

using mainframe_test::MainFrameTest;

// A message-table text of the language in use.
QString text(uint32_t number) {
    // Expected cell texts are looked up by number, so the grid tests hold no wording of one
    // language.
    std::u16string out;
    LoadCurrentMessageText(number, out);
    return QString::fromStdU16String(out);
}

// Draws straight into an image of the view's size, so the view needs no show or paint event. The
// tests below resize, call this, and then read DigitFont or FontBasis, because the font belongs to
// the last drawing and not to the resize.
void paintOnce(CClockView &view) {
    QImage image(view.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    view.DrawClock(painter);
}

TEST(ClockView, AVerticalResizeMakesANewFontAHorizontalOneDoesNot) {
    CClockView view;
    view.resize(900, 100);
    paintOnce(view);
    ASSERT_TRUE(view.DigitFont().has_value());
    const int pixels = view.DigitFont()->pixelSize();
    EXPECT_EQ(view.FontBasis(), 100);
    // At 900 the time already fits at the height's size, so 300 more pixels of width must leave
    // the font as it was.
    view.resize(1200, 100);
    paintOnce(view);
    EXPECT_EQ(view.DigitFont()->pixelSize(), pixels);
    view.resize(1200, 60);
    paintOnce(view);
    EXPECT_EQ(view.FontBasis(), 60);
    EXPECT_LT(view.DigitFont()->pixelSize(), pixels);
    // At a height of 10 there is no usable font and DigitFont becomes empty, so a caller has to
    // test it before reading a size.
    view.resize(1200, 10);
    paintOnce(view);
    EXPECT_FALSE(view.DigitFont().has_value()); // nothing is drawn
}

// A window too narrow for the height's digits shows the whole time in smaller ones, and gets
// the height's digits back when widened.
TEST(ClockView, ANarrowWindowShowsTheWholeTime) {
    CClockView view;
    view.resize(900, 100);
    paintOnce(view);
    ASSERT_TRUE(view.DigitFont().has_value());
    // The size at 900 x 100 is the reference: the height's own digits, not narrowed.
    const int full = view.DigitFont()->pixelSize();
    // The height stays 100 for both widths, so a smaller font can come only from the width.
    for (int width : {300, 120}) {
        view.resize(width, 100);
        paintOnce(view);
        ASSERT_TRUE(view.DigitFont().has_value()) << width;
        EXPECT_LT(view.DigitFont()->pixelSize(), full) << width;
        // Measures eight characters, the full hours, minutes and seconds, in the chosen font. A
        // font that is merely smaller but still cuts off the seconds would fail here.
        EXPECT_LE(QFontMetrics(*view.DigitFont()).horizontalAdvance(QStringLiteral("12:34:56")), width) << width;
    }
    // The height has not changed since the narrow drawings, so a font renewed only on a new height
    // would stay small here.
    view.resize(900, 100);
    paintOnce(view);
    EXPECT_EQ(view.DigitFont()->pixelSize(), full);
}

TEST(ClockView, TheTickRunsEachSecondFromTheFirstShow) {
    CClockView view;
    EXPECT_FALSE(view.Tick().isActive());
    // Construction leaves the timer idle and this call starts it. The test runs no event loop, so
    // it checks the 1000 ms interval without waiting for a tick.
    view.OnInitialUpdate();
    EXPECT_TRUE(view.Tick().isActive());
    EXPECT_EQ(view.Tick().interval(), 1000);
}

// The services given to a view capture this fixture and point to its worker and bridge. Views live
// in the test bodies and so go before these members, and each test that asks for a reconnection
// ends it with finishWorker before the fixture is destroyed.
class ConnectionStatusTest : public MainFrameTest {
protected:
    CConnectionStatusView::Services services() {
        CConnectionStatusView::Services s;
        // Returns a copy made under the lock, so the view can fill its grid while a reconnection
        // writes the state on the worker.
        s.snapshot = [this] {
            std::lock_guard<std::mutex> lock(stateLock);
            return state;
        };
        s.reconnectTrade = [this] {
            // Counted outside the lock, which is why the counters are atomic: the worker
            // increments them and the test thread reads them.
            ++tradeRuns;
            std::lock_guard<std::mutex> lock(stateLock);
            state.trade.open = true;
        };
        s.reconnectPrice = [this] {
            ++priceRuns;
            std::lock_guard<std::mutex> lock(stateLock);
            state.price.open = true;
        };
        s.worker = &worker;
        s.bridge = &bridge;
        s.gridStyle = [this] { return GridStyleOf(app_); };
        return s;
    }
    // The worker's end reaches the view through the bridge's queue.
    void finishWorker() {
        // Join comes first so that whatever the worker posts at its end is already queued when the
        // events are processed. In the other order the refill could still be waiting when a test
        // reads the grid.
        worker.Join();
        QCoreApplication::processEvents();
    }
    // The fake connection state: the reconnections write it on the worker while the view reads
    // it on the GUI thread, as the session's own state is, under a lock.
    std::mutex stateLock;
    // Trade and price start closed and main open. Different hosts and ports let an address cell
    // show which connection it was filled from.
    ConnectionSnapshot state{{false, u"t", 1}, {false, u"p", 2}, {true, u"m.example", 3}};
    std::atomic<int> tradeRuns = 0;
    std::atomic<int> priceRuns = 0;
    CReconnectWorker worker;
    platform::ui::GuiBridge bridge;
};

TEST_F(ConnectionStatusTest, TheGridShowsEachConnectionByState) {
    CConnectionStatusView view(services());
    view.OnInitialUpdate();
    auto *grid = dynamic_cast<CGridCtrl *>(platform::ui::findControl(&view, 1000));
    ASSERT_EQ(grid, view.Grid());
    // One heading row and three connections: trade in row 1, price in row 2, main in row 3.
    EXPECT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(grid->GetColumnCount(), 4);
    EXPECT_EQ(grid->GetItemText(0, 3), text(11803));
    EXPECT_EQ(grid->GetItemText(1, 0), text(11810));
    EXPECT_EQ(grid->GetItemText(1, 1), text(6006));
    // The snapshot has host "t" and port 1 for trade, but a closed connection shows no address.
    EXPECT_EQ(grid->GetItemText(1, 3), QString());
    EXPECT_EQ(grid->GetItemText(3, 0), text(11812));
    EXPECT_EQ(grid->GetItemText(3, 1), text(6005));
    EXPECT_EQ(grid->GetItemText(3, 2), QStringLiteral("0"));
    EXPECT_EQ(grid->GetItemText(3, 3), QStringLiteral("m.example:3"));
}

TEST_F(ConnectionStatusTest, ThePriceRowReconnectsOnTheWorkerAndRefills) {
    CConnectionStatusView view(services());
    view.OnInitialUpdate();
    // Reconnect takes the connection from the focused row, so the focus must be set before the
    // call; row 2 is price.
    view.Grid()->SetFocusCell(2, 0);
    view.Reconnect();
    finishWorker();
    EXPECT_EQ(priceRuns.load(), 1);
    EXPECT_EQ(tradeRuns.load(), 0);
    // The row changes from closed to open only through the refill after the run, which sets
    // price.open. The address is then built from host "p" and port 2.
    EXPECT_EQ(view.Grid()->GetItemText(2, 1), text(6005));
    EXPECT_EQ(view.Grid()->GetItemText(2, 3), QStringLiteral("p:2"));
}

TEST_F(ConnectionStatusTest, NothingStartsWithoutTheMainConnectionOrOnTheInformationRow) {
    CConnectionStatusView view(services());
    view.OnInitialUpdate();
    // Main is still open here, so only the choice of row 3 can keep a reconnection from starting.
    view.Grid()->SetFocusCell(3, 0);
    view.Reconnect();
    {
        std::lock_guard<std::mutex> lock(stateLock);
        // Now the rows that can reconnect are tried with main closed. The grid was filled while
        // main was open and still shows that until it is refilled.
        state.main.open = false;
    }
    for (int row : {1, 2}) {
        view.Grid()->SetFocusCell(row, 0);
        view.Reconnect();
    }
    finishWorker();
    // Read after the join, so a run started by mistake would have been counted. Neither counter
    // can be negative, so a sum of 0 means both are 0.
    EXPECT_EQ(tradeRuns.load() + priceRuns.load(), 0);
    EXPECT_EQ(view.Grid()->GetItemText(3, 1), text(6006)); // refilled
}

TEST_F(ConnectionStatusTest, ASecondReconnectionWaitsForTheFirstToEnd) {
    std::promise<void> release;
    // Holds the first run on the worker until the test lets it go, so the second Reconnect surely
    // overlaps it and no timing is involved. A shared future can be waited on again: the later run
    // finds it ready and returns at once.
    std::shared_future<void> released = release.get_future().share();
    CConnectionStatusView::Services s = services();
    // Unlike the fixture's own function, this one leaves trade.open false, so trade still counts
    // as closed at the last Reconnect.
    s.reconnectTrade = [this, released] {
        ++tradeRuns;
        released.wait();
    };
    CConnectionStatusView view(std::move(s));
    view.OnInitialUpdate();
    view.Grid()->SetFocusCell(1, 0);
    view.Reconnect();
    view.Reconnect(); // the first still runs: nothing more starts
    // Must come before finishWorker: the join would otherwise wait forever for a run that is
    // itself waiting for this value.
    release.set_value();
    finishWorker();
    EXPECT_EQ(tradeRuns.load(), 1);
    // The focus is not set again, so the refill must also have left row 1 focused.
    view.Reconnect(); // after the end a new one may start
    finishWorker();
    EXPECT_EQ(tradeRuns.load(), 2);
}

TEST_F(ConnectionStatusTest, AViewClosedDuringAReconnectionIsNotReached) {
    auto view = std::make_unique<CConnectionStatusView>(services());
    view->OnInitialUpdate();
    view->Grid()->SetFocusCell(2, 0);
    view->Reconnect();
    // No events are processed between Reconnect and this, so whether the run is over or not, its
    // refill is delivered only after the view is gone.
    view.reset();
    finishWorker(); // the posted refill finds no view
    // Closing the view does not cancel the work: the run still completes and is counted.
    EXPECT_EQ(priceRuns.load(), 1);
}

TEST(GeneralMessageView, TextsAreListedNewestFirst) {
    CGeneralMessageView view;
    // The texts are passed oldest first and end up reversed, and a later one goes in at row 0
    // above them.
    view.OnInitialUpdate({u"first", u"second"});
    view.AddGeneralMessage(u"third");
    auto *list = platform::ui::control<QListWidget>(&view, 1029);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("third"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("second"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("first"));
}

class HelpViewTest : public testing::Test {
protected:
    void SetUp() override {
        module_ = uitest::loadLanguage(2052);
        ASSERT_NE(module_, nullptr);
        platform::ui::resources().setLanguage(module_->table());
        ASSERT_TRUE(root.isValid());
        // The folder must exist before the pages are written, as a file stream creates no folders.
        // secret.htm goes one level above it, so "../secret.htm" names a real file and its refusal
        // cannot be put down to a missing page.
        QDir(root.path()).mkdir(QStringLiteral("Help"));
        write("Help/Ticker Window.htm", "<p>Ticker help <a href=\"Order%20Entry%20Window.htm\">order</a> "
                                        "<a href=\"https://broker.example/page\">web</a> "
                                        "<a href=\"../secret.htm\">out</a></p>");
        write("Help/Order Entry Window.htm", "<p>Order help</p>");
        write("secret.htm", "<p>secret</p>");
    }
    void write(const char *name, const char *text) {
        // The temporary stream closes at the end of the statement, so the page is complete on disk
        // before a test opens it.
        std::ofstream(QDir(root.path()).filePath(QString::fromUtf8(name)).toStdString()) << text;
    }
    QUrl page(const char *name) { return QUrl::fromLocalFile(QDir(root.path()).filePath(QString::fromUtf8(name))); }

    // The resources hold the table of module_, which is destroyed after this, so the table is
    // taken out of use first.
    void TearDown() override { platform::ui::resources().setLanguage(nullptr); }

    std::unique_ptr<platform::ui::ResourceModule> module_;
    QTemporaryDir root;
    // Declared before the view, whose callback appends to it, so it is built first and destroyed
    // last.
    std::vector<QUrl> browsed;
    CFuturesHtmlView view{[this](const QUrl &url) { browsed.push_back(url); }};
};

TEST_F(HelpViewTest, LinksStayInTheHelpFolderAndWebLinksGoToTheBrowser) {
    view.ShowLocalPage(page("Help/Ticker Window.htm"));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Ticker help")));
    // Emitting the signal takes the place of a mouse click. The earlier page must stay on show.
    emit view.anchorClicked(QUrl(QStringLiteral("../secret.htm")));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Ticker help")));
    // Loading is checked apart from clicking, since a document can ask for a resource without a
    // click. An invalid result means nothing was loaded.
    EXPECT_FALSE(view.loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("../secret.htm"))).isValid());
    emit view.anchorClicked(QUrl(QStringLiteral("https://broker.example/page")));
    // Exactly one address also shows that the refused "../secret.htm" was not handed to the
    // browser instead.
    ASSERT_EQ(browsed.size(), 1u);
    EXPECT_EQ(browsed[0].host(), QStringLiteral("broker.example"));
    // The web link left the help page current, so this relative name still resolves in the Help
    // folder, with %20 read as a space.
    emit view.anchorClicked(QUrl(QStringLiteral("Order%20Entry%20Window.htm")));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Order help")));
}

TEST_F(HelpViewTest, AMissingPageSaysSoWithTheAddressItLookedFor) {
    // SetUp writes no page of this name, so the view must show the message followed by the full
    // local path.
    view.ShowLocalPage(page("Help/Clock Window.htm"));
    EXPECT_EQ(view.toPlainText(), QString::fromUtf8("找不到说明页：") + page("Help/Clock Window.htm").toLocalFile());
}

// Every help page name the program's code opens ("... .htm" in its sources), and every page that
// a shipped page links to, is a page of the help folder beside the program.
std::string fileText(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened adds nothing, so the result is an empty string and not an
    // error.
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> helpPageNamesInTheCode() {
    std::set<std::string> names;
    // Takes a whole string literal ending in .htm, with or without the u prefix: u"Ticker
    // Window.htm" gives Ticker Window.htm. A literal with a slash, backslash or colon is passed
    // over, so paths and web addresses are not taken for page names.
    const std::regex literal(R"re(u?"([^"/\\:]+\.htm)")re");
    for (const auto &entry : std::filesystem::recursive_directory_iterator(QUORVEX_SOURCE_DIR "/Quorvex")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        // Kept in a variable because the match iterator points into the string and does not copy
        // it.
        const std::string text = fileText(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
            names.insert((*it)[1].str());
    }
    return names;
}

TEST(HelpFolder, EveryHelpPageTheCodeOpensOrAPageLinksToIsThere) {
    const std::filesystem::path folder = platform::programFolder() / "Help";
    const std::set<std::string> named = helpPageNamesInTheCode();
    // An empty set would let the loop below pass without checking a single page.
    EXPECT_GE(named.size(), 16u) << "the scan of the sources found too few page names";
    EXPECT_TRUE(named.count("FuturesContents.htm"));
    for (const std::string &name : named)
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name << " is not in " << folder;
    // Leaves out web addresses, which have a colon, and links with a # part, even those to another
    // page.
    const std::regex link(R"re(href="([^"#:]+\.htm)")re");
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string text = fileText(entry.path());
        // The loop takes each entry of the folder, whatever its extension, so each must contain
        // this charset text.
        EXPECT_NE(text.find("charset=\"utf-8\""), std::string::npos) << entry.path();
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            // Links are percent-encoded and file names are not: Order%20Entry%20Window.htm is
            // looked up as Order Entry Window.htm.
            const QString target = QUrl::fromPercentEncoding(QByteArray::fromStdString((*it)[1].str()));
            EXPECT_TRUE(std::filesystem::is_regular_file(folder / target.toStdString()))
                << entry.path().filename() << " links to " << target.toStdString();
        }
    }
}

} // namespace
