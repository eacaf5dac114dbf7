// The main frame: menus and commands, title, timer, desktop scrolling, F10, close and log-out.
#include "Quorvex/shell/gui/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDate>
#include <QFileDialog>
#include <QGridLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QShortcut>
#include <mutex>

#include "Quorvex/session/TradeSession.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/shell/gui/DesktopLayout.h"
#include "Quorvex/shell/gui/MainFrameDialogHost.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/MainFramePushHost.h"
#include "Quorvex/shell/gui/MaximisedCaption.h"
#include "Quorvex/shell/gui/NetworkWatch.h"
#include "Quorvex/shell/gui/QtLogFont.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

// When a command is enabled.
enum class Enable { Always, LoggedOut, Session, MarginCheck };

// Commands that open a window of a type.
struct OpenRow {
    uint32_t command;
    uint32_t type;
};
// Two commands may share a type: both intraday chart commands open WT_SIMPLEGRAPH. The same table
// answers whether a command is available (hasWindowFor) and what it opens (openWindow), so the two
// cannot disagree.
constexpr OpenRow kOpenCommands[] = {
    {ID_MARKET_PRICE, WT_MARKETPRICE},
    {ID_PRICE_DEPTH, WT_PRICEDEPTH},
    {ID_LONG_PRICE_DEPTH, WT_LONGPRICEDEPTH},
    {ID_GENERAL_MESSAGE, WT_GENERALMESSAGE},
    {ID_ORDER_ENTRY, WT_ORDER},
    {ID_QUICK_ORDER, WT_QUICKORDER},
    {ID_TICKER, WT_TICKER},
    {ID_TRADE_STATISTICS, WT_TRADESTATISTICS},
    {ID_INTRADAY_CHART, WT_SIMPLEGRAPH},
    {ID_INTRADAY_CHART_2, WT_SIMPLEGRAPH},
    {ID_TICK_CHART, WT_TICKGRAPH},
    {ID_PRO_CHART, WT_GRAPH},
    {ID_ACCOUNT_INFO, WT_ACCOUNTINFO},
    {ID_BANK_TRANSFER_CHECK, WT_CHECKBANKTRANSFER},
    {ID_CLOCK, WT_CLOCK},
    {ID_MARGIN_CHECK, WT_MARGINCHECK},
    {ID_CONNECTION_STATUS, WT_CONNECTIONSTATUS},
};

uint32_t typeOfCommand(uint32_t command) {
    for (const OpenRow &row : kOpenCommands)
        if (row.command == command)
            return row.type;
    // Stands for "no window type". The rows of findCommand that use hasWindowFor or openWindow
    // have an entry in kOpenCommands, so a new window command needs a row in both tables.
    return UINT32_MAX;
}

QString resourceText(uint32_t id) {
    return QString::fromStdU16String(LoadResString(id));
}

} // namespace

// One menu command: the session state it needs, what it does and whether its target exists. The
// handlers are plain function pointers, so a row's lambda cannot capture and gets the frame as an
// argument.
struct CMainFrame::CommandRow {
    uint32_t command;
    Enable enable;
    // Called from OnCommand, after IsCommandEnabled has accepted the command; the handlers rely on
    // that check and do not repeat it.
    void (*run)(CMainFrame &frame, uint32_t command);
    // Whether what the command opens exists in this build (null: always): a command whose
    // window or dialog nobody has registered is shown disabled instead of doing nothing.
    bool (*available)(const CMainFrame &frame, uint32_t command) = nullptr;
};

// Availability by what the command opens: a registered window type or a set dialog.
bool CMainFrame::hasWindowFor(const CMainFrame &frame, uint32_t command) {
    // ID_CLOCK, for example, becomes WT_CLOCK and is available once a frame factory for that type
    // is registered with the window manager.
    return frame.m_windows.HasFrameFactory(typeOfCommand(command));
}

