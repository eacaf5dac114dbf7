// The account information window (type 11): the balance summary above the position summary in
// a left column that caption button 2 hides and shows again at 200 wide, beside the summary
// pages' pane. State tag 500 keeps the pane sizes.
#pragma once

#include <string>

#include <vector>

#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/windows/account/AccountRules.h"

class CAccountBalanceSummaryView;
class CAccountPositionSummaryView;
class CAccountSummaryPageView;
class QSplitter;

// "%s< AE:%s >< %s >" of the window name, the broker and the account viewed.
std::u16string AccountInfoTitle(std::u16string_view name, std::u16string_view broker, std::u16string_view account);

class CAccountInfoFrm : public CMDIChildFrame {
public:
    explicit CAccountInfoFrm(CWindowManager &manager);

    void UpdateTitle() override;
    void ApplyDisplaySettings() override;
    // What the store's changes of the account's figures, positions and orders refill.
    void RefreshBalance();
    void RefreshPositions();
    void RefreshOrderPages();
    intptr_t OnHitCaptionButton(uint32_t button, uint32_t pressed) override;

    CAccountBalanceSummaryView *BalanceView() const { return m_balance; }
    CAccountPositionSummaryView *PositionView() const { return m_positions; }
    CAccountSummaryPageView *PagesView() const { return m_pages; }
    int LeftColumnWidth() const;
    bool LeftPaneHidden() const { return m_leftPaneHidden != 0; }

protected:
    void SaveOwnState(CTagValueStore &store) const override;
    bool ReadOwnState(const CTagValueStore &store) override;
    void ApplyOwnState() override;

private:
    void setLeftColumnWidth(int width);
    int openLeftColumnWidth() const;

    QSplitter *m_outer;
    QSplitter *m_inner;
    CAccountBalanceSummaryView *m_balance;
    CAccountPositionSummaryView *m_positions;
    CAccountSummaryPageView *m_pages;
    int m_leftPaneHidden = 0;
    AccountPanes m_pending;
    std::vector<store::Subscription> m_changes;
};
