/*
 * Composes a message and sends it to one user or to each client of a group, optionally as a short
 * message too, and keeps a list of predefined texts. One dialog is reused: Open ends the previous
 * session, takes the new addressee, loads the list and fills the controls, and OnDestroy saves the
 * list and clears the message and options. Fields travel between controls and members through
 * exchange, whose direction matters, while the message length is enforced on each text change.
 * Storage, sending and file choice go through Services.
 */
#include "Quorvex/windows/admin/AdminMessageDlg.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <mutex>

#include "Quorvex/session/RequestBodies.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/TextFormat.h"
#include "Quorvex/windows/admin/MarginCheckViews.h"
#include "Quorvex/windows/admin/MessageFile.h"
#include "platform/core/SystemError.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

using session::requests::kAdminMessageMaxChars;

QString qs(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text));
}

// encodeName gives the bytes the file system uses, so a name with non-ASCII characters reaches the
// path intact; OnSave turns it back with decodeName for its error box.
std::filesystem::path localPath(const QString &name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// The filter names the extension; a name typed without one gets it from the dialog as well as
// from WithMessageFileExtension, so the overwrite question is asked about the file written.
QString askMessageFile(QWidget *parent, bool save) {
    // The result is empty when the user cancels, which OnSave and OnLoad take as nothing to do. In
    // open mode only an existing file can be picked, and ReadOnly keeps the dialog from changing
    // the directory.
    const QString filter = QStringLiteral("QX Files (*.qx)");
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("qx"));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly);
    }
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
}

// The buttons and what each does.
struct ButtonAction {
    uint32_t id;
    void (CAdminMessageDlg::*handler)();
};
// connectControls walks this table, so a new button needs a row here and no connect call of its
// own.
constexpr ButtonAction kButtons[] = {
    {CAdminMessageDlg::IDC_SEND, &CAdminMessageDlg::OnSend},
    {CAdminMessageDlg::IDC_SAVE, &CAdminMessageDlg::OnSave},
    {CAdminMessageDlg::IDC_LOAD, &CAdminMessageDlg::OnLoad},
    {CAdminMessageDlg::IDC_CLEAR, &CAdminMessageDlg::OnClear},
    {CAdminMessageDlg::IDC_ADD, &CAdminMessageDlg::OnAdd},
    {CAdminMessageDlg::IDC_DELETE, &CAdminMessageDlg::OnDelete},
    {CAdminMessageDlg::IDC_INSERT, &CAdminMessageDlg::OnInsert},
    {CAdminMessageDlg::IDC_SENDER, &CAdminMessageDlg::OnSender},
};

} // namespace

// The functions hold plain pointers to the session and the store, so both must outlive the dialog,
// whose destructor may still save the list.
CAdminMessageDlg::Services CAdminMessageDlg::AppServices(CQuorvexApp &app) {
    Services s;
    CTradeSession *session = &app.m_session;
    CTradingDataStore *store = &app.m_store;
    s.sendAdminMessage = [session](std::u16string_view id, std::u16string_view text) {
        return session->SendAdminMessage(id, text);
    };
    s.sendShortMessage = [session](std::u16string_view mobile, std::u16string_view text) {
        return session->SendShortMessage(mobile, text);
    };
    s.clients = [store](const std::u16string &group) {
        std::vector<GroupClient> clients;
        for (const tagADMINUSER &user : AdminUsersOfGroup(*store, group))
            clients.push_back({std::u16string(platform::fieldView(user.userId)),
                               std::u16string(platform::fieldView(user.onlineText))});
        return clients;
    };
    s.ownUserId = [store] {
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        return std::u16string(platform::fieldView(store->ownUserId));
    };
    s.loadMessages = [store] {
        // The lock is taken only after the load, to cover the copy of the list. The dialog then
        // edits its own copy, and the store gets it back through saveMessages.
        store->LoadUserDefinedMessages();
        std::lock_guard<std::recursive_mutex> guard(store->StoreLock());
        return store->userMessages;
    };
    s.saveMessages = [store](const std::vector<std::u16string> &messages) { store->SaveUserDefinedMessages(messages); };
    s.chooseFile = askMessageFile;
    return s;
}

CAdminMessageDlg::CAdminMessageDlg(Services services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(kTemplate));
    setModal(false);
    buildFromTemplate();
}

