// The popups, the relogin count-down and the login dialog's rules under offscreen, with a
// stand-in login sequence: popups closed with OK are gone and leave the list, none survives
// CloseAllPopups; sounds go by their bare names to the player; the login dialog cannot be closed
// or switch the language under a running login, keeps a failed attempt's password, empties it
// after a login, and never runs twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "PushRecorders.h"
#include "Quorvex/shell/gui/AboutDlg.h"
#include "Quorvex/shell/gui/LoginDlg.h"
#include "Quorvex/shell/gui/MainFramePushHost.h"
#include "Quorvex/shell/gui/MessageDLG.h"
#include "Quorvex/shell/gui/Popups.h"
#include "Quorvex/shell/gui/ReloginCountDlg.h"
#include "platform/core/Paths.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/GuiBridge.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/Sounds.h"
#include "tests/support/SecretEditText.h"

namespace {

// Checks the notice popups, the count-down and the login dialog against real widgets, with the
// English texts loaded and a recorder in place of the sound player. The popup tests build a
// decision, show it into a list of guarded pointers and look at the widget, the list and the
// recorded sounds. The login tests script the dialog from a timer while DoModal blocks, and the
// dialog's worker waits in FakeLogin until a step releases it with a result. The language table
// and the sound player are set for the whole process, so each test installs them and takes them
// out again.
class WithEnglishModule : public testing::Test {
protected:
    void SetUp() override {
        module_ = platform::ui::ResourceModule::load(platform::programFile("libQuorvexRes1033.so"));
        ASSERT_NE(module_, nullptr);
        platform::ui::resources().setLanguage(module_->table());
        platform::ui::setSoundPlayer(&sounds_);
    }
    // Both settings point into members of this fixture, so they are cleared before module_ and
    // sounds_ are destroyed.
    void TearDown() override {
        platform::ui::setSoundPlayer(nullptr);
        platform::ui::resources().setLanguage(nullptr);
    }
    std::unique_ptr<platform::ui::ResourceModule> module_;
    platform::ui::RecordingSoundPlayer sounds_;
};

using Popups = WithEnglishModule;

// The arguments fill the text in this order: 21050.5 comes out as 21050.50 and the count as 3. The
// braces fix the count's type as uint32_t.
notices::NoticeDecision tradeDecision() {
    notices::NoticeDecision d;
    d.popup = true;
    d.colour = notices::COLOUR_SELL;
    d.stringId = 637;
    d.args = {u"A&B", u"HSIZ6", 21050.5, uint32_t{3}};
    d.sound = "trade.wav";
    return d;
}

TEST_F(Popups, DecisionMakesAColouredPlainTextPopupAndPlaysByBareName) {
    std::vector<QPointer<QWidget>> list;
    CMessageDLG *popup = notices::ShowDecision(tradeDecision(), {nullptr, &list});
    ASSERT_NE(popup, nullptr);
    // The ampersand must come through as typed: a label that took it for a shortcut mark would
    // lose it.
    EXPECT_EQ(popup->Text(),
              QStringLiteral("Sell trade\r\n\r\nA&B\r\nProduct: HSIZ6\r\nPrice: 21050.50\r\nQuantity: 3"));
    EXPECT_EQ(popup->BackColor(), QColor(0xFF, 0x98, 0xD0));
    EXPECT_EQ(sounds_.played, std::vector<std::string>{"trade.wav"});
    EXPECT_EQ(list.size(), 1u);
    notices::CloseAllPopups(list);
}

TEST_F(Popups, SoundWithoutPopupAddsNothingToTheList) {
    std::vector<QPointer<QWidget>> list;
    notices::NoticeDecision d;
    d.sound = "trade.wav";
    // The popup flag keeps its default here, so the call returns null and leaves the list alone,
    // yet the sound is still played.
    EXPECT_EQ(notices::ShowDecision(d, {nullptr, &list}), nullptr);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(sounds_.played.size(), 1u);
}

TEST_F(Popups, OkDestroysThePopupAndItLeavesTheList) {
    std::vector<QPointer<QWidget>> list;
    CMessageDLG *first = notices::ShowDecision(tradeDecision(), {nullptr, &list});
    QPointer<QWidget> watch(first);
    platform::ui::control<QPushButton>(first, 1)->click();
    // A widget marked for later deletion goes only when an event loop handles the request. No loop
    // runs in this test, so the pending deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    notices::ShowDecision(tradeDecision(), {nullptr, &list});
    // The destroyed popup leaves a null pointer behind in the list, and showing the next popup
    // clears it out. Without that the size would be 2.
    EXPECT_EQ(list.size(), 1u) << "the closed popup's entry went when the next one came";
    notices::CloseAllPopups(list);
}

TEST_F(Popups, CloseAllPopupsDestroysEachOnceAndEmptiesTheList) {
    std::vector<QPointer<QWidget>> list;
    std::vector<QPointer<QWidget>> watch;
    // The test keeps guarded pointers of its own, because the list is empty after the call and
    // could no longer tell whether the widgets are gone.
    for (int i = 0; i < 3; ++i)
        watch.emplace_back(notices::ShowDecision(tradeDecision(), {nullptr, &list}));
    platform::ui::control<QPushButton>(watch[1].data(), 1)->click(); // one closed by the user
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // At this point the list may hold a null entry between two live popups, and the call has to
    // cope with it. No deletions are flushed afterwards, so the popups must be gone when it
    // returns.
    notices::CloseAllPopups(list);
    EXPECT_TRUE(list.empty());
    for (const auto &popup : watch)
        EXPECT_TRUE(popup.isNull());
}

TEST_F(Popups, ErrorPopupHasNoSound) {
    std::vector<QPointer<QWidget>> list;
    // A 64-byte body with a number at offset 0 and the text at offset 32. The text carries markup
    // to show that it is displayed literally and not rendered.
    const pushtest::Body body = pushtest::Body(64).at<uint32_t>(0, 0x7777).text8(32, "<b>x</b>");
    CMessageDLG *popup = notices::ShowErrorPopup(body.span(), {nullptr, &list});
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Text().endsWith(QStringLiteral("<b>x</b>")));
    EXPECT_TRUE(sounds_.played.empty());
    notices::CloseAllPopups(list);
}

