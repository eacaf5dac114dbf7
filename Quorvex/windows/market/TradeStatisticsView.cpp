/*
 * Lists the account's positions in a grid, refilled when the store reports a change of positions.
 * Both the fill and the click work from CopyPositions and match a row to its record by its index
 * in that copy.
 */
#include "Quorvex/windows/market/TradeStatisticsView.h"

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/market/TradeStatisticsRows.h"
#include "platform/core/Utf16.h"

namespace {
constexpr uint32_t kTemplate = 151;
} // namespace

CTradeStatisticsView::CTradeStatisticsView(CWindowManager &windows, MarketWindowServices services, QWidget *parent)
    : QWidget(parent), m_windows(windows), m_services(std::move(services)), m_grid(MakeViewGrid(*this, kTemplate)) {
    m_positions =
        m_services.store.Subscribe(store::Topic::Positions, {}, [this](const store::Change &) { FillGrid(); });
    SetupGrid();
}

void CTradeStatisticsView::SetupGrid() {
    SetupListGrid(*m_grid, m_services.gridStyle(false), kTradeStatisticsColumnTitles, kTradeStatisticsColumns);
    FillGrid();
}

void CTradeStatisticsView::FillGrid() {
    // One copy serves the whole fill, so the row count and the cells come from the same set of
    // positions.
    const std::vector<tagPOSITIONRECORD> positions = m_services.store.CopyPositions();
    FillListGrid(*m_grid, m_services.gridStyle(false), positions.size(), [&](size_t entry, int col) {
        return QString::fromStdU16String(TradeStatisticsCellText(positions[entry], col));
    });
}

void CTradeStatisticsView::OnGridClick(GridClick click) {
    // Built in the order FillGrid uses, because the grid's entry number serves as an index into
    // it.
    std::vector<std::u16string> codes;
    for (const tagPOSITIONRECORD &position : m_services.store.CopyPositions())
        codes.emplace_back(platform::fieldView(position.code));
    LinkFocusRowProduct(m_windows, m_services.settings, click, *m_grid, codes.size(),
                        [&](size_t entry) { return codes[entry]; });
}
