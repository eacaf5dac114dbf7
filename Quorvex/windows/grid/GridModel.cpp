// The grid's cells.
#include "Quorvex/windows/grid/GridModel.h"

#include <cstring>

#include "Quorvex/shell/gui/QtLogFont.h"

// Stores the cells and reports a change only when a stored value differs. Single-value setters go
// through set and whole cells through SetCell; both end in changed, which emits dataChanged and,
// for text, format or font, also drops the cell's extent and layout and marks its row and column
// dirty. The dirty arrays get their size only in ClearDirty, so a new row or column count raises
// m_allDirty, which keeps them from being indexed until then. The font entry pushed here takes
// index 0, the one SetDefaultFont replaces.
CGridModel::CGridModel(QObject *parent) : QAbstractTableModel(parent) {
    m_fonts.push_back({LOGFONTW{}, QFont()});
}

int CGridModel::rowCount(const QModelIndex &parent) const {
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
    // Qt's own item selection and editing stay off, since neither flag is given.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void CGridModel::SetRowCount(int rows) {
    rows = std::max(rows, 0);
    const int current = static_cast<int>(m_rows.size());
    if (rows != current)
        m_allDirty = true;
    if (rows > current) {
        // Qt wants the first and last new row, announced before the change: going from 3 to 5 rows
        // passes 3 and 4.
        beginInsertRows(QModelIndex(), current, rows - 1);
        // New rows get m_columns cells at once. IsValid checks a column against m_columns alone,
        // so every row must have that length.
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
    if (columns != m_columns)
        m_allDirty = true;
    if (columns > m_columns) {
        beginInsertColumns(QModelIndex(), m_columns, columns - 1);
        // The count and all rows change between the begin and end calls, so views told of the end
        // see both in step.
        m_columns = columns;
        for (auto &row : m_rows)
            row.resize(size_t(columns));
        endInsertColumns();
    } else if (columns < m_columns) {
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

// The caller must have checked row and col. Colour changes pass layout as false, which keeps the
// measured extent and the laid-out text.
void CGridModel::changed(int row, int col, bool layout) {
    if (layout) {
        GridCell &cell = m_rows[size_t(row)][size_t(col)];
        cell.extent = QSize();
        cell.layoutValid = false;
        // While everything is dirty the arrays may still have the size of older counts, so they
        // must not be indexed.
        if (!m_allDirty) {
            m_dirtyRows[size_t(row)] = 1;
            m_dirtyColumns[size_t(col)] = 1;
        }
    }
    const QModelIndex at = index(row, col);
    emit dataChanged(at, at);
}

// A cell outside the table and an equal value both return false and emit nothing.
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

uint16_t CGridModel::FontIndex(const LOGFONTW &font) {
    // The whole structure is compared byte by byte, so differing bytes behind the end of the face
    // name also make a separate entry.
    auto same = [&](size_t index) { return std::memcmp(&m_fonts[index].logFont, &font, sizeof font) == 0; };
    // Index 0 here means no font has been looked up yet. Repeated requests for one font end at
    // this test without a search.
    if (m_lastFont != 0 && same(m_lastFont))
        return m_lastFont;
    // The search starts at 1, so a request never matches the grid's own font, whose LOGFONTW is
    // only a blank filler.
    size_t index = 1;
    while (index < m_fonts.size() && !same(index))
        ++index;
    if (index == m_fonts.size()) {
        // Indexes are 16 bits wide: 65535 is the last one handed out.
        if (index > UINT16_MAX)
            return 0; // a grid never holds that many fonts
        m_fonts.push_back({font, shell::fontFromLogFont(font)});
    }
    m_lastFont = static_cast<uint16_t>(index);
    return m_lastFont;
}

bool CGridModel::SetFont(int row, int col, const LOGFONTW &font) {
    // Checked before FontIndex runs, so a call for a cell outside the table adds no font.
    if (!IsValid(row, col))
        return false;
    return set(row, col, &GridCell::font, FontIndex(font), true);
}

bool CGridModel::SetCell(int row, int col, const QString &text, uint32_t format, uint16_t font, COLORREF bkColour,
                         COLORREF fgColour) {
    GridCell *cell = cellAt(row, col);
    if (!cell)
        return false;
    // Decides whether the cell must be measured and laid out again; with only a colour changed,
    // both stay valid.
    const bool layout = cell->text != text || cell->format != format || cell->font != font;
    if (!layout && cell->bkColour == bkColour && cell->fgColour == fgColour)
        return false;
    if (layout) {
        cell->text = text;
        cell->format = format;
        cell->font = font;
    }
    cell->bkColour = bkColour;
    cell->fgColour = fgColour;
    changed(row, col, layout);
    return true;
}

void CGridModel::ClearDirty() {
    m_allDirty = false;
    // assign also fits the arrays to the present counts, which makes single rows and columns safe
    // to index again.
    m_dirtyRows.assign(m_rows.size(), 0);
    m_dirtyColumns.assign(size_t(m_columns), 0);
}

// Cells with another font index keep their layout. No dataChanged is emitted here, so the repaint
// is left to the caller.
void CGridModel::SetDefaultFont(const QFont &font) {
    m_fonts[0].font = font;
    m_allDirty = true;
    for (auto &row : m_rows)
        for (GridCell &cell : row)
            if (cell.font == 0) {
                cell.extent = QSize();
                cell.layoutValid = false;
            }
}
