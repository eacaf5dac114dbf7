// The grid control: counts, cells, colours, focus and selection, sizing, and the mouse handling
// that posts the grid's notices.
#include "Quorvex/windows/grid/GridCtrl.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <algorithm>

#include "Quorvex/shell/gui/QtLogFont.h"
#include "Quorvex/windows/grid/GridDelegate.h"
#include "Quorvex/windows/grid/GridModel.h"
#include "Quorvex/windows/grid/GridSizing.h"

using platform::ui::RegisteredMessage;

namespace {

// How close to a divider the mouse must be to take it.
constexpr int kDividerGrip = 3;

} // namespace

// The first fixed row, drawn as a header so that it stays above the scrolled rows. Presses on its
// cells are the grid's presses on row 0; its column dividers size the columns as the header's own.
class CGridCtrl::CaptionRowHeader : public QHeaderView {
public:
    explicit CaptionRowHeader(CGridCtrl &grid) : QHeaderView(Qt::Horizontal, &grid), m_grid(grid) {
        // The base class's own click and move handling stays off; presses are turned into grid
        // presses in the mouse handlers below.
        setSectionsClickable(false);
        setSectionsMovable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Interactive);
        // resizeSection holds a nonzero width at or above this minimum, so a larger style default
        // would widen the narrow columns that SetColumnWidth asks for.
        setMinimumSectionSize(1);
    }

protected:
    // The grid's delegate paints the section as cell (0, column), so a caption takes its text,
    // format and colours from the model like the other cells.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override {
        m_grid.m_delegate->PaintCell(*painter, rect, 0, logicalIndex);
    }
    // Only a left press near a divider goes to the base class, which starts the column drag. Other
    // left and right presses become grid presses on row 0, and one right of the last column passes
    // an invalid cell.
    void mousePressEvent(QMouseEvent *event) override {
        const int x = event->position().toPoint().x();
        if (event->button() == Qt::LeftButton && onDivider(x)) {
            QHeaderView::mousePressEvent(event); // the header sizes the column
            return;
        }
        const int col = logicalIndexAt(x);
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            m_grid.OnButtonDown(col >= 0 ? CCellID{0, col} : CCellID{});
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton) {
            event->accept();
            return;
        }
        if (onDivider(event->position().toPoint().x())) {
            QHeaderView::mouseDoubleClickEvent(event); // sectionHandleDoubleClicked: size to contents
            return;
        }
        // Qt delivers a press before the double click, so the grid already knows from OnButtonDown
        // which cell was hit.
        m_grid.OnDoubleClick();
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The base class must see the release whatever was pressed, since it ends a column drag
        // that its press handler began.
        QHeaderView::mouseReleaseEvent(event);
        if (event->button() == Qt::RightButton)
            m_grid.OnRButtonUp();
    }
    void contextMenuEvent(QContextMenuEvent *event) override { event->accept(); }

private:
    // The right edge of a column (or the left edge of the next), as the header itself finds it.
    bool onDivider(int x) const {
        const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
        const int logical = logicalIndexAt(x);
        if (logical < 0)
            return false;
        const int left = sectionViewportPosition(logical);
        // With a grip of 4 and column 0 at 0..63, x from 61 to 63 takes its right edge, and 64 to
        // 67 takes the same divider from column 1. The left edge of the first column divides
        // nothing and is left out.
        return (x < left + grip && visualIndex(logical) > 0) || x > left + sectionSize(logical) - grip;
    }

    CGridCtrl &m_grid;
};

