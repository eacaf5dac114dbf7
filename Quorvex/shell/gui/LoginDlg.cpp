// The login dialog and its worker.
#include "Quorvex/shell/gui/LoginDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "Quorvex/shell/desktop/AddressFile.h"
#include "platform/core/DebugTrace.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/SecretEdit.h"

namespace {

// Shows a modal login window, runs the login sequence on a worker thread and saves the address,
// user name and profile once it succeeds. The members hold the state and the controls are a view
// of it: PushToControls writes them out, PullFromControls reads them back. OnLogin copies the
// fields into the worker, whose result returns to the GUI thread through sendToGui and OnCommand;
// success leads to OnLoginSuccess and a queued accept. The m_workerRunning flag ties the parts
// together: while it is set, the window refuses to close and a second login is ignored.
constexpr uint32_t kTemplate = 130;
constexpr uint32_t kNoticeString = 642;
constexpr size_t kProgressWidth = 1024; // characters with the terminator
constexpr int kAddressLimit = 99;
constexpr int kUserLimit = 19;
constexpr int kPasswordLimit = 19;

// The dialog's window: it refuses to close while the login worker runs.
class LoginWindow : public QDialog {
public:
    LoginWindow(QWidget *parent, const std::atomic<bool> &busy) : QDialog(parent), m_busy(busy) {}
    void reject() override {
        if (!m_busy.load())
            QDialog::reject();
    }
    void accept() override {
        if (!m_busy.load())
            QDialog::accept();
    }

protected:
    void closeEvent(QCloseEvent *event) override {
        if (m_busy.load())
            event->ignore();
        else
            QDialog::closeEvent(event);
    }

private:
    // Refers to the owner's m_workerRunning, so the CLoginDlg must outlive the window; DoModal
    // deletes the window before it returns.
    const std::atomic<bool> &m_busy;
};

QString qs(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string u16(const QString &text) {
    return text.toStdU16String();
}

template <class T> T *ctl(QWidget *window, uint32_t id) {
    return platform::ui::control<T>(window, id);
}

} // namespace

CLoginDlg::CLoginDlg() = default;

CLoginDlg::~CLoginDlg() {
    // Comes first, since the worker uses this object's members and destroying a std::thread that
    // is still joinable ends the program.
    JoinWorker();
    m_password.clear();
    m_reloginPassword.clear();
}

const char16_t *CLoginDlg::DefaultAddress() {
    return u"127.0.0.1";
}

void CLoginDlg::JoinWorker() {
    if (m_worker.joinable())
        m_worker.join();
}

int CLoginDlg::DoModal(QWidget *parent) {
    if (IsOpen()) {
        m_window->raise();
        m_window->activateWindow();
        return 0;
    }
    const QxResDialog *layout = platform::ui::resources().dialog(kTemplate);
    if (!layout)
        return 2;
    auto *window = new LoginWindow(parent, m_workerRunning);
    platform::ui::buildControls(window, *layout);
    // Set before OnInitDialog, which finds the controls through m_window.
    m_window = window;
    OnInitDialog();
    platform::ui::centreOn(*window, parent);
    if (m_services.progress)
        m_services.progress->SetLoginDialog(this, window);
    const int result = window->exec() == QDialog::Accepted ? 1 : 2;
    if (m_services.progress)
        m_services.progress->SetLoginDialog(nullptr, nullptr);
    // The last chance to read the controls: the address, user name and relogin box must survive
    // the window.
    PullFromControls();
    if (result == 1)
        m_password.clear(); // a later log-out opens the dialog with an empty password
    // The status bar is a child of the window and dies with it; a null pointer makes
    // OnProgressText skip it.
    m_statusBar = nullptr;
    delete window;
    JoinWorker();
    return result;
}

void CLoginDlg::CancelModal() {
    if (IsOpen() && !m_workerRunning.load())
        m_window->reject();
}

// Address and user name start afresh from the default or the saved file at each opening, while
// m_password is left alone, so a password given through SetPassword beforehand reaches the field
// in PushToControls.
void CLoginDlg::OnInitDialog() {
    QDialog *w = m_window.data();
    m_address = DefaultAddress();
    m_userName.clear();
    if (auto *notice = ctl<QPlainTextEdit>(w, IDC_NOTICE)) {
        const char16_t *text = platform::ui::resources().string(kNoticeString);
        notice->setPlainText(text ? qs(text) : QString());
    }
    std::u16string address, user;
    if (LoadAddressData(address, user)) {
        m_address = address;
        m_userName = user;
    }
    if (auto *edit = ctl<QLineEdit>(w, IDC_ADDRESS))
        edit->setMaxLength(kAddressLimit);
    if (auto *edit = ctl<QLineEdit>(w, IDC_USER)) {
        edit->setMaxLength(kUserLimit);
        // The user name is upper-case, as the broker keeps it.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
            // setText moves the cursor to the end, so its place is put back. textEdited comes from
            // the user's edits alone, so this setText does not call the handler again.
            const int cursor = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(cursor);
        });
    }
    if (auto *edit = ctl<QLineEdit>(w, IDC_PASSWORD))
        edit->setMaxLength(kPasswordLimit);
    PushToControls();

    std::u16string lastName;
    m_profiles.clear();
    // The first call passes no vector; its result decides whether a second one fills m_profiles.
    if (LoadLoginProfiles(&lastName, nullptr) > 0)
        LoadLoginProfiles(&lastName, &m_profiles);
    if (auto *combo = ctl<QComboBox>(w, IDC_PROFILE)) {
        int selected = -1;
        for (size_t i = 0; i < m_profiles.size(); ++i) {
            const std::u16string_view name = platform::fieldView(m_profiles[i].ProfileName);
            combo->addItem(qs(name));
            if (name == lastName)
                selected = static_cast<int>(i);
        }
        // When no profile has the last used name, a blank entry is added and selected, so the box
        // does not show a profile nobody chose. With three profiles it gets index 3, which
        // OnProfileChosen ignores as out of range.
        if (!m_profiles.empty() && selected < 0) {
            combo->addItem(QString());
            selected = combo->count() - 1;
        }
        if (selected >= 0)
            combo->setCurrentIndex(selected);
        // activated is emitted for a user's choice and not for setCurrentIndex, so the selection
        // made above does not overwrite the loaded address and user name.
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), w, [this](int i) { OnProfileChosen(i); });
    }

    m_statusBar = new QStatusBar(w);
    m_statusBar->setObjectName(platform::ui::idName(IDC_STATUSBAR));
    m_statusBar->setSizeGripEnabled(false);
    const int barHeight = m_statusBar->sizeHint().height();
    // The window grows by the bar's height before its size is fixed, so the bar sits below the
    // template's controls instead of covering them.
    w->resize(w->width(), w->height() + barHeight);
    w->setFixedSize(w->size());
    m_statusBar->setGeometry(0, w->height() - barHeight, w->width(), barHeight);
    m_statusBar->showMessage(QString());

    const auto connectButton = [&](uint32_t id, std::function<void()> run) {
        if (auto *button = ctl<QPushButton>(w, id))
            QObject::connect(button, &QPushButton::clicked, w, std::move(run));
    };
    connectButton(IDC_LOGIN, [this] { OnLogin(); });
    connectButton(IDC_FAQ, [this] {
        if (m_services.openFaq)
            m_services.openFaq();
    });
    const std::pair<uint32_t, uint32_t> languages[] = {
        {IDC_ENGLISH, 32773}, {IDC_TRADITIONAL, 32807}, {IDC_SIMPLIFIED, 32808}};
    for (const auto &[button, command] : languages)
        connectButton(button, [this, command = command] {
            if (!m_workerRunning.load() && m_services.postFrameCommand)
                m_services.postFrameCommand(command);
        });

    // A zero timer runs from the event loop, so the login starts inside exec, after DoModal has
    // registered the window for progress texts.
    if (m_autoLogin)
        QTimer::singleShot(0, w, [this] { OnLogin(); });
    if (auto *edit = ctl<QLineEdit>(w, IDC_PASSWORD))
        edit->setFocus();
}

