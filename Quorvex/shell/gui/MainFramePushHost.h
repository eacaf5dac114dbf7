// Joins the push handlers, the notices and the login dialog to the running program: the session's
// push records go to the push handlers, its login command runs CLoginDlg, the data
// store's notices become popups, and a lost main connection runs the relogin. One object per
// main frame, a child of it.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "Quorvex/shell/gui/LoginDlg.h"
#include "Quorvex/shell/gui/MainFramePushes.h"
#include "Quorvex/shell/gui/PushStoreAdapter.h"
#include "platform/ui/GuiBridge.h"

class CMainFrame;
class CQuorvexApp;
class CWindowManager;

class CMainFramePushHost : public QObject, public pushes::IPushFrame {
public:
    CMainFramePushHost(CMainFrame &frame, CQuorvexApp &app);
    ~CMainFramePushHost() override;

    // Installs the host on a new main frame (it becomes the frame's child).
    static CMainFramePushHost *Install(CMainFrame &frame, CQuorvexApp &app);

    intptr_t OnRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t wParam, intptr_t lParam);

    // "WM_REG_RELOGIN". A relogin while the login dialog is open, or inside another relogin,
    // only brings the dialog to the front.
    void OnRelogin();
    // The login command: the dialog, modally; true on OK with the user name.
    bool RunLogin(std::u16string &userName);
    // After a login: the time alert, the password prompt, the statement when asked for.
    void AfterLogin();

    CLoginDlg &LoginDialog() { return m_login; }
    // Who learns the password a login was accepted with (the desktop lock's check).
    void SetPasswordAcceptedHandler(std::function<void(std::u16string_view password)> handler) {
        m_passwordAccepted = std::move(handler);
    }
    // Tests shorten the relogin count-down's tick.
    void SetCountDownTick(int ms) { m_countDownTickMs = ms; }

    // pushes::IPushFrame
    std::u16string LoadText(uint32_t stringId) override;
    void MessageBox(const std::u16string &text) override;
    void OnLogout() override;
    void CloseSessionNow() override;
    void ShowTradeNotice(pushes::Bytes body, int mode) override;
    void ShowErrorPopup(pushes::Bytes body) override;
    void RequestAnswered(uint16_t type, bool done) override;

private:
    CMainFrame &m_frame;
    CQuorvexApp &m_app;
    CPushStoreAdapter m_store;
    pushes::PushContext m_ctx;
    CLoginDlg m_login;
    std::function<void(std::u16string_view)> m_passwordAccepted;
    bool m_inRelogin = false;
    int m_countDownTickMs = 1000;
};

// The post-login steps on their own: the whole seconds of a clock offset (100 ns units,
// truncated toward zero) and whether they ask for the time alert.
int64_t ClockOffsetSeconds(int64_t offset100ns);
bool NeedsTimeAlert(int64_t offset100ns);
// Shows the window manager's time alert with string 698 and the offset.
void ShowTimeDifferenceAlert(CWindowManager &windows, int64_t offset100ns);
void PromptPasswordChange(QWidget *parent, bool noticeEmpty, const std::function<void()> &changePassword);
