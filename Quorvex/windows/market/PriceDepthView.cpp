/*
 * Shows one product's depth book and recent trade shares in two grids, and sends a clicked level
 * on to other windows. A book from the store enters through SetBook, which keeps a copy and calls
 * FillGrid; a resize, a new code, a level toggle and a layout switch end there as well. FillGrid
 * fits the fonts before it writes cells, because the cells take m_fontA and m_fontB, and it lays
 * the grids out anew only when the measured state has changed. Both grids are written on each
 * fill, so the hidden one is current when ShowLayout swaps them.
 */
#include "Quorvex/windows/market/PriceDepthView.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QtLogFont.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/windows/WindowTitle.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "platform/ui/ResourceModule.h"

namespace {

constexpr uint32_t kTemplate = 134;
constexpr uint32_t kWideGridId = 1000;
constexpr uint32_t kTallGridId = 1001;
constexpr uint32_t IDS_DEPTH_BUY = 756;
constexpr uint32_t IDS_DEPTH_SELL = 757;
constexpr uint32_t kTallCaptions = 10100; // BQty, Bid, Ask, AQty
constexpr uint32_t kPriceCaption = 10104;
constexpr uint32_t kQuantityCaption = 10105;
constexpr COLORREF kLevelBackground = 0xC0C0C0;
// COLORREF keeps red in the low byte, so this is red 0x90, green 0xC8, blue 0xFF, a light blue;
// the sell colour below is a pink.
constexpr COLORREF kBuyShareBackground = 0xFFC890;
constexpr COLORREF kSellShareBackground = 0xCD98FF;
constexpr uint32_t kCellFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
// Pixels taken off a cell before a font is fitted to it: width and height in the wide grid, width
// alone in the tall one.
constexpr int kFitMargin = 10;
constexpr size_t kCodeUnits = 49;

QString resourceText(uint32_t id) {
    const char16_t *text = platform::ui::resources().string(id);
    return text ? QString::fromUtf16(text) : QString();
}

CGridCtrl *makeGrid(QWidget *parent, uint32_t id) {
    auto *grid = new CGridCtrl(parent);
    grid->setObjectName(QString::number(id));
    grid->SetEditable(false);
    ResetGridSelection(grid);
    grid->SetFixedBkColor(kFixedCellColour);
    grid->SetFixedRowCount(0);
    // The cells always fill the view exactly; there is nothing to scroll to.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return grid;
}

} // namespace

CPriceDepthView::CPriceDepthView(CWindowManager &windows, MarketWindowServices services, QWidget *parent)
    : QWidget(parent), m_windows(windows), m_services(std::move(services)), m_gridA(makeGrid(this, kWideGridId)),
      m_gridB(makeGrid(this, kTallGridId)) {
    setObjectName(QString::number(kTemplate));
    // Read once here; the point to pixel conversions in fitFonts use this value.
    m_screenDpi = logicalDpiY();
    setCounts();
    // Keys go to the grid that has the focus, so the view has to filter both grids to see
    // Shift+Home.
    for (CGridCtrl *grid : {m_gridA, m_gridB})
        grid->installEventFilter(this);
    m_gridB->hide();
    // The services parameter has been moved from by now, so the body must use m_services. The
    // subscription starts with no product; SetProductCode names one later.
    m_books = m_services.store.Changes().SubscribeProducts(
        store::Topic::Depth, {}, [this](const store::Change &change) { SetBook(*change.book); });
    FillGrid();
}

// Gives back the use that SetProductCode took for the current code.
CPriceDepthView::~CPriceDepthView() {
    if (!m_code.empty())
        m_services.store.UpdateDepthSubscription(0, m_code);
}

// The counts follow m_levels, so this must run after each change of it and before FillGrid, which
// works out its cell positions from the same value.
void CPriceDepthView::setCounts() {
    m_gridA->SetRowCount(kWideRows);
    m_gridA->SetFixedRowCount(1);
    m_gridA->SetColumnCount(WideColumnCount(m_levels));
    m_gridA->SetFixedColumnCount(0);
    m_gridB->SetRowCount(TallRowCount(m_levels));
    m_gridB->SetFixedRowCount(1);
    m_gridB->SetColumnCount(kTallColumns);
    m_gridB->SetFixedColumnCount(0);
}

