// The window manager: the open-window table, opening by type and the fan-outs.
#include "Quorvex/shell/WindowManager.h"

#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <mutex>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/HelpAddress.h"
#include "Quorvex/shell/MDIChildFrame.h"
#include "Quorvex/shell/MainFrameIds.h"
#include "platform/core/Paths.h"

namespace {

// Keeps the table of open MDI windows, opens windows by type through registered factories, and
// passes data and commands on to the open ones. A new frame enters itself in m_openWindows while
// its factory runs, and OpenWindowByType checks for that entry before showing it. The refreshes
// that may be merged go into m_refreshes, which runs them at once or holds them until a batch
// ends; forEach looks up the windows when the refresh runs. A factory must be registered before
// its type can be opened.
bool isSingleInstance(uint32_t type) {
    return type == WT_MARGINCHECK || type == WT_CHECKBANKTRANSFER;
}

// These types also need minute data: openWithProduct and BroadcastProduct ask for it when such a
// window takes a product.
bool isChart(uint32_t type) {
    return type == WT_SIMPLEGRAPH || type == WT_TICKGRAPH || type == WT_GRAPH;
}

// Gives null for a null frame as well as for one without this interface, so callers need to test
// only the result.
ICommonFrame *commonOf(QMdiSubWindow *frame) {
    return dynamic_cast<ICommonFrame *>(frame);
}

IFrameRefresh *refreshOf(QMdiSubWindow *frame) {
    return dynamic_cast<IFrameRefresh *>(frame);
}

} // namespace

CWindowManager::CWindowManager(CTradingDataStore &store) : m_store(store) {}

// A type out of range is ignored, and a second call for the same type replaces the first factory.
void CWindowManager::RegisterFrameFactory(uint32_t type, FrameFactory factory) {
    if (type < kWindowTypeCount)
        m_factories[type] = std::move(factory);
}

bool CWindowManager::HasFrameFactory(uint32_t type) const {
    return type < kWindowTypeCount && static_cast<bool>(m_factories[type]);
}

// Each window is made only while its pointer is empty, so a repeated call keeps the existing ones.
int CWindowManager::RegisterDocTemplates() {
    if (m_makeTimeAlert && !m_timeAlert)
        m_timeAlert = m_makeTimeAlert();
    if (m_makeAccountInfo && !m_accountInfo)
        m_accountInfo = m_makeAccountInfo();
    return 1;
}

// --- the table ---

int CWindowManager::AddOpenWindow(QMdiSubWindow *frame, uint32_t type) {
    // A result of 0 means the frame is not in the table; OpenWindowByType then deletes it.
    if (!frame || m_openWindows.size() >= kMaxOpenWindows)
        return 0;
    m_openWindows.push_back({frame, type});
    return 1;
}

// A frame that is not in the table changes nothing, so a second removal has no effect.
void CWindowManager::RemoveOpenWindow(QMdiSubWindow *frame) {
    auto it = std::find_if(m_openWindows.begin(), m_openWindows.end(),
                           [&](const tagOPENWINDOW &entry) { return entry.frame == frame; });
    if (it != m_openWindows.end())
        m_openWindows.erase(it);
}

// The front entry is read anew on each turn because deleting a frame may remove its entry. After
// the delete the old pointer is only compared, not followed.
void CWindowManager::CloseAllWindows() {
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
    // The list is emptied before the first close, so a popup that changes *m_popups while closing
    // does not disturb this loop.
    std::vector<QPointer<QWidget>> popups;
    popups.swap(*m_popups);
    for (const QPointer<QWidget> &popup : popups)
        if (popup) {
            popup->close();
            // Deletion waits for the event loop, so a popup whose own handler led here is not
            // destroyed while that handler is running.
            popup->deleteLater();
        }
}

// Entries are appended as windows open, so this is the oldest window of the type.
QMdiSubWindow *CWindowManager::findFirst(uint32_t type) const {
    for (const tagOPENWINDOW &entry : m_openWindows)
        if (entry.type == type)
            return entry.frame;
    return nullptr;
}

// --- opening ---

void CWindowManager::bringToTop(QMdiSubWindow *frame) {
    if (!frame)
        return;
    // ShowAllFrames(false) leaves frames hidden but still in the table, so one may have to be
    // shown again here.
    if (frame->isHidden())
        frame->show();
    // raise only changes the stacking order; a minimized frame has to be restored separately.
    if (frame->isMinimized())
        frame->showNormal();
    frame->raise();
    if (m_mdiArea)
        m_mdiArea->setActiveSubWindow(frame);
}

