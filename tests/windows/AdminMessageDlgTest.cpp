// The administrator message dialog under offscreen, driven through its controls: the opening
// with the addressee, the counter as the text is typed, sending to one client or a whole group
// with short messages refused over their limits, the predefined list (insert, add, delete) and
// its file surviving a store clear, the sender line, and message files saved and loaded.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/windows/admin/AdminMessageDlg.h"
#include "Quorvex/windows/admin/MessageFile.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/mainframe/MainFrameFixture.h"

namespace {

namespace fs = std::filesystem;
using mainframe_test::EnglishDialogTest;
using platform::ui::control;
using Dlg = CAdminMessageDlg;

struct Sent {
    std::u16string to;
    std::u16string text;
    bool operator==(const Sent &) const = default;
};

class AdminMessageDlgTest : public EnglishDialogTest {
protected:
    void SetUp() override {
        EnglishDialogTest::SetUp();
        folder = fs::temp_directory_path() / ("qx-admin-message-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        EnglishDialogTest::TearDown();
    }
    Dlg::Services services() {
        Dlg::Services s;
        s.sendAdminMessage = [this](std::u16string_view to, std::u16string_view text) {
            if (sendResult)
                messages.push_back({std::u16string(to), std::u16string(text)});
            return sendResult;
        };
        s.sendShortMessage = [this](std::u16string_view to, std::u16string_view text) {
            shortMessages.push_back({std::u16string(to), std::u16string(text)});
            return 1;
        };
        s.clients = [this](const std::u16string &group) {
            asked.push_back(group);
            return clients;
        };
        s.ownUserId = [] { return std::u16string(u"ADMIN"); };
        s.loadMessages = [this] { return predefined; };
        s.saveMessages = [this](const std::vector<std::u16string> &list) { saved.push_back(list); };
        s.chooseFile = [this](QWidget *, bool) { return chosenFile; };
        return s;
    }
    // The dialog opened for C1001 of EAST, as the margin-check window opens it.
    std::unique_ptr<Dlg> open() {
        auto dialog = std::make_unique<Dlg>(services());
        dialog->Open(MakeAdminAddressee(u"C1001", u"EAST", u"13800001001"));
        return dialog;
    }
    static QPlainTextEdit *edit(Dlg &d) { return control<QPlainTextEdit>(&d, Dlg::IDC_MESSAGE); }
    static QComboBox *combo(Dlg &d) { return control<QComboBox>(&d, Dlg::IDC_PREDEFINED); }
    static QString counter(Dlg &d) { return control<QLabel>(&d, Dlg::IDC_COUNTER)->text(); }
    static void click(Dlg &d, uint32_t id) { control<QPushButton>(&d, id)->click(); }
    static void check(Dlg &d, uint32_t id) { control<QCheckBox>(&d, id)->setChecked(true); }
    static std::vector<QString> comboItems(Dlg &d) {
        std::vector<QString> items;
        for (int i = 0; i < combo(d)->count(); ++i)
            items.push_back(combo(d)->itemText(i));
        return items;
    }

    std::vector<Sent> messages, shortMessages;
    int sendResult = 1; // 0: the connection takes no message
    std::vector<Dlg::GroupClient> clients;
    std::vector<std::u16string> asked;
    std::vector<std::u16string> predefined = {u"Margin call", u"Market closes early"};
    std::vector<std::vector<std::u16string>> saved;
    QString chosenFile;
    fs::path folder;
};

TEST_F(AdminMessageDlgTest, OpensForTheAddresseeWithThePredefinedList) {
    auto d = open();
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(control<QLineEdit>(d.get(), Dlg::IDC_USER_NAME)->text(), QStringLiteral("C1001"));
    EXPECT_EQ(control<QLineEdit>(d.get(), Dlg::IDC_MOBILE)->text(), QStringLiteral("13800001001"));
    EXPECT_EQ(comboItems(*d),
              (std::vector<QString>{QStringLiteral("Margin call"), QStringLiteral("Market closes early")}));
    EXPECT_EQ(combo(*d)->currentIndex(), 0);
    EXPECT_EQ(counter(*d), QStringLiteral("0"));
}

TEST_F(AdminMessageDlgTest, CounterFollowsTheText) {
    auto d = open();
    const struct {
        QString text;
        const char *shown;
    } cases[] = {
        {QString(70, QLatin1Char('a')), "70/160"},
        {QStringLiteral("中") + QString(69, QLatin1Char('a')), "70/70"},
        {QString(161, QLatin1Char('a')), "161/160"},
        {QString(), "0"},
    };
    for (const auto &c : cases) {
        edit(*d)->setPlainText(c.text);
        EXPECT_EQ(counter(*d), QString::fromUtf8(c.shown));
    }
}

TEST_F(AdminMessageDlgTest, SendToOneClientWithShortMessagesAtTheirLimits) {
    const struct {
        QString text;
        bool sent;
    } cases[] = {
        {QStringLiteral("中") + QString(69, QLatin1Char('a')), true},
        {QStringLiteral("中") + QString(70, QLatin1Char('a')), false},
        {QString(160, QLatin1Char('a')), true},
        {QString(161, QLatin1Char('a')), false},
    };
    for (const auto &c : cases) {
        messages.clear();
        shortMessages.clear();
        boxes_.shown.clear();
        auto d = open();
        edit(*d)->setPlainText(c.text);
        check(*d, Dlg::IDC_SEND_SHORT);
        click(*d, Dlg::IDC_SEND);
        const std::u16string text = c.text.toStdU16String();
        // The message goes out whatever happens to the short one, and the dialog ends.
        EXPECT_EQ(messages, (std::vector<Sent>{{u"C1001", text}})) << c.text.size();
        EXPECT_FALSE(d->isVisible());
        if (c.sent) {
            EXPECT_EQ(shortMessages, (std::vector<Sent>{{u"13800001001", text}})) << c.text.size();
            EXPECT_EQ(shownTexts(), (std::vector<QString>{resourceText(IDS_MESSAGE_SENT)}));
        } else {
            EXPECT_TRUE(shortMessages.empty()) << c.text.size();
            EXPECT_EQ(shownTexts(),
                      (std::vector<QString>{resourceText(606), resourceText(605), resourceText(IDS_MESSAGE_SENT)}));
        }
    }
}

TEST_F(AdminMessageDlgTest, AllUsersSendsToEveryClientOfTheGroupAndAnEmptyGroupToNone) {
    clients = {{u"C1001", u"13800001001"}, {u"C1002", u"13800001002"}};
    auto d = open();
    edit(*d)->setPlainText(QStringLiteral("Closing early"));
    check(*d, Dlg::IDC_ALL_USERS);
    check(*d, Dlg::IDC_SEND_SHORT);
    click(*d, Dlg::IDC_SEND);
    EXPECT_EQ(messages, (std::vector<Sent>{{u"C1001", u"Closing early"}, {u"C1002", u"Closing early"}}));
    EXPECT_EQ(shortMessages,
              (std::vector<Sent>{{u"13800001001", u"Closing early"}, {u"13800001002", u"Closing early"}}));
    EXPECT_EQ(asked.back(), u"EAST");
    EXPECT_EQ(shownTexts(), (std::vector<QString>{resourceText(IDS_MESSAGE_SENT)}));

    boxes_.shown.clear();
    clients.clear();
    messages.clear();
    shortMessages.clear();
    d = open();
    edit(*d)->setPlainText(QStringLiteral("Nobody"));
    check(*d, Dlg::IDC_ALL_USERS);
    check(*d, Dlg::IDC_SEND_SHORT);
    click(*d, Dlg::IDC_SEND);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(shortMessages.empty());
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(boxes_.shown.empty());
}

// A blank text is refused and a send the connection did not take is told; in both the window stays
// with what was typed. Nothing reaches the session.
TEST_F(AdminMessageDlgTest, AnEmptyMessageIsRefusedAndAFailedSendSaysSo) {
    auto d = open();
    for (const QString &blank : {QString(), QStringLiteral("  \n\t"), QStringLiteral("\u3000")}) {
        boxes_.shown.clear();
        edit(*d)->setPlainText(blank);
        click(*d, Dlg::IDC_SEND);
        EXPECT_EQ(shownTexts(), (std::vector<QString>{resourceText(IDS_MESSAGE_EMPTY)}));
        EXPECT_TRUE(d->isVisible());
    }
    boxes_.shown.clear();
    sendResult = 0;
    edit(*d)->setPlainText(QStringLiteral("hello"));
    check(*d, Dlg::IDC_SEND_SHORT);
    click(*d, Dlg::IDC_SEND);
    EXPECT_EQ(shownTexts(), (std::vector<QString>{resourceText(IDS_MESSAGE_NOT_SENT)}));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(edit(*d)->toPlainText(), QStringLiteral("hello"));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(shortMessages.empty()); // not tried once the message itself failed
}

// A paste longer than a message carries is cut to it and the user told; the counter keeps
// counting against the short message's limit of the text's kind.
TEST_F(AdminMessageDlgTest, TheTextHoldsNoMoreThanAMessageCarries) {
    auto d = open();
    const struct {
        QChar fill;
        const char *counter;
    } cases[] = {{QLatin1Char('x'), "1000/160"}, {QChar(0x4E2D), "1000/70"}};
    for (const auto &c : cases) {
        boxes_.shown.clear();
        edit(*d)->setPlainText(QString(10000, c.fill));
        QCoreApplication::processEvents(); // the box waits for the edit to settle
        EXPECT_EQ(edit(*d)->toPlainText(), QString(1000, c.fill));
        EXPECT_EQ(counter(*d), QString::fromLatin1(c.counter));
        EXPECT_EQ(shownTexts(), (std::vector<QString>{resourceText(IDS_MESSAGE_CUT).replace("%d", "1000")}));
    }
    boxes_.shown.clear();
    edit(*d)->setPlainText(QString(1000, QLatin1Char('y'))); // exactly full: no word
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes_.shown.empty());
    click(*d, Dlg::IDC_SEND);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.size(), 1000u);
}

