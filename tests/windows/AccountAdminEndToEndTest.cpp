// The account administration and money dialogs end to end under offscreen against brokersim (on
// a loopback address of its own), as their users meet them. ADMIN views TRADER's account from the
// margin check and opens the four dialogs from balance rows 8-11: the credit-limit and
// maximum-margin changes come back as the broker's figures (push 12) with box 649, level 1 reaches
// the store of a second client logged in as TRADER, and the kick-out logs that client out. TRADER
// asks for its own withdrawal from command 32786 and sees its cash follow, then one above its cash
// refused (651); command 40112 shows its broker; a credit limit it sends is refused (653), and its
// own balance rows open no administration dialog. The broker's request journal shows what left
// the program.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidgetItem>
#include <algorithm>

#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/RequestOutcomeText.h"
#include "Quorvex/shell/gui/TreeCtrlEx.h"
#include "Quorvex/windows/account/AEInfoDlg.h"
#include "Quorvex/windows/admin/AccountAdminRules.h"
#include "Quorvex/windows/admin/AccountControlDlg.h"
#include "Quorvex/windows/account/AccountInfoFrm.h"
#include "Quorvex/windows/account/AccountRules.h"
#include "Quorvex/windows/account/AccountSummaryViews.h"
#include "Quorvex/windows/admin/ChangeCreditLimitDlg.h"
#include "Quorvex/windows/admin/ChangeMaxMarginDlg.h"
#include "Quorvex/windows/account/ClientWithdrawalRequestDlg.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/admin/MarginCheckFrm.h"
#include "Quorvex/windows/admin/MarginCheckViews.h"
#include "Quorvex/windows/TradingWindows.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"
#include "tests/windows/TraderClientProcess.h"

