// The login dialog end to end under offscreen: the program's application object and main frame
// against brokersim on a loopback address of this test's own. The dialog is driven by control
// ids; a wrong password leaves the failure text in the status bar, the right one logs in and
// saves the address file and the profile, and a dropped main connection runs the relogin
// count-down (shortened) and logs in again by itself. A saved profile is listed by the next
// dialog and by a new application object; the dialog is centred on the main frame; a server
// that goes away shows the count-down alone (automatic relogin) or exactly one question; the
// management menu leaves with the administrator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "Quorvex/shell/desktop/AddressFile.h"
#include "Quorvex/shell/desktop/LoginProfiles.h"
#include "Quorvex/shell/gui/MainFrame.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/MainFramePushHost.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/ReloginCountDlg.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"
#include "tests/support/SecretEditText.h"

namespace {

using script_test::runScript;
using script_test::Step;

class LoginDialogEndToEnd : public script_test::ProgramEndToEnd {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartProgram("pushes-demo.ini")); }

    QDialog *dialog() { return host_->LoginDialog().Window(); }
    template <class T> T *control(uint32_t id) { return platform::ui::control<T>(dialog(), id); }
    bool loggedIn() { return storeLoggedIn(); }
    QString statusText() {
        auto *bar = dialog() ? dialog()->findChild<QStatusBar *>() : nullptr;
        return bar ? bar->currentMessage() : QString();
    }
    // Types the fields by id and presses the login button, from inside the dialog's modal loop.
    void typeAndLogin(const QString &password, bool autoRelogin, const QString &profile,
                      const QString &user = QStringLiteral("TRADER")) {
        control<QLineEdit>(CLoginDlg::IDC_ADDRESS)->setText(QString::fromStdString(broker_->address()));
        control<QLineEdit>(CLoginDlg::IDC_USER)->setText(user);
        control<QLineEdit>(CLoginDlg::IDC_PASSWORD)->setText(password);
        control<QCheckBox>(CLoginDlg::IDC_AUTORELOGIN)->setChecked(autoRelogin);
        control<QComboBox>(CLoginDlg::IDC_PROFILE)->setEditText(profile);
        control<QPushButton>(CLoginDlg::IDC_LOGIN)->click();
    }

    CMainFrame *frame() { return frame_; }
    bool loggedInAndDialogClosed() {
        CLoginDlg &login = host_->LoginDialog();
        return loggedIn() && !login.IsOpen() && !login.WorkerRunning();
    }
    // The logged-out session has closed (the deferred close ran): the login command may run.
    bool sessionClosed() { return !app_.m_session.Established() && !app_.m_session.CloseRequested(); }
    std::vector<QString> boxTexts() {
        std::vector<QString> texts;
        for (const auto &box : boxes_.shown)
            texts.push_back(box.text);
        return texts;
    }
    // What the login dialog shows in its profile combo.
    static QStringList profileEntries(QDialog *window) {
        QStringList entries;
        auto *combo = platform::ui::control<QComboBox>(window, CLoginDlg::IDC_PROFILE);
        for (int i = 0; combo && i < combo->count(); ++i)
            entries << combo->itemText(i);
        return entries;
    }
    // The dialog is centred on the main frame and is a dialog: no minimise or maximise button.
    static void expectPlacedAsADialog(QDialog *window, QWidget *owner) {
        const QPoint offset = window->frameGeometry().center() - owner->frameGeometry().center();
        // Within the frame's border: the window system's frame is known only once it shows.
        EXPECT_LE(std::abs(offset.x()), 4) << offset.x();
        EXPECT_LE(std::abs(offset.y()), 4) << offset.y();
        EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    }
};

