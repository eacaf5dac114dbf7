// The indicator panes of the professional chart, TechniqueIds 8 to 53. Every drawer first brings
// the user's parameters from the chart profile into the engine's object of its id, asks it for
// its value range over the visible bars and draws the pane's frame; 40 of them then hand the
// curves and title to a generic curve drawer, through one table walked by DrawTechGeneric.
#pragma once

#include "Quorvex/charts/ChartDC.h"
#include "platform/core/Rect.h"

class CStockGraph;

// The pane of a table member (every id of 10 to 53 but 11, 19, 34 and 52); 0 for any other id,
// which then draws nothing.
int DrawTechGeneric(CStockGraph &engine, CDC *dc, int titleOnly, int id, platform::Rect pane);
class CTechnique;

// MACD (id 8, a null technique: the engine's CMACD) and, through DrawTechVMACD, VMACD: the
// columns of 2 x (DIF - DEA) from the zero level, the DIF and DEA lines, the legend from 300
// pixels of pane width.
void DrawTechMACD(CStockGraph &engine, CDC *dc, int titleOnly, int id, CTechnique *technique, platform::Rect pane);
void DrawTechVMACD(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane);
// CV's columns from the zero level; the first bar with a value gets none.
void DrawTechCV(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane);
// The volume bars in pure blue, the average line of each days entry and their legend; the value
// labels read hundreds of the volume.
void DrawTechVOLUME(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane);
// HSL's bars (role 21 for a projection bar, hollow when rising) with the average lines and legend
// of the VOLUME days list; titled with its long name. A null hsl draws the engine's CHSL.
void DrawTechHSL(CStockGraph &engine, CDC *dc, int titleOnly, platform::Rect pane, CTechnique *hsl = nullptr);
// MIKE's pane shows only what the engine painted before the body pass.
void DrawTechMIKE(CStockGraph &engine);