// The clock every grid of the GUI thread shares: the grids written since the last repaint are
// repainted together, at the next pass of the event loop when the last repaint is at least
// kRepaintInterval ago, else when it will be. A repaint once due is never put off, so a grid
// written more often than that still shows its cells every interval.
class CGridCtrl::RepaintClock : public QObject {
public:
    static RepaintClock &instance() {
        // The clock is a child of the application object and dies with it; the QPointer then turns
        // null, so no dangling clock is handed out.
        static QPointer<RepaintClock> clock;
        if (clock.isNull())
            clock = new RepaintClock(QCoreApplication::instance());
        return *clock;
    }
    // The flag mirrors membership in m_grids, so a grid is queued once however many cells are
    // written. A running timer is left alone, since restarting it would push the repaint back.
    void Request(CGridCtrl &grid) {
        if (grid.m_repaintRequested)
            return;
        grid.m_repaintRequested = true;
        m_grids.push_back(&grid);
        if (!m_timer.isActive())
            m_timer.start(untilDue());
    }
    // The queue holds plain pointers, so a grid must leave it before it is destroyed.
    void Forget(CGridCtrl &grid) {
        m_grids.erase(std::remove(m_grids.begin(), m_grids.end(), &grid), m_grids.end());
        grid.m_repaintRequested = false;
    }

private:
    explicit RepaintClock(QObject *parent) : QObject(parent) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { flush(); });
    }
    std::chrono::milliseconds untilDue() const {
        // Before the first flush there is nothing to keep a distance from, so the repaint is due
        // at once.
        if (!m_lastFlush.isValid())
            return std::chrono::milliseconds(0);
        const auto since = std::chrono::milliseconds(m_lastFlush.elapsed());
        // With the 8 ms interval, a flush 3 ms ago leaves 5 ms to wait, and one 20 ms ago leaves
        // none.
        return since >= kRepaintInterval ? std::chrono::milliseconds(0) : kRepaintInterval - since;
    }
    void flush() {
        // The time is taken before the grids are handled, so a request made during the flush
        // already waits out a new interval.
        m_lastFlush.start();
        m_flushing.swap(m_grids); // both keep their room
        for (CGridCtrl *grid : m_flushing) {
            // Cleared before the repaint, so that a write arriving from inside it can queue the
            // grid again for the next flush.
            grid->m_repaintRequested = false;
            grid->repaintPending();
        }
        m_flushing.clear();
    }

    QTimer m_timer;
    QElapsedTimer m_lastFlush;
    std::vector<CGridCtrl *> m_grids;
    // The grids of the running flush, kept apart so that a new request appends to m_grids without
    // disturbing the loop.
    std::vector<CGridCtrl *> m_flushing;
};

// The caption header is installed before the model, so it is the header that follows the model's
// columns. It starts hidden; updateCaptionRow shows it once there is a fixed row and a row to fill
// it.
CGridCtrl::CGridCtrl(QWidget *parent)
    : QTableView(parent), m_model(new CGridModel(this)), m_delegate(new CGridDelegate(*this)),
      m_captionRow(new CaptionRowHeader(*this)) {
    setHorizontalHeader(m_captionRow);
    setModel(m_model);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // An empty text measured in the grid's font gives the height of one line, which the caption
    // row takes over below.
    verticalHeader()->setDefaultSectionSize(CellExtent(QString(), font()).height());
    m_captionRow->setDefaultSectionSize(64);
    m_captionRow->setFixedHeight(verticalHeader()->defaultSectionSize());
    m_captionRow->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Moves without a pressed button must reach mouseMoveEvent too, which shows the sizing cursor
    // over a row divider.
    setMouseTracking(true);
    m_model->SetDefaultFont(font());
    // The base header emits this for a double click on a column divider.
    connect(m_captionRow, &QHeaderView::sectionHandleDoubleClicked, this, [this](int col) { AutoSizeColumn(col); });
}

CGridCtrl::~CGridCtrl() {
    if (m_repaintRequested)
        RepaintClock::instance().Forget(*this);
}

QWidget *CGridCtrl::CaptionRow() const {
    return m_captionRow;
}

// --- counts ---

void CGridCtrl::SetRowCount(int rows) {
    m_model->SetRowCount(rows);
    // The caption row depends on row 0 being there, so a change of the row count can show or hide
    // it.
    updateCaptionRow();
}

void CGridCtrl::SetColumnCount(int columns) {
    m_model->SetColumnCount(columns);
}

void CGridCtrl::SetFixedRowCount(int rows) {
    m_fixedRows = std::max(rows, 0);
    updateCaptionRow();
    repaintAll();
}

void CGridCtrl::SetFixedColumnCount(int columns) {
    m_fixedColumns = std::max(columns, 0);
    repaintAll();
}

int CGridCtrl::GetRowCount() const {
    return m_model->rowCount();
}

int CGridCtrl::GetColumnCount() const {
    return m_model->columnCount();
}

