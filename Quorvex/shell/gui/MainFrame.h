// The program's main window: the MDI desktop with its menu (129, or 177 for a user with
// "Account Control"), the commands and their enabling, the title, the one-second timer with the
// network watch, the desktop scroll bars, F10, the orderly close and log-out, and the language
// switch. Dialogs that other parts of the program build are reached through MainFrameDialogs.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Quorvex/shell/gui/BGColorWnd.h"
#include "Quorvex/shell/gui/DesktopScroll.h"
#include "Quorvex/shell/core/LogFont.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "platform/ui/GuiBridge.h"

class CQuorvexApp;
class CMaximisedCaption;
class QMdiArea;
class QMenu;
class QScrollBar;
struct AppStartHooks;

// The modal dialogs the commands run. An unset entry does nothing.
struct MainFrameDialogs {
    // The login dialog; true on OK with the user name filled in.
    std::function<bool(std::u16string &userName)> login;
    // Ends a login dialog that is open as cancelled (the language switch).
    std::function<void()> cancelLogin;
    // After a successful login: time alert, account information, password prompt, statement.
    std::function<void()> afterLogin;
    // The lock dialog; true when the desktop is unlocked with OK.
    std::function<bool()> lockDesktop;
    // Ends an open lock dialog without unlocking (a log-out while locked).
    std::function<void()> cancelLock;
    std::function<void()> preferences;
    std::function<void()> changePassword;
    std::function<void()> withdrawal;
    std::function<void()> bankTransfer;
    std::function<void()> brokerInfo;
    std::function<void()> autoOrder;
    std::function<void()> statementQuery;
    // The platform dialogs (tests answer them): colour, font, desktop file (empty: cancelled).
    std::function<bool(COLORREF &colour)> chooseColour;
    std::function<bool(LOGFONTW &font, bool effects)> chooseFont;
    std::function<QString(bool save)> chooseDesktopFile;
};

class CMainFrame : public QMainWindow, public platform::ui::IMessageTarget, public IMainMenuHost {
public:
    explicit CMainFrame(CQuorvexApp &app);
    ~CMainFrame() override;

    MainFrameDialogs &Dialogs() { return m_dialogs; }

    // The menu bar from a resource menu of the current language.
    void SetMainMenu(uint32_t menuId) override;
    // WM_MDIREFRESHMENU: the desktop menu lists the windows' current titles.
    void RefreshWindowMenu() override;
    uint32_t CurrentMenuId() const { return m_menuId; }

    // Runs a command; false when it is disabled or the desktop is locked.
    bool OnCommand(uint32_t command);
    bool IsCommandEnabled(uint32_t command) const;
    void UpdateCommandStates();
    // The order-entry gate: 0 to open the window, else the string to show (643 to 646), or
    // UINT32_MAX for a usage level that opens nothing silently.
    uint32_t OrderEntryRefusal() const;

    // How a failed desktop save is made known: in a box when the user asked for what saves it;
    // only in the trace on the way out and in the relogin, which waits for nobody.
    enum class SaveFailure { Shown, Traced };

    void OnLogin();
    void OnLogout(SaveFailure failure = SaveFailure::Shown);
    // Queues the login command: it runs once the current modal loop has closed.
    void PostLoginCommand();
    void SwitchLanguage(uint32_t language);
    void UpdateTitle();

    // Timer 100 and the network watch.
    void OnTimer();
    void StartNetworkTimer();
    bool NetworkTimerRunning() const { return m_networkTimer.isActive(); }
    void SetNetworkTest(std::function<int()> test) { m_networkAlive = std::move(test); }

    // Desktop scrolling.
    void UpdateDesktopScrollBars();
    void OnScroll(Qt::Orientation orientation, shell::ScrollRequest request, int32_t thumb = 0);
    void ResetScrollPositions();
    QScrollBar *DesktopScrollBar(Qt::Orientation orientation) const;

    // F10 (hot key 0x462): the quick-order window takes it while the program is active.
    void OnHotKey(uint32_t param);
    bool DesktopLocked() const { return m_locked; }

    QMdiArea *MdiArea() const { return m_mdiArea; }
    CMaximisedCaption &MaximisedCaption() const { return *m_maximisedCaption; }
    CBGColorWnd &Background() { return *m_background; }
    // The desktop menu that lists the MDI windows (null while logged out).
    QMenu *GetWindowMenuPopup() const;

    // The session's named messages ("WM_REG_CAST" and the others) go to this handler.
    using MessageHandler = std::function<intptr_t(platform::ui::RegisteredMessage, uintptr_t, intptr_t)>;
    void SetMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    intptr_t onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t wParam, intptr_t lParam) override;

    // What start-up needs to make the main frame and send it the login command.
    static AppStartHooks StartHooks();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct CommandRow;
    static const CommandRow *findCommand(uint32_t command);
    static bool hasWindowFor(const CMainFrame &frame, uint32_t command);
    template <std::function<void()> MainFrameDialogs::*Dialog>
    static bool hasDialog(const CMainFrame &frame, uint32_t) {
        return bool(frame.m_dialogs.*Dialog);
    }
    void connectMenuActions(QMenu *menu);
    void fillWindowMenu(QMenu *menu);
    void openWindow(uint32_t command);
    void openOrderWindow(uint32_t command);
    void chooseColour(uint32_t command);
    void chooseFont(uint32_t command);
    void saveDesktop();
    // The desktop into `path` (empty: the default file); a failure as `failure` says.
    void saveDesktopTo(const std::filesystem::path &path, SaveFailure failure);
    void loadDesktop();
    void lockDesktop();
    void runDialog(const std::function<void()> &dialog);
    void onBarAction(Qt::Orientation orientation, int action);
    bool loggedIn() const;

    CQuorvexApp &m_app;
    CWindowManager &m_windows;
    MainFrameDialogs m_dialogs;
    QMdiArea *m_mdiArea = nullptr;
    QScrollBar *m_hBar = nullptr;
    QScrollBar *m_vBar = nullptr;
    CMaximisedCaption *m_maximisedCaption = nullptr; // a child of the menu bar
    std::unique_ptr<CBGColorWnd> m_background;
    QTimer m_networkTimer;
    std::function<int()> m_networkAlive;
    MessageHandler m_messageHandler;
    uint32_t m_menuId = 0;
    int32_t m_scrolling = 0;
    bool m_locked = false;
};
