// The list grids' set-up, fill, sort captions and product link.
#include "Quorvex/windows/grid/GridSetup.h"

#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridModel.h"
#include "Quorvex/windows/WindowTitle.h"

// Sets up, fills and colours the list grids and links a clicked row to its product. A GridStyle is
// a copy of the display settings, so changed settings need a new one. SetupListGrid comes first,
// because FillListGrid takes its column count from the grid and writes only below the caption row.
// Entry i sits in row i + 1 throughout, and LinkFocusRowProduct turns the focus row back into an
// entry.
GridStyle GridStyleOf(const CQuorvexApp &app, bool tickerFont) {
    return GridStyle{tickerFont ? app.m_tickerFont : app.m_gridFont, app.m_colours[COLOUR_DATA_TEXT],
                     app.m_colours[COLOUR_TABLE_BASE], app.m_colours[COLOUR_TABLE_SECOND]};
}

void ResetGridSelection(CGridCtrl *grid) {
    grid->SetSelectedRange(-1, -1, -1, -1);
    grid->SetFocusCell(-1, -1);
    grid->EnableSelection(true);
}

void SetupListGrid(CGridCtrl &grid, const GridStyle &style, uint32_t titleBase, int columns) {
    grid.SetEditable(false);
    ResetGridSelection(&grid);
    grid.SetFixedBkColor(kFixedCellColour);
    grid.SetBkColor(style.tableBase);
    // Only the caption row remains, so the entries of an earlier fill go before the columns are
    // set up again.
    grid.SetRowCount(1);
    grid.SetFixedRowCount(1);
    grid.SetColumnCount(columns);
    grid.SetFixedColumnCount(0);
    for (int col = 0; col < columns; ++col) {
        // The grid is rebuilt whole: a caption whose text is missing is empty, not the old one.
        std::u16string title;
        LoadCurrentMessageText(titleBase + static_cast<uint32_t>(col), title);
        grid.SetItem(0, col, QString::fromStdU16String(title), kCaptionFormat, style.font);
    }
}

// Parity goes by entry, not by grid row: entry 0 in row 1 takes the base colour, entry 1 in row 2
// the second.
COLORREF ListRowColour(const GridStyle &style, size_t entry) {
    return entry % 2 == 0 ? style.tableBase : style.tableSecond;
}

void WriteListCell(CGridCtrl &grid, const GridStyle &style, size_t entry, int col, const QString &text,
                   COLORREF textColour) {
    grid.SetItem(static_cast<int>(entry + 1), col, text, kListCellFormat, style.font, ListRowColour(style, entry),
                 textColour == CLR_DEFAULT ? style.dataText : textColour);
}

void FillListGrid(CGridCtrl &grid, const GridStyle &style, size_t entries,
                  const std::function<QString(size_t entry, int col)> &text) {
    // The extra row is the caption, so a list without entries still keeps it.
    grid.SetRowCount(static_cast<int>(entries + 1));
    // A quote refills whole grids thousands of times a second: the font is looked up once and
    // each cell written in one step.
    CGridModel &model = grid.Model();
    // The index belongs to this grid's model and must not be used with another grid.
    const uint16_t font = model.FontIndex(style.font);
    const int columns = grid.GetColumnCount();
    for (size_t entry = 0; entry < entries; ++entry) {
        const int row = static_cast<int>(entry + 1);
        const COLORREF background = ListRowColour(style, entry);
        // The text function is called for every cell on each fill, but SetCell announces only
        // those whose content differs from before.
        for (int col = 0; col < columns; ++col)
            model.SetCell(row, col, text(entry, col), kListCellFormat, font, background, style.dataText);
    }
    // Sizing follows the writing because it has to measure the new texts.
    grid.AutoSize();
    grid.Refresh();
}

void ColourSortCaptions(CGridCtrl &grid, int sortColumn, int sortFlag) {
    // All captions are written, so the column sorted before gets its plain colour back. A
    // sortColumn of -1 leaves none marked.
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        grid.SetItemBkColour(0, col, col == sortColumn ? SortCaptionColour(sortFlag) : kFixedCellColour);
}

bool LinkFocusRowProduct(CWindowManager &windows, const tagGENERALSETTINGS &settings, GridClick click,
                         const CGridCtrl &grid, size_t entries, const std::function<std::u16string(size_t)> &codeOf) {
    // The settings are asked first; a click they do not let act never reads the focus row.
    if (!ClickLinksProduct(click, settings.singleClickChoice, settings.doubleClickChoice))
        return false;
    // With 5 entries, rows 1 to 5 give entries 0 to 4. Row 0, row 6 and a missing focus cell give
    // none, so codeOf gets only indexes below entries.
    const std::optional<size_t> entry = EntryOfFocusRow(grid.GetFocusCell().row, entries);
    if (!entry)
        return false;
    windows.BroadcastProduct(codeOf(*entry));
    return true;
}