// Row 0 is drawn either by the header or among the cells, never by both: showing the one hides the
// other. With two fixed rows only row 0 moves to the header; row 1 keeps the fixed colours but
// scrolls with the data.
void CGridCtrl::updateCaptionRow() {
    const bool caption = m_fixedRows >= 1 && GetRowCount() >= 1;
    m_captionRow->setVisible(caption);
    if (GetRowCount() >= 1)
        setRowHidden(0, caption);
}

// --- cells ---

bool CGridCtrl::SetItemText(int row, int col, const QString &text) {
    m_model->SetText(row, col, text);
    // The result tells whether the cell exists, not whether its text changed.
    return m_model->IsValid(row, col);
}

QString CGridCtrl::GetItemText(int row, int col) const {
    return m_model->IsValid(row, col) ? m_model->Cell(row, col).text : QString();
}

bool CGridCtrl::SetItemFormat(int row, int col, uint32_t format) {
    m_model->SetFormat(row, col, format);
    return m_model->IsValid(row, col);
}

uint32_t CGridCtrl::GetItemFormat(int row, int col) const {
    // The 0 for a cell outside the grid is also the value of a plain DT_LEFT, so it alone does not
    // prove that the cell is missing.
    return m_model->IsValid(row, col) ? m_model->Cell(row, col).format : 0;
}

bool CGridCtrl::SetItemBkColour(int row, int col, COLORREF colour) {
    m_model->SetBkColour(row, col, colour);
    return m_model->IsValid(row, col);
}

bool CGridCtrl::SetItemFgColour(int row, int col, COLORREF colour) {
    m_model->SetFgColour(row, col, colour);
    return m_model->IsValid(row, col);
}

bool CGridCtrl::SetItemFont(int row, int col, const LOGFONTW &font) {
    m_model->SetFont(row, col, font);
    return m_model->IsValid(row, col);
}

void CGridCtrl::SetItem(int row, int col, const QString &text, uint32_t format, const LOGFONTW &font, COLORREF bkColour,
                        COLORREF fgColour) {
    // Cells store a font index, not a font, so the LOGFONTW is first turned into its index in the
    // model.
    m_model->SetCell(row, col, text, format, m_model->FontIndex(font), bkColour, fgColour);
}

// --- colours ---

void CGridCtrl::SetFixedBkColor(COLORREF colour) {
    m_fixedBk = colour;
    repaintAll();
}

void CGridCtrl::SetBkColor(COLORREF colour) {
    // This colours the viewport itself through its palette; the cells take their backgrounds from
    // CellColours and do not follow it.
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, shell::colourFromRef(colour));
    palette.setColor(QPalette::Window, shell::colourFromRef(colour));
    viewport()->setPalette(palette);
    repaintAll();
}

void CGridCtrl::SetTextBkColor(COLORREF colour) {
    m_textBk = colour;
    repaintAll();
}

void CGridCtrl::SetTextColor(COLORREF colour) {
    m_text = colour;
    repaintAll();
}

// Selection wins over a cell's own colours, but fixed cells are never highlighted, even inside the
// selected range. Otherwise CLR_DEFAULT falls back to m_fixedBk or m_textBk for the background,
// and to m_text for fixed and data cells alike. The position must be a cell of the model.
void CGridCtrl::CellColours(int row, int col, QColor &background, QColor &text) const {
    const GridCell &cell = m_model->Cell(row, col);
    const bool fixed = row < m_fixedRows || col < m_fixedColumns;
    if (!fixed && IsCellSelected(row, col)) {
        // The active colour group is named outright, so the selection looks the same while the
        // window is inactive.
        background = palette().color(QPalette::Active, QPalette::Highlight);
        text = palette().color(QPalette::Active, QPalette::HighlightedText);
        return;
    }
    background = shell::colourFromRef(cell.bkColour != CLR_DEFAULT ? cell.bkColour : fixed ? m_fixedBk : m_textBk);
    text = shell::colourFromRef(cell.fgColour != CLR_DEFAULT ? cell.fgColour : m_text);
}

// --- focus and selection ---

void CGridCtrl::SetFocusCell(int row, int col) {
    // Only stores the position: it is not checked against the grid, nothing is repainted and no
    // notice is posted.
    m_focus = CCellID{row, col};
}

