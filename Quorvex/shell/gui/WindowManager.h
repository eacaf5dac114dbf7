// Knows every MDI window of the program: opens windows by type through a factory per type, keeps
// the table of open windows (oldest first) and walks it for the shell's commands to windows (the
// data store's changes reach windows through their own subscriptions). Also holds the shared
// main menu id, the two modeless dialogs and the help and web pages. A plain object held by the
// application object; GUI thread only.
#pragma once

#include <QMdiArea>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Quorvex/shell/core/WindowType.h"

class CMDIChildFrame;
class CQuorvexApp;
class CTradingDataStore;
class QMdiArea;
class QMdiSubWindow;
class QWidget;
struct tagORDERRECORD;

// The desktop file's save and load (the desktop layer implements it).
class IDesktopFiles {
public:
    virtual ~IDesktopFiles() = default;
    // 1 when saved; 0 with the system's reason (an errno value) in `error` when given.
    virtual int SaveDesktop(const std::filesystem::path &path, int *error) = 0;
    virtual int LoadDesktop(const std::filesystem::path &path) = 0;
    virtual std::filesystem::path DefaultDesktopFile() = 0;
};

// What the main menu is set on.
class IMainMenuHost {
public:
    virtual ~IMainMenuHost() = default;
    virtual void SetMainMenu(uint32_t menuId) = 0;
    // A window's title changed: the menu that lists the windows shows the new one.
    virtual void RefreshWindowMenu() {}
};

// The account-information dialog as the main frame shows it after a login, without its class.
class IAccountInfoDialog {
public:
    virtual ~IAccountInfoDialog() = default;
    virtual void ShowAccountInfo() = 0;
};

class CWindowManager {
public:
    // Makes a new frame of a type (parented to nothing; the manager puts it in the MDI area).
    using FrameFactory = std::function<CMDIChildFrame *(CWindowManager &)>;

    explicit CWindowManager(CTradingDataStore &store);
    CWindowManager(const CWindowManager &) = delete;
    CWindowManager &operator=(const CWindowManager &) = delete;

    // --- set-up ---
    // The document templates: which window each type makes. Types without one open nothing.
    void RegisterFrameFactory(uint32_t type, FrameFactory factory);
    bool HasFrameFactory(uint32_t type) const;
    // Start-up step 6: the templates registered so far stay; makes the two modeless dialogs
    // through their makers when set. 1.
    int RegisterDocTemplates();
    void SetTimeAlertMaker(std::function<QWidget *()> maker) { m_makeTimeAlert = std::move(maker); }
    void SetAccountInfoMaker(std::function<QWidget *()> maker) { m_makeAccountInfo = std::move(maker); }
    QWidget *TimeAlertDialog() const { return m_timeAlert.data(); }
    QWidget *AccountInfoDialog() const { return m_accountInfo.data(); }
    // The application object that owns the manager: the windows reach the session, the settings
    // and the display colours through it.
    void SetApplication(CQuorvexApp *app) { m_app = app; }
    CQuorvexApp *Application() const { return m_app; }
    void SetMdiArea(QMdiArea *area) { m_mdiArea = area; }
    QMdiArea *MdiArea() const { return m_mdiArea.data(); }
    void SetMainMenuHost(IMainMenuHost *host) { m_menuHost = host; }
    void SetDesktopFiles(IDesktopFiles *files) { m_desktopFiles = files; }
    // The popups CloseAllWindows closes (the application's list).
    void SetPopupList(std::vector<QPointer<QWidget>> *popups) { m_popups = popups; }
    // The chart windows' minute-data subscription (the session's SubscribeMinuteData).
    void SetMinuteDataSubscriber(std::function<int(std::u16string_view)> subscribe) {
        m_subscribeMinuteData = std::move(subscribe);
    }
    // The chart windows: the store they look products up in, and their subscription (0 when none
    // is set).
    CTradingDataStore &Store() const { return m_store; }
    int SubscribeMinuteData(std::u16string_view code) const {
        return m_subscribeMinuteData ? m_subscribeMinuteData(code) : 0;
    }
    // How http(s) pages reach the system browser (tests record instead). Default: QDesktopServices.
    void SetBrowser(std::function<bool(const QUrl &)> browser) { m_browser = std::move(browser); }
    // The program's help folder (default: "Help" beside the program).
    void SetHelpFolder(std::filesystem::path folder) { m_helpFolder = std::move(folder); }

