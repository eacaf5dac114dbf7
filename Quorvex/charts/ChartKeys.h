// How the chart views pass keys and the navigation commands to their engine: the arrow, Home and
// End keys with the Shift and Ctrl states, and commands 22785 to 22790 (always without Shift).
#pragma once

#include <cstdint>

class CStockGraph;

enum class ChartKey { Left, Right, Up, Down, Home, End };

enum ChartNavigationCommand : uint32_t {
    ID_CHART_LEFT = 22785,
    ID_CHART_RIGHT = 22786,
    ID_CHART_HOME = 22787,
    ID_CHART_END = 22788,
    ID_CHART_UP = 22789,
    ID_CHART_DOWN = 22790,
};

// Ctrl+Left and Ctrl+Right move the cursor by a page; Ctrl changes nothing for the other keys.
void OnChartKey(CStockGraph &graph, ChartKey key, int shift, int ctrl);
// 1 when the command is one of the navigation commands.
int OnChartNavigationCommand(CStockGraph &graph, uint32_t command);
