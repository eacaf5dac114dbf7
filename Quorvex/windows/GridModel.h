// The grid's own model: a table of cells (text, format, colours, font) that announces a change
// only for a cell whose content really changed, so repaints stay with what the user sees move.
// GUI thread only.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <vector>

#include "Quorvex/windows/GridCell.h"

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
};