namespace {

using windows_test::TraderClient;
namespace fs = std::filesystem;
using script_test::runScript;
using script_test::Step;

// These tests run the whole program against a simulated broker and drive its windows and dialogs
// as a user would. The fixture starts the program and offers lookups for windows, rows and store
// values. Each test is a list of steps, a condition to wait for and an action to take once it
// holds, which runScript works through in order. Actions that open a modal dialog are queued so
// that the script can go on and operate the dialog. Results are checked in the windows, in the
// store, in the recorded message boxes and in the broker's journal.
class AccountAdminEndToEnd : public script_test::ProgramEndToEnd {
protected:
    void start() {
        const fs::path journal = login_test::dataFolder() / "account-admin-journal.txt";
        // The journal of an earlier run is removed, or its lines could satisfy journalHas in this
        // one.
        fs::remove(journal);
        ASSERT_NO_FATAL_FAILURE(StartProgram("account-admin.ini", {}, journal));
        // The program is already running here: the registrations need its window manager and its
        // main frame, and must be made before a step opens a trading window or dialog.
        RegisterTradingWindows(app_.m_windowManager);
        InstallWindowDialogs(frame_->Dialogs(), app_);
    }
    // Gives the first open frame of this type, or null when there is none. The accessors below use
    // the result without a check, so a step must have seen the window open before it calls them.
    template <class Frame> Frame *window() {
        QList<Frame *> found = frames<Frame>();
        return found.isEmpty() ? nullptr : found.front();
    }
    CTreeCtrlEx &tree() { return *window<CMarginCheckFrm>()->DirView()->Tree(); }
    CMarginCheckUserView &users() { return *window<CMarginCheckFrm>()->UserView(); }
    // Searches the items at all depths and compares the group behind each item, not its caption.
    // Null means the group is not in the tree yet, which is what the WEST step waits on.
    QTreeWidgetItem *node(const std::u16string &group) {
        for (QTreeWidgetItem *item : tree().findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
            if (CMarginCheckDirView::GroupOf(item) == group)
                return item;
        return nullptr;
    }
    // Row 0 is skipped as the heading, so a found user has a row of at least 1 and -1 means not
    // listed. The name is in column 1 and is compared in any case.
    int userRow(const QString &user) {
        CGridCtrl &grid = *users().Grid();
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (grid.GetItemText(row, 1).compare(user, Qt::CaseInsensitive) == 0)
                return row;
        return -1;
    }
    // The name is copied into a string inside withStore, so the caller keeps no view into the
    // store, which changes as the broker's data arrives.
    std::u16string currentAccount() {
        return withStore([](CTradingDataStore &s) { return std::u16string(platform::fieldView(s.currentAccount)); });
    }
    // Returns a copy of the block as it is now. A condition that waits for a change must call this
    // again each time and not keep an earlier copy.
    tagACCOUNTBLOCK account() {
        return withStore([](CTradingDataStore &s) { return s.account; });
    }
    CAccountBalanceSummaryView &balance() { return *window<CAccountInfoFrm>()->BalanceView(); }
    QString balanceText(int row) { return balance().Grid()->GetItemText(row, 1); }
    // A double click on a balance row; the dialog it opens runs its own loop, so it is queued.
    void doubleClickBalanceRow(int row) {
        // The focus cell is set first because OnGridDblHit is given no row of its own.
        balance().Grid()->SetFocusCell(row, 1);
        QTimer::singleShot(0, frame_, [this] { balance().OnGridDblHit(); });
    }
    // Queued for the same reason as the double click: a command that opens a modal dialog would
    // not return until the dialog closed, and the script could not reach its next step. Commands
    // that only open a window are called directly.
    void runCommand(uint32_t command) {
        QTimer::singleShot(0, frame_, [this, command] { frame_->OnCommand(command); });
    }
    template <class T> T *control(QWidget *dialog, uint32_t id) { return platform::ui::control<T>(dialog, id); }
    // Uses the program's own formatting, so that expected amounts can be compared with the grid's
    // text character by character.
    static QString money(double value) { return QString::fromStdU16String(FormatMoney(value)); }
    // A journal line of the request ending in these fields, user names in any case.
    bool journalHas(const std::string &name, const std::string &fields) {
        // Only the end of a line is compared, so the fields must be given in the journal's order
        // and run up to its last one; what stands before them is ignored.
        const QString wanted = QString::fromStdString(fields);
        const std::vector<std::string> lines = journal(name);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string &line) {
            return QString::fromStdString(line).endsWith(wanted, Qt::CaseInsensitive);
        });
    }
    // ADMIN, once logged in, opens the account information and goes from the margin check to
    // TRADER's account; `then` runs once it is viewed.
    void addViewingTrader(std::vector<Step> &steps, std::function<void()> then) {
        // These steps run after this function has returned. Their lambdas may use members, reached
        // through this, but no local or parameter by reference; that is why the callback is moved
        // into the last step.
        std::vector<Step> viewing = {
            {"logged in", [&] { return loggedIn() && app_.m_store.accountDataDone.load() == 1; },
             [&] {
                 frame_->OnCommand(ID_ACCOUNT_INFO);
                 frame_->OnCommand(ID_MARGIN_CHECK);
             }},
            {"the margin check's top group",
             [&] { return window<CMarginCheckFrm>() && tree().isEnabled() && tree().topLevelItemCount() == 1; },
             [&] { tree().setCurrentItem(tree().topLevelItem(0)); }},
            {"its WEST group", [&] { return node(u"WEST") != nullptr; }, [&] { tree().setCurrentItem(node(u"WEST")); }},
            {"TRADER among its clients", [&] { return !users().Loading() && userRow(QStringLiteral("TRADER")) > 0; },
             [&] {
                 // The double click acts on the focused cell, so TRADER's row gets the focus
                 // first.
                 users().Grid()->SetFocusCell(userRow(QStringLiteral("TRADER")), 1);
                 users().Grid()->OnDoubleClick();
             }},
            {"TRADER's account is viewed",
             [&] {
                 // The account name alone is not enough: the account's data must be complete as
                 // well, or the callback could read balances that are still loading.
                 return platform::equalsNoCase(currentAccount(), u"TRADER") && app_.m_store.accountDataDone.load() == 1;
             },
             std::move(then)},
        };
        steps.insert(steps.end(), viewing.begin(), viewing.end());
    }
    static bool isTrader(const QString &text) {
        return text.compare(QStringLiteral("TRADER"), Qt::CaseInsensitive) == 0;
    }
};

} // namespace

