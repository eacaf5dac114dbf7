// The transfer dialog, the order generator and the general-message and help windows end to end
// under offscreen: the program's application object and main frame against brokersim on a
// loopback address of its own, driven by TRADER through the main frame's commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <mutex>

#include "Quorvex/session/SessionStrings.h"
#include "Quorvex/shell/gui/LoginDlg.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/RequestOutcomeText.h"
#include "Quorvex/windows/info/ClockFrm.h"
#include "Quorvex/windows/info/ClockView.h"
#include "Quorvex/windows/info/ConnectionStatusFrm.h"
#include "Quorvex/windows/info/ConnectionStatusView.h"
#include "Quorvex/windows/info/FuturesHtmlFrm.h"
#include "Quorvex/windows/info/FuturesHtmlView.h"
#include "Quorvex/windows/info/GeneralMessageFrm.h"
#include "Quorvex/windows/info/GeneralMessageView.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/account/SoftkeyBoardDlg.h"
#include "Quorvex/windows/TradingWindows.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Paths.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Menus.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using platform::ui::control;
using script_test::runScript;
using script_test::Step;

// Tests are written as lists of steps, each with a name, a condition to wait for and an action to
// run once it holds. The helpers here find dialogs, read the store and put the calls that would
// block behind the event loop.
class SmallWindowsEndToEnd : public script_test::ProgramEndToEnd {
protected:
    // brokersim at `rate` market steps a second (0: a still market whose prices move only when a
    // test trades), with its request journal when asked for.
    void start(uint32_t rate = 200, bool withJournal = false) {
        // Stays empty when no journal is wanted, and is passed on like that.
        std::filesystem::path journal;
        if (withJournal) {
            journal = login_test::dataFolder() / "small-windows-journal.txt";
            // The file name is the same in each test, so an earlier journal is removed before its
            // entries could be taken for this run's.
            std::filesystem::remove(journal);
        }
        ASSERT_NO_FATAL_FAILURE(StartProgram("small-windows.ini", {}, journal, rate));
        // The windows and dialogs are registered once the program has started and before a script
        // sends the first command that needs them.
        RegisterTradingWindows(app_.m_windowManager);
        InstallWindowDialogs(frame_->Dialogs(), app_);
        // Limits of 0 keep the price, quantity and amount questions from interrupting a script.
        app_.m_generalSettings.maxPriceDeviation = 0;
        app_.m_generalSettings.maxQuantity = 0;
        app_.m_generalSettings.maxAmount = 0;
    }
    // The modal dialog of a template in front, or null.
    static QWidget *modal(uint32_t templateId) {
        // Only the modal in front counts. While the keyboard (191) lies over the transfer dialog
        // (190), modal(190) is null, and steps use that to tell when the keyboard has closed.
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
        // The keys are searched afresh for each character because the text on a key may differ
        // after a click. A character that no key carries is skipped without notice and would show
        // later as a wrong password.
        for (QChar c : text)
            for (QPushButton *key : keyboard->findChildren<QPushButton *>())
                if (key->text() == QString(c) && key->objectName() != QStringLiteral("2")) {
                    // The search ends at the first match, so one character makes one click.
                    key->click();
                    break;
                }
    }
    // The text of the shown message box that begins with this string of the current language, or
    // an empty text.
    QString boxBeginningWith(uint32_t stringId) {
        // Only the beginning is compared, as the rest of the text varies with the reason and the
        // amount.
        const QString start = QString::fromUtf16(platform::ui::resources().string(stringId));
        for (const auto &box : boxes_.shown)
            if (box.text.startsWith(start))
                return box.text;
        // The empty result doubles as "not shown yet" in the conditions that wait for a box.
        return {};
    }
    // The state text of a connection-status row: connected (6005) or not (6006).
    static QString connectionText(uint32_t id) {
        std::u16string text;
        LoadCurrentMessageText(id, text);
        return QString::fromStdU16String(text);
    }
    static QStringList listTexts(QListWidget *list) {
        // Collected from top to bottom, so comparing two lists also checks the order of the rows.
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // TRADER logs in and runs command 40111 (`before` takes the cash at that moment), then `then`.
    std::vector<Step> loginAndOpenTransfer(double &before, std::vector<Step> then) {
        // The steps keep a reference to `before` and write to it while the script runs, so the
        // caller's variable must live until run returns.
        std::vector<Step> steps = {
            {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
            {"logged in", [&] { return loggedIn() && cash() > 0; },
             [&] {
                 // Read before the dialog opens, so that a later step can compare with the cash
                 // untouched by the transfer.
                 before = cash();
                 // The command blocks until its dialog closes. Queued, it lets this action finish
                 // and the next step can find the dialog.
                 later([&] { frame_->OnCommand(ID_BANK_TRANSFER); });
             }},
        };
        // The caller's steps follow the login steps and start with the wait for the transfer
        // dialog.
        steps.insert(steps.end(), then.begin(), then.end());
        return steps;
    }
    // The result is empty when the script ran through, which is why the tests compare it with an
    // empty text.
    std::string run(std::vector<Step> steps) { return runScript(std::move(steps), abandonModals); }
    // A command that runs a modal dialog goes through the event loop, so the script keeps polling
    // while the dialog is open.
    static void later(std::function<void()> call) { QTimer::singleShot(0, std::move(call)); }
};

} // namespace

// Follows one transfer through two nested modal dialogs to the broker and back to the account in
// the store.
TEST_F(SmallWindowsEndToEnd, ATransferTypedWithTheKeyboardRaisesTheCash) {
    start();
    double before = 0;
    std::vector<Step> then = {
        {"command 40111 opens the transfer dialog", [&] { return modal(190) != nullptr; },
         [&] {
             QWidget *dialog = modal(190);
             EXPECT_EQ(control<QComboBox>(dialog, 1045)->currentText(), QStringLiteral("ICBX-演示银行"));
             // The button opens the keyboard as a second modal dialog, so the click is queued like
             // the command. Clicked directly, it would hold this step until the keyboard closed.
             later([dialog] { control<QPushButton>(dialog, 1217)->click(); });
         }},
        {"the keyboard opens for the fund password", [&] { return modal(191) != nullptr; },
         [&] {
             // The password goes in key by key; the transfer succeeds only if the keyboard handed
             // on exactly these characters.
             typeOnKeyboard(modal(191), QStringLiteral("demo1234"));
             control<QPushButton>(modal(191), 2)->click();
         }},
        {"back at the transfer dialog", [&] { return modal(190) != nullptr; },
         [&] {
             // The dialog is looked up again, now that it is once more the modal in front.
             QWidget *dialog = modal(190);
             control<QLineEdit>(dialog, 1048)->setText(QStringLiteral("bankpass"));
             control<QLineEdit>(dialog, 1049)->setText(QStringLiteral("500"));
             // Sends the transfer. The next step waits for two things, the dialog gone and the
             // cash at exactly the old amount plus 500.
             control<QPushButton>(dialog, 1)->click();
         }},
        {"the cash rises by 500", [&] { return modal(190) == nullptr && cash() == before + 500; },
         [&] { EXPECT_EQ(boxBeginningWith(657), QStringLiteral("转帐成功。\n银期转账完成 金额: 500.00")); }},
    };
    EXPECT_EQ(run(loginAndOpenTransfer(before, std::move(then))), "");
}

// brokersim refuses a wrong fund password with status 0x3204 inside its reply.
TEST_F(SmallWindowsEndToEnd, AWrongFundPasswordShowsTheRefusalAndBooksNothing) {
    // The journal is switched on because the store alone cannot show whether the broker booked
    // something.
    start(200, true);
    double before = 0;
    std::vector<Step> then = {
        {"command 40111 opens the transfer dialog", [&] { return modal(190) != nullptr; },
         [&] {
             QWidget *dialog = modal(190);
             // The fund password is put straight into its edit, since the keyboard plays no part
             // in this test.
             const std::pair<uint32_t, const char *> fields[] = {
                 {1216, "wrongpass"}, {1048, "bankpass"}, {1049, "500"}};
             for (const auto &[id, text] : fields)
                 control<QLineEdit>(dialog, id)->setText(QString::fromUtf8(text));
             control<QPushButton>(dialog, 1)->click();
         }},
        {"the refusal is shown", [&] { return modal(190) == nullptr && !boxBeginningWith(661).isEmpty(); },
         [&] {
             // Both sides are checked after the refusal has been shown: no transfer in the
             // broker's journal and the same cash in the store.
             EXPECT_TRUE(journal("BankTransfer").empty()) << "booked at the broker";
             EXPECT_EQ(cash(), before);
             // The reason as a sentence, the amount on a line of its own.
             EXPECT_EQ(boxBeginningWith(661), QStringLiteral("转帐失败：没有权限。\n金额: 500.00"));
         }},
    };
    EXPECT_EQ(run(loginAndOpenTransfer(before, std::move(then))), "");
}

// A transfer the broker never answers ends with the no-answer message after the request
// time-out, and nothing was booked.
TEST_F(SmallWindowsEndToEnd, AStalledTransferIsToldAndBooksNothing) {
    start(200, true);
    double before = 0;
    // Looked up once and compared in full below, because this message has no part that varies.
    const QString noAnswer = CurrentMessageText(kNoAnswerToAccountRequestText);
    auto noAnswerShown = [&] {
        return std::any_of(boxes_.shown.begin(), boxes_.shown.end(), [&](const auto &b) { return b.text == noAnswer; });
    };
    std::vector<Step> then = {
        {"command 40111 opens the transfer dialog", [&] { return modal(190) != nullptr; },
         [&] {
             // Shortened only after the login, so the login steps keep the normal deadline and
             // just the transfer runs into this one.
             app_.m_session.SetRequestTimeout(1500); // the transfer's deadline, shortened
             // The fault is set now, with the login over, so the silence falls on the transfer's
             // step.
             ASSERT_TRUE(broker_->setFault("stall-step", "0x8415"));
             QWidget *dialog = modal(190);
             const std::pair<uint32_t, const char *> fields[] = {{1216, "demo1234"}, {1048, "bankpass"}, {1049, "500"}};
             for (const auto &[id, text] : fields)
                 control<QLineEdit>(dialog, id)->setText(QString::fromUtf8(text));
             control<QPushButton>(dialog, 1)->click();
         }},
        {"no answer is told", [&] { return modal(190) == nullptr && noAnswerShown(); },
         [&] {
             // The dialog closes and the message appears although no reply came, so the journal is
             // needed to show that the request left nothing behind at the broker.
             EXPECT_TRUE(journal("BankTransfer").empty()) << "booked at the broker";
             EXPECT_EQ(cash(), before);
             // A request that timed out must also leave the waiting list, or it would go on
             // counting as open.
             EXPECT_EQ(app_.m_session.AwaitedCount(), 0u);
         }},
    };
    EXPECT_EQ(run(loginAndOpenTransfer(before, std::move(then))), "");
}

// Runs the generator from its menu command, with the count of 5 typed into edit 1207, and then
// looks for the result in the store.
TEST_F(SmallWindowsEndToEnd, TheGeneratorInCountModePlacesFiveOrders) {
    start();
    size_t before = 0;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); },
         [&] {
             // Taken before the generator opens, so entries already in the store at login are not
             // credited to it.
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
             // The label reads 5 directly after the click, so the orders have been counted by the
             // time the click returns and the dialog can be closed at once.
             EXPECT_EQ(control<QLabel>(dialog, 1211)->text(), QStringLiteral("5"));
             control<QPushButton>(dialog, 2)->click();
         }},
        {"five orders reach the store", [&] { return seen() >= before + 5; }, [] {}},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

