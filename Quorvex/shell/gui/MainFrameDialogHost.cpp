// The settings, password, lock and time-alert dialogs joined to the main frame.
#include "Quorvex/shell/gui/MainFrameDialogHost.h"

#include <mutex>

#include "Quorvex/shell/gui/ChangePasswordDlg.h"
#include "Quorvex/shell/gui/MainFrame.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/MainFramePushHost.h"
#include "Quorvex/shell/gui/PreferenceDlg.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/TimeAlertDlg.h"

// Connects the frame's preference, password-change and lock commands to modal dialogs, and keeps
// the password that the lock is checked against. Install fills the frame's dialog table with
// lambdas that call back into the host. An accepted login reaches the host through the push host's
// handler, an accepted password change through the change dialog's service, and both end in the
// shared lock password. The idle lock and the user's own lock command take the same path, through
// the frame's command into RunLock.
CMainFrameDialogHost::CMainFrameDialogHost(CMainFrame &frame, CQuorvexApp &app, CMainFramePushHost &pushes)
    : QObject(&frame), m_frame(frame), m_app(app), m_pushes(pushes) {
    setObjectName(QStringLiteral("mainFrameDialogHost"));
    m_idleLock = std::make_unique<CIdleLock>(
        app.m_generalSettings, [this] { return LoggedIn() && !m_frame.DesktopLocked(); },
        [this] { m_frame.OnCommand(ID_LOCK_DESKTOP); });
}

CMainFrameDialogHost::~CMainFrameDialogHost() = default;

CMainFrameDialogHost *CMainFrameDialogHost::Install(CMainFrame &frame, CQuorvexApp &app, CMainFramePushHost &pushes) {
    auto *host = new CMainFrameDialogHost(frame, app, pushes);
    MainFrameDialogs &dialogs = frame.Dialogs();
    dialogs.preferences = [host] { host->RunPreferences(); };
    dialogs.changePassword = [host] { host->RunChangePassword(); };
    dialogs.lockDesktop = [host] { return host->RunLock(); };
    dialogs.cancelLock = [host] { host->EndLock(); };
    pushes.SetPasswordAcceptedHandler([host](std::u16string_view password) { host->OnPasswordAccepted(password); });
    // The time alert is made once, now that the frame and the language module exist.
    CMainFrame *owner = &frame;
    app.m_windowManager.SetTimeAlertMaker([owner] { return new CTimeAlertDlg(owner); });
    app.m_windowManager.RegisterDocTemplates();
    return host;
}

bool CMainFrameDialogHost::LoggedIn() const {
    if (!m_app.m_session.Established())
        return false;
    // The session is asked first, without the lock; the store's flag is read under StoreLock
    // because other code changes it under that lock. Both must agree before the idle lock may
    // fire.
    std::lock_guard<std::recursive_mutex> guard(m_app.m_store.StoreLock());
    return m_app.m_store.loggedIn != 0;
}

void CMainFrameDialogHost::RunPreferences() {
    CPreferenceDlg::Services services;
    services.openHelpPage = [this](std::u16string_view page) { m_app.m_windowManager.OpenHelpPage(page); };
    services.chooseColour = m_frame.Dialogs().chooseColour;
    // The frame's chooser also takes an effects flag, which is fixed to false here. Without a
    // frame chooser the service stays unset rather than wrapping an empty function, whose call
    // would throw.
    if (const auto &chooseFont = m_frame.Dialogs().chooseFont)
        services.chooseFont = [chooseFont](LOGFONTW &font) { return chooseFont(font, false); };
    CPreferenceDlg dialog(m_app.m_generalSettings, std::move(services), &m_frame);
    dialog.exec();
}

void CMainFrameDialogHost::RunChangePassword() {
    CChangePasswordDlg::Services services;
    services.openHelpPage = [this](std::u16string_view page) { m_app.m_windowManager.OpenHelpPage(page); };
    services.changePassword = [this](std::u16string_view oldPassword, std::u16string_view newPassword) {
        return m_app.m_session.ChangePassWord(oldPassword, newPassword);
    };
    services.sendToGui = [this](std::function<void()> call) {
        // Without a bridge this yields false, so the dialog can tell that the call was not handed
        // over.
        return m_app.Bridge() && m_app.Bridge()->send(std::move(call));
    };
    services.passwordChanged = [this](std::u16string_view password) { OnPasswordChanged(password); };
    CChangePasswordDlg dialog(std::move(services), &m_frame);
    dialog.exec();
}

bool CMainFrameDialogHost::RunLock() {
    CLockDesktopDlg dialog(m_lockPassword, &m_frame);
    // Published only while exec runs its nested event loop, so that EndLock can reach the dialog
    // on the stack from a log-out handled in that loop.
    m_lockDialog = &dialog;
    const bool unlocked = dialog.exec() == QDialog::Accepted;
    m_lockDialog = nullptr;
    return unlocked;
}

void CMainFrameDialogHost::EndLock() {
    if (m_lockDialog)
        m_lockDialog->End();
}

void CMainFrameDialogHost::OnPasswordAccepted(std::u16string_view password) {
    m_lockPassword.Set(password);
}

void CMainFrameDialogHost::OnPasswordChanged(std::u16string_view password) {
    // Three holders keep their own password: the session, the relogin and the desktop lock.
    // Leaving one out would make it go on using the old password after the change.
    m_app.m_session.SetLoginPassword(password);
    m_pushes.LoginDialog().SetReloginPassword(password);
    m_lockPassword.Set(password);
}
