// A deliberate race for the thread checker to find: a worker writes a value that a call run by
// Qt's event loop reads, with nothing ordering the two. The test passes only when the checker
// reports it under the project's suppressions, so a suppression that hides our own races (one
// that matches Qt's event loop frames, which lie under every GUI-thread call) cannot come back
// unnoticed. Either order of the two accesses is a report; no timing is involved.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <thread>

namespace {
int g_shared = 0;
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::thread worker([] { g_shared = 1; });
    QTimer::singleShot(0, [] {
        std::printf("read %d\n", g_shared);
        QCoreApplication::quit();
    });
    const int result = QCoreApplication::exec();
    worker.join();
    return result;
}