// Runs while the child controls and the services still exist, as OnDestroy uses both.
CAdminMessageDlg::~CAdminMessageDlg() {
    OnDestroy();
}

// The controls of the current language's template (again after a language switch).
void CAdminMessageDlg::buildFromTemplate() {
    // Connects only when the controls were built anew. Connecting the same ones at each Open would
    // make one click run its handler several times.
    if (platform::ui::rebuildFixedControls(this, kTemplate, m_built))
        connectControls();
}

void CAdminMessageDlg::connectControls() {
    for (const ButtonAction &button : kButtons)
        if (auto *widget = platform::ui::control<QPushButton>(this, button.id))
            connect(widget, &QPushButton::clicked, this, button.handler);
    if (auto *edit = platform::ui::control<QPlainTextEdit>(this, IDC_MESSAGE))
        connect(edit, &QPlainTextEdit::textChanged, this, &CAdminMessageDlg::OnTextChanged);
    // The list changes only through Add and Delete, never by Enter in the combo box's edit.
    if (auto *combo = platform::ui::control<QComboBox>(this, IDC_PREDEFINED))
        combo->setInsertPolicy(QComboBox::NoInsert);
}

// With save true the controls are read into the members, with false the members are written to the
// controls. All five fields move together, so a handler that changes one member reads first;
// otherwise the write would put old values over what was typed.
void CAdminMessageDlg::exchange(bool save) {
    platform::ui::DataExchange dx(this, save);
    dx.text(IDC_USER_NAME, m_userName);
    dx.check(IDC_ALL_USERS, m_allUsers);
    dx.text(IDC_MOBILE, m_mobile);
    dx.text(IDC_MESSAGE, m_messageText);
    dx.check(IDC_SEND_SHORT, m_sendShortMessage);
}

// Ending the earlier session first matters: it saves the list that OnInitDialog loads again below,
// so texts added while the window was open survive a switch to another addressee.
void CAdminMessageDlg::Open(const AdminAddressee &addressee) {
    OnDestroy();
    m_addressee = addressee;
    buildFromTemplate();
    OnInitDialog();
    show();
    raise();
    activateWindow();
}

void CAdminMessageDlg::OnInitDialog() {
    // From here on OnDestroy has a session to end and a loaded list to save.
    m_windowOpen = true;
    m_userName = qs(m_addressee.userId);
    m_mobile = qs(m_addressee.mobile);
    exchange(false);
    m_predefined = m_services.loadMessages ? m_services.loadMessages() : std::vector<std::u16string>{};
    fillPredefined();
    UpdateCounter();
}

// The combo box's rows follow m_predefined one for one, which is why OnDelete can use the current
// row as the list index. Refilling selects the first entry, or none (-1) when the list is empty.
void CAdminMessageDlg::fillPredefined() {
    auto *combo = platform::ui::control<QComboBox>(this, IDC_PREDEFINED);
    if (!combo)
        return;
    combo->clear();
    for (const std::u16string &message : m_predefined)
        combo->addItem(qs(message));
    combo->setCurrentIndex(m_predefined.empty() ? -1 : 0);
}

QString CAdminMessageDlg::editText() const {
    auto *edit = platform::ui::control<QPlainTextEdit>(this, IDC_MESSAGE);
    return edit ? edit->toPlainText() : QString();
}

void CAdminMessageDlg::setEditText(const QString &text) {
    if (auto *edit = platform::ui::control<QPlainTextEdit>(this, IDC_MESSAGE))
        edit->setPlainText(text);
}

QString CAdminMessageDlg::comboText() const {
    auto *combo = platform::ui::control<QComboBox>(this, IDC_PREDEFINED);
    return combo ? combo->currentText() : QString();
}

// The cut comes before the counter, so the counter shows the shortened text. The timer is tied to
// this dialog, so the box is dropped if the dialog is gone by then.
void CAdminMessageDlg::OnTextChanged() {
    if (cutToMessageLength())
        // Told once the edit has settled: a box inside its change notice would run a loop there.
        QTimer::singleShot(0, this, [this] {
            const std::u16string text =
                shelltext::FormatText(LoadResString(IDS_MESSAGE_CUT), {static_cast<int32_t>(kAdminMessageMaxChars)});
            platform::ui::messageBox(this, qs(text));
        });
    UpdateCounter();
}

