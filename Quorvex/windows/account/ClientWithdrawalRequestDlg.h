// Cash withdrawal request (template 155): the account's remaining cash, and either a withdrawal
// or a deposit with a description, sent as an account-limit request of kind 2 (a withdrawal
// negative).
#pragma once

#include "Quorvex/windows/account/AccountDialog.h"

class CClientWithdrawalRequestDlg : public CAccountDialog {
public:
    enum : uint32_t {
        TEMPLATE = 155,
        IDC_REMAINING = 1186,
        IDC_WITHDRAWAL = 1187,
        IDC_DESCRIPTION = 1188,
        IDC_DEPOSIT = 1189,
    };

    explicit CClientWithdrawalRequestDlg(AccountDialogServices services, QWidget *parent = nullptr);
    void accept() override;
};
