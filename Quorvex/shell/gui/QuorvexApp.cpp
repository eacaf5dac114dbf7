// Start-up, language switching and shutdown of the application object.
#include "Quorvex/shell/gui/QuorvexApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <string>

#include "Quorvex/res/MessageTable.h"
#include "Quorvex/res/ProgramResources.h"
#include "Quorvex/shell/core/ProgramText.h"
#include "Quorvex/shell/gui/AboutDlg.h"
#include "Quorvex/shell/gui/RequestOutcomeText.h"
#include "platform/core/DebugTrace.h"
#include "platform/core/Paths.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/MessageBoxes.h"

namespace {

constexpr size_t kResStringMax = 2047;

LOGFONTW displayFont() {
    LOGFONTW font{};
    font.lfHeight = 15;
    font.lfWeight = 30; // as the program has always set it (not 300)
    font.lfCharSet = 1;
    platform::copyField(font.lfFaceName, u"SimSun");
    return font;
}

// Qt's own texts (standard buttons, the font, colour and file dialogs) by language; English
// needs none.
struct QtTexts {
    uint32_t language;
    const char *locale;
};
constexpr QtTexts kQtTexts[] = {
    {LANG_SIMPLIFIED_CHINESE, "zh_CN"},
    {LANG_TRADITIONAL_CHINESE, "zh_TW"},
};

const char *qtTextsLocale(uint32_t language) {
    for (const QtTexts &row : kQtTexts)
        if (row.language == language)
            return row.locale;
    return nullptr;
}

} // namespace

CQuorvexApp::CQuorvexApp() : m_generalSettings(DefaultGeneralSettings()) {
    SetDisplayDefaults();
    m_windowManager.SetApplication(this);
}

CQuorvexApp::~CQuorvexApp() {
    // Nothing may reach a window, and the session nothing of the store, once the links go.
    if (m_bridge)
        m_bridge->close();
    m_session.StopDispatcher();
    m_session.SetGui(nullptr);
    m_session.SetDataStore(nullptr);
    m_store.Attach({});
}

void CQuorvexApp::SetDisplayDefaults() {
    m_gridFont = displayFont();
    m_tickerFont = displayFont();
    const COLORREF colours[DISPLAY_COLOUR_COUNT] = {0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x80FFFF, 0x80FFFF};
    std::copy(std::begin(colours), std::end(colours), m_colours);
}

// The profile entries (login profiles) live in an INI file of the per-user config folder under
// the key the program has always used.
void CQuorvexApp::SetUpProfileStore(QApplication &) {
    QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvex"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(platform::userConfigFolder().string()));
}

// The session and the store meet the GUI thread.
void CQuorvexApp::WireSession() {
    m_sessionGui = std::make_unique<CSessionGuiBridge>(*m_bridge);
    m_storeMainFrame = std::make_unique<CStoreMainFrameLink>(*m_bridge);
    m_session.SetGui(m_sessionGui.get());
    m_session.SetDataStore(&m_sessionStore);
    m_sessionGui->SetConnectionStatusRefresh([this] { m_windowManager.RefreshConnectionStatus(); });
    m_sessionGui->SetPushBatchScope([this](bool begin) {
        if (begin)
            m_store.Changes().BeginBatch();
        else
            m_store.Changes().EndBatch();
    });
    // A refused or unanswered request ends in a message over the main frame.
    m_sessionGui->SetRequestOutcomeHandler([this](const session::RequestOutcome &outcome) {
        const std::u16string text =
            RequestOutcomeText(outcome, [this](uint32_t number) { return LoadMessageTableString(number); });
        platform::ui::messageBox(m_mainFrame.get(), QString::fromStdU16String(text), platform::ui::MB_ICONWARNING);
        // After the box: a money dialog waiting for this answer gets its controls back.
        m_requestEnds.Notify(outcome.type, outcome.end == session::RequestEnd::Refused ? RequestEndKind::Refused
                                                                                       : RequestEndKind::Unanswered);
    });
    m_windowManager.SetPopupList(&m_popups);
    m_windowManager.SetMinuteDataSubscriber(
        [this](std::u16string_view code) { return m_session.SubscribeMinuteData(code); });
    store::StoreServices services;
    services.texts = this;
    services.session = &m_storeSession;
    services.mainFrame = m_storeMainFrame.get();
    m_store.Attach(services);
}

