/*
 * Builds the account summary's tabbed pages: working orders above their trades, positions, cleared
 * trades and cash, each page a grid filled through a SummaryPageServices set of functions.
 * AppServices ties those functions to the application's store, session and window manager, so the
 * pages never touch these directly. Data comes in as copies, turned into text by tables with one
 * cell function per column. Clicks and button presses go out through the same services, after the
 * rules in AccountRules.h have picked the record they apply to. The view creates the pages first
 * and sets up their grids last; after that its Refresh methods refill them.
 */
#include "Quorvex/windows/account/AccountSummaryPages.h"

#include <QCursor>
#include <QPushButton>
#include <QTabWidget>
#include <iterator>
#include <mutex>

#include "Quorvex/session/TradeSession.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/TextFormat.h"
#include "Quorvex/windows/orders/ClosePositionDlg.h"
#include "Quorvex/windows/grid/ColumnTitleBase.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/orders/OrderChecks.h"
#include "Quorvex/windows/WindowTitle.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

constexpr uint32_t kGridId = 1000;
constexpr uint32_t kTabsId = 1028;
constexpr uint32_t kOrderMenu = 40126;
// Used for both panes of the order page in both directions, and for the page's starting size.
constexpr int kMinPaneSize = 100;

enum SummaryTemplate : uint32_t {
    IDD_SUMMARY_TABS = 157,
    IDD_SUMMARY_POSITION = 104,
    IDD_SUMMARY_CLEARTRADE = 159,
    IDD_SUMMARY_CASH = 160,
    IDD_SUMMARY_ORDER_TOP = 161,
    IDD_SUMMARY_ORDER_BOTTOM = 162,
};

// Buttons of the order page and the commands of its menu (40122-40125 act as the buttons do).
enum SummaryCommand : uint32_t {
    // OnCommand receives these ids from the buttons and the menu alike, so a value has to be
    // unique across both groups.
    IDC_SUMMARY_REFRESH = 1049,
    IDC_ACTIVATE = 1050,
    IDC_INACTIVATE = 1051,
    IDC_DELETE_ALL = 1052,
    IDC_ACTIVATE_ALL = 1053,
    IDC_INACTIVATE_ALL = 1054,
    IDC_CLOSE_POSITION = 1109,
    IDC_DELETE = 1111,
    ID_ORDER_OPEN = 40122,
    ID_ORDER_DELETE = 40123,
    ID_ORDER_ACTIVATE = 40124,
    ID_ORDER_INACTIVATE = 40125,
};

enum SummaryString : uint32_t {
    IDS_OPEN_POSITION = 181,
    IDS_LONG = 756,
    IDS_SHORT = 757,
    IDS_CLOSE_POSITION = 782,
    IDS_VALID_TODAY = 787,
};
// The column counts do double duty: SetupList makes this many columns, and the static_asserts hold
// each cell table to the same length. The fill functions index the tables by column without a
// range check, so a count larger than its table would read past the end.
constexpr int kWorkingOrderColumns = 14;
constexpr int kOrderTradeColumns = 8;
constexpr int kPositionColumns = 11;
constexpr int kClearedTradeColumns = 12;

QString qs(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text));
}
QString field(const char16_t *text, size_t width) {
    return qs(platform::fieldView(text, width));
}
// Takes the width from the array type, so a record field whose size changes needs no edit at the
// call.
template <size_t N> QString field(const char16_t (&text)[N]) {
    return field(text, N);
}
// For fields of single bytes; Latin-1 maps every byte to the character of the same number, so no
// byte can fail to convert.
template <size_t N> QString field8(const char (&text)[N]) {
    return QString::fromLatin1(platform::fieldView8(text));
}
QString resString(uint32_t id) {
    return qs(LoadResString(id));
}
// Two decimals and no grouping: 1234.5 gives "1234.50", where FormatMoney would give "1,234.50".
QString money2(double value) {
    return QString::number(value, 'f', 2);
}
// Zero becomes an empty cell, so in the buy and sell columns only a side that has a quantity shows
// a number.
QString quantityOrEmpty(int64_t value) {
    return value == 0 ? QString() : QString::number(value);
}
// Only 1 reads as open; every other value, 0 included, reads as close.
QString openCloseText(uint32_t openFlag) {
    return resString(openFlag == 1 ? IDS_OPEN_POSITION : IDS_CLOSE_POSITION);
}
// Only 1 reads as long; any other side value reads as short.
QString sideText(uint32_t side) {
    return resString(side == 1 ? IDS_LONG : IDS_SHORT);
}
// Negates in unsigned arithmetic, because -n overflows for the smallest int32_t. -5 becomes 0 -
// 4294967291, which wraps to 5, and -2147483648 gives 2147483648.
uint32_t absolute(int32_t n) {
    return n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
}

