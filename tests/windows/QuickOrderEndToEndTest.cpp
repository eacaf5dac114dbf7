// The quick order window end to end under offscreen: the program's application object, main
// frame and trading windows against brokersim, tried as a new user would. TRADER logs in, command
// 32779 opens the window, the product comes from its product box through "..." and the code tree,
// the hit buttons start from the best ask once A1 is chosen and a Hit Buy well above it fills, a
// Join Sell far above the bid rests, and with the hot keys on F1 buys at the best bid and F10 (the main frame's hot
// key) sends exactly one sell, all seen in the data store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <mutex>

#include "Quorvex/shell/gui/LoginDlg.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "Quorvex/windows/orders/QuickOrderFrm.h"
#include "Quorvex/windows/TradingWindows.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using platform::ui::control;
using script_test::runScript;
using script_test::Step;

constexpr char16_t kCode[] = u"CU2503";

class QuickOrderEndToEnd : public script_test::ProgramEndToEnd {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartProgram("quick-order.ini", {}, {}, 200, TradingWindowStartHooks()));
        // The confirmation dialog of each order has tests of its own.
        app_.m_generalSettings.confirmText = 0;
        app_.m_generalSettings.confirmSound = 0;
    }

    CQuickOrderFrm *quickOrder() {
        CWindowManager &windows = app_.m_windowManager;
        for (uint32_t n = 0; n < windows.OpenWindowCount(); ++n)
            if (windows.OpenWindow(n).type == WT_QUICKORDER)
                return dynamic_cast<CQuickOrderFrm *>(windows.OpenWindow(n).frame);
        return nullptr;
    }
    CQuickOrderView *view() { return quickOrder()->View(); }
    QString caption(uint32_t id) { return control<QPushButton>(view(), id)->text(); }

    struct Book {
        bool held = false;
        double bid = 0;
        double fifthAsk = 0;
    };
    Book book() {
        std::lock_guard<std::recursive_mutex> lock(app_.m_store.StoreLock());
        for (const auto &b : app_.m_store.depthBooks)
            if (platform::fieldView(b->code) == kCode && b->bidCount >= 1 && b->askCount >= 5)
                return {true, b->bidPrice[0], b->askPrice[4]};
        return {};
    }
    // Working orders of the product with this quantity on a side.
    int working(int side, uint32_t quantity) {
        std::lock_guard<std::recursive_mutex> lock(app_.m_store.StoreLock());
        int n = 0;
        for (const auto &o : app_.m_store.orders)
            if (platform::fieldView(o->code) == kCode &&
                (side == 1 ? o->buyOutstanding : o->sellOutstanding) == quantity)
                ++n;
        return n;
    }
    // Trades of the product of this quantity on a side.
    int traded(int side, int32_t quantity) {
        std::lock_guard<std::recursive_mutex> lock(app_.m_store.StoreLock());
        int n = 0;
        for (const auto &t : app_.m_store.trades)
            if (platform::fieldView(t->code) == kCode && (side == 1 ? t->buyQty : t->sellQty) == quantity)
                ++n;
        return n;
    }
    // An order the broker took: working, or already filled.
    int seen(int side, uint32_t quantity) {
        return working(side, quantity) + traded(side, static_cast<int32_t>(quantity));
    }
    bool bestHeld() {
        std::lock_guard<std::recursive_mutex> lock(app_.m_store.StoreLock());
        for (const auto &b : app_.m_store.depthBooks)
            if (platform::fieldView(b->code) == kCode && b->bidCount >= 1 && b->askCount >= 1)
                return true;
        return false;
    }
    void setLots(int lots) { control<QLineEdit>(view(), 1121)->setText(QString::number(lots)); }
    QLineEdit *lotsEdit() { return control<QLineEdit>(view(), 1121); }
};

