// The market price window end to end under offscreen: the program's application object, main
// frame and trading windows against brokersim on a loopback address of its own, tried as a new
// user would. TRADER opens command 32809, drags a group into list 1, watches the quotes fill and
// move the rows, renames the list, adds a code through "Insert Price", opens an order window for
// a row with "Enter Order", closes and reopens the window, and gets the lists back from a saved
// desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <mutex>

#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/market/MarketPriceFrm.h"
#include "Quorvex/windows/market/MarketPriceGrpView.h"
#include "Quorvex/windows/market/MarketPriceProductView.h"
#include "Quorvex/windows/orders/OrderFrm.h"
#include "Quorvex/windows/orders/OrderView.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "Quorvex/windows/market/RenamePriceListDlg.h"
#include "Quorvex/windows/TradingWindows.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using platform::ui::control;
using script_test::runScript;
using script_test::Step;

constexpr char kGroup[] = "Metals-CU";
constexpr size_t kLast = 8; // the "Last" column entry

// The helpers look the window up again at each call, because the script closes it and opens new
// ones. products() and grid() use market() without a null check, so a step may call them only once
// its condition has seen market() return a window.
class MarketPriceEndToEnd : public script_test::ProgramEndToEnd {
protected:
    void SetUp() override {
        // A fatal failure inside StartProgram would return from that function alone. The wrapper
        // makes SetUp stop as well, so the test body does not run against a program that did not
        // start.
        ASSERT_NO_FATAL_FAILURE(StartProgram("market-price.ini", {}, {}, 200, TradingWindowStartHooks()));
    }

    CMarketPriceFrm *market() {
        const auto open = frames<CMarketPriceFrm>();
        return open.isEmpty() ? nullptr : open.back();
    }
    CMarketPriceProductView *products() { return market()->ProductView(); }
    CGridCtrl *grid() { return products()->Grid(); }
    // Rename and Insert open modal boxes that a later step has to fill in. Queued on the event
    // loop, the command runs after the step that asked for it has returned, so the script is free
    // to go on to the box.
    static void later(std::function<void()> call) { QTimer::singleShot(0, std::move(call)); }

    // The market whose tree holds the group, chosen as the user would.
    QTreeWidgetItem *chooseGroup() {
        // Picking a market changes what the tree shows, so the search has to go through the combo
        // box. findItems without the recursive flag looks at top-level items, which is where
        // groups sit. On success the matching market stays selected, so the returned item belongs
        // to the tree on screen.
        CMarketPriceGrpView *groups = market()->GroupView();
        for (int m = 0; m < groups->Markets()->count(); ++m) {
            groups->Markets()->setCurrentIndex(m);
            const auto found = groups->Tree()->findItems(kGroup, Qt::MatchExactly);
            if (!found.isEmpty())
                return found.front();
        }
        return nullptr;
    }
    QString lastOf(int row) { return grid()->GetItemText(row, products()->Columns()[kLast].position); }
    // Row 0 is the caption, so data starts at row 1. A price of "0.00" counts as not quoted yet.
    // The row count check at the end keeps an empty list from passing because the loop found
    // nothing to reject.
    bool rowsQuoted() {
        for (int row = 1; row < grid()->GetRowCount(); ++row)
            if (lastOf(row).isEmpty() || lastOf(row) == QStringLiteral("0.00"))
                return false;
        return grid()->GetRowCount() > 1;
    }
    QStringList codes() {
        QStringList shown;
        for (int row = 1; row < grid()->GetRowCount(); ++row)
            shown.push_back(grid()->GetItemText(row, 0));
        return shown;
    }
};

