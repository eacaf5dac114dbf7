// DrawKLineBar: one bar of a K-line series in the engine's chart style (candlestick, bar line or
// tower), at the slot of a visible position, scaled so that lo and hi span the price area.
#pragma once

#include "Quorvex/charts/ChartGeometry.h"
#include "Quorvex/charts/ChartPrimitives.h"

class CKData;

// position: the chart's own bar index that places the bar; index: the bar's index in series.
// A bar that cannot be placed or scaled is not drawn (see ComputeKLineBar). Leaves background
// role 15; restores the pen.
void DrawKLineBar(const CKData *series, const tagCHARTGEOMETRY &engine, CDC *dc, int position, int index, int highlight,
                  double lo, double hi);
