// The main-chart indicators drawn over the price pane of the professional chart, TechniqueIds 1
// to 7, or the pane's title strip for one of them. Each first brings the user's parameters from
// the chart profile into the engine's object of its id; MA, BBI, BOLL, P/V and SAR then leave the
// drawing to the generic curve drawers, DJ draws the bars of the shared overlay product, and CW
// draws nothing.
#pragma once

#include "Quorvex/charts/ChartDC.h"
#include "platform/core/Rect.h"

class CStock;
class CStockGraph;

// pane: the price area extended up by the title height; lo and hi: the price pane's range.
void DrawOverlayMA(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi);
void DrawOverlayBBI(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi);
void DrawOverlayBOLL(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi);
void DrawOverlayPV(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi);
void DrawOverlaySAR(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi);
// Uses only the pane's left and top; the overlay bars are scaled to their own range.
void DrawOverlayDJ(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi);
void DrawOverlayCW(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, double lo, double hi);

// The product whose bars DJ lays over every professional chart: one for the process, empty until
// something fills it.
CStock &GetOverlayProduct();
