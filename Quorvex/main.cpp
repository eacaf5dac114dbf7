// The program's entry: the application object (built before main) starts up with the main
// frame and the trading windows, the message loop runs, and the exit closes the session.
#include <QApplication>
#include <malloc.h>

#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/TradingWindows.h"

int main(int argc, char **argv) {
    // The tick series and chart arrays live in blocks of up to megabytes, replaced as they
    // grow and shrink. A fixed threshold keeps every such block mapped on its own and handed back
    // to the system when it is let go; the C library would otherwise raise the threshold at the
    // first such release, and the blocks let go after it would fragment the heap and let the
    // program's size creep through the day.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Fixing that threshold also fixes the trim threshold at its default of 128 KiB, and each
    // run's batch of pushes, made on the dispatcher's thread and let go on the GUI thread, then
    // handed the top of the dispatcher's heap back to the system and faulted it in again at
    // every run (a quarter of that thread's time). Only a free top past a few megabytes goes.
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
    // Qt's own event loop: the GLib one writes a wake-up for every call posted to the GUI
    // thread, Qt's only when the thread is not already woken, and pushes post many.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QApplication application(argc, argv);
    if (!theApp.InitInstance(application, TradingWindowStartHooks()))
        return theApp.ExitInstance();
    application.exec();
    return theApp.ExitInstance();
}
