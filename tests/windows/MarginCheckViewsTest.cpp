// The margin-check panes under offscreen with recording services: the directory's nodes, their
// colours and requests; the client grid while loading and after, its red rows, sort captions,
// the caption row that ignores clicks, and the use and release buttons' refusals.
#include <QColor>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <future>
#include <map>

#include "Quorvex/shell/gui/TreeCtrlEx.h"
#include "Quorvex/shell/gui/WorkerThreads.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridSetup.h"
#include "Quorvex/windows/admin/MarginCheckViews.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace {

using mainframe_test::MainFrameTest;

// CellColours fills both colours in one call; this helper and the next each keep one, so that a
// check reads as a single expression.
QColor background(const CGridCtrl &grid, int row, int col) {
    QColor back, fore;
    grid.CellColours(row, col, back, fore);
    return back;
}
QColor foreground(const CGridCtrl &grid, int row, int col) {
    QColor back, fore;
    grid.CellColours(row, col, back, fore);
    return fore;
}

// Cash feeds the figure in column 9 and the flag the red row; the remaining figures stay zero.
tagADMINUSER user(const std::u16string &id, double cash = 0, uint32_t flag = 0) {
    tagADMINUSER u{};
    platform::copyField(u.userId, id);
    platform::copyField(u.group, u"EAST");
    u.cash = cash;
    u.marginCallFlag = flag;
    return u;
}

class DirViewTest : public MainFrameTest {
protected:
    // The callbacks capture the fixture and write to its members. Each test keeps its view as a
    // local, so the view is gone before they are.
    CMarginCheckDirView::Services services() {
        CMarginCheckDirView::Services s;
        s.requestOwnGroups = [this] {
            log.push_back("groups");
            return true;
        };
        s.requestDirectory = [this](const std::u16string &g) {
            log.push_back("dir " + platform::toUtf8(g));
            return true;
        };
        s.requestMarginCheckDir = [this](const std::u16string &g) {
            log.push_back("check " + platform::toUtf8(g));
            return true;
        };
        s.clearAdminData = [this] { log.push_back("clear"); };
        // Indexing the map adds an empty list for a parent it doesn't know, so a group without
        // children needs no entry.
        s.childGroups = [this](const std::u16string &parent) { return children[parent]; };
        // A group missing from the map counts as loaded (1). A test therefore has to list with 0
        // the groups whose directory must still be requested.
        s.groupFlag = [this](const std::u16string &g) { return loaded.count(g) ? loaded[g] : 1u; };
        return s;
    }
    std::vector<std::string> log;
    std::map<std::u16string, std::vector<CMarginCheckDirView::ChildGroup>> children;
    std::map<std::u16string, uint32_t> loaded;
    std::vector<std::u16string> shown;
};

