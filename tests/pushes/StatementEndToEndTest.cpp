// The settlement statement end to end under offscreen: the program's application object and main
// frame against brokersim, whose scenario asks for the statement at login and whose request
// journal shows what left the program (its user is the broker's own spelling of the account). Tried as a new user
// would: the login succeeds, the statement opens in confirmation mode and its button sends one confirmation; command
// 40130 opens query mode, a query from the 5th to the 7th asks for the logged-in user with the dates as numbers, a
// broker fault shows string 810 and gives the controls back, and Save writes the file through the save-file dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Quorvex/shell/gui/LoginDlg.h"
#include "Quorvex/shell/gui/MainFrame.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/MainFramePushHost.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/StatementDlg.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

namespace fs = std::filesystem;
using script_test::runScript;
using script_test::Step;
using D = CStatementDlg;

class StatementEndToEnd : public script_test::ProgramEndToEnd {
protected:
    void SetUp() override {
        const auto folder = login_test::dataFolder();
        const fs::path journal = folder / "statement-journal.txt";
        saved_ = folder / "saved-statement.txt";
        fs::remove(journal);
        fs::remove(saved_);
        ASSERT_NO_FATAL_FAILURE(StartProgram("statement.ini", {{"statement-at-login", "1"}}, journal));
    }

    // The statement dialog when it is the modal window in front.
    D *statement() { return dynamic_cast<D *>(QApplication::activeModalWidget()); }
    template <class T> T *control(uint32_t id) { return platform::ui::control<T>(statement(), id); }
    bool enabled(uint32_t id) { return platform::ui::findControl(statement(), id)->isEnabled(); }

    fs::path saved_;
};

TEST_F(StatementEndToEnd, ConfirmAtLoginThenQuerySaveAndAFailedQuery) {
    CLoginDlg &login = host_->LoginDialog();
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login.IsOpen(); },
         [&] {
             QDialog *w = login.Window();
             platform::ui::control<QLineEdit>(w, CLoginDlg::IDC_ADDRESS)
                 ->setText(QString::fromStdString(broker_->address()));
             platform::ui::control<QLineEdit>(w, CLoginDlg::IDC_USER)->setText(QStringLiteral("TRADER"));
             platform::ui::control<QLineEdit>(w, CLoginDlg::IDC_PASSWORD)->setText(QStringLiteral("demo1234"));
             platform::ui::control<QPushButton>(w, CLoginDlg::IDC_LOGIN)->click();
         }},
        {"the statement opens after the login", [&] { return statement() != nullptr; },
         [&] {
             EXPECT_FALSE(login.IsOpen());
             EXPECT_EQ(journal("Statement"),
                       std::vector<std::string>{"Statement user=trader account=TRADER first=0 last=0"});
             EXPECT_FALSE(enabled(D::IDC_START));
             EXPECT_FALSE(enabled(D::IDC_END));
             EXPECT_FALSE(enabled(D::IDC_QUERY));
             const QString text = control<QPlainTextEdit>(D::IDC_TEXT)->toPlainText();
             EXPECT_TRUE(text.contains(QString::fromUtf16(u"客 户 结 算 单\n客户号:"))) << text.toStdString();
             EXPECT_TRUE(journal("StatementConfirm").empty());
             control<QPushButton>(D::IDC_CONFIRM)->click();
         }},
        {"one confirmation reaches the broker", [&] { return !statement() && !journal("StatementConfirm").empty(); },
         [&] {
             EXPECT_EQ(journal("StatementConfirm"),
                       std::vector<std::string>{"StatementConfirm user=trader account=TRADER"});
             // The menu command runs its dialog modally: queued, so this step's loop goes on.
             QTimer::singleShot(0, frame_, [this] { frame_->OnCommand(ID_STATEMENT_QUERY); });
         }},
        {"command 40130 opens the query", [&] { return statement() && enabled(D::IDC_QUERY); },
         [&] {
             control<QDateTimeEdit>(D::IDC_START)->setDate(QDate(2026, 12, 5));
             control<QDateTimeEdit>(D::IDC_END)->setDate(QDate(2026, 12, 7));
             control<QPushButton>(D::IDC_QUERY)->click();
         }},
        {"the query is answered", [&] { return !statement()->QueryRunning() && journal("Statement").size() == 2; },
         [&] {
             EXPECT_EQ(journal("Statement").back(),
                       "Statement user=trader account=TRADER first=20261205 last=20261207");
             EXPECT_TRUE(enabled(D::IDC_QUERY));
             EXPECT_TRUE(
                 control<QPlainTextEdit>(D::IDC_TEXT)->toPlainText().contains(QString::fromUtf16(u"起止日期:")));
             ASSERT_TRUE(broker_->setFault("fail-step", "Statement"));
             control<QPushButton>(D::IDC_QUERY)->click();
         }},
        {"a failed query shows 810", [&] { return !statement()->QueryRunning() && boxShown(D::IDS_QUERY_FAILED); },
         [&] {
             ASSERT_TRUE(broker_->setFault("fail-step", ""));
             for (uint32_t id : {D::IDC_START, D::IDC_END, D::IDC_QUERY})
                 EXPECT_TRUE(enabled(id)) << id;
             EXPECT_TRUE(
                 control<QPlainTextEdit>(D::IDC_TEXT)->toPlainText().contains(QString::fromUtf16(u"起止日期:")));
             QTimer::singleShot(0, statement(), [this] { control<QPushButton>(D::IDC_SAVE)->click(); });
         }},
        {"the save-file dialog opens", [&] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); },
         [&] {
             auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
             files->selectFile(QString::fromStdString(saved_.string()));
             static_cast<QDialog *>(files)->accept(); // the Save button
         }},
        {"the file is written", [&] { return statement() && fs::exists(saved_); },
         [&] {
             std::ifstream in(saved_, std::ios::binary);
             const std::string bytes((std::istreambuf_iterator<char>(in)), {});
             const std::u16string &text = statement()->Text();
             ASSERT_EQ(bytes.size(), 2 + 2 * text.size());
             EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
             EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(bytes.data() + 2), text.size()), text);
             control<QPushButton>(D::IDC_CONFIRM)->click();
         }},
        {"the query closes without a confirmation", [&] { return !statement(); },
         [&] { EXPECT_EQ(journal("StatementConfirm").size(), 1u); }},
    };
    const std::string stuck = runScript(std::move(steps), abandonModals);
    EXPECT_EQ(stuck, "");
}

} // namespace