// Feeds the window in two ways, from messages already stored when it opens and from a notice
// published afterwards, and then opens its help page.
TEST_F(SmallWindowsEndToEnd, TheGeneralMessageWindowAndItsHelpPage) {
    start();
    // The folder is deleted with this object, so it has to outlive the script that shows the page.
    QTemporaryDir help;
    ASSERT_TRUE(help.isValid());
    // The stream is a temporary and is closed at the end of this statement, so the page is
    // complete on disk before the program looks for it.
    std::ofstream(QDir(help.path()).filePath(QStringLiteral("General Message Window.htm")).toStdString())
        << "<p>Broadcast texts since login.</p>";
    app_.m_windowManager.SetHelpFolder(help.path().toStdString());
    // Declared outside the steps because one step sets it and their lambdas share it by reference.
    CGeneralMessageFrm *messages = nullptr;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); },
         [&] {
             withStore([](CTradingDataStore &s) {
                 // Assigning the whole list drops messages the broker may have sent, so the count
                 // of three below is exact.
                 s.broadcastMessages = {u"first", u"second"};
                 // An empty help address makes the window turn to the local help folder instead of
                 // the web.
                 s.account.helpBase[0] = 0;
                 return 0;
             });
             frame_->OnCommand(ID_GENERAL_MESSAGE);
         }},
        {"command 32777 opens the window", [&] { return !frames<CGeneralMessageFrm>().isEmpty(); },
         [&] {
             messages = frames<CGeneralMessageFrm>().back();
             // Only the notice is published and the store's list is left alone, so "third" reaches
             // the window through the change itself.
             app_.m_store.Changes().Publish(store::Change::Text(store::Topic::Broadcast, u"third"));
             QListWidget *list = messages->View()->List();
             // Stops the step here if rows are missing, since item() returns null for a row that
             // does not exist and the next lines would use it.
             ASSERT_EQ(list->count(), 3);
             EXPECT_EQ(list->item(0)->text(), QStringLiteral("third"));
             EXPECT_EQ(list->item(2)->text(), QStringLiteral("first"));
             messages->OnHitCaptionButton(1, 0);
         }},
        {"caption button 1 shows the local help page",
         [&] {
             // The window can exist before its page has loaded, so the condition also waits for
             // the page's text.
             const auto html = frames<CFuturesHtmlFrm>();
             return !html.isEmpty() && html.back()->View()->toPlainText().contains(QStringLiteral("Broadcast texts"));
         },
         [] {}},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

