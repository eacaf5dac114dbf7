// The general-settings, password, lock and time-alert dialogs end to end under offscreen: the
// program's application object and main frame against brokersim on a loopback address of its
// own, driven through the menu commands as a new user would. TRADER changes the password; a
// dropped main connection logs in again with the new one, the lock takes only the new one, and
// after a log-out the old one fails and the new one logs in. A broker whose clock is 90 seconds
// behind shows the time alert after the login, whose OK moves a recording clock. Settings changed
// in the dialog survive the log-out's desktop save and the next login's restore. A connection
// lost while locked ends the lock, and the login dialog asks for the password. A login reply
// without a notice offers the password change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "Quorvex/shell/gui/ChangePasswordDlg.h"
#include "Quorvex/shell/gui/ComputerClock.h"
#include "Quorvex/shell/core/DialogChecks.h"
#include "Quorvex/shell/gui/LockDesktopDlg.h"
#include "Quorvex/shell/gui/LoginDlg.h"
#include "Quorvex/shell/gui/MainFrame.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/MainFramePushHost.h"
#include "Quorvex/shell/gui/PreferenceDlg.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/TimeAlertDlg.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using script_test::runScript;
using script_test::Step;

// Ten million units to the second, so one unit is 100 nanoseconds and 90 seconds are 900,000,000.
constexpr int64_t kSecond = 10'000'000;

// Each test starts the program, then hands runScript a list of steps whose conditions are polled
// while the program's own loops run. An ASSERT inside a step leaves only that step's lambda, and
// the script goes on to the next one. Locals captured by reference must live until run() returns.
class SettingsDialogsEndToEnd : public script_test::ProgramEndToEnd {
protected:
    // Replaces the clock before any test starts the program, so the time alert's OK reaches the
    // recording clock and not the computer's. The program is started from the test body instead,
    // because the broker's keys differ between tests.
    void SetUp() override {
        previousClock_ = &shell::computerClock();
        shell::setComputerClock(&clock_);
    }
    void start(const std::map<std::string, std::string> &brokerKeys = {}) {
        ASSERT_NO_FATAL_FAILURE(StartProgram("settings-dialogs.ini", brokerKeys));
    }
    // The program goes down first, while the recording clock is still installed. The old clock
    // must be back before the fixture is destroyed, or the global pointer would refer to a dead
    // member.
    void TearDown() override {
        ProgramEndToEnd::TearDown();
        shell::setComputerClock(previousClock_);
    }

    CLoginDlg &login() { return host_->LoginDialog(); }
    // The store alone is not enough: the next step often queues another modal dialog, which has to
    // wait until the login dialog is closed and its worker has ended.
    bool loggedIn() { return storeLoggedIn() && !login().IsOpen() && !login().WorkerRunning(); }
    // The modal dialog in front when it is of this template.
    QDialog *modal(uint32_t templateId) {
        // Any other dialog in front, or none, gives null, so a step that waits on this keeps
        // polling until its own dialog is on top.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        return dialog && dialog->objectName() == platform::ui::idName(templateId) ? dialog : nullptr;
    }
    void typeInto(QWidget *dialog, uint32_t id, const QString &text) {
        platform::ui::control<QLineEdit>(dialog, id)->setText(text);
    }
    // The click runs the button's handler before it returns, so a step may check the result on its
    // next line. A disabled button ignores it.
    void press(QWidget *dialog, uint32_t id) { platform::ui::control<QPushButton>(dialog, id)->click(); }
    // Fills in every field on each call, since the dialog may come up with values from an earlier
    // login. The login itself goes on in a worker, so the outcome belongs in the condition of a
    // later step.
    void typeLogin(const QString &password, bool autoRelogin) {
        QDialog *w = login().Window();
        typeInto(w, CLoginDlg::IDC_ADDRESS, QString::fromStdString(broker_->address()));
        typeInto(w, CLoginDlg::IDC_USER, QStringLiteral("TRADER"));
        typeInto(w, CLoginDlg::IDC_PASSWORD, password);
        platform::ui::control<QCheckBox>(w, CLoginDlg::IDC_AUTORELOGIN)->setChecked(autoRelogin);
        press(w, CLoginDlg::IDC_LOGIN);
    }
    // A menu command that runs a modal dialog, queued so the current step's loop goes on.
    void command(uint32_t id) {
        // Called directly, OnCommand would return only once the dialog had closed, and the poll
        // timer, still inside its own handler, could not run the step that fills the dialog in.
        // With frame_ as context the call is dropped if the frame goes first.
        QTimer::singleShot(0, frame_, [this, id] { frame_->OnCommand(id); });
    }
    // Returns the name of the step that got stuck, so comparing with an empty string makes a
    // failure print where the script stopped.
    std::string run(std::vector<Step> steps) { return runScript(std::move(steps), abandonModals); }

