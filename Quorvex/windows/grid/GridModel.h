// The grid's own model: a table of cells (text, format, colours, font) that announces a change
// only for a cell whose content really changed, so repaints stay with what the user sees move.
// GUI thread only.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <vector>

#include "Quorvex/windows/grid/GridCell.h"

class CGridModel : public QAbstractTableModel {
public:
    explicit CGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // New cells are empty with the default format; cut cells are gone.
    void SetRowCount(int rows);
    void SetColumnCount(int columns);
    bool IsValid(int row, int col) const;

    const GridCell &Cell(int row, int col) const { return m_rows[size_t(row)][size_t(col)]; }
    // Each returns true and announces the cell when the value differs from what it held.
    bool SetText(int row, int col, const QString &text);
    bool SetFormat(int row, int col, uint32_t format);
    bool SetBkColour(int row, int col, COLORREF colour);
    bool SetFgColour(int row, int col, COLORREF colour);
    bool SetFont(int row, int col, const LOGFONTW &font);
    // A whole cell in one step, announced once when anything in it changed: what fills use.
    bool SetCell(int row, int col, const QString &text, uint32_t format, uint16_t font, COLORREF bkColour,
                 COLORREF fgColour);
    // The index of a font, added when new; fills ask for the same font cell after cell. 0 (the
    // grid's own) when the table is full.
    uint16_t FontIndex(const LOGFONTW &font);

    // Rows and columns whose cells' extents may have changed since ClearDirty: a changed text,
    // format or font, and every row and column when the counts or the grid's font change.
    bool IsRowDirty(int row) const { return m_allDirty || m_dirtyRows[size_t(row)]; }
    bool IsColumnDirty(int col) const { return m_allDirty || m_dirtyColumns[size_t(col)]; }
    void ClearDirty();

    // Font 0 is the grid's own font; others are added as cells ask for them.
    const QFont &Font(uint16_t index) const { return m_fonts[index].font; }
    void SetDefaultFont(const QFont &font);

private:
    struct FontEntry {
        LOGFONTW logFont;
        QFont font;
    };
    GridCell *cellAt(int row, int col);
    // Stores a value that differs from the cell's and announces the cell; `layout` drops the
    // cell's measured extent and laid-out text.
    template <class T> bool set(int row, int col, T GridCell::*field, const T &value, bool layout);
    void changed(int row, int col, bool layout);

    std::vector<std::vector<GridCell>> m_rows;
    int m_columns = 0;
    std::vector<FontEntry> m_fonts;
    uint16_t m_lastFont = 0;
    std::vector<char> m_dirtyRows;
    std::vector<char> m_dirtyColumns;
    bool m_allDirty = true;
};
