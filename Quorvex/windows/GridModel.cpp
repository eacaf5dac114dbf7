// The grid's cells.
#include "Quorvex/windows/GridModel.h"

#include <cstring>

#include "Quorvex/shell/QtLogFont.h"

CGridModel::CGridModel(QObject *parent) : QAbstractTableModel(parent) {
    // Entry 0 has to exist from the start: SetDefaultFont writes to it without a check.
    m_fonts.push_back({LOGFONTW{}, QFont()});
}

int CGridModel::rowCount(const QModelIndex &parent) const {
    // A table's cells have no children, so a valid parent reports no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant CGridModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !IsValid(index.row(), index.column()))
        return {};
    return Cell(index.row(), index.column()).text;
}

Qt::ItemFlags CGridModel::flags(const QModelIndex &index) const {
    // Cells are enabled but neither selectable nor editable through Qt's own item handling.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void CGridModel::SetRowCount(int rows) {
    rows = std::max(rows, 0);
    const int current = static_cast<int>(m_rows.size());
    if (rows > current) {
        // Qt takes the first and last new index, both inclusive: growing from 3 rows to 5
        // announces 3 to 4.
        beginInsertRows(QModelIndex(), current, rows - 1);
        // New rows take the current column count, so every row stays m_columns wide, which IsValid
        // and Cell rely on.
        m_rows.resize(size_t(rows), std::vector<GridCell>(size_t(m_columns)));
        endInsertRows();
    } else if (rows < current) {
        beginRemoveRows(QModelIndex(), rows, current - 1);
        m_rows.resize(size_t(rows));
        endRemoveRows();
    }
}

void CGridModel::SetColumnCount(int columns) {
    columns = std::max(columns, 0);
    if (columns > m_columns) {
        beginInsertColumns(QModelIndex(), m_columns, columns - 1);
        m_columns = columns;
        for (auto &row : m_rows)
            row.resize(size_t(columns));
        endInsertColumns();
    } else if (columns < m_columns) {
        // Going from 6 columns to 4 announces 4 to 5 as removed. The count and every row must
        // shrink before endRemoveColumns, when views may read the model again.
        beginRemoveColumns(QModelIndex(), columns, m_columns - 1);
        m_columns = columns;
        for (auto &row : m_rows)
            row.resize(size_t(columns));
        endRemoveColumns();
    }
}

bool CGridModel::IsValid(int row, int col) const {
    return row >= 0 && col >= 0 && row < static_cast<int>(m_rows.size()) && col < m_columns;
}

GridCell *CGridModel::cellAt(int row, int col) {
    return IsValid(row, col) ? &m_rows[size_t(row)][size_t(col)] : nullptr;
}

// Text, format and font pass true for `layout`, since they can alter the measured size; colours
// pass false and keep the cached extent and layout. The caches are dropped before the signal
// because a directly connected slot may read the cell at once.
void CGridModel::changed(int row, int col, bool layout) {
    if (layout) {
        GridCell &cell = m_rows[size_t(row)][size_t(col)];
        cell.extent = QSize();
        cell.layoutValid = false;
    }
    const QModelIndex at = index(row, col);
    emit dataChanged(at, at);
}

// The cell setters all end here. False means either a cell outside the table or a value it already
// held; in both cases nothing is announced.
template <class T> bool CGridModel::set(int row, int col, T GridCell::*field, const T &value, bool layout) {
    GridCell *cell = cellAt(row, col);
    if (!cell || cell->*field == value)
        return false;
    cell->*field = value;
    changed(row, col, layout);
    return true;
}

bool CGridModel::SetText(int row, int col, const QString &text) {
    return set(row, col, &GridCell::text, text, true);
}

bool CGridModel::SetFormat(int row, int col, uint32_t format) {
    return set(row, col, &GridCell::format, format, true);
}

bool CGridModel::SetBkColour(int row, int col, COLORREF colour) {
    return set(row, col, &GridCell::bkColour, colour, false);
}

bool CGridModel::SetFgColour(int row, int col, COLORREF colour) {
    return set(row, col, &GridCell::fgColour, colour, false);
}

bool CGridModel::SetFont(int row, int col, const LOGFONTW &font) {
    if (!IsValid(row, col))
        return false;
    // Starts at 1 so that a requested font never resolves to entry 0, whose look SetDefaultFont
    // can change. The compare covers the whole structure, so differing bytes after the end of the
    // face name also make a new entry.
    size_t index = 1;
    while (index < m_fonts.size() && std::memcmp(&m_fonts[index].logFont, &font, sizeof font) != 0)
        ++index;
    if (index == m_fonts.size()) {
        // Cells keep the index in 16 bits, so 65535 is the last usable one.
        if (index > UINT16_MAX)
            return false; // a grid never holds that many fonts; the cell keeps its own
        m_fonts.push_back({font, shell::fontFromLogFont(font)});
    }
    return set(row, col, &GridCell::font, static_cast<uint16_t>(index), true);
}

// Drops the measurements of the cells on font 0 only; those with a font of their own keep theirs.
// No dataChanged is emitted from here.
void CGridModel::SetDefaultFont(const QFont &font) {
    m_fonts[0].font = font;
    for (auto &row : m_rows)
        for (GridCell &cell : row)
            if (cell.font == 0) {
                cell.extent = QSize();
                cell.layoutValid = false;
            }
}
