// The settlement statement dialog (template 194): the statement in a fixed-pitch edit control.
// In confirmation mode (after a login that asks for it) it shows the statement the login fetched
// and its confirm button sends the confirmation; in query mode (command 40130) the user picks a
// date range and the statement is fetched on a worker thread. Both save the text as a UTF-16
// file and open the margin-monitoring centre's investor page. A statement asked for at login is
// left only through its confirm button; while a query runs nothing closes the dialog. The worker
// is joined and reports only through the GUI bridge.
#pragma once

#include <QDate>
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class CQuorvexApp;

class CStatementDlg : public QDialog {
public:
    struct Services {
        // The logged-in user's statement for two YYYYMMDD dates, on the worker: 1 when it arrived.
        std::function<int(uint32_t firstDate, uint32_t lastDate)> requestStatement;
        // The data store's statement text.
        std::function<std::u16string()> statementText;
        // Sends the statement confirmation (not waited for).
        std::function<void()> confirmStatement;
        // Queues a call for the GUI thread (the bridge's post); false when it was dropped.
        std::function<bool(std::function<void()>)> postToGui;
        // Opens an address in the browser (unset: the desktop's browser).
        std::function<void(const QUrl &)> openUrl;
        // The file to save to, empty when cancelled (unset: the save-file dialog).
        std::function<QString(QWidget *parent)> chooseSaveFile;
        // The centre's investor-service host (the per-user setting Links/StatementCentreHost).
        QString centreHost;
    };

    enum : uint32_t {
        IDD = 194,
        IDC_CONFIRM = 1,
        IDC_QUERY = 2,
        IDC_SAVE = 1184,
        IDC_CENTRE = 1185,
        IDC_START = 1225,
        IDC_END = 1226,
        IDC_TEXT = 1227,
        CMD_DONE = 100,
        CMD_FAILED = 200,
        IDS_QUERY_FAILED = 810,
    };

    CStatementDlg(QWidget *parent, Services services);
    ~CStatementDlg() override;

    // 0 confirmation mode, 1 query mode; set before DoModal.
    int queryMode = 0;

    // Runs the dialog: 1 (IDOK) when closed with the confirm button, else 2.
    int DoModal();
    bool QueryRunning() const { return m_querying.load(); }
    // The worker's reports: 100 with the statement's text, 200 for a failed query.
    bool OnCommand(uint32_t command, const std::u16string &text = {});
    const std::u16string &Text() const { return m_text; }

    void accept() override; // button 1: OnConfirm
    void reject() override; // Escape and the close box: query mode only, and not while it runs

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void OnInitDialog();
    void OnQuery();
    void OnSave();
    void OnOpenCentrePage();
    // `self` was made on the GUI thread; the report checks it there.
    void StatementThreadProc(QPointer<CStatementDlg> self, uint32_t firstDate, uint32_t lastDate);
    void EnableQueryControls(bool enabled);
    void JoinWorker();
    bool MayCloseWithoutConfirming() const;

    Services m_services;
    std::u16string m_text;
    QFont m_font;
    QDate m_startDate;
    QDate m_endDate;
    std::thread m_worker;
    std::atomic<bool> m_querying{false};
};

// The date as the statement request carries it: year x 10,000 + month x 100 + day (0 when it is
// not a valid date).
uint32_t StatementDateNumber(const QDate &date);
// https://HOST/autoLogin.do; empty when the host is empty or not a plain host name.
QUrl StatementCentrePage(const QString &host);

// The dialog's services from the running program.
CStatementDlg::Services StatementServices(CQuorvexApp &app);
// After a login whose reply asks for a statement: the dialog in confirmation mode, modally.
void ShowStatementDialog(QWidget *parent, CQuorvexApp &app);
// Command 40130: the dialog in query mode, modally.
void ShowStatementQuery(QWidget *parent, CQuorvexApp &app);