// The demo broker sends no web help address: 说明 > 用户使用指南 shows the user guide of the help
// folder that ships beside the program.
TEST_F(SmallWindowsEndToEnd, TheUserGuideOpensFromTheHelpMenu) {
    // Goes through the real menu and not OnCommand, so the menu entry, its enabled state and its
    // command are tested as well.
    start();
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); },
         [&] {
             // The menu is found by its title and the entry by its command id; the entry's text is
             // then checked separately.
             QAction *guide = nullptr;
             for (QAction *top : frame_->menuBar()->actions())
                 if (top->menu() && top->text() == QString::fromUtf8("说明(&H)"))
                     for (QAction *item : top->menu()->actions())
                         if (platform::ui::commandOf(item) == ID_USER_GUIDE)
                             guide = item;
             ASSERT_NE(guide, nullptr);
             EXPECT_EQ(guide->text(), QString::fromUtf8("用户使用指南(&U)"));
             // The enabled state is brought up to date first, because triggering a disabled action
             // does nothing.
             frame_->UpdateCommandStates();
             ASSERT_TRUE(guide->isEnabled());
             guide->trigger();
         }},
        {"the guide is shown",
         [&] {
             const auto html = frames<CFuturesHtmlFrm>();
             return !html.isEmpty() && html.back()->View()->toPlainText().contains(QString::fromUtf8("用户使用指南"));
         },
         [&] {
             CFuturesHtmlView *view = frames<CFuturesHtmlFrm>().back()->View();
             // Comparing the full path shows that the page comes from the folder beside the
             // program and not from some other help folder.
             EXPECT_EQ(view->CurrentPage().toLocalFile().toStdString(),
                       (platform::programFolder() / "Help" / "FuturesContents.htm").string());
             EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("Enter Order")));
         }},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