// The condition column and shown price of a working order: an enhanced stop ("E") moves with the
// market, any other condition is described as it stands.
struct OrderConditionCells {
    QString description;
    double price;
};
// Reads the order's condition text into a record and picks the wording by its letter. The price
// and condition columns each call this, so the text is parsed twice per row, and the last price is
// looked up anew each time for an enhanced stop.
OrderConditionCells conditionCells(const SummaryPageServices &s, const tagORDERRECORD &order) {
    std::string text;
    // Keeps the low byte of each 16-bit character, since TextToRecord takes a byte string.
    for (char16_t c : platform::fieldView(order.condition))
        text += static_cast<char>(c & 0xFF);
    // Zeroed first, so a part of the block that the parse leaves unset reads as 0 and the letter
    // test below has a defined value.
    tagORDERCONDITION block{};
    TextToRecord(text, block);
    // Conditions other than "E" keep the order's own price. The description service may be left
    // unset, and the column is then empty.
    if (block.letter != 'E')
        return {s.describeCondition ? qs(s.describeCondition(block)) : QString(), order.price};
    const std::u16string_view code = platform::fieldView(order.code);
    const EnhancedStopText stop = DescribeEnhancedStop(block.number1, block.flag > 0, block.amount1, block.amount2,
                                                       block.amount3, s.lastPrice(code), order.price);
    // No string id means there is nothing to describe, as for an unknown product or a side other
    // than 1 and 2; the price from DescribeEnhancedStop is still the one to show.
    if (stop.stringId == 0)
        return {QString(), stop.price};
    // One or three doubles, matching the placeholders of the string chosen by stringId; the two
    // have to stay in step.
    std::vector<shelltext::TextArg> args(stop.args.begin(), stop.args.end());
    return {qs(shelltext::FormatText(LoadResString(stop.stringId), args)), stop.price};
}

// The column tables: one cell reader per column, in column order.
using OrderCell = QString (*)(const SummaryPageServices &, const tagORDERRECORD &);
// The position in the table is the column number, and the caption of column n is message titleBase
// + n. The static_assert below checks the length only, so swapping two entries compiles and puts
// values under the wrong captions.
const OrderCell kWorkingOrderCells[] = {
    [](const SummaryPageServices &, const tagORDERRECORD &o) { return field(o.orderNo); },
    [](const SummaryPageServices &, const tagORDERRECORD &o) { return field(o.code); },
    [](const SummaryPageServices &, const tagORDERRECORD &o) { return quantityOrEmpty(o.buyOutstanding); },
    [](const SummaryPageServices &, const tagORDERRECORD &o) { return quantityOrEmpty(o.sellOutstanding); },
    [](const SummaryPageServices &s, const tagORDERRECORD &o) { return money2(conditionCells(s, o).price); },
    [](const SummaryPageServices &, const tagORDERRECORD &) { return resString(IDS_VALID_TODAY); },
    [](const SummaryPageServices &s, const tagORDERRECORD &o) { return conditionCells(s, o).description; },
    [](const SummaryPageServices &, const tagORDERRECORD &o) {
        // Statuses 0 to 4 give strings 788 to 792. A status of 5 gives 0, which leaves the cell
        // empty instead of loading an unrelated string.
        const uint32_t text = OrderStatusTextId(o.status);
        return text != 0 ? resString(text) : QString();
    },
    [](const SummaryPageServices &, const tagORDERRECORD &o) { return QString::number(o.traded); },
    [](const SummaryPageServices &, const tagORDERRECORD &o) { return field(o.initiator); },
    [](const SummaryPageServices &, const tagORDERRECORD &o) { return field(o.reference); },
    [](const SummaryPageServices &, const tagORDERRECORD &o) { return field(o.timeText); },
    [](const SummaryPageServices &, const tagORDERRECORD &o) { return openCloseText(o.openFlag); },
    [](const SummaryPageServices &, const tagORDERRECORD &o) { return field(o.extOrderNo); },
};
static_assert(std::size(kWorkingOrderCells) == kWorkingOrderColumns);

using TradeCell = QString (*)(const tagTRADERECORD &);
// The cells that both trade tables use, named once so that the two pages show the same text for
// the same trade. The lambdas capture nothing, which is what lets them convert to plain function
// pointers.
constexpr TradeCell kTradeCode = [](const tagTRADERECORD &t) { return field(t.code); };
constexpr TradeCell kTradeBuy = [](const tagTRADERECORD &t) { return quantityOrEmpty(t.buyQty); };
constexpr TradeCell kTradeSell = [](const tagTRADERECORD &t) { return quantityOrEmpty(t.sellQty); };
constexpr TradeCell kTradePrice = [](const tagTRADERECORD &t) { return money2(t.tradePrice); };
constexpr TradeCell kTradeTime = [](const tagTRADERECORD &t) { return field(t.timeText); };
constexpr TradeCell kTradeOrderNo = [](const tagTRADERECORD &t) { return field8(t.orderNo); };
constexpr TradeCell kTradeExtOrderNo = [](const tagTRADERECORD &t) { return field(t.extOrderNo); };
const TradeCell kOrderTradeCells[] = {
    kTradeCode,    kTradeBuy,        kTradeSell,
    kTradePrice,   kTradeTime,       [](const tagTRADERECORD &t) { return openCloseText(t.openFlag); },
    kTradeOrderNo, kTradeExtOrderNo,
};
static_assert(std::size(kOrderTradeCells) == kOrderTradeColumns);
// Uses the same trade records as kOrderTradeCells with more columns. The sixth column has no
// source in the record and holds a single space.
const TradeCell kClearedTradeCells[] = {
    kTradeCode,
    kTradeBuy,
    kTradeSell,
    kTradePrice,
    [](const tagTRADERECORD &t) { return field(t.tradeNo); },
    [](const tagTRADERECORD &) { return QStringLiteral(" "); },
    [](const tagTRADERECORD &t) { return field(t.initiator); },
    [](const tagTRADERECORD &t) { return field(t.reference); },
    kTradeTime,
    [](const tagTRADERECORD &t) { return money2(t.orderPrice); },
    kTradeOrderNo,
    kTradeExtOrderNo,
};
static_assert(std::size(kClearedTradeCells) == kClearedTradeColumns);