// Linear search by id. The table is static, so the returned row stays valid after the call; null
// means the command is unknown, which both IsCommandEnabled and OnCommand treat as refused.
const CMainFrame::CommandRow *CMainFrame::findCommand(uint32_t command) {
    using F = CMainFrame;
    // The table sits inside a member function so that its lambdas may use the frame's private
    // members. It is built on the first call.
    static const CommandRow rows[] = {
        {ID_FILE_LOGIN, Enable::LoggedOut, [](F &f, uint32_t) { f.OnLogin(); }},
        {ID_FILE_LOGOUT, Enable::Session, [](F &f, uint32_t) { f.OnLogout(); }},
        {ID_APP_EXIT, Enable::Always, [](F &f, uint32_t) { f.close(); }},
        {ID_MARKET_PRICE, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_PRICE_DEPTH, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_LONG_PRICE_DEPTH, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_GENERAL_MESSAGE, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_ORDER_ENTRY, Enable::Session, [](F &f, uint32_t c) { f.openOrderWindow(c); }, &F::hasWindowFor},
        {ID_QUICK_ORDER, Enable::Session, [](F &f, uint32_t c) { f.openOrderWindow(c); }, &F::hasWindowFor},
        {ID_TICKER, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_TRADE_STATISTICS, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_INTRADAY_CHART, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_INTRADAY_CHART_2, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_TICK_CHART, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_PRO_CHART, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_ACCOUNT_INFO, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_WITHDRAWAL, Enable::Session, [](F &f, uint32_t) { f.runDialog(f.m_dialogs.withdrawal); },
         &F::hasDialog<&MainFrameDialogs::withdrawal>},
        {ID_BANK_TRANSFER, Enable::Session, [](F &f, uint32_t) { f.runDialog(f.m_dialogs.bankTransfer); },
         &F::hasDialog<&MainFrameDialogs::bankTransfer>},
        {ID_BANK_TRANSFER_CHECK, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_CLOCK, Enable::Session, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_MARGIN_CHECK, Enable::MarginCheck, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_CONNECTION_STATUS, Enable::Always, [](F &f, uint32_t c) { f.openWindow(c); }, &F::hasWindowFor},
        {ID_GENERAL_SETTINGS, Enable::Session, [](F &f, uint32_t) { f.runDialog(f.m_dialogs.preferences); },
         &F::hasDialog<&MainFrameDialogs::preferences>},
        {ID_GRID_FONT, Enable::Session, [](F &f, uint32_t c) { f.chooseFont(c); }},
        {ID_TICKER_FONT, Enable::Session, [](F &f, uint32_t c) { f.chooseFont(c); }},
        {ID_COLOUR_DATA, Enable::Session, [](F &f, uint32_t c) { f.chooseColour(c); }},
        {ID_COLOUR_BUY, Enable::Session, [](F &f, uint32_t c) { f.chooseColour(c); }},
        {ID_COLOUR_SELL, Enable::Session, [](F &f, uint32_t c) { f.chooseColour(c); }},
        {ID_COLOUR_TABLE_BASE, Enable::Session, [](F &f, uint32_t c) { f.chooseColour(c); }},
        {ID_COLOUR_TABLE_SECOND, Enable::Session, [](F &f, uint32_t c) { f.chooseColour(c); }},
        {ID_COLOUR_ORDER_ENTRY, Enable::Session, [](F &f, uint32_t c) { f.chooseColour(c); }},
        {ID_CHANGE_PASSWORD, Enable::Session, [](F &f, uint32_t) { f.runDialog(f.m_dialogs.changePassword); },
         &F::hasDialog<&MainFrameDialogs::changePassword>},
        {ID_SAVE_DESKTOP, Enable::Session, [](F &f, uint32_t) { f.saveDesktop(); }},
        {ID_LOAD_DESKTOP, Enable::Session, [](F &f, uint32_t) { f.loadDesktop(); }},
        {ID_LOCK_DESKTOP, Enable::Session, [](F &f, uint32_t) { f.lockDesktop(); },
         [](const F &f, uint32_t) { return bool(f.m_dialogs.lockDesktop); }},
        {ID_BROKER_INFO, Enable::Session, [](F &f, uint32_t) { f.runDialog(f.m_dialogs.brokerInfo); },
         &F::hasDialog<&MainFrameDialogs::brokerInfo>},
        {ID_USER_GUIDE, Enable::Session, [](F &f, uint32_t) { f.m_windows.OpenHelpPage(kUserGuidePage); }},
        {ID_ABOUT, Enable::Always, [](F &f, uint32_t) { f.m_app.OnAppAbout(); }},
        {ID_AUTO_ORDER, Enable::Session, [](F &f, uint32_t) { f.runDialog(f.m_dialogs.autoOrder); },
         &F::hasDialog<&MainFrameDialogs::autoOrder>},
        {ID_STATEMENT_QUERY, Enable::Session, [](F &f, uint32_t) { f.runDialog(f.m_dialogs.statementQuery); },
         &F::hasDialog<&MainFrameDialogs::statementQuery>},
        {ID_NOTHING, Enable::Always, [](F &, uint32_t) {}},
        {ID_LANGUAGE_ENGLISH, Enable::Always, [](F &f, uint32_t) { f.SwitchLanguage(LANG_ENGLISH); }},
        {ID_LANGUAGE_TRADITIONAL, Enable::Always, [](F &f, uint32_t) { f.SwitchLanguage(LANG_TRADITIONAL_CHINESE); }},
        {ID_LANGUAGE_SIMPLIFIED, Enable::Always, [](F &f, uint32_t) { f.SwitchLanguage(LANG_SIMPLIFIED_CHINESE); }},
    };
    for (const CommandRow &row : rows)
        if (row.command == command)
            return &row;
    return nullptr;
}