// Opens both windows from one step. Neither command runs a modal dialog, so they can be called
// directly.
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
             // The clock moves only while this timer runs, so an active timer is enough and the
             // test need not wait for a second to pass.
             EXPECT_TRUE(frames<CClockFrm>().back()->View()->Tick().isActive());
             CConnectionStatusFrm *status = frames<CConnectionStatusFrm>().back();
             CGridCtrl *grid = status->View()->Grid();
             // Rows 1 to 3 are the trade, price and main connections. The colon separates host and
             // port, and that text is filled only for an open connection.
             for (int row = 1; row <= 3; ++row) {
                 EXPECT_EQ(grid->GetItemText(row, 1), connectionText(6005)) << row;
                 EXPECT_TRUE(grid->GetItemText(row, 3).contains(u':')) << row;
             }
             // An open connection is not reconnected: the button only refills.
             grid->SetFocusCell(2, 0);
             status->OnHitCaptionButton(2, 0);
             // The choice for an open connection is to reconnect nothing, so the worker must not
             // have been started.
             EXPECT_FALSE(CReconnectWorker::Program().Running());
         }},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

// The price connection drops while logged in: the status window shows it, its reconnect button
// on the price row brings it back, and quotes reach the store again.
TEST_F(SmallWindowsEndToEnd, ThePriceConnectionReconnectsFromTheStatusWindow) {
    // With a still market the price connection carries a push only when the test trades, so the
    // test decides which push is the last.
    start(0);
    // Filled in by the step that finds the window. priceRow reads it at each call and must not be
    // used before that.
    CConnectionStatusFrm *status = nullptr;
    double base = 0;
    auto priceRow = [&] { return status->View()->Grid()->GetItemText(2, 1); };
    // Makes the broker trade at a given price. The argument joins code and price, for example
    // CU2505:68600.000000, as std::to_string writes six decimals.
    auto trade = [&](double price) { EXPECT_TRUE(broker_->setFault("last-price", "CU2505:" + std::to_string(price))); };
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in with a quote", [&] { return loggedIn() && lastPrice(u"CU2505") > 0; },
         [&] {
             base = lastPrice(u"CU2505");
             frame_->OnCommand(ID_CONNECTION_STATUS);
         }},
        {"command 32789 opens the status window", [&] { return !frames<CConnectionStatusFrm>().isEmpty(); },
         [&] {
             status = frames<CConnectionStatusFrm>().back();
             EXPECT_EQ(priceRow(), connectionText(6005));
             // The next push on the price connection is its last.
             EXPECT_TRUE(broker_->setFault("drop-after-pushes", "price:1"));
             // This trade causes the one push still allowed, after which the broker drops the
             // connection.
             trade(base + 100);
         }},
        {"the status window and a notice show the price connection lost",
         [&] { return priceRow() == connectionText(6006) && boxShown(IDS_PRICE_CONNECTION_LOST); },
         [&] {
             CGridCtrl *grid = status->View()->Grid();
             // The row loses its server text together with its state, while row 3 shows that the
             // loss stayed with the price connection.
             EXPECT_EQ(grid->GetItemText(2, 3), QString()) << "no server while closed";
             EXPECT_EQ(grid->GetItemText(3, 1), connectionText(6005)) << "the main connection stands";
             // Lifted before reconnecting; otherwise the new connection would be dropped after its
             // first push as well.
             EXPECT_TRUE(broker_->setFault("drop-after-pushes", ""));
             // Selects the price row, which is closed while the main connection is open, the case
             // in which the button really reconnects.
             grid->SetFocusCell(2, 0);
             status->OnHitCaptionButton(2, 0);
         }},
        {"the price row reconnects",
         [&] { return !CReconnectWorker::Program().Running() && priceRow() == connectionText(6005); },
         [&] {
             EXPECT_TRUE(status->View()->Grid()->GetItemText(2, 3).contains(u':'));
             // A price not used before: base + 200 can reach the store only through a push sent
             // after the reconnection.
             trade(base + 200);
         }},
        {"quotes reach the store again", [&] { return lastPrice(u"CU2505") == base + 200; }, [] {}},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}