    shell::RecordingClock clock_;
    shell::IComputerClock *previousClock_ = nullptr;
};

// The new password is checked in three places that could each hold on to the old one: the
// automatic relogin, the lock, and a login typed after a log-out.
TEST_F(SettingsDialogsEndToEnd, NewPasswordServesTheRelogInTheLockAndTheNextLogin) {
    start();
    const QString oldPassword = QStringLiteral("demo1234");
    const QString newPassword = QStringLiteral("Secret-2");
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(oldPassword, true); }},
        {"logged in", [&] { return loggedIn(); }, [&] { command(ID_CHANGE_PASSWORD); }},
        {"command 32792 opens the password dialog", [&] { return modal(CChangePasswordDlg::kTemplate) != nullptr; },
         [&] {
             QDialog *d = modal(CChangePasswordDlg::kTemplate);
             typeInto(d, CChangePasswordDlg::IDC_OLD, oldPassword);
             typeInto(d, CChangePasswordDlg::IDC_NEW, newPassword);
             typeInto(d, CChangePasswordDlg::IDC_CONFIRM, newPassword);
             press(d, platform::ui::IDOK);
         }},
        {"the change is confirmed and the dialog closes",
         [&] { return boxShown(IDS_PASSWORD_CHANGED) && QApplication::activeModalWidget() == nullptr; },
         [&] {
             // The broker drops the main connection: the relogin logs in by itself.
             ASSERT_TRUE(broker_->setFault("drop-after-pushes", "main:1"));
             // The order matters: the drop is armed for one push, then this message is that push.
             ASSERT_TRUE(broker_->setFault("scroll-message", "bye")); // a push on the main connection
             // Cleared at once so that the relogin's new connection is not dropped as well. The
             // step after this waits for the login dialog to open, because loggedIn() may still be
             // true until the program notices the loss.
             ASSERT_TRUE(broker_->setFault("drop-after-pushes", ""));
         }},
        {"the relogin opens the login dialog", [&] { return login().IsOpen(); }, nullptr},
        {"the relogin logs in with the new password", [&] { return loggedIn(); }, [&] { command(ID_LOCK_DESKTOP); }},
        {"command 32801 locks the desktop", [&] { return modal(CLockDesktopDlg::kTemplate) != nullptr; },
         [&] {
             QDialog *d = modal(CLockDesktopDlg::kTemplate);
             EXPECT_TRUE(frame_->DesktopLocked());
             // The wrong password goes first, and the same dialog takes the second try, so a
             // refusal must leave it open.
             typeInto(d, CLockDesktopDlg::IDC_PASSWORD, oldPassword);
             press(d, platform::ui::IDOK);
             EXPECT_TRUE(frame_->DesktopLocked()) << "the old password no longer unlocks";
             typeInto(d, CLockDesktopDlg::IDC_PASSWORD, newPassword);
             press(d, platform::ui::IDOK);
         }},
        {"the new password unlocks", [&] { return !frame_->DesktopLocked(); },
         [&] { frame_->OnCommand(ID_FILE_LOGOUT); }},
        {"logged out", [&] { return !app_.m_session.Established(); }, [&] { command(ID_FILE_LOGIN); }},
        {"the login dialog opens again", [&] { return login().IsOpen(); }, [&] { typeLogin(oldPassword, false); }},
        {"the old password fails", [&] { return !login().WorkerRunning() && login().IsOpen(); },
         [&] {
             // The dialog being open with no worker counts as a finished, failed attempt. This
             // relies on the login click starting the worker before it returns, since runScript
             // tests the next condition in the same tick.
             EXPECT_FALSE(app_.m_session.Established());
             typeLogin(newPassword, false);
         }},
        {"the new password logs in", [&] { return loggedIn(); }, nullptr},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

