// The settlement statement dialog under offscreen with stand-in services: confirmation mode
// shows the stored statement with the pickers and the query disabled, is left only by its
// confirm button and confirms once; query mode asks for the dates as numbers on a worker, cannot
// be closed while it runs, shows the text it brings or string 810; the centre's button follows
// its host; Save writes FF FE and the text in UTF-16LE without a terminator, and a file that
// cannot be written is reported with the system's text and leaves nothing behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <unistd.h>

#include "Quorvex/shell/gui/StatementDlg.h"
#include "platform/core/Paths.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GuiBridge.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

namespace fs = std::filesystem;
using D = CStatementDlg;

// A bound for broken code, not a timing expectation.
bool waitFor(const std::function<bool()> &done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class StatementDialog : public testing::Test {
protected:
    void SetUp() override {
        module_ = platform::ui::ResourceModule::load(platform::programFile("libQuorvexRes2052.so"));
        ASSERT_NE(module_, nullptr);
        platform::ui::resources().setLanguage(module_->table());
        platform::ui::installFontSubstitutions();
        platform::ui::setMessageBoxes(&boxes_);
        services_.statementText = [this] { return storeText_; };
        services_.confirmStatement = [this] { ++confirmations_; };
        // As in the program: the worker's result reaches the GUI thread through the bridge.
        services_.postToGui = [this](std::function<void()> call) { return bridge_.post(std::move(call)); };
        // The query waits for the test's answer.
        services_.requestStatement = [this](uint32_t first, uint32_t last) {
            asked_.set_value({first, last});
            return answer_.get_future().get();
        };
    }
    void TearDown() override {
        platform::ui::setMessageBoxes(nullptr);
        platform::ui::resources().setLanguage(nullptr);
    }

    // Runs the dialog modally; `script` runs inside its loop and ends it.
    int run(D &dialog, const std::function<void()> &script) {
        QTimer::singleShot(0, &dialog, [&] {
            script();
            if (dialog.isVisible())
                dialog.done(QDialog::Rejected);
        });
        return dialog.DoModal();
    }
    template <class T> T *control(const D &dialog, uint32_t id) { return platform::ui::control<T>(&dialog, id); }
    bool enabled(const D &dialog, uint32_t id) { return platform::ui::findControl(&dialog, id)->isEnabled(); }
    QString shown(const D &dialog) { return control<QPlainTextEdit>(dialog, D::IDC_TEXT)->toPlainText(); }

    std::unique_ptr<platform::ui::ResourceModule> module_;
    platform::ui::RecordingMessageBoxes boxes_;
    platform::ui::GuiBridge bridge_;
    D::Services services_;
    std::u16string storeText_ = u"结算单\r\n第二行";
    int confirmations_ = 0;
    std::promise<std::pair<uint32_t, uint32_t>> asked_;
    std::promise<int> answer_;
};

TEST_F(StatementDialog, ConfirmationModeShowsTheStoredStatementAndConfirmsOnceOnClosing) {
    D dialog(nullptr, services_);
    const int result = run(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"结算单"));
        EXPECT_FALSE(enabled(dialog, D::IDC_START));
        EXPECT_FALSE(enabled(dialog, D::IDC_END));
        EXPECT_FALSE(enabled(dialog, D::IDC_QUERY));
        EXPECT_TRUE(enabled(dialog, D::IDC_SAVE));
        EXPECT_FALSE(enabled(dialog, D::IDC_CENTRE)); // no host set
        EXPECT_EQ(shown(dialog), QString::fromUtf16(u"结算单\n第二行"));
        const QFontInfo face(control<QPlainTextEdit>(dialog, D::IDC_TEXT)->font());
        EXPECT_EQ(face.family(), QStringLiteral("WenQuanYi Zen Hei Mono"));
        EXPECT_EQ(control<QDateTimeEdit>(dialog, D::IDC_START)->date(), QDate::currentDate());
        control<QPushButton>(dialog, D::IDC_QUERY)->click(); // disabled: nothing
        // Escape and the close box: the statement is left only by confirming it.
        dialog.reject();
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(confirmations_, 0);
        control<QPushButton>(dialog, D::IDC_CONFIRM)->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(confirmations_, 1);
    EXPECT_EQ(dialog.Text(), storeText_);
}

