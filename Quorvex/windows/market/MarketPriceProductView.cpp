/*
 * Shows one of several price lists in a single quote grid laid over a tab widget, and keeps the
 * grid in step with clicks, keys, menu commands, drags and incoming quotes. The lists hold
 * pointers to records owned by the store, so record contents are read under the store lock while
 * rows are written. A change of list, contents or columns ends in FillGrid, which rewrites the
 * rows and points the quote subscription at the products now shown; a quote then takes the shorter
 * path through RefreshQuote. When columns change, writeCaptions must run before FillGrid, because
 * the fill sizes its width table from the grid's column count. The rest of the program is reached
 * through the Services callbacks, which are tested before use because they may be unset.
 */
#include "Quorvex/windows/market/MarketPriceProductView.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSettings>
#include <QTabWidget>
#include <algorithm>
#include <mutex>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/CommonFrame.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/market/EditColumnsDlg.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridModel.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "Quorvex/windows/market/RenamePriceListDlg.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ResourceModule.h"

namespace {

enum : uint32_t {
    IDD_MARKET_PRICE_PRODUCT = 137,
    IDC_LIST_TABS = 1028,
    IDC_QUOTE_GRID = 1000,
    IDR_GRID_MENU = 163,
    IDI_DRAG = 142,
};

constexpr int kMargin = 5;
// Quote cells: centred both ways on one line, an ellipsis where the text does not fit.
constexpr uint32_t kQuoteCellFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

// The per-user setting that names the exchange's contract-rules page.
const QString kContractRulesKey = QStringLiteral("Links/ContractRules");

// Commands of the menu that carry no action: shown, never enabled.
constexpr uint32_t kInertCommands[] = {ID_MP_QUOTE, ID_MP_QUOTE_REQUEST, ID_MP_OPTION_MASTER, ID_MP_WEB_CHART};

// The commands that open a window with the focus row's product.
struct ProductWindowCommand {
    uint32_t command;
    uint32_t type; // WindowType
};
// This table drives both the enabling in CreateGridMenu and the dispatch in OnCommand, so a
// command listed here must not also get a case in OnCommand's switch: the table is searched first
// and the case would not be reached.
constexpr ProductWindowCommand kProductWindows[] = {
    {ID_MP_DEPTH, WT_PRICEDEPTH},           {ID_MP_TICKER, WT_TICKER},        {ID_MP_ORDER, WT_ORDER},
    {ID_MP_INTRADAY_CHART, WT_SIMPLEGRAPH}, {ID_MP_TICK_CHART, WT_TICKGRAPH}, {ID_MP_PRO_CHART, WT_GRAPH},
};

// Null means the command opens no product window, which sends OnCommand on to its switch.
const ProductWindowCommand *productWindowOf(uint32_t command) {
    const auto *row = std::find_if(std::begin(kProductWindows), std::end(kProductWindows),
                                   [command](const ProductWindowCommand &r) { return r.command == command; });
    return row == std::end(kProductWindows) ? nullptr : row;
}

// The length is passed along because a view need not end in a null character.
QString toQ(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The callbacks keep a reference to the application and a pointer to its window manager, so the
// application must outlive the view that holds them. titleChanged is not set here; it stays empty
// until the owner of the services fills it in.
CMarketPriceProductView::Services CMarketPriceProductView::AppServices(CQuorvexApp &app) {
    Services services;
    CWindowManager *windows = &app.m_windowManager;
    services.store = &app.m_store;
    services.gridStyle = [&app] { return GridStyleOf(app); };
    services.language = [&app] { return app.GetLanguage(); };
    services.messageText = [&app](uint32_t number) { return app.LoadMessageTableString(number); };
    // The settings are fetched anew for each click, so a changed click choice applies from the
    // next click on.
    services.settings = [&app] { return app.m_generalSettings; };
    services.broadcast = [windows](std::u16string_view code) { windows->BroadcastProduct(code); };
    services.passPrice = [windows](const std::u16string &code, double price) {
        windows->PassPriceToOrderWindows(code, 0, price);
    };
    services.canOpen = [windows](uint32_t type) { return windows->HasFrameFactory(type); };
    // The three charts have opening calls that take the code directly. Other types are opened
    // empty first and given their product afterwards through ICommonFrame.
    services.openWithProduct = [windows](uint32_t type, std::u16string_view code) {
        switch (type) {
        case WT_SIMPLEGRAPH:
            windows->OpenSimpleGraph(code);
            return;
        case WT_TICKGRAPH:
            windows->OpenTickGraph(code);
            return;
        case WT_GRAPH:
            windows->OpenGraph(code);
            return;
        default:
            break;
        }
        // The new window is the newest of the open-window table; its product is set there.
        if (!windows->OpenWindowByType(type))
            return;
        // The last entry is the new window only if nothing else was appended meanwhile, hence the
        // type check below. If the type differs or the frame is no ICommonFrame, the window stays
        // open without the product.
        const tagOPENWINDOW &newest = windows->OpenWindow(windows->OpenWindowCount() - 1);
        if (auto *common = dynamic_cast<ICommonFrame *>(newest.frame); common && newest.type == type) {
            // SetProductCode takes a null-terminated pointer, which a view cannot promise, so the
            // code is copied into a string first.
            const std::u16string text(code);
            common->SetProductCode(text.c_str());
        }
    };
    services.contractRulesAddress = [] { return QSettings().value(kContractRulesKey).toString(); };
    services.openHtml = [windows](const QString &address) { windows->OpenHtmlPage(address); };
    // No value means the box was cancelled. OK on a blank field returns an empty string, which
    // insertPrice drops.
    services.askProductCode = [&app](QWidget *parent) -> std::optional<std::u16string> {
        CInputProductDlg dialog(app.m_store, parent);
        dialog.m_showLock = 0;
        if (dialog.DoModal() != platform::ui::IDOK)
            return std::nullopt;
        return dialog.m_code.trimmed().toStdU16String();
    };
    // The caller's array is written only after OK; on false it holds what it held before.
    services.editColumns = [](QWidget *parent, tagCOLUMNINFO(&columns)[kColumnCount]) {
        CEditColumnsDlg dialog(columns, parent);
        if (dialog.DoModal() != platform::ui::IDOK)
            return false;
        std::copy(std::begin(dialog.m_columns), std::end(dialog.m_columns), std::begin(columns));
        return true;
    };
    services.askListName = [](QWidget *parent, std::u16string_view name) -> std::optional<std::u16string> {
        CRenamePriceListDlg dialog(parent);
        dialog.m_name = toQ(name);
        if (dialog.DoModal() != platform::ui::IDOK)
            return std::nullopt;
        return dialog.m_name.toStdU16String();
    };
    return services;
}

// The steps depend on their order: the tab widget and the quote subscription must exist before
// OnInitialUpdate, whose first fill already hands the shown codes to the subscription. Until then
// it is opened with an empty product list.
CMarketPriceProductView::CMarketPriceProductView(Services services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(IDD_MARKET_PRICE_PRODUCT));
    if (const QxResDialog *layout = platform::ui::resources().dialog(IDD_MARKET_PRICE_PRODUCT))
        platform::ui::buildControls(this, *layout);
    m_tabs = platform::ui::control<QTabWidget>(this, IDC_LIST_TABS);
    // Without a dialog layout, or with one that lacks the tab control, a plain tab widget takes
    // its place under the same object name, so the rest of the class can use m_tabs without a null
    // test.
    if (!m_tabs) {
        m_tabs = new QTabWidget(this);
        m_tabs->setObjectName(platform::ui::idName(IDC_LIST_TABS));
    }
    m_dragCursor = QCursor(QPixmap::fromImage(platform::ui::resources().image(IDI_DRAG)));
    if (m_services.store)
        m_quotes =
            m_services.store->Changes().SubscribeProducts(store::Topic::Quote, {}, [this](const store::Change &change) {
                RefreshQuote(std::u16string(change.code));
            });
    OnInitialUpdate();
}

// Added, removed and renamed lists reach the store here and not at the time of the change. Column
// entries are also sent at once by editColumns and LoadViewState.
CMarketPriceProductView::~CMarketPriceProductView() {
    if (m_services.store)
        m_services.store->SetPriceListsAndColumns(m_lists, m_columns);
}

// The store's columns and lists become the view's own; one tab per list, the grid over the
// tabs' display area.
void CMarketPriceProductView::OnInitialUpdate() {
    if (m_services.store) {
        CTradingDataStore &store = *m_services.store;
        // The lock covers the whole copy, so the columns and the lists come from one state of the
        // store. Copying a list copies pointers, and the records stay shared with the store.
        std::lock_guard<std::recursive_mutex> lock(store.StoreLock());
        std::copy(std::begin(store.columns), std::end(store.columns), std::begin(m_columns));
        for (size_t i = 0; i < kPriceListCount; ++i) {
            platform::copyField(m_lists[i].name, platform::fieldView(store.priceLists[i].name));
            m_lists[i].products = store.priceLists[i].products;
        }
    }
    for (const tagPRICELIST &list : m_lists)
        m_tabs->addTab(new QWidget, toQ(platform::fieldView(list.name)));
    // QTabWidget puts its pages into an inner stacked widget, and the parent of the first page is
    // that display area. Watching it catches moves and resizes that do not come from the view
    // itself, such as a change in the height of the tab bar.
    if (QWidget *area = m_tabs->widget(0)->parentWidget())
        area->installEventFilter(this);
    // The grid is a child of the tab widget and not of a page, so the same grid stays in place
    // when another tab is chosen. The pages themselves are empty widgets.
    m_grid = new CGridCtrl(m_tabs);
    m_grid->setObjectName(platform::ui::idName(IDC_QUOTE_GRID));
    m_grid->SetNotifyWnd(this);
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    // Connected only after the tabs are added and the grid exists: adding the first tab makes it
    // current and emits currentChanged, which would run a fill on a null grid. The index is -1
    // when there is no current tab.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0)
            SelectList(static_cast<size_t>(index));
    });
    SetupGrid();
}

