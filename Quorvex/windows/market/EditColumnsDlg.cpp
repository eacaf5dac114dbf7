/*
 * Edits the order and visibility of columns on the dialog's own entries. Each action reads the
 * positions from m_columns and lets InsertColumn, HideColumn or MoveColumn change them; on success
 * apply writes them back and rebuilds both lists. The lists are thus derived from the entries and
 * are not edited by themselves. DoModal fills them before the dialog is shown.
 */
#include "Quorvex/windows/market/EditColumnsDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/SpinButtons.h"

namespace {
enum : uint32_t {
    kTemplate = 145,
    IDC_SHOWN = 1100,
    IDC_HIDDEN = 1030,
    IDC_UPDOWN = 1099,
    IDC_INSERT = 3,
    IDC_HIDE = 4,
};

QString titleOf(const tagCOLUMNINFO &column) {
    const std::u16string_view title = platform::fieldView(column.title);
    return QString::fromUtf16(title.data(), static_cast<qsizetype>(title.size()));
}
} // namespace

CEditColumnsDlg::CEditColumnsDlg(const tagCOLUMNINFO (&columns)[kColumnCount], QWidget *parent) : QDialog(parent) {
    std::copy(std::begin(columns), std::end(columns), std::begin(m_columns));
    setObjectName(platform::ui::idName(kTemplate));
    // Without the template no controls are built, which is why the button and list lookups are
    // tested for null.
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate)) {
        platform::ui::buildControls(this, *layout);
        setWindowTitle(platform::ui::toQString(layout->caption));
    }
    if (auto *insert = platform::ui::control<QPushButton>(this, IDC_INSERT))
        connect(insert, &QPushButton::clicked, this, [this] { OnInsert(); });
    if (auto *hide = platform::ui::control<QPushButton>(this, IDC_HIDE))
        connect(hide, &QPushButton::clicked, this, [this] { OnHide(); });
    if (QListWidget *hidden = HiddenList())
        connect(hidden, &QListWidget::itemDoubleClicked, this, [this] { OnInsert(); });
    if (QListWidget *shown = ShownList())
        connect(shown, &QListWidget::itemDoubleClicked, this, [this] { OnHide(); });
    // The up arrow moves the selected column toward the front.
    platform::ui::onSpinStep(this, IDC_UPDOWN, [this](int direction) { OnMove(direction > 0); });
}

QListWidget *CEditColumnsDlg::ShownList() const {
    return platform::ui::control<QListWidget>(this, IDC_SHOWN);
}

QListWidget *CEditColumnsDlg::HiddenList() const {
    return platform::ui::control<QListWidget>(this, IDC_HIDDEN);
}

int CEditColumnsDlg::DoModal() {
    RefillLists();
    // Any result but Accepted, closing the window included, counts as cancel.
    return exec() == QDialog::Accepted ? platform::ui::IDOK : platform::ui::IDCANCEL;
}

void CEditColumnsDlg::RefillLists(std::optional<size_t> selectShown) {
    QListWidget *shown = ShownList();
    QListWidget *hidden = HiddenList();
    if (!shown || !hidden)
        return;
    // Both lists are built from the same positions in entry order, so a row number in a list is
    // also the index into its entries.
    const ColumnPositions positions = PositionsOf(m_columns);
    shown->clear();
    hidden->clear();
    for (size_t entry : ShownEntries(positions))
        shown->addItem(titleOf(m_columns[entry]));
    for (size_t entry : HiddenEntries(positions))
        hidden->addItem(titleOf(m_columns[entry]));
    // An index at or past the end is ignored.
    if (selectShown && *selectShown < static_cast<size_t>(shown->count()))
        shown->setCurrentRow(static_cast<int>(*selectShown));
}

std::optional<size_t> CEditColumnsDlg::selectedShown() const {
    QListWidget *shown = ShownList();
    // A list can keep a current row that is not selected, so both are tested; only a selected item
    // counts.
    if (!shown || shown->currentRow() < 0 || !shown->currentItem() || !shown->currentItem()->isSelected())
        return std::nullopt;
    return static_cast<size_t>(shown->currentRow());
}

void CEditColumnsDlg::apply(const ColumnPositions &positions, std::optional<size_t> selectShown) {
    // The positions must be stored first, since RefillLists reads them back from m_columns.
    SetPositions(m_columns, positions);
    RefillLists(selectShown);
}

void CEditColumnsDlg::OnInsert() {
    QListWidget *hidden = HiddenList();
    if (!hidden || hidden->currentRow() < 0 || !hidden->currentItem()->isSelected())
        return;
    ColumnPositions positions = PositionsOf(m_columns);
    // The change is made on a local copy, so when InsertColumn refuses, m_columns and the lists
    // stay as they were.
    if (InsertColumn(positions, static_cast<size_t>(hidden->currentRow()), selectedShown()))
        apply(positions);
}

void CEditColumnsDlg::OnHide() {
    const std::optional<size_t> selected = selectedShown();
    ColumnPositions positions = PositionsOf(m_columns);
    if (selected && HideColumn(positions, *selected))
        apply(positions);
}

void CEditColumnsDlg::OnMove(bool towardFront) {
    const std::optional<size_t> selected = selectedShown();
    ColumnPositions positions = PositionsOf(m_columns);
    if (!selected)
        return;
    // MoveColumn returns the column's new index, which is selected again after the refill, so
    // repeated steps carry the same column on.
    if (const std::optional<size_t> moved = MoveColumn(positions, *selected, towardFront))
        apply(positions, moved);
}