// Builds the desktop first, then hands the MDI area to the background and the window manager, and
// last loads the menu and starts the timer, since those steps use the widgets and objects made
// before them.
CMainFrame::CMainFrame(CQuorvexApp &app) : m_app(app), m_windows(app.m_windowManager), m_networkAlive(IsNetworkAlive) {
    setObjectName(QStringLiteral("mainFrame"));
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_mdiArea = new QMdiArea(central);
    // A new window opens in its own size, also while another one is maximised; a fixed window
    // (order entry, quick order) is never maximised by the area.
    m_mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    // The area's own scroll bars stay off because the two bars beside it in the grid take their
    // place; UpdateDesktopScrollBars sets them from the extent of the open windows.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hBar = new QScrollBar(Qt::Horizontal, central);
    m_vBar = new QScrollBar(Qt::Vertical, central);
    m_hBar->hide();
    m_vBar->hide();
    grid->addWidget(m_mdiArea, 0, 0);
    grid->addWidget(m_vBar, 0, 1);
    grid->addWidget(m_hBar, 1, 0);
    setCentralWidget(central);
    // actionTriggered comes from user actions on the bar and not from setValue, so the program can
    // set the bars in UpdateDesktopScrollBars without starting a scroll.
    connect(m_hBar, &QScrollBar::actionTriggered, this, [this](int action) { onBarAction(Qt::Horizontal, action); });
    connect(m_vBar, &QScrollBar::actionTriggered, this, [this](int action) { onBarAction(Qt::Vertical, action); });

    // One set of 16 custom colours, all black at start, for every colour command.
    static bool customColoursSet = false;
    // Qt keeps the custom colours for the whole process, so a second main frame must not reset
    // what the user has picked since.
    if (!customColoursSet) {
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, Qt::black);
        customColoursSet = true;
    }

    m_background = std::make_unique<CBGColorWnd>(app.m_store, app.m_generalSettings);
    m_background->Attach(m_mdiArea);
    m_windows.SetMdiArea(m_mdiArea);
    m_windows.SetMainMenuHost(this);
    // Must exist before SetMainMenu, which calls Attach on it after filling the menu bar.
    m_maximisedCaption = new CMaximisedCaption(menuBar(), m_mdiArea);
    SetMainMenu(IDR_MAINFRAME);

    // One tick a second serves two purposes in OnTimer: it refreshes the desktop scroll bars and
    // checks the network.
    m_networkTimer.setInterval(1000);
    connect(&m_networkTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_networkTimer.start();
    m_background->StartBand();

    // The application-wide context lets F10 work while another window of the program has the
    // focus. The key code goes in the high word and the low word, for modifiers, stays 0, as in
    // the lParam of a Windows hot-key message.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::ApplicationShortcut);
    connect(f10, &QShortcut::activated, this, [this] { OnHotKey(uint32_t(VK_F10) << 16); });

    if (platform::ui::GuiBridge *bridge = app.Bridge())
        bridge->setMainFrame(this, this);
    resize(1024, 720);
    // Placed by the program, so the login dialog that opens at once centres on where it stands.
    platform::ui::centreOn(*this, nullptr);
    UpdateTitle();
}

