// The lock dialog.
#include "Quorvex/shell/gui/LockDesktopDlg.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <algorithm>
#include <string>

#include "Quorvex/shell/core/DialogChecks.h"
#include "Quorvex/shell/core/LockPassword.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/SecretEdit.h"

// Builds a window from the dialog template that stays up until a typed password matches or End is
// called. Each accept moves the text into a SecretText, empties the field and asks the
// CLockPassword, which must outlive the dialog. Without a password field nothing is checked and
// the dialog stays.
CLockDesktopDlg::CLockDesktopDlg(const CLockPassword &check, QWidget *parent) : QDialog(parent), m_check(check) {
    setObjectName(platform::ui::idName(kTemplate));
    // No close box: only the password ends the lock.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    setFixedSize(size());
    if (auto *edit = platform::ui::control<QLineEdit>(this, IDC_PASSWORD)) {
        edit->setMaxLength(kPasswordMaxChars);
        edit->setFocus();
    }
}

void CLockDesktopDlg::accept() {
    auto *edit = platform::ui::control<QLineEdit>(this, IDC_PASSWORD);
    if (edit == nullptr)
        return;
    platform::SecretText typed;
    platform::ui::readSecret(edit, typed);
    platform::ui::clearSecret(edit);
    if (m_check.Matches(typed))
        QDialog::accept();
}

void CLockDesktopDlg::End() {
    // Calls done() directly, because reject() is overridden to do nothing and accept() would ask
    // for the password.
    done(QDialog::Rejected);
}

void CLockDesktopDlg::closeEvent(QCloseEvent *event) {
    event->ignore();
}
