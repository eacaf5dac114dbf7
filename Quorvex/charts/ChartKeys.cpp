// The chart views' keys and navigation commands.
#include "Quorvex/charts/ChartKeys.h"

#include <array>
#include <utility>

#include "Quorvex/charts/StockGraph.h"

namespace {

using KeyOperation = void (CStockGraph::*)(int extend);

// Finds the engine method for a key, or null for a key not in the table; the caller tests for null
// before calling through it.
KeyOperation operationOf(ChartKey key) {
    static constexpr std::array<std::pair<ChartKey, KeyOperation>, 6> kOperations = {{
        {ChartKey::Left, &CStockGraph::OnArrowLeft},
        {ChartKey::Right, &CStockGraph::OnArrowRight},
        {ChartKey::Up, &CStockGraph::OnArrowUp},
        {ChartKey::Down, &CStockGraph::OnArrowDown},
        {ChartKey::Home, &CStockGraph::OnHomeKey},
        {ChartKey::End, &CStockGraph::OnEndKey},
    }};
    for (const auto &[k, operation] : kOperations)
        if (k == key)
            return operation;
    return nullptr;
}

} // namespace

void OnChartKey(CStockGraph &graph, ChartKey key, int shift, int ctrl) {
    // Must come before the table lookup, which would treat these keys as plain arrows. With a page
    // step of 30, Ctrl+Left passes -30; the shift state goes along as in the plain moves.
    if (ctrl && (key == ChartKey::Left || key == ChartKey::Right)) {
        graph.MoveCursorBy(key == ChartKey::Left ? -graph.PageStep() : graph.PageStep(), shift);
        return;
    }
    if (const KeyOperation operation = operationOf(key))
        (graph.*operation)(shift);
}

// Turns the command into its key and goes through OnChartKey, so menu and keyboard share one path:
// 22787 becomes Home and calls OnHomeKey(0). The 1 means the command was recognised, not that the
// cursor moved.
int OnChartNavigationCommand(CStockGraph &graph, uint32_t command) {
    static constexpr std::array<std::pair<uint32_t, ChartKey>, 6> kCommands = {{
        {ID_CHART_LEFT, ChartKey::Left},
        {ID_CHART_RIGHT, ChartKey::Right},
        {ID_CHART_HOME, ChartKey::Home},
        {ID_CHART_END, ChartKey::End},
        {ID_CHART_UP, ChartKey::Up},
        {ID_CHART_DOWN, ChartKey::Down},
    }};
    for (const auto &[id, key] : kCommands) {
        if (id == command) {
            OnChartKey(graph, key, 0, 0);
            return 1;
        }
    }
    return 0;
}
