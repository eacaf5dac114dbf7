/*
 * Places a directory view and a user view side by side in a splitter and passes requests between
 * the window manager's side and the two views. A group shown by the directory goes through a
 * callback to the user view, while the refresh and mark calls are forwarded to the view concerned.
 */
#include "Quorvex/windows/MarginCheckFrm.h"

#include <QSplitter>

#include "Quorvex/shell/QuorvexApp.h"
#include "Quorvex/shell/WindowManager.h"
#include "Quorvex/shell/WindowType.h"
#include "Quorvex/windows/MarginCheckViews.h"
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
    m_splitter->setSizes({kSuggestedPane, kSuggestedPane});
    // Only index 1, the user view, has a stretch factor, so it takes the extra width when the
    // window grows.
    m_splitter->setStretchFactor(1, 1);
    setWidget(m_splitter);
    m_dir->SetShowGroup([users = m_users](const std::u16string &group) { users->ShowGroup(group); });
    // The callback is already set here, so a group reported during either initial update reaches
    // the user view.
    m_users->OnInitialUpdate();
    m_dir->OnInitialUpdate();
}

void CMarginCheckFrm::UpdateTitle() {
    SetFrameTitle(*this, LoadResString(IDS_MARGINCHECK_TITLE));
}

void CMarginCheckFrm::RefreshMarginCheckUsers() {
    m_users->FillGrid();
}

void CMarginCheckFrm::RefreshMarginCheckDirectory() {
    m_dir->ExpandSelectedNode();
}

void CMarginCheckFrm::MarkMarginCheckNode(const std::u16string &group, uint32_t value) {
    m_dir->MarkUserNode(group, value);
}
