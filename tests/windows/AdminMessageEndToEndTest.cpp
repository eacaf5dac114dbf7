// The administrator message dialog end to end under offscreen, tried as an administrator would:
// TRADER is logged in on a second client; ADMIN logs in against the same brokersim (on a loopback
// address of its own), opens the margin check, the western group and TRADER's row, chooses "send
// message" from the row's menu, types a message with the short-message box checked and sends it.
// The message arrives at TRADER's client (push 11, from ADMIN) and the short message to TRADER's
// mobile number is in the broker's request journal. The broker lists the client in its own
// spelling, "trader", and the dialog addresses it so. A blank message never leaves the dialog, and
// a paste longer than a message carries arrives cut to that length.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>
#include <algorithm>

#include "Quorvex/session/ProtocolTypes.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/TreeCtrlEx.h"
#include "Quorvex/windows/admin/AdminMessageDlg.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/admin/MarginCheckFrm.h"
#include "Quorvex/windows/admin/MarginCheckViews.h"
#include "Quorvex/windows/TradingWindows.h"
#include "platform/core/ByteReader.h"
#include "platform/ui/Menus.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"
#include "tests/windows/TraderClientProcess.h"

namespace {

namespace fs = std::filesystem;
using script_test::runScript;
using script_test::Step;
using Dlg = CAdminMessageDlg;
using windows_test::TraderClient;

class AdminMessageEndToEnd : public script_test::ProgramEndToEnd {
protected:
    void SetUp() override {
        const fs::path journal = login_test::dataFolder() / "admin-message-journal.txt";
        fs::remove(journal);
        ASSERT_NO_FATAL_FAILURE(StartProgram("admin-message.ini", {}, journal));
        RegisterTradingWindows(app_.m_windowManager);
        InstallWindowDialogs(frame_->Dialogs(), app_);
        trader_.start(broker_->address());
    }
    CMarginCheckFrm *window() { return frames<CMarginCheckFrm>().value(0); }
    CTreeCtrlEx &tree() { return *window()->DirView()->Tree(); }
    CMarginCheckUserView &users() { return *window()->UserView(); }
    QTreeWidgetItem *node(const std::u16string &group) {
        for (QTreeWidgetItem *item : tree().findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
            if (CMarginCheckDirView::GroupOf(item) == group)
                return item;
        return nullptr;
    }
    int rowOf(const QString &user) {
        CGridCtrl &grid = *users().Grid();
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (grid.GetItemText(row, 1) == user)
                return row;
        return -1;
    }
    static QMenu *menu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }
    Dlg *dialog() {
        auto *d = dynamic_cast<Dlg *>(
            frame_->findChild<QDialog *>(platform::ui::idName(Dlg::kTemplate), Qt::FindDirectChildrenOnly));
        return d && d->isVisible() ? d : nullptr;
    }
    // TRADER logged in on its own client; ADMIN logs in, opens the margin check, the western group
    // and TRADER's row, and chooses "send message" from the row's menu.
    std::vector<Step> openForTrader() {
        return {
            {"TRADER is logged in on its own client and the login dialog opens",
             [&] { return trader_.said(QStringLiteral("logged-in")) && login().IsOpen(); },
             [&] { typeLogin(QStringLiteral("ADMIN"), QStringLiteral("admin1234")); }},
            {"logged in", [&] { return loggedIn() && app_.m_store.accountDataDone.load() == 1; },
             [&] { frame_->OnCommand(ID_MARGIN_CHECK); }},
            {"the margin check opens with the top group",
             [&] { return window() && tree().isEnabled() && tree().topLevelItemCount() == 1; },
             [&] { tree().setCurrentItem(tree().topLevelItem(0)); }},
            {"the western group shows", [&] { return node(u"WEST") != nullptr; },
             [&] { tree().setCurrentItem(node(u"WEST")); }},
            {"TRADER is listed", [&] { return !users().Loading() && rowOf(QStringLiteral("trader")) > 0; },
             [&] {
                 users().Grid()->SetFocusCell(rowOf(QStringLiteral("trader")), 1);
                 users().Grid()->OnRButtonUp(); // posted: the menu runs in its own loop
             }},
            {"the row's menu shows", [&] { return menu() != nullptr; },
             [&] {
                 QAction *send = platform::ui::findCommand(*menu(), ID_MARGINCHECK_SENDMESSAGE);
                 ASSERT_NE(send, nullptr);
                 menu()->setActiveAction(send);
                 QTest::keyClick(menu(), Qt::Key_Return);
             }},
        };
    }
    TraderClient trader_;
};

TEST_F(AdminMessageEndToEnd, FromTheMarginCheckToTheTradersClientAndAShortMessage) {
    const QString text = QString::fromUtf16(u"请于收市前追加保证金");
    std::vector<Step> steps = openForTrader();
    std::vector<Step> then = {
        {"the message dialog opens for TRADER", [&] { return dialog() != nullptr; },
         [&] {
             Dlg &d = *dialog();
             EXPECT_FALSE(d.isModal());
             EXPECT_EQ(d.parentWidget(), frame_);
             EXPECT_EQ(platform::ui::control<QLineEdit>(&d, Dlg::IDC_USER_NAME)->text(), QStringLiteral("trader"));
             EXPECT_EQ(platform::ui::control<QLineEdit>(&d, Dlg::IDC_MOBILE)->text(), QStringLiteral("13800009001"));
             auto *edit = platform::ui::control<QPlainTextEdit>(&d, Dlg::IDC_MESSAGE);
             edit->setFocus();
             // Chinese is typed through an input method: it commits the text.
             QInputMethodEvent typed;
             typed.setCommitString(text);
             QApplication::sendEvent(edit, &typed);
             EXPECT_EQ(platform::ui::control<QLabel>(&d, Dlg::IDC_COUNTER)->text(), QStringLiteral("10/70"));
             platform::ui::control<QCheckBox>(&d, Dlg::IDC_SEND_SHORT)->setChecked(true);
             platform::ui::control<QPushButton>(&d, Dlg::IDC_SEND)->click();
             EXPECT_EQ(dialog(), nullptr);
         }},
        {"the message arrives at TRADER's client",
         [&] { return trader_.said(QStringLiteral("message ADMIN ") + text); }, [] {}},
        {"the short message is in the journal", [&] { return !journal("ShortMessage").empty(); },
         [&] {
             EXPECT_EQ(
                 journal("ShortMessage"),
                 std::vector<std::string>{"ShortMessage user=admin phone=13800009001 text=" + text.toStdString()});
             EXPECT_EQ(journal("AdminMessage"),
                       std::vector<std::string>{"AdminMessage user=admin to=trader text=" + text.toStdString()});
             EXPECT_TRUE(boxShown(IDS_MESSAGE_SENT));
         }},
    };
    steps.insert(steps.end(), then.begin(), then.end());
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}

// An empty message is refused in the dialog and nothing leaves; a paste of 10,000 characters is
// cut to what a message carries, and that whole message reaches TRADER's client.
TEST_F(AdminMessageEndToEnd, AnEmptyMessageIsRefusedAndAnOverlongOneArrivesCutToItsLimit) {
    const QString kept(1000, QLatin1Char('m'));
    std::vector<Step> steps = openForTrader();
    std::vector<Step> then = {
        {"the message dialog opens for TRADER", [&] { return dialog() != nullptr; },
         [&] {
             Dlg &d = *dialog();
             platform::ui::control<QPlainTextEdit>(&d, Dlg::IDC_MESSAGE)->setPlainText(QStringLiteral(" \n "));
             platform::ui::control<QPushButton>(&d, Dlg::IDC_SEND)->click();
             EXPECT_TRUE(boxShown(IDS_MESSAGE_EMPTY));
             EXPECT_NE(dialog(), nullptr); // still open
             boxes_.shown.clear();
             platform::ui::control<QPlainTextEdit>(&d, Dlg::IDC_MESSAGE)
                 ->setPlainText(QString(10000, QLatin1Char('m')));
         }},
        {"the paste is cut and the user told",
         [&] {
             const QString told =
                 QString::fromUtf16(platform::ui::resources().string(IDS_MESSAGE_CUT)).replace("%d", "1000");
             return std::any_of(boxes_.shown.begin(), boxes_.shown.end(),
                                [&](const auto &b) { return b.text == told; });
         },
         [&] {
             Dlg &d = *dialog();
             EXPECT_EQ(platform::ui::control<QPlainTextEdit>(&d, Dlg::IDC_MESSAGE)->toPlainText(), kept);
             EXPECT_EQ(platform::ui::control<QLabel>(&d, Dlg::IDC_COUNTER)->text(), QStringLiteral("1000/160"));
             platform::ui::control<QPushButton>(&d, Dlg::IDC_SEND)->click();
             EXPECT_TRUE(boxShown(IDS_MESSAGE_SENT));
             EXPECT_EQ(dialog(), nullptr);
         }},
        {"the whole kept message arrives at TRADER's client",
         [&] { return trader_.said(QStringLiteral("message ADMIN ") + kept); },
         [&] {
             // One message left, the one with text; the blank one never did.
             EXPECT_EQ(journal("AdminMessage"),
                       std::vector<std::string>{"AdminMessage user=admin to=trader text=" + kept.toStdString()});
         }},
    };
    steps.insert(steps.end(), then.begin(), then.end());
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}

} // namespace
