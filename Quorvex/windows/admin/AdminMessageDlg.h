// The administrator message dialog (template 175): a text message to one client or to every
// client of a group, optionally also as a short message to mobile numbers, with a list of
// predefined messages and message files (".qx"). One object for the program, modeless, a child
// of the main frame, opened by the margin-check window's "send message" with the addressee
// filled in. Its window lives from an opening until it is closed or the next opening replaces
// it; Send only hides it.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "Quorvex/windows/admin/AdminMessageRules.h"

class CQuorvexApp;
struct QxResDialog;

class CAdminMessageDlg : public QDialog {
public:
    static constexpr uint32_t kTemplate = 175;
    enum : uint32_t {
        IDC_ALL_USERS = 1047,
        IDC_ADD = 1049,
        IDC_DELETE = 1050,
        IDC_INSERT = 1051,
        IDC_SEND_SHORT = 1055,
        IDC_LOAD = 1107,
        IDC_CLEAR = 1108,
        IDC_MESSAGE = 1176,
        IDC_USER_NAME = 1179,
        IDC_MOBILE = 1180,
        IDC_SEND = 1183,
        IDC_SAVE = 1184,
        IDC_PREDEFINED = 1204,
        IDC_SENDER = 1220,
        IDC_COUNTER = 1221,
    };

    // A client of the addressee group as the "all users" box reaches it.
    struct GroupClient {
        std::u16string userId;
        std::u16string mobile; // the client's online text
    };
    struct Services {
        // Each returns non-zero when the message was handed to the connection.
        std::function<int(std::u16string_view userId, std::u16string_view text)> sendAdminMessage;
        std::function<int(std::u16string_view mobile, std::u16string_view text)> sendShortMessage;
        // The clients of a group in the store's order.
        std::function<std::vector<GroupClient>(const std::u16string &group)> clients;
        std::function<std::u16string()> ownUserId;
        // The predefined messages read from their file, and written back.
        std::function<std::vector<std::u16string>()> loadMessages;
        std::function<void(const std::vector<std::u16string> &)> saveMessages;
        // The file of a save (save = true) or a load; empty when the user cancelled.
        std::function<QString(QWidget *parent, bool save)> chooseFile;
    };
    static Services AppServices(CQuorvexApp &app);

    explicit CAdminMessageDlg(Services services, QWidget *parent = nullptr);
    // At exit an open window is closed as the user would close it.
    ~CAdminMessageDlg() override;

    // The margin-check window's opening: an open window is closed first, then the dialog starts
    // again for this addressee, shown and in front.
    void Open(const AdminAddressee &addressee);
    bool WindowOpen() const { return m_windowOpen; }

    void OnInitDialog();
    // Runs on every change of the text: a text longer than a message carries is cut (and the
    // user told), then the counter follows.
    void OnTextChanged();
    void UpdateCounter();
    // An empty text is refused and a failed send is told, both leaving the window as it is; a
    // send that went out is told in the window before it hides.
    void OnSend();
    void OnInsert();
    void OnAdd();
    void OnDelete();
    void OnSender();
    void OnClear();
    void OnSave();
    void OnLoad();
    // The window's end: the predefined list is saved, the boxes cleared and the text emptied.
    void OnDestroy();

    const std::vector<std::u16string> &PredefinedMessages() const { return m_predefined; }
    int WideCharCount() const { return m_wideCount; }

    // Send hides the window (it stays open); any other ending closes it.
    void done(int result) override;

    // Members exchanged with the controls.
    QString m_userName;
    int m_allUsers = 0;
    QString m_mobile;
    QString m_messageText;
    int m_sendShortMessage = 0;

private:
    void buildFromTemplate();
    void connectControls();
    void exchange(bool save);
    void fillPredefined();
    QString editText() const;
    void setEditText(const QString &text);
    QString comboText() const;
    // The administrator messages to the addressee or its group: how many went out, and whether
    // any could not be sent.
    struct SendCount {
        int sent = 0;
        bool failed = false;
    };
    SendCount sendAdminMessages(const std::u16string &text);
    // False (with 606 shown) when the text is too long for a short message or one was not sent.
    bool sendShortMessages();
    bool cutToMessageLength();
    std::vector<GroupClient> groupClients() const;

    Services m_services;
    AdminAddressee m_addressee;
    std::vector<std::u16string> m_predefined; // the copy this window loaded and edits
    int m_wideCount = 0;
    bool m_windowOpen = false;
    const QxResDialog *m_built = nullptr;
};

// The program's one dialog, a child of the main frame, made on first use.
CAdminMessageDlg *AdminMessageDialog(CQuorvexApp &app);
