// The push handlers, notices and login dialog joined to the main frame.
#include "Quorvex/shell/gui/MainFramePushHost.h"

#include <QWidget>
#include <mutex>

#include "Quorvex/session/StoreWire.h"
#include "Quorvex/shell/desktop/DataFilePaths.h"
#include "Quorvex/shell/gui/MainFrame.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/Popups.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/ReloginCountDlg.h"
#include "Quorvex/shell/gui/StatementDlg.h"
#include "Quorvex/shell/gui/TextFormat.h"
#include "Quorvex/shell/gui/TimeAlertDlg.h"
#include "Quorvex/shell/desktop/UrlFile.h"
#include "platform/core/Utf16.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

using platform::ui::RegisteredMessage;

namespace {

// Carries session events to the user interface and runs the login, the steps after it, and the
// relogin. The constructor gives the login dialog its services and the session bridge its
// handlers; Install then fills the frame's dialog table and message handler. Push records go
// through the shared context to the push handlers, which call back into this host for boxes,
// notices and log-outs. A relogin message logs the frame out and opens the login dialog again,
// with a guard against nesting because its modal dialogs keep handling events.
constexpr uint32_t kReloginQuestion = 647;
constexpr uint32_t kTimeAlertText = 698;
constexpr uint32_t kPasswordQuestion = 699;
constexpr int64_t kTicksPerSecond = 10'000'000;
// How long a lost trade or price connection waits for the main connection's fate before its
// notice shows (on loopback a dead server's connections all close within milliseconds).
constexpr int kConnectionNoticeGraceMs = 1500;

QString qs(const std::u16string &text) {
    return QString::fromStdU16String(text);
}

pushes::Bytes spanOf(intptr_t lParam) {
    const auto *span = reinterpret_cast<const session::ByteSpan *>(lParam);
    return span ? pushes::Bytes(span->data(), span->size()) : pushes::Bytes();
}

} // namespace

int64_t ClockOffsetSeconds(int64_t offset100ns) {
    return offset100ns / kTicksPerSecond; // C++ division truncates toward zero
}

bool NeedsTimeAlert(int64_t offset100ns) {
    // Works on truncated whole seconds, so the alert starts at two full seconds either way:
    // 19,999,999 units give 1 and no alert, 20,000,000 give 2 and an alert, and -25,000,000 give
    // -2 and an alert.
    const int64_t s = ClockOffsetSeconds(offset100ns);
    return s > 1 || s < -1;
}

void ShowTimeDifferenceAlert(CWindowManager &windows, int64_t offset100ns) {
    auto *alert = dynamic_cast<CTimeAlertDlg *>(windows.TimeAlertDialog());
    if (!NeedsTimeAlert(offset100ns) || alert == nullptr)
        return;
    const char16_t *format = platform::ui::resources().string(kTimeAlertText);
    // If the string is absent the bare number of seconds is shown instead of formatting from a
    // null pointer.
    const std::u16string text = shelltext::FormatText(format ? format : u"%lld", {ClockOffsetSeconds(offset100ns)});
    alert->SetAlert(qs(text), offset100ns);
    alert->show();
    alert->raise();
    alert->activateWindow();
}

void PromptPasswordChange(QWidget *parent, bool noticeEmpty, const std::function<void()> &changePassword) {
    if (!noticeEmpty)
        return;
    // The box comes first in the condition, so the user is asked even when no change function is
    // set; OK then simply does nothing.
    if (platform::ui::messageBoxById(parent, kPasswordQuestion, platform::ui::MB_OKCANCEL) == platform::ui::IDOK &&
        changePassword)
        changePassword();
}

