// Joins the general-settings, password, lock and time-alert dialogs and the idle lock to the
// running program: the main frame's commands 32790, 32792 and 32801 run them, the window manager
// makes the time alert, and the lock checks against the password that the last login or password
// change was accepted with. One object per main frame, a child of it.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string_view>

#include "Quorvex/shell/gui/IdleLock.h"
#include "Quorvex/shell/gui/LockDesktopDlg.h"
#include "Quorvex/shell/core/LockPassword.h"

class CMainFrame;
class CMainFramePushHost;
class CQuorvexApp;

class CMainFrameDialogHost : public QObject {
public:
    CMainFrameDialogHost(CMainFrame &frame, CQuorvexApp &app, CMainFramePushHost &pushes);
    ~CMainFrameDialogHost() override;

    // Installs the host on a new main frame (it becomes the frame's child).
    static CMainFrameDialogHost *Install(CMainFrame &frame, CQuorvexApp &app, CMainFramePushHost &pushes);

    // The commands' dialogs, modally.
    void RunPreferences();
    void RunChangePassword();
    // True when the desktop was unlocked with the password.
    bool RunLock();
    // A log-out while locked: the lock dialog closes without unlocking.
    void EndLock();

    // A login was accepted with this password: the lock checks against it from now on.
    void OnPasswordAccepted(std::u16string_view password);
    // A password change was accepted: the session, the relogin and the lock take the new one.
    void OnPasswordChanged(std::u16string_view password);

    const CLockPassword &LockPassword() const { return m_lockPassword; }
    CLockDesktopDlg *LockDialog() const { return m_lockDialog.data(); }
    CIdleLock &IdleLock() { return *m_idleLock; }

private:
    bool LoggedIn() const;

    CMainFrame &m_frame;
    CQuorvexApp &m_app;
    CMainFramePushHost &m_pushes;
    CLockPassword m_lockPassword;
    QPointer<CLockDesktopDlg> m_lockDialog;
    std::unique_ptr<CIdleLock> m_idleLock;
};
