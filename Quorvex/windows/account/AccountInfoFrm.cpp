/*
 * Lays out the account window as two nested splitters and keeps its three views in step with the
 * store. The constructor builds the panes, fixes the first sizes and then subscribes to four store
 * topics, each tied to one refresh method that passes the change on to the views or the title.
 * Saved pane sizes come back in two steps: ReadOwnState puts them in m_pending and ApplyOwnState
 * moves the splitters. The left column's width goes through setLeftColumnWidth at the start, on
 * the caption button and on restoring.
 */
#include "Quorvex/windows/account/AccountInfoFrm.h"

#include <QSplitter>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/windows/WindowTitle.h"
#include "Quorvex/windows/account/AccountSummaryPages.h"
#include "Quorvex/windows/account/AccountSummaryViews.h"
#include "platform/core/Utf16.h"

namespace {

constexpr uint32_t kAccountInfoName = 6003;
constexpr int kLeftColumnWidth = 200;
constexpr int kBalanceHeight = 300;

} // namespace

// For example, name "Account", broker "B1" and account "1001" give "Account< AE:B1 >< 1001 >".
std::u16string AccountInfoTitle(std::u16string_view name, std::u16string_view broker, std::u16string_view account) {
    std::u16string title(name);
    title += u"< AE:";
    title += broker;
    title += u" >< ";
    title += account;
    title += u" >";
    return title;
}

CAccountInfoFrm::CAccountInfoFrm(CWindowManager &manager)
    : CMDIChildFrame(manager, WT_ACCOUNTINFO), m_outer(new QSplitter(Qt::Horizontal)),
      m_inner(new QSplitter(Qt::Vertical)),
      m_balance(new CAccountBalanceSummaryView(CAccountBalanceSummaryView::AppServices(*manager.Application()))),
      m_positions(new CAccountPositionSummaryView(CAccountPositionSummaryView::AppServices(*manager.Application()))),
      m_pages(new CAccountSummaryPageView(SummaryPageServices::AppServices(*manager.Application()))) {
    m_inner->addWidget(m_balance);
    m_inner->addWidget(m_positions);
    m_outer->addWidget(m_inner);
    m_outer->addWidget(m_pages);
    // Both columns may be dragged down to nothing, as the caption button does.
    m_outer->setChildrenCollapsible(true);
    m_inner->setChildrenCollapsible(true);
    m_inner->setSizes({kBalanceHeight, 100});
    // Only the pages' pane has a stretch factor, so it takes the extra room when the window grows.
    m_outer->setStretchFactor(1, 1);
    setWidget(m_outer);
    m_balance->SetupGrid();
    m_positions->SetupGrid();
    // Works from the sizes of both panes, so they have to be in the splitter by now.
    setLeftColumnWidth(openLeftColumnWidth());
    store::ChangeHub &changes = manager.Application()->m_store.Changes();
    auto on = [&](store::Topic topic, void (CAccountInfoFrm::*refresh)()) {
        // The handler captures `this`, and the subscriptions are kept in m_changes, a member of
        // the same frame. Calling through the member pointer still dispatches virtually, so
        // UpdateTitle reaches an override.
        m_changes.push_back(
            changes.Subscribe(topic, {}, [this, refresh](const store::Change &) { (this->*refresh)(); }));
    };
    on(store::Topic::Balance, &CAccountInfoFrm::RefreshBalance);
    on(store::Topic::Positions, &CAccountInfoFrm::RefreshPositions);
    on(store::Topic::Orders, &CAccountInfoFrm::RefreshOrderPages);
    on(store::Topic::Account, &CAccountInfoFrm::UpdateTitle);
}

// The left column opens wide enough for the balance figures to show whole.
int CAccountInfoFrm::openLeftColumnWidth() const {
    // 200 is the least width: a balance view needing 260 opens the column at 260, one needing 150
    // at 200.
    return std::max(kLeftColumnWidth, m_balance->WholeWidth());
}

void CAccountInfoFrm::UpdateTitle() {
    std::u16string name;
    if (!LoadCurrentMessageText(kAccountInfoName, name))
        return;
    const CTradingDataStore &store = Manager().Application()->m_store;
    // A copy of the block, which the broker view in the next statement points into.
    const tagACCOUNTBLOCK account = store.CopyAccount();
    SetFrameTitle(*this, AccountInfoTitle(name, platform::fieldView(account.brokerName), store.CurrentAccountId()));
}

void CAccountInfoFrm::ApplyDisplaySettings() {
    m_balance->SetupGrid();
    m_positions->SetupGrid();
    m_pages->SetupGrids();
}

void CAccountInfoFrm::RefreshBalance() {
    m_balance->FillGrid();
    m_pages->RefreshCash();
}

void CAccountInfoFrm::RefreshPositions() {
    m_positions->FillGrid();
    m_pages->RefreshPositions();
}

void CAccountInfoFrm::RefreshOrderPages() {
    m_pages->RefreshOrderPages();
}

intptr_t CAccountInfoFrm::OnHitCaptionButton(uint32_t button, uint32_t pressed) {
    if (button != 2)
        return CMDIChildFrame::OnHitCaptionButton(button, pressed);
    // Uses the flag as it was before this press, so it has to run before the toggle below.
    setLeftColumnWidth(m_leftPaneHidden == 0 ? 0 : openLeftColumnWidth());
    m_leftPaneHidden = m_leftPaneHidden == 0 ? 1 : 0;
    return 0;
}

int CAccountInfoFrm::LeftColumnWidth() const {
    return m_outer->sizes().value(0);
}

void CAccountInfoFrm::setLeftColumnWidth(int width) {
    const QList<int> sizes = m_outer->sizes();
    // Keeps the sum of both columns: from 200 and 600, width 0 gives 0 and 800. A width of the
    // whole sum or more leaves the right column 1, never zero or negative.
    const int total = sizes.value(0) + sizes.value(1);
    m_outer->setSizes({width, std::max(total - width, 1)});
}

void CAccountInfoFrm::SaveOwnState(CTagValueStore &store) const {
    // The order is balance height, left width, order split, the same fields ApplyOwnState sets
    // back.
    WriteAccountPanes(store, AccountPanes{m_inner->sizes().value(0), m_outer->sizes().value(0),
                                          m_pages->OrderPage()->SplitPosition()});
}

bool CAccountInfoFrm::ReadOwnState(const CTagValueStore &store) {
    // m_pending is overwritten only when the saved state is complete and valid; on false it keeps
    // its former values, so ApplyOwnState is meant for after a true.
    return ReadAccountPanes(store, m_pending);
}

void CAccountInfoFrm::ApplyOwnState() {
    const QList<int> inner = m_inner->sizes();
    // Shares out the present height: panes of 300 and 100 with a saved height of 250 become 250
    // and 150. The lower pane gets at least 1 when the saved height exceeds the room.
    m_inner->setSizes(
        {m_pending.balanceHeight, std::max(inner.value(0) + inner.value(1) - m_pending.balanceHeight, 1)});
    setLeftColumnWidth(m_pending.leftWidth);
    m_pages->OrderPage()->SetSplitPosition(m_pending.orderSplit);
}
