// The grid every list window uses: a QTableView over its own cell model (text, format, colours
// and font per cell), with fixed rows and columns, a focus cell, cell selection and no in-place
// editing. The first fixed row stays in place above the scrolled rows as the caption row.
// Mouse presses move the focus cell first and then post the grid's notices ("WDG_HIT" and the
// others) to the notify target, whose handlers read the focus cell when they run. A cell write
// that changes nothing repaints nothing. GUI thread only.
#pragma once

#include <QPointer>
#include <QTableView>
#include <chrono>
#include <cstdint>
#include <vector>

#include "Quorvex/shell/core/LogFont.h"
#include "Quorvex/windows/grid/GridCell.h"
#include "Quorvex/windows/grid/GridDirtyCells.h"
#include "platform/ui/GuiBridge.h"

class CGridDelegate;
class CGridModel;

// The shortest time between two repaints of changed cells: half a frame of a 60 Hz display, so a
// quote is on the screen within a frame. Every grid of the program shares the one clock, so the
// windows written between two repaints are painted together.
inline constexpr std::chrono::milliseconds kRepaintInterval{8};

class CGridCtrl : public QTableView {
public:
    explicit CGridCtrl(QWidget *parent = nullptr);
    ~CGridCtrl() override;

    // --- counts ---
    void SetRowCount(int rows);
    void SetColumnCount(int columns);
    void SetFixedRowCount(int rows);
    void SetFixedColumnCount(int columns);
    int GetRowCount() const;
    int GetColumnCount() const;
    int GetFixedRowCount() const { return m_fixedRows; }
    int GetFixedColumnCount() const { return m_fixedColumns; }

    // --- cells (false for a cell outside the grid) ---
    bool SetItemText(int row, int col, const QString &text);
    QString GetItemText(int row, int col) const;
    bool SetItemFormat(int row, int col, uint32_t format);
    uint32_t GetItemFormat(int row, int col) const;
    bool SetItemBkColour(int row, int col, COLORREF colour);
    bool SetItemFgColour(int row, int col, COLORREF colour);
    bool SetItemFont(int row, int col, const LOGFONTW &font);
    // One cell written whole, as the fills do.
    void SetItem(int row, int col, const QString &text, uint32_t format, const LOGFONTW &font,
                 COLORREF bkColour = CLR_DEFAULT, COLORREF fgColour = CLR_DEFAULT);

    // --- colours ---
    void SetFixedBkColor(COLORREF colour);
    void SetBkColor(COLORREF colour);     // the area outside the cells
    void SetTextBkColor(COLORREF colour); // data cells without a colour of their own
    void SetTextColor(COLORREF colour);
    // The colours a cell is painted in: its own, else the grid's; selected data cells highlighted.
    void CellColours(int row, int col, QColor &background, QColor &text) const;

    // --- focus and selection ---
    CCellID GetFocusCell() const { return m_focus; }
    void SetFocusCell(int row, int col);
    // Selects the cells from (row1, col1) to (row2, col2); (-1, -1, -1, -1) selects none.
    void SetSelectedRange(int row1, int col1, int row2, int col2);
    bool IsCellSelected(int row, int col) const;
    void EnableSelection(bool enable) { m_selectionEnabled = enable; }
    bool IsSelectable() const { return m_selectionEnabled; }
    void SetEditable(bool editable) { m_editable = editable; }
    bool IsEditable() const { return m_editable; }

    // --- sizes ---
    int GetColumnWidth(int col) const;
    int GetRowHeight(int row) const;
    void SetColumnWidth(int col, int width);
    void SetRowHeight(int row, int height);
    // Each column as wide as its widest cell and each row as high as its highest; extents are
    // measured only for cells whose text, format or font changed since the last time.
    void AutoSize();
    void AutoSizeColumn(int col);
    void AutoSizeRow(int row);
    // Share the room right of the last column (below the last row) out over all of them.
    void ExpandColumnsToFit();
    void ExpandRowsToFit();
    // "Invalidate and update at once": the cells written since the last repaint are repainted with
    // the next frame; never a synchronous repaint, and cells that did not change are not redrawn.
    void Refresh();

    // --- notices ---
    // The window whose handlers take the grid's notices; null posts nothing.
    template <class Window> void SetNotifyWnd(Window *window) {
        m_pNotifyWnd = window;
        m_notifyWindow = window;
    }
    platform::ui::IMessageTarget *m_pNotifyWnd = nullptr;

    CGridModel &Model() const { return *m_model; }
    // The cell under a point of the viewport; none outside every cell.
    CCellID CellAt(const QPoint &viewportPoint) const;
    // The caption row's widget (the first fixed row, kept above the scrolled rows).
    QWidget *CaptionRow() const;

    // What a press, a double click and a right release do, wherever they land (caption row or
    // cells); public for the caption row.
    void OnButtonDown(const CCellID &cell);
    void OnDoubleClick();
    void OnRButtonUp();

protected:
    // Changed cells are noted (a column span per row) and repainted once a frame (kRepaintInterval),
    // so a burst of quotes costs one repaint, not one per quote.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    class CaptionRowHeader;
    class RepaintClock;
    void requestRepaint();
    void post(platform::ui::RegisteredMessage message);
    void repaintAll();
    void repaintPending();
    void updateCaptionRow();
    int rowDividerAt(const QPoint &viewportPoint) const;
    QSize cellExtent(int row, int col) const;
    int contentWidth(int col) const;
    int contentHeight(int row) const;

    CGridModel *m_model;
    CGridDelegate *m_delegate;
    CaptionRowHeader *m_captionRow;
    GridDirtyCells m_pendingCells;
    bool m_captionPending = false;
    bool m_repaintRequested = false; // waiting in the frame clock
    QPointer<QObject> m_notifyWindow;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    CCellID m_focus;
    CCellID m_lastPress;
    CCellID m_selectFrom;
    CCellID m_selectTo;
    bool m_selectionEnabled = true;
    bool m_editable = false;
    int m_sizingRow = -1; // the row whose lower divider is being dragged
    // What each column and row needs for its contents, as of the last AutoSize.
    std::vector<int> m_contentWidths;
    std::vector<int> m_contentHeights;
    COLORREF m_fixedBk = kFixedCellColour;
    COLORREF m_textBk = 0xFFFFFF;
    COLORREF m_text = 0x000000;
};