// A paste or a typed character beyond what the message carries is taken back at once, so the
// counter and the request never see more.
bool CAdminMessageDlg::cutToMessageLength() {
    auto *edit = platform::ui::control<QPlainTextEdit>(this, IDC_MESSAGE);
    if (!edit)
        return false;
    const QString text = edit->toPlainText();
    if (static_cast<size_t>(text.size()) <= kAdminMessageMaxChars)
        return false;
    // setPlainText would raise textChanged again and re-enter OnTextChanged; the blocker prevents
    // that, and the caller updates the counter itself. The new text also puts the cursor at the
    // start, so it is moved to the end for typing to go on.
    const QSignalBlocker quiet(edit);
    edit->setPlainText(text.left(static_cast<qsizetype>(kAdminMessageMaxChars)));
    edit->moveCursor(QTextCursor::End);
    return true;
}

// m_wideCount is more than a display value: sendShortMessages uses it to decide whether the text
// fits, so it must match the edit whenever a send starts.
void CAdminMessageDlg::UpdateCounter() {
    const std::u16string text = editText().toStdU16String();
    m_wideCount = ::WideCharCount(text);
    if (auto *counter = platform::ui::control<QLabel>(this, IDC_COUNTER))
        counter->setText(qs(MessageCounterText(text.size(), m_wideCount)));
}

std::vector<CAdminMessageDlg::GroupClient> CAdminMessageDlg::groupClients() const {
    return m_services.clients ? m_services.clients(m_addressee.group) : std::vector<GroupClient>{};
}

// Any failed admin message keeps the window open with the text in place, and no short message is
// tried. A failed short message is reported but does not hold the window open. An empty group
// sends nothing and fails nothing, so the window closes without the confirmation.
void CAdminMessageDlg::OnSend() {
    exchange(true);
    const std::u16string text = m_messageText.toStdU16String();
    if (IsBlankMessage(text)) {
        platform::ui::messageBoxById(this, IDS_MESSAGE_EMPTY);
        return;
    }
    const SendCount count = sendAdminMessages(text);
    if (count.failed) {
        platform::ui::messageBoxById(this, IDS_MESSAGE_NOT_SENT, platform::ui::MB_OK | platform::ui::MB_ICONERROR);
        return;
    }
    if (m_sendShortMessage && !sendShortMessages())
        platform::ui::messageBoxById(this, IDS_SHORT_MESSAGE_NOT_SENT);
    if (count.sent > 0)
        platform::ui::messageBoxById(this, IDS_MESSAGE_SENT);
    done(QDialog::Accepted);
}

// A failure does not stop the loop: with three clients and the second refused, the result is sent
// 2 and failed true. A missing service counts as a failure for each addressee.
CAdminMessageDlg::SendCount CAdminMessageDlg::sendAdminMessages(const std::u16string &text) {
    SendCount count;
    const auto send = [&](std::u16string_view userId) {
        if (m_services.sendAdminMessage && m_services.sendAdminMessage(userId, text))
            ++count.sent;
        else
            count.failed = true;
    };
    if (m_allUsers)
        for (const GroupClient &client : groupClients())
            send(client.userId);
    else
        send(m_userName.toStdU16String());
    return count;
}

bool CAdminMessageDlg::sendShortMessages() {
    exchange(true);
    const std::u16string text = m_messageText.toStdU16String();
    // A text that does not fit gets its own box here, and the false result then brings the
    // caller's general one.
    if (!ShortMessageFits(text.size(), m_wideCount)) {
        platform::ui::messageBoxById(this, IDS_SHORT_MESSAGE_TOO_LONG);
        return false;
    }
    if (!m_services.sendShortMessage)
        return false;
    bool sent = true;
    // The call stands before "&& sent" on purpose: the other way round, the first failure would
    // skip the remaining clients. The result is true only if each send worked, and also for a
    // group without clients.
    if (m_allUsers)
        for (const GroupClient &client : groupClients())
            sent = m_services.sendShortMessage(client.mobile, text) != 0 && sent;
    else
        sent = m_services.sendShortMessage(m_mobile.toStdU16String(), text) != 0;
    return sent;
}

// The chosen text replaces the whole message instead of going in at the cursor; an empty choice
// leaves the message alone.
void CAdminMessageDlg::OnInsert() {
    const QString text = comboText();
    if (!text.isEmpty())
        setEditText(text);
    UpdateCounter();
}