using PositionCell = QString (*)(const SummaryPageServices &, const tagPOSITIONRECORD &);
// The result is a view into the record, so it must not outlive it; callers that keep the code make
// a string of it.
std::u16string_view codeOf(const tagPOSITIONRECORD &p) {
    return platform::fieldView(p.code);
}
// The record supplies the code, side, average price, net quantity and profit or loss. Market,
// order quantity, order amount and product name are asked of the services cell by cell while the
// grid fills, so they are as new as the fill and not as the copied record.
const PositionCell kPositionCells[] = {
    [](const SummaryPageServices &s, const tagPOSITIONRECORD &p) { return qs(s.market(codeOf(p))); },
    [](const SummaryPageServices &, const tagPOSITIONRECORD &p) { return qs(codeOf(p)); },
    [](const SummaryPageServices &, const tagPOSITIONRECORD &p) { return sideText(p.side); },
    [](const SummaryPageServices &, const tagPOSITIONRECORD &p) {
        // A flat position shows a bare "0" here, not "0.00", whatever average price the record
        // still carries.
        return p.netQty == 0 ? QStringLiteral("0") : money2(p.avgPrice);
    },
    [](const SummaryPageServices &, const tagPOSITIONRECORD &p) { return QString::number(absolute(p.netQty)); },
    [](const SummaryPageServices &, const tagPOSITIONRECORD &p) { return QString::number(absolute(p.netQty)); },
    [](const SummaryPageServices &s, const tagPOSITIONRECORD &p) {
        // The sum is taken as a signed 32-bit number before its sign is dropped: a wrapped
        // 4294967293 counts as -3 and shows as 3.
        return QString::number(absolute(static_cast<int32_t>(s.orderQuantity(codeOf(p), p.side))));
    },
    [](const SummaryPageServices &, const tagPOSITIONRECORD &p) { return money2(p.profitLoss); },
    [](const SummaryPageServices &s, const tagPOSITIONRECORD &p) { return money2(s.orderAmount(codeOf(p), p.side)); },
    [](const SummaryPageServices &, const tagPOSITIONRECORD &) { return QStringLiteral(u"投机"); },
    [](const SummaryPageServices &s, const tagPOSITIONRECORD &p) { return qs(s.productName(codeOf(p))); },
};
static_assert(std::size(kPositionCells) == kPositionColumns);

// Caption colours of a sorted list: the captions rewritten, the sorted one green or red.
void sortCaptions(CGridCtrl &grid, const GridStyle &style, uint32_t titleBase, int columns, int sortColumn,
                  int sortFlag) {
    for (int col = 0; col < columns; ++col)
        grid.SetItem(0, col, CurrentMessageText(titleBase + static_cast<uint32_t>(col)), kCaptionFormat, style.font);
    ColourSortCaptions(grid, sortColumn, sortFlag);
}

} // namespace

