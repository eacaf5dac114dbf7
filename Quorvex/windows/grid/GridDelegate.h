// The grid's painter: each cell is a fill and its text laid out once (elided and aligned for the
// size it is drawn at) and kept until the text, format, font or size changes. No style calls:
// at thousands of cell changes a second the standard delegate's per-cell style work is what
// saturates the GUI thread.
#pragma once

#include <QAbstractItemDelegate>
#include <QColor>

#include "Quorvex/windows/grid/GridCell.h"

class CGridCtrl;
class QFont;
class QPainter;

// Space left and right of a cell's text, and above and below it.
inline constexpr int kCellMarginX = 3;
inline constexpr int kCellMarginY = 2;
// The table's grid line takes the last pixel of every column and row, so a cell draws its text in
// one pixel less than its column's width and its row's height.
inline constexpr int kGridLine = 1;

// The size a cell needs to show its text whole.
QSize CellExtent(const QString &text, const QFont &font);

// Lays out the cell's text for a cell of `size` (cached in the cell).
void LayOutCellText(const GridCell &cell, const QFont &font, const QSize &size);

class CGridDelegate : public QAbstractItemDelegate {
public:
    explicit CGridDelegate(CGridCtrl &grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Paints cell (row, col) into `rect`; the caption row uses it too.
    void PaintCell(QPainter &painter, const QRect &rect, int row, int col) const;

private:
    CGridCtrl &m_grid;
};
