// The rename box of a market price list (template 165): one name, at most the 19 characters the
// list keeps.
#pragma once

#include <QDialog>
#include <QString>

class CRenamePriceListDlg : public QDialog {
public:
    explicit CRenamePriceListDlg(QWidget *parent = nullptr);

    // IDOK or IDCANCEL; after IDOK the caller reads m_name.
    int DoModal();
    void OnOK();

    QString m_name;
};
