// The window manager: the open-window table, opening by type and the shell's commands to windows.
#include "Quorvex/shell/gui/WindowManager.h"

#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <mutex>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/FrameCommands.h"
#include "Quorvex/shell/gui/HelpAddress.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "platform/core/Paths.h"

namespace {

// Keeps the table of open MDI frames, oldest first, and carries out the shell's commands on it.
// Opening goes through OpenWindowByType, which needs a factory registered for the type beforehand
// and expects the new frame to have entered itself through AddOpenWindow by the time the factory
// returns. Broadcasts walk a copy of the table and pick their frames by interface or by reported
// type. The menu host, popup list and desktop files are optional, and commands that need them do
// without when they are not set.
bool isSingleInstance(uint32_t type) {
    return type == WT_MARGINCHECK || type == WT_CHECKBANKTRANSFER;
}

// The types that also ask for minute data when they are given a product.
bool isChart(uint32_t type) {
    return type == WT_SIMPLEGRAPH || type == WT_TICKGRAPH || type == WT_GRAPH;
}

// Null both for a null frame and for one without the interface, so callers need a single test.
ICommonFrame *commonOf(QMdiSubWindow *frame) {
    return dynamic_cast<ICommonFrame *>(frame);
}

} // namespace

CWindowManager::CWindowManager(CTradingDataStore &store) : m_store(store) {}

// A second registration for a type replaces the first; a type outside the table is ignored.
void CWindowManager::RegisterFrameFactory(uint32_t type, FrameFactory factory) {
    if (type < kWindowTypeCount)
        m_factories[type] = std::move(factory);
}

bool CWindowManager::HasFrameFactory(uint32_t type) const {
    return type < kWindowTypeCount && static_cast<bool>(m_factories[type]);
}

// Each dialog is made only if its maker is set and it does not exist yet, so a repeated call keeps
// the dialogs already made.
int CWindowManager::RegisterDocTemplates() {
    if (m_makeTimeAlert && !m_timeAlert)
        m_timeAlert = m_makeTimeAlert();
    if (m_makeAccountInfo && !m_accountInfo)
        m_accountInfo = m_makeAccountInfo();
    return 1;
}

// --- the table ---

int CWindowManager::AddOpenWindow(QMdiSubWindow *frame, uint32_t type) {
    // A refusal returns 0 and leaves the table unchanged; OpenWindowByType then finds the frame
    // missing and deletes it.
    if (!frame || m_openWindows.size() >= kMaxOpenWindows)
        return 0;
    m_openWindows.push_back({frame, type});
    return 1;
}

// A frame that is not in the table is no error, so a second removal does nothing.
void CWindowManager::RemoveOpenWindow(QMdiSubWindow *frame) {
    auto it = std::find_if(m_openWindows.begin(), m_openWindows.end(),
                           [&](const tagOPENWINDOW &entry) { return entry.frame == frame; });
    if (it != m_openWindows.end())
        m_openWindows.erase(it);
}

void CWindowManager::CloseAllWindows() {
    // Takes the front entry afresh each time, because deleting a frame may change the table and
    // would invalidate an iterator.
    while (!m_openWindows.empty()) {
        QMdiSubWindow *frame = m_openWindows.front().frame;
        delete frame;
        // A frame that did not take itself out would keep the loop going for ever.
        if (!m_openWindows.empty() && m_openWindows.front().frame == frame)
            m_openWindows.erase(m_openWindows.begin());
    }
    CloseAllPopups();
    if (m_timeAlert)
        m_timeAlert->hide();
    if (m_accountInfo)
        m_accountInfo->hide();
}

void CWindowManager::CloseAllPopups() {
    if (!m_popups)
        return;
    std::vector<QPointer<QWidget>> popups;
    // The shared list is emptied before the first popup closes, so code that runs during a close
    // can change that list without disturbing this loop.
    popups.swap(*m_popups);
    for (const QPointer<QWidget> &popup : popups)
        if (popup) {
            popup->close();
            // Deletion waits for the event loop, so a popup is not destroyed while one of its own
            // handlers is still running.
            popup->deleteLater();
        }
}