void CGridCtrl::SetSelectedRange(int row1, int col1, int row2, int col2) {
    // The corners may come in either order: (5, 3) and (2, 7) select rows 2 to 5 and columns 3 to
    // 7. A -1 ends up in m_selectFrom, which makes the selection empty.
    const CCellID from{std::min(row1, row2), std::min(col1, col2)};
    const CCellID to{std::max(row1, row2), std::max(col1, col2)};
    // Pressing the selected cell again ends here and costs no repaint.
    if (from == m_selectFrom && to == m_selectTo)
        return;
    m_selectFrom = from;
    m_selectTo = to;
    repaintAll();
}

bool CGridCtrl::IsCellSelected(int row, int col) const {
    // Checking m_selectFrom is enough, because SetSelectedRange keeps m_selectTo at or beyond it
    // in both directions.
    return m_selectFrom.IsValid() && row >= m_selectFrom.row && row <= m_selectTo.row && col >= m_selectFrom.col &&
           col <= m_selectTo.col;
}

// --- sizes ---

int CGridCtrl::GetColumnWidth(int col) const {
    return m_captionRow->sectionSize(col);
}

int CGridCtrl::GetRowHeight(int row) const {
    // While the caption row shows, row 0 is hidden in the vertical header, which reports hidden
    // sections as size 0. isVisibleTo asks for visibility within the grid, so the answer also
    // holds before the window itself is shown.
    if (row == 0 && m_captionRow->isVisibleTo(this))
        return m_captionRow->height();
    return verticalHeader()->sectionSize(row);
}

void CGridCtrl::SetColumnWidth(int col, int width) {
    // An unchanged width is skipped, which spares the resize signal and the new layout that follow
    // it.
    if (col >= 0 && col < GetColumnCount() && m_captionRow->sectionSize(col) != width)
        m_captionRow->resizeSection(col, width);
}

void CGridCtrl::SetRowHeight(int row, int height) {
    if (row < 0 || row >= GetRowCount())
        return;
    // Row 0 has two heights to keep level: the caption header's, and that of its section in the
    // vertical header, which applies when the row is shown among the cells again.
    if (row == 0 && m_captionRow->height() != height)
        m_captionRow->setFixedHeight(height);
    if (verticalHeader()->sectionSize(row) != height)
        verticalHeader()->resizeSection(row, height);
}

QSize CGridCtrl::cellExtent(int row, int col) const {
    const GridCell &cell = m_model->Cell(row, col);
    // An invalid size marks a cell not measured since its last change; the result is cached in the
    // cell, although the cell is const here.
    if (!cell.extent.isValid())
        cell.extent = CellExtent(cell.text, m_model->Font(cell.font));
    return cell.extent;
}

int CGridCtrl::contentWidth(int col) const {
    int width = 0;
    // Row 0 counts too, so a column sized to its contents also has room for its caption.
    for (int row = 0, rows = GetRowCount(); row < rows; ++row)
        width = std::max(width, cellExtent(row, col).width());
    return width;
}

int CGridCtrl::contentHeight(int row) const {
    int height = 0;
    for (int col = 0, columns = GetColumnCount(); col < columns; ++col)
        height = std::max(height, cellExtent(row, col).height());
    return height;
}

void CGridCtrl::AutoSizeColumn(int col) {
    if (col >= 0 && col < GetColumnCount())
        SetColumnWidth(col, contentWidth(col));
}

void CGridCtrl::AutoSizeRow(int row) {
    if (row >= 0 && row < GetRowCount())
        SetRowHeight(row, contentHeight(row));
}

// Only rows and columns with a changed cell are measured again; every one is then set to what its
// contents need, so a column the user dragged wider snaps back as it always did.
void CGridCtrl::AutoSize() {
    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    // The vectors outlive the call, so a row or column without a changed cell reuses its last
    // measured size; added entries start at 0.
    m_contentWidths.resize(size_t(columns));
    m_contentHeights.resize(size_t(rows));
    for (int col = 0; col < columns; ++col)
        if (m_model->IsColumnDirty(col))
            m_contentWidths[size_t(col)] = contentWidth(col);
    for (int row = 0; row < rows; ++row)
        if (m_model->IsRowDirty(row))
            m_contentHeights[size_t(row)] = contentHeight(row);
    // The marks may go only after both loops: dropped between them, the row loop would find
    // nothing dirty and keep old heights.
    m_model->ClearDirty();
    for (int col = 0; col < columns; ++col)
        SetColumnWidth(col, m_contentWidths[size_t(col)]);
    for (int row = 0; row < rows; ++row)
        SetRowHeight(row, m_contentHeights[size_t(row)]);
}

