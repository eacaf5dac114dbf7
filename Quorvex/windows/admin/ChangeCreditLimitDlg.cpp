/*
 * Shows the current credit limit beside a new one starting at 0, and turns an accepted whole
 * number into an account-limit request. The constructor fills the controls; accept reads the entry
 * back, has it checked and sends the checked amount.
 */
#include "Quorvex/windows/admin/ChangeCreditLimitDlg.h"

#include "Quorvex/windows/admin/AccountAdminRules.h"
#include "platform/ui/DataExchange.h"

CChangeCreditLimitDlg::CChangeCreditLimitDlg(AccountDialogServices services, QWidget *parent)
    : CAccountDialog(TEMPLATE, std::move(services), parent) {
    setItemText(IDC_CURRENCY, QString::fromStdU16String(std::u16string(kAccountCurrency)));
    double current = m_services.figures.creditLimit;
    int32_t fresh = 0;
    platform::ui::DataExchange show(this, false);
    show.text(IDC_CURRENT, current);
    show.text(IDC_NEW, fresh);
}

void CChangeCreditLimitDlg::accept() {
    int32_t limit = 0;
    platform::ui::DataExchange read(this, true);
    read.text(IDC_NEW, limit);
    // Leaving here keeps the initial 0 from passing for an entered limit.
    if (read.failed())
        return;
    const AccountLimitRequest request = CheckCreditLimit(limit);
    if (!passes(request.refusal))
        return;
    sendAccountLimit(u"", kAccountCurrency, LIMIT_CREDIT, request.amount);
}
