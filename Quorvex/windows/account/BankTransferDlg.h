// The bank transfer dialog: direction, bank, the fund and bank passwords (with the on-screen
// keyboard for whichever had the focus last) and the amount. OK sends the transfer without
// waiting; the result comes later as a cast. The passwords are wiped once sent and when the
// dialog goes.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "Quorvex/session/StoreWire.h"

class CQuorvexApp;
class QLineEdit;

class CBankTransferDlg : public QDialog {
public:
    struct Services {
        std::vector<tagUSERBANK> banks;
        // The request (bank code, fund password, bank password, amount); non-zero when sent.
        std::function<int(std::u16string_view, std::u16string_view, std::u16string_view, double)> transfer;
        // Runs the on-screen keyboard for a field (modal).
        std::function<void(QLineEdit *target, QWidget *parent)> openKeyboard;
    };
    static Services AppServices(CQuorvexApp &app);

    explicit CBankTransferDlg(Services services, QWidget *parent = nullptr);
    ~CBankTransferDlg() override;

    void accept() override;
    void done(int result) override;
    // The keyboard button: the field that had the focus last.
    void OnKeyboard();
    // 1 when the fund-password field had the focus last, 0 for the bank-password field.
    int Target() const { return m_target; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit(uint32_t id) const;
    void wipeFields();

    Services m_services;
    int m_target = 1;
};
