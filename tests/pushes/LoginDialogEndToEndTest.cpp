// The login dialog end to end under offscreen: the program's application object and main frame
// against brokersim on a loopback address of this test's own. The dialog is driven by control
// ids; a wrong password leaves the failure text in the status bar, the right one logs in and
// saves the address file and the profile, and a dropped main connection runs the relogin
// count-down (shortened) and logs in again by itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "Quorvex/shell/AddressFile.h"
#include "Quorvex/shell/LoginProfiles.h"
#include "Quorvex/shell/MainFrame.h"
#include "Quorvex/shell/MainFramePushHost.h"
#include "Quorvex/shell/QuorvexApp.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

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
    void typeAndLogin(const QString &password, bool autoRelogin, const QString &profile) {
        control<QLineEdit>(CLoginDlg::IDC_ADDRESS)->setText(QString::fromStdString(broker_->address()));
        control<QLineEdit>(CLoginDlg::IDC_USER)->setText(QStringLiteral("TRADER"));
        control<QLineEdit>(CLoginDlg::IDC_PASSWORD)->setText(password);
        control<QCheckBox>(CLoginDlg::IDC_AUTORELOGIN)->setChecked(autoRelogin);
        control<QComboBox>(CLoginDlg::IDC_PROFILE)->setEditText(profile);
        control<QPushButton>(CLoginDlg::IDC_LOGIN)->click();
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
             EXPECT_EQ(control<QLineEdit>(CLoginDlg::IDC_PASSWORD)->text(), QStringLiteral("wrong"));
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

} // namespace