// ADMIN changes TRADER's limits, cash and level one after another, each from its own balance row,
// while a second client logged in as TRADER reports what reaches it. The dialogs for the limits,
// the cash and the level close themselves on success; account control stays open after a kick-out.
TEST_F(AccountAdminEndToEnd, AnAdministratorChangesATradersLimitsLevelAndKicksItOut) {
    start();
    TraderClient trader;
    trader.start(broker_->address());
    // Filled in by one step and read by the next one's condition. It lives in the test body
    // because the steps hold it by reference until runScript returns.
    double depositedCash = 0;
    std::vector<Step> steps = {
        {"the trader's client logged in and the login dialog opens",
         [&] { return trader.said(QStringLiteral("level 0")) && login().IsOpen(); },
         [&] { typeLogin(QStringLiteral("ADMIN"), QStringLiteral("admin1234")); }},
    };
    addViewingTrader(steps, [&] {
        EXPECT_EQ(balanceText(9), QStringLiteral("-")); // no credit limit yet
        doubleClickBalanceRow(9);
    });
    std::vector<Step> then = {
        {"row 9 opens the credit-limit dialog", [&] { return modal<CChangeCreditLimitDlg>() != nullptr; },
         [&] {
             QDialog *d = modal<CChangeCreditLimitDlg>();
             EXPECT_TRUE(isTrader(control<QLabel>(d, 1179)->text()));
             control<QLineEdit>(d, 1182)->setText(QStringLiteral("30000"));
             control<QPushButton>(d, 1)->click();
         }},
        {"the broker's new credit limit in the balance, with 649",
         [&] { return !modal<QDialog>() && boxShown(649) && balanceText(9) == money(30000); },
         [&] {
             // The 649 of the credit limit is dropped here. Otherwise the wait for the maximum
             // margin's 649 would be met by the old box.
             boxes_.shown.clear();
             doubleClickBalanceRow(10);
         }},
        {"row 10 opens the maximum-margin dialog", [&] { return modal<CChangeMaxMarginDlg>() != nullptr; },
         [&] {
             QDialog *d = modal<CChangeMaxMarginDlg>();
             // Field 1181 shows the limit in force and 1182 takes the new one, so 800000.00 must
             // be there before 700000 is typed.
             EXPECT_EQ(control<QLineEdit>(d, 1181)->text(), QStringLiteral("800000.00"));
             control<QLineEdit>(d, 1182)->setText(QStringLiteral("700000"));
             control<QPushButton>(d, 1)->click();
         }},
        {"the broker's new maximum margin in the balance, with 649",
         [&] { return !modal<QDialog>() && boxShown(649) && balanceText(10) == money(700000); },
         [&] { doubleClickBalanceRow(8); }},
        {"row 8 opens the withdrawal dialog on TRADER's account",
         [&] { return modal<CClientWithdrawalRequestDlg>() != nullptr; },
         [&] {
             QDialog *d = modal<CClientWithdrawalRequestDlg>();
             EXPECT_TRUE(isTrader(control<QLabel>(d, 1179)->text()));
             // The target is worked out before OK is clicked; read afterwards, the cash could
             // already include the deposit and 500 would be added twice.
             depositedCash = account().totalCash + 500;
             // An amount in 1189 is paid in and reaches the journal as amount=500.00. The third
             // test uses 1187, which takes money out.
             control<QLineEdit>(d, 1189)->setText(QStringLiteral("500"));
             control<QPushButton>(d, 1)->click();
         }},
        {"the deposit reaches the trader's balance without a refresh, and the viewed one",
         [&] {
             // The client's report has two decimals, so the number is written the same way: a cash
             // of 1500 is looked for as "1500.00".
             return !modal<QDialog>() && trader.said(QStringLiteral("balance cash %1").arg(depositedCash, 0, 'f', 2)) &&
                    account().totalCash == depositedCash;
         },
         [&] { doubleClickBalanceRow(11); }},
        {"row 11 opens account control, TRADER online", [&] { return modal<CAccountControlDlg>() != nullptr; },
         [&] {
             QDialog *d = modal<CAccountControlDlg>();
             // Label 1185 shows text 603 while the trader is online and text 602 after the
             // kick-out; button 1049 is enabled only in the first state.
             EXPECT_EQ(control<QLabel>(d, 1185)->text(), QString::fromUtf16(platform::ui::resources().string(603)));
             EXPECT_TRUE(control<QPushButton>(d, 1049)->isEnabled());
             // Radio button 1102 stands for level 0, which the trader still has, and 1103 for
             // level 1. Button 1050 sends the choice.
             EXPECT_TRUE(control<QRadioButton>(d, 1102)->isChecked());
             control<QRadioButton>(d, 1103)->setChecked(true);
             control<QPushButton>(d, 1050)->click();
         }},
        {"level 1 reaches the trader's store and the viewed balance",
         [&] {
             return !modal<QDialog>() && trader.said(QStringLiteral("level 1")) && account().usageLevel == 1 &&
                    balanceText(11) == CurrentMessageText(kUsageLevelTextBase + 1);
         },
         [&] { doubleClickBalanceRow(11); }},
        {"account control again", [&] { return modal<CAccountControlDlg>() != nullptr; },
         [&] {
             QDialog *d = modal<CAccountControlDlg>();
             // The dialog was opened anew, so the checked button shows that it starts from the
             // level now in the account and not from a default.
             EXPECT_TRUE(control<QRadioButton>(d, 1103)->isChecked());
             control<QPushButton>(d, 1049)->click();
         }},
        {"the kick-out is told, and logs the trader's client out",
         [&] {
             // The dialog is looked up again and checked for null, because this condition is tried
             // repeatedly and may run when no dialog is there.
             QDialog *d = modal<CAccountControlDlg>();
             return d && !control<QPushButton>(d, 1049)->isEnabled() && trader.said(QStringLiteral("logged-out"));
         },
         [&] {
             QDialog *d = modal<CAccountControlDlg>();
             EXPECT_EQ(control<QLabel>(d, 1185)->text(), QString::fromUtf16(platform::ui::resources().string(602)));
             const QString told =
                 QString::fromUtf16(platform::ui::resources().string(601)).replace(QStringLiteral("%s"), "TRADER");
             // The whole list is searched since earlier boxes are still in it, and case is ignored
             // because the program may write the user's name differently.
             EXPECT_TRUE(std::any_of(boxes_.shown.begin(), boxes_.shown.end(),
                                     [&](const auto &b) { return b.text.compare(told, Qt::CaseInsensitive) == 0; }));
             // A kick-out leaves the dialog open, so the test closes it; the next step waits for
             // that.
             d->done(QDialog::Rejected);
         }},
        {"the journal shows the limits, the level and the kick-out",
         [&] { return !modal<QDialog>() && journalHas("KickUser", "account=TRADER"); },
         [&] {
             // In these lines kind=0 is the credit limit, kind=1 the maximum margin and kind=2 a
             // cash movement, positive for a deposit.
             EXPECT_TRUE(journalHas("AccountLimit", "account=TRADER kind=0 amount=30000.00"));
             EXPECT_TRUE(journalHas("AccountLimit", "account=TRADER kind=1 amount=700000.00"));
             EXPECT_TRUE(journalHas("SetAccountControl", "account=TRADER level=1"));
             EXPECT_TRUE(journalHas("AccountLimit", "account=TRADER kind=2 amount=500.00"));
         }},
    };
    // Appended after the login and the steps of addViewingTrader, as the script runs in the order
    // of the vector.
    steps.insert(steps.end(), then.begin(), then.end());
    // An empty result means that the script ran to its end; any other text is printed by the
    // failed comparison.
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}