void CLoginDlg::OnProfileChosen(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_profiles.size())
        return;
    // Pulled first, so the password and the relogin box already set in the window survive the
    // PushToControls below; the profile then replaces address and user name.
    PullFromControls();
    const tagLOGINPROFILE &profile = m_profiles[static_cast<size_t>(index)];
    m_address = platform::fieldView(profile.Address);
    m_userName = platform::fieldView(profile.UserName);
    if (auto *combo = ctl<QComboBox>(m_window.data(), IDC_PROFILE))
        combo->setEditText(qs(platform::fieldView(profile.ProfileName)));
    PushToControls();
}

void CLoginDlg::PushToControls() {
    QDialog *w = m_window.data();
    if (!w)
        return;
    if (auto *edit = ctl<QLineEdit>(w, IDC_ADDRESS))
        edit->setText(qs(m_address));
    if (auto *edit = ctl<QLineEdit>(w, IDC_USER))
        edit->setText(qs(m_userName));
    platform::ui::setSecret(ctl<QLineEdit>(w, IDC_PASSWORD), m_password);
    if (auto *box = ctl<QCheckBox>(w, IDC_AUTORELOGIN))
        box->setChecked(m_autoReloginBox != 0);
}

void CLoginDlg::PullFromControls() {
    QDialog *w = m_window.data();
    if (!w)
        return;
    if (auto *edit = ctl<QLineEdit>(w, IDC_ADDRESS))
        m_address = u16(edit->text().trimmed());
    // Upper-cased again here, because text set by PushToControls does not emit textEdited and so
    // skips the handler that does it while typing.
    if (auto *edit = ctl<QLineEdit>(w, IDC_USER))
        m_userName = u16(edit->text().trimmed().toUpper());
    if (auto *edit = ctl<QLineEdit>(w, IDC_PASSWORD))
        platform::ui::readSecret(edit, m_password);
    if (auto *box = ctl<QCheckBox>(w, IDC_AUTORELOGIN))
        m_autoReloginBox = box->isChecked() ? 1 : 0;
}