// The window manager and the bridge belong to the application, so this frame takes itself out of
// both. The menu host goes before the windows close, and the MDI area is withdrawn after that,
// while closing can still use it.
CMainFrame::~CMainFrame() {
    if (platform::ui::GuiBridge *bridge = m_app.Bridge())
        bridge->clearMainFrame();
    m_windows.SetMainMenuHost(nullptr);
    // The frames go with the MDI area; they leave the table themselves.
    m_windows.CloseAllWindows();
    m_windows.SetMdiArea(nullptr);
}

// Reads the flag in the data store, set by OnLogin and cleared by OnLogout. Command states use the
// session's Established instead, so the two can differ while a login or log-out is under way.
bool CMainFrame::loggedIn() const {
    std::lock_guard<std::recursive_mutex> guard(m_app.m_store.StoreLock());
    return m_app.m_store.loggedIn != 0;
}

// --- menus and commands ---

void CMainFrame::SetMainMenu(uint32_t menuId) {
    // An id without a menu resource leaves the present menu and m_menuId as they are.
    const QxResMenu *menu = platform::ui::resources().menu(menuId);
    if (!menu)
        return;
    // Kept so that SwitchLanguage can load the same menu again in the new language.
    m_menuId = menuId;
    platform::ui::fillMenuBar(menuBar(), *menu);
    m_maximisedCaption->Attach();
    for (QAction *top : menuBar()->actions())
        if (QMenu *popup = top->menu()) {
            connectMenuActions(popup);
            // States are worked out again as a popup opens, so changes since the last refresh
            // show. Which popup is the window menu is also decided then, because its position
            // depends on the login and on account control.
            connect(popup, &QMenu::aboutToShow, this, [this, popup] {
                UpdateCommandStates();
                if (popup == GetWindowMenuPopup())
                    fillWindowMenu(popup);
            });
        }
    UpdateCommandStates();
}

// Descends into submenus and connects their leaf actions. An action that opens a submenu is not
// connected itself, and neither is one whose command is 0.
void CMainFrame::connectMenuActions(QMenu *menu) {
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu()) {
            connectMenuActions(sub);
            continue;
        }
        const uint32_t command = platform::ui::commandOf(action);
        if (command != 0)
            connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    }
}

QMenu *CMainFrame::GetWindowMenuPopup() const {
    if (!loggedIn())
        return nullptr;
    // Zero-based position in the menu bar: the tenth menu with account control, the ninth without.
    // A bar with just nine menus gives null for position 9.
    const int position = m_app.m_store.HasAccountControl() ? 9 : 8;
    const QList<QAction *> tops = menuBar()->actions();
    return position < tops.size() ? tops[position]->menu() : nullptr;
}

void CMainFrame::RefreshWindowMenu() {
    if (QMenu *menu = GetWindowMenuPopup())
        fillWindowMenu(menu);
}

// The desktop menu ends with the open MDI windows, the active one checked.
void CMainFrame::fillWindowMenu(QMenu *menu) {
    // Removes the entries of the previous fill, known by their "windowEntry" property, so that
    // refilling does not double them. actions() returns a copy of the list, so deleting during the
    // loop is allowed; a deleted action leaves its menu by itself.
    for (QAction *action : menu->actions())
        if (action->property("windowEntry").toBool())
            delete action;
    const QList<QMdiSubWindow *> frames = m_mdiArea->subWindowList();
    // Returns before the separator is added, so an empty desktop leaves no stray line at the end
    // of the menu.
    if (frames.isEmpty())
        return;
    menu->addSeparator()->setProperty("windowEntry", true);
    int n = 1;
    for (QMdiSubWindow *frame : frames) {
        // The ampersand makes the first digit the access key: the first window reads "&1 title"
        // and the tenth "&10 title", which shares the key 1.
        QAction *entry = menu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(frame->windowTitle()));
        entry->setProperty("windowEntry", true);
        entry->setCheckable(true);
        entry->setChecked(frame == m_mdiArea->activeSubWindow());
        // A window can be destroyed after the menu is filled and before its entry is chosen. The
        // QPointer is null by then, and the entry does nothing.
        QPointer<QMdiSubWindow> target(frame);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (target)
                m_mdiArea->setActiveSubWindow(target);
        });
    }
}