void CMarketPriceProductView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The margin applies to the left and top only. In a view 400 wide the tabs start at 5 and are
    // 395 wide, so they reach the right edge. The max keeps a view narrower than the margin from
    // giving a negative size.
    m_tabs->setGeometry(kMargin, kMargin, std::max(0, width() - kMargin), std::max(0, height() - kMargin));
    layoutGrid();
}

// Insert runs "Insert Price" and Delete "Remove Price", from the grid (which has the keyboard) or
// from anywhere else in the view that passes the key on.
bool CMarketPriceProductView::onKey(int key) {
    if (key == Qt::Key_Insert)
        OnCommand(ID_MP_INSERT);
    else if (key == Qt::Key_Delete)
        OnCommand(ID_MP_REMOVE);
    else
        return false;
    return true;
}

void CMarketPriceProductView::keyPressEvent(QKeyEvent *event) {
    if (!onKey(event->key()))
        QWidget::keyPressEvent(event);
}

// Returning true for Insert and Delete swallows the key before the grid can act on it; other keys
// return false and go on to the grid.
bool CMarketPriceProductView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress)
        return onKey(static_cast<QKeyEvent *>(event)->key());
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        if (m_tabs->widget(0) && watched == m_tabs->widget(0)->parentWidget())
            layoutGrid();
    return QWidget::eventFilter(watched, event);
}