TEST_F(LoginDialogEndToEnd, WrongPasswordThenLoginThenReloginAfterTheMainConnectionDrops) {
    CLoginDlg &login = host_->LoginDialog();
    const auto always = [] { return true; };
    int reopened = 0;
    std::vector<Step> steps = {
        {"dialog opens", [&] { return login.IsOpen(); },
         [&] {
             // A wrong password: the buttons, the language ones too, wait for the worker.
             typeAndLogin(QStringLiteral("wrong"), true, QStringLiteral("  Demo  "));
             EXPECT_FALSE(control<QPushButton>(CLoginDlg::IDC_ENGLISH)->isEnabled());
             EXPECT_FALSE(control<QPushButton>(2)->isEnabled());
         }},
        {"wrong password fails", [&] { return !login.WorkerRunning(); },
         [&] {
             ASSERT_TRUE(login.IsOpen());
             // The failure text (string 520 of the simplified Chinese module).
             EXPECT_TRUE(statusText().startsWith(QString::fromUtf16(u"登陆失败"))) << statusText().toStdString();
             EXPECT_EQ(statusText(), QString::fromStdU16String(login.LastProgressText()));
             EXPECT_TRUE(control<QPushButton>(CLoginDlg::IDC_ENGLISH)->isEnabled());
             EXPECT_EQ(test_support::secretText(control<QLineEdit>(CLoginDlg::IDC_PASSWORD)), QStringLiteral("wrong"));
             EXPECT_FALSE(loggedIn());
             typeAndLogin(QStringLiteral("demo1234"), true, QStringLiteral("  Demo  "));
         }},
        {"login succeeds", [&] { return loggedIn() && !login.IsOpen() && !login.WorkerRunning(); },
         [&] {
             std::lock_guard<std::recursive_mutex> guard(app_.m_store.StoreLock());
             EXPECT_EQ(platform::fieldView(app_.m_store.ownUserId), u"TRADER");
             EXPECT_EQ(platform::fieldView(app_.m_store.currentAccount), u"TRADER");
             EXPECT_GT(app_.m_store.validProductCount, 0u);
         }},
        {"broker drops the main connection", always,
         [&] {
             ASSERT_TRUE(broker_->setFault("drop-after-pushes", "main:1"));
             ASSERT_TRUE(broker_->setFault("scroll-message", "bye")); // a push on the main connection
             ASSERT_TRUE(broker_->setFault("drop-after-pushes", ""));
         }},
        {"relogin opens the dialog", [&] { return login.IsOpen(); }, [&] { ++reopened; }},
        {"relogin logs in by itself", [&] { return loggedIn() && !login.IsOpen() && !login.WorkerRunning(); }, nullptr},
    };
    const std::string stuck = runScript(std::move(steps), [&] {
        if (QDialog *window = dialog())
            window->done(2);
    });
    EXPECT_EQ(stuck, "") << statusText().toStdString();
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(login.AutoLogin(), 0);
    EXPECT_EQ(app_.m_autoRelogin, 1);

    std::u16string address, user;
    ASSERT_EQ(LoadAddressData(address, user), 1);
    EXPECT_EQ(address, broker_->host());
    EXPECT_EQ(user, u"TRADER");
    std::u16string lastProfile;
    std::vector<tagLOGINPROFILE> profiles;
    ASSERT_EQ(LoadLoginProfiles(&lastProfile, &profiles), 1u);
    EXPECT_EQ(lastProfile, u"Demo");
    EXPECT_EQ(platform::fieldView(profiles[0].UserName), u"TRADER");
    EXPECT_EQ(platform::fieldView(profiles[0].Address), broker_->host());
}

TEST_F(LoginDialogEndToEnd, AProfileSavedAtLoginIsListedAfterLogOutAndByANewApplicationObject) {
    CLoginDlg &login = host_->LoginDialog();
    std::vector<Step> steps = {
        {"dialog opens", [&] { return login.IsOpen(); },
         [&] {
             expectPlacedAsADialog(dialog(), frame());
             EXPECT_TRUE(profileEntries(dialog()).isEmpty());
             typeAndLogin(QStringLiteral("demo1234"), false, QStringLiteral("Desk"));
         }},
        {"login succeeds", [&] { return loggedInAndDialogClosed(); }, [&] { frame()->OnCommand(ID_FILE_LOGOUT); }},
        {"session closes", [&] { return sessionClosed(); }, [&] { frame()->PostLoginCommand(); }},
        {"dialog opens again", [&] { return login.IsOpen(); },
         [&] {
             EXPECT_EQ(profileEntries(dialog()), QStringList{QStringLiteral("Desk")});
             EXPECT_EQ(control<QComboBox>(CLoginDlg::IDC_PROFILE)->currentText(), QStringLiteral("Desk"));
             dialog()->reject();
         }},
    };
    EXPECT_EQ(runScript(std::move(steps),
                        [&] {
                            if (QDialog *window = dialog())
                                window->done(2);
                        }),
              "");
    app_.ExitInstance();

    // The next start of the program: a new application object reads the profile store.
    CQuorvexApp next;
    ASSERT_TRUE(
        next.InitInstance(*static_cast<QApplication *>(QCoreApplication::instance()), CMainFrame::StartHooks()));
    auto *nextHost =
        dynamic_cast<CMainFramePushHost *>(next.MainFrame()->findChild<QObject *>(QStringLiteral("mainFramePushHost")));
    ASSERT_NE(nextHost, nullptr);
    CLoginDlg &nextLogin = nextHost->LoginDialog();
    std::vector<Step> restart = {
        {"dialog opens at start-up", [&] { return nextLogin.IsOpen(); },
         [&] {
             QDialog *window = nextLogin.Window();
             expectPlacedAsADialog(window, next.MainFrame());
             EXPECT_EQ(profileEntries(window), QStringList{QStringLiteral("Desk")});
             window->reject();
         }},
    };
    EXPECT_EQ(runScript(std::move(restart),
                        [&] {
                            if (QDialog *window = nextLogin.Window())
                                window->done(2);
                        }),
              "");
    next.ExitInstance();
}

