// End-to-end scripts of the program's dialogs: steps, each waiting for its condition, run from a
// timer. The program's modal dialogs run their own event loops, so the steps run inside whichever
// loop is current; a step that opens a modal dialog queues the call that opens it.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace script_test {

struct Step {
    const char *name;
    std::function<bool()> ready;
    std::function<void()> act;
};

// Runs the steps in order; the bound only ends a broken run. The name of the step that never
// became ready, or empty when all ran.
inline std::string runScript(std::vector<Step> steps, const std::function<void()> &abandon, int boundMs = 60000) {
    size_t next = 0;
    std::string stuck;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        while (next < steps.size() && steps[next].ready()) {
            Step &step = steps[next++];
            if (step.act)
                step.act();
        }
        if (next == steps.size()) {
            poll.stop();
            loop.quit();
        } else if (clock.elapsed() > boundMs) {
            stuck = steps[next].name;
            next = steps.size();
            abandon();
        }
    });
    poll.start(10);
    loop.exec();
    return stuck;
}

} // namespace script_test