// The area's filter is installed before the grid is created, so this can be called while there is
// no grid yet and then does nothing.
void CMarketPriceProductView::layoutGrid() {
    QWidget *area = m_tabs->widget(0) ? m_tabs->widget(0)->parentWidget() : nullptr;
    if (!area || !m_grid)
        return;
    // The area and the grid share the tab widget as parent, so the area's geometry needs no
    // mapping. An area at (0, 25) of 390 by 300 gives a grid at (5, 30) of 380 by 290.
    m_grid->setGeometry(area->geometry().adjusted(kMargin, kMargin, -kMargin, -kMargin));
    m_grid->raise();
}

// --- the grid ---

void CMarketPriceProductView::SetupGrid() {
    const GridStyle style = m_services.gridStyle ? m_services.gridStyle() : GridStyle{};
    m_texts.language = m_services.language ? m_services.language() : 2052;
    // State s takes the message numbered kTradingStateTextBase + s, so the messages must be
    // numbered in the order of the states.
    for (uint32_t s = 0; s < kTradingStateCount; ++s)
        m_texts.stateTexts[s] = m_services.messageText ? m_services.messageText(kTradingStateTextBase + s) : u"";
    m_grid->SetEditable(false);
    m_grid->SetRowCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(0);
    ResetGridSelection(m_grid);
    m_grid->SetFixedBkColor(kFixedCellColour);
    m_grid->SetBkColor(style.tableBase);
    writeCaptions();
    FillGrid();
}

