// The margin-check window's two panes: the directory of administrator groups (a tree whose
// nodes show a group's description and carry its name) and the clients of the chosen group (a
// combo box, the use and release buttons and a 24-column grid of figures, refilled every second
// once the group's loader has finished).
#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/grid/GridSetup.h"
#include "Quorvex/windows/admin/MarginCheckRules.h"
#include "platform/ui/GuiBridge.h"

class CGridCtrl;
class CQuorvexApp;
class CTradingDataStore;
class CTreeCtrlEx;
class CWorkerThreads;
class QComboBox;
class QPushButton;
class QTimer;
class QTreeWidgetItem;

// Commands of the client grid's context menu (menu 176).
enum MarginCheckCommand : uint32_t {
    ID_MARGINCHECK_VIEWACCOUNT = 32838,
    ID_MARGINCHECK_SENDMESSAGE = 32839,
};

class CMarginCheckDirView : public QWidget {
public:
    struct ChildGroup {
        std::u16string name;
        std::u16string description;
    };
    struct Services {
        // Each gives true when the request was sent.
        std::function<bool()> requestOwnGroups; // AdminGroupUsers for the own user
        std::function<bool(const std::u16string &group)> requestDirectory;
        std::function<bool(const std::u16string &group)> requestMarginCheckDir;
        std::function<void()> clearAdminData;
        std::function<std::vector<ChildGroup>(const std::u16string &parent)> childGroups;
        std::function<uint32_t(const std::u16string &group)> groupFlag; // 1: loaded or unknown
    };
    static Services AppServices(CQuorvexApp &app);

    explicit CMarginCheckDirView(Services services, QWidget *parent = nullptr);

    // The client pane's ShowGroup, wired by the frame.
    void SetShowGroup(std::function<void(const std::u16string &)> showGroup) { m_showGroup = std::move(showGroup); }

    void OnInitialUpdate();
    // After a directory reply: the selected node gets its child groups, and the client pane shows
    // the selected group.
    void ExpandSelectedNode();
    // Push 25 and the margin-check directory reply: the first node of that group (depth first)
    // is red while its value is not 0, else green.
    void MarkUserNode(const std::u16string &group, uint32_t value);

    CTreeCtrlEx *Tree() const { return m_tree; }
    // The group name a node carries.
    static std::u16string GroupOf(const QTreeWidgetItem *item);

private:
    void onSelectionChanged(QTreeWidgetItem *item);
    void openGroup(QTreeWidgetItem *item);

    Services m_services;
    std::function<void(const std::u16string &)> m_showGroup;
    CTreeCtrlEx *m_tree;
    QTreeWidgetItem *m_selected = nullptr;
};

// The clients of a group in the store's order, the own user left out (copies).
std::vector<tagADMINUSER> AdminUsersOfGroup(CTradingDataStore &store, const std::u16string &group);

class CMarginCheckUserView : public QWidget, public platform::ui::IMessageTarget {
public:
    struct Services {
        // The clients of a group in the store's order, the own user left out (copies).
        std::function<std::vector<tagADMINUSER>(const std::u16string &group)> users;
        std::function<void(uint32_t column, uint32_t flag)> sort;
        std::function<void(const std::u16string &group)> setMarginCheckGroup;
        std::atomic<uint32_t> *ready = nullptr;           // the store's marginCheckReady
        std::atomic<uint32_t> *accountDataDone = nullptr; // the store's accountDataDone
        std::function<std::u16string()> currentAccount;
        std::function<std::u16string()> ownUserId;
        std::function<bool(const std::u16string &userId)> viewUserAccount;
        std::function<bool()> leaveUserAccount;
        std::function<void()> marginCheckUsers;
        MarginCheckSteps steps; // the loader's requests, run on a worker thread
        CWorkerThreads *workers = nullptr;
        std::function<void(uint32_t stringId)> message;
        std::function<std::u16string(uint32_t stringId)> text;
        std::function<GridStyle()> gridStyle;
        // Shows menu 176's pop-up at a screen point; the chosen command, 0 for none.
        std::function<uint32_t(QWidget *owner, const QPoint &at)> popupMenu;
        // The administrator message dialog for a client (user id, group, mobile number).
        std::function<void(const std::u16string &, const std::u16string &, const std::u16string &)> openMessageDialog;
    };
    static Services AppServices(CQuorvexApp &app);

    explicit CMarginCheckUserView(Services services, QWidget *parent = nullptr);
    ~CMarginCheckUserView() override;

    void OnInitialUpdate();
    void ShowGroup(const std::u16string &group);
    void FillGrid();
    // Timer 300: leaves the loading state once the loader is done, then refills.
    void OnTimer();
    void OnGridHit();
    void OnGridHitCaption();
    void OnGridRButtonUp();
    void OnCommand(uint32_t command);
    void OnUse();
    void OnRelease();
    intptr_t onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t, intptr_t) override;

    CGridCtrl *Grid() const { return m_grid; }
    QComboBox *Clients() const { return m_clients; }
    const std::u16string &GroupName() const { return m_group; }
    bool Loading() const { return m_loading != 0; }
    int SortColumn() const { return m_sortColumn; }
    int SortFlag() const { return m_sortFlag; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupGrid();
    void viewFocusRowAccount();
    ViewAccountRequests viewRequests() const;
    // The client of the focus row; false for the caption row or a row past the clients.
    bool focusClient(tagADMINUSER &client) const;

    Services m_services;
    QWidget *m_band;
    QComboBox *m_clients;
    QPushButton *m_use;
    QPushButton *m_release;
    CGridCtrl *m_grid;
    QTimer *m_timer;
    std::u16string m_group;
    int m_loading = 0;
    int m_sortColumn = -1;
    int m_sortFlag = 1;
    std::vector<tagADMINUSER> m_rows; // as last shown, for the clicks
    // Shared with the workers, which may outlive the pane.
    std::shared_ptr<MarginCheckGeneration> m_generation = std::make_shared<MarginCheckGeneration>();
};