TEST_F(MarketPriceEndToEnd, ListsFilledByDragAndInsertLiveThroughReopenAndDesktop) {
    QStringList firstLasts;
    QStringList listed;
    // A step is a name, a condition and an action. The lambdas capture firstLasts and listed by
    // reference to hand values from one step to a later one, which works because runScript is
    // called before these locals go out of scope.
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
        {"logged in", [&] { return loggedIn(); }, [&] { frame_->OnCommand(ID_MARKET_PRICE); }},
        {"command 32809 opens the market price window", [&] { return market() != nullptr; },
         [&] {
             EXPECT_EQ(products()->Tabs()->count(), 10);
             EXPECT_EQ(grid()->GetRowCount(), 1) << "a new desktop's lists are empty";
             // The tab is switched before the drag because a drop goes into the list on show. List
             // 0 stays empty, and the later checks all look at index 1.
             products()->Tabs()->setCurrentIndex(1);
             QTreeWidgetItem *group = chooseGroup();
             ASSERT_NE(group, nullptr);
             // A failed ASSERT in a step returns from its lambda and not from the test body, so
             // the rest of this action is skipped while the script itself still decides what comes
             // next.
             ASSERT_TRUE(market()->GroupView()->BeginDrag(group));
             market()->GroupView()->EndDrag(products()->mapToGlobal(products()->rect().center()));
             EXPECT_EQ(products()->CurrentList(), 1u);
             EXPECT_GT(grid()->GetRowCount(), 1);
         }},
        {"quotes fill the rows", [&] { return rowsQuoted(); },
         [&] {
             // The price of grid row n lands at index n - 1, the same offset the next step uses
             // when it compares.
             for (int row = 1; row < grid()->GetRowCount(); ++row)
                 firstLasts.push_back(lastOf(row));
         }},
        {"the prices move",
         [&] {
             // One changed row is enough. value() gives an empty string for an index past the end
             // instead of failing, so a row without a remembered price would count as moved.
             for (int row = 1; row < grid()->GetRowCount(); ++row)
                 if (lastOf(row) != firstLasts.value(row - 1))
                     return true;
             return false;
         },
         [&] { later([&] { products()->OnCommand(ID_MP_RENAME); }); }},
        {"the rename box opens", [&] { return modal<CRenamePriceListDlg>() != nullptr; },
         [&] {
             auto *box = modal<CRenamePriceListDlg>();
             control<QLineEdit>(box, 1112)->setText(QStringLiteral("Copper"));
             control<QPushButton>(box, 1)->click();
         }},
        {"the tab and the title show the name",
         [&] { return products()->Tabs()->tabText(1) == QStringLiteral("Copper"); },
         [&] { later([&] { products()->OnCommand(ID_MP_INSERT); }); }},
        {"Insert Price opens the product box", [&] { return modal<CInputProductDlg>() != nullptr; },
         [&] {
             EXPECT_TRUE(market()->windowTitle().endsWith(QStringLiteral(" - Copper")))
                 << market()->windowTitle().toStdString();
             auto *box = modal<CInputProductDlg>();
             // The code is typed in lower case with blanks around it, and the next step waits for
             // "IF2503". That covers the trimming and upper-casing between the box and the list;
             // lists compare codes by exact case.
             control<QLineEdit>(box, 1112)->setText(QStringLiteral(" if2503 "));
             control<QPushButton>(box, 1)->click();
         }},
        {"the code joins the list", [&] { return codes().contains(QStringLiteral("IF2503")); },
         [&] {
             // The snapshot is taken after the insert, so it holds the dragged group and the added
             // code in row order. Its first entry is grid row 1, the row focused next, which is
             // why the order window is compared with listed.front().
             listed = codes();
             grid()->SetFocusCell(1, 0);
             products()->OnCommand(ID_MP_ORDER);
         }},
        {"Enter Order opens an order window with the row's product", [&] { return !frames<COrderFrm>().isEmpty(); },
         [&] {
             EXPECT_EQ(QString::fromStdU16String(frames<COrderFrm>().back()->View()->m_formProductCode),
                       listed.front());
             market()->close();
         }},
        {"the window closes", [&] { return market() == nullptr; }, [&] { frame_->OnCommand(ID_MARKET_PRICE); }},
        {"reopened, it shows the same lists", [&] { return market() != nullptr; },
         [&] {
             EXPECT_EQ(products()->Tabs()->tabText(1), QStringLiteral("Copper"));
             // codes() reads the grid, and the grid shows one list at a time. Without selecting
             // list 1 first, the comparison could be made against another list.
             products()->SelectList(1);
             EXPECT_EQ(codes(), listed);
             ASSERT_EQ(app_.m_windowManager.SaveDesktopToDefault(), 1);
             // The store's lists change after the save; the desktop brings back the saved ones.
             products()->OnCommand(ID_MP_CLEAR);
             // The open windows are closed before the load, so that the window the next step waits
             // for is one the saved desktop brought back.
             app_.m_windowManager.CloseAllWindows();
             ASSERT_EQ(app_.m_windowManager.LoadDesktop({}), 1);
         }},
        {"the saved desktop brings the window back", [&] { return market() != nullptr; },
         [&] {
             EXPECT_EQ(products()->Tabs()->tabText(1), QStringLiteral("Copper"));
             products()->SelectList(1);
             EXPECT_EQ(codes(), listed);
         }},
    };
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
    // The streamed message is evaluated only when the check fails, that is when shown has an
    // entry, so front() is not reached on an empty container.
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text.toStdString();
}

} // namespace