TEST_F(AdminMessageDlgTest, InsertAddDeleteAndSender) {
    auto d = open();
    // Insert: the chosen entry replaces the text.
    edit(*d)->setPlainText(QStringLiteral("draft"));
    combo(*d)->setCurrentIndex(1);
    click(*d, Dlg::IDC_INSERT);
    EXPECT_EQ(edit(*d)->toPlainText(), QStringLiteral("Market closes early"));
    EXPECT_EQ(counter(*d), QStringLiteral("19/160"));
    // An empty combo text inserts nothing.
    combo(*d)->setEditText(QString());
    click(*d, Dlg::IDC_INSERT);
    EXPECT_EQ(edit(*d)->toPlainText(), QStringLiteral("Market closes early"));
    // Add twice: both copies, the newer first, and the first entry selected.
    combo(*d)->setEditText(QStringLiteral("追加保证金"));
    click(*d, Dlg::IDC_ADD);
    combo(*d)->setEditText(QStringLiteral("追加保证金"));
    click(*d, Dlg::IDC_ADD);
    EXPECT_EQ(comboItems(*d),
              (std::vector<QString>{QStringLiteral("追加保证金"), QStringLiteral("追加保证金"),
                                    QStringLiteral("Margin call"), QStringLiteral("Market closes early")}));
    EXPECT_EQ(combo(*d)->currentIndex(), 0);
    // Delete the selected entry.
    combo(*d)->setCurrentIndex(2);
    click(*d, Dlg::IDC_DELETE);
    EXPECT_EQ(comboItems(*d), (std::vector<QString>{QStringLiteral("追加保证金"), QStringLiteral("追加保证金"),
                                                    QStringLiteral("Market closes early")}));
    EXPECT_EQ(d->PredefinedMessages().size(), 3u);
    // Sender: the own id before the text.
    click(*d, Dlg::IDC_SENDER);
    EXPECT_EQ(edit(*d)->toPlainText(), QStringLiteral("ADMIN:Market closes early"));
    EXPECT_EQ(counter(*d), QStringLiteral("25/160"));
    click(*d, Dlg::IDC_CLEAR);
    EXPECT_EQ(edit(*d)->toPlainText(), QString());
    EXPECT_EQ(counter(*d), QStringLiteral("0"));
    // Nothing was saved until the window closes, then its own edited list.
    EXPECT_TRUE(saved.empty());
    d->reject();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], d->PredefinedMessages());
    EXPECT_FALSE(d->WindowOpen());
}

