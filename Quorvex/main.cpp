// The program's entry: the application object (built before main) starts up with the main
// frame, the message loop runs, and the exit closes the session.
#include <QApplication>

#include "Quorvex/shell/MainFrame.h"
#include "Quorvex/shell/QuorvexApp.h"

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    if (!theApp.InitInstance(application, CMainFrame::StartHooks()))
        return theApp.ExitInstance();
    application.exec();
    return theApp.ExitInstance();
}