bool CQuorvexApp::InitInstance(QApplication &app, const AppStartHooks &hooks) {
    // Steps 1-4 (common controls, OLE and its control container) have no counterpart here; the
    // face names the templates use are mapped before the first widget instead.
    platform::ui::installFontSubstitutions();
    SetUpProfileStore(app);
    m_bridge = std::make_unique<platform::ui::GuiBridge>();
    platform::ui::GuiBridge::setInstance(m_bridge.get());
    WireSession();
    // Step 6: the document templates (each window kind registers its factory) and the two
    // modeless dialogs.
    if (hooks.registerWindows)
        hooks.registerWindows(m_windowManager);
    m_windowManager.RegisterDocTemplates();
    m_programResources = ProgramResourceTable();
    platform::ui::resources().setProgram(m_programResources);
    LoadResourceDll(LANG_SIMPLIFIED_CHINESE);
    if (hooks.createMainFrame) {
        m_mainFrame = hooks.createMainFrame(*this);
        if (!m_mainFrame)
            return false;
        m_sessionGui->SetMessageBoxParent(m_mainFrame.get());
        m_storeMainFrame->SetMessageBoxParent(m_mainFrame.get());
        m_mainFrame->show();
    }
    m_generalSettings = DefaultGeneralSettings();
    SetDisplayDefaults();
    if (m_mainFrame && hooks.sendLoginCommand)
        hooks.sendLoginCommand(*m_mainFrame);
    return true;
}

int CQuorvexApp::ExitInstance() {
    // Workers waiting in a send are let go before the session joins them.
    if (m_bridge) {
        m_bridge->clearMainFrame();
        m_bridge->close();
    }
    m_session.CloseSessionNow();
    m_workers.JoinAll();
    // A run of frames taken before the close may still be on its way to the GUI.
    m_session.StopDispatcher();
    m_windowManager.CloseAllWindows();
    m_mainFrame.reset();
    return 0;
}

void CQuorvexApp::LoadResourceDll(uint32_t language) {
    // Only a loaded module counts as "already current": before any module loaded (a missing
    // 2052 at start-up) every language may still be tried.
    if (m_languageModule && language == m_language)
        return;
    auto module =
        platform::ui::ResourceModule::load(GetExeFolderFilePath("libQuorvexRes" + std::to_string(language) + ".so"));
    if (!module || module->language() != language) {
        DebugTrace("**language module %u not loaded", language);
        return;
    }
    platform::ui::resources().setLanguage(module->table());
    m_languageModule = std::move(module); // frees the previous module after the switch
    m_language = language;
    m_store.LoadColumnTitles();
    LoadQtTexts(language);
}

void CQuorvexApp::LoadQtTexts(uint32_t language) {
    if (m_qtTexts) {
        QCoreApplication::removeTranslator(m_qtTexts.get());
        m_qtTexts.reset();
    }
    const char *locale = qtTextsLocale(language);
    if (locale == nullptr || QCoreApplication::instance() == nullptr)
        return;
    auto texts = std::make_unique<QTranslator>();
    if (!texts->load(QStringLiteral("qtbase_") + QLatin1String(locale),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        DebugTrace("**Qt's own texts for %s not found", locale);
        return;
    }
    QCoreApplication::installTranslator(texts.get());
    m_qtTexts = std::move(texts);
}

std::u16string CQuorvexApp::LoadMessageTableString(uint32_t number) {
    std::u16string text;
    ::LoadMessageTableString(m_language, kMessageIdBase + number, text);
    return text;
}

void CQuorvexApp::OnAppAbout() {
    CAboutDlg dialog(m_mainFrame.get()); // a new one each time
    dialog.exec();
}

std::u16string LoadResString(uint32_t id) {
    const char16_t *text = platform::ui::resources().string(id);
    if (text == nullptr)
        return {};
    std::u16string copy(text);
    if (copy.size() > kResStringMax)
        copy.resize(kResStringMax);
    return copy;
}
