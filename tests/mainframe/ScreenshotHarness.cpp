// Makes docs/mainframe.png: the main frame logged in (no broker needed), the desktop band
// running with a message, and a price-depth-like stub frame with two caption buttons.
// Run under a display (xvfb-run -a); the first argument is the PNG to write.
#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QTableWidget>
#include <QTimer>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/MDIChildFrame.h"
#include "Quorvex/shell/MainFrame.h"
#include "Quorvex/shell/QuorvexApp.h"
#include "platform/core/Utf16.h"

namespace {

// Builds a logged-in main frame without a server, opens one stub child window in it and saves a
// picture of the whole. main fills the store by hand, makes DemoFrame the factory for its window
// type, opens it through the window manager and runs the event loop until a timer grabs the frame
// and quits. The exit code is 0 only when the picture was saved.
class DemoFrame : public CMDIChildFrame {
public:
    explicit DemoFrame(CWindowManager &manager) : CMDIChildFrame(manager, WT_PRICEDEPTH) {
        auto *grid = new QTableWidget(5, 4);
        grid->setHorizontalHeaderLabels({"买量", "买价", "卖价", "卖量"});
        const char *rows[5][4] = {{"12", "23810", "23812", "8"},
                                  {"25", "23809", "23813", "17"},
                                  {"9", "23808", "23814", "30"},
                                  {"40", "23807", "23815", "11"},
                                  {"6", "23806", "23816", "22"}};
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c)
                grid->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
        grid->verticalHeader()->hide();
        setWidget(grid);
        setWindowTitle(QString::fromUtf8("价格深度 - HSIZ6"));
        const uint32_t images[] = {141, 143};
        for (int k = 0; k < 2; ++k) {
            buttons[k].SetOwner(this);
            buttons[k].HookFrame();
            buttons[k].Register();
            // Index values count from 1, so the array slots 0 and 1 become buttons 1 and 2.
            buttons[k].m_index = k + 1;
            buttons[k].m_bitmapNormal = buttons[k].m_bitmapPressed = images[k];
        }
    }
    CCaptionButton buttons[2];
};

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("mainframe.png");
    CQuorvexApp app;
    if (!app.InitInstance(application))
        return 1;
    {
        CMainFrame frame(app);
        frame.SetNetworkTest([] { return 1; });
        {
            // The store's fields are written under its lock, and the inner scope lets the lock go
            // before UpdateTitle and the windows start reading them.
            std::lock_guard<std::recursive_mutex> guard(app.m_store.StoreLock());
            app.m_store.loggedIn = 1;
            platform::copyField(app.m_store.currentAccount, u"DEMO01");
            platform::copyField(app.m_store.ownUserId, u"DEMO01");
        }
        app.m_store.SetScrollMessage(u"恒指期货今日交易时段 09:15 - 16:30，请留意保证金变动。");
        frame.UpdateTitle();
        frame.resize(900, 560);
        frame.show();
        // The factory has to be in place before the next line: a type without one opens nothing,
        // and demo is used there without a null check.
        app.m_windowManager.RegisterFrameFactory(WT_PRICEDEPTH, [](CWindowManager &m) { return new DemoFrame(m); });
        QMdiSubWindow *demo = app.m_windowManager.OpenWindowByType(WT_PRICEDEPTH);
        demo->setGeometry(40, 60, 420, 230);
        frame.Background().SetTextPosition(360);
        // Starts as failure, so a loop that ends before the timer fires still reports 1.
        int result = 1;
        // The grab waits 1.5 seconds inside the event loop so that the windows are laid out and
        // painted first. Capturing by reference works because exec returns before these locals go
        // away.
        QTimer::singleShot(1500, [&] {
            result = frame.grab().save(output) ? 0 : 1;
            QCoreApplication::exit(0);
        });
        application.exec();
        app.ExitInstance();
        return result;
    }
}