void CGridCtrl::ExpandColumnsToFit() {
    // The widths are collected by column number and read back the same way, so ExpandToFit must
    // return as many as it was given.
    std::vector<int> widths;
    for (int col = 0; col < GetColumnCount(); ++col)
        widths.push_back(GetColumnWidth(col));
    widths = ExpandToFit(std::move(widths), viewport()->width());
    for (int col = 0; col < GetColumnCount(); ++col)
        SetColumnWidth(col, widths[size_t(col)]);
}

void CGridCtrl::ExpandRowsToFit() {
    std::vector<int> heights;
    for (int row = 0; row < GetRowCount(); ++row)
        heights.push_back(GetRowHeight(row));
    // The caption header lies outside the viewport, yet row 0 is among the heights, so its room is
    // added: a viewport of 200 and a caption of 20 give all the rows 220 to share.
    const int caption = m_captionRow->isVisibleTo(this) ? m_captionRow->height() : 0;
    heights = ExpandToFit(std::move(heights), viewport()->height() + caption);
    for (int row = 0; row < GetRowCount(); ++row)
        SetRowHeight(row, heights[size_t(row)]);
}

void CGridCtrl::Refresh() {
    // Single-cell writes already queue the grid in dataChanged, so this often finds it waiting,
    // and the second request is ignored.
    if (!m_pendingCells.Empty() || m_captionPending)
        requestRepaint();
}

void CGridCtrl::requestRepaint() {
    RepaintClock::instance().Request(*this);
}

// Changes that can touch the whole grid, such as colours or selection, skip the shared clock. The
// caption header has a viewport of its own and needs its own update.
void CGridCtrl::repaintAll() {
    viewport()->update();
    m_captionRow->viewport()->update();
}

// Runs from the clock's flush and turns the noted cells into update regions; Qt paints them later.
// The marks are dropped at the end, so that the next interval starts empty.
void CGridCtrl::repaintPending() {
    if (m_pendingCells.All()) {
        viewport()->update();
    } else if (!m_pendingCells.Empty()) {
        QRegion region;
        for (const GridDirtyCells::Span &span : m_pendingCells.Spans()) {
            // Hidden cells and rows cut since the write give empty rectangles.
            const QRect first = visualRect(m_model->index(span.row, span.first));
            // Uniting the first and last cell covers those between them: a span from column 2 to 5
            // takes in 3 and 4. This holds because the caption header does not let columns be
            // moved.
            const QRect rect = first.united(visualRect(m_model->index(span.row, span.last)));
            if (!rect.isEmpty())
                region += rect;
        }
        viewport()->update(region);
    }
    if (m_captionPending)
        m_captionRow->viewport()->update();
    m_pendingCells.Clear();
    m_captionPending = false;
}

void CGridCtrl::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
    // Only a change of one valid cell takes the delayed path; ranges keep the base class's
    // handling. Validity is tested as well, because two invalid indexes compare equal.
    if (topLeft != bottomRight || !topLeft.isValid()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The header draws row 0 while it shows, and the hidden row has no rectangle among the cells,
    // so a flag stands for the whole caption row.
    if (topLeft.row() == 0 && m_captionRow->isVisibleTo(this))
        m_captionPending = true;
    else
        m_pendingCells.Mark(topLeft.row(), topLeft.column());
    requestRepaint();
}

void CGridCtrl::scrollContentsBy(int dx, int dy) {
    // Cells waiting for their repaint have moved: the next frame redraws the whole viewport.
    if (!m_pendingCells.Empty())
        m_pendingCells.MarkAll();
    QTableView::scrollContentsBy(dx, dy);
}

// --- mouse ---

CCellID CGridCtrl::CellAt(const QPoint &viewportPoint) const {
    // Presses on the caption row do not come through here: the header handles them and passes row
    // 0 itself.
    const QModelIndex index = indexAt(viewportPoint);
    return index.isValid() ? CCellID{index.row(), index.column()} : CCellID{};
}

