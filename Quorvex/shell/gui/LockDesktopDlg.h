// The lock dialog (template 153): holds the desktop until the login password is typed. Escape and
// the close box do nothing; OK with the right password (as the lock's hash says) ends it, a wrong
// one is not announced. The typed text is wiped after every try. A log-out while locked ends it
// from outside (End), and the login dialog asks for the password again.
#pragma once

#include <QDialog>
#include <cstdint>

class CLockPassword;
class QCloseEvent;

class CLockDesktopDlg : public QDialog {
public:
    enum : uint32_t { IDC_PASSWORD = 1101 };
    static constexpr uint32_t kTemplate = 153;

    CLockDesktopDlg(const CLockPassword &check, QWidget *parent = nullptr);

    // OK: the typed password against the check; closes with OK only when it matches.
    void accept() override;
    // Escape: nothing.
    void reject() override {}
    // Ends the lock without unlocking (a log-out).
    void End();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const CLockPassword &m_check;
};
