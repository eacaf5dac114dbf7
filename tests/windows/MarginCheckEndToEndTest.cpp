// The margin-check window end to end under offscreen, as an administrator meets it: ADMIN logs
// in against brokersim (on a loopback address of its own), opens the window with command 32835,
// opens the groups, sees the clients' figures with the client in margin call and its group in
// red, views that client's account by a double click and returns with the release button; the
// broker then lifts the margin call and both turn back.
#include <gtest/gtest.h>

#include <QColor>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidgetItem>

#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/TreeCtrlEx.h"
#include "Quorvex/windows/account/AccountInfoFrm.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/admin/MarginCheckFrm.h"
#include "Quorvex/windows/admin/MarginCheckViews.h"
#include "Quorvex/windows/TradingWindows.h"
#include "platform/core/Utf16.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using script_test::runScript;
using script_test::Step;

// COLORREF keeps red in the lowest byte, so this is red and not blue.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;

// Looks windows, tree nodes and rows up afresh on each call, because they appear and are refilled
// while the script runs; a kept pointer or row number could go stale between steps.
class MarginCheckEndToEnd : public script_test::ProgramEndToEnd {
protected:
    void start() {
        ASSERT_NO_FATAL_FAILURE(StartProgram("margin-check.ini"));
        // Done before the first command, so that the window manager knows the trading windows when
        // the script asks for them.
        RegisterTradingWindows(app_.m_windowManager);
        InstallWindowDialogs(frame_->Dialogs(), app_);
    }
    // Returns the first open window of the given type, or null while there is none, which lets a
    // step's condition ask whether it has opened yet.
    template <class Frame> Frame *frame() {
        for (QMdiSubWindow *w : frame_->findChildren<QMdiSubWindow *>())
            if (auto *f = dynamic_cast<Frame *>(w))
                return f;
        return nullptr;
    }
    CMarginCheckFrm *window() { return frame<CMarginCheckFrm>(); }
    CTreeCtrlEx &tree() { return *window()->DirView()->Tree(); }
    CMarginCheckUserView &users() { return *window()->UserView(); }
    QTreeWidgetItem *node(const std::u16string &group) {
        // The wildcard with the recursive flag lists the nodes of every level. The match is then
        // made on the group code kept with the node, not on the text shown.
        QList<QTreeWidgetItem *> all = tree().findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
        for (QTreeWidgetItem *item : all)
            if (CMarginCheckDirView::GroupOf(item) == group)
                return item;
        return nullptr;
    }
    COLORREF nodeColour(const std::u16string &group) {
        QTreeWidgetItem *item = node(group);
        const Color_Font *record = item ? tree().ItemRecord(item) : nullptr;
        // A missing node or record gives CLR_DEFAULT, which equals neither red nor green, so a
        // condition waiting for a colour stays false until the node has one.
        return record ? record->colour : CLR_DEFAULT;
    }
    int rowOf(const QString &user) {
        CGridCtrl &grid = *users().Grid();
        // Starts below the captions in row 0 and compares column 1, which holds the user; -1 means
        // that the user is not listed.
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (grid.GetItemText(row, 1) == user)
                return row;
        return -1;
    }
    bool rowRed(const QString &user) {
        QColor back, fore;
        // Column 5 stands for the whole row, and its text colour is what is tested, not its
        // background.
        users().Grid()->CellColours(rowOf(user), 5, back, fore);
        return fore == QColor(255, 0, 0);
    }
    std::u16string currentAccount() {
        std::lock_guard<std::recursive_mutex> guard(app_.m_store.StoreLock());
        // The view points into the store, so the text is copied while the lock is held; the caller
        // gets its own string.
        return std::u16string(platform::fieldView(app_.m_store.currentAccount));
    }
    bool figuresShown() {
        const int row = rowOf(QStringLiteral("C1001"));
        // A single space in column 9 counts as not yet filled: the row can be listed before its
        // figures are there.
        return window() && !users().Loading() && row > 0 && users().Grid()->GetItemText(row, 9) != QStringLiteral(" ");
    }
};

} // namespace

TEST_F(MarginCheckEndToEnd, GroupsClientsAndTheSwitchToAClientsAccount) {
    start();
    // Each step has a name, a condition and an action. The actions drive the program as a user
    // would, and the next step's condition looks for the result.
    std::vector<Step> steps = {
        {"login dialog opens", [&] { return login().IsOpen(); },
         [&] { typeLogin(QStringLiteral("ADMIN"), QStringLiteral("admin1234")); }},
        {"logged in", [&] { return loggedIn() && app_.m_store.accountDataDone.load() == 1; },
         [&] {
             // The account window is opened as well, because its title is used later to tell that
             // the switch reached other windows.
             frame_->OnCommand(ID_ACCOUNT_INFO);
             frame_->OnCommand(ID_MARGIN_CHECK);
         }},
        {"command 32835 opens the window with the top group",
         [&] { return window() && tree().isEnabled() && tree().topLevelItemCount() == 1; },
         [&] {
             EXPECT_EQ(window()->windowTitle(), QString::fromStdU16String(LoadResString(700)));
             EXPECT_EQ(tree().topLevelItem(0)->text(0), QStringLiteral("全部客户"));
             // Selecting the top group is what leads to the sub-groups the next step looks for.
             tree().setCurrentItem(tree().topLevelItem(0));
         }},
        {"its sub-groups, the one with a client in margin call red",
         [&] { return node(u"EAST") && nodeColour(u"EAST") == kRed && nodeColour(u"WEST") == kGreen; },
         [&] { tree().setCurrentItem(node(u"EAST")); }},
        {"the group's clients with their figures", [&] { return figuresShown(); },
         [&] {
             EXPECT_EQ(users().Grid()->GetRowCount(), 4); // three clients and the captions
             EXPECT_TRUE(rowRed(QStringLiteral("C1003")));
             EXPECT_FALSE(rowRed(QStringLiteral("C1001")));
             EXPECT_EQ(users().Grid()->GetItemText(rowOf(QStringLiteral("C1002")), 0), QStringLiteral("*"));
             // The double click is called directly, without a mouse event, so the focus cell has
             // to name the client's row first.
             users().Grid()->SetFocusCell(rowOf(QStringLiteral("C1003")), 1);
             users().Grid()->OnDoubleClick();
         }},
        {"a double click makes the client the current account",
         [&] {
             // The account name alone is not enough: the step also wants the account data complete
             // and the other window's title changed before it goes on to the release button.
             return currentAccount() == u"C1003" && app_.m_store.accountDataDone.load() == 1 &&
                    frame<CAccountInfoFrm>()->windowTitle().contains(QStringLiteral("C1003"));
         },
         [&] { users().findChild<QPushButton *>(QStringLiteral("1050"))->click(); }},
        {"release returns to the own account",
         [&] { return currentAccount() == u"ADMIN" && app_.m_store.accountDataDone.load() == 1; },
         [&] { ASSERT_TRUE(broker_->setFault("margin-call", "C1003:0")); }},
        {"the broker lifts the margin call: row and group recoloured",
         [&] { return nodeColour(u"EAST") == kGreen && !rowRed(QStringLiteral("C1003")); }, [] {}},
    };
    // An empty string means that the script ran through; otherwise the result shows up in the
    // failed comparison.
    EXPECT_EQ(runScript(std::move(steps), abandonModals), "");
}