QMdiSubWindow *CWindowManager::FirstOpenWindow(uint32_t type) const {
    for (const tagOPENWINDOW &entry : m_openWindows)
        if (entry.type == type)
            return entry.frame;
    return nullptr;
}

// --- opening ---

void CWindowManager::bringToTop(QMdiSubWindow *frame) {
    if (!frame)
        return;
    // Raising neither shows a hidden frame nor restores a minimised one, so both are done first.
    if (frame->isHidden())
        frame->show();
    if (frame->isMinimized())
        frame->showNormal();
    frame->raise();
    if (m_mdiArea)
        m_mdiArea->setActiveSubWindow(frame);
}

QMdiSubWindow *CWindowManager::OpenWindowByType(uint32_t type) {
    if (type >= kWindowTypeCount)
        return nullptr;
    // Looked for before the factory is asked, so an open window of these types is reused and no
    // second one is built.
    if (isSingleInstance(type))
        if (QMdiSubWindow *open = FirstOpenWindow(type)) {
            bringToTop(open);
            return open;
        }
    if (!m_factories[type])
        return nullptr;
    CMDIChildFrame *frame = m_factories[type](*this);
    if (!frame)
        return nullptr;
    // The frame entered itself; a full table left it out, and it is not shown.
    const bool entered = std::any_of(m_openWindows.begin(), m_openWindows.end(), [&](const tagOPENWINDOW &entry) {
        // The type must match as well: a frame entered under another type counts as not entered
        // and is deleted.
        return entry.frame == frame && entry.type == type;
    });
    if (!entered) {
        delete frame;
        return nullptr;
    }
    // Joins the area before Create and show, so both run with the frame already in its MDI parent.
    if (m_mdiArea)
        m_mdiArea->addSubWindow(frame);
    frame->Create();
    frame->show();
    frame->OnUpdateFrameTitle();
    return frame;
}

// WT_HTML is not among the single-instance types, so the reuse of an open window is done here;
// OpenWindowByType alone would make another.
QMdiSubWindow *CWindowManager::showHtmlWindow() {
    if (QMdiSubWindow *open = FirstOpenWindow(WT_HTML)) {
        bringToTop(open);
        return open;
    }
    return OpenWindowByType(WT_HTML);
}

void CWindowManager::OpenHelpPage(std::u16string_view page) {
    std::u16string base;
    {
        // The lock covers only the copy of the base address; resolving the page and opening
        // windows happen after its release.
        std::lock_guard<std::recursive_mutex> guard(m_store.StoreLock());
        base = m_store.account.helpBase;
    }
    // Worked out on first use and kept, unless a folder was already set.
    if (m_helpFolder.empty())
        m_helpFolder = platform::programFolder() / "Help";
    const QUrl address = shell::helpPageAddress(base, page, m_helpFolder);
    if (!address.isValid())
        return;
    // A web address goes to the browser, and any other valid address to the HTML window inside the
    // shell.
    if (shell::isWebAddress(address)) {
        OpenHtmlPage(address.toString(QUrl::FullyEncoded));
        return;
    }
    if (auto *html = dynamic_cast<ILocalPageFrame *>(showHtmlWindow()))
        html->ShowLocalPage(address);
}

void CWindowManager::OpenHtmlPage(const QString &address) {
    // Strict parsing makes a malformed address invalid instead of repairing it, and only web
    // addresses are handed on.
    const QUrl url(address, QUrl::StrictMode);
    if (!shell::isWebAddress(url))
        return;
    if (m_browser)
        m_browser(url);
    else
        QDesktopServices::openUrl(url);
}

// Returns the frame only if it reports the type asked for; otherwise no product is set and the
// result is null.
QMdiSubWindow *CWindowManager::openWithProduct(uint32_t type, std::u16string_view code) {
    QMdiSubWindow *frame = OpenWindowByType(type);
    ICommonFrame *common = commonOf(frame);
    if (!common || static_cast<uint32_t>(common->GetWindowType()) != type)
        return nullptr;
    // A string_view need not end in a null character, which SetProductCode's plain pointer gives
    // no length to replace, hence the copy.
    const std::u16string text(code);
    common->SetProductCode(text.c_str());
    if (isChart(type) && m_subscribeMinuteData)
        m_subscribeMinuteData(code);
    return frame;
}

