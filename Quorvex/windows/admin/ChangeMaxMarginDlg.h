// Change maximum margin (template 179): the account's current maximum margin and a new one of
// digits, sent as an account-limit request of kind 1.
#pragma once

#include "Quorvex/windows/account/AccountDialog.h"

class CChangeMaxMarginDlg : public CAccountDialog {
public:
    enum : uint32_t { TEMPLATE = 179, IDC_CURRENT = 1181, IDC_NEW = 1182 };

    explicit CChangeMaxMarginDlg(AccountDialogServices services, QWidget *parent = nullptr);
    void accept() override;
};