int CGridCtrl::rowDividerAt(const QPoint &point) const {
    // Rows are sized from their dividers in the fixed columns, as columns are from the caption row.
    if (m_fixedColumns == 0 ||
        point.x() >= columnViewportPosition(m_fixedColumns - 1) + columnWidth(m_fixedColumns - 1))
        return -1;
    const int row = rowAt(point.y());
    if (row < 0)
        return -1;
    const int top = rowViewportPosition(row);
    // With row 5 at 100..119 and a grip of 3, y from 117 to 119 takes row 5, 100 to 102 the
    // visible row above it, and 103 to 116 none. The lower edge is tested first, so it wins in a
    // row too low for both.
    if (point.y() >= top + rowHeight(row) - kDividerGrip)
        return row;
    // Hidden rows are passed over, so right below the caption row, where only hidden row 0 lies
    // above, there is no divider to take.
    if (point.y() < top + kDividerGrip)
        for (int above = row - 1; above >= 0; --above)
            if (!isRowHidden(above))
                return above;
    return -1;
}

void CGridCtrl::post(RegisteredMessage message) {
    // m_pNotifyWnd is a plain pointer; the QPointer beside it turns null when the window is
    // destroyed and so keeps the plain one from being used afterwards.
    if (m_pNotifyWnd && m_notifyWindow)
        platform::ui::postMessageTo(m_notifyWindow, m_pNotifyWnd, message);
}

void CGridCtrl::OnButtonDown(const CCellID &cell) {
    setFocus(Qt::MouseFocusReason);
    // Stored before the validity check, so that a press outside the cells also replaces the last
    // one and a following double click is not taken for a caption hit.
    m_lastPress = cell;
    if (!cell.IsValid())
        return; // outside every cell: the focus stays, nothing is posted
    // The focus is kept out of the fixed cells: with one fixed row and no fixed column, a press on
    // caption (0, 3) puts it on (1, 3).
    if (!(cell == m_focus))
        SetFocusCell(std::max(cell.row, m_fixedRows), std::max(cell.col, m_fixedColumns));
    if (m_selectionEnabled)
        SetSelectedRange(m_focus.row, m_focus.col, m_focus.row, m_focus.col);
    // The notice names no cell and goes out last, after focus and selection are set. A press on
    // row 0 posts the caption notice instead of the plain one.
    post(cell.row == 0 ? RegisteredMessage::GridHitCaption : RegisteredMessage::GridHit);
}

void CGridCtrl::OnDoubleClick() {
    // A double click on row 0 posts both notices, the caption one first, unlike a single press,
    // which posts one.
    if (m_lastPress.IsValid() && m_lastPress.row == 0)
        post(RegisteredMessage::GridDblHitCaption);
    post(RegisteredMessage::GridDblHit);
}

void CGridCtrl::OnRButtonUp() {
    post(RegisteredMessage::GridRButtonUp);
}

void CGridCtrl::mousePressEvent(QMouseEvent *event) {
    event->accept();
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Each left press sets this anew. On a divider it starts a row drag, and the press then
        // moves no focus, selects nothing and posts nothing.
        m_sizingRow = rowDividerAt(point);
        if (m_sizingRow >= 0)
            return;
    }
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        OnButtonDown(CellAt(point));
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // On a divider the double click sizes the row to its contents and posts no notice, as the
    // header does for columns.
    const int divider = rowDividerAt(event->position().toPoint());
    if (divider >= 0)
        AutoSizeRow(divider);
    else
        OnDoubleClick();
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent *event) {
    // The left release only ends a row drag; just the right release is reported to the owner.
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_sizingRow = -1;
    else if (event->button() == Qt::RightButton)
        OnRButtonUp();
}

void CGridCtrl::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    const QPoint point = event->position().toPoint();
    if (m_sizingRow >= 0 && (event->buttons() & Qt::LeftButton)) {
        // The height follows the mouse from the row's top: a top of 100 and y of 130 give 30.
        // Dragging above the top stops at 1, so the row keeps a divider to pull it open again.
        SetRowHeight(m_sizingRow, std::max(1, point.y() - rowViewportPosition(m_sizingRow)));
        return;
    }
    if (rowDividerAt(point) >= 0)
        viewport()->setCursor(Qt::SplitVCursor);
    else
        viewport()->unsetCursor();
}

void CGridCtrl::contextMenuEvent(QContextMenuEvent *event) {
    // The owner opens its menu on "WDG_RBUTTONUP"; nothing else may.
    event->accept();
}