// Takes the text showing in the combo box, so a typed text can be added as well as a listed one.
// The store gets the changed list only when OnDestroy runs.
void CAdminMessageDlg::OnAdd() {
    const QString text = comboText();
    if (text.isEmpty())
        return;
    AddPredefinedMessage(m_predefined, text.toStdU16String());
    fillPredefined();
    UpdateCounter();
}

void CAdminMessageDlg::OnDelete() {
    auto *combo = platform::ui::control<QComboBox>(this, IDC_PREDEFINED);
    // The combo box is refilled only if an entry was really removed, so otherwise the selection
    // stays.
    if (combo && DeletePredefinedMessage(m_predefined, combo->currentIndex()))
        fillPredefined();
    UpdateCounter();
}

// Reads all fields before changing the message, because the write back covers the user name, the
// mobile number and the options too.
void CAdminMessageDlg::OnSender() {
    exchange(true);
    const std::u16string own = m_services.ownUserId ? m_services.ownUserId() : std::u16string();
    m_messageText = qs(SenderPrefixedText(own, m_messageText.toStdU16String()));
    exchange(false);
    UpdateCounter();
}

void CAdminMessageDlg::OnClear() {
    setEditText(QString());
    UpdateCounter();
}

// A successful save says nothing. A failure shows the path as written, extension included, with
// the system's reason on the next line.
void CAdminMessageDlg::OnSave() {
    const QString chosen = m_services.chooseFile ? m_services.chooseFile(this, true) : QString();
    if (chosen.isEmpty())
        return;
    const std::filesystem::path file = WithMessageFileExtension(localPath(chosen));
    int error = 0;
    if (SaveMessageFile(file, editText().toStdU16String(), error))
        return;
    const QString reason = QString::fromStdString(platform::systemErrorText(error));
    platform::ui::messageBox(this, QFile::decodeName(file.c_str()) + QStringLiteral("\n") + reason,
                             platform::ui::MB_OK | platform::ui::MB_ICONERROR);
}

// A cancelled choice or an unreadable file leaves the message as it was. A loaded text longer than
// the limit is cut through the edit's change notice, as a paste is.
void CAdminMessageDlg::OnLoad() {
    const QString chosen = m_services.chooseFile ? m_services.chooseFile(this, false) : QString();
    std::u16string text;
    if (chosen.isEmpty() || !LoadMessageFile(localPath(chosen), text))
        return;
    setEditText(qs(text));
    UpdateCounter();
}

// Ends a session at most once, so Open, done and the destructor can all call it. The test also
// protects the stored list: before the first Open m_predefined is empty, and saving it then would
// replace the user's texts with nothing.
void CAdminMessageDlg::OnDestroy() {
    if (!m_windowOpen)
        return;
    m_windowOpen = false;
    if (m_services.saveMessages)
        m_services.saveMessages(m_predefined);
    m_sendShortMessage = 0;
    m_allUsers = 0;
    m_messageText.clear();
    // Writes the cleared message and options to the controls, so the next opening does not start
    // with the old ones.
    exchange(false);
    hide();
}

// Cancelling or closing ends the session at once. After an accepted send the window is only
// hidden; its list is saved and its fields cleared by the next Open or the destructor.
void CAdminMessageDlg::done(int result) {
    QDialog::done(result);
    if (result != QDialog::Accepted)
        OnDestroy();
}

// Finds the dialog by object name among the main frame's direct children, or creates it there,
// with the frame as its owner. The caller must still call Open, as a new dialog is not shown.
// Without a main frame the result is null.
CAdminMessageDlg *AdminMessageDialog(CQuorvexApp &app) {
    QWidget *frame = app.MainFrame();
    if (!frame)
        return nullptr;
    auto *found =
        frame->findChild<QDialog *>(platform::ui::idName(CAdminMessageDlg::kTemplate), Qt::FindDirectChildrenOnly);
    // The name alone does not prove the type, so the cast checks it; it also turns a search
    // without a result into null, which leads to the creation below.
    if (auto *dialog = dynamic_cast<CAdminMessageDlg *>(found))
        return dialog;
    return new CAdminMessageDlg(CAdminMessageDlg::AppServices(app), frame);
}
