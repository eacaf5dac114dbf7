// The relogin count-down (template 180): counts the general settings' seconds down once a
// tick and ends with OK at 0, unless the user presses OK or Cancel first.
#pragma once

#include <QDialog>
#include <QTimer>
#include <cstdint>

class CReloginCountDlg : public QDialog {
public:
    // `tickMs` is one second in the program; tests shorten it.
    CReloginCountDlg(int32_t seconds, QWidget *parent = nullptr, int tickMs = 1000);

    int32_t Count() const { return m_count; }
    QString Text() const { return m_text; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnTimer();
    void PushText();

    QString m_text;
    int32_t m_count;
    QTimer m_timer;
};
