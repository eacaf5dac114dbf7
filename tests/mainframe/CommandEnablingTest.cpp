// Command enabling (logged in or out, "Account Control", own or another account), the order-entry
// gate, the locked desktop, the close question, the log-out and the network watch.
#include <QCloseEvent>
#include <QMenuBar>
#include <cerrno>
#include <functional>

#include "platform/core/SystemError.h"
#include "platform/ui/Menus.h"

#include "tests/mainframe/MainFrameFixture.h"

namespace mainframe_test {
namespace {

// Drives the main frame by commands, hot keys, timer calls and close events, and reads the result
// from the enabling, the window manager, the recorded message boxes and the recorded desktop
// saves. What a command may do depends on the session, the store's account and rights, and the
// registered windows and dialog callbacks, so the tests set these up first. Store fields are
// accessed under the store's lock. A test that hands its RecordingDesktop to the window manager
// takes it back at the end, because the object lives on the test's stack.
struct EnablingRow {
    bool established;
    bool accountControl;
    bool ownAccount;
    bool login, logout, marginCheck, marketPrice;
};

TEST_F(MainFrameTest, CommandEnablingFollowsSessionRightsAndAccount) {
    // The window types and the lock dialog must be there first, or their commands would stay
    // disabled for a reason this table does not cover.
    registerStubs(windows());
    frame_->Dialogs().lockDesktop = [] { return true; };
    // The margin check needs an established session and, besides that, either the right or another
    // user's account: the third row has neither and is disabled, the fourth has only the other
    // account and is enabled.
    const EnablingRow rows[] = {
        {false, false, true, true, false, false, false}, {false, true, false, true, false, false, false},
        {true, false, true, false, true, false, true},   {true, false, false, false, true, true, true},
        {true, true, true, false, true, true, true},     {true, true, false, false, true, true, true},
    };
    for (const EnablingRow &row : rows) {
        app_.m_session.SetEstablished(row.established);
        // The empty list matters: it takes away the right that the row before may have granted.
        setRights(2, row.accountControl ? std::initializer_list<std::u16string_view>{u"Account Control"}
                                        : std::initializer_list<std::u16string_view>{});
        {
            std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
            platform::copyField(store().ownUserId, u"U1");
            platform::copyField(store().currentAccount, row.ownAccount ? u"U1" : u"C9");
        }
        SCOPED_TRACE(testing::Message() << row.established << row.accountControl << row.ownAccount);
        EXPECT_EQ(frame_->IsCommandEnabled(ID_FILE_LOGIN), row.login);
        EXPECT_EQ(frame_->IsCommandEnabled(ID_FILE_LOGOUT), row.logout);
        EXPECT_EQ(frame_->IsCommandEnabled(ID_MARGIN_CHECK), row.marginCheck);
        EXPECT_EQ(frame_->IsCommandEnabled(ID_MARKET_PRICE), row.marketPrice);
        // Locking the desktop has no column of its own, as it follows the same condition as the
        // market price.
        EXPECT_EQ(frame_->IsCommandEnabled(ID_LOCK_DESKTOP), row.marketPrice);
        for (uint32_t always : {ID_CONNECTION_STATUS, ID_ABOUT, ID_NOTHING, ID_APP_EXIT, ID_LANGUAGE_ENGLISH})
            EXPECT_TRUE(frame_->IsCommandEnabled(always)) << always;
    }
}

TEST_F(MainFrameTest, ACommandWithoutItsWindowOrDialogIsDisabledUntilOneIsThere) {
    logIn(u"U1", u"U1");
    struct Row {
        uint32_t command;
        std::function<void()> provide;
    };
    // The order of the rows counts, because what one row provides stays for the later ones. The
    // second row has nothing to provide and relies on the stubs of the first.
    const Row rows[] = {
        {ID_MARKET_PRICE, [&] { registerStubs(windows()); }},
        {ID_CONNECTION_STATUS, nullptr}, // registered with the stubs above
        {ID_GENERAL_SETTINGS, [&] { frame_->Dialogs().preferences = [] {}; }},
        {ID_CHANGE_PASSWORD, [&] { frame_->Dialogs().changePassword = [] {}; }},
        {ID_LOCK_DESKTOP, [&] { frame_->Dialogs().lockDesktop = [] { return true; }; }},
        {ID_STATEMENT_QUERY, [&] { frame_->Dialogs().statementQuery = [] {}; }},
    };
    for (const Row &row : rows) {
        if (row.provide) {
            EXPECT_FALSE(frame_->IsCommandEnabled(row.command)) << row.command;
            // A disabled command is also refused when it is sent directly, not just greyed in the
            // menu.
            EXPECT_FALSE(frame_->OnCommand(row.command)) << row.command;
            row.provide();
        }
        EXPECT_TRUE(frame_->IsCommandEnabled(row.command)) << row.command;
    }
    frame_->UpdateCommandStates();
    QAction *settings = nullptr;
    // The search goes through the top-level menus and stops looking once the command is found.
    for (QAction *top : frame_->menuBar()->actions())
        if (QMenu *menu = top->menu(); menu && !settings)
            settings = platform::ui::findCommand(*menu, ID_GENERAL_SETTINGS);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isEnabled());
    for (uint32_t always : {ID_FILE_LOGOUT, ID_ABOUT, ID_SAVE_DESKTOP, ID_GRID_FONT, ID_COLOUR_DATA})
        EXPECT_TRUE(frame_->IsCommandEnabled(always)) << always;
}

TEST_F(MainFrameTest, MenuActionsShowTheEnabling) {
    frame_->UpdateCommandStates();
    // This relies on the file menu being the first in the bar.
    QMenu *file = frame_->menuBar()->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    QAction *login = platform::ui::findCommand(*file, ID_FILE_LOGIN);
    QAction *logout = platform::ui::findCommand(*file, ID_FILE_LOGOUT);
    EXPECT_TRUE(login->isEnabled());
    EXPECT_FALSE(logout->isEnabled());
    app_.m_session.SetEstablished(true);
    // The same two actions are looked at again, so the update has to change them in place and not
    // build new ones.
    frame_->UpdateCommandStates();
    EXPECT_FALSE(login->isEnabled());
    EXPECT_TRUE(logout->isEnabled());
}

struct GateRow {
    int rightsList; // 0 none, 1 or 2
    uint32_t usageLevel;
    uint32_t shownString; // 0: the window opens
};

TEST_F(MainFrameTest, OrderEntryGateChecksTheRightThenTheUsageLevel) {
    registerStubs(windows());
    logIn(u"U1", u"U1");
    std::vector<GateRow> rows;
    for (int list : {0, 1, 2})
        for (uint32_t level = 0; level <= 4; ++level) {
            // Indexed by usage level: 1 to 3 have their own message, while 0 and 4 show none.
            // Without the right the message is 643 at every level, as the right is checked first.
            static constexpr uint32_t kByLevel[] = {0, 644, 645, 646, 0};
            rows.push_back({list, level, list == 0 ? 643u : kByLevel[level]});
        }
    for (const GateRow &row : rows) {
        // Both lists are emptied so that a right from the row before cannot let this one through.
        setRights(1, {});
        setRights(2, {});
        if (row.rightsList)
            setRights(row.rightsList, {u"Price Access", u"Order Access"});
        {
            std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
            store().account.usageLevel = row.usageLevel;
        }
        for (uint32_t command : {ID_ORDER_ENTRY, ID_QUICK_ORDER}) {
            SCOPED_TRACE(testing::Message() << row.rightsList << " level " << row.usageLevel << " cmd " << command);
            boxes_.shown.clear();
            // Opened windows stay open from row to row, so the count is compared with the one just
            // before the command.
            const uint32_t before = windows().OpenWindowCount();
            frame_->OnCommand(command);
            // Level 4 with the right opens no window and shows no message either.
            const bool opens = row.rightsList != 0 && row.usageLevel == 0;
            EXPECT_EQ(windows().OpenWindowCount(), before + (opens ? 1 : 0));
            if (row.shownString) {
                ASSERT_EQ(boxes_.shown.size(), 1u);
                EXPECT_EQ(boxes_.shown[0].text.toStdU16String(), LoadResString(row.shownString));
            } else {
                EXPECT_TRUE(boxes_.shown.empty());
            }
        }
    }
}

TEST_F(MainFrameTest, LockedDesktopHidesFramesAndIgnoresCommandsAndHotKeys) {
    registerStubs(windows());
    logIn(u"U1", u"U1");
    StubFrame *quick = open(WT_QUICKORDER);
    ASSERT_NE(quick, nullptr);
    // Both flags start as true, so the test also fails if the lock callback is never called.
    bool commandRan = true;
    bool frameVisible = true;
    // The callback runs while the desktop is locked, which makes it the place to try a command and
    // a hot key. Returning true ends the lock.
    frame_->Dialogs().lockDesktop = [&] {
        frameVisible = quick->isVisible();
        commandRan = frame_->OnCommand(ID_CLOCK);
        // The key code sits in the upper 16 bits, as in the parameter of a Windows hot key
        // message; the lower bits, for the modifiers, are 0.
        frame_->OnHotKey(uint32_t(VK_F10) << 16);
        return true;
    };
    ASSERT_TRUE(frame_->OnCommand(ID_LOCK_DESKTOP));
    EXPECT_FALSE(frameVisible);
    EXPECT_FALSE(commandRan);
    EXPECT_TRUE(quick->hotKeys.empty());
    // After the unlock the frame is visible again without being reopened.
    EXPECT_TRUE(quick->isVisible());
    EXPECT_FALSE(frame_->DesktopLocked());
}

TEST_F(MainFrameTest, CommandsOpenTheirWindowTypes) {
    registerStubs(windows());
    logIn(u"U1", u"U1");
    struct Row {
        uint32_t command;
        uint32_t type;
    };
    const Row rows[] = {
        {ID_MARKET_PRICE, 0}, {ID_PRICE_DEPTH, 1},         {ID_LONG_PRICE_DEPTH, 2}, {ID_GENERAL_MESSAGE, 3},
        {ID_TICKER, 6},       {ID_TRADE_STATISTICS, 7},    {ID_INTRADAY_CHART, 8},   {ID_INTRADAY_CHART_2, 8},
        {ID_TICK_CHART, 9},   {ID_PRO_CHART, 10},          {ID_ACCOUNT_INFO, 11},    {ID_CONNECTION_STATUS, 15},
        {ID_CLOCK, 16},       {ID_BANK_TRANSFER_CHECK, 20}};
    for (const Row &row : rows) {
        ASSERT_TRUE(frame_->OnCommand(row.command)) << row.command;
        // The window opened last stands at the end of the manager's list, hence the count minus
        // one.
        EXPECT_EQ(windows().OpenWindow(windows().OpenWindowCount() - 1).type, row.type) << row.command;
    }
}

// Takes the place of the desktop files: it touches no disk, notes each path it is given and can
// make every save fail with a chosen error code.
class RecordingDesktop : public IDesktopFiles {
public:
    int SaveDesktop(const std::filesystem::path &path, int *error) override {
        saved.push_back(path);
        // The caller may pass no place for the error. If it does, 0 is written on success too, so
        // no stale code remains.
        if (error)
            *error = failWith;
        return failWith == 0 ? 1 : 0;
    }
    int LoadDesktop(const std::filesystem::path &path) override {
        loaded.push_back(path);
        return 1;
    }
    // The tests recognise a save to the default file by this name.
    std::filesystem::path DefaultDesktopFile() override { return "wndData.xml"; }
    std::vector<std::filesystem::path> saved, loaded;
    int failWith = 0; // the error code of every save, 0 for none
};

TEST_F(MainFrameTest, ClosingAsksFirstAndSavesTheDesktopOnlyWhenLoggedIn) {
    RecordingDesktop desktop;
    windows().SetDesktopFiles(&desktop);
    struct Row {
        int answer;
        bool loggedIn;
        bool accepted;
        size_t saves;
    };
    // Cancelling keeps the program open and saves nothing, even when logged in. Accepting closes
    // it in both cases, but only the logged-in row saves.
    const Row rows[] = {{platform::ui::IDCANCEL, true, false, 0},
                        {platform::ui::IDOK, false, true, 0},
                        {platform::ui::IDOK, true, true, 1}};
    for (const Row &row : rows) {
        desktop.saved.clear();
        boxes_.shown.clear();
        boxes_.answer = row.answer;
        // The lock is held while the close event is handled. That works because the mutex is
        // recursive and sendEvent calls the handler directly on this thread.
        std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
        store().loggedIn = row.loggedIn ? 1 : 0;
        QCloseEvent event;
        QCoreApplication::sendEvent(frame_.get(), &event);
        EXPECT_EQ(event.isAccepted(), row.accepted);
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].text.toStdU16String(), LoadResString(691));
        EXPECT_EQ(desktop.saved.size(), row.saves);
    }
    windows().SetDesktopFiles(nullptr);
}

