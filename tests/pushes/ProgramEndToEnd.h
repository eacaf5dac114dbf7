// The program end to end under offscreen: its application object and main frame, made by the
// program's own start hooks, against brokersim on a loopback address of its own, with recording
// message boxes (answering Cancel unless a test says otherwise: no password change, no relogin
// question), short request time-outs and a relogin count-down of short ticks.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Quorvex/shell/gui/LoginDlg.h"
#include "Quorvex/shell/gui/MainFrame.h"
#include "Quorvex/shell/gui/MainFramePushHost.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"
#include "tests/login/LoginTestSupport.h"

namespace script_test {

class ProgramEndToEnd : public testing::Test {
protected:
    // Starts brokersim on the demo scenario with these [broker] keys (and its request journal
    // when a path is given) at `rate` market steps a second, then the program with `hooks` (the
    // main frame's own, or the program's with the trading windows); use with
    // ASSERT_NO_FATAL_FAILURE.
    void StartProgram(const std::string &scenarioFile, const std::map<std::string, std::string> &brokerKeys = {},
                      const std::filesystem::path &journal = {}, uint32_t rate = 200,
                      const AppStartHooks &hooks = CMainFrame::StartHooks()) {
        const auto folder = login_test::dataFolder(); // sets XDG_DATA_HOME
        // Each test starts with no profiles, desktop or address file of an earlier one.
        std::filesystem::remove_all(folder / "config");
        std::filesystem::remove_all(folder / "Quorvex");
        std::filesystem::create_directories(folder / "Quorvex");
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        journal_ = journal;
        broker_ = std::make_unique<login_test::BrokerProcess>(
            login_test::writeScenario(scenarioFile, login_test::scenarioText(brokerKeys)), rate, journal);
        ASSERT_TRUE(broker_->started()) << broker_->output();
        boxes_.answer = platform::ui::IDCANCEL;
        platform::ui::setMessageBoxes(&boxes_);
        app_.m_session.SetRequestTimeout(5000);
        app_.m_session.SetCloseWaitTimeout(5000);
        ASSERT_TRUE(app_.InitInstance(*static_cast<QApplication *>(QCoreApplication::instance()), hooks));
        app_.m_generalSettings.reloginSeconds = 2;
        frame_ = dynamic_cast<CMainFrame *>(app_.MainFrame());
        ASSERT_NE(frame_, nullptr);
        frame_->SetNetworkTest([] { return 1; });
        host_ = dynamic_cast<CMainFramePushHost *>(frame_->findChild<QObject *>(QStringLiteral("mainFramePushHost")));
        ASSERT_NE(host_, nullptr);
        host_->SetCountDownTick(10);
    }
    void TearDown() override {
        app_.ExitInstance();
        EXPECT_FALSE(app_.m_session.DispatcherRunning()) << "the session reaches the GUI after the program's exit";
        platform::ui::setMessageBoxes(nullptr);
        broker_.reset();
    }

    CLoginDlg &login() { return host_->LoginDialog(); }
    // The lines of brokersim's request journal for one kind of request.
    std::vector<std::string> journal(const std::string &name) const {
        std::ifstream in(journal_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(name + " "))
                lines.push_back(line);
        return lines;
    }
    // Fills the login dialog with the broker's address and a user, as a user would, and logs in.
    void typeLogin(const QString &user = QStringLiteral("TRADER"), const QString &password = QStringLiteral("demo1234"),
                   bool autoRelogin = false) {
        QDialog *w = login().Window();
        platform::ui::control<QLineEdit>(w, CLoginDlg::IDC_ADDRESS)
            ->setText(QString::fromStdString(broker_->address()));
        platform::ui::control<QLineEdit>(w, CLoginDlg::IDC_USER)->setText(user);
        platform::ui::control<QLineEdit>(w, CLoginDlg::IDC_PASSWORD)->setText(password);
        platform::ui::control<QCheckBox>(w, CLoginDlg::IDC_AUTORELOGIN)->setChecked(autoRelogin);
        platform::ui::control<QPushButton>(w, CLoginDlg::IDC_LOGIN)->click();
    }
    // Logged in, with the login dialog and its worker done.
    bool loggedIn() { return storeLoggedIn() && !login().IsOpen() && !login().WorkerRunning(); }

    // The store's logged-in flag.
    bool storeLoggedIn() {
        std::lock_guard<std::recursive_mutex> guard(app_.m_store.StoreLock());
        return app_.m_store.loggedIn == 1;
    }
    // A message box with this string of the current language was shown.
    bool boxShown(uint32_t stringId) {
        const QString text = QString::fromUtf16(platform::ui::resources().string(stringId));
        return std::any_of(boxes_.shown.begin(), boxes_.shown.end(), [&](const auto &b) { return b.text == text; });
    }
    // Reads the store under its lock.
    template <class F> auto withStore(F read) {
        std::lock_guard<std::recursive_mutex> lock(app_.m_store.StoreLock());
        return read(app_.m_store);
    }
    // A price of a product's quote in the store (0 when the product is not there).
    double quotePrice(std::u16string_view code, double tagPRODUCTRECORD::*price) {
        return withStore([&](CTradingDataStore &s) {
            for (const auto &p : s.products)
                if (std::u16string_view(p->code) == code)
                    return (*p).*price;
            return 0.0;
        });
    }
    double ask(std::u16string_view code) { return quotePrice(code, &tagPRODUCTRECORD::ask); }
    double lastPrice(std::u16string_view code) { return quotePrice(code, &tagPRODUCTRECORD::last); }
    // The net quantity of a product's positions, both sides.
    int32_t netPosition(std::u16string_view code) {
        return withStore([&](CTradingDataStore &s) {
            int32_t net = 0;
            for (const auto &p : s.positions)
                if (std::u16string_view(p->code) == code)
                    net += p->netQty;
            return net;
        });
    }
    // The open frames of one kind (the frames carry no meta-object of their own).
    template <class Frame> QList<Frame *> frames() {
        QList<Frame *> found;
        for (QMdiSubWindow *w : frame_->findChildren<QMdiSubWindow *>())
            if (auto *f = dynamic_cast<Frame *>(w))
                found.push_back(f);
        return found;
    }
    // The modal window in front when it is of this kind.
    template <class T> T *modal() { return dynamic_cast<T *>(QApplication::activeModalWidget()); }
    // Closes every modal window in front: what a script that got stuck leaves behind.
    static void abandonModals() {
        while (QWidget *modal = QApplication::activeModalWidget())
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
    }

    platform::ui::RecordingMessageBoxes boxes_;
    CQuorvexApp app_;
    std::unique_ptr<login_test::BrokerProcess> broker_;
    std::filesystem::path journal_;
    CMainFrame *frame_ = nullptr;
    CMainFramePushHost *host_ = nullptr;
};

} // namespace script_test
