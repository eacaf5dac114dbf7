// The account-information dialog (template 185): the account holder's particulars, shown once
// after each login unless the user asked not to see it again. Made once, modeless, by the window
// manager; its check box goes to the general settings' no-user-information field.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/shell/gui/WindowManager.h"

class CQuorvexApp;
struct QxResDialog;

// The top line: "%s@%s" of the account viewed and its organisation.
std::u16string AccountInfoTopLine(std::u16string_view account, std::u16string_view organisation);

class CAccountInfoDlg : public QDialog, public IAccountInfoDialog {
public:
    static constexpr uint32_t kTemplate = 185;
    enum : uint32_t { IDC_TOP_LINE = 1194, IDC_DONT_SHOW = 1047, IDC_CLOSE = 3 };

    struct Services {
        std::function<tagACCOUNTBLOCK()> account;
        std::function<std::u16string()> currentAccount;
        // Stores "don't show again" (1) or not (0).
        std::function<void(int hide)> storeHideFlag;
    };
    static Services AppServices(CQuorvexApp &app);

    explicit CAccountInfoDlg(Services services, QWidget *parent = nullptr);

    // Shows the dialog with the box cleared and the seven texts of the account viewed.
    void ShowAccountInfo() override;
    // Button 3: the box to the settings, then hidden.
    void OnClose();
    int m_dontShowAgain = 0;

private:
    // The controls of the current language's template (again after a language switch).
    void buildFromTemplate();

    Services m_services;
    const QxResDialog *m_built = nullptr;
};
