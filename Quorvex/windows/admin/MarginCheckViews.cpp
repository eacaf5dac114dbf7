/*
 * Runs two panes that meet through one callback: choosing a node in the group tree hands its group
 * name to the client pane, which starts a background load and lists that group's clients. Both
 * panes reach the session and the store through a Services struct of function members, which
 * AppServices binds to the application. The tree is disabled while a directory request is under
 * way, and ExpandSelectedNode enables it again. The client pane polls the store's ready flag on a
 * timer and refills its grid from copied records, so clicks act on the rows last shown.
 */
#include "Quorvex/windows/admin/MarginCheckViews.h"

#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

#include "Quorvex/session/TradeSession.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/TreeCtrlEx.h"
#include "Quorvex/shell/gui/WorkerThreads.h"
#include "Quorvex/windows/admin/AdminMessageDlg.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridFocus.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

constexpr uint32_t kDirTemplate = 172;
constexpr uint32_t kUserTemplate = 173;
constexpr uint32_t kTreeId = 1178;
constexpr uint32_t kGridId = 1000;
constexpr uint32_t kClientsId = 1044;
constexpr uint32_t kUseId = 1049;
constexpr uint32_t kReleaseId = 1050;
constexpr uint32_t kContextMenu = 176;
constexpr int kBandHeight = 50; // the combo box and the buttons above the grid
constexpr int kTimerPeriodMs = 1000;
// A COLORREF holds its bytes as 0x00BBGGRR, so 0x0000FF is red, not blue; 0x00FF00 is green in
// either order.
constexpr COLORREF kRiskColour = 0x0000FF;
constexpr COLORREF kCallColour = 0x0000FF; // a group with a client in margin call
constexpr COLORREF kCalmColour = 0x00FF00;
// The node's text is the group's description; the name, which requests and lookups use as the key,
// sits under this role.
constexpr int kGroupRole = Qt::UserRole;

// Keeps the timer handler from running inside itself (a message box in a refill lets the timer
// fire again); one for the process.
int g_timerGuard = 1;

QString qs(const std::u16string &text) {
    return QString::fromStdU16String(text);
}