TEST_F(Popups, AboutBoxHasItsTemplatesFixedSizeAndClosesWithOk) {
    CAboutDlg about;
    EXPECT_FALSE(about.size().isEmpty());
    EXPECT_EQ(about.minimumSize(), about.size()) << "the about box cannot be resized";
    EXPECT_EQ(about.maximumSize(), about.size());
    // Queued before exec, so the click arrives once the modal loop runs. A click made before exec
    // would come too early to end it.
    QTimer::singleShot(0, &about, [&] { platform::ui::control<QPushButton>(&about, 1)->click(); });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}

// --- The relogin count-down. ---

using CountDown = WithEnglishModule;

TEST_F(CountDown, ZeroSecondsEndsAtOnceWithOk) {
    CReloginCountDlg dlg(0, nullptr, 1);
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}

TEST_F(CountDown, CountsDownAndEndsWithOkShowingTheCountBeforeEachStep) {
    CReloginCountDlg dlg(3, nullptr, 1);
    EXPECT_EQ(dlg.Text(), QStringLiteral("Logging in again in 3 seconds"));
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.Count(), 0);
    // The text is written from the count before a step takes one off, so it ends one behind: it
    // still says 1 when Count() is already 0.
    EXPECT_EQ(dlg.Text(), QStringLiteral("Logging in again in 1 seconds"));
}

// Ten million units make one second and the division drops the fraction towards zero: 19,000,000
// gives 1 and -25,000,000 gives -2. The alert needs more than one whole second either way, so
// -19,999,999, which gives -1, raises none.
TEST(PostLogin, TimeAlertAboveOneWholeSecond) {
    EXPECT_EQ(ClockOffsetSeconds(19'000'000), 1);
    EXPECT_FALSE(NeedsTimeAlert(19'000'000));
    EXPECT_EQ(ClockOffsetSeconds(-25'000'000), -2);
    EXPECT_TRUE(NeedsTimeAlert(-25'000'000));
    EXPECT_FALSE(NeedsTimeAlert(-19'999'999));
}

// --- The login dialog with a stand-in login sequence. ---

