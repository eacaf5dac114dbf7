// What the account administration and money dialogs share: the current account with its block
// as the dialog starts, the session's requests they send without waiting, and a base that
// builds a template and shows the account (control 1179).
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Quorvex/session/StoreRecords.h"
#include "platform/ui/DialogBuilder.h"

class CQuorvexApp;

struct AccountDialogServices {
    std::u16string account; // the program's current account
    tagACCOUNTBLOCK figures{};
    // Each returns non-zero when the request was sent.
    std::function<int(std::u16string_view account)> kickUser;
    std::function<int(std::u16string_view account, uint32_t level)> setAccountControl;
    std::function<int(std::u16string_view description, std::u16string_view currency, uint32_t kind, double amount)>
        setAccountLimit; // for the current account
    std::function<int()> requestUserInfo;
};
AccountDialogServices AppAccountDialogServices(CQuorvexApp &app);

// Runs one of the dialogs modally on the program's current account.
template <class Dialog> void RunAccountDialog(CQuorvexApp &app, QWidget *parent) {
    Dialog dialog(AppAccountDialogServices(app), parent);
    dialog.exec();
}

class CAccountDialog : public QDialog {
public:
    enum : uint32_t { IDC_ACCOUNT = 1179, IDC_CURRENCY = 1180 };

protected:
    CAccountDialog(uint32_t templateId, AccountDialogServices services, QWidget *parent);

    template <class T> T *item(uint32_t id) const { return platform::ui::control<T>(this, id); }
    void setItemText(uint32_t id, const QString &text) const;
    QString itemText(uint32_t id) const;
    // The refusal's box when `stringId` is not 0 (an amount above the limit names it); true when
    // there is none.
    bool passes(uint32_t stringId);

    AccountDialogServices m_services;
};