TEST_F(AdminMessageDlgTest, SendHidesAndTheNextOpeningClosesFirst) {
    auto d = open();
    edit(*d)->setPlainText(QStringLiteral("hello"));
    check(*d, Dlg::IDC_ALL_USERS);
    click(*d, Dlg::IDC_SEND);
    EXPECT_TRUE(d->WindowOpen()); // hidden, not closed
    EXPECT_TRUE(saved.empty());
    d->Open(MakeAdminAddressee(u"C1002", u"EAST", u"13800001002"));
    EXPECT_EQ(saved.size(), 1u);
    // The boxes and the text start cleared; the new addressee is shown.
    EXPECT_FALSE(control<QCheckBox>(d.get(), Dlg::IDC_ALL_USERS)->isChecked());
    EXPECT_EQ(edit(*d)->toPlainText(), QString());
    EXPECT_EQ(control<QLineEdit>(d.get(), Dlg::IDC_USER_NAME)->text(), QStringLiteral("C1002"));
    // The program's end closes an open window too.
    d.reset();
    EXPECT_EQ(saved.size(), 2u);
}

// The dialog's services over a real store and a real file: a store clear while the dialog is open
// (a log-out, the margin-check directory rebuilt) does not wipe the file at the close.
TEST_F(AdminMessageDlgTest, AStoreClearNeverWipesThePredefinedFile) {
    const fs::path file = folder / "UserDefMsg.ini";
    ASSERT_EQ(CTradingDataStore::WriteUserDefinedMessages({u"one", u"two"}, file), 1);
    CTradingDataStore store;
    Dlg::Services s = services();
    s.loadMessages = [&] {
        store.LoadUserDefinedMessages(file);
        return store.userMessages;
    };
    s.saveMessages = [&](const std::vector<std::u16string> &list) {
        CTradingDataStore::WriteUserDefinedMessages(list, file);
    };
    Dlg d(s);
    d.Open(MakeAdminAddressee(u"C1001", u"EAST", u""));
    combo(d)->setEditText(QStringLiteral("three"));
    click(d, Dlg::IDC_ADD);
    store.ClearAdminData();
    d.reject();
    store.userMessages.clear();
    ASSERT_EQ(store.LoadUserDefinedMessages(file), 1);
    EXPECT_EQ(store.userMessages, (std::vector<std::u16string>{u"three", u"one", u"two"}));
}