// Availability comes before the session state: a command whose window or dialog is not registered
// is off whatever the session says. OnCommand asks again here, so a stale menu state cannot run a
// command.
bool CMainFrame::IsCommandEnabled(uint32_t command) const {
    const CommandRow *row = findCommand(command);
    if (!row || (row->available && !row->available(*this, command)))
        return false;
    const bool established = m_app.m_session.Established();
    switch (row->enable) {
    case Enable::Always:
        return true;
    case Enable::LoggedOut:
        return !established;
    case Enable::Session:
        return established;
    // Another user's account enables the command whenever the session stands; the user's own
    // account needs account control too. Right after OnLogin both fields hold the same user, so
    // HasAccountControl decides.
    case Enable::MarginCheck: {
        if (!established)
            return false;
        std::lock_guard<std::recursive_mutex> guard(m_app.m_store.StoreLock());
        const bool ownAccount =
            platform::fieldView(m_app.m_store.currentAccount) == platform::fieldView(m_app.m_store.ownUserId);
        return !ownAccount || m_app.m_store.HasAccountControl();
    }
    }
    return false;
}

void CMainFrame::UpdateCommandStates() {
    // A std::function rather than auto, because the lambda calls itself for submenus. Actions with
    // command 0 keep the state they have.
    const std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (QMenu *sub = action->menu()) {
                walk(sub);
                continue;
            }
            const uint32_t command = platform::ui::commandOf(action);
            if (command != 0)
                action->setEnabled(IsCommandEnabled(command));
        }
    };
    for (QAction *top : menuBar()->actions())
        if (QMenu *popup = top->menu())
            walk(popup);
}

// Returns true when the handler was run, not when it succeeded; a cancelled dialog also gives
// true.
bool CMainFrame::OnCommand(uint32_t command) {
    // While the desktop is locked nothing but the lock dialog answers.
    if (m_locked)
        return false;
    const CommandRow *row = findCommand(command);
    if (!row || !IsCommandEnabled(command))
        return false;
    row->run(*this, command);
    return true;
}

// An unset dialog does nothing, so a call that does not pass the availability check is harmless
// too.
void CMainFrame::runDialog(const std::function<void()> &dialog) {
    if (dialog)
        dialog();
}

void CMainFrame::openWindow(uint32_t command) {
    m_windows.OpenWindowByType(typeOfCommand(command));
}

// Returns 0 when order entry is allowed, otherwise the id of the text that says why not, or
// UINT32_MAX for a refusal without a text. Missing order access is reported before the usage
// level.
uint32_t CMainFrame::OrderEntryRefusal() const {
    if (!m_app.m_store.HasOrderAccess())
        return IDS_NO_ORDER_ACCESS;
    const uint32_t level = m_app.m_store.CopyAccount().usageLevel;
    static constexpr uint32_t kRefusals[] = {0, IDS_USAGE_LEVEL_1, IDS_USAGE_LEVEL_2, IDS_USAGE_LEVEL_3};
    // The level is the index: 0 allows, 2 gives IDS_USAGE_LEVEL_2, and 4 lies past the table and
    // gives UINT32_MAX, for which openOrderWindow neither opens a window nor shows a box.
    return level < std::size(kRefusals) ? kRefusals[level] : UINT32_MAX;
}

void CMainFrame::openOrderWindow(uint32_t command) {
    const uint32_t refusal = OrderEntryRefusal();
    if (refusal == 0)
        openWindow(command);
    else if (refusal != UINT32_MAX)
        platform::ui::messageBoxById(this, refusal);
}

void CMainFrame::chooseColour(uint32_t command) {
    // The command's distance from ID_COLOUR_DATA is the index, 0 for ID_COLOUR_DATA itself. The
    // colour commands must therefore keep consecutive ids in the order of m_colours.
    COLORREF &colour = m_app.m_colours[command - ID_COLOUR_DATA];
    // The dialog works on a copy, so cancelling leaves the stored colour alone and the grids are
    // not redrawn.
    COLORREF chosen = colour;
    const bool ok = m_dialogs.chooseColour ? m_dialogs.chooseColour(chosen) : shell::chooseColourDialog(this, chosen);
    if (!ok)
        return;
    colour = chosen;
    m_windows.RefreshGridStyles();
}

