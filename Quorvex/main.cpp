// The program's entry: the application object (built before main) starts up with the main
// frame and the trading windows, the message loop runs, and the exit closes the session.
#include <QApplication>

#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/TradingWindows.h"

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    if (!theApp.InitInstance(application, TradingWindowStartHooks()))
        return theApp.ExitInstance();
    application.exec();
    return theApp.ExitInstance();
}