// A login sequence the test releases with a result.
struct FakeLogin {
    // Guards result and password, which the dialog's worker and the test thread both use.
    std::mutex lock;
    std::condition_variable wake;
    // A negative value means no result yet; zero or more releases the waiting login.
    int result = -1;
    std::u16string password;
    int run(std::u16string_view pw) {
        std::unique_lock guard(lock);
        password = pw;
        wake.wait(guard, [this] { return result >= 0; });
        const int r = result;
        // Taken back so that the next login waits for a result of its own.
        result = -1;
        return r;
    }
    // A result given before the login has begun to wait is not lost: run tests the value before it
    // sleeps and returns at once.
    void finish(int r) {
        std::lock_guard guard(lock);
        result = r;
        wake.notify_all();
    }
};

class LoginDialog : public WithEnglishModule {
protected:
    void SetUp() override {
        WithEnglishModule::SetUp();
        // The process id keeps the folders of test processes running side by side apart. Settings
        // and data both go below it, so one removal in TearDown clears them.
        folder_ = std::filesystem::temp_directory_path() / ("pushes-login-" + std::to_string(::getpid()));
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        QCoreApplication::setOrganizationName(QStringLiteral("pushes-test"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvex"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString((folder_ / "config").string()));
        CLoginDlg::Services s;
        s.loginSequence = [this](std::u16string_view, std::u16string_view, std::u16string_view pw) {
            return fake_.run(pw);
        };
        s.sendToGui = [this](std::function<void()> call) { return bridge_.send(std::move(call)); };
        // Frame commands are only recorded, as there is no main frame here to carry them out.
        s.postFrameCommand = [this](uint32_t command) { commands_.push_back(command); };
        dlg_.SetServices(std::move(s));
    }
    void TearDown() override {
        fake_.finish(0); // a worker still waiting ends
        WithEnglishModule::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    template <class T> T *control(uint32_t id) { return platform::ui::control<T>(dlg_.Window(), id); }
    // Runs `steps` one per event-loop turn inside the dialog's modal loop.
    int runModal(std::vector<std::function<void()>> steps) {
        auto remaining = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [remaining] {
            if (!remaining->empty()) {
                // The step is copied out and removed before it runs, so it runs once and the erase
                // does not destroy the function being called.
                auto step = remaining->front();
                remaining->erase(remaining->begin());
                step();
            }
        });
        // Started before DoModal, which blocks until the dialog ends, so the first step finds the
        // window open. The timer dies on return and steps still left never run. With no steps left
        // the ticks do nothing, so a step must bring about the end of the dialog.
        timer.start(5);
        return dlg_.DoModal(nullptr);
    }
    void waitWorker() {
        // Events are handled while waiting, because calls the worker sends through the bridge need
        // this thread's event loop to run.
        while (dlg_.WorkerRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    std::filesystem::path folder_;
    // The bridge and the fake login are declared before the dialog and so destroyed after it, as
    // the dialog's services call into both.
    platform::ui::GuiBridge bridge_;
    FakeLogin fake_;
    CLoginDlg dlg_;
    std::vector<uint32_t> commands_;
};

TEST_F(LoginDialog, NothingClosesItOrSwitchesTheLanguageUnderARunningLogin) {
    const int result = runModal({
        [&] {
            control<QLineEdit>(CLoginDlg::IDC_PASSWORD)->setText(QStringLiteral("typed"));
            control<QPushButton>(CLoginDlg::IDC_LOGIN)->click();
        },
        [&] {
            EXPECT_TRUE(dlg_.WorkerRunning());
            for (uint32_t id : {1018u, 2u, 1000u, 1001u, 1002u})
                EXPECT_FALSE(control<QPushButton>(id)->isEnabled()) << id;
            // Three ways to close the dialog are tried in a row while the worker is held in
            // FakeLogin, and none may end the run.
            dlg_.Window()->reject(); // Escape
            dlg_.CancelModal();      // the language switch
            dlg_.Window()->close();  // the caption's close box
            EXPECT_TRUE(dlg_.IsOpen());
            EXPECT_EQ(dlg_.DoModal(nullptr), 0) << "a second run only raises the open one";
            // Zero is a failed login: the worker ends but the dialog stays open, which the last
            // step relies on.
            fake_.finish(0);
        },
        [&] { waitWorker(); },
        [&] {
            EXPECT_TRUE(dlg_.IsOpen());
            EXPECT_TRUE(control<QPushButton>(1000)->isEnabled());
            EXPECT_EQ(test_support::secretText(control<QLineEdit>(CLoginDlg::IDC_PASSWORD)), QStringLiteral("typed"));
            // With the worker gone the button and the cancel work again: together they record
            // command 32773 once and end the run with 2.
            control<QPushButton>(1000)->click();
            dlg_.CancelModal();
        },
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(commands_, std::vector<uint32_t>{32773});
    EXPECT_EQ(fake_.password, u"typed");
}

TEST_F(LoginDialog, SuccessClosesWithOkAndTheNextRunHasAnEmptyPassword) {
    const int first = runModal({
        [&] {
            control<QLineEdit>(CLoginDlg::IDC_PASSWORD)->setText(QStringLiteral("secret"));
            control<QPushButton>(CLoginDlg::IDC_LOGIN)->click();
        },
        [&] { fake_.finish(1); },
    });
    EXPECT_EQ(first, 1);
    // The password stays available for a later relogin although the field is empty on the next
    // run.
    EXPECT_EQ(dlg_.ReloginPassword(), u"secret");
    // Starts with a text the field never holds, so the check fails if the step does not run.
    QString seen = QStringLiteral("unset");
    runModal({[&] {
        seen = test_support::secretText(control<QLineEdit>(CLoginDlg::IDC_PASSWORD));
        dlg_.CancelModal();
    }});
    EXPECT_EQ(seen, QString());
}

TEST_F(LoginDialog, AutoLoginUsesThePasswordTheReloginPutIn) {
    dlg_.SetPassword(u"again");
    dlg_.SetAutoLogin(true);
    // No step presses the login button: the dialog has to start the login by itself, and the
    // result then closes it.
    const int result = runModal({[&] { fake_.finish(1); }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fake_.password, u"again");
}

TEST_F(LoginDialog, ProfilesWithoutTheLastUsedNameEndInAnEmptySelectedEntry) {
    std::vector<tagLOGINPROFILE> none;
    SaveLoginProfiles(MakeLoginProfile(u"Home", u"TRADER", u"10.0.0.9"), none);
    // No saved profile has this name, so the combo holds Home at index 0 and an added empty entry
    // at index 1, which is selected.
    SaveLastProfileName(u"Gone");
    runModal({
        [&] {
            auto *combo = control<QComboBox>(CLoginDlg::IDC_PROFILE);
            ASSERT_EQ(combo->count(), 2);
            EXPECT_EQ(combo->itemText(0), QStringLiteral("Home"));
            EXPECT_EQ(combo->itemText(1), QString());
            EXPECT_EQ(combo->currentIndex(), 1);
            const QString address = control<QLineEdit>(CLoginDlg::IDC_ADDRESS)->text();
            combo->activated(1); // the empty entry changes nothing
            EXPECT_EQ(control<QLineEdit>(CLoginDlg::IDC_ADDRESS)->text(), address);
            // Setting the index in code does not emit activated, which Qt keeps for the user's
            // choice, so the test emits it itself.
            combo->setCurrentIndex(0);
            combo->activated(0);
            EXPECT_EQ(control<QLineEdit>(CLoginDlg::IDC_ADDRESS)->text(), QStringLiteral("10.0.0.9"));
            EXPECT_EQ(control<QLineEdit>(CLoginDlg::IDC_USER)->text(), QStringLiteral("TRADER"));
            // A name of white space only stores no profile and empties the last used name.
            combo->setEditText(QStringLiteral("   "));
            control<QPushButton>(CLoginDlg::IDC_LOGIN)->click();
        },
        [&] { fake_.finish(1); },
    });
    std::u16string last = u"unset";
    std::vector<tagLOGINPROFILE> profiles;
    // Only Home is still stored. The name read back starts as "unset", so an empty one shows that
    // the load really wrote it.
    EXPECT_EQ(LoadLoginProfiles(&last, &profiles), 1u);
    EXPECT_EQ(last, u"");
}

TEST_F(LoginDialog, ProgressTextsGoToTheStatusBar) {
    runModal({[&] {
        std::u16string text = u"Connecting";
        // The command carries the address of the string, which therefore has to live until the
        // call returns.
        dlg_.OnCommand(CLoginDlg::CMD_PROGRESS, reinterpret_cast<intptr_t>(&text));
        auto *bar = dlg_.Window()->findChild<QStatusBar *>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->currentMessage(), QStringLiteral("Connecting"));
        EXPECT_EQ(dlg_.LastProgressText(), u"Connecting");
        dlg_.CancelModal();
    }});
}

} // namespace