// brokersim's broadcast texts: those before the window opens are listed newest first, a later one
// goes on top.
TEST_F(SmallWindowsEndToEnd, BroadcastsFillTheGeneralMessageWindow) {
    // The market stands still; this test needs nothing from the broker but its broadcasts.
    start(0);
    // Three different texts, so a wrong order or a duplicate shows up in the list comparison.
    const QString texts[] = {QStringLiteral("金属市场通知：一"), QStringLiteral("金属市场通知：二"),
                             QStringLiteral("金属市场通知：三")};
    auto broadcast = [&](const QString &text) {
        // The part before the colon names the group the text is sent to, the rest is the text as
        // UTF-8.
        EXPECT_TRUE(broker_->setFault("broadcast", "Metals:" + text.toStdString()));
    };
    // Counts the messages in the store, which fills even while no window is open to list them.
    auto received = [&] { return withStore([](CTradingDataStore &s) { return s.broadcastMessages.size(); }); };
    QListWidget *list = nullptr;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); },
         [&] {
             // Sent before the window exists, one after the other, so the window has to build its
             // first list from the store.
             broadcast(texts[0]);
             broadcast(texts[1]);
         }},
        {"two broadcasts arrive", [&] { return received() == 2; }, [&] { frame_->OnCommand(ID_GENERAL_MESSAGE); }},
        {"command 32777 lists them newest first", [&] { return !frames<CGeneralMessageFrm>().isEmpty(); },
         [&] {
             list = frames<CGeneralMessageFrm>().back()->View()->List();
             // The second text was the last to arrive and so stands first.
             EXPECT_EQ(listTexts(list), (QStringList{texts[1], texts[0]}));
             // Sent with the window open, so this one tests the live update instead of the initial
             // fill.
             broadcast(texts[2]);
         }},
        {"a later broadcast goes on top", [&] { return list->count() == 3; },
         [&] {
             // The full list is compared, so the new text must be on top and the two older ones
             // must keep their order below it.
             EXPECT_EQ(listTexts(list), (QStringList{texts[2], texts[1], texts[0]}));
         }},
    };
    EXPECT_EQ(run(std::move(steps)), "");
}
