// The account information window end to end under offscreen: TRADER logs in to brokersim and
// opens the window with its menu command; the balance shows the demo account's cash and the
// position summary its two positions. From the summary pages an order sent from the order entry
// window is inactivated, activated and deleted, and Close Position closes a demo position whose
// trade then shows in both trade grids.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <mutex>

#include "Quorvex/shell/gui/LoginDlg.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/windows/account/AccountInfoDlg.h"
#include "Quorvex/windows/account/AccountInfoFrm.h"
#include "Quorvex/windows/account/AccountSummaryPages.h"
#include "Quorvex/windows/account/AccountSummaryViews.h"
#include "Quorvex/windows/account/CheckBankTransfer.h"
#include "Quorvex/windows/orders/ClosePositionDlg.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/orders/OrderFrm.h"
#include "Quorvex/windows/orders/OrderView.h"
#include "Quorvex/windows/TradingWindows.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using platform::ui::control;
using script_test::runScript;
using script_test::Step;

// Plays the whole program against a simulated broker and follows what the account windows show.
// Each test starts the program, registers the trading windows and hands runScript a list of steps,
// each with a name, a condition to wait for and an action to run once it holds. An empty string
// from runScript means that the script got through. The helpers look windows up afresh at each
// call, because windows appear while the script runs, and those that return null until then can
// serve as conditions.
class AccountInfoEndToEnd : public script_test::ProgramEndToEnd {
protected:
    // Takes the last frame of the type in the list, or null when there is none.
    template <class Frame> Frame *lastFrame() {
        const QList<Frame *> found = frames<Frame>();
        return found.isEmpty() ? nullptr : found.back();
    }
    CAccountInfoFrm *window() { return lastFrame<CAccountInfoFrm>(); }
    double totalCash() {
        return withStore([](CTradingDataStore &s) { return s.account.totalCash; });
    }
    // Row 0 holds the headings, so reading starts at 1. The codes are sorted so that a comparison
    // does not depend on the order of the rows. The window must already be open.
    QStringList summaryCodes() {
        QStringList codes;
        const CGridCtrl &grid = *window()->PositionView()->Grid();
        for (int row = 1; row < grid.GetRowCount(); ++row)
            codes << grid.GetItemText(row, 0);
        codes.sort();
        return codes;
    }
    // Null while no order entry window is open, which lets a step wait for it.
    COrderView *orderView() {
        COrderFrm *frame = lastFrame<COrderFrm>();
        return frame ? frame->View() : nullptr;
    }
    CAccountSummaryPageView *pages() { return window() ? window()->PagesView() : nullptr; }
    // Goes through pages() without a check, so it may be used only after a step has seen the
    // account window open.
    CSummaryOrderTopDlg *orderPage() { return pages()->OrderPage()->Top(); }
    // The grid row whose column `col` reads `text`; 0 when none does.
    static int rowOf(const CGridCtrl &grid, int col, const QString &text) {
        // Starting below the heading row is what leaves 0 free to mean "not found".
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (grid.GetItemText(row, col) == text)
                return row;
        return 0;
    }
    // Counts the rows with this code in column 0; each comparison adds 0 or 1.
    static int rowsWith(const CGridCtrl &grid, const QString &code) {
        int count = 0;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            count += grid.GetItemText(row, 0) == code;
        return count;
    }
    // The working order at `price` on the order page, its status cell; empty when it is not shown.
    QString statusAt(const QString &price) {
        // The price is compared as text, so it must be written with two decimals, as the tests do.
        // An empty result means the order is not on the page, which the steps use both to wait for
        // it and to see it go.
        const CGridCtrl &grid = *orderPage()->Grid();
        const int row = rowOf(grid, 4, price);
        return row ? grid.GetItemText(row, 7) : QString();
    }
    // Clicks a button of the order page with the focus on the order at `price`.
    void pressOnOrder(const QString &price, uint32_t button) {
        CGridCtrl &grid = *orderPage()->Grid();
        const int row = rowOf(grid, 4, price);
        // A failed ASSERT here leaves only this helper, not the test; the script's next condition
        // then fails to come true.
        ASSERT_GT(row, 0);
        // Both the focus and the selection are moved to the order, and the buttons are then
        // brought up to date explicitly, because click() does nothing on a disabled button.
        grid.SetFocusCell(row, 0);
        grid.SetSelectedRange(row, 0, row, 0);
        orderPage()->UpdateButtonStates();
        auto *pressed = control<QPushButton>(orderPage(), button);
        ASSERT_TRUE(pressed && pressed->isEnabled()) << button;
        pressed->click();
    }
};

} // namespace

