/*
 * Shows one product's ticker series in a grid and keeps it current. SetProductCode moves the store
 * subscription to the new code, and a change it reports refills the grid. Each fill reads the
 * series afresh by m_code, so the view keeps no copy of the trades.
 */
#include "Quorvex/windows/market/TickerView.h"

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/market/TickerRows.h"
#include "platform/core/Utf16.h"
#include "platform/ui/ResourceModule.h"

namespace {

constexpr uint32_t kTemplate = 150;
constexpr uint32_t IDS_DEPTH_BUY = 756;
constexpr uint32_t IDS_DEPTH_SELL = 757;
constexpr size_t kCodeUnits = 49;

std::u16string resourceText(uint32_t id) {
    const char16_t *text = platform::ui::resources().string(id);
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

CTickerView::CTickerView(MarketWindowServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_grid(MakeViewGrid(*this, kTemplate)) {
    m_entries = m_services.store.Changes().SubscribeProducts(store::Topic::Ticker, {},
                                                             [this](const store::Change &) { FillGrid(); });
    SetupGrid();
}

void CTickerView::SetupGrid() {
    SetupListGrid(*m_grid, m_services.gridStyle(true), kTickerColumnTitles, kTickerColumns);
    FillGrid();
}

void CTickerView::FillGrid() {
    const GridStyle style = m_services.gridStyle(true);
    const std::u16string up = resourceText(IDS_DEPTH_BUY);
    const std::u16string down = resourceText(IDS_DEPTH_SELL);
    // The series can be null; count is then 0, so no data row reaches series->entries.
    m_services.store.ReadTickerSeries(m_code, [&](const tagTICKERSERIES *series) {
        const auto count = series ? static_cast<uint32_t>(series->entries.size()) : 0u;
        FillListGrid(*m_grid, style, TickerRowsShown(count), [&](size_t entry, int col) {
            // The grid counts entries from 0 and TickerEntryOfRow counts rows from 1, hence the +
            // 1: entry 0 of 250 reads index 249.
            const uint32_t index = TickerEntryOfRow(count, static_cast<uint32_t>(entry + 1));
            return QString::fromStdU16String(TickerCellText(series->entries[index], m_code, col, up, down));
        });
    });
}

void CTickerView::SetProductCode(std::u16string_view code) {
    // Cut before the comparison, so a longer code with the same first 49 units counts as the one
    // shown.
    const std::u16string_view taken = code.substr(0, kCodeUnits);
    if (taken == m_code)
        return;
    m_services.store.AddProduct(taken);
    m_code = taken;
    m_entries.SetProduct(m_code);
    // Called after m_code is set, since the frame builds its title from ProductCode().
    if (m_titleChanged)
        m_titleChanged();
    FillGrid();
}