TEST_F(AdminMessageDlgTest, SaveAndLoadMessageFiles) {
    auto d = open();
    edit(*d)->setPlainText(QStringLiteral("明天休市\nclosed"));
    // A name typed without an extension gets ".qx".
    chosenFile = QString::fromStdString((folder / "holiday").string());
    click(*d, Dlg::IDC_SAVE);
    std::u16string text;
    ASSERT_TRUE(LoadMessageFile(folder / "holiday.qx", text));
    EXPECT_EQ(text, u"明天休市\nclosed");
    EXPECT_TRUE(boxes_.shown.empty());
    // Loading shows the file's text; a longer file its first 1,000 characters.
    std::ofstream(folder / "long.qx", std::ios::binary) << MessageFileBytes(std::u16string(1200, u'x'));
    chosenFile = QString::fromStdString((folder / "long.qx").string());
    click(*d, Dlg::IDC_LOAD);
    EXPECT_EQ(edit(*d)->toPlainText(), QString(1000, QLatin1Char('x')));
    EXPECT_EQ(counter(*d), QStringLiteral("1000/160"));
    // A file that cannot be opened changes nothing; a cancelled choice neither.
    for (const QString &name : {QString::fromStdString((folder / "missing.qx").string()), QString()}) {
        chosenFile = name;
        click(*d, Dlg::IDC_LOAD);
        EXPECT_EQ(edit(*d)->toPlainText(), QString(1000, QLatin1Char('x')));
    }
    EXPECT_TRUE(boxes_.shown.empty());
    // A save that fails says where and why.
    chosenFile = QString::fromStdString((folder / "no-such-folder" / "note.qx").string());
    click(*d, Dlg::IDC_SAVE);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_TRUE(boxes_.shown[0].text.startsWith(chosenFile + QStringLiteral("\n")));
    EXPECT_TRUE(boxes_.shown[0].text.contains(QStringLiteral("No such file or directory")));
}

} // namespace