// A deposit the broker never answers ends with the no-answer message after the request time-out;
// the dialog keeps what was typed and gives OK back, and the account is as it was.
TEST_F(AccountAdminEndToEnd, AStalledDepositIsToldAndTheDialogKeepsItsValues) {
    start();
    double cashBefore = 0;
    const QString noAnswer = CurrentMessageText(kNoAnswerToAccountRequestText);
    // Compares the box's text, as this message comes from the message table and is not looked up
    // by a string id like 649.
    auto boxWith = [&](const QString &text) {
        return std::any_of(boxes_.shown.begin(), boxes_.shown.end(), [&](const auto &b) { return b.text == text; });
    };
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); },
         [&] { typeLogin(QStringLiteral("ADMIN"), QStringLiteral("admin1234")); }},
    };
    addViewingTrader(steps, [&] {
        cashBefore = account().totalCash;
        // Shortened only now, so that logging in and loading the account keep the normal deadline.
        // The fault is also set this late, so that it cannot hold up the earlier steps.
        app_.m_session.SetRequestTimeout(1500); // the deposit's deadline, shortened
        // A failure leaves only this callback. The row is then not clicked, and the script stops
        // at the next step with no dialog to be found.
        ASSERT_TRUE(broker_->setFault("stall-step", "0x8705"));
        doubleClickBalanceRow(8);
    });
    std::vector<Step> then = {
        {"row 8 opens the withdrawal dialog on TRADER's account",
         [&] { return modal<CClientWithdrawalRequestDlg>() != nullptr; },
         [&] {
             QDialog *d = modal<CClientWithdrawalRequestDlg>();
             control<QLineEdit>(d, 1189)->setText(QStringLiteral("300"));
             control<QLineEdit>(d, 1188)->setText(QStringLiteral("stalled"));
             control<QPushButton>(d, 1)->click();
             // Checked straight after the click, in the same call, when no answer or time-out can
             // have been handled yet.
             EXPECT_FALSE(control<QPushButton>(d, 1)->isEnabled()) << "waits for the broker";
         }},
        {"no answer is told and the dialog is usable again with its values",
         [&] {
             QDialog *d = modal<CClientWithdrawalRequestDlg>();
             // An enabled OK alone would also be true before the click, so the message must have
             // been shown too.
             return d && control<QPushButton>(d, 1)->isEnabled() && boxWith(noAnswer);
         },
         [&] {
             QDialog *d = modal<CClientWithdrawalRequestDlg>();
             EXPECT_EQ(control<QLineEdit>(d, 1189)->text(), QStringLiteral("300"));
             EXPECT_EQ(control<QLineEdit>(d, 1188)->text(), QStringLiteral("stalled"));
             EXPECT_EQ(account().totalCash, cashBefore);
             // No limit request was entered in the broker's journal, which agrees with the
             // unchanged cash.
             EXPECT_TRUE(journal("AccountLimit").empty());
             // The request that timed out is no longer counted as awaited; one left behind would
             // still be waiting for its answer.
             EXPECT_EQ(app_.m_session.AwaitedCount(), 0u);
             d->done(QDialog::Rejected);
         }},
        {"closed", [&] { return !modal<QDialog>(); }, [] {}},
    };
    steps.insert(steps.end(), then.begin(), then.end());
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}