void CWindowManager::OpenSimpleGraph(std::u16string_view code) {
    openWithProduct(WT_SIMPLEGRAPH, code);
}

void CWindowManager::OpenTickGraph(std::u16string_view code) {
    openWithProduct(WT_TICKGRAPH, code);
}

void CWindowManager::OpenGraph(std::u16string_view code) {
    openWithProduct(WT_GRAPH, code);
}

void CWindowManager::OpenOrderWindowForOrder(const tagORDERRECORD &order) {
    QMdiSubWindow *frame = OpenWindowByType(WT_ORDER);
    ICommonFrame *common = commonOf(frame);
    if (!common || common->GetWindowType() != WT_ORDER)
        return;
    if (auto *entry = dynamic_cast<IOrderEntryFrame *>(frame))
        entry->LoadOrder(order);
    // The order is loaded first, then the window comes to the front already filled.
    bringToTop(frame);
}

// --- commands to the open windows ---

// Calls `call(frame)` for every open frame, oldest first. A call may close windows; the walk goes
// on with what is left.
template <class F> void CWindowManager::forEachFrame(F &&call) {
    // The copy holds guarded pointers: with A, B and C open, if the call on A deletes B, B's
    // pointer turns null and is skipped, and C still gets its call. A frame opened during the walk
    // is not visited.
    std::vector<QPointer<QMdiSubWindow>> frames;
    frames.reserve(m_openWindows.size());
    for (const tagOPENWINDOW &entry : m_openWindows)
        frames.emplace_back(entry.frame);
    for (const QPointer<QMdiSubWindow> &frame : frames)
        if (frame)
            call(*frame);
}

// The same for the frames that take a command's interface.
template <class Command, class F> void CWindowManager::forEachTaking(F &&call) {
    forEachFrame([&](QMdiSubWindow &frame) {
        if (auto *target = dynamic_cast<Command *>(&frame))
            call(*target);
    });
}

void CWindowManager::RefreshConnectionStatus() {
    forEachTaking<IConnectionStatusFrame>([](IConnectionStatusFrame &f) { f.RefreshConnectionStatus(); });
}

// The same for the frames of some window types.
template <class F> void CWindowManager::forEachOfTypes(std::initializer_list<uint32_t> types, F &&call) {
    // Goes by the type the frame itself reports, not the one in its table entry; frames without
    // ICommonFrame are passed over.
    forEachFrame([&](QMdiSubWindow &frame) {
        ICommonFrame *common = commonOf(&frame);
        if (common &&
            std::find(types.begin(), types.end(), static_cast<uint32_t>(common->GetWindowType())) != types.end())
            call(*common);
    });
}

void CWindowManager::RefreshGridStyles() {
    forEachOfTypes({WT_MARKETPRICE, WT_PRICEDEPTH, WT_LONGPRICEDEPTH, WT_ORDER, WT_QUICKORDER, WT_TICKER,
                    WT_TRADESTATISTICS, WT_ACCOUNTINFO},
                   [](ICommonFrame &c) { c.ApplyDisplaySettings(); });
}

void CWindowManager::BroadcastProduct(std::u16string_view code) {
    const std::u16string text(code);
    forEachOfTypes(
        {WT_PRICEDEPTH, WT_LONGPRICEDEPTH, WT_ORDER, WT_QUICKORDER, WT_TICKER, WT_SIMPLEGRAPH, WT_TICKGRAPH, WT_GRAPH},
        [&](ICommonFrame &c) {
            const uint32_t type = static_cast<uint32_t>(c.GetWindowType());
            // The order window applies its own lock.
            if (type != WT_ORDER && c.IsProductLocked())
                return;
            // A locked window has returned by now, so it neither changes product nor asks for
            // minute data.
            c.SetProductCode(text.c_str());
            if (isChart(type) && m_subscribeMinuteData)
                m_subscribeMinuteData(text);
        });
}