TEST_F(AccountInfoEndToEnd, MenuCommandShowsTheAccountsFiguresAndPositions) {
    // An ASSERT that fails inside StartProgram returns only from that function. The wrapper ends
    // the test as well, so no script runs on a program that did not start.
    ASSERT_NO_FATAL_FAILURE(StartProgram("account-info.ini"));
    // The window types need their factories before any menu command can open them.
    RegisterTradingWindows(app_.m_windowManager);
    // Being logged in is not enough for the second step: the cash arrives with the account's data,
    // so the step also waits for it to be above zero.
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in with the account's cash", [&] { return loggedIn() && totalCash() > 0; },
         [&] { frame_->OnCommand(ID_ACCOUNT_INFO); }},
        {"command 32785 opens the window", [&] { return window() != nullptr; }, [] {}},
        {"the position summary shows both positions",
         [&] {
             return summaryCodes() == QStringList({QStringLiteral("CU2503"), QStringLiteral("SR2505")});
         },
         [] {}},
    };
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
    // Stops here if the script broke off early, as the next line uses the window without checking
    // it.
    ASSERT_NE(window(), nullptr);
    // The cell is compared with the store's own figure put through the same formatting, so the
    // test does not depend on a fixed amount.
    EXPECT_EQ(window()->BalanceView()->Grid()->GetItemText(8, 1), QString::fromStdU16String(FormatMoney(totalCash())));
}