// Works like chooseColour, on the ticker font or the grid font. Both cases refresh the grid
// styles; the hook is told which font it is choosing, the built-in dialog is not.
void CMainFrame::chooseFont(uint32_t command) {
    const bool ticker = command == ID_TICKER_FONT;
    LOGFONTW &font = ticker ? m_app.m_tickerFont : m_app.m_gridFont;
    LOGFONTW chosen = font;
    const bool ok = m_dialogs.chooseFont ? m_dialogs.chooseFont(chosen, ticker) : shell::chooseFontDialog(this, chosen);
    if (!ok)
        return;
    font = chosen;
    m_windows.RefreshGridStyles();
}

// Returns an empty string on cancel, which both callers take as "do nothing".
static QString desktopFileDialog(QWidget *parent, bool save) {
    const QString filter = QStringLiteral("XML Files (*.xml)");
    if (!save)
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter, nullptr,
                                            QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    // Saving needs a dialog object, because the default suffix cannot be set through the static
    // helper: "desk" typed by the user becomes "desk.xml".
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
}

void CMainFrame::saveDesktop() {
    const QString path =
        m_dialogs.chooseDesktopFile ? m_dialogs.chooseDesktopFile(true) : desktopFileDialog(this, true);
    if (path.isEmpty())
        return;
    saveDesktopTo(path.toStdString(), SaveFailure::Shown);
}

// An empty path means the manager's default desktop file, which is what log-out and closing use. A
// failed save with error 0 shows no box.
void CMainFrame::saveDesktopTo(const std::filesystem::path &path, SaveFailure failure) {
    ResetScrollPositions();
    UpdateDesktopScrollBars();
    const std::filesystem::path file = path.empty() ? m_windows.DefaultDesktopFile() : path;
    int error = 0;
    // The desktop layer traces every failure; the box is for a save the user is waiting for.
    if (!m_windows.SaveDesktop(file, &error) && error != 0 && failure == SaveFailure::Shown)
        platform::ui::saveFailedBox(this, QString::fromStdString(file.string()), error);
}

void CMainFrame::loadDesktop() {
    const QString path =
        m_dialogs.chooseDesktopFile ? m_dialogs.chooseDesktopFile(false) : desktopFileDialog(this, false);
    if (path.isEmpty())
        return;
    // Runs after a file has been chosen, so cancelling the dialog keeps the open windows.
    m_windows.CloseAllWindows();
    m_windows.LoadDesktop(path.toStdString());
}

void CMainFrame::lockDesktop() {
    // Without a lock dialog there would be no way back to the hidden windows.
    if (!m_dialogs.lockDesktop)
        return;
    // The windows are hidden before the dialog appears. m_locked is true just while the dialog
    // call runs; in that time OnCommand, OnHotKey and closeEvent refuse.
    m_windows.ShowAllFrames(false);
    m_locked = true;
    const bool unlocked = m_dialogs.lockDesktop();
    m_locked = false;
    // Frames stay hidden when the dialog ends without an unlock. A log-out during the lock closes
    // them in OnLogout.
    if (unlocked)
        m_windows.ShowAllFrames(true);
}

// --- login, log-out, language, title ---

void CMainFrame::OnLogin() {
    UpdateTitle();
    std::u16string user;
    // The hook fills in the user and reports success. Without a hook, or on cancel, the store
    // stays as it was.
    if (m_dialogs.login && m_dialogs.login(user)) {
        {
            // The inner block releases the store before afterLogin runs, so the hook does not hold
            // up other threads that need the lock.
            std::lock_guard<std::recursive_mutex> guard(m_app.m_store.StoreLock());
            m_app.m_store.loggedIn = 1;
            platform::copyField(m_app.m_store.currentAccount, user);
            platform::copyField(m_app.m_store.ownUserId, user);
        }
        if (m_dialogs.afterLogin)
            m_dialogs.afterLogin();
    }
    UpdateTitle();
}

// The order matters: the layout is saved while the windows still exist, then they close, then the
// session, and after that the store is cleared. Title and command states come last, so they show
// the logged-out state.
void CMainFrame::OnLogout(SaveFailure failure) {
    // A log-out ends the lock: nothing of the session is left to protect, and the next login
    // asks for the password.
    if (m_locked) {
        m_locked = false;
        if (m_dialogs.cancelLock)
            m_dialogs.cancelLock();
    }
    saveDesktopTo({}, failure);
    m_windows.CloseAllWindows();
    m_app.m_session.CloseSession();
    {
        std::lock_guard<std::recursive_mutex> guard(m_app.m_store.StoreLock());
        m_app.m_store.loggedIn = 0;
        platform::copyField(m_app.m_store.currentAccount, u"");
        platform::copyField(m_app.m_store.ownUserId, u"");
    }
    m_windows.ResetMainMenu();
    UpdateTitle();
    UpdateCommandStates();
}

