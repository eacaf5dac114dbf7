// No password in a core dump of the logged-in program. It logs in through its login dialog with a
// password of its own, typed key by key as a person does (the test never makes a text of the
// whole password); what a core dump would hold while it is logged in has no copy of the password in
// ASCII, UTF-16LE or UTF-16BE, and still holds what else the program keeps (the user name).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <unistd.h>

#include "tests/pushes/CoreDumpSupport.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using namespace core_dump_test;

// The key code of a letter or digit.
int keyOf(char c) {
    if (c >= 'a' && c <= 'z')
        return Qt::Key_A + (c - 'a');
    if (c >= 'A' && c <= 'Z')
        return Qt::Key_A + (c - 'A');
    return Qt::Key_0 + (c - '0');
}

class ProgramCoreDump : public script_test::ProgramEndToEnd {
protected:
    PasswordUnderTest secret_;
};

TEST_F(ProgramCoreDump, TheLoggedInProgramKeepsThePasswordOutOfItsCore) {
    ASSERT_TRUE(secret_.ready());
    const fs::path scenario = writeScenarioWith(secret_.password);
    ASSERT_FALSE(scenario.empty());
    ASSERT_NO_FATAL_FAILURE(StartProgram("demo-scenario.ini"));
    // The program's broker with the scenario that knows the password.
    broker_ = std::make_unique<login_test::BrokerProcess>(scenario);
    ASSERT_TRUE(broker_->started()) << broker_->output();
    CLoginDlg &dialog = login();
    bool searched = false;
    std::vector<script_test::Step> steps = {
        {"dialog opens", [&] { return dialog.IsOpen(); },
         [&] {
             QDialog *window = dialog.Window();
             platform::ui::control<QLineEdit>(window, CLoginDlg::IDC_ADDRESS)
                 ->setText(QString::fromStdString(broker_->address()));
             platform::ui::control<QLineEdit>(window, CLoginDlg::IDC_USER)->setText(QStringLiteral("TRADER"));
             auto *edit = platform::ui::control<QLineEdit>(window, CLoginDlg::IDC_PASSWORD);
             // Key by key, as a person types: the test never makes a text of the whole password.
             for (char c : secret_.password) {
                 QKeyEvent press(QEvent::KeyPress, keyOf(c), Qt::NoModifier, QString(QChar(c)));
                 QCoreApplication::sendEvent(edit, &press);
                 QKeyEvent release(QEvent::KeyRelease, keyOf(c), Qt::NoModifier, QString(QChar(c)));
                 QCoreApplication::sendEvent(edit, &release);
             }
             EXPECT_EQ(edit->text().size(), qsizetype(secret_.password.size()));
             platform::ui::control<QPushButton>(window, CLoginDlg::IDC_LOGIN)->click();
         }},
        {"logged in", [&] { return loggedIn(); },
         [&] {
             // The user name as the login dialog keeps it (UTF-16LE), in ordinary memory.
             secret_.expectAbsentFrom(::getpid(), {'T', 0, 'R', 0, 'A', 0, 'D', 0, 'E', 0, 'R', 0});
             searched = true;
         }},
    };
    EXPECT_EQ(script_test::runScript(std::move(steps),
                                     [&] {
                                         if (QDialog *window = dialog.Window())
                                             window->done(2);
                                     }),
              "");
    EXPECT_TRUE(searched);
}

} // namespace
