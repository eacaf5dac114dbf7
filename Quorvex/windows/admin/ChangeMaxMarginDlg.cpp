/*
 * Shows the current maximum margin with two decimals and sends a new one as an account-limit
 * request. The entry stays text until CheckMaxMargin turns it into an amount or a refusal.
 */
#include "Quorvex/windows/admin/ChangeMaxMarginDlg.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "Quorvex/windows/admin/AccountAdminRules.h"
#include "Quorvex/windows/grid/CellText.h"

CChangeMaxMarginDlg::CChangeMaxMarginDlg(AccountDialogServices services, QWidget *parent)
    : CAccountDialog(TEMPLATE, std::move(services), parent) {
    setItemText(IDC_CURRENCY, QString::fromStdU16String(std::u16string(kAccountCurrency)));
    setItemText(IDC_CURRENT, QString::fromStdU16String(PrintfText("%0.2f", m_services.figures.maxMargin)));
    // The pattern keeps out signs, decimal points and letters but matches an empty text, so
    // CheckMaxMargin must cope with that. The edit owns the validator.
    if (auto *fresh = item<QLineEdit>(IDC_NEW))
        fresh->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), fresh));
}

void CChangeMaxMarginDlg::accept() {
    const AccountLimitRequest request = CheckMaxMargin(itemText(IDC_NEW).toStdU16String());
    if (!passes(request.refusal))
        return;
    sendAccountLimit(u"", kAccountCurrency, LIMIT_MAX_MARGIN, request.amount);
}