// Queued, so the caller returns before the login dialog opens. The command passes the usual checks
// when it arrives: with a session established, ID_FILE_LOGIN is disabled and nothing happens. Qt
// drops the call if the frame is destroyed first.
void CMainFrame::PostLoginCommand() {
    QMetaObject::invokeMethod(
        this, [this] { OnCommand(ID_FILE_LOGIN); }, Qt::QueuedConnection);
}

void CMainFrame::SwitchLanguage(uint32_t language) {
    if (m_dialogs.cancelLogin)
        m_dialogs.cancelLogin();
    // Must come before SetMainMenu and UpdateTitle, since both read their texts from the loaded
    // resources. During a session the login posted at the end is refused, so just the language
    // changes.
    m_app.LoadResourceDll(language);
    SetMainMenu(m_menuId);
    UpdateTitle();
    // The new login dialog opens once the cancelled one has closed.
    PostLoginCommand();
}

// The resource text is a printf format, so the text of each language must accept the arguments
// given here, in this order and of these types: the product title when logged out; the title,
// account, year, month and day when logged in.
void CMainFrame::UpdateTitle() {
    if (!loggedIn()) {
        setWindowTitle(QString::asprintf(resourceText(IDS_TITLE_LOGGED_OUT).toUtf8().constData(), kProductTitle));
        return;
    }
    // The account is copied under the lock and the title is built after it is released. It is
    // turned into UTF-8 because asprintf expects that for %s.
    QByteArray account;
    {
        std::lock_guard<std::recursive_mutex> guard(m_app.m_store.StoreLock());
        account = QString::fromStdU16String(std::u16string(platform::fieldView(m_app.m_store.currentAccount))).toUtf8();
    }
    const QDate today = QDate::currentDate();
    setWindowTitle(QString::asprintf(resourceText(IDS_TITLE_LOGGED_IN).toUtf8().constData(), kProductTitle,
                                     account.constData(), today.year(), today.month(), today.day()));
}

// --- timer, scrolling, hot key ---

void CMainFrame::StartNetworkTimer() {
    // Takes up the checks again after OnTimer has stopped them. The desktop scroll bars are
    // refreshed by the same timer, so their regular update resumes as well.
    m_networkTimer.start();
}

void CMainFrame::OnTimer() {
    UpdateDesktopScrollBars();
    // An unset check function counts as a dead network.
    if (m_networkAlive && m_networkAlive())
        return;
    // Stopped before the losses are reported, so one outage is reported once and not again each
    // second. The timer stays off until StartNetworkTimer is called.
    m_networkTimer.stop();
    for (session::Connection which :
         {session::Connection::Trade, session::Connection::Price, session::Connection::Main})
        if (NetHandle handle = m_app.m_session.GetConnection(which))
            m_app.m_session.OnConnectionLost(handle);
}

QScrollBar *CMainFrame::DesktopScrollBar(Qt::Orientation orientation) const {
    return orientation == Qt::Horizontal ? m_hBar : m_vBar;
}

void CMainFrame::ResetScrollPositions() {
    m_hBar->setValue(0);
    m_vBar->setValue(0);
}

void CMainFrame::UpdateDesktopScrollBars() {
    // OnScroll sets this while it moves the windows; measuring the extent halfway through would
    // give the bars a wrong range.
    if (m_scrolling)
        return;
    int32_t right = 0;
    int32_t bottom = 0;
    m_windows.GetDesktopExtent(right, bottom);
    const QSize client = m_mdiArea->viewport()->size();
    const auto apply = [](QScrollBar *bar, const shell::ScrollBarInfo &info) {
        bar->setVisible(info.visible);
        if (!info.visible)
            return;
        // The range is set before the value because Qt clamps a value to the current range; the
        // other way round a position beyond the old maximum would be cut off.
        bar->setRange(info.minimum, shell::scrollLimit(info));
        bar->setPageStep(info.page);
        bar->setValue(info.position);
    };
    apply(m_hBar, shell::desktopScrollBar(right, client.width(), m_hBar->value()));
    apply(m_vBar, shell::desktopScrollBar(bottom, client.height(), m_vBar->value()));
}

