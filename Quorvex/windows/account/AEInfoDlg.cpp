/*
 * Fills three text controls once, in the constructor, from the account block that the base class
 * has taken over.
 */
#include "Quorvex/windows/account/AEInfoDlg.h"

#include "platform/core/Utf16.h"

CAEInfoDlg::CAEInfoDlg(AccountDialogServices services, QWidget *parent)
    : CAccountDialog(TEMPLATE, std::move(services), parent) {
    // Read from the member, as `services` was moved into the base.
    const tagACCOUNTBLOCK &account = m_services.figures;
    const std::pair<uint32_t, std::u16string_view> texts[] = {
        {IDC_BROKER, platform::fieldView(account.brokerText1)},
        {IDC_PHONE, platform::fieldView(account.brokerText2)},
        {IDC_INFO, platform::fieldView(account.brokerInfo)},
    };
    for (const auto &[id, text] : texts)
        setItemText(id, QString::fromStdU16String(std::u16string(text)));
}
