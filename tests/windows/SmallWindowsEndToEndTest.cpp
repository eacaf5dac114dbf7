// The transfer dialog, the order generator and the general-message and help windows end to end
// under offscreen: the program's application object and main frame against brokersim on a
// loopback address of its own, driven by TRADER through the main frame's commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <mutex>

#include "Quorvex/shell/LoginDlg.h"
#include "Quorvex/shell/MainFrameIds.h"
#include "Quorvex/windows/ClockFrm.h"
#include "Quorvex/windows/ClockView.h"
#include "Quorvex/windows/ConnectionStatusFrm.h"
#include "Quorvex/windows/ConnectionStatusView.h"
#include "Quorvex/windows/FuturesHtmlFrm.h"
#include "Quorvex/windows/FuturesHtmlView.h"
#include "Quorvex/windows/GeneralMessageFrm.h"
#include "Quorvex/windows/GeneralMessageView.h"
#include "Quorvex/windows/GridCtrl.h"
#include "Quorvex/windows/SoftkeyBoardDlg.h"
#include "Quorvex/windows/TradingWindows.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using platform::ui::control;
using script_test::runScript;
using script_test::Step;

class SmallWindowsEndToEnd : public script_test::ProgramEndToEnd {
protected:
    void start() {
        ASSERT_NO_FATAL_FAILURE(StartProgram("small-windows.ini"));
        RegisterTradingWindows(app_.m_windowManager);
        InstallWindowDialogs(frame_->Dialogs(), app_);
        app_.m_generalSettings.maxPriceDeviation = 0;
        app_.m_generalSettings.maxQuantity = 0;
        app_.m_generalSettings.maxAmount = 0;
    }
    // The modal dialog of a template in front, or null.
    static QWidget *modal(uint32_t templateId) {
        QWidget *w = QApplication::activeModalWidget();
        return w && w->objectName() == platform::ui::idName(templateId) ? w : nullptr;
    }
    // Orders and trades the store has seen (a sell at a low price fills at once).
    size_t seen() {
        return withStore([](CTradingDataStore &s) { return s.orders.size() + s.trades.size(); });
    }
    double cash() {
        return withStore([](CTradingDataStore &s) { return s.account.totalCash; });
    }
    // Types a text on the on-screen keyboard by finding the key that carries each character now.
    static void typeOnKeyboard(QWidget *keyboard, const QString &text) {
        for (QChar c : text)
            for (QPushButton *key : keyboard->findChildren<QPushButton *>())
                if (key->text() == QString(c) && key->objectName() != QStringLiteral("2")) {
                    key->click();
                    break;
                }
    }
    std::string run(std::vector<Step> steps) { return runScript(std::move(steps), abandonModals); }
    // A command that runs a modal dialog goes through the event loop, so the script keeps polling
    // while the dialog is open.
    static void later(std::function<void()> call) { QTimer::singleShot(0, std::move(call)); }
};

} // namespace

TEST_F(SmallWindowsEndToEnd, ATransferTypedWithTheKeyboardRaisesTheCash) {
    start();
    double before = 0;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn() && cash() > 0; },
         [&] {
             before = cash();
             later([&] { frame_->OnCommand(ID_BANK_TRANSFER); });
         }},
        {"command 40111 opens the transfer dialog", [&] { return modal(190) != nullptr; },
         [&] {
             QWidget *dialog = modal(190);
             EXPECT_EQ(control<QComboBox>(dialog, 1045)->currentText(), QStringLiteral("ICBX-演示银行"));
             later([dialog] { control<QPushButton>(dialog, 1217)->click(); });
         }},
        {"the keyboard opens for the fund password", [&] { return modal(191) != nullptr; },
         [&] {
             typeOnKeyboard(modal(191), QStringLiteral("demo1234"));
             control<QPushButton>(modal(191), 2)->click();
         }},
        {"back at the transfer dialog", [&] { return modal(190) != nullptr; },
         [&] {
             QWidget *dialog = modal(190);
             control<QLineEdit>(dialog, 1048)->setText(QStringLiteral("bankpass"));
             control<QLineEdit>(dialog, 1049)->setText(QStringLiteral("500"));
             control<QPushButton>(dialog, 1)->click();
         }},
        {"the cash rises by 500", [&] { return modal(190) == nullptr && cash() == before + 500; }, [] {}},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