// Works out the new position, sets the bar and shifts the windows by the opposite amount: going
// from 100 to 150 passes -50 to the manager.
void CMainFrame::OnScroll(Qt::Orientation orientation, shell::ScrollRequest request, int32_t thumb) {
    QScrollBar *bar = DesktopScrollBar(orientation);
    m_scrolling = 1;
    shell::ScrollBarInfo info;
    info.minimum = bar->minimum();
    info.page = bar->pageStep();
    // Qt's maximum is the last position, while ScrollBarInfo counts to the end of the last page.
    // With a Qt maximum of 400 and a page of 600 this gives 999.
    info.maximum = bar->maximum() + info.page - 1;
    info.position = bar->value();
    const int32_t q = shell::scrolledPosition(info, request, thumb);
    bar->setValue(q);
    if (orientation == Qt::Horizontal)
        m_windows.ScrollDesktopX(info.position - q);
    else
        m_windows.ScrollDesktopY(info.position - q);
    m_scrolling = 0;
}

void CMainFrame::onBarAction(Qt::Orientation orientation, int action) {
    using S = shell::ScrollRequest;
    QScrollBar *bar = DesktopScrollBar(orientation);
    // Stays EndScroll for slider actions that have no case below.
    S request = S::EndScroll;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = S::LineBack;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = S::LineForward;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = S::PageBack;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = S::PageForward;
        break;
    case QAbstractSlider::SliderToMinimum:
        request = S::ToStart;
        break;
    case QAbstractSlider::SliderToMaximum:
        request = S::ToEnd;
        break;
    case QAbstractSlider::SliderMove:
        request = S::Thumb;
        break;
    default:
        break;
    }
    // When actionTriggered is sent, sliderPosition already holds Qt's target but value is still
    // the old position, which OnScroll needs as its start.
    const int thumb = bar->sliderPosition();
    OnScroll(orientation, request, thumb);
    bar->setSliderPosition(bar->value()); // our position, not the slider's own step
}

void CMainFrame::OnHotKey(uint32_t param) {
    // Ignored while the desktop is locked, and when no window of the program is active.
    if (m_locked || QApplication::activeWindow() == nullptr)
        return;
    m_windows.DispatchHotKey(param);
}

intptr_t CMainFrame::onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t wParam, intptr_t lParam) {
    // Without a handler set, the answer to a registered message is 0.
    return m_messageHandler ? m_messageHandler(message, wParam, lParam) : 0;
}

// --- close ---

void CMainFrame::closeEvent(QCloseEvent *event) {
    // A locked desktop refuses to close without asking, because the test stops at the first
    // condition. ID_APP_EXIT calls close() and so comes through here as well.
    if (m_locked ||
        platform::ui::messageBoxById(this, IDS_CONFIRM_EXIT,
                                     platform::ui::MB_OKCANCEL | platform::ui::MB_ICONQUESTION) != platform::ui::IDOK) {
        event->ignore();
        return;
    }
    // Saved just when logged in. A failure is traced and not shown, so no error box holds up the
    // exit.
    if (loggedIn())
        saveDesktopTo({}, SaveFailure::Traced);
    event->accept();
}

// The hooks capture nothing and work on what they are given, so they can be handed out before a
// main frame exists.
AppStartHooks CMainFrame::StartHooks() {
    AppStartHooks hooks;
    hooks.createMainFrame = [](CQuorvexApp &app) -> std::unique_ptr<QWidget> {
        auto frame = std::make_unique<CMainFrame>(app);
        // Installed first because the dialog host takes it as an argument.
        CMainFramePushHost *pushes = CMainFramePushHost::Install(*frame, app); // pushes, notices, the login dialog
        CMainFrameDialogHost::Install(*frame, app, *pushes);                   // settings, password, lock, time alert
        AttachDesktopLayout(*frame, app);                                      // the desktop file's save and load
        return frame;
    };
    hooks.sendLoginCommand = [](QWidget &frame) {
        // The hook gets a plain QWidget; one that is not a CMainFrame is ignored. The login is
        // posted, so the hook returns before the dialog opens.
        if (auto *main = dynamic_cast<CMainFrame *>(&frame))
            main->PostLoginCommand();
    };
    return hooks;
}
