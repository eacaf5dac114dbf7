// Takes the README's pictures: the login dialog with a progress text during a login, and the
// main frame once logged in, against brokersim on 127.0.0.47. Run by hand under Xvfb:
//   xvfb-run -a build/<preset>/bin/pushes_screenshots docs
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Quorvex/shell/MainFrame.h"
#include "Quorvex/shell/MainFramePushHost.h"
#include "Quorvex/shell/QuorvexApp.h"
#include "platform/ui/DialogBuilder.h"
#include "tests/login/LoginTestSupport.h"

// Takes both pictures from one polling timer whose stage number only moves forward: fill in the
// dialog and press login, grab the dialog during the login, wait for it to close, then grab the
// main frame. The steps hang on a timer because they must run from the event loop while the dialog
// is open, not in a straight line from here. The exit code is 2 without a folder argument, 0 once
// the last stage is reached and 1 otherwise.
int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pushes_screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    // The configuration folder is set before the application object exists, so that settings Qt
    // looks up from then on land under the test folder and not in the user's own.
    const auto folder = login_test::dataFolder();
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    QApplication application(argc, argv);
    login_test::BrokerProcess broker(login_test::writeScenario("shots.ini", login_test::scenarioText()), 20);
    if (!broker.started()) {
        std::fprintf(stderr, "brokersim did not start\n%s", broker.output().c_str());
        return 1;
    }
    CQuorvexApp app;
    app.m_autoRelogin = 1;
    if (!app.InitInstance(application, CMainFrame::StartHooks()))
        return 1;
    auto *frame = dynamic_cast<CMainFrame *>(app.MainFrame());
    auto *host = dynamic_cast<CMainFramePushHost *>(frame->findChild<QObject *>(QStringLiteral("mainFramePushHost")));
    frame->resize(1100, 700);
    frame->show();
    CLoginDlg &login = host->LoginDialog();

    int stage = 0;
    bool ok = false;
    QElapsedTimer clock;
    clock.start();
    qint64 loggedInAt = 0;
    QTimer poll;
    // Each tick does at most one stage, and a stage whose condition does not hold yet is tried
    // again on the next tick.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QDialog *dialog = login.Window();
        if (stage == 0 && dialog && dialog->isVisible()) {
            platform::ui::control<QLineEdit>(dialog, CLoginDlg::IDC_ADDRESS)
                ->setText(QString::fromStdString(broker.address()));
            platform::ui::control<QLineEdit>(dialog, CLoginDlg::IDC_USER)->setText(QStringLiteral("TRADER"));
            platform::ui::control<QLineEdit>(dialog, CLoginDlg::IDC_PASSWORD)->setText(QStringLiteral("demo1234"));
            platform::ui::control<QPushButton>(dialog, CLoginDlg::IDC_LOGIN)->click();
            stage = 1;
        } else if (stage == 1 && dialog && login.WorkerRunning() && login.LastProgressText().size() > 3) {
            // This needs the worker still running and a progress text of more than three
            // characters, so the picture shows a login under way.
            dialog->grab().save(QString::fromStdString((out / "login.png").string()));
            stage = 2;
        } else if (stage == 2 && !dialog && !login.WorkerRunning()) {
            // The three seconds of the last stage count from here: a login finished at 5000 ms is
            // pictured on the first tick after 8000 ms.
            loggedInAt = clock.elapsed();
            stage = 3;
        } else if (stage == 3 && clock.elapsed() - loggedInAt > 3000) {
            frame->grab().save(QString::fromStdString((out / "loggedin.png").string()));
            ok = true;
            application.quit();
        }
        // One limit for all stages together. The dialog is ended before the quit, so that no open
        // dialog holds up the way out.
        if (clock.elapsed() > 60000) {
            if (dialog)
                dialog->done(2);
            application.quit();
        }
    });
    poll.start(5);
    application.exec();
    app.ExitInstance();
    if (ok)
        std::fprintf(stderr, "saved %s/login.png and loggedin.png\n", out.c_str());
    else
        std::fprintf(stderr, "no pictures (stopped at stage %d)\n", stage);
    return ok ? 0 : 1;
}
