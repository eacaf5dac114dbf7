/*
 * Keeps the last valid long-depth record of one product and draws it in a grid. Pushed records
 * arrive through the m_records subscription, pass the bounded reader in SetBookData and replace
 * m_book, from which FillGrid redraws. SetProductCode points the subscription at another code and
 * empties the book before the refill. Clicks are answered from the same book, so they do nothing
 * until a record has come.
 */
#include "Quorvex/windows/market/LongPriceDepthView.h"

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/windows/grid/GridCtrl.h"

namespace {
constexpr uint32_t kTemplate = 135;
constexpr size_t kCodeUnits = 49;
} // namespace

CLongPriceDepthView::CLongPriceDepthView(CWindowManager &windows, MarketWindowServices services, QWidget *parent)
    : QWidget(parent), m_windows(windows), m_services(std::move(services)), m_grid(MakeViewGrid(*this, kTemplate)) {
    // A pushed record replaces the book; a quote without bid and ask quantities repaints it.
    m_records =
        m_services.store.Changes().SubscribeProducts(store::Topic::LongDepth, {}, [this](const store::Change &c) {
            if (c.hasRecord)
                SetBookData(c.record.data(), c.record.size());
            else
                FillGrid();
        });
    SetupGrid();
}

void CLongPriceDepthView::SetBookData(const void *record, size_t size) {
    auto book = std::make_unique<LongDepthBook>();
    if (!record || !ReadLongDepthRecord(record, size, *book))
        return;
    m_book = std::move(book);
    FillGrid();
}

bool CLongPriceDepthView::SetProductCode(std::u16string_view code) {
    // Cut before the comparison: a longer code that agrees in its first 49 units counts as the
    // code already shown.
    const std::u16string_view taken = code.substr(0, kCodeUnits);
    if (taken == m_code)
        return false;
    m_code = taken;
    m_records.SetProduct(m_code);
    m_services.store.UpdateLongDepthSubscription(m_code);
    m_book.reset();
    FillGrid();
    return true;
}

void CLongPriceDepthView::SetupGrid() {
    SetupColumns(m_displayMode);
}

void CLongPriceDepthView::SetupColumns(int mode) {
    (void)mode; // the window has display mode 0 only: the common list set-up with its columns
    SetupListGrid(*m_grid, m_services.gridStyle(false), kLongDepthColumnTitles, kLongDepthColumns);
    FillGrid();
}

void CLongPriceDepthView::FillGrid() {
    // The row count includes the caption: 5 bids and 3 asks give 6 rows, so 5 levels. With no book
    // there are 0 levels and so no cell to read from m_book.
    const size_t levels = m_book ? LongDepthRowCount(*m_book) - 1 : 0;
    FillListGrid(*m_grid, m_services.gridStyle(false), levels, [&](size_t level, int col) {
        return QString::fromStdU16String(LongDepthCellText(*m_book, level, col));
    });
}

void CLongPriceDepthView::OnGridClick(GridClick click) {
    if (!m_book ||
        !ClickLinksProduct(click, m_services.settings.singleClickChoice, m_services.settings.doubleClickChoice))
        return;
    const CCellID focus = m_grid->GetFocusCell();
    // The caption row or a cell past a side's end picks price 0.0 and quantity 0, which are passed
    // on like any other pick.
    const DepthPick pick = LongDepthClick(*m_book, focus.row, focus.col);
    m_windows.BroadcastProduct(m_code);
    m_windows.PassPriceToOrderWindows(m_code, pick.quantity, pick.price);
}
