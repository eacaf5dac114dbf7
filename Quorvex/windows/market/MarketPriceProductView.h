// The right pane of the market price window (template 137): ten price lists as tabs over one
// quote grid. The view keeps its own copies of the column entries and of the lists (pointers to
// the store's product records), hands them back to the store when it goes, and reaches the rest
// of the program through its services, so tests run it alone.
#pragma once

#include <QCursor>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/windows/grid/GridSetup.h"
#include "Quorvex/windows/market/MarketPriceColumns.h"
#include "Quorvex/windows/market/MarketPriceState.h"
#include "platform/ui/GuiBridge.h"

class CGridCtrl;
class CQuorvexApp;
class CTradingDataStore;
class QMenu;
class QTabWidget;

// The commands of the grid's menu (163).
enum MarketPriceCommand : uint32_t {
    ID_MP_INSERT = 32829,
    ID_MP_REMOVE = 32815,
    ID_MP_CLEAR = 32816,
    ID_MP_RENAME = 32817,
    ID_MP_DEPTH = 32818,
    ID_MP_QUOTE = 32819,
    ID_MP_TICKER = 32820,
    ID_MP_ORDER = 32821,
    ID_MP_QUOTE_REQUEST = 32831,
    ID_MP_OPTION_MASTER = 32822,
    ID_MP_INTRADAY_CHART = 32827,
    ID_MP_TICK_CHART = 32828,
    ID_MP_PRO_CHART = 32830,
    ID_MP_WEB_CHART = 32825,
    ID_MP_PRODUCT_INFO = 32826,
};

class CMarketPriceProductView : public QWidget, public platform::ui::IMessageTarget {
public:
    struct Services {
        CTradingDataStore *store = nullptr;
        std::function<GridStyle()> gridStyle;
        std::function<uint32_t()> language;
        std::function<std::u16string(uint32_t number)> messageText;
        std::function<tagGENERALSETTINGS()> settings;
        std::function<void(std::u16string_view code)> broadcast;
        std::function<void(const std::u16string &code, double price)> passPrice;
        // Whether a window type can open, and opening it with a product (depth, ticker, order
        // and the three charts).
        std::function<bool(uint32_t type)> canOpen;
        std::function<void(uint32_t type, std::u16string_view code)> openWithProduct;
        // The exchange's contract-rules page (empty: none) and the system browser.
        std::function<QString()> contractRulesAddress;
        std::function<void(const QString &address)> openHtml;
        // The product box and the two dialogs, run modally; tests answer them instead.
        std::function<std::optional<std::u16string>(QWidget *parent)> askProductCode;
        std::function<bool(QWidget *parent, tagCOLUMNINFO (&columns)[kColumnCount])> editColumns;
        std::function<std::optional<std::u16string>(QWidget *parent, std::u16string_view name)> askListName;
        // The list shown or its name changed: the frame rebuilds its title.
        std::function<void()> titleChanged;
    };
    static Services AppServices(CQuorvexApp &app);

    explicit CMarketPriceProductView(Services services, QWidget *parent = nullptr);
    // Hands the lists and the column entries back to the store.
    ~CMarketPriceProductView() override;

    // --- what the window manager and the frame call ---
    void SetupGrid();
    void FillGrid();
    // A quote of `code` arrived: its rows of the current list are rewritten.
    void RefreshQuote(const std::u16string &code);
    bool ContainsProduct(std::u16string_view code) const;
    std::u16string CurrentListName() const;
    std::vector<uint8_t> SaveViewState() const;
    void LoadViewState(const MarketPriceViewState &state);

    // --- the lists ---
    // Adds a code to list `list` (the current one when `toCurrent`); the store finds or makes its
    // record and subscribes it. True when the list took it.
    bool AddProduct(size_t list, std::u16string_view code, bool toCurrent);
    void RemoveProduct(std::u16string_view code);
    double GetClickedPrice(std::u16string_view code, int column) const;
    void SelectList(size_t list);
    size_t CurrentList() const { return m_currentList; }
    const tagPRICELIST &List(size_t n) const { return m_lists[n]; }
    const tagCOLUMNINFO (&Columns() const)[kColumnCount] { return m_columns; }

    // --- the user ---
    void OnCommand(uint32_t command);
    // The grid's menu with each command enabled as it can run now.
    std::unique_ptr<QMenu> CreateGridMenu();
    void OnGridHit();
    void OnGridDblHit();
    void OnGridDblHitCaption();
    void OnGridRButtonUp();
    // Dragging a row out of the grid: started after a press (when the button is still down),
    // ended by the release at a point of the screen.
    void BeginRowDrag();
    void EndRowDrag(const QPoint &globalPos);
    bool IsDragging() const { return m_dragging != 0; }

    CGridCtrl *Grid() const { return m_grid; }
    QTabWidget *Tabs() const { return m_tabs; }
    intptr_t onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t wParam, intptr_t lParam) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void OnInitialUpdate();
    bool onKey(int key);
    void layoutGrid();
    void writeCaptions();
    bool writeRow(size_t entry, const GridStyle &style, uint16_t font);
    void onClick(GridClick click);
    std::optional<size_t> focusEntry() const;
    std::u16string focusCode() const;
    bool insideGrid(const QPoint &globalPos) const;
    // The menu's commands.
    void insertPrice();
    void removePrice();
    void clearList();
    void renameList();
    void openForFocus(uint32_t type);
    void openProductInfo();
    void editColumns();

    // The quotes of the products the current list shows (followed by each fill).
    void followShownProducts();

    Services m_services;
    store::Subscription m_quotes;
    size_t m_currentList = 0;
    tagCOLUMNINFO m_columns[kColumnCount] = {};
    tagPRICELIST m_lists[kPriceListCount] = {};
    ColumnTextContext m_texts;
    // Per grid column, the longest text written since the last fill.
    std::vector<qsizetype> m_widestText;
    QTabWidget *m_tabs = nullptr;
    CGridCtrl *m_grid = nullptr;
    int m_dragging = 0;
    QCursor m_dragCursor;
};
