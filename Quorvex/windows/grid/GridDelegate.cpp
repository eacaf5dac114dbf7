// Painting the grid's cells.
#include "Quorvex/windows/grid/GridDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/grid/GridModel.h"

// Measures, lays out and paints the cells of CGridModel, keeping each laid-out text in its cell.
// Painting runs through PaintCell, which fills the background and calls LayOutCellText only when
// the kept layout is invalid or was made for another size. CellExtent adds the margins and the
// grid line that the layout takes off again: a text 40 wide asks for 47, is drawn in 46 and finds
// exactly 40 available.
QSize CellExtent(const QString &text, const QFont &font) {
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(text) + 2 * kCellMarginX + kGridLine,
                 metrics.height() + 2 * kCellMarginY + kGridLine);
}

namespace {

// Centre wins when both flags are set. A centred text wider than its cell starts left of it: 60 in
// a cell of 40 gives -10.
int alignedX(uint32_t format, int cellWidth, int textWidth) {
    if (format & DT_CENTER)
        return (cellWidth - textWidth) / 2;
    if (format & DT_RIGHT)
        return cellWidth - kCellMarginX - textWidth;
    return kCellMarginX;
}

// The vertical flags count only together with DT_SINGLELINE; other text starts at the top margin.
int alignedY(uint32_t format, int cellHeight, int textHeight) {
    if (!(format & DT_SINGLELINE))
        return kCellMarginY;
    if (format & DT_VCENTER)
        return (cellHeight - textHeight) / 2;
    if (format & DT_BOTTOM)
        return cellHeight - kCellMarginY - textHeight;
    return kCellMarginY;
}

} // namespace

void LayOutCellText(const GridCell &cell, const QFont &font, const QSize &size) {
    const QFontMetrics metrics(font);
    const int available = std::max(size.width() - 2 * kCellMarginX, 0);
    QString shown = cell.text;
    int width = metrics.horizontalAdvance(shown);
    if ((cell.format & DT_END_ELLIPSIS) && width > available) {
        shown = metrics.elidedText(cell.text, Qt::ElideRight, available);
        // Alignment needs the width of the shortened text, not of the full one.
        width = metrics.horizontalAdvance(shown);
    }
    cell.layout.setTextFormat(Qt::PlainText);
    cell.layout.setText(shown);
    cell.layout.prepare(QTransform(), font);
    cell.layoutOrigin =
        QPointF(alignedX(cell.format, size.width(), width), alignedY(cell.format, size.height(), metrics.height()));
    // PaintCell compares this size with its rectangle, so a resized column or row gets a new
    // layout at its next paint.
    cell.layoutSize = size;
    cell.layoutValid = true;
}

CGridDelegate::CGridDelegate(CGridCtrl &grid) : QAbstractItemDelegate(&grid), m_grid(grid) {}

void CGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    PaintCell(*painter, option.rect, index.row(), index.column());
}

QSize CGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const {
    const CGridModel &model = m_grid.Model();
    if (!model.IsValid(index.row(), index.column()))
        return {};
    const GridCell &cell = model.Cell(index.row(), index.column());
    return CellExtent(cell.text, model.Font(cell.font));
}

void CGridDelegate::PaintCell(QPainter &painter, const QRect &rect, int row, int col) const {
    const CGridModel &model = m_grid.Model();
    // Cell() does no bounds check, so this has to come first.
    if (!model.IsValid(row, col))
        return;
    QColor background;
    QColor text;
    m_grid.CellColours(row, col, background, text);
    painter.fillRect(rect, background);
    const GridCell &cell = model.Cell(row, col);
    if (cell.text.isEmpty())
        return;
    const QFont &font = model.Font(cell.font);
    if (!cell.layoutValid || cell.layoutSize != rect.size())
        LayOutCellText(cell, font, rect.size());
    // A negative origin catches centred and right-aligned text that is too wide, the width test
    // catches the left-aligned case. Text that fits skips the save, clip and restore.
    const bool overflows = cell.layoutOrigin.x() < 0 || cell.layout.size().width() > rect.width();
    if (overflows) {
        painter.save();
        painter.setClipRect(rect);
    }
    painter.setFont(font);
    painter.setPen(text);
    painter.drawStaticText(rect.topLeft() + cell.layoutOrigin, cell.layout);
    if (overflows)
        painter.restore();
}