// The functions returned hold a reference to the application or a pointer to its store, so the
// application has to outlive every page that uses them.
SummaryPageServices SummaryPageServices::AppServices(CQuorvexApp &app) {
    SummaryPageServices s;
    CTradingDataStore *store = &app.m_store;
    // Runs a read with the store's lock held and returns the result by value. The guard is
    // released only once the result exists, so callers work on a complete copy and hold no lock
    // while they draw or send. The mutex is recursive, so a thread that already holds it can read
    // again without blocking itself.
    auto locked = [store](auto read) {
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        return read();
    };
    s.gridStyle = [&app] { return GridStyleOf(app); };
    // The store's list holds pointers; the records themselves are copied, so a later change in the
    // store does not reach a page's copy.
    s.orders = [store, locked] {
        return locked([store] {
            std::vector<tagORDERRECORD> out;
            out.reserve(store->orders.size());
            for (const auto &order : store->orders)
                out.push_back(*order);
            return out;
        });
    };
    s.trades = [store, locked] {
        return locked([store] {
            std::vector<tagTRADERECORD> out;
            out.reserve(store->trades.size());
            for (const auto &trade : store->trades)
                out.push_back(*trade);
            return out;
        });
    };
    s.positions = [store, locked] {
        return locked([store] {
            std::vector<tagPOSITIONRECORD> out;
            // A row the store returns as null is skipped, so the result can be shorter than the
            // count. Both the position grid and the close command index this shortened list, which
            // keeps their row numbers comparable.
            for (uint32_t n = 0, count = store->CountPositionRows(); n < count; ++n)
                if (const tagPOSITIONRECORD *row = store->GetPositionRow(n))
                    out.push_back(*row);
            return out;
        });
    };
    s.account = [store, locked] { return locked([store] { return store->account; }); };
    s.lastPrice = [store, locked](std::u16string_view code) {
        return locked([store, code]() -> std::optional<double> {
            // An unknown product gives no value at all, not 0, so that DescribeEnhancedStop can
            // tell "no product" from a product whose price is 0.
            if (store->FindProduct(code) < 0)
                return std::nullopt;
            return store->GetLastPrice(code);
        });
    };
    s.market = [store, locked](std::u16string_view code) {
        return locked([store, code] {
            // Starts empty, so a product lookup that fills in nothing gives an empty market cell.
            std::u16string market;
            store->FindValidProductInfo(code, market);
            return market;
        });
    };
    s.productName = [store, locked](std::u16string_view code) {
        return locked([store, code] { return store->GetProductName(code); });
    };
    s.orderQuantity = [store, locked](std::u16string_view code, uint32_t side) {
        return locked([store, code, side] { return store->SumOrderQuantity(code, side); });
    };
    s.orderAmount = [store, locked](std::u16string_view code, uint32_t side) {
        return locked([store, code, side] { return store->SumOrderAmount(code, side); });
    };
    s.describeCondition = [](const tagORDERCONDITION &block) {
        // The application keeps the plain wording.
        struct Wording : IConditionTextSource {
            std::u16string ResourceString(uint32_t id) const override { return LoadResString(id); }
            bool AlternativeWording() const override { return false; }
        } wording;
        char16_t text[256];
        // The string is built from the returned length, not by searching the buffer for a
        // terminator.
        const size_t length = DescribeOrderCondition(block, text, wording);
        return std::u16string(text, length);
    };
    s.sortOrders = [store](uint32_t column, uint32_t flag) { store->SortOrders(column, flag); };
    s.sortTrades = [store](uint32_t column, uint32_t flag) { store->SortTrades(column, flag); };
    s.refreshOrderPages = [store] { store->Changes().Publish(::store::Change(::store::Topic::Orders)); };
    // Returns the string id of the refusal message, with 0 meaning that orders may be changed;
    // ordersToActOn depends on that meaning.
    s.orderRefusal = [store] { return store->HasOrderAccess() ? 0u : uint32_t{IDS_NO_ORDER_ACCESS}; };
    s.cancelOrder = [&app](const tagORDERRECORD &order) { return app.m_session.CancelOrder(order); };
    s.setOrderActive = [&app](const tagORDERRECORD &order, int active) {
        return app.m_session.SetOrderActive(order, active);
    };
    s.requestAccountRefresh = [&app] { app.m_session.RequestAccountRefresh(); };
    s.openOrder = [&app](const tagORDERRECORD &order) { app.m_windowManager.OpenOrderWindowForOrder(order); };
    s.linkProduct = [&app](GridClick click, const std::u16string &code) {
        // Looked up at each click, so a changed click setting applies from the next click on.
        const tagGENERALSETTINGS &settings = app.m_generalSettings;
        if (ClickLinksProduct(click, settings.singleClickChoice, settings.doubleClickChoice))
            app.m_windowManager.BroadcastProduct(code);
    };
    s.closePosition = [&app](const ClosePositionArgs &args, QWidget *parent) {
        CClosePositionDlg dialog(
            app.m_store, [&app](const tagORDERREQUEST &request) { return app.m_session.SendNewOrder(request); },
            parent);
        // The dialog's values have to be in place before DoModal, which runs it. The dialog does
        // not know the session: it sends its order through the function passed to its constructor.
        dialog.m_values.productCode = args.code;
        dialog.m_values.price = args.price;
        dialog.m_values.quantity = args.quantity;
        dialog.m_values.closeByBuy = args.closeByBuy;
        dialog.DoModal();
    };
    s.report = [](QWidget *parent, uint32_t stringId) { PassesCheck(parent, stringId); };
    return s;
}

// --- the pages' common part ---

CSummaryGridPage::CSummaryGridPage(uint32_t templateId, const SummaryPageServices &services, QWidget *parent)
    : QWidget(parent), m_services(services), m_grid(nullptr) {
    // Prepares the controls and an empty grid and no more. Filling has to wait for SetupGrid after
    // construction, because a virtual call made here would not reach the derived page's FillGrid.
    // The grid is a child of the page, so Qt deletes it with the page.
    setObjectName(platform::ui::idName(templateId));
    if (const QxResDialog *layout = platform::ui::resources().dialog(templateId))
        platform::ui::buildControls(this, *layout);
    m_grid = new CGridCtrl(this);
    m_grid->setObjectName(platform::ui::idName(kGridId));
    m_grid->setGeometry(0, 0, 100, 100);
}

