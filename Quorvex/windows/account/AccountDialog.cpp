/*
 * Gives the account dialogs a snapshot of the current account with callbacks into the session, and
 * a base that builds the template and sends an account limit. sendAccountLimit registers a watch,
 * sends the request and leaves the dialog open with OK disabled; onAnswer then closes it or
 * enables OK. A non-zero m_watch means an answer is awaited. done and the destructor both drop the
 * watch, because its callback holds a pointer to the dialog.
 */
#include "Quorvex/windows/account/AccountDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <mutex>

#include "Quorvex/session/ProtocolTypes.h"
#include "Quorvex/session/TradeSession.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/orders/OrderChecks.h"
#include "platform/core/Utf16.h"
#include "platform/ui/ResourceModule.h"

AccountDialogServices AppAccountDialogServices(CQuorvexApp &app) {
    AccountDialogServices services;
    {
        // One lock spans both reads, so the account number and its figures cannot change between
        // them. The callbacks set below run later, outside this lock.
        std::lock_guard<std::recursive_mutex> guard(app.m_store.StoreLock());
        services.account = std::u16string(platform::fieldView(app.m_store.currentAccount));
        services.figures = app.m_store.account;
    }
    CTradeSession *session = &app.m_session;
    // The callbacks keep a bare pointer or reference into `app`, which therefore has to outlive
    // the dialog.
    services.kickUser = [session](std::u16string_view account) { return session->KickUser(account); };
    services.setAccountControl = [session](std::u16string_view account, uint32_t level) {
        return session->SetAccountControl(account, level);
    };
    services.setAccountLimit = [session](std::u16string_view description, std::u16string_view currency, uint32_t kind,
                                         double amount) {
        return session->SetAccountLimit(description, currency, kind, amount);
    };
    services.requestUserInfo = [session] { return session->RequestUserInfo(); };
    services.watchAccountLimit = [&app](std::function<void(RequestEndKind)> listener) {
        return app.m_requestEnds.Watch(REQ_ACCOUNTLIMIT, std::move(listener));
    };
    services.unwatch = [&app](int watch) { app.m_requestEnds.Unwatch(watch); };
    return services;
}

CAccountDialog::CAccountDialog(uint32_t templateId, AccountDialogServices services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(templateId));
    if (const QxResDialog *layout = platform::ui::resources().dialog(templateId))
        platform::ui::buildControls(this, *layout);
    setFixedSize(size());
    // setItemText does nothing for a control it cannot find, so this has to follow buildControls.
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
    if (auto *edit = item<QLineEdit>(id))
        return edit->text();
    if (auto *label = item<QLabel>(id))
        return label->text();
    return {};
}

bool CAccountDialog::passes(uint32_t stringId) {
    return PassesMoneyCheck(this, stringId);
}

CAccountDialog::~CAccountDialog() {
    stopWatching();
}

void CAccountDialog::sendAccountLimit(std::u16string_view description, std::u16string_view currency, uint32_t kind,
                                      double amount) {
    // Watched before it leaves, so no answer can pass unseen.
    if (m_services.watchAccountLimit && m_services.unwatch)
        m_watch = m_services.watchAccountLimit([this](RequestEndKind end) { onAnswer(end); });
    const bool sent = m_services.setAccountLimit && m_services.setAccountLimit(description, currency, kind, amount);
    // QDialog::accept ends in the virtual done, which also drops a watch registered for a request
    // that was not sent.
    if (!sent || !Awaiting()) {
        QDialog::accept();
        return;
    }
    // A second press would overwrite m_watch while the first answer is still due.
    if (auto *ok = item<QPushButton>(IDC_OK))
        ok->setEnabled(false);
}

void CAccountDialog::onAnswer(RequestEndKind end) {
    // Dropped before the outcome is looked at, so after a refusal m_watch is 0 and the next OK
    // registers a new watch.
    stopWatching();
    if (end == RequestEndKind::Done) {
        QDialog::accept();
        return;
    }
    if (auto *ok = item<QPushButton>(IDC_OK))
        ok->setEnabled(true);
}

void CAccountDialog::stopWatching() {
    if (m_watch != 0 && m_services.unwatch)
        m_services.unwatch(m_watch);
    // Zeroed so that onAnswer, done and the destructor can follow one another and still unwatch
    // once.
    m_watch = 0;
}

void CAccountDialog::done(int result) {
    // Closed while waiting: the main frame still tells the answer when it comes.
    stopWatching();
    QDialog::done(result);
}
