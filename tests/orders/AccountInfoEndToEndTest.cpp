// The account information window end to end under offscreen: TRADER logs in to brokersim and
// opens the window with its menu command; the balance shows the demo account's cash and the
// position summary its two positions.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <mutex>

#include "Quorvex/shell/LoginDlg.h"
#include "Quorvex/shell/MainFrameIds.h"
#include "Quorvex/windows/AccountInfoFrm.h"
#include "Quorvex/windows/AccountSummaryViews.h"
#include "Quorvex/windows/GridCtrl.h"
#include "Quorvex/windows/TradingWindows.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using platform::ui::control;
using script_test::runScript;
using script_test::Step;

class AccountInfoEndToEnd : public script_test::ProgramEndToEnd {
protected:
    CAccountInfoFrm *window() {
        const auto frames = frame_->findChildren<CAccountInfoFrm *>();
        return frames.isEmpty() ? nullptr : frames.back();
    }
    double totalCash() {
        std::lock_guard<std::recursive_mutex> lock(app_.m_store.StoreLock());
        return app_.m_store.account.totalCash;
    }
    QStringList summaryCodes() {
        QStringList codes;
        const CGridCtrl &grid = *window()->PositionView()->Grid();
        for (int row = 1; row < grid.GetRowCount(); ++row)
            codes << grid.GetItemText(row, 0);
        codes.sort();
        return codes;
    }
};

} // namespace

TEST_F(AccountInfoEndToEnd, MenuCommandShowsTheAccountsFiguresAndPositions) {
    ASSERT_NO_FATAL_FAILURE(StartProgram("account-info.ini"));
    RegisterTradingWindows(app_.m_windowManager);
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
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->BalanceView()->Grid()->GetItemText(8, 1), QString::fromStdU16String(FormatMoney(totalCash())));
}