// Puts the grid under the control named with PlaceGridBelow, or at the top when none is named or
// found. QRect::bottom() is the last row inside the rectangle, hence the + 1; the 2 is the gap. A
// button at y 5 with height 20 has bottom 24, so the grid starts at 27. On a page shorter than
// that the height is held at 0 instead of going negative.
void CSummaryGridPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    int top = 0;
    if (const QWidget *above = m_gridBelow ? platform::ui::findControl(this, m_gridBelow) : nullptr)
        top = above->geometry().bottom() + 1 + 2;
    m_grid->setGeometry(0, top, width(), std::max(0, height() - top));
}

// Lays out the columns and then fills, so the FillGrid it reaches is the derived page's and finds
// its columns ready. With notify false the grid is not told to report to this page, so the click
// handlers stay unused.
void CSummaryGridPage::SetupList(uint32_t titleBase, int columns, bool notify) {
    SetupListGrid(*m_grid, m_services.gridStyle(), titleBase, columns);
    if (notify)
        m_grid->SetNotifyWnd(this);
    FillGrid();
}

// Hands the grid's messages to the virtual handlers. Their parameters are dropped: a handler that
// needs the cell asks the grid for its focus cell.
intptr_t CSummaryGridPage::onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t, intptr_t) {
    using platform::ui::RegisteredMessage;
    switch (message) {
    case RegisteredMessage::GridHit:
        OnGridHit();
        break;
    case RegisteredMessage::GridDblHit:
        OnGridDblHit();
        break;
    case RegisteredMessage::GridHitCaption:
        OnGridHitCaption();
        break;
    case RegisteredMessage::GridRButtonUp:
        OnGridRButtonUp();
        break;
    default:
        break;
    }
    return 0;
}

// --- the working orders ---

CSummaryOrderTopDlg::CSummaryOrderTopDlg(const SummaryPageServices &services, QWidget *parent)
    : CSummaryGridPage(IDD_SUMMARY_ORDER_TOP, services, parent) {
    PlaceGridBelow(IDC_DELETE);
    // A button missing from the template is passed over. The lambda copies id, since the loop
    // variable is gone by the time a click arrives.
    for (uint32_t id : {IDC_DELETE, IDC_ACTIVATE, IDC_INACTIVATE, IDC_DELETE_ALL, IDC_ACTIVATE_ALL, IDC_INACTIVATE_ALL,
                        IDC_SUMMARY_REFRESH})
        if (auto *button = platform::ui::control<QPushButton>(this, id))
            connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    // Kept in a member so that the menu can be replaced by another function. It returns the chosen
    // command, or 0 if the menu cannot be created, and the menu itself is freed on return.
    trackMenu = [](QWidget *page) {
        std::unique_ptr<QMenu> menu = platform::ui::createPopupMenu(kOrderMenu, 0, page);
        return menu ? platform::ui::trackPopupMenu(*menu, QCursor::pos()) : 0u;
    };
}

void CSummaryOrderTopDlg::SetupGrid() {
    SetupList(CTB_WORKING_ORDERS, kWorkingOrderColumns, true);
}

// Row count and cells come from one copy of the orders, so the grid cannot run past a list that
// shrinks meanwhile. Nothing is sorted here: the rows follow the store's order, and the sort
// fields only colour the caption. The button states come last because they depend on the orders
// and the focus row.
void CSummaryOrderTopDlg::FillGrid() {
    const GridStyle style = m_services.gridStyle();
    sortCaptions(*m_grid, style, CTB_WORKING_ORDERS, kWorkingOrderColumns, m_sortColumn, m_sortFlag);
    const std::vector<tagORDERRECORD> orders = m_services.orders();
    FillListGrid(*m_grid, style, orders.size(),
                 [&](size_t entry, int col) { return kWorkingOrderCells[col](m_services, orders[entry]); });
    UpdateButtonStates();
}

// Reads the orders afresh instead of taking the copy from FillGrid, so it can also be called on
// its own. With statuses 0 and 1 in the list, Activate All and Inactivate All are both enabled, as
// one order is inactive and one is not. Delete, Delete All and Refresh are not in the table, so
// they keep their state.
void CSummaryOrderTopDlg::UpdateButtonStates() {
    std::vector<uint32_t> statuses;
    for (const tagORDERRECORD &order : m_services.orders())
        statuses.push_back(order.status);
    const OrderButtonStates states = OrderPageButtonStates(statuses, m_grid->GetFocusCell().row);
    const std::pair<uint32_t, bool> buttons[] = {{IDC_ACTIVATE, states.activate},
                                                 {IDC_INACTIVATE, states.inactivate},
                                                 {IDC_ACTIVATE_ALL, states.activateAll},
                                                 {IDC_INACTIVATE_ALL, states.inactivateAll}};
    for (const auto &[id, enabled] : buttons)
        if (QWidget *button = platform::ui::findControl(this, id))
            button->setEnabled(enabled);
}

