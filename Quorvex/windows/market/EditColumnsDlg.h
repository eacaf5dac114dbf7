// The column editor of the market price window (template 145): the shown columns in their order
// and the hidden ones, moved between the two lists and along the shown one. It edits its own copy
// of the column entries; the caller takes m_columns after OK.
#pragma once

#include <QDialog>
#include <optional>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/windows/market/MarketPriceColumns.h"

class QListWidget;

class CEditColumnsDlg : public QDialog {
public:
    explicit CEditColumnsDlg(const tagCOLUMNINFO (&columns)[kColumnCount], QWidget *parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    // Both lists from m_columns; `selectShown` is the shown item to select afterwards.
    void RefillLists(std::optional<size_t> selectShown = std::nullopt);
    // "<< Insert" (and a double click in "Hidden"), "Hidden>>" (and a double click in "Shown"),
    // the up-down control (toward the front or the back).
    void OnInsert();
    void OnHide();
    void OnMove(bool towardFront);

    QListWidget *ShownList() const;
    QListWidget *HiddenList() const;

    tagCOLUMNINFO m_columns[kColumnCount];

private:
    std::optional<size_t> selectedShown() const;
    void apply(const ColumnPositions &positions, std::optional<size_t> selectShown = std::nullopt);
};