// The column count and the caption of each shown entry at its position.
void CMarketPriceProductView::writeCaptions() {
    const GridStyle style = m_services.gridStyle ? m_services.gridStyle() : GridStyle{};
    const ColumnPositions positions = PositionsOf(m_columns);
    m_grid->SetColumnCount(MarketColumnCount(positions));
    for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
        // A column that no entry claims gets an empty caption instead of keeping an old one.
        const std::optional<size_t> entry = EntryAtColumn(positions, col);
        const QString title = entry ? toQ(platform::fieldView(m_columns[*entry].title)) : QString();
        m_grid->SetItem(0, col, title, kCaptionFormat, style.font);
    }
}

// Three products give four rows, since row 0 holds the captions. The result of writeRow is not
// needed here because the columns are sized after each fill anyway.
void CMarketPriceProductView::FillGrid() {
    const GridStyle style = m_services.gridStyle ? m_services.gridStyle() : GridStyle{};
    const tagPRICELIST &list = m_lists[m_currentList];
    m_grid->SetRowCount(static_cast<int>(list.products.size() + 1));
    // Starting again from zero lets the widest text shrink along with the contents. The table has
    // one place per grid column, which is why the column count must be settled before a fill.
    m_widestText.assign(static_cast<size_t>(m_grid->GetColumnCount()), 0);
    const uint16_t font = m_grid->Model().FontIndex(style.font);
    {
        // A default-constructed lock owns nothing, which is how a view without a store gets
        // through. The block ends before AutoSize and Refresh, so this function does not hold the
        // store while cells are measured.
        std::unique_lock<std::recursive_mutex> lock;
        if (m_services.store)
            lock = std::unique_lock<std::recursive_mutex>(m_services.store->StoreLock());
        for (size_t entry = 0; entry < list.products.size(); ++entry)
            writeRow(entry, style, font);
        followShownProducts();
    }
    m_grid->AutoSize();
    m_grid->Refresh();
}

// The caller holds the store lock (the records' codes).
void CMarketPriceProductView::followShownProducts() {
    std::vector<std::u16string> codes;
    codes.reserve(m_lists[m_currentList].products.size());
    for (const tagPRODUCTRECORD *product : m_lists[m_currentList].products)
        codes.emplace_back(platform::fieldView(product->code));
    m_quotes.SetProducts(std::move(codes));
}

// Every shown column of list entry `entry` (row entry + 1); the caller holds the store lock.
// Cells whose text did not change are left alone, so only what moved is repainted. True when a
// text is longer than any its column held since the last fill, so the columns need sizing again.
bool CMarketPriceProductView::writeRow(size_t entry, const GridStyle &style, uint16_t font) {
    const tagPRODUCTRECORD &product = *m_lists[m_currentList].products[entry];
    const int row = static_cast<int>(entry + 1);
    const COLORREF background = ListRowColour(style, entry);
    CGridModel &model = m_grid->Model();
    bool longer = false;
    for (size_t e = 0; e < kColumnCount; ++e) {
        // The entry index e chooses what is shown and its position chooses where; a negative
        // position means the column is hidden.
        const int32_t col = m_columns[e].position;
        if (col < 0 || !model.IsValid(row, col))
            continue;
        const QString text = toQ(MarketColumnText(product, e, m_texts));
        // Lengths are counted in characters. With 5 recorded, "99.50" or "101.5" leaves the column
        // alone, while "1000.5" has 6, raises the record and reports that sizing is needed.
        qsizetype &widest = m_widestText[static_cast<size_t>(col)];
        if (text.size() > widest) {
            widest = text.size();
            longer = true;
        }
        model.SetCell(row, col, text, kQuoteCellFormat, font, background, style.dataText);
    }
    return longer;
}

// Runs for each quote the subscription delivers. It rewrites the rows of the current list that
// hold the code, and sizes the columns only if writeRow reports a longer text.
void CMarketPriceProductView::RefreshQuote(const std::u16string &code) {
    const tagPRICELIST &list = m_lists[m_currentList];
    const auto holds = [&](size_t entry) { return platform::fieldEquals(list.products[entry]->code, code); };
    bool longer = false;
    {
        std::unique_lock<std::recursive_mutex> lock;
        if (m_services.store)
            lock = std::unique_lock<std::recursive_mutex>(m_services.store->StoreLock());
        // Most open lists do not show the product: they learn it before anything else is done.
        size_t entry = 0;
        while (entry < list.products.size() && !holds(entry))
            ++entry;
        if (entry == list.products.size())
            return;
        const GridStyle style = m_services.gridStyle ? m_services.gridStyle() : GridStyle{};
        const uint16_t font = m_grid->Model().FontIndex(style.font);
        // The search goes on past the first match, so a code held by several entries has each of
        // its rows rewritten.
        for (; entry < list.products.size(); ++entry)
            if (holds(entry))
                longer = writeRow(entry, style, font) || longer;
    }
    // A price that moves within the digits its column already shows keeps the column widths:
    // measuring every quote's cells again costs the GUI thread about a third of its time at
    // 10,000 quotes a second (bench/windows).
    if (longer)
        m_grid->AutoSize();
    m_grid->Refresh();
}