// m_ctx is built from m_store, and members are initialised in declaration order, so m_store must
// stay declared ahead of m_ctx.
CMainFramePushHost::CMainFramePushHost(CMainFrame &frame, CQuorvexApp &app)
    : QObject(&frame), m_frame(frame), m_app(app), m_store(app.m_store), m_ctx{m_store, *this} {
    setObjectName(QStringLiteral("mainFramePushHost"));
    CLoginDlg::Services services;
    services.loginSequence = [&app](std::u16string_view address, std::u16string_view user,
                                    std::u16string_view password) {
        return app.m_session.LoginSequence(address, user, password);
    };
    services.sendToGui = [&app](std::function<void()> call) {
        return app.Bridge() && app.Bridge()->send(std::move(call));
    };
    services.loggedIn = [this](const std::u16string &, const std::u16string &user) {
        {
            // The inner block limits the lock to the three store fields. It is released before the
            // desktop is loaded and the password handler runs, so neither happens with the store
            // held.
            std::lock_guard<std::recursive_mutex> guard(m_app.m_store.StoreLock());
            m_app.m_store.loggedIn = 1;
            platform::copyField(m_app.m_store.currentAccount, user);
            platform::copyField(m_app.m_store.ownUserId, user);
        }
        m_app.m_windowManager.LoadDesktop(ResolveDataFilePath(kDesktopFileName));
        // The box's choice is taken over only after a successful login; a cancelled dialog leaves
        // the setting as it was, and RunLogin and OnRelogin set the box from it again.
        m_app.m_autoRelogin = m_login.AutoReloginBox();
        if (m_passwordAccepted)
            m_passwordAccepted(m_login.ReloginPassword());
    };
    services.postFrameCommand = [this](uint32_t command) {
        // The command is queued, not called, so it runs from the event loop after the current
        // handler has returned. The QPointer turns null if the frame is destroyed, and the command
        // is then dropped.
        QPointer<CMainFrame> frame(&m_frame);
        QMetaObject::invokeMethod(
            &m_frame,
            [frame, command] {
                if (frame)
                    frame->OnCommand(command);
            },
            Qt::QueuedConnection);
    };
    services.openFaq = [this] {
        std::u16string address;
        if (LoadUrlSetting(address))
            m_app.m_windowManager.OpenHtmlPage(qs(address));
    };
    services.progress = app.SessionGui();
    if (CSessionGuiBridge *gui = app.SessionGui()) {
        gui->SetPushHandler([this](const session::PushRecord &record) { pushes::Apply(m_ctx, record); });
        gui->SetMessageBoxParent(&frame);
        gui->SetLoginSucceededHandler([this] {
            m_frame.StartNetworkTimer();
            m_app.m_windowManager.RebuildMainMenu();
        });
        // A held-back notice depends on this condition: the session must still be established and
        // its main connection not lost. When the main connection has gone too, the relogin deals
        // with it and a separate notice would be redundant.
        gui->SetConnectionNoticeGate(
            [&app] { return app.m_session.Established() && !app.m_session.MainConnectionLost(); },
            kConnectionNoticeGraceMs);
    }
    if (CStoreMainFrameLink *link = app.StoreMainFrame())
        link->SetMessageBoxParent(&frame);
    m_login.SetServices(std::move(services));
    m_login.SetAutoReloginBox(app.m_autoRelogin);
}

CMainFramePushHost::~CMainFramePushHost() {
    // The push handler holds this host's address, so it is taken out of the bridge before the
    // host's members go.
    if (CSessionGuiBridge *gui = m_app.SessionGui())
        gui->SetPushHandler({});
}

CMainFramePushHost *CMainFramePushHost::Install(CMainFrame &frame, CQuorvexApp &app) {
    auto *host = new CMainFramePushHost(frame, app);
    frame.SetMessageHandler([host](RegisteredMessage message, uintptr_t wParam, intptr_t lParam) {
        return host->OnRegisteredMessage(message, wParam, lParam);
    });
    MainFrameDialogs &dialogs = frame.Dialogs();
    dialogs.login = [host](std::u16string &user) { return host->RunLogin(user); };
    dialogs.cancelLogin = [host] { host->LoginDialog().CancelModal(); };
    dialogs.afterLogin = [host] { host->AfterLogin(); };
    dialogs.statementQuery = [&frame, &app] { ShowStatementQuery(&frame, app); };
    if (CStoreMainFrameLink *link = app.StoreMainFrame())
        link->SetNoticeHandler([host](const tagORDERPUSH &push, int mode) {
            // The notice code takes raw bytes, so the order push is viewed in place with its full
            // struct size; the view is valid only during this call.
            host->ShowTradeNotice(pushes::Bytes(reinterpret_cast<const uint8_t *>(&push), sizeof push), mode);
        });
    return host;
}

intptr_t CMainFramePushHost::OnRegisteredMessage(RegisteredMessage message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case RegisteredMessage::Cast: // the store's own forced log-out, posted with no record
        return pushes::OnCast(m_ctx, static_cast<uint32_t>(wParam), spanOf(lParam));
    case RegisteredMessage::Relogin:
        OnRelogin();
        return 0;
    default:
        return 0;
    }
}

bool CMainFramePushHost::RunLogin(std::u16string &userName) {
    // A second login command while the dialog is open reports false, so its caller does not take
    // it for a completed login. The DoModal already running returns the real result.
    if (m_login.IsOpen()) {
        m_login.DoModal(&m_frame); // only raises it
        return false;
    }
    m_login.SetAutoReloginBox(m_app.m_autoRelogin);
    if (m_login.DoModal(&m_frame) != 1)
        return false;
    userName = m_login.UserName();
    return true;
}