// A button and its menu command share a handler, so the two cannot drift apart. An id outside the
// table does nothing and returns false.
bool CSummaryOrderTopDlg::OnCommand(uint32_t id) {
    using Handler = void (CSummaryOrderTopDlg::*)();
    static constexpr std::pair<uint32_t, Handler> kCommands[] = {
        {IDC_DELETE, &CSummaryOrderTopDlg::OnDelete},
        {ID_ORDER_DELETE, &CSummaryOrderTopDlg::OnDelete},
        {IDC_DELETE_ALL, &CSummaryOrderTopDlg::OnDeleteAll},
        {IDC_ACTIVATE, &CSummaryOrderTopDlg::OnActivate},
        {ID_ORDER_ACTIVATE, &CSummaryOrderTopDlg::OnActivate},
        {IDC_INACTIVATE, &CSummaryOrderTopDlg::OnInactivate},
        {ID_ORDER_INACTIVATE, &CSummaryOrderTopDlg::OnInactivate},
        {IDC_ACTIVATE_ALL, &CSummaryOrderTopDlg::OnActivateAll},
        {IDC_INACTIVATE_ALL, &CSummaryOrderTopDlg::OnInactivateAll},
        {ID_ORDER_OPEN, &CSummaryOrderTopDlg::OnOpenOrder},
        {IDC_SUMMARY_REFRESH, &CSummaryOrderTopDlg::OnRefresh},
    };
    for (const auto &[command, handler] : kCommands)
        if (command == id) {
            (this->*handler)();
            return true;
        }
    return false;
}

std::optional<std::vector<tagORDERRECORD>> CSummaryOrderTopDlg::ordersToActOn() {
    // A copy: what is sent never walks a list that a push changes meanwhile.
    std::vector<tagORDERRECORD> orders = m_services.orders();
    // Tested before the refusal, so a command on an empty list ends silently instead of reporting
    // missing access.
    if (orders.empty())
        return std::nullopt;
    // Without a refusal service nothing is refused. Callers get the same empty result here as for
    // an empty list, and the message has already been shown.
    if (const uint32_t refusal = m_services.orderRefusal ? m_services.orderRefusal() : 0) {
        m_services.report(this, refusal);
        return std::nullopt;
    }
    return orders;
}

// Data rows with at least one selected cell, in ascending order and each only once, since the
// inner loop stops at its first hit. Row 0 holds the captions and is skipped.
std::vector<int> CSummaryOrderTopDlg::selectedRows() const {
    std::vector<int> rows;
    for (int row = 1; row < m_grid->GetRowCount(); ++row)
        for (int col = 0; col < m_grid->GetColumnCount(); ++col)
            if (m_grid->IsCellSelected(row, col)) {
                rows.push_back(row);
                break;
            }
    return rows;
}

void CSummaryOrderTopDlg::OnDelete() {
    const auto orders = ordersToActOn();
    if (!orders)
        return;
    // The rows come from the grid, the entries from the copy just taken, and DeleteTargets fits
    // one to the other. With three orders, the focus on row 2 and cells selected in rows 2 and 4,
    // entry 1 is cancelled and row 4 is dropped.
    for (size_t entry : DeleteTargets(m_grid->GetFocusCell().row, selectedRows(), orders->size()))
        m_services.cancelOrder((*orders)[entry]);
}

// Goes through the whole copy; neither the selection nor an order's status leaves one out.
void CSummaryOrderTopDlg::OnDeleteAll() {
    if (const auto orders = ordersToActOn())
        for (const tagORDERRECORD &order : *orders)
            m_services.cancelOrder(order);
}

// Shared by the single-order commands, which differ only in the value of active. SingleOrderTarget
// decides the entry, so an empty result sends nothing.
void CSummaryOrderTopDlg::setSingleActive(int active) {
    const auto orders = ordersToActOn();
    if (!orders)
        return;
    if (const std::optional<size_t> entry = SingleOrderTarget(m_grid->GetFocusCell().row, orders->size()))
        m_services.setOrderActive((*orders)[*entry], active);
}

void CSummaryOrderTopDlg::setAllActive(int active) {
    if (const auto orders = ordersToActOn())
        for (const tagORDERRECORD &order : *orders)
            m_services.setOrderActive(order, active);
}

// Does not go through ordersToActOn, so order access is not asked for. It also uses
// EntryOfFocusRow and not SingleOrderTarget: when that finds no entry, nothing opens.
void CSummaryOrderTopDlg::OnOpenOrder() {
    const std::vector<tagORDERRECORD> orders = m_services.orders();
    if (const std::optional<size_t> entry = EntryOfFocusRow(m_grid->GetFocusCell().row, orders.size()))
        m_services.openOrder(orders[*entry]);
}

// Only sends the request; the grids are not refilled here.
void CSummaryOrderTopDlg::OnRefresh() {
    m_services.requestAccountRefresh();
}

// The sort happens in the store, so it has to come before the publish and the fill, both of which
// lead to reading the list in its new order. When AdvanceSortState returns false, the store and
// the grid are left as they are.
void CSummaryOrderTopDlg::OnGridHitCaption() {
    if (!AdvanceSortState(m_grid->GetFocusCell().col, m_sortColumn, m_sortFlag))
        return;
    m_services.sortOrders(static_cast<uint32_t>(m_sortColumn), static_cast<uint32_t>(m_sortFlag));
    m_services.refreshOrderPages();
    FillGrid();
}