TEST_F(DirViewTest, StartExpandSelectAndColourNodes) {
    children[u""] = {{u"CLIENTS", u"全部客户"}, {u"VIP", u"贵宾"}};
    children[u"VIP"] = {{u"EAST", u"华东"}, {u"WEST", u"华西"}};
    // The flags choose the path on selection: VIP at 0 has to ask for its directory first, EAST at
    // 1 shows its clients at once.
    loaded = {{u"CLIENTS", 0}, {u"VIP", 0}, {u"EAST", 1}};
    CMarginCheckDirView view(services());
    view.SetShowGroup([this](const std::u16string &g) { shown.push_back(g); });
    view.OnInitialUpdate();
    CTreeCtrlEx &tree = *view.Tree();
    EXPECT_EQ(tree.objectName(), QStringLiteral("1178"));
    // The order matters here: the old data is cleared before the groups are requested, so the
    // reply fills an empty store.
    EXPECT_EQ(log, (std::vector<std::string>{"clear", "groups"}));
    EXPECT_FALSE(tree.isEnabled()); // until the reply
    // The reply with nothing selected: top-level nodes and the empty group's clients.
    view.ExpandSelectedNode();
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(1)->text(0), QStringLiteral("贵宾"));
    EXPECT_EQ(shown, std::vector<std::u16string>{u""});
    EXPECT_TRUE(tree.isEnabled());
    // Choosing a group not loaded yet asks for its directory and waits.
    log.clear();
    // Changing the current item runs the view's selection handling within this call, so the log
    // can be checked on the next line.
    tree.setCurrentItem(tree.topLevelItem(1));
    EXPECT_EQ(log, std::vector<std::string>{"dir VIP"});
    EXPECT_FALSE(tree.isEnabled());
    // The test plays the reply: the flag is set first, then ExpandSelectedNode adds the children
    // and shows the group that is still selected.
    loaded[u"VIP"] = 1;
    view.ExpandSelectedNode();
    ASSERT_EQ(tree.topLevelItem(1)->childCount(), 2);
    EXPECT_EQ(tree.topLevelItem(1)->child(0)->text(0), QStringLiteral("华东"));
    EXPECT_EQ(CMarginCheckDirView::GroupOf(tree.topLevelItem(1)->child(0)), u"EAST");
    EXPECT_EQ(shown.back(), u"VIP");
    // A second reply adds nothing twice.
    view.ExpandSelectedNode();
    EXPECT_EQ(tree.topLevelItem(1)->childCount(), 2);
    // A loaded group shows its clients at once.
    log.clear();
    tree.setCurrentItem(tree.topLevelItem(1)->child(0));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(shown.back(), u"EAST");
    // The pushed name of a node under the second top-level node, in another case.
    view.MarkUserNode(u"west", 1);
    // A node has a colour record only once it has been marked, so the pointer is checked before it
    // is read.
    const Color_Font *west = tree.ItemRecord(tree.topLevelItem(1)->child(1));
    ASSERT_NE(west, nullptr);
    EXPECT_EQ(west->colour, 0x0000FFu);
    // Marking with 0 doesn't drop the record: the same node keeps it and changes from 0x0000FF to
    // 0x00FF00.
    view.MarkUserNode(u"WEST", 0);
    EXPECT_EQ(tree.ItemRecord(tree.topLevelItem(1)->child(1))->colour, 0x00FF00u);
    EXPECT_EQ(tree.ItemRecord(tree.topLevelItem(0)), nullptr);
}

class UserViewTest : public MainFrameTest {
protected:
    CMarginCheckUserView::Services services() {
        CMarginCheckUserView::Services s;
        s.users = [this](const std::u16string &) { return users; };
        // Only the request is recorded. The users keep the order the test gave them, so grid row n
        // shows users[n - 1].
        s.sort = [this](uint32_t column, uint32_t flag) { sorts.emplace_back(column, flag); };
        s.setMarginCheckGroup = [this](const std::u16string &g) { group = g; };
        // The view works on the fixture's own flags. They are atomic because the loader sets the
        // ready flag from a worker thread while the test reads it.
        s.ready = &ready;
        s.accountDataDone = &accountDataDone;
        s.currentAccount = [this] { return current; };
        s.ownUserId = [] { return std::u16string(u"ADMIN"); };
        s.viewUserAccount = [this](const std::u16string &id) {
            views.push_back(id);
            return true;
        };
        s.leaveUserAccount = [this] {
            ++leaves;
            return true;
        };
        // The loader's steps are left unset here; a test that needs one sets it on the returned
        // struct before it builds the view.
        s.marginCheckUsers = [] {};
        s.workers = &workers;
        s.message = [this](uint32_t id) { messages.push_back(id); };
        s.text = [](uint32_t id) {
            return id == IDS_MARGINCHECK_ONLINE ? std::u16string(u"在线") : std::u16string(u"离线");
        };
        s.gridStyle = [this] { return GridStyleOf(app_); };
        // No menu opens: the test sets menuChoice beforehand, and OnGridRButtonUp gets it back as
        // the chosen command.
        s.popupMenu = [this](QWidget *, const QPoint &) { return menuChoice; };
        s.openMessageDialog = [this](const std::u16string &id, const std::u16string &g, const std::u16string &) {
            dialogs.push_back(id + u"@" + g);
        };
        return s;
    }
    void TearDown() override {
        // Loaders may still be using the fixture's flags and callbacks, so they are joined before
        // anything is torn down.
        workers.JoinAll();
        MainFrameTest::TearDown();
    }
    std::vector<tagADMINUSER> users;
    std::vector<std::pair<uint32_t, uint32_t>> sorts;
    // The current account starts out equal to the own id, so the release button is refused until a
    // test changes it.
    std::u16string group, current = u"ADMIN";
    // accountDataDone starts at 1, meaning no switch is pending; at 0 the first use would be
    // refused as still loading.
    std::atomic<uint32_t> ready{0}, accountDataDone{1};
    std::vector<std::u16string> views, dialogs;
    std::vector<uint32_t> messages;
    int leaves = 0;
    uint32_t menuChoice = 0;
    CWorkerThreads workers;
};

