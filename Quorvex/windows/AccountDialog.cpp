/*
 * Gathers what an account dialog needs from the application and gives the dialogs' base class its
 * means to show and read template controls. AppAccountDialogServices copies the current account
 * and its figures out of the store and wraps the session's requests; the CAccountDialog
 * constructor then builds the template and puts that account in its control. The account and
 * figures are a snapshot, so later store changes do not reach a dialog already open.
 */
#include "Quorvex/windows/AccountDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <mutex>

#include "Quorvex/session/TradeSession.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/QuorvexApp.h"
#include "Quorvex/windows/OrderChecks.h"
#include "platform/core/Utf16.h"
#include "platform/ui/ResourceModule.h"

AccountDialogServices AppAccountDialogServices(CQuorvexApp &app) {
    AccountDialogServices services;
    {
        // Name and block are copied under one lock, so both belong to the same moment.
        std::lock_guard<std::recursive_mutex> guard(app.m_store.StoreLock());
        services.account = std::u16string(platform::fieldView(app.m_store.currentAccount));
        services.figures = app.m_store.account;
    }
    // The requests keep this bare pointer, so the services must not outlive the application
    // object.
    CTradeSession *session = &app.m_session;
    services.kickUser = [session](std::u16string_view account) { return session->KickUser(account); };
    services.setAccountControl = [session](std::u16string_view account, uint32_t level) {
        return session->SetAccountControl(account, level);
    };
    services.setAccountLimit = [session](std::u16string_view description, std::u16string_view currency, uint32_t kind,
                                         double amount) {
        return session->SetAccountLimit(description, currency, kind, amount);
    };
    services.requestUserInfo = [session] { return session->RequestUserInfo(); };
    return services;
}

CAccountDialog::CAccountDialog(uint32_t templateId, AccountDialogServices services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(templateId));
    // Without a layout for the id the dialog gets no controls from here.
    if (const QxResDialog *layout = platform::ui::resources().dialog(templateId))
        platform::ui::buildControls(this, *layout);
    setFixedSize(size());
    setItemText(IDC_ACCOUNT, QString::fromStdU16String(m_services.account));
}

void CAccountDialog::setItemText(uint32_t id, const QString &text) const {
    if (auto *label = item<QLabel>(id))
        label->setText(text);
    else if (auto *edit = item<QLineEdit>(id))
        edit->setText(text);
    else if (auto *box = item<QPlainTextEdit>(id))
        box->setPlainText(text);
}

QString CAccountDialog::itemText(uint32_t id) const {
    // The edit is tried first; an id that matches neither kind gives an empty string.
    if (auto *edit = item<QLineEdit>(id))
        return edit->text();
    if (auto *label = item<QLabel>(id))
        return label->text();
    return {};
}

bool CAccountDialog::passes(uint32_t stringId) {
    return PassesMoneyCheck(this, stringId);
}