void CPriceDepthView::SetProductCode(std::u16string_view code) {
    // Cut before comparing, so a longer code that shares its first 49 units with m_code counts as
    // the same product and keeps its subscription and book.
    const std::u16string_view taken = code.substr(0, kCodeUnits);
    if (taken != m_code) {
        // The release needs the old code, so it comes before m_code is overwritten. An empty
        // m_code means no earlier product to release.
        if (!m_code.empty())
            m_services.store.UpdateDepthSubscription(0, m_code);
        m_code = taken;
        m_books.SetProduct(m_code);
        m_services.store.UpdateDepthSubscription(1, m_code);
        // The old product's levels go with it, so a click never prices the new code with them.
        m_book.reset();
        m_hasBook = 0;
    }
    FillGrid();
    if (m_titleChanged)
        m_titleChanged();
}

// The record is copied, so the caller's book need not outlive the call. The buffer is allocated
// for the first book after a product change and reused for later ones.
void CPriceDepthView::SetBook(const tagDEPTHBOOK &book) {
    if (!m_book)
        m_book = std::make_unique<tagDEPTHBOOK>();
    *m_book = book;
    m_hasBook = 1;
    FillGrid();
}

void CPriceDepthView::ToggleLevels() {
    m_levels = ToggleDepthLevels(m_levels);
    setCounts();
    FillGrid();
}

void CPriceDepthView::ShowLayout(bool vertical) {
    m_vertical = vertical ? 1 : 0;
    m_gridA->setVisible(!vertical);
    m_gridB->setVisible(vertical);
    FillGrid();
}

// The interval affects the shares alone, so the levels, fonts and layout are left as they are.
void CPriceDepthView::SetIntervalSeconds(int seconds) {
    m_intervalSeconds = seconds;
    writeShares();
    if (m_titleChanged)
        m_titleChanged();
}

void CPriceDepthView::FillGrid() {
    // Has to come before the layout test: the fitted point sizes are part of layoutState, so a
    // book with longer numbers that shrinks the font also triggers a new layout.
    fitFonts();
    // A push into a window whose layout follows from what it did last time lays nothing out:
    // sizing every cell and then expanding them again resized each column twice, so every push
    // repainted the whole grid and laid its caption row out anew (most of the GUI thread's time
    // at a few hundred pushes a second per window), to end at the sizes it already had.
    const bool laidOut = !m_laidOut.empty() && layoutState() == m_laidOut;
    if (!laidOut)
        layoutGrids();
    writeCaptions();
    writeLevels();
    if (!laidOut) {
        for (CGridCtrl *grid : {m_gridA, m_gridB}) {
            grid->ExpandColumnsToFit();
            grid->ExpandRowsToFit();
            grid->ExpandColumnsToFit();
        }
        // Taken again after the expansion, since the state includes the column widths and row
        // heights the expansion has just set. The state from before it would not match on the next
        // fill whenever a size had moved.
        m_laidOut = layoutState();
    }
    // Runs last because it ends by refreshing both grids, which shows the captions and levels
    // written above too.
    writeShares();
}

// Results are recorded along with inputs, so a column or row resized by something else after a
// layout makes the next fill lay out again. Vectors of different length compare unequal, which
// also covers a changed number of columns.
std::vector<int> CPriceDepthView::layoutState() const {
    std::vector<int> state{width(), height(), m_levels, m_pointsA, m_pointsB};
    for (const CGridCtrl *grid : {m_gridA, m_gridB}) {
        const QRect shown = grid->geometry();
        state.insert(state.end(), {shown.x(), shown.y(), shown.width(), shown.height(), grid->viewport()->width(),
                                   grid->viewport()->height(), grid->CaptionRow()->height(),
                                   grid->CaptionRow()->isVisibleTo(grid) ? 1 : 0});
        for (int col = 0; col < grid->GetColumnCount(); ++col)
            state.push_back(grid->GetColumnWidth(col));
        for (int row = 0; row < grid->GetRowCount(); ++row)
            state.push_back(grid->GetRowHeight(row));
    }
    return state;
}

void CPriceDepthView::fitFonts() {
    const LOGFONTW face = m_services.gridStyle(false).font;
    // With no book there is nothing to measure, so a wide percentage stands in for the cell texts.
    const std::vector<std::u16string> texts =
        m_hasBook ? DepthFitTexts(*m_book) : std::vector<std::u16string>{u"1000.00%"};
    const auto measure = [&](const std::u16string &text, double points) {
        LOGFONTW sized = face;
        // A negative lfHeight asks for a character height in pixels, while zero would mean a
        // default size, hence the minimum of 1. At 96 dpi, 9 points give 12 pixels.
        sized.lfHeight = -std::max(1, static_cast<int>(points * m_screenDpi / 72 + 0.5));
        return QFontMetrics(shell::fontFromLogFont(sized)).horizontalAdvance(QString::fromStdU16String(text));
    };
    const int width = this->width();
    const int height = this->height();
    const FrameSize a = WideCellSize(m_levels, width, height);
    const FrameSize b = TallCellSize(m_levels, width, height);
    m_pointsA = m_fitA.Fit(a.height - kFitMargin, a.width - kFitMargin, texts, measure);
    m_pointsB = m_fitB.Fit(b.height, b.width - kFitMargin, texts, measure);
    const auto sized = [&](int points) {
        LOGFONTW font = face;
        font.lfWeight = 400;
        // Integer division truncates where measure rounds: 11 points at 96 dpi are measured at 15
        // pixels but set to 14, so the cell font is not taller than the one that was fitted.
        font.lfHeight = -(points * m_screenDpi / 72);
        return font;
    };
    m_fontA = sized(m_pointsA);
    m_fontB = sized(m_pointsB);
}