TEST_F(QuickOrderEndToEnd, PickAProductThenHitJoinAndFunctionKeys) {
    CLoginDlg &login = host_->LoginDialog();
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login.IsOpen(); },
         [&] {
             QDialog *w = login.Window();
             control<QLineEdit>(w, CLoginDlg::IDC_ADDRESS)->setText(QString::fromStdString(broker_->address()));
             control<QLineEdit>(w, CLoginDlg::IDC_USER)->setText(QStringLiteral("TRADER"));
             control<QLineEdit>(w, CLoginDlg::IDC_PASSWORD)->setText(QStringLiteral("demo1234"));
             control<QPushButton>(w, CLoginDlg::IDC_LOGIN)->click();
         }},
        {"logged in with a book of the product", [&] { return storeLoggedIn() && !login.IsOpen() && bestHeld(); },
         [&] { QTimer::singleShot(0, frame_, [this] { frame_->OnCommand(ID_QUICK_ORDER); }); }},
        {"command 32779 opens the quick order window", [&] { return quickOrder() != nullptr; },
         [&] {
             EXPECT_EQ(quickOrder()->size(), QSize(320, 250));
             EXPECT_FALSE(control<QPushButton>(view(), 1128)->isEnabled()) << "no product yet";
             QTimer::singleShot(0, quickOrder(), [this] { quickOrder()->OnHitCaptionButton(2, 1); });
         }},
        {"its product box opens", [&] { return modal<CInputProductDlg>() != nullptr; },
         [&] {
             auto *box = modal<CInputProductDlg>();
             QTimer::singleShot(0, box, [box] { control<QPushButton>(box, 1049)->click(); });
         }},
        {"\"...\" opens the code tree", [&] { return modal<CSelCode>() != nullptr; },
         [&] {
             QTreeWidget *tree = modal<CSelCode>()->Tree();
             const auto found = tree->findItems(QString::fromUtf16(kCode), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(found.size(), 1);
             EXPECT_EQ(found.front()->parent()->text(0), "Futures");
             EXPECT_EQ(found.front()->parent()->parent()->text(0), "Metals-CU");
             EXPECT_FALSE(tree->findItems("IF2503-2505", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
             tree->setCurrentItem(found.front());
             control<QPushButton>(modal<CSelCode>(), 1)->click();
         }},
        {"the tree's code is in the box",
         [&] {
             auto *box = modal<CInputProductDlg>();
             return box && control<QLineEdit>(box, 1112)->text() == QString::fromUtf16(kCode);
         },
         [&] { control<QPushButton>(modal<CInputProductDlg>(), 1)->click(); }},
        {"the window shows the product and its prices",
         [&] { return quickOrder()->GetProductCode() == kCode && caption(1128).contains('\n'); },
         [&] {
             EXPECT_EQ(quickOrder()->GetProductCode(), kCode);
             EXPECT_TRUE(quickOrder()->windowTitle().endsWith(QString::fromUtf16(kCode)));
             QTimer::singleShot(0, view(), [this] { control<QPushButton>(view(), 1192)->click(); });
         }},
        {"the hit level chooser opens", [&] { return modal<CHitJoinSelectDlg>() != nullptr; },
         [&] {
             control<QRadioButton>(modal<CHitJoinSelectDlg>(), 1103)->click(); // A1
             control<QPushButton>(modal<CHitJoinSelectDlg>(), 1)->click();
         }},
        {"both hit buttons start from the best ask", [&] { return control<QPushButton>(view(), 1192)->text() == "A1"; },
         [&] {
             const double base = view()->Bases().hitBuy;
             EXPECT_EQ(view()->Bases().hitSell, base);
             EXPECT_TRUE(caption(1128).contains(QString::asprintf("%0.2f", base))) << caption(1128).toStdString();
             EXPECT_TRUE(caption(1109).contains(QString::asprintf("%0.2f", base))) << caption(1109).toStdString();
             // Far above the ask, so the buy meets the book whatever it did meanwhile.
             setLots(2);
             control<QLineEdit>(view(), 1124)->setText("500");
             control<QPushButton>(view(), 1128)->click();
         }},
        {"Hit Buy fills", [&] { return traded(1, 2) == 1; },
         [&] {
             // Far above the bid: the sell waits.
             setLots(3);
             control<QLineEdit>(view(), 1130)->setText("3000");
             control<QPushButton>(view(), 1107)->click();
         }},
        {"Join Sell rests", [&] { return working(0, 3) == 1; },
         [&] {
             EXPECT_EQ(traded(0, 3), 0);
             control<QCheckBox>(view(), 1048)->click(); // hot keys on
             app_.m_windowManager.MdiArea()->setActiveSubWindow(quickOrder());
             frame_->activateWindow();
             lotsEdit()->setFocus();
             setLots(4);
             QTest::keyClick(lotsEdit(), Qt::Key_F1);
         }},
        {"F1 buys at the best bid", [&] { return seen(1, 4) == 1; }, nullptr},
        {"the book holds five asks", [&] { return book().held; },
         [&] {
             setLots(5);
             QTest::keyClick(lotsEdit(), Qt::Key_F10);
             // A marker behind it: every order of the F10 press is in before this one.
             setLots(6);
             QTest::keyClick(lotsEdit(), Qt::Key_F6);
         }},
        {"F10 sends one order", [&] { return seen(0, 6) == 1; }, [&] { EXPECT_EQ(seen(0, 5), 1); }},
    };
    const std::string stuck = runScript(std::move(steps), abandonModals);
    EXPECT_EQ(stuck, "");
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text.toStdString();
}

} // namespace
