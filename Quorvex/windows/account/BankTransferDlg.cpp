/*
 * Gathers a bank transfer from the dialog template's controls, has CheckBankTransfer judge it and
 * hands it to the session. The constructor fills the controls from the Services, and an event
 * filter notes which password field the on-screen keyboard should serve. accept reads the form,
 * checks it and sends it; a refusal or a failed send leaves the dialog open with its entries. The
 * ways of closing meet in done, which wipes both password fields.
 */
#include "Quorvex/windows/account/BankTransferDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <mutex>

#include "Quorvex/res/ComboLists.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/account/BankTransferRules.h"
#include "Quorvex/windows/orders/OrderChecks.h"
#include "Quorvex/windows/account/SoftkeyBoardDlg.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/SecretEdit.h"

namespace {

constexpr uint32_t kTemplate = 190;
constexpr uint32_t IDC_DIRECTION = 1214;
constexpr uint32_t IDC_FUND_PASSWORD = 1216;
constexpr uint32_t IDC_BANK_PASSWORD = 1048;
constexpr uint32_t IDC_BANK = 1045;
constexpr uint32_t IDC_AMOUNT = 1049;
constexpr uint32_t IDC_KEYBOARD = 1217;
// Bank to futures, then futures to bank.
constexpr FixedComboList kDirections = *FindFixedComboList(kTemplate, IDC_DIRECTION);

} // namespace

CBankTransferDlg::Services CBankTransferDlg::AppServices(CQuorvexApp &app) {
    Services services;
    {
        // The banks are copied once, when the services are made. The combo box and accept both
        // index this copy, so a later change in the store can't shift the chosen entry to another
        // bank.
        std::lock_guard<std::recursive_mutex> lock(app.m_store.StoreLock());
        for (uint32_t i = 0; i < app.m_store.bankCount && app.m_store.banks; ++i)
            services.banks.push_back(app.m_store.banks[i]);
    }
    services.transfer = [session = &app.m_session](std::u16string_view code, std::u16string_view fund,
                                                   std::u16string_view bank, double amount) {
        return session->BankTransfer(code, fund, bank, amount);
    };
    services.openKeyboard = [](QLineEdit *target, QWidget *parent) {
        CSoftkeyBoardDlg keyboard(target, SystemRandomBelow, parent);
        keyboard.exec();
    };
    return services;
}

CBankTransferDlg::CBankTransferDlg(Services services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    setFixedSize(size());
    if (auto *direction = platform::ui::control<QComboBox>(this, IDC_DIRECTION)) {
        for (uint32_t id = kDirections.firstText; id < kDirections.firstText + kDirections.count; ++id)
            direction->addItem(platform::ui::toQString(platform::ui::resources().string(id)));
        direction->setCurrentIndex(0);
    }
    if (auto *bank = platform::ui::control<QComboBox>(this, IDC_BANK)) {
        for (const tagUSERBANK &entry : m_services.banks)
            bank->addItem(QString::fromStdU16String(BankEntryText(entry)));
        // With no banks the index is -1, which CheckBankTransfer refuses.
        bank->setCurrentIndex(m_services.banks.empty() ? -1 : 0);
    }
    const std::pair<uint32_t, int> limits[] = {{IDC_FUND_PASSWORD, kFundPasswordLength},
                                               {IDC_BANK_PASSWORD, kBankPasswordLength}};
    // Only the two password fields get the event filter; without it m_target would never change
    // from its first value.
    for (const auto &[id, length] : limits)
        if (QLineEdit *field = edit(id)) {
            field->setMaxLength(length);
            field->installEventFilter(this);
        }
    // The starting 0 isn't a valid amount: left as it is, the check refuses it.
    if (QLineEdit *amount = edit(IDC_AMOUNT))
        amount->setText(QStringLiteral("0"));
    if (auto *keyboard = platform::ui::control<QPushButton>(this, IDC_KEYBOARD))
        connect(keyboard, &QPushButton::clicked, this, &CBankTransferDlg::OnKeyboard);
}

// Covers a dialog destroyed without passing through done. The edit fields are children, which Qt
// deletes after this body, so they can still be reached here.
CBankTransferDlg::~CBankTransferDlg() {
    wipeFields();
}

QLineEdit *CBankTransferDlg::edit(uint32_t id) const {
    return platform::ui::control<QLineEdit>(this, id);
}

// Only focus entering a password field moves the target. Pressing the keyboard button, or visiting
// the amount, therefore leaves it on the password field used last. The event is always passed on.
bool CBankTransferDlg::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == edit(IDC_FUND_PASSWORD))
            m_target = 1;
        else if (watched == edit(IDC_BANK_PASSWORD))
            m_target = 0;
    }
    return QDialog::eventFilter(watched, event);
}

// Before either field has had the focus, m_target is 1 and the keyboard types into the fund
// password.
void CBankTransferDlg::OnKeyboard() {
    QLineEdit *target = edit(m_target == 1 ? IDC_FUND_PASSWORD : IDC_BANK_PASSWORD);
    if (target && m_services.openKeyboard)
        m_services.openKeyboard(target, this);
}

void CBankTransferDlg::wipeFields() {
    platform::ui::clearSecret(edit(IDC_FUND_PASSWORD));
    platform::ui::clearSecret(edit(IDC_BANK_PASSWORD));
}

void CBankTransferDlg::accept() {
    auto *direction = platform::ui::control<QComboBox>(this, IDC_DIRECTION);
    auto *bank = platform::ui::control<QComboBox>(this, IDC_BANK);
    const std::u16string amountText = edit(IDC_AMOUNT) ? edit(IDC_AMOUNT)->text().trimmed().toStdU16String() : u"";
    BankTransferForm form;
    form.direction = direction ? direction->currentIndex() : 0;
    form.bankIndex = bank ? bank->currentIndex() : -1;
    form.bankCount = static_cast<uint32_t>(m_services.banks.size());
    form.amount = amountText;
    // The form carries only whether a password was typed, so the rules never receive the passwords
    // themselves.
    form.fundPasswordTyped = !edit(IDC_FUND_PASSWORD)->text().isEmpty();
    form.bankPasswordTyped = !edit(IDC_BANK_PASSWORD)->text().isEmpty();
    const BankTransferOrder order = CheckBankTransfer(form);
    if (!PassesMoneyCheck(this, order.refusal))
        return;
    // The passwords are read out only once the check has passed.
    platform::SecretText fund;
    platform::SecretText bankPassword;
    platform::ui::readSecret(edit(IDC_FUND_PASSWORD), fund);
    platform::ui::readSecret(edit(IDC_BANK_PASSWORD), bankPassword);
    // The index is in range here because the check refused anything outside bankCount, which is
    // the size of this same list. Without a transfer service the result is 0, as for a request
    // that wasn't sent.
    const int sent =
        m_services.transfer && m_services.transfer(BankCodeText(m_services.banks[static_cast<size_t>(form.bankIndex)]),
                                                   fund, bankPassword, order.amount);
    if (sent) {
        wipeFields();
        QDialog::accept();
    }
}

// QDialog's accept and reject both end here, so cancelling wipes the fields as well. After a
// successful send this is a second wipe of fields already empty.
void CBankTransferDlg::done(int result) {
    wipeFields();
    QDialog::done(result);
}
