/*
 * Shows whether the account is online and lets an administrator force it out or set its usage
 * level. The starting state comes from the figures the dialog was given. Both actions ask for the
 * user information again after their request; forcing out leaves the dialog open, while a level
 * change closes it.
 */
#include "Quorvex/windows/admin/AccountControlDlg.h"

#include <QPushButton>

#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/TextFormat.h"
#include "Quorvex/windows/admin/AccountAdminRules.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxes.h"

CAccountControlDlg::CAccountControlDlg(AccountDialogServices services, QWidget *parent)
    : CAccountDialog(TEMPLATE, std::move(services), parent) {
    const AccountControlStart start = AccountControlStartOf(m_services.figures);
    setItemText(IDC_STATE, QString::fromStdU16String(LoadResString(start.stateText)));
    if (auto *kick = item<QPushButton>(IDC_KICK)) {
        kick->setEnabled(start.kickEnabled);
        connect(kick, &QPushButton::clicked, this, &CAccountControlDlg::OnKickOut);
    }
    // radio works on a variable it can write to, so the constant start value is copied first.
    int32_t level = start.level;
    platform::ui::DataExchange(this, false).radio(IDC_LEVEL0, level);
    if (auto *change = item<QPushButton>(IDC_CHANGE))
        connect(change, &QPushButton::clicked, this, &CAccountControlDlg::OnChange);
}

// A missing service and a send that returns 0 both end here with the state and the button
// untouched. The new state is written from the successful send, without waiting for the figures
// just requested.
void CAccountControlDlg::OnKickOut() {
    if (!m_services.kickUser || !m_services.kickUser(m_services.account))
        return;
    if (m_services.requestUserInfo)
        m_services.requestUserInfo();
    const std::u16string text = shelltext::FormatText(LoadResString(IDS_USER_KICKED_OUT), {m_services.account});
    platform::ui::messageBox(this, QString::fromStdU16String(text));
    setItemText(IDC_STATE, QString::fromStdU16String(LoadResString(IDS_KICKED_OUT)));
    if (auto *kick = item<QPushButton>(IDC_KICK))
        kick->setEnabled(false);
}

// An account at level 7 opens with no button checked; if none is chosen, level stays -1 and 7 is
// sent back instead of a cast -1. The dialog closes whatever setAccountControl returns.
void CAccountControlDlg::OnChange() {
    int32_t level = -1;
    platform::ui::DataExchange(this, true).radio(IDC_LEVEL0, level);
    // A group with no button checked keeps the account's level.
    const uint32_t sent = level >= 0 ? static_cast<uint32_t>(level) : m_services.figures.usageLevel;
    if (m_services.setAccountControl)
        m_services.setAccountControl(m_services.account, sent);
    if (m_services.requestUserInfo)
        m_services.requestUserInfo();
    accept();
}
