// The password-change dialog with a stand-in request (its checks, the worker, success and
// failure), the lock's password hash, the lock dialog, the locked desktop through command 32801,
// a log-out while locked, and the idle lock with a shortened minute.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "Quorvex/shell/gui/ChangePasswordDlg.h"
#include "Quorvex/shell/core/DialogChecks.h"
#include "Quorvex/shell/gui/LockDesktopDlg.h"
#include "Quorvex/shell/core/LockPassword.h"
#include "Quorvex/shell/gui/MainFrameDialogHost.h"
#include "Quorvex/shell/gui/MainFramePushHost.h"
#include "platform/core/Paths.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/mainframe/MainFrameFixture.h"
#include "tests/support/SecretEditText.h"

namespace mainframe_test {
namespace {

// Processes events until `done` holds; the bound only ends a broken run.
bool waitFor(const std::function<bool()> &done, int boundMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    // The condition is evaluated once more after the loop, so one that comes true in the last
    // round of events still counts. Work that other threads hand to the GUI thread needs this loop
    // to run, so a plain sleep would not do.
    while (!done() && clock.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A password-change request the test answers.
struct FakeChange {
    std::mutex lock;
    std::condition_variable wake;
    // -1 means no answer yet; 0 or more is the answer that run() returns.
    int result = -1;
    int requests = 0;
    std::u16string oldPassword, newPassword;
    int run(std::u16string_view o, std::u16string_view n) {
        // Runs on the dialog's worker thread and blocks there until finish() supplies an answer.
        // The wait gives up the lock, so count() and finish() can be called from the test
        // meanwhile.
        std::unique_lock guard(lock);
        // The count and both passwords are set under one lock. A test that sees count() reach 1
        // therefore knows that the passwords are stored too.
        ++requests;
        oldPassword = o;
        newPassword = n;
        // The predicate handles spurious wake-ups and also an answer given early: if finish() ran
        // first, result is already 0 or more and there is no wait.
        wake.wait(guard, [this] { return result >= 0; });
        // The answer is used up, so a later request waits for its own.
        return std::exchange(result, -1);
    }
    void finish(int r) {
        std::lock_guard guard(lock);
        result = r;
        wake.notify_all();
    }
    int count() {
        std::lock_guard guard(lock);
        return requests;
    }
};

class PasswordDialog : public EnglishDialogTest {
protected:
    void SetUp() override {
        EnglishDialogTest::SetUp();
        // The services join the dialog to the test: the request blocks in fake_, calls for the GUI
        // thread go through bridge_, and each password reported as changed is kept in changed_.
        CChangePasswordDlg::Services s;
        s.changePassword = [this](std::u16string_view o, std::u16string_view n) { return fake_.run(o, n); };
        s.sendToGui = [this](std::function<void()> call) { return bridge_.send(std::move(call)); };
        s.passwordChanged = [this](std::u16string_view password) { changed_.emplace_back(password); };
        dialog_ = std::make_unique<CChangePasswordDlg>(std::move(s));
        dialog_->show();
    }
    void TearDown() override {
        // This comes before the dialog is destroyed, so that no worker is left blocked in run() at
        // that point. If no request is waiting, the 0 stays in result unused.
        fake_.finish(0); // a worker still waiting ends
        dialog_.reset();
        EnglishDialogTest::TearDown();
    }
    QLineEdit *edit(uint32_t id) { return platform::ui::control<QLineEdit>(dialog_.get(), id); }
    QPushButton *button(uint32_t id) { return platform::ui::control<QPushButton>(dialog_.get(), id); }
    void typeAndOk(const char16_t *oldPassword, const char16_t *newPassword, const char16_t *confirmation) {
        edit(CChangePasswordDlg::IDC_OLD)->setText(QString::fromUtf16(oldPassword));
        edit(CChangePasswordDlg::IDC_NEW)->setText(QString::fromUtf16(newPassword));
        edit(CChangePasswordDlg::IDC_CONFIRM)->setText(QString::fromUtf16(confirmation));
        // The click returns once the checks are done and a worker, if any, has been started. Its
        // outcome arrives later through the event loop, so callers follow up with waitFor().
        button(platform::ui::IDOK)->click();
    }

    platform::ui::GuiBridge bridge_;
    FakeChange fake_;
    std::vector<std::u16string> changed_;
    // The dialog's services refer to the members above, so it is declared last and destroyed
    // first.
    std::unique_ptr<CChangePasswordDlg> dialog_;
};

struct RefusalRow {
    const char16_t *oldPassword, *newPassword, *confirmation;
    uint32_t stringId;
};

TEST_F(PasswordDialog, InconsistentTextsAreRefusedWithoutARequest) {
    // The second row fixes the order of the checks: its confirmation is empty and also differs
    // from the new password, yet the message is the one for empty texts. The last row differs only
    // in case, which is enough for a mismatch.
    const RefusalRow rows[] = {
        {u"", u"new1", u"new1", IDS_PASSWORD_EMPTY},
        {u"old1", u"new1", u"", IDS_PASSWORD_EMPTY},
        {u"same", u"same", u"same", IDS_PASSWORD_UNCHANGED},
        {u"old1", u"NewPass", u"newpass", IDS_PASSWORD_MISMATCH},
    };
    for (const RefusalRow &row : rows) {
        // Cleared for each row, so the comparison below demands exactly one message from this
        // attempt.
        boxes_.shown.clear();
        typeAndOk(row.oldPassword, row.newPassword, row.confirmation);
        EXPECT_EQ(shownTexts(), std::vector<QString>{resourceText(row.stringId)});
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_FALSE(dialog_->WorkerRunning());
    }
    EXPECT_EQ(fake_.count(), 0);
}

TEST_F(PasswordDialog, EditsTakeNineteenCharacters) {
    // Text that is too long is cut, not refused: 25 characters go in and kPasswordMaxChars remain.
    edit(CChangePasswordDlg::IDC_NEW)->setText(QString(25, QLatin1Char('x')));
    EXPECT_EQ(edit(CChangePasswordDlg::IDC_NEW)->text().size(), kPasswordMaxChars);
}

TEST_F(PasswordDialog, WhileTheWorkerRunsNothingClosesTheDialogThenSuccessClosesIt) {
    typeAndOk(u"demo1234", u"Secret-2", u"Secret-2");
    // Once the request has arrived, the worker is held in run() until finish() is called. The
    // checks that follow therefore see a running worker without racing against it.
    ASSERT_TRUE(waitFor([&] { return fake_.count() == 1; }));
    EXPECT_TRUE(dialog_->WorkerRunning());
    EXPECT_FALSE(button(platform::ui::IDOK)->isEnabled());
    EXPECT_FALSE(button(platform::ui::IDCANCEL)->isEnabled());
    // Escape, close() and reject() are separate ways out of a dialog. Disabling Cancel blocks none
    // of them, so each is tried on its own.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog_.get(), &escape);
    dialog_->close();
    dialog_->reject();
    EXPECT_TRUE(dialog_->isVisible());

    // 1 reports success; the failure test answers 0.
    fake_.finish(1);
    // The dialog hides after the worker's answer has come back, so run() has finished with the
    // recorded passwords and they can be read directly.
    ASSERT_TRUE(waitFor([&] { return !dialog_->isVisible(); }));
    EXPECT_EQ(fake_.oldPassword, u"demo1234");
    EXPECT_EQ(fake_.newPassword, u"Secret-2");
    EXPECT_EQ(changed_, std::vector<std::u16string>{u"Secret-2"});
    EXPECT_EQ(shownTexts(), std::vector<QString>{resourceText(IDS_PASSWORD_CHANGED)});
}

TEST_F(PasswordDialog, AFailedChangeKeepsTheTextsForAnotherTry) {
    typeAndOk(u"demo1234", u"Secret-2", u"Secret-2");
    ASSERT_TRUE(waitFor([&] { return fake_.count() == 1; }));
    fake_.finish(0);
    // The dialog stays open after a failure, so the wait looks at the worker instead of
    // visibility.
    ASSERT_TRUE(waitFor([&] { return !dialog_->WorkerRunning(); }));
    EXPECT_EQ(shownTexts(), std::vector<QString>{resourceText(IDS_PASSWORD_NOT_CHANGED)});
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_TRUE(button(platform::ui::IDOK)->isEnabled());
    EXPECT_EQ(test_support::secretText(edit(CChangePasswordDlg::IDC_NEW)), QStringLiteral("Secret-2"));
    // passwordChanged must not be called after a failure, as its receiver would then go on with a
    // password that was not accepted.
    EXPECT_TRUE(changed_.empty());
}

TEST(LockPassword, OnlyTheExactPasswordMatches) {
    CLockPassword check;
    EXPECT_FALSE(check.Matches(u"")) << "nothing matches before a login";
    ASSERT_TRUE(check.Set(u"demo1234"));
    EXPECT_TRUE(check.Matches(u"demo1234"));
    EXPECT_FALSE(check.Matches(u"DEMO1234"));
    EXPECT_FALSE(check.Matches(u"demo123"));
    EXPECT_FALSE(check.Matches(u""));
    // Set() replaces the earlier password, so the old one stops matching at once. Clear() returns
    // to the starting state, in which even the last password is refused.
    ASSERT_TRUE(check.Set(u"Secret-2"));
    EXPECT_FALSE(check.Matches(u"demo1234"));
    EXPECT_TRUE(check.Matches(u"Secret-2"));
    check.Clear();
    EXPECT_FALSE(check.Matches(u"Secret-2"));
}

using LockDialog = EnglishDialogTest;

TEST_F(LockDialog, OnlyTheRightPasswordEndsItAndEveryTryIsWiped) {
    CLockPassword check;
    ASSERT_TRUE(check.Set(u"demo1234"));
    // The dialog lives on the stack, so its edit can still be read after it has closed. That is
    // how the last check sees that the accepted password was wiped as well.
    CLockDesktopDlg dialog(check);
    dialog.show();
    auto *edit = platform::ui::control<QLineEdit>(&dialog, CLockDesktopDlg::IDC_PASSWORD);
    auto *ok = platform::ui::control<QPushButton>(&dialog, platform::ui::IDOK);
    // With no close button in the title bar, the window offers no way out by mouse other than its
    // own controls. Escape and close() are tried below.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // Right letters in the wrong case: the dialog stays open and the edit is emptied, so the next
    // try starts from nothing.
    edit->setText(QStringLiteral("DEMO1234"));
    ok->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(edit->text().isEmpty());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(boxes_.shown.empty()) << "a wrong password is not announced";
    edit->setText(QStringLiteral("demo1234"));
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST(IdleLock, DueOnlyWhenOnAndTheIntervalHasPassed) {
    struct Row {
        int32_t on, minutes;
        int64_t idleMs;
        bool due;
    };
    // The lock is due once idleMs reaches minutes times the length of a minute, the last argument:
    // 5 * 60000 = 300000 is due, 299999 is not. 0 minutes is not due at all, although any idle
    // time would reach 0 * 60000 = 0.
    const Row rows[] = {{0, 1, 999999, false}, {1, 1, 59999, false}, {1, 1, 60000, true},
                        {1, 5, 299999, false}, {1, 5, 300000, true}, {1, 0, 999999, false}};
    tagGENERALSETTINGS s = DefaultGeneralSettings();
    for (const Row &row : rows) {
        s.idleLock = row.on;
        s.idleMinutes = row.minutes;
        EXPECT_EQ(IdleLockDue(s, row.idleMs, 60000), row.due) << row.on << " " << row.minutes << " " << row.idleMs;
    }
}

// The desktop lock through the main frame, with the program's hosts installed.
class LockedDesktop : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        // The order matters: stubs before open(), the push host before the dialog host that takes
        // it, and the accepted password before any lock, since a lock without a password could not
        // be opened.
        registerStubs(windows());
        pushes_ = CMainFramePushHost::Install(*frame_, app_);
        host_ = CMainFrameDialogHost::Install(*frame_, app_, *pushes_);
        logIn(u"TRADER", u"TRADER");
        host_->OnPasswordAccepted(u"demo1234");
        first_ = open(WT_MARKETPRICE);
        second_ = open(WT_ORDER);
        ASSERT_NE(first_, nullptr);
        ASSERT_NE(second_, nullptr);
    }
    bool framesVisible() const { return first_->isVisible() && second_->isVisible(); }
    // Not the opposite of framesVisible(): with one frame shown and one hidden both return false,
    // so a half-finished lock or unlock fails either check.
    bool framesHidden() const { return !first_->isVisible() && !second_->isVisible(); }
    void unlockWith(const QString &password) {
        CLockDesktopDlg *lock = host_->LockDialog();
        // On null this ends the helper only and marks the test as failed; the calling test carries
        // on.
        ASSERT_NE(lock, nullptr);
        platform::ui::control<QLineEdit>(lock, CLockDesktopDlg::IDC_PASSWORD)->setText(password);
        platform::ui::control<QPushButton>(lock, platform::ui::IDOK)->click();
    }

    CMainFramePushHost *pushes_ = nullptr;
    CMainFrameDialogHost *host_ = nullptr;
    StubFrame *first_ = nullptr;
    StubFrame *second_ = nullptr;
};

TEST_F(LockedDesktop, LockHidesTheWindowsRefusesCommandsAndReturnsThemOnTheRightPassword) {
    ASSERT_TRUE(framesVisible());
    bool checked = false;
    // Queued before the command, because OnCommand(ID_LOCK_DESKTOP) returns only when the lock has
    // ended. The checks run inside the lock's own event loop, and checked proves afterwards that
    // they ran.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(frame_->DesktopLocked());
        EXPECT_TRUE(framesHidden());
        const uint32_t windowsBefore = windows().OpenWindowCount();
        EXPECT_FALSE(frame_->OnCommand(ID_MARKET_PRICE));
        // The lock command is refused too, so a locked desktop cannot be locked a second time on
        // top.
        EXPECT_FALSE(frame_->OnCommand(ID_LOCK_DESKTOP));
        // The key code travels in the upper 16 bits. Neither frame may receive it while they are
        // hidden.
        frame_->OnHotKey(uint32_t{VK_F10} << 16);
        EXPECT_TRUE(first_->hotKeys.empty() && second_->hotKeys.empty());
        EXPECT_EQ(windows().OpenWindowCount(), windowsBefore);
        unlockWith(QStringLiteral("DEMO1234"));
        EXPECT_TRUE(frame_->DesktopLocked()) << "the wrong case keeps it locked";
        // This ends the lock, so the outer OnCommand call can return and the checks after it see
        // the unlocked desktop.
        unlockWith(QStringLiteral("demo1234"));
        checked = true;
    });
    EXPECT_TRUE(frame_->OnCommand(ID_LOCK_DESKTOP));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(frame_->DesktopLocked());
    EXPECT_TRUE(framesVisible());
    EXPECT_TRUE(frame_->IsCommandEnabled(ID_MARKET_PRICE));
}

TEST_F(LockedDesktop, APasswordChangeMovesTheLockToTheNewPassword) {
    // One call has to update two places: the password kept for logging in again and the one the
    // lock compares with. If either were missed, that part would go on with the old password.
    host_->OnPasswordChanged(u"Secret-2");
    EXPECT_EQ(pushes_->LoginDialog().ReloginPassword(), u"Secret-2");
    EXPECT_FALSE(host_->LockPassword().Matches(u"demo1234"));
    EXPECT_TRUE(host_->LockPassword().Matches(u"Secret-2"));
}

TEST_F(LockedDesktop, ALogOutWhileLockedEndsTheLock) {
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(frame_->DesktopLocked());
        // Called from within the lock's event loop without any password. It has to end that loop
        // as well, or the outer OnCommand call would not return.
        frame_->OnLogout(); // as a forced log-out does
        EXPECT_FALSE(frame_->DesktopLocked());
    });
    EXPECT_TRUE(frame_->OnCommand(ID_LOCK_DESKTOP));
    EXPECT_FALSE(frame_->DesktopLocked());
    // The log-out removes the lock dialog and closes the windows, where an unlock would show them
    // again.
    EXPECT_EQ(host_->LockDialog(), nullptr);
    EXPECT_EQ(windows().OpenWindowCount(), 0u);
}

