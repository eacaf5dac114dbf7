// How every view sets up, fills and reads its list grids: the selection reset, the caption row
// from the column titles (set-up), the data rows in alternating colours (fill), the sort-caption
// colours, and the product link of a clicked row.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/core/LogFont.h"
#include "Quorvex/windows/grid/GridCell.h"
#include "Quorvex/windows/grid/GridFocus.h"

class CGridCtrl;
class CQuorvexApp;
class CWindowManager;

// The fonts and colours a grid is drawn with (the application's display settings).
struct GridStyle {
    LOGFONTW font;
    COLORREF dataText;
    COLORREF tableBase;
    COLORREF tableSecond;
};
// The grid font (or, for the grids that use it, the ticker font) and the display colours.
GridStyle GridStyleOf(const CQuorvexApp &app, bool tickerFont = false);

// No cell selected, no focus cell, selection on: the first step of every set-up.
void ResetGridSelection(CGridCtrl *grid);

// Set-up of a list grid up to its fill: editing off, the selection reset, fixed cells 0xF0F0F0
// and the table base around the cells, one fixed caption row, `columns` columns without fixed
// columns, and caption c from message-table text `titleBase` + c (a missing text leaves it
// empty). The view then sets itself as the notify target (if it takes the notices), fills and
// sizes the grid.
void SetupListGrid(CGridCtrl &grid, const GridStyle &style, uint32_t titleBase, int columns);

// The background of list entry i: the table base for even i, the table second for odd.
COLORREF ListRowColour(const GridStyle &style, size_t entry);
// Writes the data cell of entry i (row i + 1): right-aligned with an end ellipsis, the grid font,
// the row's colour and the data text colour unless the window names another (CLR_DEFAULT: data text).
void WriteListCell(CGridCtrl &grid, const GridStyle &style, size_t entry, int col, const QString &text,
                   COLORREF textColour = CLR_DEFAULT);
// A whole list: entries + 1 rows, each data cell from `text(entry, col)`, then the automatic
// sizing and a repaint request.
void FillListGrid(CGridCtrl &grid, const GridStyle &style, size_t entries,
                  const std::function<QString(size_t entry, int col)> &text);

// Caption row colours of a sorted grid: the sorted column green or red by the flag, others 0xF0F0F0.
void ColourSortCaptions(CGridCtrl &grid, int sortColumn, int sortFlag);

// A click on a row links its product: when the settings let this kind of click act and the focus
// row stands for an entry, its code goes to BroadcastProduct. True when it did.
bool LinkFocusRowProduct(CWindowManager &windows, const tagGENERALSETTINGS &settings, GridClick click,
                         const CGridCtrl &grid, size_t entries, const std::function<std::u16string(size_t)> &codeOf);