// The time alert is shown without waiting, while the password question blocks until answered. The
// statement comes last, so it opens only after that question, and any password change started from
// it, has finished.
void CMainFramePushHost::AfterLogin() {
    ShowTimeDifferenceAlert(m_app.m_windowManager, m_app.m_session.ClockOffset());
    if (m_app.m_generalSettings.hideUserInfoAtLogin == 0)
        if (auto *info = dynamic_cast<IAccountInfoDialog *>(m_app.m_windowManager.AccountInfoDialog()))
            info->ShowAccountInfo();
    bool noticeEmpty = false;
    {
        // Only the flag is taken out under the lock; holding the lock while the question waits for
        // the user would block other threads that need the store.
        std::lock_guard<std::recursive_mutex> guard(m_app.m_store.StoreLock());
        noticeEmpty = m_app.m_store.loginNotice[0] == '\0';
    }
    PromptPasswordChange(&m_frame, noticeEmpty, [this] { m_frame.OnCommand(ID_CHANGE_PASSWORD); });
    if (m_app.m_session.StatementAtLogin())
        ShowStatementDialog(&m_frame, m_app);
}

void CMainFramePushHost::OnRelogin() {
    // One relogin at a time, and never a second login dialog.
    if (m_inRelogin || m_login.IsOpen()) {
        if (m_login.IsOpen())
            m_login.DoModal(&m_frame);
        return;
    }
    // The dialogs below run nested event loops in which another relogin message can arrive. The
    // flag stays set until the end, covering also the stretches where the login dialog is not open
    // yet.
    m_inRelogin = true;
    if (CSessionGuiBridge *gui = m_app.SessionGui())
        gui->DropConnectionNotices();
    m_frame.UpdateTitle();
    // A lost connection must not undo the lock: while locked the login dialog asks for the
    // password, with no automatic login.
    const bool locked = m_frame.DesktopLocked();
    // The remembered password goes into the dialog before the log-out. While the desktop is locked
    // it is not filled in, and is forgotten after the log-out, so the user has to type it.
    if (!locked)
        m_login.SetPassword(m_login.ReloginPassword());
    m_frame.OnLogout(CMainFrame::SaveFailure::Traced);
    if (locked)
        m_login.ForgetReloginPassword();
    // Three paths lead to the dialog. Locked: no question and no count-down. Automatic relogin on:
    // straight to the count-down. Automatic relogin off: question 647 decides, and Cancel clears
    // the password but still opens the login dialog.
    bool again = !locked && m_app.m_autoRelogin != 0;
    if (!again && !locked) {
        again =
            platform::ui::messageBoxById(&m_frame, kReloginQuestion, platform::ui::MB_OKCANCEL) == platform::ui::IDOK;
        if (!again)
            m_login.ClearPassword();
    }
    if (again) {
        // Only a count-down that ends as accepted makes the dialog log in by itself; otherwise it
        // opens and waits for the user.
        CReloginCountDlg countDown(m_app.m_generalSettings.reloginSeconds, &m_frame, m_countDownTickMs);
        if (countDown.exec() == QDialog::Accepted)
            m_login.SetAutoLogin(true);
    }
    m_login.SetAutoReloginBox(m_app.m_autoRelogin);
    if (m_login.DoModal(&m_frame) == 1)
        AfterLogin();
    // Reached on success and on cancel alike, so neither the password nor the automatic login
    // carries over to a later, ordinary login.
    m_login.ClearPassword();
    m_login.SetAutoLogin(false);
    m_frame.UpdateTitle();
    m_frame.UpdateCommandStates();
    m_inRelogin = false;
}

std::u16string CMainFramePushHost::LoadText(uint32_t stringId) {
    const char16_t *text = platform::ui::resources().string(stringId);
    return text ? std::u16string(text) : std::u16string();
}

void CMainFramePushHost::MessageBox(const std::u16string &text) {
    platform::ui::messageBox(&m_frame, qs(text));
}

void CMainFramePushHost::RequestAnswered(uint16_t type, bool done) {
    m_app.m_requestEnds.Notify(type, done ? RequestEndKind::Done : RequestEndKind::Refused);
}

// A log-out ordered by a push also forgets the relogin password. OnRelogin calls the frame's
// log-out directly instead, since it may still need that password.
void CMainFramePushHost::OnLogout() {
    m_frame.OnLogout();
    m_login.ForgetReloginPassword();
}

void CMainFramePushHost::CloseSessionNow() {
    // The close request is cleared after the session has closed, so that it does not remain
    // pending for the next session.
    m_app.m_session.CloseSessionNow();
    m_app.m_session.ClearCloseRequest();
}

void CMainFramePushHost::ShowTradeNotice(pushes::Bytes body, int mode) {
    notices::ShowTradeNotice(body, mode, m_store.OwnUserId(), m_app.m_generalSettings, {&m_frame, &m_app.m_popups});
}

void CMainFramePushHost::ShowErrorPopup(pushes::Bytes body) {
    notices::ShowErrorPopup(body, {&m_frame, &m_app.m_popups});
}
