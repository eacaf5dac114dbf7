// Account control (template 176): whether the current account is logged in, the kick-out that
// forces it out, and its usage level 0-3 with the change that sends it.
#pragma once

#include "Quorvex/windows/account/AccountDialog.h"

class CAccountControlDlg : public CAccountDialog {
public:
    enum : uint32_t { TEMPLATE = 176, IDC_STATE = 1185, IDC_KICK = 1049, IDC_LEVEL0 = 1102, IDC_CHANGE = 1050 };

    explicit CAccountControlDlg(AccountDialogServices services, QWidget *parent = nullptr);

    // Sends KickUser; once sent, asks for the figures again, tells that the account was forced
    // out and disables the button. Nothing changes when it could not be sent.
    void OnKickOut();
    // Sends the chosen level and asks for the figures again, then closes with OK.
    void OnChange();
};
