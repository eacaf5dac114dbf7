// The panes of the chart as the paint, a cursor move and the Home and End keys draw them: the
// price pane, the indicator panes, the info line, the crosshair, the refreshed pane titles and the
// panes redrawn on the window. The panes themselves are drawn by the price-pane and indicator-pane
// drawers; here the engine only asks for them.
#include "Quorvex/charts/StockGraph.h"

void CStockGraph::DrawMainPane(CDC *) {}

void CStockGraph::DrawSubPanes(CDC *) {}

void CStockGraph::DrawInfoLine(CDC *) {}

void CStockGraph::DrawCrosshair(CDC *dc) {
    if (!HasVisibleWindow() || !m_pOwner)
        return;
    if (!dc)
        RepaintOwner();
}

void CStockGraph::DrawPaneTitles() {}

void CStockGraph::RedrawPanes() {}