// Looks through every list, not just the shown one, so a true answer does not mean that the grid
// has a row for the code.
bool CMarketPriceProductView::ContainsProduct(std::u16string_view code) const {
    return std::any_of(std::begin(m_lists), std::end(m_lists),
                       [&](const tagPRICELIST &list) { return PriceListHolds(list, code); });
}

std::u16string CMarketPriceProductView::CurrentListName() const {
    return std::u16string(platform::fieldView(m_lists[m_currentList].name));
}

// Reached from callers and from the tab signal alike. When a caller selects a list,
// setCurrentIndex calls back in here; the tab index then already equals the list, so the recursion
// stops at that second call. An index out of range changes nothing.
void CMarketPriceProductView::SelectList(size_t list) {
    if (list >= kPriceListCount)
        return;
    m_currentList = list;
    if (m_tabs->currentIndex() != static_cast<int>(list))
        m_tabs->setCurrentIndex(static_cast<int>(list)); // comes back here through currentChanged
    FillGrid();
    if (m_services.titleChanged)
        m_services.titleChanged();
}

// --- the lists ---

bool CMarketPriceProductView::AddProduct(size_t list, std::u16string_view code, bool toCurrent) {
    const size_t target = toCurrent ? m_currentList : list;
    if (target >= kPriceListCount || code.empty() || !m_services.store)
        return false;
    // The store is asked before the list, so the product's record exists there even when the list
    // then refuses it and the result is false.
    tagPRODUCTRECORD *product = m_services.store->AddProduct(code);
    if (!AddToPriceList(m_lists[target], product))
        return false;
    if (target == m_currentList)
        FillGrid();
    return true;
}

// Affects the current list only. A code it does not hold leaves the grid as it is, and the store
// is not asked to drop the record.
void CMarketPriceProductView::RemoveProduct(std::u16string_view code) {
    if (RemoveFromPriceList(m_lists[m_currentList], code))
        FillGrid();
}

// Zero stands for no price: it is returned when the current list lacks the code or the column has
// no entry, and onClick passes nothing on in that case.
double CMarketPriceProductView::GetClickedPrice(std::u16string_view code, int column) const {
    const tagPRICELIST &list = m_lists[m_currentList];
    const auto found = std::find_if(list.products.begin(), list.products.end(),
                                    [&](const tagPRODUCTRECORD *p) { return platform::fieldView(p->code) == code; });
    const std::optional<size_t> entry = EntryAtColumn(PositionsOf(m_columns), column);
    if (found == list.products.end() || !entry)
        return 0.0;
    std::unique_lock<std::recursive_mutex> lock;
    if (m_services.store)
        lock = std::unique_lock<std::recursive_mutex>(m_services.store->StoreLock());
    return MarketColumnClickPrice(**found, *entry);
}

// --- saved state ---

std::vector<uint8_t> CMarketPriceProductView::SaveViewState() const {
    return WriteMarketPriceViewState(m_columns, m_lists);
}

// Replaces the contents and names of the lists but keeps the selected tab. Without a store no
// records can be had, so the lists end up empty.
void CMarketPriceProductView::LoadViewState(const MarketPriceViewState &state) {
    SetPositions(m_columns, state.positions);
    for (size_t i = 0; i < kPriceListCount; ++i) {
        SetPriceListName(m_lists[i], state.names[i]);
        // The tab text is read back from the list's own name field, so the tab shows what the
        // field actually kept.
        m_tabs->setTabText(static_cast<int>(i), toQ(platform::fieldView(m_lists[i].name)));
        // The old products must go first, or the saved codes would be added to them.
        m_lists[i].products.clear();
        for (const std::u16string &code : state.codes[i])
            if (m_services.store)
                AddToPriceList(m_lists[i], m_services.store->AddProduct(code));
    }
    if (m_services.store)
        m_services.store->SetColumns(m_columns);
    // The new positions can change the number of columns, so the captions are written before the
    // rows are filled.
    writeCaptions();
    FillGrid();
    if (m_services.titleChanged)
        m_services.titleChanged();
}

