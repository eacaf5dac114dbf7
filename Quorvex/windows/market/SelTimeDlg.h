// The price depth window's interval dialog (template 187): the look-back of its buy and sell
// shares, 1, 2 or 5 minutes.
#pragma once

#include <QDialog>
#include <cstdint>

class CSelTimeDlg : public QDialog {
public:
    enum : uint32_t { IDC_ONE_MINUTE = 1102, IDC_TWO_MINUTES = 1103, IDC_FIVE_MINUTES = 1104 };

    explicit CSelTimeDlg(QWidget *parent = nullptr);

    // All three buttons cleared, then the one of m_seconds / 60 (1, 2 or 5) selected.
    int OnInitDialog();
    // IDOK or IDCANCEL; after IDOK the caller reads m_seconds.
    int DoModal();

    int32_t m_seconds = 60;
};
