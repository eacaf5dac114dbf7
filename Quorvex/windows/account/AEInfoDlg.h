// Broker information (template 186): the account's broker, its telephone and its information
// text, as the account block holds them when the dialog opens.
#pragma once

#include "Quorvex/windows/account/AccountDialog.h"

class CAEInfoDlg : public CAccountDialog {
public:
    enum : uint32_t { TEMPLATE = 186, IDC_INFO = 1201, IDC_PHONE = 1202, IDC_BROKER = 1203 };

    explicit CAEInfoDlg(AccountDialogServices services, QWidget *parent = nullptr);
};
