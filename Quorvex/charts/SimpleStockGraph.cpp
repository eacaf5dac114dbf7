// The intraday configuration of the chart engine: its paint and its panes.
#include "Quorvex/charts/GraphMemDC.h"
#include "Quorvex/charts/StockGraph.h"

CSimpleStockGraph::CSimpleStockGraph() : CStockGraph(kIntraday) {}

// Background, info line, the volume pane, the price pane and, when shown, the legend box.
void CSimpleStockGraph::Redraw(CDC *dc) {
    if (!dc) {
        RepaintOwner();
        return;
    }
    CGraphMemDC offscreen(dc, GetClientRect());
    FillBackground(&offscreen);
    if (!GetKData().IsEmpty() && PrepareVisibleRange()) {
        if (Geometry().HasVisibleBars())
            DrawInfoLine(&offscreen);
        DrawSubPanes(&offscreen);
        DrawMainPane(&offscreen);
    }
    if (m_bLegend)
        DrawLegendBox(&offscreen);
}

void CSimpleStockGraph::DrawMainPane(CDC *) {}

void CSimpleStockGraph::DrawSubPanes(CDC *) {}

void CSimpleStockGraph::DrawInfoLine(CDC *) {}

void CSimpleStockGraph::DrawCrosshair(CDC *dc) {
    DrawCrosshairWith(dc, u"T:%m/%d/%H:%M");
}

void CSimpleStockGraph::DrawPaneTitles() {}

void CSimpleStockGraph::RedrawPanes() {}

void CSimpleStockGraph::DrawLegendBox(CDC *) {}
