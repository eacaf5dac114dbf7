// The password-change dialog and its worker.
#include "Quorvex/shell/gui/ChangePasswordDlg.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "Quorvex/shell/core/DialogChecks.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/SecretEdit.h"

namespace {

// Checks the three password fields, then runs the change request on a worker thread. The worker
// hands its outcome to sendToGui as a command, and OnCommand enables the buttons again, tells the
// user and, on success, closes the dialog. Both sides share m_workerRunning: while it is set, a
// further OK, a cancel and a close are refused. The worker uses the dialog's members, so it has to
// be joined before they are destroyed.
constexpr const char16_t *kHelpPage = u"Change Password.htm";
constexpr uint32_t kEdits[] = {CChangePasswordDlg::IDC_OLD, CChangePasswordDlg::IDC_NEW,
                               CChangePasswordDlg::IDC_CONFIRM};

} // namespace

CChangePasswordDlg::CChangePasswordDlg(Services services, QWidget *parent)
    : CHelpCaptionDialog(kHelpPage, services.openHelpPage, parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    setFixedSize(size());
    for (uint32_t id : kEdits)
        if (auto *edit = platform::ui::control<QLineEdit>(this, id))
            edit->setMaxLength(kPasswordMaxChars);
    AddHelpButton();
}

CChangePasswordDlg::~CChangePasswordDlg() {
    // Joining comes first, as the worker still uses m_services and the destruction of a joinable
    // std::thread would end the program.
    JoinWorker();
    WipeTexts();
}

void CChangePasswordDlg::JoinWorker() {
    if (m_worker.joinable())
        m_worker.join();
}

void CChangePasswordDlg::WipeTexts() {
    m_old.clear();
    m_new.clear();
    m_confirm.clear();
}

void CChangePasswordDlg::PullFromControls() {
    // The order has to match kEdits, because the loop pairs fields and texts by position.
    platform::SecretText *texts[] = {&m_old, &m_new, &m_confirm};
    for (size_t i = 0; i < std::size(kEdits); ++i)
        platform::ui::readSecret(platform::ui::control<QLineEdit>(this, kEdits[i]), *texts[i]);
}

void CChangePasswordDlg::SetBusy(bool busy) {
    for (uint32_t id : {uint32_t{platform::ui::IDOK}, uint32_t{platform::ui::IDCANCEL}})
        if (auto *button = platform::ui::control<QPushButton>(this, id))
            button->setEnabled(!busy);
}

void CChangePasswordDlg::accept() {
    if (m_workerRunning.load() || !m_services.changePassword)
        return;
    PullFromControls();
    // Zero means that the checks passed; any other result is the id of the message to show.
    if (const uint32_t failed = FirstFailedPasswordCheck(m_old, m_new, m_confirm)) {
        platform::ui::messageBoxById(this, failed, platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
        return;
    }
    // A finished thread stays joinable until it is joined, and assigning a new one over it would
    // end the program. The flag is clear at this point, so the wait covers at most the tail of the
    // previous worker.
    JoinWorker();
    SetBusy(true);
    // Set before the thread starts; otherwise a quick worker could clear the flag first and leave
    // it set for good.
    m_workerRunning = true;
    // The worker owns its copies and wipes them once the request has returned.
    m_worker = std::thread([this, oldPassword = m_old, newPassword = m_new]() mutable {
        const int ok = m_services.changePassword(oldPassword, newPassword);
        oldPassword.clear();
        newPassword.clear();
        const uint32_t command = ok == 1 ? CMD_SUCCESS : CMD_FAILURE;
        const bool delivered = m_services.sendToGui && m_services.sendToGui([this, command] { OnCommand(command); });
        // OnCommand will not run in this case, so the worker clears the flag itself; otherwise the
        // dialog would refuse to close.
        if (!delivered)
            m_workerRunning = false;
    });
}

bool CChangePasswordDlg::OnCommand(uint32_t command) {
    if (command != CMD_SUCCESS && command != CMD_FAILURE)
        return false;
    m_workerRunning = false;
    SetBusy(false);
    if (command == CMD_FAILURE) {
        platform::ui::messageBoxById(this, IDS_PASSWORD_NOT_CHANGED,
                                     platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
        return true;
    }
    if (m_services.passwordChanged)
        m_services.passwordChanged(m_new);
    platform::ui::messageBoxById(this, IDS_PASSWORD_CHANGED, platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
    // Queued, so the dialog closes only after this call has returned; reject lets it through
    // because the flag is already clear.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    return true;
}

void CChangePasswordDlg::reject() {
    if (!m_workerRunning.load())
        QDialog::reject();
}

void CChangePasswordDlg::closeEvent(QCloseEvent *event) {
    if (m_workerRunning.load())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