// The template's control, or one made here when the resources lack it.
template <class T> T *bandControl(QWidget *band, uint32_t id) {
    if (T *found = platform::ui::control<T>(band, id))
        return found;
    auto *made = new T(band);
    made->setObjectName(platform::ui::idName(id));
    return made;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Directory pane

CMarginCheckDirView::Services CMarginCheckDirView::AppServices(CQuorvexApp &app) {
    Services s;
    CTradeSession *session = &app.m_session;
    CTradingDataStore *store = &app.m_store;
    s.requestOwnGroups = [session, store] {
        std::u16string own;
        {
            // The id is copied inside this block so the store lock is released before the request
            // goes out.
            std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
            own = platform::fieldView(store->ownUserId);
        }
        return session->RequestAdminGroupUsers(own) == 1;
    };
    s.requestDirectory = [session](const std::u16string &g) { return session->RequestAdminDirectory(g) == 1; };
    s.requestMarginCheckDir = [session](const std::u16string &g) { return session->RequestMarginCheckDir(g) == 1; };
    s.clearAdminData = [store] { store->ClearAdminData(); };
    s.childGroups = [store](const std::u16string &parent) {
        std::vector<ChildGroup> groups;
        // One lock spans the count and the lookups, so the indexes stay valid for the list that
        // was counted. The strings are copied out, because the record pointers must not be used
        // once the lock is gone.
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        for (uint32_t i = 0, n = store->CountChildGroups(parent); i < n; ++i)
            if (const tagADMINGROUP *g = store->GetChildGroup(parent, i))
                groups.push_back({std::u16string(platform::fieldView(g->name)),
                                  std::u16string(platform::fieldView(g->description))});
        return groups;
    };
    s.groupFlag = [store](const std::u16string &g) { return store->GetAdminGroupFlag(g); };
    return s;
}

CMarginCheckDirView::CMarginCheckDirView(Services services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_tree(new CTreeCtrlEx(this)) {
    setObjectName(QString::number(kDirTemplate));
    m_tree->setObjectName(QString::number(kTreeId));
    m_tree->setHeaderHidden(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item, QTreeWidgetItem *) { onSelectionChanged(item); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *) { openGroup(m_selected); });
}

// A null item gives an empty name. ExpandSelectedNode relies on this: with no node selected it
// asks for the children of the empty name and adds them at the top level.
std::u16string CMarginCheckDirView::GroupOf(const QTreeWidgetItem *item) {
    return item ? item->data(0, kGroupRole).toString().toStdU16String() : std::u16string();
}

void CMarginCheckDirView::OnInitialUpdate() {
    {
        // Keeps onSelectionChanged from running on nodes that are just being deleted.
        const QSignalBlocker quiet(m_tree);
        m_tree->clear();
    }
    // The node was deleted by the clear, and the blocked signal could not reset the pointer. Null
    // also makes the next reply fill the top level.
    m_selected = nullptr;
    if (m_services.clearAdminData)
        m_services.clearAdminData();
    // Disabled until the reply's cast reaches ExpandSelectedNode; a request not sent leaves it usable.
    if (m_services.requestOwnGroups && m_services.requestOwnGroups())
        m_tree->setEnabled(false);
}

void CMarginCheckDirView::ExpandSelectedNode() {
    const std::u16string parent = GroupOf(m_selected);
    // The groups are copies, so the loop below can send requests without depending on the store's
    // records or its lock.
    const std::vector<ChildGroup> groups =
        m_services.childGroups ? m_services.childGroups(parent) : std::vector<ChildGroup>{};
    {
        // Inserting and expanding here is not the user's choice of a node.
        const QSignalBlocker quiet(m_tree);
        for (const ChildGroup &g : groups) {
            const int count = m_selected ? m_selected->childCount() : m_tree->topLevelItemCount();
            bool present = false; // a second reply for the same node adds nothing twice
            for (int i = 0; i < count && !present; ++i)
                present = GroupOf(m_selected ? m_selected->child(i) : m_tree->topLevelItem(i)) == g.name;
            // Nodes are compared by group name, not by the description shown, so two groups with
            // the same description both get a node.
            if (!present) {
                auto *item = new QTreeWidgetItem(QStringList{qs(g.description)});
                item->setData(0, kGroupRole, qs(g.name));
                if (m_selected)
                    m_selected->addChild(item);
                else
                    m_tree->addTopLevelItem(item);
            }
            // Sent for groups already in the tree too, so a repeated reply asks for the margin
            // state of each child again.
            if (m_services.requestMarginCheckDir)
                m_services.requestMarginCheckDir(g.name);
        }
        if (m_selected)
            m_selected->setExpanded(true);
    }
    if (m_showGroup)
        m_showGroup(parent);
    // Ends the wait begun in OnInitialUpdate or openGroup. It runs even when no groups came back;
    // otherwise an empty group would leave the tree disabled.
    m_tree->setEnabled(true);
}

// The selection must be stored before the group is opened, because ExpandSelectedNode later hangs
// the reply's groups under m_selected.
void CMarginCheckDirView::onSelectionChanged(QTreeWidgetItem *item) {
    m_selected = item;
    openGroup(item);
}

// There are two ways to the client pane. A group whose flag is not 0 is shown at once; for flag 0
// its directory is requested first, and ExpandSelectedNode shows the group when the reply is in.
// If that request is not sent, the tree stays usable and the client pane keeps its group.
void CMarginCheckDirView::openGroup(QTreeWidgetItem *item) {
    if (!item)
        return;
    const std::u16string group = GroupOf(item);
    if (!m_services.groupFlag || m_services.groupFlag(group) != 0) {
        if (m_showGroup)
            m_showGroup(group);
        return;
    }
    if (m_services.requestDirectory && m_services.requestDirectory(group))
        m_tree->setEnabled(false);
}

void CMarginCheckDirView::MarkUserNode(const std::u16string &group, uint32_t value) {
    // An explicit stack, filled from last to first so that the first node is popped first. With A
    // (children A1, A2) and B at the top level it holds B, A; popping A pushes A2, A1, so the
    // visits run A, A1, A2, B, as in the tree from top to bottom.
    std::vector<QTreeWidgetItem *> pending;
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
        pending.push_back(m_tree->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem *item = pending.back();
        pending.pop_back();
        if (store::AdminGroupMatches(GroupOf(item), group)) {
            m_tree->SetItemColor(item, value != 0 ? kCallColour : kCalmColour);
            break;
        }
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.push_back(item->child(i));
    }
    m_tree->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Client pane

std::vector<tagADMINUSER> AdminUsersOfGroup(CTradingDataStore &store, const std::u16string &group) {
    std::vector<tagADMINUSER> users;
    // Held over the whole loop so that the count and the indexes refer to the same list; the
    // caller gets full copies and needs no lock to read them.
    std::lock_guard<std::recursive_mutex> guard(store.StoreLock());
    for (uint32_t i = 0, n = store.CountUsersOfGroup(group); i < n; ++i)
        if (const tagADMINUSER *u = store.GetUserOfGroup(group, i))
            users.push_back(*u);
    return users;
}

// The functions keep plain pointers to the application's session, store and workers, so the
// application must outlive the pane and the loads it starts.
CMarginCheckUserView::Services CMarginCheckUserView::AppServices(CQuorvexApp &app) {
    Services s;
    CTradeSession *session = &app.m_session;
    CTradingDataStore *store = &app.m_store;
    s.users = [store](const std::u16string &group) { return AdminUsersOfGroup(*store, group); };
    s.sort = [store](uint32_t column, uint32_t flag) { store->SortAdminUsers(column, flag); };
    s.setMarginCheckGroup = [store](const std::u16string &group) {
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        platform::copyField(store->marginCheckGroup, group);
    };
    // The flags are atomics inside the store and are read through these pointers without the store
    // lock.
    s.ready = &store->marginCheckReady;
    s.accountDataDone = &store->accountDataDone;
    s.currentAccount = [store] {
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        return std::u16string(platform::fieldView(store->currentAccount));
    };
    s.ownUserId = [store] {
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        return std::u16string(platform::fieldView(store->ownUserId));
    };
    s.viewUserAccount = [session](const std::u16string &id) { return session->RequestViewUserAccount(id) == 1; };
    s.leaveUserAccount = [session] { return session->RequestLeaveUserAccount() == 1; };
    s.marginCheckUsers = [session] { session->RequestMarginCheckUsers(); };
    // The steps run on a worker thread, so they capture the session alone and touch no widget.
    s.steps.marginCheckSelf = [session] { session->RequestMarginCheckSelf(); };
    s.steps.marginCheckUsers = [session] { session->RequestMarginCheckUsers(); };
    s.steps.adminUserInfo = [session] { session->GetAdminUserInfo(); };
    s.steps.adminUserOnlineInfo = [session] { session->GetAdminUserOnlineInfo(); };
    s.workers = &app.m_workers;
    s.message = [&app](uint32_t id) { platform::ui::messageBoxById(app.MainFrame(), id); };
    s.text = [](uint32_t id) { return LoadResString(id); };
    s.gridStyle = [&app] { return GridStyleOf(app); };
    // Gives 0 both when the menu cannot be built and when nothing is chosen, and OnCommand ignores
    // 0. The menu is destroyed on return, after the choice has been read.
    s.popupMenu = [](QWidget *owner, const QPoint &at) -> uint32_t {
        std::unique_ptr<QMenu> menu = platform::ui::createPopupMenu(kContextMenu, 0, owner);
        return menu ? platform::ui::trackPopupMenu(*menu, at) : 0;
    };
    s.openMessageDialog = [&app](const std::u16string &id, const std::u16string &group, const std::u16string &mobile) {
        if (CAdminMessageDlg *dialog = AdminMessageDialog(app))
            dialog->Open(MakeAdminAddressee(id, group, mobile));
    };
    return s;
}

CMarginCheckUserView::CMarginCheckUserView(Services services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_band(new QWidget(this)), m_grid(new CGridCtrl(this)),
      m_timer(new QTimer(this)) {
    setObjectName(QString::number(kUserTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kUserTemplate))
        platform::ui::buildControls(m_band, *layout);
    m_clients = bandControl<QComboBox>(m_band, kClientsId);
    m_use = bandControl<QPushButton>(m_band, kUseId);
    m_release = bandControl<QPushButton>(m_band, kReleaseId);
    m_grid->setObjectName(QString::number(kGridId));
    connect(m_use, &QPushButton::clicked, this, [this] { OnUse(); });
    connect(m_release, &QPushButton::clicked, this, [this] { OnRelease(); });
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CMarginCheckUserView::~CMarginCheckUserView() = default;

void CMarginCheckUserView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_band->setGeometry(0, 0, width(), kBandHeight);
    // The height is held at 0 or more: a pane 30 pixels high would otherwise give the grid 30 - 50
    // = -20.
    m_grid->setGeometry(0, kBandHeight, width(), std::max(height() - kBandHeight, 0));
}

void CMarginCheckUserView::setupGrid() {
    SetupListGrid(*m_grid, m_services.gridStyle(), kMarginCheckTitleBase, kMarginCheckColumns);
    // Sends the grid's clicks to onRegisteredMessage below.
    m_grid->SetNotifyWnd(this);
}

// The grid must have its columns before the first fill. Until ShowGroup has set a group, that fill
// and those of the timer return at once.
void CMarginCheckUserView::OnInitialUpdate() {
    setupGrid();
    FillGrid();
    m_timer->start(kTimerPeriodMs);
}

// Switches the pane to another group and starts its load. The number taken from Begin travels with
// the worker, so that this load can be told apart from one still running for an earlier group.
void CMarginCheckUserView::ShowGroup(const std::u16string &group) {
    const uint64_t mine = m_generation->Begin(*m_services.ready);
    m_group = group;
    if (m_services.setMarginCheckGroup)
        m_services.setMarginCheckGroup(group);
    std::vector<std::u16string> ids;
    for (const tagADMINUSER &u : m_services.users(group))
        ids.emplace_back(platform::fieldView(u.userId));
    // The combo box is in the order of the ids' code units, so "A10" comes before "A9", while the
    // grid follows the store's order. A row number is therefore no index into the combo box.
    std::sort(ids.begin(), ids.end());
    m_clients->clear();
    for (const std::u16string &id : ids)
        m_clients->addItem(qs(id));
    m_clients->setCurrentIndex(ids.empty() ? -1 : 0);
    // Leaves the caption row alone, so no client of the former group stays in view, even when
    // FillGrid returns early.
    m_grid->SetRowCount(1);
    m_grid->AutoSize();
    // Must be set before FillGrid, which passes it on to the row texts and keeps the controls
    // disabled by it.
    m_loading = 1;
    setCursor(Qt::WaitCursor);
    FillGrid();
    // FillGrid does the same for a named group, but it returns before that point when the group
    // name is empty.
    m_clients->setEnabled(false);
    m_grid->setEnabled(false);
    // The worker gets copies of the steps and a share of the generation object, and not the pane
    // itself, since it may still run after the pane is gone. The ready pointer leads into the
    // store, which has to live longer.
    if (m_services.workers)
        m_services.workers->Start(
            [steps = m_services.steps, generation = m_generation, mine, ready = m_services.ready] {
                MarginCheckThreadProc(steps, *generation, mine, *ready);
            });
}

void CMarginCheckUserView::OnTimer() {
    if (g_timerGuard == 0)
        return;
    g_timerGuard = 0;
    // Read once per tick, so the controls and the refill below go by the same answer even if a
    // worker changes the flag in between.
    const bool ready = m_services.ready->load() == 1;
    m_clients->setEnabled(ready);
    m_grid->setEnabled(ready);
    if (ready) {
        if (m_loading)
            unsetCursor();
        // Cleared before the refill; otherwise FillGrid would write the loading texts once more
        // and disable the controls just enabled.
        m_loading = 0;
        FillGrid();
    }
    g_timerGuard = 1;
}

// Rebuilds the rows from the store's current records. ShowGroup, a caption click and each tick of
// a finished load come through here, so it has to work both while loading and afterwards.
void CMarginCheckUserView::FillGrid() {
    if (m_group.empty())
        return;
    const GridStyle style = m_services.gridStyle();
    ColourSortCaptions(*m_grid, m_sortColumn, m_sortFlag);
    // Replaced together with the grid's rows, because focusClient turns a focus row into an index
    // into this vector.
    m_rows = m_services.users(m_group);
    // One row more for the captions: 3 clients need 4 rows.
    m_grid->SetRowCount(static_cast<int>(m_rows.size()) + 1);
    const std::u16string online = m_services.text(IDS_MARGINCHECK_ONLINE);
    const std::u16string offline = m_services.text(IDS_MARGINCHECK_OFFLINE);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const auto cells = MarginCheckRowTexts(m_rows[i], m_loading != 0, online, offline);
        const COLORREF colour = MarginCheckRowAtRisk(m_rows[i]) ? kRiskColour : CLR_DEFAULT;
        for (int col = 0; col < kMarginCheckColumns; ++col)
            WriteListCell(*m_grid, style, i, col, qs(cells[col]), colour);
    }
    m_grid->AutoSize();
    m_grid->Refresh();
    m_clients->setEnabled(m_loading == 0);
    m_grid->setEnabled(m_loading == 0);
}

// Hands out a copy, so a refill by the timer while a menu or message box is open cannot change the
// client being handled. On false the argument is left as it was.
bool CMarginCheckUserView::focusClient(tagADMINUSER &client) const {
    const std::optional<size_t> entry = EntryOfFocusRow(m_grid->GetFocusCell().row, m_rows.size());
    if (!entry)
        return false;
    client = m_rows[*entry];
    return true;
}

// Carries the clicked client over to the combo box, whose text OnUse acts on. The lookup goes by
// id because the two orders differ. The combo box is filled in ShowGroup alone, so a client added
// to the group since then is not found and the choice stays.
void CMarginCheckUserView::OnGridHit() {
    tagADMINUSER client;
    if (!focusClient(client))
        return;
    const int index = m_clients->findText(qs(std::u16string(platform::fieldView(client.userId))), Qt::MatchExactly);
    if (index >= 0)
        m_clients->setCurrentIndex(index);
}

void CMarginCheckUserView::OnGridHitCaption() {
    if (!AdvanceSortState(m_grid->GetFocusCell().col, m_sortColumn, m_sortFlag))
        return;
    // The store is sorted rather than m_rows, since each refill reads the store's list again and
    // would lose an order kept here.
    m_services.sort(static_cast<uint32_t>(m_sortColumn), static_cast<uint32_t>(m_sortFlag));
    FillGrid();
}

// The menu's command comes back here, so the main frame never sees 32838 or 32839.
void CMarginCheckUserView::OnGridRButtonUp() {
    if (m_services.popupMenu)
        OnCommand(m_services.popupMenu(this, QCursor::pos()));
}

void CMarginCheckUserView::OnCommand(uint32_t command) {
    if (command == ID_MARGINCHECK_VIEWACCOUNT) {
        viewFocusRowAccount();
        return;
    }
    tagADMINUSER client;
    // The order of the tests matters: focusClient fills the client, and it runs for the message
    // command alone.
    if (command != ID_MARGINCHECK_SENDMESSAGE || !focusClient(client) || !m_services.openMessageDialog)
        return;
    m_services.openMessageDialog(std::u16string(platform::fieldView(client.userId)), m_group,
                                 std::u16string(platform::fieldView(client.onlineText)));
}

ViewAccountRequests CMarginCheckUserView::viewRequests() const {
    return ViewAccountRequests{m_services.viewUserAccount, m_services.marginCheckUsers, m_services.message};
}

// Serves both the menu command and a double click, and goes by the grid's focus row, not by the
// combo box.
void CMarginCheckUserView::viewFocusRowAccount() {
    tagADMINUSER client;
    if (!focusClient(client))
        return;
    ViewClientAccount(*m_services.accountDataDone, platform::fieldView(client.userId), m_services.currentAccount(),
                      false, viewRequests());
}

// Goes by the combo box's text, which is empty when the group has no clients.
void CMarginCheckUserView::OnUse() {
    ViewClientAccount(*m_services.accountDataDone, m_clients->currentText().toStdU16String(),
                      m_services.currentAccount(), true, viewRequests());
}

// When the current account is already the user's own there is nothing to leave, so a message is
// shown instead of a request being sent.
void CMarginCheckUserView::OnRelease() {
    if (!ReleaseNeeded(m_services.ownUserId(), m_services.currentAccount()))
        m_services.message(IDS_MARGINCHECK_OWN_ACCOUNT);
    else if (m_services.leaveUserAccount)
        m_services.leaveUserAccount();
}

intptr_t CMarginCheckUserView::onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t, intptr_t) {
    using platform::ui::RegisteredMessage;
    if (message == RegisteredMessage::GridHit)
        OnGridHit();
    else if (message == RegisteredMessage::GridDblHit)
        viewFocusRowAccount();
    else if (message == RegisteredMessage::GridHitCaption)
        OnGridHitCaption();
    else if (message == RegisteredMessage::GridRButtonUp)
        OnGridRButtonUp();
    return 0;
}