void CSummaryOrderTopDlg::OnGridRButtonUp() {
    // 0 stands for no command, whether trackMenu is unset or nothing came back from it.
    if (const uint32_t command = trackMenu ? trackMenu(this) : 0)
        OnCommand(command);
}

// --- the trades under the orders ---

CSummaryOrderBottomDlg::CSummaryOrderBottomDlg(const SummaryPageServices &services, QWidget *parent)
    : CSummaryGridPage(IDD_SUMMARY_ORDER_BOTTOM, services, parent) {}

void CSummaryOrderBottomDlg::SetupGrid() {
    SetupList(CTB_ORDER_TRADES, kOrderTradeColumns, true);
}

// Shows the store's list from its end: with three trades, entry 0 reads trades[2] and entry 2
// reads trades[0]. The cleared trades page shows the same list from its start, so the two run in
// opposite directions.
void CSummaryOrderBottomDlg::FillGrid() {
    const GridStyle style = m_services.gridStyle();
    sortCaptions(*m_grid, style, CTB_ORDER_TRADES, kOrderTradeColumns, m_sortColumn, m_sortFlag);
    const std::vector<tagTRADERECORD> trades = m_services.trades();
    FillListGrid(*m_grid, style, trades.size(),
                 [&](size_t entry, int col) { return kOrderTradeCells[col](trades[trades.size() - 1 - entry]); });
}

void CSummaryOrderBottomDlg::OnGridHitCaption() {
    if (!AdvanceSortState(m_grid->GetFocusCell().col, m_sortColumn, m_sortFlag))
        return;
    // Reorders the store's one trade list, which the cleared trades page also reads; its rows
    // therefore change order too at its next fill.
    m_services.sortTrades(static_cast<uint32_t>(m_sortColumn), static_cast<uint32_t>(m_sortFlag));
    FillGrid();
    m_services.refreshOrderPages();
}

// --- the order page ---

CSummaryOrderDlg::CSummaryOrderDlg(const SummaryPageServices &services, QWidget *parent)
    : CSplitDialog(parent), m_top(new CSummaryOrderTopDlg(services, this)),
      m_bottom(new CSummaryOrderBottomDlg(services, this)) {
    // A page of the tab view, not a window of its own.
    setWindowFlags(Qt::Widget);
    setObjectName(platform::ui::idName(158));
    // Just enough for both panes at their minimum plus the bar, for example 200 plus the bar's
    // size each way. It has to be set before the pane area below is taken from width() and
    // height().
    resize(2 * kMinPaneSize + kSplitBarSize, 2 * kMinPaneSize + kSplitBarSize);
    // The root of the split tree; the stacked node with the two panes hangs under it, and m_stack
    // is kept because SetSplitPosition moves that node's bar.
    tagSPLITNODE *side = CreateNode(SPLIT_SIDE_BY_SIDE, nullptr);
    m_stack = CreateNode(SPLIT_STACKED, side);
    m_stack->first.window = m_top;
    m_stack->firstKind = SPLIT_WINDOW;
    m_stack->second.window = m_bottom;
    m_stack->secondKind = SPLIT_WINDOW;
    m_stack->firstMinWidth = m_stack->firstMinHeight = kMinPaneSize;
    m_stack->secondMinWidth = m_stack->secondMinHeight = kMinPaneSize;
    // The panes take the whole page, however it is sized later.
    SetPaneArea(RECT{0, 0, width(), height()});
}

// The height is that of the upper pane, the orders; the trades get what remains.
void CSummaryOrderDlg::SetSplitPosition(int height) {
    SetFirstPaneHeight(m_stack, height);
}

// --- positions, cleared trades, cash ---

CSummaryPositionDlg::CSummaryPositionDlg(const SummaryPageServices &services, QWidget *parent)
    : CSummaryGridPage(IDD_SUMMARY_POSITION, services, parent) {
    PlaceGridBelow(IDC_CLOSE_POSITION);
    if (auto *button = platform::ui::control<QPushButton>(this, IDC_CLOSE_POSITION))
        connect(button, &QPushButton::clicked, this, [this] { OnClosePosition(); });
}

void CSummaryPositionDlg::SetupGrid() {
    SetupList(CTB_POSITIONS, kPositionColumns, true);
}

void CSummaryPositionDlg::FillGrid() {
    // Kept as a member, unlike the other pages' copies, so that a click is matched with the rows
    // on screen even if the store's positions have changed since.
    m_rows = m_services.positions();
    FillListGrid(*m_grid, m_services.gridStyle(), m_rows.size(),
                 [this](size_t entry, int col) { return kPositionCells[col](m_services, m_rows[entry]); });
}

// Passes a string of its own, so the code stays intact even if handling the click leads to a
// refill of m_rows.
void CSummaryPositionDlg::link(GridClick click) {
    if (const std::optional<size_t> entry = EntryOfFocusRow(m_grid->GetFocusCell().row, m_rows.size()))
        m_services.linkProduct(click, std::u16string(platform::fieldView(m_rows[*entry].code)));
}