TEST_F(LoginDialogEndToEnd, WithAutomaticReloginALostServerShowsTheCountDownInFrontAndNoOtherBox) {
    CLoginDlg &login = host_->LoginDialog();
    // The count-down outlasts the wait of the connection-loss notices, so a late one would show.
    host_->SetCountDownTick(1000);
    app_.m_generalSettings.reloginSeconds = 3;
    std::vector<Step> steps = {
        {"dialog opens", [&] { return login.IsOpen(); },
         [&] { typeAndLogin(QStringLiteral("demo1234"), true, QString()); }},
        {"login succeeds", [&] { return loggedInAndDialogClosed(); },
         [&] {
             boxes_.shown.clear();
             broker_.reset(); // the server goes away: main, trade and price connections close
         }},
        {"count-down opens", [&] { return dynamic_cast<CReloginCountDlg *>(QApplication::activeModalWidget()); },
         [&] {
             auto *countDown = QApplication::activeModalWidget();
             EXPECT_TRUE(countDown->isVisible());
             EXPECT_EQ(countDown->parentWidget(), frame());
             EXPECT_TRUE(boxes_.shown.empty());
         }},
        {"count-down ends and the automatic login fails",
         [&] { return login.IsOpen() && !login.WorkerRunning() && !statusText().isEmpty(); },
         [&] {
             dialog()->reject();
             EXPECT_TRUE(boxes_.shown.empty()) << boxTexts().front().toStdString();
         }},
    };
    EXPECT_EQ(runScript(std::move(steps),
                        [&] {
                            if (QDialog *window = dialog())
                                window->done(2);
                            else if (QWidget *front = QApplication::activeModalWidget())
                                front->close();
                        }),
              "");
}

TEST_F(LoginDialogEndToEnd, WithoutAutomaticReloginALostServerAsksExactlyOneQuestion) {
    CLoginDlg &login = host_->LoginDialog();
    QElapsedTimer sinceReopen;
    std::vector<Step> steps = {
        {"dialog opens", [&] { return login.IsOpen(); },
         [&] { typeAndLogin(QStringLiteral("demo1234"), false, QString()); }},
        {"login succeeds", [&] { return loggedInAndDialogClosed(); },
         [&] {
             boxes_.shown.clear();
             broker_.reset();
         }},
        {"the question is answered and the dialog opens", [&] { return login.IsOpen(); }, [&] { sinceReopen.start(); }},
        // Longer than the connection-loss notices wait for the main connection.
        {"notices would have shown", [&] { return sinceReopen.elapsed() > 2500; },
         [&] {
             EXPECT_TRUE(control<QLineEdit>(CLoginDlg::IDC_PASSWORD)->text().isEmpty());
             dialog()->reject();
             EXPECT_EQ(boxTexts(), std::vector<QString>{QString::fromStdU16String(LoadResString(647))});
             EXPECT_TRUE(!boxes_.shown.empty() && boxes_.shown[0].owner == frame());
         }},
    };
    EXPECT_EQ(runScript(std::move(steps),
                        [&] {
                            if (QDialog *window = dialog())
                                window->done(2);
                        }),
              "");
}

TEST_F(LoginDialogEndToEnd, TheManagementMenuLeavesWithTheAdministrator) {
    CLoginDlg &login = host_->LoginDialog();
    const auto hasManagementMenu = [&] {
        for (QAction *top : frame()->menuBar()->actions())
            if (top->text() == QString::fromUtf8("系统管理(&N)"))
                return true;
        return false;
    };
    std::vector<Step> steps = {
        {"dialog opens", [&] { return login.IsOpen(); },
         [&] { typeAndLogin(QStringLiteral("admin1234"), false, QString(), QStringLiteral("ADMIN")); }},
        {"administrator logged in", [&] { return loggedInAndDialogClosed(); },
         [&] {
             EXPECT_EQ(frame()->CurrentMenuId(), 177u);
             EXPECT_TRUE(hasManagementMenu());
             frame()->OnCommand(ID_FILE_LOGOUT);
             EXPECT_EQ(frame()->CurrentMenuId(), 129u);
             EXPECT_FALSE(hasManagementMenu());
         }},
        {"session closes", [&] { return sessionClosed(); }, [&] { frame()->PostLoginCommand(); }},
        {"dialog opens again", [&] { return login.IsOpen(); },
         [&] { typeAndLogin(QStringLiteral("demo1234"), false, QString()); }},
        {"trader logged in", [&] { return loggedInAndDialogClosed(); },
         [&] {
             EXPECT_EQ(frame()->CurrentMenuId(), 129u);
             EXPECT_FALSE(hasManagementMenu());
         }},
    };
    EXPECT_EQ(runScript(std::move(steps),
                        [&] {
                            if (QDialog *window = dialog())
                                window->done(2);
                        }),
              "");
}

} // namespace