TEST_F(UserViewTest, LoadingShowsIdsThenFiguresWithRedRows) {
    // The clients are given out of order on purpose: the combo box sorts them, while the grid
    // keeps C2 in row 1 and C1, with its margin-call flag, in row 2.
    users = {user(u"C2", 100), user(u"C1", 5, 1)};
    CMarginCheckUserView view(services());
    view.resize(600, 300);
    view.OnInitialUpdate();
    CGridCtrl &grid = *view.Grid();
    EXPECT_EQ(grid.GetColumnCount(), 24);
    EXPECT_EQ(grid.GetItemText(0, 1), CurrentMessageText(11900));
    view.ShowGroup(u"EAST");
    EXPECT_EQ(group, u"EAST");
    EXPECT_TRUE(view.Loading());
    ASSERT_EQ(view.Clients()->count(), 2);
    EXPECT_EQ(view.Clients()->itemText(0), QStringLiteral("C1")); // kept sorted
    // Row 0 is the caption row, so two clients make three rows.
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("C2"));
    EXPECT_EQ(grid.GetItemText(1, 9), QStringLiteral(" "));
    EXPECT_FALSE(view.Clients()->isEnabled());
    // Joining here makes the flag certain before the timer runs. The view itself goes on loading
    // until OnTimer sees the flag.
    workers.JoinAll(); // the loader ran its (empty) steps and set the flag
    EXPECT_EQ(ready.load(), 1u);
    view.OnTimer();
    EXPECT_FALSE(view.Loading());
    EXPECT_TRUE(view.Clients()->isEnabled());
    EXPECT_EQ(grid.GetItemText(1, 9), QStringLiteral("100.00"));
    EXPECT_EQ(grid.GetItemText(2, 22), QStringLiteral("离线"));
    EXPECT_EQ(foreground(grid, 2, 5), QColor(255, 0, 0)); // in margin call
    EXPECT_NE(foreground(grid, 1, 5), QColor(255, 0, 0));
}

TEST_F(UserViewTest, ShowingAnotherGroupLeavesTheOlderLoaderWithoutEffect) {
    std::promise<void> inStep, mayGoOn;
    std::shared_future<void> goOn = mayGoOn.get_future().share();
    // Both loaders run this step on their own threads, hence the atomic counter. Only the first
    // call blocks; the second passes straight through.
    std::atomic<int> starts{0};
    CMarginCheckUserView::Services s = services();
    s.steps.marginCheckSelf = [&] {
        if (starts++ == 0) {
            inStep.set_value();
            goOn.wait();
        }
    };
    CMarginCheckUserView view(std::move(s));
    view.OnInitialUpdate();
    view.ShowGroup(u"EAST");
    // Without this wait the newer loader could reach the step first and be the one that is held.
    inStep.get_future().wait();
    view.ShowGroup(u"WEST");
    // The newer loader may finish first; the older one, let go afterwards, changes nothing.
    while (workers.Count() && ready.load() == 0)
        std::this_thread::yield();
    // The newer loader's 1 is wiped while the older one is still held, so a late store by the
    // older loader would show up as a 1 at the end.
    ready.store(0);
    mayGoOn.set_value();
    workers.JoinAll();
    EXPECT_EQ(ready.load(), 0u);
}