TEST_F(AccountInfoEndToEnd, SummaryPagesInactivateActivateDeleteAndClosePosition) {
    ASSERT_NO_FATAL_FAILURE(StartProgram("account-pages.ini"));
    RegisterTradingWindows(app_.m_windowManager);
    // These settings are zero before the order is sent, because the script has no step for
    // answering a confirmation and the order's price is 3000 away from the market.
    app_.m_generalSettings.confirmText = 0;
    app_.m_generalSettings.confirmSound = 0;
    app_.m_generalSettings.maxPriceDeviation = 0;
    // price and tradesShown carry values from one step to later ones. The steps capture them by
    // reference, so they must live until runScript returns.
    QString price;
    int tradesShown = 0;
    const QString inactive = QString::fromStdU16String(LoadResString(789));
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn() && ask(u"CU2505") > 0 && netPosition(u"SR2505") == -3; },
         [&] { frame_->OnCommand(ID_ACCOUNT_INFO); }},
        {"command 32785 opens the window on the order page",
         [&] { return pages() && pages()->Tabs()->currentIndex() == 0; }, [&] { frame_->OnCommand(ID_ORDER_ENTRY); }},
        {"the order entry window opens", [&] { return orderView() != nullptr; },
         [&] {
             // The cast drops the fraction: an ask of 75010.50 gives 72010, written as "72010.00".
             // So far below the ask the order stays working, which the Inactivate, Activate and
             // Delete steps need.
             const double low = static_cast<double>(static_cast<int64_t>(ask(u"CU2505") - 3000));
             price = QString::asprintf("%0.2f", low);
             control<QLineEdit>(orderView(), 1066)->setText("CU2505");
             // Setting the text from code does not emit the signals that follow a user's typing,
             // so the product is also passed to the view directly.
             orderView()->SetProductCode(u"CU2505");
             control<QLineEdit>(orderView(), 1067)->setText(price);
             control<QLineEdit>(orderView(), 1068)->setText("1");
             control<QPushButton>(orderView(), 1042)->click();
         }},
        {"the resting order shows on the order page", [&] { return !statusAt(price).isEmpty(); },
         [&] { pressOnOrder(price, 1051); }},
        {"Inactivate leaves it inactive", [&] { return statusAt(price) == inactive; },
         [&] { pressOnOrder(price, 1050); }},
        {"Activate makes it work again", [&] { return !statusAt(price).isEmpty() && statusAt(price) != inactive; },
         [&] { pressOnOrder(price, 1111); }},
        {"Delete takes it off the page", [&] { return statusAt(price).isEmpty(); },
         [&] {
             pages()->Tabs()->setCurrentIndex(1);
             // Counted before the position is closed, so that the last step can tell a new trade
             // from rows that were already there.
             tradesShown = rowsWith(*pages()->ClearTradePage()->Grid(), "SR2505");
             CGridCtrl &grid = *pages()->PositionPage()->Grid();
             // The position page has the code in column 1, not in column 0 as the other grids read
             // here.
             grid.SetFocusCell(rowOf(grid, 1, "SR2505"), 1);
             // Close Position opens a modal dialog: queued, so the script goes on inside it.
             QTimer::singleShot(0, pages()->PositionPage(),
                                [this] { control<QPushButton>(pages()->PositionPage(), 1109)->click(); });
         }},
        {"Close Position opens the dialog on SR2505", [&] { return modal<CClosePositionDlg>() != nullptr; },
         [&] {
             auto *dialog = modal<CClosePositionDlg>();
             EXPECT_EQ(control<QLineEdit>(dialog, 1114)->text(), "SR2505");
             // The net position is -3, a short one, while the dialog shows the quantity to close
             // as a plain 3.
             EXPECT_EQ(control<QLineEdit>(dialog, 1116)->text(), "3");
             // Closing a short position means buying, so a price 50 above the ask lets the order
             // trade at once and not rest.
             control<QLineEdit>(dialog, 1115)->setText(QString::asprintf("%0.2f", ask(u"SR2505") + 50));
             control<QPushButton>(dialog, 1042)->click();
         }},
        {"the position is closed", [&] { return netPosition(u"SR2505") == 0; }, nullptr},
        {"the trade shows in both trade grids",
         [&] {
             // Both grids must have grown past the count taken earlier. They are filled separately
             // from the position, so this is a step of its own after the position reaches zero.
             return rowsWith(*pages()->ClearTradePage()->Grid(), "SR2505") > tradesShown &&
                    rowsWith(*pages()->OrderPage()->Bottom()->Grid(), "SR2505") > tradesShown;
         },
         nullptr},
    };
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}