TEST_F(LockedDesktop, IdleLockLocksAfterTheIntervalWithoutInput) {
    app_.m_generalSettings.idleLock = 1;
    app_.m_generalSettings.idleMinutes = 2;
    app_.m_session.SetEstablished(true);
    bool locked = false;
    QTimer watch;
    // This timer plays the user. It keeps firing inside the lock dialog's event loop, where it
    // notes the locked state first and only then types the password, since unlocking undoes what
    // it has to observe.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (host_->LockDialog() && host_->LockDialog()->isVisible()) {
            locked = frame_->DesktopLocked() && framesHidden();
            unlockWith(QStringLiteral("demo1234"));
        }
    });
    watch.start(5);
    // With a minute of 20 ms, the 2 minutes set above pass after 40 ms without input. It is set
    // after the watch timer starts, so a lock finds the timer already running.
    host_->IdleLock().SetMinuteMs(20);
    // Both halves are needed: locked alone would be true while the unlock is still under way.
    EXPECT_TRUE(waitFor([&] { return locked && !frame_->DesktopLocked(); }));
    watch.stop();
    // Switched off before the last check, so that another idle interval cannot hide the windows
    // again.
    app_.m_generalSettings.idleLock = 0;
    EXPECT_TRUE(framesVisible());
}

} // namespace
} // namespace mainframe_test