void CLoginDlg::SetBusy(bool busy) {
    QDialog *w = m_window.data();
    if (!w)
        return;
    // Everything that could end the dialog or reload the language under the worker.
    for (uint32_t id :
         {uint32_t{IDC_LOGIN}, uint32_t{2}, uint32_t{IDC_ENGLISH}, uint32_t{IDC_TRADITIONAL}, uint32_t{IDC_SIMPLIFIED}})
        if (auto *button = ctl<QPushButton>(w, id))
            button->setEnabled(!busy);
}

void CLoginDlg::OnLogin() {
    if (m_workerRunning.load() || !m_window || !m_services.loginSequence)
        return;
    PullFromControls();
    // The previous worker may have finished but is still joinable, and assigning a new thread to a
    // joinable std::thread ends the program.
    JoinWorker();
    SetBusy(true);
    // Set before the thread starts; set afterwards, it could overwrite the false of a worker whose
    // result was not delivered.
    m_workerRunning = true;
    // The worker owns its copies; the password copy is wiped when the sequence returns.
    m_worker = std::thread([this, address = m_address, user = m_userName, password = m_password]() mutable {
        const int ok = m_services.loginSequence(address, user, password);
        password.clear();
        const bool delivered = m_services.sendToGui && m_services.sendToGui([this, ok] { OnCommand(CMD_RESULT, ok); });
        // Without delivery no OnCommand runs to clear the flag, and the window would refuse to
        // close.
        if (!delivered)
            m_workerRunning = false;
    });
}

bool CLoginDlg::OnCommand(uint32_t command, intptr_t lParam) {
    if (command == CMD_RESULT) {
        // Cleared before OnLoginSuccess, because LoginWindow::accept refuses while the flag is
        // set. A result other than 1 leaves the dialog open with its buttons enabled for another
        // try.
        m_workerRunning = false;
        SetBusy(false);
        if (lParam == 1)
            OnLoginSuccess();
        return true;
    }
    if (command == CMD_PROGRESS) {
        // For a progress command lParam carries the address of a string, which must stay alive
        // during the call; OnProgressText keeps its own copy.
        const auto *text = reinterpret_cast<const std::u16string *>(lParam);
        if (text)
            OnProgressText(*text);
        return true;
    }
    return false;
}

void CLoginDlg::OnProgressText(const std::u16string &text) {
    // Keeps at most 1023 characters, 1024 less the terminator.
    m_lastProgress = text.substr(0, kProgressWidth - 1);
    if (m_statusBar)
        m_statusBar->showMessage(qs(m_lastProgress));
}

void CLoginDlg::OnLoginSuccess() {
    platform::DebugTrace("Login success");
    // Kept first, so the success handler can give the accepted password to the lock.
    m_reloginPassword = m_password;
    if (m_services.loggedIn)
        m_services.loggedIn(m_address, m_userName);
    // A file that cannot be written (a full disk) keeps its old content and the login stands;
    // the user hears of it unless the dialog logged in by itself (the relogin waits for nobody).
    int error = 0;
    if (!SaveAddressData(m_address, m_userName, &error))
        ReportFailedSave(QString::fromStdString(AddressFilePath().string()), error);
    std::u16string name;
    if (auto *combo = ctl<QComboBox>(m_window.data(), IDC_PROFILE))
        name = u16(combo->currentText().trimmed());
    // With an empty name box no profile is stored, only an empty last name; otherwise the login is
    // saved as a profile under the name in the box.
    const bool saved = name.empty()
                           ? SaveLastProfileName(u"", &error)
                           : SaveLoginProfiles(MakeLoginProfile(name, m_userName, m_address), m_profiles, &error);
    if (!saved)
        ReportFailedSave(QSettings().fileName(), error);
    // Queued, so the dialog ends from the event loop after this handler has returned and not in
    // the middle of the call the worker waits for.
    if (m_window)
        QMetaObject::invokeMethod(m_window.data(), &QDialog::accept, Qt::QueuedConnection);
}

void CLoginDlg::ReportFailedSave(const QString &file, int error) {
    platform::DebugTrace("Login: %s not saved", qPrintable(file));
    // The trace is written in either case; the box needs both a login started by the user and a
    // non-zero error code.
    if (!m_autoLogin && error != 0)
        platform::ui::saveFailedBox(m_window.data(), file, error);
}

void CLoginDlg::SetPassword(std::u16string_view password) {
    // PushToControls does nothing without an open window; the password then waits in m_password
    // for OnInitDialog.
    m_password.assign(password);
    PushToControls();
}

void CLoginDlg::ClearPassword() {
    m_password.clear();
    PushToControls();
}

void CLoginDlg::SetReloginPassword(std::u16string_view password) {
    m_reloginPassword.assign(password);
}

void CLoginDlg::ForgetReloginPassword() {
    m_reloginPassword.clear();
}
