// The password-change dialog (template 152). OK checks the three texts and sends the change on a
// worker thread; while it runs, OK, Cancel, Escape and the close box do nothing. The worker
// reports back through the GUI bridge: command 100 on success (string 623, the dialog closes),
// 200 on failure (string 624, the texts stay for another try). The worker is a std::thread,
// joined before the next try and when the dialog goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "Quorvex/shell/gui/HelpCaptionDialog.h"
#include "platform/core/SecureMemory.h"

class QCloseEvent;

class CChangePasswordDlg : public CHelpCaptionDialog {
public:
    struct Services {
        OpenHelpPage openHelpPage;
        // The change request on the worker thread (the session's ChangePassWord): 1 on success.
        std::function<int(std::u16string_view oldPassword, std::u16string_view newPassword)> changePassword;
        // Runs a call on the GUI thread and waits (the GUI bridge's send); false when closed.
        std::function<bool(std::function<void()>)> sendToGui;
        // On the GUI thread after a successful change, before the confirmation.
        std::function<void(std::u16string_view newPassword)> passwordChanged;
    };

    enum : uint32_t {
        IDC_OLD = 1045,
        IDC_NEW = 1046,
        IDC_CONFIRM = 1047,
        CMD_SUCCESS = 100,
        CMD_FAILURE = 200,
    };
    static constexpr uint32_t kTemplate = 152;

    explicit CChangePasswordDlg(Services services, QWidget *parent = nullptr);
    ~CChangePasswordDlg() override;

    // OK (button 1 and Enter): the checks, then the worker.
    void accept() override;
    // Cancel and Escape: nothing while the worker runs.
    void reject() override;
    // The worker's reports: 100 success, 200 failure.
    bool OnCommand(uint32_t command);
    bool WorkerRunning() const { return m_workerRunning.load(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void SetBusy(bool busy);
    void JoinWorker();
    void PullFromControls();
    void WipeTexts();

    Services m_services;
    platform::SecretText m_old;
    platform::SecretText m_new;
    platform::SecretText m_confirm;
    std::thread m_worker;
    std::atomic<bool> m_workerRunning{false};
};