// --- clicks and drags ---

std::optional<size_t> CMarketPriceProductView::focusEntry() const {
    return EntryOfFocusRow(m_grid->GetFocusCell().row, m_lists[m_currentList].products.size());
}

// Returns a copy, so the code stays usable after a refill or a removal. An empty string means that
// no product has the focus, which the callers test for.
std::u16string CMarketPriceProductView::focusCode() const {
    const std::optional<size_t> entry = focusEntry();
    return entry ? std::u16string(platform::fieldView(m_lists[m_currentList].products[*entry]->code)) : u"";
}

// The click choice in the settings gates both effects: a click that does not link neither
// broadcasts the code nor passes a price. The broadcast comes first, and the price follows only if
// the clicked column yields one other than zero.
void CMarketPriceProductView::onClick(GridClick click) {
    const tagGENERALSETTINGS settings = m_services.settings ? m_services.settings() : tagGENERALSETTINGS{};
    const std::u16string code = focusCode();
    if (code.empty() || !ClickLinksProduct(click, settings.singleClickChoice, settings.doubleClickChoice))
        return;
    if (m_services.broadcast)
        m_services.broadcast(code);
    const double price = GetClickedPrice(code, m_grid->GetFocusCell().col);
    if (price != 0.0 && m_services.passPrice)
        m_services.passPrice(code, price);
}

void CMarketPriceProductView::OnGridHit() {
    onClick(GridClick::Single);
    // A press that is still held may drag the row out of the grid.
    if (QApplication::mouseButtons() & Qt::LeftButton)
        BeginRowDrag();
}

void CMarketPriceProductView::OnGridDblHit() {
    onClick(GridClick::Double);
}

void CMarketPriceProductView::OnGridDblHitCaption() {
    editColumns();
}

void CMarketPriceProductView::OnGridRButtonUp() {
    std::unique_ptr<QMenu> menu = CreateGridMenu();
    if (!menu)
        return;
    // Zero means the menu was closed without a choice. The menu object lives until the chosen
    // command has finished.
    if (const uint32_t command = platform::ui::trackPopupMenu(*menu, QCursor::pos()))
        OnCommand(command);
}

// The press went to the grid, so the view grabs the mouse to receive the moves and the release
// itself, even outside the window. Each start must be matched by EndRowDrag, which lets go of the
// mouse.
void CMarketPriceProductView::BeginRowDrag() {
    if (!focusEntry())
        return;
    m_dragging = 1;
    grabMouse(m_dragCursor);
}

// Both sides are in screen coordinates. The whole grid widget counts as inside, the caption row
// included.
bool CMarketPriceProductView::insideGrid(const QPoint &globalPos) const {
    return QRect(m_grid->mapToGlobal(QPoint(0, 0)), m_grid->size()).contains(globalPos);
}

// The dragged row is not recorded: a release outside the grid removes the product that has the
// focus at that moment. The flag is cleared and the mouse released before the removal, so a second
// call does nothing.
void CMarketPriceProductView::EndRowDrag(const QPoint &globalPos) {
    if (!m_dragging)
        return;
    m_dragging = 0;
    releaseMouse();
    if (!insideGrid(globalPos))
        removePrice();
}

void CMarketPriceProductView::mouseMoveEvent(QMouseEvent *event) {
    // Grabbing again is how the cursor is changed during a grab. The forbidden sign appears
    // outside the grid, where a release takes the product off the list.
    if (m_dragging)
        grabMouse(insideGrid(event->globalPosition().toPoint()) ? m_dragCursor : QCursor(Qt::ForbiddenCursor));
    QWidget::mouseMoveEvent(event);
}

