// The settlement statement dialog and its query worker.
#include "Quorvex/shell/gui/StatementDlg.h"

#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <mutex>

#include "Quorvex/session/StatementText.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/Utf16.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

constexpr int kFontPoints = 8;
constexpr char kCentreHostKey[] = "Links/StatementCentreHost";

QString qs(std::u16string_view text) {
    // The length is passed explicitly, so the view needs no terminating null.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The edit control shows lines; the text keeps its CR LF line ends for saving.
void showText(QWidget *window, const std::u16string &text) {
    if (auto *edit = platform::ui::control<QPlainTextEdit>(window, CStatementDlg::IDC_TEXT))
        edit->setPlainText(qs(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

template <class T> T *ctl(const QWidget *window, uint32_t id) {
    return platform::ui::control<T>(window, id);
}

// The statement's fixed-pitch face at 8 points of the screen's vertical resolution.
QFont statementFont(const QWidget &window) {
    QFont font(QStringLiteral("Lucida Console"));
    font.setStyleHint(QFont::TypeWriter);
    // Adding 36, half of 72, rounds to the nearest pixel: at 96 dpi, 8 points are 768 / 72 =
    // 10.67, and (768 + 36) / 72 gives 11 where plain integer division would give 10.
    font.setPixelSize((kFontPoints * window.logicalDpiY() + 36) / 72);
    font.setWeight(QFont::Normal);
    return font;
}

// Returns an empty path when the user cancels, which `OnSave` takes as nothing to do. A name typed
// without an extension gets "txt".
QString askSaveFile(QWidget *parent) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters({QStringLiteral("TXT Files(*.txt)"), QStringLiteral("All Files(*.*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

uint32_t StatementDateNumber(const QDate &date) {
    // A negative year is refused because it would wrap in the unsigned arithmetic. 5 March 2024
    // becomes 20240000 + 300 + 5 = 20240305.
    if (!date.isValid() || date.year() < 0)
        return 0;
    return uint32_t(date.year()) * 10000 + uint32_t(date.month()) * 100 + uint32_t(date.day());
}

QUrl StatementCentrePage(const QString &host) {
    if (host.trimmed().isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // Only a bare host name is accepted: a value with a path or a port, such as "host:8080",
    // leaves the host empty, and the function then returns an empty URL.
    url.setHost(host.trimmed(), QUrl::StrictMode);
    url.setPath(QStringLiteral("/autoLogin.do"));
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

CStatementDlg::CStatementDlg(QWidget *parent, Services services) : QDialog(parent), m_services(std::move(services)) {
    setObjectName(platform::ui::idName(IDD));
    if (const QxResDialog *layout = platform::ui::resources().dialog(IDD))
        platform::ui::buildControls(this, *layout);
    setFixedSize(size());
    // Button 2 is the query here, not the cancel the builder makes of it.
    if (auto *query = ctl<QPushButton>(this, IDC_QUERY)) {
        // Left connected, `reject` would also run on the click and, in query mode, could close the
        // dialog instead of just querying.
        QObject::disconnect(query, &QPushButton::clicked, this, &QDialog::reject);
        connect(query, &QPushButton::clicked, this, [this] { OnQuery(); });
    }
    if (auto *save = ctl<QPushButton>(this, IDC_SAVE))
        connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    if (auto *centre = ctl<QPushButton>(this, IDC_CENTRE))
        connect(centre, &QPushButton::clicked, this, [this] { OnOpenCentrePage(); });
}

// The worker uses `m_services` and `m_querying`, so it must end before the members go; destroying
// a joinable std::thread would also terminate the program.
CStatementDlg::~CStatementDlg() {
    JoinWorker();
}

void CStatementDlg::JoinWorker() {
    if (m_worker.joinable())
        m_worker.join();
}

// The set-up runs here and not in the constructor because it depends on `queryMode`, which the
// caller sets in between.
int CStatementDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? int(platform::ui::IDOK) : int(platform::ui::IDCANCEL);
}

void CStatementDlg::OnInitDialog() {
    m_font = statementFont(*this);
    if (auto *edit = ctl<QPlainTextEdit>(this, IDC_TEXT)) {
        edit->setFont(m_font);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap); // the columns stay aligned
    }
    m_startDate = m_endDate = QDate::currentDate();
    for (uint32_t id : {uint32_t{IDC_START}, uint32_t{IDC_END}})
        if (auto *picker = ctl<QDateTimeEdit>(this, id)) {
            picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            picker->setCalendarPopup(true);
            picker->setDate(m_startDate);
        }
    // Confirmation mode shows the text already in the store and leaves the date range and query
    // button disabled; query mode starts with an empty text.
    if (queryMode == 0) {
        EnableQueryControls(false);
        if (m_services.statementText)
            m_text = m_services.statementText();
    }
    showText(this, m_text);
    // The button is enabled by the same check that `OnOpenCentrePage` makes, so a missing or
    // malformed host setting leaves it grey.
    if (auto *centre = ctl<QPushButton>(this, IDC_CENTRE))
        centre->setEnabled(!StatementCentrePage(m_services.centreHost).isEmpty());
}

void CStatementDlg::EnableQueryControls(bool enabled) {
    for (uint32_t id : {uint32_t{IDC_START}, uint32_t{IDC_END}, uint32_t{IDC_QUERY}})
        if (QWidget *control = platform::ui::findControl(this, id))
            control->setEnabled(enabled);
}

void CStatementDlg::OnQuery() {
    if (queryMode != 1 || m_querying.load())
        return;
    EnableQueryControls(false);
    if (auto *picker = ctl<QDateTimeEdit>(this, IDC_START))
        m_startDate = picker->date();
    if (auto *picker = ctl<QDateTimeEdit>(this, IDC_END))
        m_endDate = picker->date();
    // Assigning to a std::thread that is still joinable terminates the program, so an earlier
    // worker is joined first.
    JoinWorker();
    // Set before the thread starts: a worker that fails to post its report clears the flag itself,
    // and setting it afterwards could overwrite that and leave the dialog refusing to close.
    m_querying = true;
    // The dates go over as plain numbers, so the worker has no need to read the pickers or the
    // date members.
    m_worker = std::thread(&CStatementDlg::StatementThreadProc, this, QPointer<CStatementDlg>(this),
                           StatementDateNumber(m_startDate), StatementDateNumber(m_endDate));
}

// The worker touches nothing of the dialog: it hands the result and the text to the GUI thread.
void CStatementDlg::StatementThreadProc(QPointer<CStatementDlg> self, uint32_t firstDate, uint32_t lastDate) {
    // An unset service counts as a failed query, as does any result other than 1.
    const bool ok = m_services.requestStatement && m_services.requestStatement(firstDate, lastDate) == 1;
    std::u16string text = ok && m_services.statementText ? m_services.statementText() : std::u16string();
    const uint32_t command = ok ? CMD_DONE : CMD_FAILED;
    // `self` is tested when the call runs on the GUI thread, where the dialog is also destroyed,
    // so a report arriving after its end is ignored.
    const bool posted = m_services.postToGui && m_services.postToGui([self, command, text = std::move(text)] {
        if (self)
            self->OnCommand(command, text);
    });
    if (!posted)
        m_querying = false; // the program is closing: nothing will report
}

bool CStatementDlg::OnCommand(uint32_t command, const std::u16string &text) {
    if (command != CMD_DONE && command != CMD_FAILED)
        return false;
    if (command == CMD_DONE) {
        m_text = text;
        showText(this, m_text);
    } else {
        // The box is shown while `m_querying` is still true, so its event loop can neither start
        // another query nor close the dialog beneath it. The previous text stays in place after a
        // failure.
        platform::ui::messageBoxById(this, IDS_QUERY_FAILED, platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
    }
    m_querying = false;
    // Joining on the GUI thread cannot deadlock here: the report was only queued, so the worker is
    // not waiting for this call to finish.
    JoinWorker(); // it ends right after its report
    EnableQueryControls(true);
    return true;
}

// While a query runs the confirm button does nothing. Only confirmation mode sends the
// confirmation, and it does so before the dialog closes.
void CStatementDlg::accept() {
    if (m_querying.load())
        return;
    if (queryMode == 0 && m_services.confirmStatement)
        m_services.confirmStatement();
    QDialog::accept();
}

// A statement asked for at login is left only by confirming it; a query only once it reported.
bool CStatementDlg::MayCloseWithoutConfirming() const {
    return queryMode == 1 && !m_querying.load();
}

void CStatementDlg::reject() {
    if (MayCloseWithoutConfirming())
        QDialog::reject();
}

// The close box is held to the same rule as Escape, and ignoring the event keeps the window open.
void CStatementDlg::closeEvent(QCloseEvent *event) {
    if (MayCloseWithoutConfirming())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// The text last put into the edit control is saved, not what was typed into it since.
void CStatementDlg::OnSave() {
    // Both ways of choosing a file report a cancel as an empty path.
    const QString path = m_services.chooseSaveFile ? m_services.chooseSaveFile(this) : askSaveFile(this);
    if (path.isEmpty())
        return;
    int error = 0;
    // `error` is passed on to the message box only when the replacement fails.
    if (!platform::replaceFile(std::string(QFile::encodeName(path)), StatementFileBytes(m_text), &error))
        platform::ui::saveFailedBox(this, path, error);
}

void CStatementDlg::OnOpenCentrePage() {
    const QUrl page = StatementCentrePage(m_services.centreHost);
    if (page.isEmpty())
        return;
    // An opener supplied through the services takes the place of the desktop's browser.
    if (m_services.openUrl)
        m_services.openUrl(page);
    else
        QDesktopServices::openUrl(page);
}

// ---------------------------------------------------------------------------------------------
// The dialog in the program

CStatementDlg::Services StatementServices(CQuorvexApp &app) {
    // The services hold `app` by reference, so it must outlive the dialog. `openUrl` and
    // `chooseSaveFile` stay unset here, which selects the desktop browser and the standard save
    // dialog.
    CStatementDlg::Services services;
    services.requestStatement = [&app](uint32_t firstDate, uint32_t lastDate) {
        std::u16string user;
        {
            // The user id is copied inside its own scope so that the store is unlocked before the
            // request; other threads can then use the store while the worker waits for the
            // statement.
            std::lock_guard<std::recursive_mutex> guard(app.m_store.StoreLock());
            user = platform::fieldView(app.m_store.ownUserId);
        }
        return app.m_session.RequestStatement(user, firstDate, lastDate);
    };
    services.statementText = [&app] {
        // The return value is copied while the guard is still held, so the caller gets a text that
        // later store updates cannot change.
        std::lock_guard<std::recursive_mutex> guard(app.m_store.StoreLock());
        return app.m_store.statementText;
    };
    services.confirmStatement = [&app] { app.m_session.ConfirmStatement(); };
    services.postToGui = [&app](std::function<void()> call) {
        // Without a bridge this gives false, which tells the worker that no report will come.
        return app.Bridge() && app.Bridge()->post(std::move(call));
    };
    // Read each time the services are made, so a changed host takes effect the next time the
    // dialog is opened.
    services.centreHost = QSettings().value(QLatin1String(kCentreHostKey)).toString();
    return services;
}

void ShowStatementDialog(QWidget *parent, CQuorvexApp &app) {
    CStatementDlg dialog(parent, StatementServices(app));
    // The mode must be set before `DoModal`, which reads it while filling the controls.
    dialog.queryMode = 0;
    dialog.DoModal();
}

void ShowStatementQuery(QWidget *parent, CQuorvexApp &app) {
    CStatementDlg dialog(parent, StatementServices(app));
    dialog.queryMode = 1;
    dialog.DoModal();
}
