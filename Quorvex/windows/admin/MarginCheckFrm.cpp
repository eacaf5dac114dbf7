/*
 * Builds a window of two panes, a directory and a list of users, and connects them. A group chosen
 * in the directory goes straight to the user list, while store changes reach the panes through
 * subscriptions the frame keeps.
 */
#include "Quorvex/windows/admin/MarginCheckFrm.h"

#include <QSplitter>

#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/admin/MarginCheckViews.h"
#include "Quorvex/windows/WindowTitle.h"

namespace {
constexpr int kSuggestedPane = 200;
} // namespace

CMarginCheckFrm::CMarginCheckFrm(CWindowManager &manager)
    : CMDIChildFrame(manager, WT_MARGINCHECK), m_splitter(new QSplitter(Qt::Horizontal)),
      m_dir(new CMarginCheckDirView(CMarginCheckDirView::AppServices(*manager.Application()))),
      m_users(new CMarginCheckUserView(CMarginCheckUserView::AppServices(*manager.Application()))) {
    m_splitter->addWidget(m_dir);
    m_splitter->addWidget(m_users);
    // Equal sizes start the panes at half each, whatever the real width. The stretch factor then
    // gives extra width to the user pane when the window grows.
    m_splitter->setSizes({kSuggestedPane, kSuggestedPane});
    m_splitter->setStretchFactor(1, 1);
    setWidget(m_splitter);
    // Set before the first updates, so a group reported during them already has its receiver.
    m_dir->SetShowGroup([users = m_users](const std::u16string &group) { users->ShowGroup(group); });
    m_users->OnInitialUpdate();
    m_dir->OnInitialUpdate();
    // The users' figures, the directory's answers and a group's value, each as it comes: the
    // tree is marked node by node between its refreshes.
    store::ChangeHub &changes = manager.Application()->m_store.Changes();
    // The callbacks use this frame and its panes, so they must not run once these are gone; the
    // subscriptions are held in a member for that reason.
    m_changes.push_back(
        changes.Subscribe(store::Topic::AdminUsers, {}, [this](const store::Change &) { m_users->FillGrid(); }));
    m_changes.push_back(changes.Subscribe(store::Topic::AdminDirectory, {},
                                          [this](const store::Change &) { m_dir->ExpandSelectedNode(); }));
    m_changes.push_back(changes.Subscribe(store::Topic::AdminGroup, {}, [this](const store::Change &change) {
        m_dir->MarkUserNode(std::u16string(change.text), change.value);
    }));
}

void CMarginCheckFrm::UpdateTitle() {
    SetFrameTitle(*this, LoadResString(IDS_MARGINCHECK_TITLE));
}