// Gives both grids the whole view and equal cells as a starting point; FillGrid expands them once
// the texts are in. The hidden grid is sized too, ready for a switch.
void CPriceDepthView::layoutGrids() {
    const int width = this->width();
    const int height = this->height();
    for (CGridCtrl *grid : {m_gridA, m_gridB})
        grid->setGeometry(rect());
    const FrameSize a = WideCellSize(m_levels, width, height);
    const FrameSize b = TallCellSize(m_levels, width, height);
    for (int row = 0; row < m_gridA->GetRowCount(); ++row)
        m_gridA->SetRowHeight(row, a.height);
    for (int col = 0; col < m_gridA->GetColumnCount(); ++col)
        m_gridA->SetColumnWidth(col, a.width);
    for (int row = 0; row < m_gridB->GetRowCount(); ++row)
        m_gridB->SetRowHeight(row, b.height);
    for (int col = 0; col < m_gridB->GetColumnCount(); ++col)
        m_gridB->SetColumnWidth(col, b.width);
}

void CPriceDepthView::writeCaptions() {
    const auto caption = [](CGridCtrl *grid, int row, int col, const QString &text, const LOGFONTW &font) {
        grid->SetItem(row, col, text, kCaptionFormat, font);
    };
    caption(m_gridA, 0, 0, QString(), m_fontA);
    // Bids run outwards from the middle: with 5 levels, column 1 is B5 and column 5 is B1. Columns
    // 6 and 7 hold the shares, and column 8 is A1, since 8 - 5 - 2 = 1.
    for (int c = 1; c <= m_levels; ++c)
        caption(m_gridA, 0, c, QStringLiteral("B%1").arg(m_levels - c + 1), m_fontA);
    caption(m_gridA, 0, m_levels + 1, resourceText(IDS_DEPTH_BUY), m_fontA);
    caption(m_gridA, 0, m_levels + 2, resourceText(IDS_DEPTH_SELL), m_fontA);
    for (int c = m_levels + 3; c < WideColumnCount(m_levels); ++c)
        caption(m_gridA, 0, c, QStringLiteral("A%1").arg(c - m_levels - 2), m_fontA);
    caption(m_gridA, 1, 0, CurrentMessageText(kPriceCaption), m_fontA);
    caption(m_gridA, 2, 0, CurrentMessageText(kQuantityCaption), m_fontA);
    for (int c = 0; c < kTallColumns; ++c)
        caption(m_gridB, 0, c, CurrentMessageText(kTallCaptions + static_cast<uint32_t>(c)), m_fontB);
}

// Writes one value to its place in both grids. The passed background marks the levels nearest the
// market, level 0 in the wide grid and levels 0 and 1 in the tall one; deeper levels are grey.
void CPriceDepthView::writeLevel(const DepthCell &cell, const QString &text, COLORREF background) {
    const COLORREF colour = cell.side == DepthSide::Bid ? m_services.buyColour() : m_services.sellColour();
    const GridPos a = WideLevelPos(m_levels, cell);
    const GridPos b = TallLevelPos(cell);
    m_gridA->SetItem(a.row, a.col, text, kCellFormat, m_fontA, cell.level < 1 ? background : kLevelBackground, colour);
    m_gridB->SetItem(b.row, b.col, text, kCellFormat, m_fontB, cell.level < 2 ? background : kLevelBackground, colour);
}

