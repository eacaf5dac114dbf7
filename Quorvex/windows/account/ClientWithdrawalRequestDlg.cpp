/*
 * Takes a withdrawal or a deposit and sends it as one signed cash request: a withdrawal of 500
 * goes out as -500, a deposit of 500 as 500. CheckWithdrawal settles both the sign and the
 * refusal; the dialog only carries texts between the controls and that check.
 */
#include "Quorvex/windows/account/ClientWithdrawalRequestDlg.h"

#include <QComboBox>
#include <QLineEdit>

#include "Quorvex/windows/admin/AccountAdminRules.h"

CClientWithdrawalRequestDlg::CClientWithdrawalRequestDlg(AccountDialogServices services, QWidget *parent)
    : CAccountDialog(TEMPLATE, std::move(services), parent) {
    if (auto *currency = item<QComboBox>(IDC_CURRENCY)) {
        currency->addItem(QString::fromStdU16String(std::u16string(kAccountCurrency)));
        currency->setCurrentIndex(0);
        currency->setEnabled(false);
    }
    setItemText(IDC_REMAINING, QString::fromStdU16String(RemainingCashText(m_services.figures)));
}

void CClientWithdrawalRequestDlg::accept() {
    const std::u16string withdrawal = itemText(IDC_WITHDRAWAL).toStdU16String();
    const std::u16string deposit = itemText(IDC_DEPOSIT).toStdU16String();
    // A refusal keeps both amounts as typed, so the user corrects rather than types again.
    const AccountLimitRequest request = CheckWithdrawal(withdrawal, deposit);
    if (!passes(request.refusal))
        return;
    // The combo box holds a single entry and is disabled, so both branches give kAccountCurrency.
    auto *currency = item<QComboBox>(IDC_CURRENCY);
    const std::u16string currencyText =
        currency ? currency->currentText().toStdU16String() : std::u16string(kAccountCurrency);
    sendAccountLimit(itemText(IDC_DESCRIPTION).toStdU16String(), currencyText, LIMIT_CASH, request.amount);
}
