// Change credit limit (template 174): the account's current limit and a new whole limit, sent
// as an account-limit request of kind 0.
#pragma once

#include "Quorvex/windows/account/AccountDialog.h"

class CChangeCreditLimitDlg : public CAccountDialog {
public:
    enum : uint32_t { TEMPLATE = 174, IDC_CURRENT = 1181, IDC_NEW = 1182 };

    explicit CChangeCreditLimitDlg(AccountDialogServices services, QWidget *parent = nullptr);
    void accept() override;
};
