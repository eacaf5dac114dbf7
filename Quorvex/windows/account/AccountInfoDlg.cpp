/*
 * Shows the account holder's texts in a modeless dialog that is hidden, not destroyed, by its
 * close button and can be shown again. Each ShowAccountInfo first lets buildFromTemplate renew the
 * controls if needed, then takes a fresh copy of the account through the services and fills the
 * labels from it. OnClose passes the check box to the settings. The dialog reaches the store only
 * through the three service callbacks, and those that read it take the store lock.
 */
#include "Quorvex/windows/account/AccountInfoDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <mutex>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"

namespace {

constexpr int kTopLinePoints = 14;

// Controls 1195-1200 and the account block's texts they show.
struct ParticularRow {
    uint32_t id;
    std::u16string_view (*text)(const tagACCOUNTBLOCK &);
};
// The lambdas capture nothing, so they convert to the plain function pointer in ParticularRow.
// Each returns a view into the block it is given, not a text of its own.
const ParticularRow kParticulars[] = {
    {1195, [](const tagACCOUNTBLOCK &a) { return platform::fieldView(a.name); }},
    {1196, [](const tagACCOUNTBLOCK &a) { return platform::fieldView(a.country); }},
    {1197, [](const tagACCOUNTBLOCK &a) { return platform::fieldView(a.province); }},
    {1198, [](const tagACCOUNTBLOCK &a) { return platform::fieldView(a.region); }},
    {1199, [](const tagACCOUNTBLOCK &a) { return platform::fieldView(a.organisation); }},
    {1200, [](const tagACCOUNTBLOCK &a) { return platform::fieldView(a.email); }},
};

QString qs(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text));
}

} // namespace

std::u16string AccountInfoTopLine(std::u16string_view account, std::u16string_view organisation) {
    std::u16string line(account);
    line += u'@';
    line += organisation;
    return line;
}

CAccountInfoDlg::Services CAccountInfoDlg::AppServices(CQuorvexApp &app) {
    Services services;
    CTradingDataStore *store = &app.m_store;
    // The block is copied while the lock is held, so the dialog can format it afterwards without
    // the lock.
    services.account = [store] {
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        return store->account;
    };
    services.currentAccount = [store] {
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        return std::u16string(platform::fieldView(store->currentAccount));
    };
    services.storeHideFlag = [&app](int hide) { app.m_generalSettings.hideUserInfoAtLogin = hide; };
    return services;
}

CAccountInfoDlg::CAccountInfoDlg(Services services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(kTemplate));
    setModal(false);
    buildFromTemplate();
}

void CAccountInfoDlg::buildFromTemplate() {
    // False leaves the present controls alone. The font and the click connection belong to the
    // controls, so they are set only after new ones were built; connecting again to the same
    // button would run OnClose twice per click.
    if (!platform::ui::rebuildFixedControls(this, kTemplate, m_built))
        return;
    if (auto *top = platform::ui::control<QLabel>(this, IDC_TOP_LINE)) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(kTopLinePoints);
        top->setFont(font);
    }
    if (auto *close = platform::ui::control<QPushButton>(this, IDC_CLOSE))
        connect(close, &QPushButton::clicked, this, [this] { OnClose(); });
}

void CAccountInfoDlg::ShowAccountInfo() {
    buildFromTemplate();
    // Kept in a local because the views used below point into it and must stay valid until the
    // last label is set.
    const tagACCOUNTBLOCK account = m_services.account();
    m_dontShowAgain = 0;
    if (auto *top = platform::ui::control<QLabel>(this, IDC_TOP_LINE))
        top->setText(qs(AccountInfoTopLine(m_services.currentAccount(), platform::fieldView(account.organisation))));
    for (const ParticularRow &row : kParticulars)
        if (auto *label = platform::ui::control<QLabel>(this, row.id))
            label->setText(qs(row.text(account)));
    if (auto *box = platform::ui::control<QCheckBox>(this, IDC_DONT_SHOW))
        box->setChecked(false);
    show();
    raise();
}

void CAccountInfoDlg::OnClose() {
    if (const auto *box = platform::ui::control<QCheckBox>(this, IDC_DONT_SHOW))
        m_dontShowAgain = box->isChecked() ? 1 : 0;
    // An unticked box stores 0, so closing the dialog also clears a 1 stored earlier. Without the
    // check box the value is the 0 that ShowAccountInfo set.
    m_services.storeHideFlag(m_dontShowAgain);
    hide();
}