TEST_F(SettingsDialogsEndToEnd, AnEmptyLoginNoticeOffersThePasswordChange) {
    start({{"login-notice", ""}});
    // Set before the script runs, because the prompt comes up during the login and no step gets a
    // chance to answer it.
    boxes_.answer = platform::ui::IDOK; // yes to string 699
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(QStringLiteral("demo1234"), false); }},
        {"the prompt's OK opens the password dialog", [&] { return modal(CChangePasswordDlg::kTemplate) != nullptr; },
         [&] {
             EXPECT_TRUE(boxShown(699));
             press(modal(CChangePasswordDlg::kTemplate), platform::ui::IDCANCEL);
         }},
        {"Cancel closes it", [&] { return QApplication::activeModalWidget() == nullptr; }, nullptr},
    };
    EXPECT_EQ(run(std::move(steps)), "");
    // The script ends when no modal dialog is left; this adds that cancelling the password change
    // did not undo the login.
    EXPECT_TRUE(loggedIn());
}

// Automatic relogin is switched on here as in the first test, where it logs in by itself. The
// difference is the lock: a connection lost behind it must lead to a typed password.
TEST_F(SettingsDialogsEndToEnd, ALostConnectionWhileLockedEndsTheLockAndTheLoginAsksForThePassword) {
    start();
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(QStringLiteral("demo1234"), true); }},
        {"logged in", [&] { return loggedIn(); }, [&] { command(ID_LOCK_DESKTOP); }},
        {"locked", [&] { return modal(CLockDesktopDlg::kTemplate) != nullptr; },
         [&] {
             // The same drop as in the first test, but run inside the lock dialog's own loop, with
             // nothing typed into the lock.
             ASSERT_TRUE(broker_->setFault("drop-after-pushes", "main:1"));
             ASSERT_TRUE(broker_->setFault("scroll-message", "bye"));
             ASSERT_TRUE(broker_->setFault("drop-after-pushes", ""));
         }},
        {"the login dialog opens in place of the lock", [&] { return login().IsOpen(); },
         [&] {
             EXPECT_FALSE(frame_->DesktopLocked());
             EXPECT_EQ(modal(CLockDesktopDlg::kTemplate), nullptr);
             // These checks belong together: an automatic login, a filled password field or a
             // remembered relogin password would each let the program back in without the user
             // typing it.
             EXPECT_EQ(login().AutoLogin(), 0) << "no automatic login past the lock";
             EXPECT_TRUE(platform::ui::control<QLineEdit>(login().Window(), CLoginDlg::IDC_PASSWORD)->text().isEmpty());
             EXPECT_TRUE(login().ReloginPassword().empty());
             typeLogin(QStringLiteral("demo1234"), true);
         }},
        {"logged in again with the typed password", [&] { return loggedIn(); }, nullptr},
    };
    EXPECT_EQ(run(std::move(steps)), "");
    EXPECT_FALSE(frame_->DesktopLocked());
}