void CPriceDepthView::writeLevels() {
    const COLORREF base = m_services.gridStyle(false).tableBase;
    for (int level = 0; level < m_levels; ++level) {
        for (DepthSide side : {DepthSide::Bid, DepthSide::Ask}) {
            // Without a book the count is 0, which keeps the reads below from touching a null
            // m_book.
            const uint32_t held = !m_hasBook ? 0 : side == DepthSide::Bid ? m_book->bidCount : m_book->askCount;
            // The count is capped at kDepthLevels before it admits an index. Levels beyond it are
            // still written, as blanks: with 3 bids and 5 levels shown, bid levels 3 and 4 lose
            // whatever the previous book left there.
            const bool shown = static_cast<uint32_t>(level) < std::min<uint32_t>(held, kDepthLevels);
            const double price = !shown                   ? 0.0
                                 : side == DepthSide::Bid ? m_book->bidPrice[level]
                                                          : m_book->askPrice[level];
            const uint32_t quantity = !shown                   ? 0
                                      : side == DepthSide::Bid ? m_book->bidQty[level]
                                                               : m_book->askQty[level];
            writeLevel({side, level, false}, shown ? QString::asprintf("%0.2f", price) : QString(), base);
            writeLevel({side, level, true}, shown ? QString::number(quantity) : QString(), base);
        }
    }
}

void CPriceDepthView::writeShares() {
    const uint64_t now = m_services.now();
    // The series pointer is used only inside the callback; what comes out is a computed value.
    const DepthShares shares = m_services.store.ReadTickerSeries(
        m_code, [&](const tagTICKERSERIES *series) { return ComputeDepthShares(series, now, m_intervalSeconds); });
    const COLORREF buy = m_services.buyColour();
    const auto write = [&](CGridCtrl *grid, const LOGFONTW &font, GridPos at, const QString &text, COLORREF bk) {
        grid->SetItem(at.row, at.col, text, kCellFormat, font, bk, buy);
    };
    const QString buyShare = QString::asprintf("%0.2f%%", static_cast<double>(shares.buyShare));
    const QString sellShare = QString::asprintf("%0.2f%%", static_cast<double>(shares.sellShare));
    const QString buyQty = QString::number(shares.buyQty);
    const QString sellQty = QString::number(shares.sellQty);
    // The first of the two share columns between bids and asks, 6 when 5 levels are shown.
    const int middle = m_levels + 1;
    write(m_gridA, m_fontA, {1, middle}, buyShare, kBuyShareBackground);
    write(m_gridA, m_fontA, {1, middle + 1}, sellShare, kSellShareBackground);
    write(m_gridA, m_fontA, {2, middle}, buyQty, kBuyShareBackground);
    write(m_gridA, m_fontA, {2, middle + 1}, sellQty, kSellShareBackground);
    write(m_gridB, m_fontB, {1, 0}, buyQty, kBuyShareBackground);
    write(m_gridB, m_fontB, {1, 1}, buyShare, kBuyShareBackground);
    write(m_gridB, m_fontB, {1, 2}, sellShare, kSellShareBackground);
    write(m_gridB, m_fontB, {1, 3}, sellQty, kSellShareBackground);
    m_gridA->SetItem(0, middle, resourceText(IDS_DEPTH_BUY), kCaptionFormat, m_fontA);
    m_gridA->SetItem(0, middle + 1, resourceText(IDS_DEPTH_SELL), kCaptionFormat, m_fontA);
    m_gridA->Refresh();
    m_gridB->Refresh();
}

void CPriceDepthView::OnGridClick(GridClick click) {
    const tagGENERALSETTINGS &settings = m_services.settings;
    // The book test comes first because DepthClickPick below dereferences m_book. The settings
    // decide whether a single or a double click counts.
    if (!m_hasBook || !ClickLinksProduct(click, settings.singleClickChoice, settings.doubleClickChoice))
        return;
    const CCellID focus = ShownGrid()->GetFocusCell();
    // Each layout has its own mapping from grid position to level. A position that maps to no
    // level gives no pick, and the click does nothing.
    const std::optional<DepthCell> cell =
        m_vertical ? TallCellAt(focus.row, focus.col) : WideCellAt(m_levels, focus.row, focus.col);
    const std::optional<DepthPick> pick = cell ? DepthClickPick(*m_book, *cell, settings.depthAuto) : std::nullopt;
    if (!pick)
        return;
    // The pick was worked out from the book before this broadcast, so a refill set off by it would
    // not alter the price and quantity sent next.
    m_windows.BroadcastProduct(m_code);
    m_windows.PassPriceToOrderWindows(m_code, pick->quantity, pick->price);
}

void CPriceDepthView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    FillGrid();
}

bool CPriceDepthView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Other modifiers may be held as well, so Ctrl+Shift+Home also toggles. Returning true
        // keeps the key from the grid, which would otherwise handle Home itself.
        if (key->key() == Qt::Key_Home && (key->modifiers() & Qt::ShiftModifier)) {
            ToggleLevels();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
