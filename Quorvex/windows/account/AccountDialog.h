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
#include "Quorvex/shell/core/RequestEndWatch.h"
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
    // The end of the next account-limit answer reaches `listener` until the watch returned is
    // dropped; without it a dialog closes as soon as its request left.
    std::function<int(std::function<void(RequestEndKind)> listener)> watchAccountLimit;
    std::function<void(int watch)> unwatch;
};
AccountDialogServices AppAccountDialogServices(CQuorvexApp &app);

// Runs one of the dialogs modally on the program's current account.
template <class Dialog> void RunAccountDialog(CQuorvexApp &app, QWidget *parent) {
    Dialog dialog(AppAccountDialogServices(app), parent);
    dialog.exec();
}

class CAccountDialog : public QDialog {
public:
    enum : uint32_t { IDC_OK = 1, IDC_ACCOUNT = 1179, IDC_CURRENCY = 1180 };

    ~CAccountDialog() override;
    void done(int result) override;
    // Whether the dialog waits for the broker's answer to its request.
    bool Awaiting() const { return m_watch != 0; }

protected:
    CAccountDialog(uint32_t templateId, AccountDialogServices services, QWidget *parent);

    template <class T> T *item(uint32_t id) const { return platform::ui::control<T>(this, id); }
    void setItemText(uint32_t id, const QString &text) const;
    QString itemText(uint32_t id) const;
    // The refusal's box when `stringId` is not 0 (an amount above the limit names it); true when
    // there is none.
    bool passes(uint32_t stringId);
    // Sends the account limit for the current account and waits, with OK disabled, for the
    // broker: done closes the dialog with OK; a refusal or no answer, told by the main frame,
    // gives OK back with everything as typed. A request that cannot be sent closes it at once.
    void sendAccountLimit(std::u16string_view description, std::u16string_view currency, uint32_t kind, double amount);

    AccountDialogServices m_services;

private:
    void onAnswer(RequestEndKind end);
    void stopWatching();
    int m_watch = 0;
};
