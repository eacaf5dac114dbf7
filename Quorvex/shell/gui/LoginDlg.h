// The login dialog (template 130): address, user, password, profiles, the automatic-relogin
// box, the notice text, a status bar with the login's progress texts, three language buttons
// and the FAQ button. One object for the whole run; each DoModal makes and destroys its
// window. The login sequence runs on a worker thread that reports back through the GUI bridge;
// while it runs nothing in the dialog can close it or switch the language.
#pragma once

#include <QPointer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Quorvex/shell/desktop/LoginProfiles.h"
#include "Quorvex/shell/gui/SessionGuiBridge.h"
#include "platform/core/SecureMemory.h"

class QDialog;
class QString;
class QStatusBar;
class QWidget;

class CLoginDlg : public ILoginProgressTarget {
public:
    // What the dialog reaches outside itself; the program fills these from the application.
    struct Services {
        // The login sequence, on the worker thread: 1 on success.
        std::function<int(std::u16string_view address, std::u16string_view user, std::u16string_view password)>
            loginSequence;
        // Runs a call on the GUI thread and waits (the GUI bridge's send).
        std::function<bool(std::function<void()>)> sendToGui;
        // On success, on the GUI thread: store fields, desktop, address file, profiles, flag.
        std::function<void(const std::u16string &address, const std::u16string &user)> loggedIn;
        // The language commands (32773, 32807, 32808) to the main frame, queued.
        std::function<void(uint32_t command)> postFrameCommand;
        // The FAQ page.
        std::function<void()> openFaq;
        // Where the dialog's registration for progress texts goes (the session's GUI bridge).
        CSessionGuiBridge *progress = nullptr;
    };

    enum : uint32_t {
        IDC_ADDRESS = 1004,
        IDC_USER = 1007,
        IDC_PASSWORD = 1008,
        IDC_NOTICE = 1009,
        IDC_AUTORELOGIN = 1010,
        IDC_LOGIN = 1018,
        IDC_PROFILE = 1224,
        IDC_FAQ = 3,
        IDC_ENGLISH = 1000,
        IDC_TRADITIONAL = 1001,
        IDC_SIMPLIFIED = 1002,
        IDC_STATUSBAR = 100,
        CMD_RESULT = 100,
        CMD_PROGRESS = 200,
    };

    CLoginDlg();
    ~CLoginDlg() override;
    CLoginDlg(const CLoginDlg &) = delete;
    CLoginDlg &operator=(const CLoginDlg &) = delete;

    void SetServices(Services services) { m_services = std::move(services); }

    // Runs the dialog modally: 1 (OK) after a successful login, 2 (Cancel) otherwise. A dialog
    // already open is only brought to the front (and gives 0): it never runs twice at once.
    int DoModal(QWidget *parent);
    bool IsOpen() const { return !m_window.isNull(); }
    // Ends an open dialog as cancelled (the language switch); ignored while the worker runs.
    void CancelModal();

    // The worker's reports (the dialog's OnCommand): 100 with the result, 200 with a text.
    bool OnCommand(uint32_t command, intptr_t lParam);
    void OnProgressText(const std::u16string &text) override;

    // Set by the relogin before it opens the dialog; cleared after it.
    void SetPassword(std::u16string_view password);
    void ClearPassword();
    void SetAutoLogin(bool on) { m_autoLogin = on ? 1 : 0; }
    int32_t AutoLogin() const { return m_autoLogin; }
    // The password of the last successful login, for the relogin alone.
    const platform::SecretText &ReloginPassword() const { return m_reloginPassword; }
    // A password change the broker accepted: the relogin uses the new one.
    void SetReloginPassword(std::u16string_view password);
    void ForgetReloginPassword();

    const std::u16string &Address() const { return m_address; }
    const std::u16string &UserName() const { return m_userName; }
    const std::u16string &LastProgressText() const { return m_lastProgress; }
    bool WorkerRunning() const { return m_workerRunning.load(); }
    int32_t AutoReloginBox() const { return m_autoReloginBox; }
    void SetAutoReloginBox(int32_t on) { m_autoReloginBox = on; }
    // The built-in login server address.
    static const char16_t *DefaultAddress();
    // The window while it is open (tests drive it by control ids).
    QDialog *Window() const { return m_window.data(); }

private:
    void OnInitDialog();
    void OnLogin();
    void OnLoginSuccess();
    // A file of the success steps that could not be saved: traced, and shown to the user.
    void ReportFailedSave(const QString &file, int error);
    void OnProfileChosen(int index);
    void SetBusy(bool busy);
    void PushToControls();
    void PullFromControls();
    void JoinWorker();

    Services m_services;
    std::thread m_worker;
    std::atomic<bool> m_workerRunning{false};
    int32_t m_autoLogin = 0;
    std::u16string m_address;
    std::u16string m_userName;
    platform::SecretText m_password;        // secure memory: see SecretText
    platform::SecretText m_reloginPassword; // the same
    std::u16string m_lastProgress;
    int32_t m_autoReloginBox = 0;
    std::vector<tagLOGINPROFILE> m_profiles;
    QPointer<QDialog> m_window;
    QStatusBar *m_statusBar = nullptr;
};