void CSummaryPositionDlg::OnClosePosition() {
    // The positions as they are now: the focus row past a shrunk list closes nothing.
    const std::vector<tagPOSITIONRECORD> positions = m_services.positions();
    const std::optional<size_t> entry = EntryOfFocusRow(m_grid->GetFocusCell().row, positions.size());
    // Two cases end with no arguments: no position for the focus row, and a flat position. Both
    // bring the same message, and ClosePositionFor is reached only with a valid entry.
    const std::optional<ClosePositionArgs> args = entry ? ClosePositionFor(positions[*entry]) : std::nullopt;
    if (!args) {
        m_services.report(this, IDS_NO_POSITION_TO_CLOSE);
        return;
    }
    m_services.closePosition(*args, this);
}

CSummaryClearTradeDlg::CSummaryClearTradeDlg(const SummaryPageServices &services, QWidget *parent)
    : CSummaryGridPage(IDD_SUMMARY_CLEARTRADE, services, parent) {}

void CSummaryClearTradeDlg::SetupGrid() {
    // No notification, so a click on a caption does not sort this page; its order changes only
    // when the shared trade list is sorted from the order page.
    SetupList(CTB_CLEARED_TRADES, kClearedTradeColumns, false);
}

void CSummaryClearTradeDlg::FillGrid() {
    const std::vector<tagTRADERECORD> trades = m_services.trades();
    FillListGrid(*m_grid, m_services.gridStyle(), trades.size(),
                 [&](size_t entry, int col) { return kClearedTradeCells[col](trades[entry]); });
}

CSummaryCashDlg::CSummaryCashDlg(const SummaryPageServices &services, QWidget *parent)
    : CSummaryGridPage(IDD_SUMMARY_CASH, services, parent) {}

void CSummaryCashDlg::SetupGrid() {
    SetupList(CTB_CASH, kCashColumns, false);
}

void CSummaryCashDlg::FillGrid() {
    // One account gives one row. The texts are indexed by column, so CashRowTexts has to supply
    // all nine.
    const std::vector<std::u16string> texts = CashRowTexts(m_services.account());
    FillListGrid(*m_grid, m_services.gridStyle(), 1, [&](size_t, int col) { return qs(texts[col]); });
}

// --- the tab view ---

CAccountSummaryPageView::CAccountSummaryPageView(SummaryPageServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(IDD_SUMMARY_TABS));
    if (const QxResDialog *layout = platform::ui::resources().dialog(IDD_SUMMARY_TABS))
        platform::ui::buildControls(this, *layout);
    m_tabs = platform::ui::control<QTabWidget>(this, kTabsId);
    // The view works without the template too: a tab control of its own takes the place of the
    // missing one, under the same name.
    if (!m_tabs) {
        m_tabs = new QTabWidget(this);
        m_tabs->setObjectName(platform::ui::idName(kTabsId));
    }
    // The pages are built from the member, because the constructor's parameter has been moved from
    // and no longer holds the functions.
    m_order = new CSummaryOrderDlg(m_services, m_tabs);
    m_position = new CSummaryPositionDlg(m_services, m_tabs);
    m_clearTrade = new CSummaryClearTradeDlg(m_services, m_tabs);
    m_cash = new CSummaryCashDlg(m_services, m_tabs);
    // The order here sets the tab order and pairs each page with its caption, message
    // CTB_SUMMARY_TABS + tab; moving a page means moving its text as well.
    const QWidget *pages[] = {m_order, m_position, m_clearTrade, m_cash};
    for (uint32_t tab = 0; tab < 4; ++tab)
        m_tabs->addTab(const_cast<QWidget *>(pages[tab]), CurrentMessageText(CTB_SUMMARY_TABS + tab));
    m_tabs->setCurrentIndex(0);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { RecalcLayout(); });
    setMinimumSize(0, 0);
    // Comes after all the pages exist, as it goes through every one of them and calls their
    // virtual SetupGrid.
    SetupGrids();
    RecalcLayout();
}

void CAccountSummaryPageView::RecalcLayout() {
    // The tab control covers the view; it shows the page of its current tab and hides the others.
    m_tabs->setGeometry(rect());
}

void CAccountSummaryPageView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    RecalcLayout();
}

// Orders and trades are refilled together, and the cleared trades page with them because it reads
// the same trades as the lower pane. Hidden tabs are refilled too, so changing tabs needs no fill.
void CAccountSummaryPageView::RefreshOrderPages() {
    m_order->Top()->FillGrid();
    m_order->Bottom()->FillGrid();
    m_clearTrade->FillGrid();
}

void CAccountSummaryPageView::RefreshPositions() {
    m_position->FillGrid();
}

void CAccountSummaryPageView::RefreshCash() {
    m_cash->FillGrid();
}

void CAccountSummaryPageView::SetupGrids() {
    // The order page is a split of two grids and not a grid page itself, so its panes are listed
    // in its place. A new grid page has to be added here, or its grid gets neither columns nor
    // rows.
    for (CSummaryGridPage *page :
         std::initializer_list<CSummaryGridPage *>{m_order->Top(), m_order->Bottom(), m_clearTrade, m_position, m_cash})
        page->SetupGrid();
}