void CMarketPriceProductView::mouseReleaseEvent(QMouseEvent *event) {
    if (m_dragging && event->button() == Qt::LeftButton)
        EndRowDrag(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

// The message parameters are ignored. The handlers work from the grid's focus cell, so the grid
// must have moved the focus to the clicked cell before it notifies.
intptr_t CMarketPriceProductView::onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t, intptr_t) {
    using platform::ui::RegisteredMessage;
    switch (message) {
    case RegisteredMessage::GridHit:
        OnGridHit();
        break;
    case RegisteredMessage::GridDblHit:
        OnGridDblHit();
        break;
    case RegisteredMessage::GridDblHitCaption:
        OnGridDblHitCaption();
        break;
    case RegisteredMessage::GridRButtonUp:
        OnGridRButtonUp();
        break;
    default:
        break;
    }
    return 0;
}

// --- the menu ---

std::unique_ptr<QMenu> CMarketPriceProductView::CreateGridMenu() {
    std::unique_ptr<QMenu> menu = platform::ui::createPopupMenu(IDR_GRID_MENU, 0, this);
    if (!menu)
        return nullptr;
    for (uint32_t command : kInertCommands)
        if (QAction *action = platform::ui::findCommand(*menu, command))
            action->setEnabled(false);
    for (const ProductWindowCommand &row : kProductWindows)
        if (QAction *action = platform::ui::findCommand(*menu, row.command))
            action->setEnabled(m_services.canOpen && m_services.canOpen(row.type));
    if (QAction *info = platform::ui::findCommand(*menu, ID_MP_PRODUCT_INFO))
        info->setEnabled(m_services.contractRulesAddress && !m_services.contractRulesAddress().isEmpty());
    return menu;
}

// The Insert and Delete keys come through here as well as the menu, so a command cannot rely on
// the menu's enabled state and has to check its own conditions.
void CMarketPriceProductView::OnCommand(uint32_t command) {
    if (const ProductWindowCommand *row = productWindowOf(command)) {
        openForFocus(row->type);
        return;
    }
    switch (command) {
    case ID_MP_INSERT:
        insertPrice();
        break;
    case ID_MP_REMOVE:
        removePrice();
        break;
    case ID_MP_CLEAR:
        clearList();
        break;
    case ID_MP_RENAME:
        renameList();
        break;
    case ID_MP_PRODUCT_INFO:
        openProductInfo();
        break;
    default:
        break; // the inert commands
    }
}

void CMarketPriceProductView::insertPrice() {
    if (!m_services.askProductCode)
        return;
    if (const std::optional<std::u16string> code = m_services.askProductCode(this); code && !code->empty())
        AddProduct(m_currentList, *code, true);
}

void CMarketPriceProductView::removePrice() {
    const std::u16string code = focusCode();
    if (!code.empty())
        RemoveProduct(code);
}

// Only the pointers are dropped and the records stay in the store. The refill leaves the caption
// row alone and gives the subscription an empty list of codes.
void CMarketPriceProductView::clearList() {
    m_lists[m_currentList].products.clear();
    FillGrid();
}

void CMarketPriceProductView::renameList() {
    if (!m_services.askListName)
        return;
    // The name is a temporary string passed as a view; it lives until the modal call has returned.
    // No value means Cancel, and the name stays.
    const std::optional<std::u16string> name = m_services.askListName(this, CurrentListName());
    if (!name)
        return;
    SetPriceListName(m_lists[m_currentList], *name);
    m_tabs->setTabText(static_cast<int>(m_currentList), toQ(CurrentListName()));
    if (m_services.titleChanged)
        m_services.titleChanged();
}

void CMarketPriceProductView::openForFocus(uint32_t type) {
    const std::u16string code = focusCode();
    // A missing canOpen does not block the command here, whereas CreateGridMenu disables the entry
    // in that case.
    if (!code.empty() && m_services.openWithProduct && (!m_services.canOpen || m_services.canOpen(type)))
        m_services.openWithProduct(type, code);
}

void CMarketPriceProductView::openProductInfo() {
    const QString address = m_services.contractRulesAddress ? m_services.contractRulesAddress() : QString();
    if (!address.isEmpty() && m_services.openHtml)
        m_services.openHtml(address);
}

// The editor works on a copy: OK gives the view and the store the edited entries, Cancel leaves
// both as they were.
void CMarketPriceProductView::editColumns() {
    if (!m_services.editColumns)
        return;
    tagCOLUMNINFO edited[kColumnCount];
    std::copy(std::begin(m_columns), std::end(m_columns), std::begin(edited));
    // Edited entries whose positions do not form a valid layout are dropped just like a Cancel, so
    // neither m_columns nor the store receives them.
    if (!m_services.editColumns(this, edited) || !IsValidColumnLayout(PositionsOf(edited)))
        return;
    std::copy(std::begin(edited), std::end(edited), std::begin(m_columns));
    if (m_services.store)
        m_services.store->SetColumns(m_columns);
    writeCaptions();
    FillGrid();
}