TEST_F(UserViewTest, SortCaptionsClicksAndCommands) {
    users = {user(u"C1"), user(u"C2")};
    CMarginCheckUserView view(services());
    view.OnInitialUpdate();
    view.ShowGroup(u"EAST");
    CGridCtrl &grid = *view.Grid();
    // The first click on a caption sorts with flag 1, and each further click on the same column
    // flips it.
    const int flags[] = {1, 0, 1};
    for (int flag : flags) {
        grid.SetFocusCell(0, 9);
        view.OnGridHitCaption();
        EXPECT_EQ(view.SortFlag(), flag);
        EXPECT_EQ(sorts.back(), (std::pair<uint32_t, uint32_t>{9, static_cast<uint32_t>(flag)}));
        // The caption shows the direction, green for 1 and red for 0, while its neighbour in
        // column 8 keeps the plain grey.
        EXPECT_EQ(background(grid, 0, 9), flag ? QColor(0, 255, 0) : QColor(255, 0, 0));
        EXPECT_EQ(background(grid, 0, 8), QColor(0xF0, 0xF0, 0xF0));
    }
    // The caption row ignores clicks, double clicks and the menu's commands.
    grid.SetFocusCell(0, 1);
    // C2 is selected first, so a caption click that wrongly picked a client would show as a
    // changed index.
    view.Clients()->setCurrentIndex(1);
    view.OnGridHit();
    view.onRegisteredMessage(platform::ui::RegisteredMessage::GridDblHit, 0, 0);
    view.OnCommand(ID_MARGINCHECK_VIEWACCOUNT);
    view.OnCommand(ID_MARGINCHECK_SENDMESSAGE);
    EXPECT_EQ(view.Clients()->currentIndex(), 1);
    EXPECT_TRUE(views.empty());
    EXPECT_TRUE(dialogs.empty());
    // A data row: the click picks the client, the menu's commands act on it in the pane.
    grid.SetFocusCell(1, 3);
    view.OnGridHit();
    EXPECT_EQ(view.Clients()->currentText(), QStringLiteral("C1"));
    menuChoice = ID_MARGINCHECK_SENDMESSAGE;
    view.OnGridRButtonUp();
    EXPECT_EQ(dialogs, std::vector<std::u16string>{u"C1@EAST"});
    menuChoice = ID_MARGINCHECK_VIEWACCOUNT;
    view.OnGridRButtonUp();
    EXPECT_EQ(views, std::vector<std::u16string>{u"C1"});
    // Nothing in the fixture sets this back to 1, so the switch stays pending for the double click
    // below.
    EXPECT_EQ(accountDataDone.load(), 0u);
    // While that switch loads, a double click is refused.
    view.onRegisteredMessage(platform::ui::RegisteredMessage::GridDblHit, 0, 0);
    // This is the only message so far: the commands ignored on the caption row reported nothing.
    EXPECT_EQ(messages, std::vector<uint32_t>{IDS_MARGINCHECK_LOADING});
}

TEST_F(UserViewTest, UseAndReleaseButtons) {
    users = {user(u"C1")};
    CMarginCheckUserView view(services());
    view.OnInitialUpdate();
    view.ShowGroup(u"EAST");
    // The buttons are looked up by object name, which is their control number as text.
    auto *use = view.findChild<QPushButton *>(QStringLiteral("1049"));
    auto *release = view.findChild<QPushButton *>(QStringLiteral("1050"));
    ASSERT_NE(use, nullptr);
    ASSERT_NE(release, nullptr);
    release->click(); // the own account is current
    EXPECT_EQ(messages, std::vector<uint32_t>{IDS_MARGINCHECK_OWN_ACCOUNT});
    // Typed text counts as the choice even when it matches no entry in the list; "admin" is
    // refused as the current "ADMIN" whatever its case.
    view.Clients()->setEditText(QStringLiteral("admin"));
    use->click();
    EXPECT_EQ(messages.back(), IDS_MARGINCHECK_ALREADY_VIEWED);
    EXPECT_TRUE(views.empty());
    view.Clients()->setEditText(QStringLiteral("C1"));
    use->click();
    EXPECT_EQ(views, std::vector<std::u16string>{u"C1"});
    use->click(); // the switch is still loading
    EXPECT_EQ(messages.back(), IDS_MARGINCHECK_LOADING);
    // The recording service never changes the current account, so the test does. The release then
    // goes through although the switch is still marked as pending.
    current = u"C1";
    release->click();
    EXPECT_EQ(leaves, 1);
}

} // namespace
