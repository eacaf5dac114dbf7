// The indicator parameter dialog: a tree of the eleven indicators that have a page, and the page of
// the selected one beside it, editing the chart profile's indicator objects. A page that refuses its
// values keeps its indicator selected; OK stores the page and writes the profile file.
#pragma once

#include <QDialog>
#include <memory>

class CParamDlg;
class CTechniqueParamSet;
class QTreeWidget;
class QTreeWidgetItem;

class CSetParamDlg : public QDialog {
public:
    explicit CSetParamDlg(QWidget *parent = nullptr);
    ~CSetParamDlg() override;

    // The indicator to select first; the chart sets it to the clicked pane's indicator.
    int m_selectTechniqueId = 0;

    int OnInitDialog();
    // Runs the dialog modally: IDOK (1) or IDCANCEL (2).
    int DoModal();

    CParamDlg *CurrentPage() const { return m_page.get(); }
    QTreeWidget *Tree() const { return m_tree; }

    // 1 vetoes the move: the page refused its values.
    int OnSelChanging();
    int OnSelChanged();
    void OnAllDefaults();
    void accept() override;

private:
    void OnCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void ClosePage();

    CTechniqueParamSet &m_set;
    QTreeWidget *m_tree = nullptr;
    std::unique_ptr<CParamDlg> m_page;
    bool m_restoringSelection = false;
};