// Returns the new frame, or the one already open for a single-instance type. The result is null
// when the type is out of range or has no factory, when the factory gives no frame, or when the
// frame is not in the table under this type.
QMdiSubWindow *CWindowManager::OpenWindowByType(uint32_t type) {
    if (type >= kWindowTypeCount)
        return nullptr;
    if (isSingleInstance(type))
        if (QMdiSubWindow *open = findFirst(type)) {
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
        return entry.frame == frame && entry.type == type;
    });
    // A frame that entered itself under a different type also counts as not entered and is
    // deleted.
    if (!entered) {
        delete frame;
        return nullptr;
    }
    // The frame joins the area before Create and show, so both run with it already in its place
    // there.
    if (m_mdiArea)
        m_mdiArea->addSubWindow(frame);
    frame->Create();
    frame->show();
    frame->OnUpdateFrameTitle();
    return frame;
}

// WT_HTML is not a single-instance type for OpenWindowByType, so the reuse happens here; calling
// that method directly would open a second window.
QMdiSubWindow *CWindowManager::showHtmlWindow() {
    if (QMdiSubWindow *open = findFirst(WT_HTML)) {
        bringToTop(open);
        return open;
    }
    return OpenWindowByType(WT_HTML);
}

// A web address goes on to OpenHtmlPage and so to a browser; any other valid address is shown in
// the HTML window.
void CWindowManager::OpenHelpPage(std::u16string_view page) {
    std::u16string base;
    {
        // The store lock covers only the copy of the base address. Building the page address and
        // opening windows happen after it is released.
        std::lock_guard<std::recursive_mutex> guard(m_store.StoreLock());
        base = m_store.account.helpBase;
    }
    // Worked out on first use and kept for later calls.
    if (m_helpFolder.empty())
        m_helpFolder = platform::programFolder() / "Help";
    const QUrl address = shell::helpPageAddress(base, page, m_helpFolder);
    if (!address.isValid())
        return;
    if (shell::isWebAddress(address)) {
        // The fully encoded form is used because OpenHtmlPage parses the text again in strict
        // mode.
        OpenHtmlPage(address.toString(QUrl::FullyEncoded));
        return;
    }
    QMdiSubWindow *frame = showHtmlWindow();
    // With a null frame refreshOf gives null, and the condition stops before GetWindowType is
    // called.
    if (IFrameRefresh *html = refreshOf(frame); html && commonOf(frame)->GetWindowType() == WT_HTML)
        html->ShowLocalPage(address);
}

void CWindowManager::OpenHtmlPage(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    // An address that isWebAddress turns down, including one the strict parse could not read, is
    // dropped silently.
    if (!shell::isWebAddress(url))
        return;
    // A browser callback, when set, takes the place of the desktop's default one.
    if (m_browser)
        m_browser(url);
    else
        QDesktopServices::openUrl(url);
}