TEST_F(SmallWindowsEndToEnd, TheGeneratorInCountModePlacesFiveOrders) {
    start();
    size_t before = 0;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); },
         [&] {
             before = seen();
             later([&] { frame_->OnCommand(ID_AUTO_ORDER); });
         }},
        {"command 40121 opens the generator", [&] { return modal(189) != nullptr; },
         [&] {
             QWidget *dialog = modal(189);
             const std::pair<uint32_t, const char *> fields[] = {
                 {1205, "CU2505"}, {1207, "5"}, {1048, "0"}, {1050, "1000"}, {1051, "1000"}};
             for (const auto &[id, text] : fields)
                 control<QLineEdit>(dialog, id)->setText(QString::fromUtf8(text));
             control<QPushButton>(dialog, 1)->click();
             EXPECT_EQ(control<QLabel>(dialog, 1211)->text(), QStringLiteral("5"));
             control<QPushButton>(dialog, 2)->click();
         }},
        {"five orders reach the store", [&] { return seen() >= before + 5; }, [] {}},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

TEST_F(SmallWindowsEndToEnd, TheGeneralMessageWindowAndItsHelpPage) {
    start();
    QTemporaryDir help;
    ASSERT_TRUE(help.isValid());
    std::ofstream(QDir(help.path()).filePath(QStringLiteral("General Message Window.htm")).toStdString())
        << "<p>Broadcast texts since login.</p>";
    app_.m_windowManager.SetHelpFolder(help.path().toStdString());
    CGeneralMessageFrm *messages = nullptr;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); },
         [&] {
             withStore([](CTradingDataStore &s) {
                 s.broadcastMessages = {u"first", u"second"};
                 s.account.helpBase[0] = 0;
                 return 0;
             });
             frame_->OnCommand(ID_GENERAL_MESSAGE);
         }},
        {"command 32777 opens the window", [&] { return !frames<CGeneralMessageFrm>().isEmpty(); },
         [&] {
             messages = frames<CGeneralMessageFrm>().back();
             app_.m_windowManager.AddGeneralMessage(u"third");
             QListWidget *list = messages->View()->List();
             ASSERT_EQ(list->count(), 3);
             EXPECT_EQ(list->item(0)->text(), QStringLiteral("third"));
             EXPECT_EQ(list->item(2)->text(), QStringLiteral("first"));
             messages->OnHitCaptionButton(1, 0);
         }},
        {"caption button 1 shows the local help page",
         [&] {
             const auto html = frames<CFuturesHtmlFrm>();
             return !html.isEmpty() && html.back()->View()->toPlainText().contains(QStringLiteral("Broadcast texts"));
         },
         [] {}},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

TEST_F(SmallWindowsEndToEnd, TheClockAndTheConnectionStatusOpenFromTheirCommands) {
    start();
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); },
         [&] {
             frame_->OnCommand(ID_CLOCK);
             frame_->OnCommand(ID_CONNECTION_STATUS);
         }},
        {"both windows open",
         [&] { return !frames<CClockFrm>().isEmpty() && !frames<CConnectionStatusFrm>().isEmpty(); },
         [&] {
             EXPECT_TRUE(frames<CClockFrm>().back()->View()->Tick().isActive());
             CConnectionStatusFrm *status = frames<CConnectionStatusFrm>().back();
             CGridCtrl *grid = status->View()->Grid();
             std::u16string connected;
             LoadCurrentMessageText(6005, connected);
             for (int row = 1; row <= 3; ++row) {
                 EXPECT_EQ(grid->GetItemText(row, 1), QString::fromStdU16String(connected)) << row;
                 EXPECT_TRUE(grid->GetItemText(row, 3).contains(u':')) << row;
             }
             // An open connection is not reconnected: the button only refills.
             grid->SetFocusCell(2, 0);
             status->OnHitCaptionButton(2, 0);
             EXPECT_FALSE(CReconnectWorker::Program().Running());
         }},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}