TEST_F(AccountInfoEndToEnd, DialogAfterLoginShowsTheHolderAndItsBoxHidesItAtTheNextLogin) {
    ASSERT_NO_FATAL_FAILURE(StartProgram("account-dialog.ini"));
    RegisterTradingWindows(app_.m_windowManager);
    // Installed before the dialog is asked for, so that the manager returns the real account
    // dialog; it stays hidden until a login.
    InstallWindowDialogs(frame_->Dialogs(), app_);
    auto *dialog = dynamic_cast<CAccountInfoDlg *>(app_.m_windowManager.AccountInfoDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    auto label = [&](uint32_t id) { return control<QLabel>(dialog, id)->text(); };
    // The first login waits for the dialog to be visible, the second waits for the login alone and
    // then checks that the dialog stayed hidden. Between them the script logs out and waits until
    // the login command is enabled again.
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in, the dialog shows the account holder", [&] { return loggedIn() && dialog->isVisible(); },
         [&] {
             // The whole account block is copied in one go, so both labels are compared with data
             // from the same moment.
             const tagACCOUNTBLOCK account = withStore([](CTradingDataStore &s) { return s.account; });
             EXPECT_EQ(label(1194), QStringLiteral("TRADER@") + QString::fromStdU16String(std::u16string(
                                                                    platform::fieldView(account.organisation))));
             // Without this check, a label and a name that were both empty would pass the
             // comparison below.
             EXPECT_FALSE(label(1195).isEmpty());
             EXPECT_EQ(label(1195), QString::fromStdU16String(std::u16string(platform::fieldView(account.name))));
             // Ticking the box and then pressing the button stores the choice and hides the
             // dialog. The setting is checked before logging out, since the second login depends
             // on it.
             control<QCheckBox>(dialog, 1047)->setChecked(true);
             control<QPushButton>(dialog, 3)->click();
             EXPECT_FALSE(dialog->isVisible());
             EXPECT_EQ(app_.m_generalSettings.hideUserInfoAtLogin, 1);
             frame_->OnCommand(ID_FILE_LOGOUT);
         }},
        {"logged out, the login command is enabled", [&] { return frame_->IsCommandEnabled(ID_FILE_LOGIN); },
         [&] {
             // The login dialog is modal: queued, so the script goes on inside it.
             QTimer::singleShot(0, frame_, [this] { frame_->OnCommand(ID_FILE_LOGIN); });
         }},
        {"the login dialog opens again", [&] { return !storeLoggedIn() && login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in again without the dialog", [&] { return loggedIn(); }, [&] { EXPECT_FALSE(dialog->isVisible()); }},
    };
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}

TEST_F(AccountInfoEndToEnd, BankTransferShowsInTheCheckWindowAndAQueryErrorGivesTheControlsBack) {
    ASSERT_NO_FATAL_FAILURE(StartProgram("bank-check.ini"));
    RegisterTradingWindows(app_.m_windowManager);
    // Kept outside the steps because the cash is read before the transfer and compared in the step
    // after it.
    double cashBefore = 0;
    // Null until the check window exists. The two lambdas below use the view unchecked, so they
    // belong only in steps that follow its opening.
    auto view = [&]() -> CCheckBankTransferView * {
        CCheckBankTransferFrm *frame = lastFrame<CCheckBankTransferFrm>();
        return frame ? frame->View() : nullptr;
    };
    auto enabled = [&] { return control<QPushButton>(view(), 1)->isEnabled(); };
    auto rowCount = [&] { return view()->Grid()->GetRowCount(); };
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn() && totalCash() > 0; },
         [&] {
             cashBefore = totalCash();
             // The 1 says only that the request was taken. The money itself is seen later, when
             // the store's cash has risen by exactly 500.
             EXPECT_EQ(app_.m_session.BankTransfer(u"ICBX", u"demo1234", u"", 500.0), 1);
         }},
        {"the transfer raises the cash", [&] { return totalCash() == cashBefore + 500.0; },
         [&] { frame_->OnCommand(ID_BANK_TRANSFER_CHECK); }},
        {"command 40110 opens the check window", [&] { return view() != nullptr; },
         [&] {
             // brokersim dates a transfer by its own clock (China time), which is a day ahead of
             // this machine's local date for part of the day: the query spans a day either side.
             const QDate today = QDate::currentDate();
             control<QDateTimeEdit>(view(), CCheckBankTransferView::IDC_FIRST_DATE)->setDate(today.addDays(-1));
             control<QDateTimeEdit>(view(), CCheckBankTransferView::IDC_LAST_DATE)->setDate(today.addDays(1));
             control<QPushButton>(view(), 1)->click();
             // The button goes grey within the click, before any answer, so finding it enabled
             // again later means that the query has ended.
             EXPECT_FALSE(enabled());
         }},
        {"today's transfer shows and the button is back", [&] { return enabled() && rowCount() == 2; },
         [&] {
             // Two rows are the heading and a single transfer, so the transfer is in row 1.
             EXPECT_EQ(view()->Grid()->GetItemText(1, 1), QStringLiteral("ICBX"));
             EXPECT_EQ(view()->Grid()->GetItemText(1, 5), QStringLiteral("500.00"));
             // The fault is set before the second query so that this one fails. The ASSERT leaves
             // just this action if the broker does not accept it.
             ASSERT_TRUE(broker_->setFault("fail-step", "0x8416"));
             control<QPushButton>(view(), 1)->click();
             // Checked again because the next step takes an enabled button as the sign that the
             // failed query is over. One remaining row is the heading, so the transfer shown
             // before has been cleared.
             EXPECT_FALSE(enabled());
         }},
        {"the failed query empties the rows and gives the controls back", [&] { return enabled() && rowCount() == 1; },
         nullptr},
    };
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}