TEST_F(MainFrameTest, AFailedDesktopSaveIsShownWithTheFileAndTheReasonExceptOnTheWayOut) {
    RecordingDesktop desktop;
    desktop.failWith = ENOSPC;
    windows().SetDesktopFiles(&desktop);
    // Only the save command asks for a file; the other rows save to the default one.
    frame_->Dialogs().chooseDesktopFile = [](bool) { return QStringLiteral("/chosen/layout.xml"); };
    const QString full = QString::fromStdString(platform::systemErrorText(ENOSPC));
    struct Row {
        const char *what;
        std::function<void()> run;
        QString shown; // the failure's box, empty when only traced
    };
    // A box shows the path, a line break and the system's reason. The relogin and the closing
    // still try to save, but their failure must not hold anything up with a box.
    const Row rows[] = {
        {"the save command", [&] { frame_->OnCommand(ID_SAVE_DESKTOP); }, "/chosen/layout.xml\n" + full},
        {"a log-out", [&] { frame_->OnCommand(ID_FILE_LOGOUT); }, "wndData.xml\n" + full},
        {"the relogin's log-out", [&] { frame_->OnLogout(CMainFrame::SaveFailure::Traced); }, QString()},
        {"closing the program",
         [&] {
             boxes_.answer = platform::ui::IDOK;
             QCloseEvent event;
             QCoreApplication::sendEvent(frame_.get(), &event);
             // The question is always the first box here; with it removed, whatever is left would
             // be a report of the failed save.
             boxes_.shown.erase(boxes_.shown.begin()); // the question whether to close
         },
         QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row logs in anew, since the rows before it may have logged out.
        logIn(u"U1", u"U1");
        boxes_.shown.clear();
        desktop.saved.clear();
        row.run();
        // The failing save is tried exactly once, with no second attempt.
        EXPECT_EQ(desktop.saved.size(), 1u);
        if (row.shown.isEmpty()) {
            EXPECT_TRUE(boxes_.shown.empty());
        } else {
            ASSERT_EQ(boxes_.shown.size(), 1u);
            EXPECT_EQ(boxes_.shown[0].text, row.shown);
        }
    }
    windows().SetDesktopFiles(nullptr);
}

TEST_F(MainFrameTest, LogoutSavesClosesAllAndEmptiesTheAccount) {
    RecordingDesktop desktop;
    windows().SetDesktopFiles(&desktop);
    registerStubs(windows());
    logIn(u"U1", u"U1");
    open(WT_CLOCK);
    open(WT_MARKETPRICE);
    // Two windows are open at this point, so the count of 0 below shows that the log-out closed
    // them.
    ASSERT_TRUE(frame_->OnCommand(ID_FILE_LOGOUT));
    EXPECT_EQ(windows().OpenWindowCount(), 0u);
    ASSERT_EQ(desktop.saved.size(), 1u);
    EXPECT_EQ(desktop.saved[0], "wndData.xml");
    {
        // The block releases the lock before the window title is read.
        std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
        EXPECT_EQ(store().loggedIn, 0u);
        EXPECT_TRUE(platform::fieldView(store().currentAccount).empty());
        EXPECT_TRUE(platform::fieldView(store().ownUserId).empty());
    }
    EXPECT_EQ(frame_->windowTitle(), "Futures R1.00");
    windows().SetDesktopFiles(nullptr);
}

TEST_F(MainFrameTest, NetworkLossStopsTheTimer) {
    EXPECT_TRUE(frame_->NetworkTimerRunning());
    // The test function's result is non-zero while the network is there; 0 means it is lost.
    frame_->SetNetworkTest([] { return 1; });
    frame_->OnTimer();
    EXPECT_TRUE(frame_->NetworkTimerRunning());
    frame_->SetNetworkTest([] { return 0; });
    frame_->OnTimer(); // no connection is open: nothing to close
    // After a loss the timer stays off until StartNetworkTimer is called, so one loss is not
    // handled again at every tick.
    EXPECT_FALSE(frame_->NetworkTimerRunning());
    frame_->StartNetworkTimer();
    EXPECT_TRUE(frame_->NetworkTimerRunning());
}

TEST_F(MainFrameTest, ColourCommandReplacesTheColourAndRestylesTheGrids) {
    registerStubs(windows());
    logIn(u"U1", u"U1");
    StubFrame *price = open(WT_MARKETPRICE);
    StubFrame *clock = open(WT_CLOCK);
    // The dialog writes the new colour through the reference, and its result tells whether the
    // user accepted it.
    frame_->Dialogs().chooseColour = [](COLORREF &colour) {
        colour = 0x123456;
        return true;
    };
    ASSERT_TRUE(frame_->OnCommand(ID_COLOUR_SELL));
    EXPECT_EQ(app_.m_colours[COLOUR_SELL_DATA], 0x123456u);
    EXPECT_EQ(price->styleRefreshes, 1);
    // Only windows with a grid are restyled; the clock has none.
    EXPECT_EQ(clock->styleRefreshes, 0);
    frame_->Dialogs().chooseColour = [](COLORREF &) { return false; };
    frame_->OnCommand(ID_COLOUR_DATA);
    // The cancelled dialog causes no further refresh, so the count is still the 1 from the first
    // command.
    EXPECT_EQ(price->styleRefreshes, 1);
}

} // namespace
} // namespace mainframe_test