TEST_F(SettingsDialogsEndToEnd, ABrokerClockNinetySecondsBehindShowsTheTimeAlert) {
    start({{"clock-offset", "-90"}});
    // Declared outside the steps because a condition sets it and the checks after the script still
    // read it.
    CTimeAlertDlg *alert = nullptr;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(QStringLiteral("demo1234"), false); }},
        {"the time alert shows after the login",
         [&] {
             // Fetched anew on each poll, since the alert may not exist yet. The cast gives null
             // until it does, and the condition then stays false.
             alert = dynamic_cast<CTimeAlertDlg *>(app_.m_windowManager.TimeAlertDialog());
             return loggedIn() && alert && alert->isVisible();
         },
         [&] {
             // Expects -900,000,000 within 10,000,000, as time passes between the broker's stamp
             // and the program's reading of its own clock.
             EXPECT_NEAR(static_cast<double>(alert->Offset()), -90.0 * kSecond, 1.0 * kSecond);
             // Follows from the one-second tolerance: an offset of -90.4 seconds starts with -9,
             // one of -89.6 with -8.
             EXPECT_TRUE(alert->Text().contains(QStringLiteral("-9")) || alert->Text().contains(QStringLiteral("-8")))
                 << alert->Text().toStdString();
             press(alert, platform::ui::IDOK);
         }},
    };
    EXPECT_EQ(run(std::move(steps)), "");
    // Fails here, before setTo[0] and the alert are used, if the script never got as far as
    // pressing OK.
    ASSERT_EQ(clock_.setTo.size(), 1u);
    EXPECT_EQ(clock_.setTo[0], alert->Offset()); // the recording clock started at 0
    EXPECT_FALSE(alert->isVisible());
}

TEST_F(SettingsDialogsEndToEnd, SettingsChangedInTheDialogSurviveADesktopSaveAndRestore) {
    start();
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(QStringLiteral("demo1234"), false); }},
        {"logged in", [&] { return loggedIn(); }, [&] { command(ID_GENERAL_SETTINGS); }},
        {"command 32790 opens the settings", [&] { return modal(CPreferenceDlg::kTemplate) != nullptr; },
         [&] {
             QDialog *d = modal(CPreferenceDlg::kTemplate);
             // This 77 and the 33 below must differ from the default settings, or the checks at
             // the end would pass without a restore.
             typeInto(d, CPreferenceDlg::IDC_MAX_QUANTITY, QStringLiteral("77"));
             typeInto(d, CPreferenceDlg::IDC_SCROLL_SPEED, QStringLiteral("33"));
             platform::ui::control<QRadioButton>(d, CPreferenceDlg::IDC_SINGLE_CLICK)->click();
             press(d, platform::ui::IDOK);
         }},
        {"the settings are written", [&] { return QApplication::activeModalWidget() == nullptr; },
         [&] {
             EXPECT_EQ(app_.m_generalSettings.maxQuantity, 77);
             frame_->OnCommand(ID_FILE_LOGOUT); // saves the desktop
             // Comes after the log-out, which has saved the desktop by the time OnCommand returns.
             // With the values in memory back at their defaults, 77 and 33 can return only through
             // the restore; in the reverse order the defaults would be saved.
             app_.m_generalSettings = DefaultGeneralSettings();
         }},
        {"logged out", [&] { return !app_.m_session.Established(); }, [&] { command(ID_FILE_LOGIN); }},
        {"the login dialog opens again", [&] { return login().IsOpen(); },
         [&] { typeLogin(QStringLiteral("demo1234"), false); }},
        {"logged in again", [&] { return loggedIn(); }, nullptr},
    };
    EXPECT_EQ(run(std::move(steps)), "");
    EXPECT_EQ(app_.m_generalSettings.maxQuantity, 77);
    EXPECT_EQ(app_.m_generalSettings.scrollSpeed, 33);
    // One click sets two fields: the chosen button's is 0 and the other's is -1, so both have to
    // survive the save.
    EXPECT_EQ(app_.m_generalSettings.singleClickChoice, 0);
    EXPECT_EQ(app_.m_generalSettings.doubleClickChoice, -1);
}

} // namespace