TEST_F(StatementDialog, QueryAsksForTheDatesAsNumbersAndNothingClosesTheDialogUntilItReports) {
    D dialog(nullptr, services_);
    dialog.queryMode = 1;
    const int result = run(dialog, [&] {
        EXPECT_TRUE(enabled(dialog, D::IDC_QUERY));
        EXPECT_EQ(shown(dialog), QString());
        control<QDateTimeEdit>(dialog, D::IDC_START)->setDate(QDate(2026, 12, 5));
        control<QDateTimeEdit>(dialog, D::IDC_END)->setDate(QDate(2026, 12, 7));
        control<QPushButton>(dialog, D::IDC_QUERY)->click();
        EXPECT_EQ(asked_.get_future().get(), std::make_pair(20261205u, 20261207u));
        EXPECT_TRUE(dialog.QueryRunning());
        for (uint32_t id : {D::IDC_START, D::IDC_END, D::IDC_QUERY})
            EXPECT_FALSE(enabled(dialog, id)) << id;
        // Button 1, Escape and the close box do nothing while the worker runs.
        control<QPushButton>(dialog, D::IDC_CONFIRM)->click();
        dialog.reject();
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        storeText_ = u"新的结算单";
        answer_.set_value(1);
        ASSERT_TRUE(waitFor([&] { return !dialog.QueryRunning(); }));
        EXPECT_EQ(shown(dialog), QString::fromUtf16(u"新的结算单"));
        for (uint32_t id : {D::IDC_START, D::IDC_END, D::IDC_QUERY})
            EXPECT_TRUE(enabled(dialog, id)) << id;
        control<QPushButton>(dialog, D::IDC_CONFIRM)->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(confirmations_, 0); // query mode only closes
    EXPECT_TRUE(boxes_.shown.empty());

    D idle(nullptr, services_);
    idle.queryMode = 1;
    EXPECT_EQ(run(idle, [&] { idle.reject(); }), 2); // Escape closes an idle query
}

TEST_F(StatementDialog, AFailedQueryShowsString810AndKeepsTheText) {
    D dialog(nullptr, services_);
    dialog.queryMode = 1;
    run(dialog, [&] {
        control<QPushButton>(dialog, D::IDC_QUERY)->click();
        answer_.set_value(0);
        ASSERT_TRUE(waitFor([&] { return !dialog.QueryRunning(); }));
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].text, QString::fromUtf16(platform::ui::resources().string(D::IDS_QUERY_FAILED)));
        EXPECT_TRUE(enabled(dialog, D::IDC_QUERY));
        EXPECT_EQ(shown(dialog), QString());
    });
}

TEST_F(StatementDialog, TheCentrePageIsAnHttpsAddressOnThePlainHostItNames) {
    struct Case {
        const char *host;
        const char *page;
    } cases[] = {
        {"investor.example.cn", "https://investor.example.cn/autoLogin.do"},
        {" investor.example.cn ", "https://investor.example.cn/autoLogin.do"},
        {"", ""},
        {"evil.example/x?y", ""},
        {"user@evil.example", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatementCentrePage(QString::fromUtf8(c.host)).toString(), QString::fromUtf8(c.page)) << c.host;

    QUrl opened;
    services_.centreHost = QStringLiteral("investor.example.cn");
    services_.openUrl = [&](const QUrl &url) { opened = url; };
    D dialog(nullptr, services_);
    run(dialog, [&] {
        ASSERT_TRUE(enabled(dialog, D::IDC_CENTRE));
        control<QPushButton>(dialog, D::IDC_CENTRE)->click();
    });
    EXPECT_EQ(opened.toString(), QStringLiteral("https://investor.example.cn/autoLogin.do"));
}

TEST_F(StatementDialog, SaveWritesTheMarkAndUtf16WithoutATerminatorOrReportsTheSystemsText) {
    // Of this process: another run of the suite may be saving at the same time.
    const fs::path folder = fs::path(::testing::TempDir()) / ("statement-save-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path good = folder / "statement.txt";
    fs::path target = good;
    services_.chooseSaveFile = [&](QWidget *) { return QString::fromStdString(target.string()); };
    storeText_ = u"A\r\n结";
    D dialog(nullptr, services_);
    run(dialog, [&] {
        // What is typed into the control is not what is saved.
        control<QPlainTextEdit>(dialog, D::IDC_TEXT)->setPlainText(QStringLiteral("typed"));
        control<QPushButton>(dialog, D::IDC_SAVE)->click();
        target = folder / "statement.txt" / "inside-a-file.txt"; // its folder is a file
        control<QPushButton>(dialog, D::IDC_SAVE)->click();
    });
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, std::string("\xFF\xFE"
                                 "A\0\r\0\n\0\xD3\x7E",
                                 10));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_TRUE(boxes_.shown[0].text.contains(QStringLiteral("Not a directory"))) << boxes_.shown[0].text.toStdString();
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1); // no temporary left
    fs::remove_all(folder);
}

TEST(StatementDate, IsYearMonthDayAsOneNumber) {
    EXPECT_EQ(StatementDateNumber(QDate(2026, 12, 5)), 20261205u);
    EXPECT_EQ(StatementDateNumber(QDate(1999, 1, 31)), 19990131u);
    EXPECT_EQ(StatementDateNumber(QDate()), 0u);
}

} // namespace