void CWindowManager::PassPriceToOrderWindows(const std::u16string &code, uint32_t quantity, double price) {
    forEachTaking<IOrderEntryFrame>([&](IOrderEntryFrame &f) { f.SetProductAndPrice(code, quantity, price); });
}

// Only the active window can receive the key, and only if it is entered as a quick-order window.
// With no active window nothing matches, since the table takes no null frames.
void CWindowManager::DispatchHotKey(uint32_t value) {
    if (!m_mdiArea)
        return;
    QMdiSubWindow *active = m_mdiArea->activeSubWindow();
    for (const tagOPENWINDOW &entry : m_openWindows)
        if (entry.frame == active && entry.type == WT_QUICKORDER) {
            if (auto *target = dynamic_cast<IHotKeyFrame *>(active))
                target->OnHotKey(value);
            return;
        }
}

// --- main menu and desktop geometry ---

void CWindowManager::RebuildMainMenu() {
    // The choice is recorded even when there is no menu host to show it.
    m_mainMenu = m_store.HasAccountControl() ? IDR_ADMINFRAME : IDR_MAINFRAME;
    if (m_menuHost)
        m_menuHost->SetMainMenu(m_mainMenu);
}

void CWindowManager::RefreshWindowMenu() {
    if (m_menuHost)
        m_menuHost->RefreshWindowMenu();
}

// Logged out, the menu bar is the menu of no rights, whoever logged in before.
void CWindowManager::ResetMainMenu() {
    // Records 0 although the host shows IDR_MAINFRAME, so the recorded value still differs from
    // that of a logged-in user without account control.
    m_mainMenu = 0;
    if (m_menuHost)
        m_menuHost->SetMainMenu(IDR_MAINFRAME);
}

// Both start at 0, so the result is never negative. Frames at x 100, width 300, and x -50, width
// 200, give 400 and 150, so right becomes 400. The sum is used because QRect::right() is one less.
void CWindowManager::GetDesktopExtent(int32_t &right, int32_t &bottom) const {
    right = 0;
    bottom = 0;
    for (const tagOPENWINDOW &entry : m_openWindows) {
        const QRect g = entry.frame->geometry();
        right = std::max(right, g.x() + g.width());
        bottom = std::max(bottom, g.y() + g.height());
    }
}

// Shifts each frame by the same amount, hidden ones included, so their places relative to each
// other stay the same.
void CWindowManager::ScrollDesktopX(int32_t dx) {
    for (const tagOPENWINDOW &entry : m_openWindows)
        entry.frame->move(entry.frame->x() + dx, entry.frame->y());
}

void CWindowManager::ScrollDesktopY(int32_t dy) {
    for (const tagOPENWINDOW &entry : m_openWindows)
        entry.frame->move(entry.frame->x(), entry.frame->y() + dy);
}

void CWindowManager::ShowAllFrames(bool show) {
    for (const tagOPENWINDOW &entry : m_openWindows)
        entry.frame->setVisible(show);
}

// --- the desktop file ---

int CWindowManager::SaveDesktop(const std::filesystem::path &path, int *error) {
    // Cleared first, so without a desktop file handler the caller gets a result of 0 together with
    // an error of 0.
    if (error)
        *error = 0;
    return m_desktopFiles ? m_desktopFiles->SaveDesktop(path, error) : 0;
}

std::filesystem::path CWindowManager::DefaultDesktopFile() const {
    return m_desktopFiles ? m_desktopFiles->DefaultDesktopFile() : std::filesystem::path();
}

int CWindowManager::SaveDesktopToDefault(int *error) {
    return SaveDesktop(DefaultDesktopFile(), error);
}

// Returns 0 when no desktop file handler is set, leaving the open windows as they are.
int CWindowManager::LoadDesktop(const std::filesystem::path &path) {
    return m_desktopFiles ? m_desktopFiles->LoadDesktop(path) : 0;
}
