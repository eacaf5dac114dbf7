// The professional chart's record table.
#include "Quorvex/windows/grid/StockGrid.h"

#include <QMouseEvent>

#include "Quorvex/charts/RecordText.h"
#include "platform/ui/DialogBuilder.h"

namespace {

// The window's first rectangle; the engine places it over the chart at once.
constexpr QRect kInitialRect(0, 0, 710, 510);

} // namespace

// The base class handles the press first, so that the focus cell read afterwards is the pressed
// one. The row test leaves out the title row and a focus row of -1.
void CGraphicGridCtrl::mousePressEvent(QMouseEvent *event) {
    CGridCtrl::mousePressEvent(event);
    const CCellID focus = GetFocusCell();
    if (focus.row >= GetFixedRowCount())
        SetSelectedRange(focus.row, 0, focus.row, GetColumnCount() - 1);
}

CStockGrid::CStockGrid(QWidget *parent) : m_grid(new CGraphicGridCtrl(parent)) {
    m_grid->setObjectName(platform::ui::idName(kControlId));
    m_grid->setGeometry(kInitialRect);
    m_grid->setFrameShape(QFrame::Box);
    m_grid->setFocusPolicy(Qt::StrongFocus);
    m_grid->EnableSelection(true);
    m_grid->SetEditable(false);
    // Called from the constructor, this virtual call runs CStockGrid's own version, even for a
    // derived class.
    SetupColumns();
    m_grid->show();
}

CStockGrid::~CStockGrid() {
    // If the parent has already destroyed the grid, the QPointer is null and the delete does
    // nothing.
    delete m_grid.data();
}

// Only stores the pointer and the type. The series is not owned and must live as long as it is set
// here; the rows change with the next FillRows.
void CStockGrid::SetSeries(const CKData *series, int ktype) {
    m_pSeries = series;
    m_nKType = ktype;
}

int CStockGrid::SetupColumns() {
    m_grid->SetColumnCount(recordtext::kColumnCount);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    // The title row must exist before its texts are written; rows already there are kept.
    if (m_grid->GetRowCount() < 1)
        m_grid->SetRowCount(1);
    for (int col = 0; col < recordtext::kColumnCount; ++col) {
        m_grid->SetColumnWidth(col, col == 0 ? recordtext::kNumberColumnWidth : recordtext::kFieldColumnWidth);
        m_grid->SetItemText(0, col, QString::fromUtf16(recordtext::RecordColumnTitles[static_cast<size_t>(col)]));
    }
    return 1;
}

// Row r shows bar r - 1, so the first bar is listed and no row stays empty.
int CStockGrid::FillRows() {
    // Without a series the table shrinks to its title row.
    const int bars = m_pSeries ? m_pSeries->GetSize() : 0;
    m_grid->SetRowCount(bars + 1);
    for (int row = 1; row <= bars; ++row) {
        m_grid->SetItemText(row, 0, QString::number(row));
        // Column 0 holds the row number, so field f goes to column f + 1. With 250 bars, row 250
        // shows bar 249.
        const auto fields = recordtext::RecordFields((*m_pSeries)[row - 1]);
        for (size_t f = 0; f < fields.size(); ++f)
            m_grid->SetItemText(row, static_cast<int>(f) + 1, QString::fromStdU16String(fields[f]));
    }
    Redraw();
    return 1;
}

void CStockGrid::Place(const platform::Rect &rect) {
    m_grid->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    m_grid->show();
}

void CStockGrid::Hide() {
    m_grid->hide();
}

// isVisible is also false while a parent is hidden, even if Hide was not called.
bool CStockGrid::IsShown() const {
    return m_grid->isVisible();
}

void CStockGrid::Redraw() {
    // While updates are switched off no refresh is requested, and that holds for the one at the
    // end of FillRows too.
    if (m_grid->updatesEnabled())
        m_grid->Refresh();
}

QImage CStockGrid::Picture() {
    // grab renders the widget itself rather than copying the screen, so windows lying over the
    // table do not appear.
    return m_grid->grab().toImage();
}
