// The application object: one global that holds the trading session and the data store by
// value, the general settings, the display fonts and colours, the open popups and the loaded
// language module. Plain members are built with the object (before main); the Qt parts (the
// GUI bridge, the windows) are made by InitInstance once the QApplication exists.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorvex/session/TradeSession.h"
#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/core/LogFont.h"
#include "Quorvex/shell/gui/SessionGuiBridge.h"
#include "platform/ui/GuiBridge.h"
#include "platform/ui/ResourceModule.h"

#include "Quorvex/session/LoginStoreAdapter.h"
#include "Quorvex/session/StoreInterfaces.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/core/RequestEndWatch.h"
#include "Quorvex/shell/gui/StoreMainFrameLink.h"
#include "Quorvex/shell/gui/StoreSessionLink.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/shell/gui/WorkerThreads.h"

class QApplication;
class QTranslator;

// The main frame's commands the application object uses.
enum AppCommand : uint32_t {
    ID_APP_ABOUT = 57664,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_LOGIN = 32771,
};

enum Language : uint32_t {
    LANG_SIMPLIFIED_CHINESE = 2052,
    LANG_ENGLISH = 1033,
    LANG_TRADITIONAL_CHINESE = 1028,
};

// Display colours, in the order the desktop file keeps them.
enum DisplayColour : int {
    COLOUR_DATA_TEXT,
    COLOUR_BUY_DATA,
    COLOUR_SELL_DATA,
    COLOUR_TABLE_BASE,
    COLOUR_TABLE_SECOND,
    COLOUR_ORDER_ENTRY,
    DISPLAY_COLOUR_COUNT
};

// What start-up asks of the main frame, which lives in its own files.
struct AppStartHooks {
    // Registers the frame factory of each window type (the document templates).
    std::function<void(CWindowManager &)> registerWindows;
    // Creates the main frame (the application owns it); null ends the start-up.
    std::function<std::unique_ptr<QWidget>(class CQuorvexApp &)> createMainFrame;
    // Sends the main frame the login command (32771), which runs the login dialog.
    std::function<void(QWidget &)> sendLoginCommand;
};

class CQuorvexApp : public store::IStoreTexts {
public:
    CQuorvexApp();
    ~CQuorvexApp() override;
    CQuorvexApp(const CQuorvexApp &) = delete;
    CQuorvexApp &operator=(const CQuorvexApp &) = delete;

    // Start-up, once the QApplication exists; false ends the program.
    bool InitInstance(QApplication &app, const AppStartHooks &hooks = {});
    // Shutdown: lets waiting workers go, then closes the session at once. The exit code.
    int ExitInstance();

    // Loads libQuorvexRes<language>.so from the program folder and makes it current; the same
    // language again reloads nothing, a module that does not load changes nothing.
    void LoadResourceDll(uint32_t language);
    uint32_t GetLanguage() const { return m_language; }

    // Message-table text number in the current language (the data store's column titles).
    std::u16string LoadMessageTableString(uint32_t number) override;
    // The current language as the data store asks for it (product names by language).
    uint32_t CurrentLanguage() override { return m_language; }

    // ID_APP_ABOUT: the about box on template 100, modally.
    void OnAppAbout();

    platform::ui::GuiBridge *Bridge() const { return m_bridge.get(); }
    CSessionGuiBridge *SessionGui() const { return m_sessionGui.get(); }
    CStoreMainFrameLink *StoreMainFrame() const { return m_storeMainFrame.get(); }
    QWidget *MainFrame() const { return m_mainFrame.get(); }

    // --- Members the windows read directly (GUI thread unless said otherwise). ---
    CTradingDataStore m_store;
    CTradeSession m_session;
    // Every MDI window of the program; the store's window refreshes land here.
    CWindowManager m_windowManager{m_store};
    tagGENERALSETTINGS m_generalSettings;
    LOGFONTW m_gridFont;
    LOGFONTW m_tickerFont;
    COLORREF m_colours[DISPLAY_COLOUR_COUNT];
    int32_t m_autoRelogin = 0;
    // The open notice popups; a popup leaves the list when it is destroyed.
    std::vector<QPointer<QWidget>> m_popups;
    // Workers that windows start and nothing waits for; joined at shutdown, before the session goes.
    CWorkerThreads m_workers;
    // The windows waiting for the end of a request they sent without waiting.
    CRequestEndWatch m_requestEnds;

private:
    void SetDisplayDefaults();
    void SetUpProfileStore(QApplication &app);
    // Qt's own translations for the language, replacing those of the previous one.
    void LoadQtTexts(uint32_t language);
    void WireSession();

    // How the session and the store reach each other and the GUI.
    store::LoginStoreAdapter m_sessionStore{m_store};
    CStoreSessionLink m_storeSession{m_session};
    std::unique_ptr<CStoreMainFrameLink> m_storeMainFrame;

    const QxResourceTable *m_programResources = nullptr;
    std::unique_ptr<platform::ui::ResourceModule> m_languageModule;
    std::unique_ptr<QTranslator> m_qtTexts;
    uint32_t m_language = LANG_ENGLISH; // so the first load (2052) always happens
    std::unique_ptr<platform::ui::GuiBridge> m_bridge;
    std::unique_ptr<CSessionGuiBridge> m_sessionGui;
    std::unique_ptr<QWidget> m_mainFrame;
};

// The program's one application object, built before main.
extern CQuorvexApp theApp;

// A string of the current resources (language module first, then the program's own), cut to
// 2,047 characters; empty when missing.
std::u16string LoadResString(uint32_t id);