    // --- the table ---
    // Appends {frame, type}; 0 when the table is full.
    int AddOpenWindow(QMdiSubWindow *frame, uint32_t type);
    // Removes the first entry of the frame, keeping the order of the others.
    void RemoveOpenWindow(QMdiSubWindow *frame);
    uint32_t OpenWindowCount() const { return static_cast<uint32_t>(m_openWindows.size()); }
    const tagOPENWINDOW &OpenWindow(uint32_t n) const { return m_openWindows[n]; }
    // The oldest open window of a type; null when none is open.
    QMdiSubWindow *FirstOpenWindow(uint32_t type) const;
    // Destroys every window, closes the popups and hides the two dialogs.
    void CloseAllWindows();
    void CloseAllPopups();

    // --- opening ---
    // The new (or, for the single types 18 and 20, the existing) frame; null when nothing opened.
    QMdiSubWindow *OpenWindowByType(uint32_t type);
    void OpenHelpPage(std::u16string_view page);
    void OpenHtmlPage(const QString &address);
    void OpenSimpleGraph(std::u16string_view code);
    void OpenTickGraph(std::u16string_view code);
    void OpenGraph(std::u16string_view code);
    void OpenOrderWindowForOrder(const tagORDERRECORD &order);

    // --- commands to the open windows (oldest first) ---
    // Windows learn of the data store's changes by their own subscriptions (StoreChanges.h);
    // these are the shell's own commands. Each reaches the frames that take it.
    void RefreshConnectionStatus();
    // Fonts or colours changed: the grid windows' ApplyDisplaySettings.
    void RefreshGridStyles();
    // The one-product windows not locked to their product take it (the order window applies its
    // own lock); charts also subscribe its minute data.
    void BroadcastProduct(std::u16string_view code);
    void PassPriceToOrderWindows(const std::u16string &code, uint32_t quantity, double price);
    // The active window, when it takes the hot key.
    void DispatchHotKey(uint32_t value);

    // --- main menu and desktop geometry ---
    void RebuildMainMenu();
    void RefreshWindowMenu();
    void ResetMainMenu();
    uint32_t MainMenuId() const { return m_mainMenu; }
    void GetDesktopExtent(int32_t &right, int32_t &bottom) const;
    void ScrollDesktopX(int32_t dx);
    void ScrollDesktopY(int32_t dy);
    // Hides or shows every open frame (the desktop lock).
    void ShowAllFrames(bool show);

    // --- the desktop file (served by IDesktopFiles) ---
    int SaveDesktop(const std::filesystem::path &path, int *error = nullptr);
    int SaveDesktopToDefault(int *error = nullptr);
    // The file SaveDesktopToDefault writes (empty without a desktop layer).
    std::filesystem::path DefaultDesktopFile() const;
    int LoadDesktop(const std::filesystem::path &path);

private:
    template <class F> void forEachFrame(F &&call);
    template <class Command, class F> void forEachTaking(F &&call);
    template <class F> void forEachOfTypes(std::initializer_list<uint32_t> types, F &&call);
    QMdiSubWindow *openWithProduct(uint32_t type, std::u16string_view code);
    QMdiSubWindow *showHtmlWindow();
    void bringToTop(QMdiSubWindow *frame);

    CTradingDataStore &m_store;
    CQuorvexApp *m_app = nullptr;
    std::vector<tagOPENWINDOW> m_openWindows;
    std::array<FrameFactory, kWindowTypeCount> m_factories;
    uint32_t m_mainMenu = 0; // 0 until the first login builds it
    QPointer<QMdiArea> m_mdiArea;
    IMainMenuHost *m_menuHost = nullptr;
    IDesktopFiles *m_desktopFiles = nullptr;
    std::vector<QPointer<QWidget>> *m_popups = nullptr;
    std::function<QWidget *()> m_makeTimeAlert;
    std::function<QWidget *()> m_makeAccountInfo;
    QPointer<QWidget> m_timeAlert;
    QPointer<QWidget> m_accountInfo;
    std::function<int(std::u16string_view)> m_subscribeMinuteData;
    std::function<bool(const QUrl &)> m_browser;
    std::filesystem::path m_helpFolder;
};
