#include "Quorvex/windows/market/TradeStatisticsView.h"

#include <mutex>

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
    CTradingDataStore &store = m_services.store;
    std::lock_guard<std::recursive_mutex> lock(store.StoreLock());
    FillListGrid(*m_grid, m_services.gridStyle(false), store.positions.size(), [&](size_t entry, int col) {
        return QString::fromStdU16String(TradeStatisticsCellText(*store.positions[entry], col));
    });
}

void CTradeStatisticsView::OnGridClick(GridClick click) {
    std::vector<std::u16string> codes;
    {
        CTradingDataStore &store = m_services.store;
        std::lock_guard<std::recursive_mutex> lock(store.StoreLock());
        for (const auto &position : store.positions)
            codes.emplace_back(platform::fieldView(position->code));
    }
    LinkFocusRowProduct(m_windows, m_services.settings, click, *m_grid, codes.size(),
                        [&](size_t entry) { return codes[entry]; });
}