// TRADER works on its own account: one withdrawal is accepted and one refused, the broker's
// details are shown, and what belongs to an administrator is refused or does nothing.
TEST_F(AccountAdminEndToEnd, ATraderAsksForItsOwnWithdrawalAndSeesItsBroker) {
    start();
    double cashBefore = 0;
    bool ownRowDone = false;
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn() && app_.m_store.accountDataDone.load() == 1; },
         [&] {
             cashBefore = account().totalCash;
             runCommand(ID_WITHDRAWAL);
         }},
        {"command 32786 opens the withdrawal dialog", [&] { return modal<CClientWithdrawalRequestDlg>() != nullptr; },
         [&] {
             QDialog *d = modal<CClientWithdrawalRequestDlg>();
             EXPECT_TRUE(isTrader(control<QLabel>(d, 1179)->text()));
             // Buying power less the credit limit, which moves with the market.
             EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d\\d$"))
                             .match(control<QLineEdit>(d, 1186)->text())
                             .hasMatch());
             // The amount is typed as a positive number in the withdrawal field; the request
             // carries it as amount=-2500.00.
             control<QLineEdit>(d, 1187)->setText(QStringLiteral("2500"));
             control<QLineEdit>(d, 1188)->setText(QStringLiteral("rent"));
             control<QPushButton>(d, 1)->click();
         }},
        {"answered with 649 and the cash follows",
         [&] { return !modal<QDialog>() && boxShown(649) && account().totalCash == cashBefore - 2500; },
         [&] {
             EXPECT_TRUE(journalHas("AccountLimit", "account=TRADER kind=2 amount=-2500.00"));
             runCommand(ID_BROKER_INFO);
         }},
        {"command 40112 shows the broker", [&] { return modal<CAEInfoDlg>() != nullptr; },
         [&] {
             QDialog *d = modal<CAEInfoDlg>();
             const tagACCOUNTBLOCK a = account();
             // The labels run against the order of the fields: 1203 shows the first broker text
             // and 1202 the second.
             EXPECT_EQ(control<QLabel>(d, 1203)->text().toStdU16String(), platform::fieldView(a.brokerText1));
             EXPECT_EQ(control<QLabel>(d, 1202)->text().toStdU16String(), platform::fieldView(a.brokerText2));
             control<QPushButton>(d, 1)->click();
         }},
        {"closed", [&] { return !modal<QDialog>(); },
         [&] {
             boxes_.shown.clear();
             // Read again because the accepted withdrawal has lowered the cash; the refused one is
             // measured against this new amount.
             cashBefore = account().totalCash;
             runCommand(ID_WITHDRAWAL);
         }},
        {"the withdrawal dialog again", [&] { return modal<CClientWithdrawalRequestDlg>() != nullptr; },
         [&] {
             QDialog *d = modal<CClientWithdrawalRequestDlg>();
             control<QLineEdit>(d, 1187)->setText(QStringLiteral("5000000")); // more than the cash
             control<QPushButton>(d, 1)->click();
         }},
        {"refused by the broker for want of cash (651), the dialog open with what was typed",
         [&] {
             QDialog *d = modal<CClientWithdrawalRequestDlg>();
             // After a refusal the dialog stays and OK is enabled again, whereas an accepted
             // request closes it. Box 651 tells this apart from the moment before the click.
             return d && boxShown(651) && control<QPushButton>(d, 1)->isEnabled();
         },
         [&] {
             QDialog *d = modal<CClientWithdrawalRequestDlg>();
             EXPECT_EQ(control<QLineEdit>(d, 1187)->text(), QStringLiteral("5000000"));
             d->done(QDialog::Rejected);
         }},
        {"closed by the user", [&] { return !modal<QDialog>(); },
         [&] {
             // The refused withdrawal must have left the cash as it was.
             EXPECT_EQ(account().totalCash, cashBefore);
             // A credit limit is the administrator's: the broker refuses it (653), whoever sends it.
             app_.m_session.SetAccountLimit(u"", u"RMB", LIMIT_CREDIT, 1000.0);
         }},
        {"a credit limit of the trader's own is refused (653)", [&] { return boxShown(653); },
         [&] { frame_->OnCommand(ID_ACCOUNT_INFO); }},
        {"the own account's control-level row opens nothing", [&] { return window<CAccountInfoFrm>() != nullptr; },
         [&] {
             // Row 11 is the one that opens account control when ADMIN views a trader.
             balance().Grid()->SetFocusCell(11, 1);
             QTimer::singleShot(0, frame_, [&] {
                 // The flag is set only once the double click has been handled. Without it the
                 // next step could find no dialog simply because the queued call had not run yet.
                 balance().OnGridDblHit(); // a dialog would hold this call until it closed
                 ownRowDone = true;
             });
         }},
        {"no dialog", [&] { return ownRowDone && !modal<QDialog>(); }, [] {}},
    };
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}
