// The main frame's menu bar: menu 129's ten menus in simplified Chinese at start, in English
// after a language switch, and menu 177 (with the management menu) for "Account Control".
#include <QMenuBar>

#include "tests/mainframe/MainFrameFixture.h"

namespace mainframe_test {
namespace {

// What the menu bar shows (the caption buttons of a maximised window are hidden items until then).
QStringList topTexts(QMainWindow &frame) {
    // The order of the bar is kept, so callers can check a menu by its index.
    QStringList texts;
    for (QAction *action : frame.menuBar()->actions())
        if (action->isVisible())
            texts << action->text();
    return texts;
}

TEST_F(MainFrameTest, MenuBarShowsTheTenMenusInSimplifiedChinese) {
    // The fixture sets no language, so this is what a freshly started application shows.
    const QStringList expected = {"档案(&F)", "市场资讯(&M)", "交易指示(&O)", "成交(&T)", "户口(&A)",
                                  "工具(&L)", "状况(&S)",     "喜好设定(&P)", "桌面(&D)", "说明(&H)"};
    EXPECT_EQ(topTexts(*frame_), expected);
    EXPECT_EQ(frame_->CurrentMenuId(), 129u);
}

TEST_F(MainFrameTest, LanguageSwitchRebuildsTheMenuInEnglish) {
    // The switch goes through the command path, as a menu choice would, so the rebuilt bar and the
    // application's stored language, 1033 for English, are both covered.
    frame_->OnCommand(ID_LANGUAGE_ENGLISH);
    const QStringList expected = {"&File",  "&Market", "&Order",       "&Trades",  "&Account",
                                  "Too&ls", "&Status", "&Preferences", "&Desktop", "&Help"};
    EXPECT_EQ(topTexts(*frame_), expected);
    EXPECT_EQ(app_.GetLanguage(), 1033u);
}

TEST_F(MainFrameTest, AccountControlGetsTheManagementMenu) {
    // The right goes into the second list, and the test then asks for the rebuild itself, since
    // the menu is chosen when the bar is built.
    setRights(2, {u"Account Control"});
    windows().RebuildMainMenu();
    const QStringList texts = topTexts(*frame_);
    // An assertion, because the indexing below needs the entries to exist. The management menu
    // makes 10 + 1 = 11 and stands at index 6, directly after the tools menu at 5.
    ASSERT_EQ(texts.size(), 11);
    EXPECT_EQ(texts[5], "工具(&L)");
    EXPECT_EQ(texts[6], "系统管理(&N)");
    EXPECT_EQ(frame_->CurrentMenuId(), 177u);

    // Taking the right away must bring back the ten menus: a rebuild replaces the bar and does not
    // add to the previous one.
    setRights(2, {});
    windows().RebuildMainMenu();
    EXPECT_EQ(topTexts(*frame_).size(), 10);
}

TEST_F(MainFrameTest, DesktopMenuListsTheOpenWindowsWhileLoggedIn) {
    // Before a login there is no popup to fill, so callers have to expect null.
    EXPECT_EQ(frame_->GetWindowMenuPopup(), nullptr);
    logIn(u"U1", u"U1");
    EXPECT_EQ(frame_->GetWindowMenuPopup()->title(), "桌面(&D)");
    // Repeats the lookup with the other menu, where the extra entry at index 6 shifts those after
    // it. The popup must be found in both layouts.
    setRights(2, {u"Account Control"});
    windows().RebuildMainMenu();
    EXPECT_EQ(frame_->GetWindowMenuPopup()->title(), "桌面(&D)");
}

TEST_F(MainFrameTest, TitleFollowsTheLogin) {
    EXPECT_EQ(frame_->windowTitle(), "Futures R1.00");
    // User and account differ on purpose, so the title shows which of the two it takes. Only the
    // start is compared, because more text follows the account.
    logIn(u"U1", u"ACC7");
    frame_->UpdateTitle();
    EXPECT_TRUE(frame_->windowTitle().startsWith("Futures R1.00 - [ACC7] ")) << frame_->windowTitle().toStdString();
}

TEST_F(MainFrameTest, LanguageSwitchCancelsTheLoginDialogAndReopensItOnceAfterwards) {
    int cancels = 0;
    std::vector<uint32_t> languages;
    frame_->Dialogs().cancelLogin = [&] { ++cancels; };
    // Noting the language at the time of the call shows that the dialog reopens after the switch
    // has taken effect. Returning false stands for a cancelled login, which is why loggedIn is
    // still 0 at the end.
    frame_->Dialogs().login = [&](std::u16string &) {
        languages.push_back(app_.GetLanguage());
        return false;
    };
    frame_->OnCommand(ID_LANGUAGE_ENGLISH);
    // Queued: nothing runs inside the dialog loop that is closing.
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(languages.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(languages, std::vector<uint32_t>{1033});
    // A second round of events gives a wrongly repeated reopening the chance to run before the
    // count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(languages.size(), 1u);
    std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
    EXPECT_EQ(store().loggedIn, 0u);
}

TEST_F(MainFrameTest, AcceptedLoginSetsTheAccountAndRunsTheAfterLoginSteps) {
    int after = 0;
    frame_->Dialogs().login = [](std::u16string &user) {
        user = u"TRADER1";
        return true;
    };
    frame_->Dialogs().afterLogin = [&] { ++after; };
    ASSERT_TRUE(frame_->OnCommand(ID_FILE_LOGIN));
    EXPECT_EQ(after, 1);
    // The lock is taken after the command has returned, so the login steps run without the test
    // holding it.
    std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
    EXPECT_EQ(store().loggedIn, 1u);
    EXPECT_EQ(platform::fieldView(store().currentAccount), u"TRADER1");
    EXPECT_EQ(platform::fieldView(store().ownUserId), u"TRADER1");
}

} // namespace
} // namespace mainframe_test