// Returns null when no window opened or when the frame reports another type. In the second case
// the window stays open but gets no product.
QMdiSubWindow *CWindowManager::openWithProduct(uint32_t type, std::u16string_view code) {
    QMdiSubWindow *frame = OpenWindowByType(type);
    ICommonFrame *common = commonOf(frame);
    if (!common || static_cast<uint32_t>(common->GetWindowType()) != type)
        return nullptr;
    // A string view need not end in a zero, and SetProductCode takes a plain pointer, so a
    // terminated copy is made.
    const std::u16string text(code);
    common->SetProductCode(text.c_str());
    // The product is set first, so minute data that arrived during this call would find the chart
    // already on its code.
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

// WT_ORDER is not single-instance, so each call opens a further order window and leaves the ones
// already open unchanged.
void CWindowManager::OpenOrderWindowForOrder(const tagORDERRECORD &order) {
    QMdiSubWindow *frame = OpenWindowByType(WT_ORDER);
    ICommonFrame *common = commonOf(frame);
    if (!common || common->GetWindowType() != WT_ORDER)
        return;
    if (IFrameRefresh *refresh = refreshOf(frame))
        refresh->LoadOrder(order);
    bringToTop(frame);
}

// --- fan-outs ---

// Calls `call(frame, refresh)` for every open window of the given types, oldest first. A call
// may close windows; the walk goes on with what is left.
template <class F> void CWindowManager::forEach(const WindowTypes &types, F &&call) {
    // The frames are copied as guarded pointers because a call may change m_openWindows. One
    // destroyed during the walk reads as null and is skipped; one opened during the walk is not
    // visited.
    std::vector<QPointer<QMdiSubWindow>> frames;
    for (const tagOPENWINDOW &entry : m_openWindows)
        if (std::find(types.begin(), types.end(), entry.type) != types.end())
            frames.emplace_back(entry.frame);
    // Stands in for frames without IFrameRefresh: calls on it end in the interface's own default
    // bodies. Callbacks can therefore take a reference without a test, and those that use only
    // ICommonFrame still reach such frames.
    static IFrameRefresh takesNothing;
    for (const QPointer<QMdiSubWindow> &frame : frames) {
        ICommonFrame *common = frame ? commonOf(frame) : nullptr;
        if (!common)
            continue;
        IFrameRefresh *refresh = refreshOf(frame);
        call(*common, refresh ? *refresh : takesNothing);
    }
}

bool CWindowManager::anyOpen(const WindowTypes &types) const {
    return std::any_of(m_openWindows.begin(), m_openWindows.end(), [&](const tagOPENWINDOW &entry) {
        return std::find(types.begin(), types.end(), entry.type) != types.end();
    });
}

// A refresh of the open windows of `types`, merged while a batch of pushes is applied. The store
// asks for one with nearly every push: with no such window open it costs nothing.
template <class F>
void CWindowManager::requestRefresh(uint32_t kind, const std::u16string &code, const WindowTypes &types, F call) {
    // This test only saves work. forEach searches the table again when the refresh runs, so a
    // window closed before the batch ends is left out and one opened meanwhile is included.
    if (!anyOpen(types))
        return;
    // The callback may run after this method has returned, so it owns what it needs. In a batch,
    // requests of one kind for codes A, B and A again leave two entries: A keeps place 0 with the
    // newer callback, and B keeps place 1.
    m_refreshes.Request(kind, code, [this, types, call = std::move(call)] { forEach(types, call); });
}

// The refreshes the store asks for, merged while a batch of pushes is applied.
enum : uint32_t {
    // The value is half of the merge key, so two refreshes with the same value and code would
    // replace each other. The long-depth refresh with a record has its own value, so one without a
    // record cannot displace it.
    kRefreshQuote,
    kRefreshLongDepth,
    kRefreshLongDepthRecord,
    kRefreshDepth,
    kRefreshTicker,
    kRefreshOrderPages,
    kRefreshPositions,
    kRefreshBalance,
    kRefreshAccount,
};

void CWindowManager::RefreshQuoteWindows(const std::u16string &code) {
    requestRefresh(kRefreshQuote, code, {WT_MARKETPRICE, WT_QUICKORDER, WT_ORDER},
                   [code](ICommonFrame &, IFrameRefresh &f) { f.RefreshQuote(code); });
}

void CWindowManager::RefreshLongDepthWindows(const std::u16string &code) {
    // Null and 0 mark a refresh without a record; the overload below passes the bytes.
    requestRefresh(kRefreshLongDepth, code, {WT_LONGPRICEDEPTH},
                   [code](ICommonFrame &, IFrameRefresh &f) { f.RefreshLongDepth(code, nullptr, 0); });
}

void CWindowManager::RefreshLongDepthWindows(const std::u16string &code, const void *record, size_t size) {
    const WindowTypes types{WT_LONGPRICEDEPTH};
    if (!anyOpen(types))
        return; // nothing to copy
    // Within a batch the refresh runs later, so it keeps its own copy of the record.
    const auto *bytes = static_cast<const uint8_t *>(record);
    // A null record gives an empty copy whatever `size` says, because both ends of the range are
    // then null.
    requestRefresh(kRefreshLongDepthRecord, code, types,
                   [code, copy = std::vector<uint8_t>(bytes, bytes ? bytes + size : bytes)](
                       ICommonFrame &, IFrameRefresh &f) { f.RefreshLongDepth(code, copy.data(), copy.size()); });
}

void CWindowManager::RefreshDepthWindows(const std::u16string &code, const tagDEPTHBOOK &book) {
    const WindowTypes types{WT_PRICEDEPTH, WT_QUICKORDER};
    if (!anyOpen(types))
        return; // nothing to copy
    // The book is captured by value, since the caller's object may have changed or gone by the end
    // of the batch.
    requestRefresh(kRefreshDepth, code, types,
                   [code, book](ICommonFrame &, IFrameRefresh &f) { f.RefreshDepth(code, book); });
}

void CWindowManager::RefreshTickerWindows(const std::u16string &code) {
    requestRefresh(kRefreshTicker, code, {WT_TICKER},
                   [code](ICommonFrame &, IFrameRefresh &f) { f.RefreshTicker(code); });
}

void CWindowManager::RefreshOrderPages() {
    // The empty code makes one key for the whole kind, so repeated requests within a batch become
    // a single refresh.
    requestRefresh(kRefreshOrderPages, {}, {WT_ACCOUNTINFO},
                   [](ICommonFrame &, IFrameRefresh &f) { f.RefreshOrderPages(); });
}

void CWindowManager::RefillAccountInfoOrderPages() {
    RefreshOrderPages();
}

void CWindowManager::RefreshPositionWindows() {
    requestRefresh(kRefreshPositions, {}, {WT_ACCOUNTINFO, WT_TRADESTATISTICS},
                   [](ICommonFrame &, IFrameRefresh &f) { f.RefreshPositions(); });
}

void CWindowManager::RefreshBalanceWindows() {
    requestRefresh(kRefreshBalance, {}, {WT_ACCOUNTINFO}, [](ICommonFrame &, IFrameRefresh &f) { f.RefreshBalance(); });
}

// The margin-check tree is marked node by node between its refreshes: these keep their place.
void CWindowManager::RefreshMarginCheckUsers() {
    // This runs at once even within a batch. If it were held back, it would come after the
    // MarkMarginCheckNode calls that follow it and could undo their marks.
    forEach({WT_MARGINCHECK}, [](ICommonFrame &, IFrameRefresh &f) { f.RefreshMarginCheckUsers(); });
}

void CWindowManager::RefreshMarginCheckDirectory() {
    // OpenWindowByType keeps this type to one window, so the first one found is enough. With none
    // open nothing happens.
    if (IFrameRefresh *refresh = refreshOf(findFirst(WT_MARGINCHECK)))
        refresh->RefreshMarginCheckDirectory();
}

void CWindowManager::MarkMarginCheckNode(const std::u16string &group, uint32_t value) {
    if (IFrameRefresh *refresh = refreshOf(findFirst(WT_MARGINCHECK)))
        refresh->MarkMarginCheckNode(group, value);
}

void CWindowManager::RefreshAccountWindows() {
    // Goes to the coalescer directly because one request covers two walks with different calls:
    // order windows refresh their account, then account windows update their titles. With no such
    // windows open, both walks find nothing.
    m_refreshes.Request(kRefreshAccount, {}, [this] {
        forEach({WT_ORDER}, [](ICommonFrame &, IFrameRefresh &f) { f.RefreshAccount(); });
        forEach({WT_ACCOUNTINFO}, [](ICommonFrame &c, IFrameRefresh &) { c.UpdateTitle(); });
    });
}

void CWindowManager::RefreshConnectionStatus() {
    // Not merged: the windows are refreshed at once, even within a batch.
    forEach({WT_CONNECTIONSTATUS}, [](ICommonFrame &, IFrameRefresh &f) { f.RefreshConnectionStatus(); });
}

void CWindowManager::RefreshBankTransferCheck() {
    forEach({WT_CHECKBANKTRANSFER}, [](ICommonFrame &, IFrameRefresh &f) { f.RefreshBankTransferCheck(); });
}

void CWindowManager::AddGeneralMessage(const std::u16string &text) {
    // The text goes to the oldest message window only; with none open it is not kept here.
    if (IFrameRefresh *refresh = refreshOf(findFirst(WT_GENERALMESSAGE)))
        refresh->AddGeneralMessage(text);
}

void CWindowManager::RefreshGridStyles() {
    forEach({WT_MARKETPRICE, WT_PRICEDEPTH, WT_LONGPRICEDEPTH, WT_ORDER, WT_QUICKORDER, WT_TICKER, WT_TRADESTATISTICS,
             WT_ACCOUNTINFO},
            [](ICommonFrame &c, IFrameRefresh &) { c.ApplyDisplaySettings(); });
}

void CWindowManager::ApplyOrderColour() {
    forEach({WT_ORDER}, [](ICommonFrame &, IFrameRefresh &f) { f.ApplyOrderColour(); });
}

void CWindowManager::ApplyQuickOrderColour() {
    forEach({WT_QUICKORDER}, [](ICommonFrame &, IFrameRefresh &f) { f.ApplyQuickOrderColour(); });
}

void CWindowManager::RestartScrollMessage() {
    if (m_restartBand)
        m_restartBand();
}

void CWindowManager::BroadcastProduct(std::u16string_view code) {
    const std::u16string text(code);
    forEach(
        {WT_PRICEDEPTH, WT_LONGPRICEDEPTH, WT_ORDER, WT_QUICKORDER, WT_TICKER, WT_SIMPLEGRAPH, WT_TICKGRAPH, WT_GRAPH},
        [&](ICommonFrame &c, IFrameRefresh &) {
            const uint32_t type = static_cast<uint32_t>(c.GetWindowType());
            // The order window applies its own lock.
            if (type != WT_ORDER && c.IsProductLocked())
                return;
            c.SetProductCode(text.c_str());
            // Runs once for each chart that took the code, so two unlocked charts ask twice, while
            // a locked one has already returned above.
            if (isChart(type) && m_subscribeMinuteData)
                m_subscribeMinuteData(text);
        });
}

void CWindowManager::PassPriceToOrderWindows(const std::u16string &code, uint32_t quantity, double price) {
    forEach({WT_ORDER}, [&](ICommonFrame &, IFrameRefresh &f) { f.SetProductAndPrice(code, quantity, price); });
}

void CWindowManager::DispatchHotKey(uint32_t value) {
    if (!m_mdiArea)
        return;
    // The key goes only to the active window, and only if the table lists it as a quick-order
    // window. Null, when no window is active, matches no entry because AddOpenWindow refuses null
    // frames.
    QMdiSubWindow *active = m_mdiArea->activeSubWindow();
    for (const tagOPENWINDOW &entry : m_openWindows)
        if (entry.frame == active && entry.type == WT_QUICKORDER) {
            if (IFrameRefresh *refresh = refreshOf(active))
                refresh->OnHotKey(value);
            // Leaving here also means the table is not walked further after OnHotKey, which might
            // have changed it.
            return;
        }
}

// --- main menu and desktop geometry ---

void CWindowManager::RebuildMainMenu() {
    // The choice is stored even when there is no menu host to show it.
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
    // Zero tells the logged-out state apart from a login without account control, although the
    // host shows the same menu for both.
    m_mainMenu = 0;
    if (m_menuHost)
        m_menuHost->SetMainMenu(IDR_MAINFRAME);
}

void CWindowManager::GetDesktopExtent(int32_t &right, int32_t &bottom) const {
    // Starting from 0 keeps the extent from going negative. Frames at x 300 with width 400 and at
    // x -500 with width 200 reach 700 and -300, so `right` becomes 700. The sum is used because
    // QRect::right() gives one less.
    right = 0;
    bottom = 0;
    for (const tagOPENWINDOW &entry : m_openWindows) {
        const QRect g = entry.frame->geometry();
        right = std::max(right, g.x() + g.width());
        bottom = std::max(bottom, g.y() + g.height());
    }
}

void CWindowManager::ScrollDesktopX(int32_t dx) {
    // Each frame moves by the same amount, so their positions relative to each other stay the
    // same; a positive value moves them right.
    for (const tagOPENWINDOW &entry : m_openWindows)
        entry.frame->move(entry.frame->x() + dx, entry.frame->y());
}

void CWindowManager::ScrollDesktopY(int32_t dy) {
    for (const tagOPENWINDOW &entry : m_openWindows)
        entry.frame->move(entry.frame->x(), entry.frame->y() + dy);
}

void CWindowManager::ShowAllFrames(bool show) {
    // Hidden frames keep their table entries, so fan-outs still reach them.
    for (const tagOPENWINDOW &entry : m_openWindows)
        entry.frame->setVisible(show);
}

// --- the desktop file ---

int CWindowManager::SaveDesktop(const std::filesystem::path &path, int *error) {
    // Cleared first, so without m_desktopFiles the caller gets a result of 0 and an error of 0.
    if (error)
        *error = 0;
    return m_desktopFiles ? m_desktopFiles->SaveDesktop(path, error) : 0;
}

std::filesystem::path CWindowManager::DefaultDesktopFile() const {
    return m_desktopFiles ? m_desktopFiles->DefaultDesktopFile() : std::filesystem::path();
}

int CWindowManager::SaveDesktopToDefault(int *error) {
    // Without m_desktopFiles the path is empty, but SaveDesktop then returns 0 without using it.
    return SaveDesktop(DefaultDesktopFile(), error);
}

int CWindowManager::LoadDesktop(const std::filesystem::path &path) {
    return m_desktopFiles ? m_desktopFiles->LoadDesktop(path) : 0;
}
