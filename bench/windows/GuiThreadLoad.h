// The load both window benchmarks put on the GUI thread and what they measure there. A feeder
// thread stands in for the dispatcher: at a steady rate it sends one call through the GUI bridge
// (a synchronous send, as the dispatcher sends its pushes) that runs `apply(pick, tick, measuring)`
// on the GUI thread, `pick` drawn evenly from [0, picks), `measuring` while the run counts, `sent`
// when the feeder made the call (where the dispatcher hands a push over). A probe thread posts a
// timestamped event every 5 ms; the GUI thread's event latency is the time until it runs. The busy share is the GUI
// thread's CPU time over the measured wall time. After a second of warm-up, 10 s are measured.
// Both run in the real application object and main frame (WithMainFrame, RunBenchmarks), and take
// `--load[=N]` to keep half the cores (N processes) busy beside them (bench/support/BusyLoad.h).
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "Quorvex/shell/gui/MainFrame.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/TradingWindows.h"
#include "bench/support/BusyLoad.h"
#include "platform/ui/GuiBridge.h"

namespace bench_windows {

using Clock = std::chrono::steady_clock;

struct GuiLoad {
    double seconds = 0;     // measured wall time
    double busySeconds = 0; // the GUI thread's CPU time in it
    long sent = 0;          // calls applied while measuring
    std::vector<double> latencies;
};

// CPU time of the calling thread.
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

inline double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// Runs the load on the calling (GUI) thread's event loop; the bridge is closed afterwards.
inline GuiLoad
RunGuiLoad(platform::ui::GuiBridge &bridge, int perSecond, int picks,
           const std::function<void(int pick, int tick, bool measuring, Clock::time_point sent)> &apply) {
    constexpr auto kProbeInterval = std::chrono::milliseconds(5);
    constexpr auto kWarmUp = std::chrono::seconds(1);
    constexpr auto kMeasured = std::chrono::seconds(10);
    GuiLoad load;
    std::atomic<bool> running{true};
    std::atomic<bool> measuring{false};
    std::atomic<long> sent{0};
    QObject probeTarget;

    std::thread feeder([&] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, picks - 1);
        const auto step = std::chrono::nanoseconds(1'000'000'000 / perSecond);
        auto next = Clock::now();
        int tick = 0;
        while (running) {
            next += step;
            std::this_thread::sleep_until(next);
            const int picked = pick(random);
            const int t = ++tick;
            const Clock::time_point sentAt = Clock::now();
            bridge.send([&, picked, t, sentAt] { apply(picked, t, measuring, sentAt); });
            if (measuring)
                ++sent;
        }
    });
    std::thread probe([&] {
        while (running) {
            std::this_thread::sleep_for(kProbeInterval);
            const Clock::time_point posted = Clock::now();
            QMetaObject::invokeMethod(
                &probeTarget,
                [&, posted] {
                    if (measuring)
                        load.latencies.push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
                },
                Qt::QueuedConnection);
        }
    });

    QEventLoop loop;
    Clock::time_point started;
    double cpuStarted = 0;
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(kWarmUp), [&] {
        cpuStarted = threadSeconds();
        started = Clock::now();
        measuring = true;
    });
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(kWarmUp + kMeasured), [&] {
        measuring = false;
        loop.quit();
    });
    loop.exec();
    load.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    load.busySeconds = threadSeconds() - cpuStarted;
    running = false;
    bridge.close(); // lets a feeder waiting in a send go
    feeder.join();
    probe.join();
    QCoreApplication::processEvents();
    load.sent = sent;
    return load;
}

// The latency and busy counters of a run.
inline void ReportGuiLoad(benchmark::State &state, const GuiLoad &load) {
    state.counters["latency_median_ms"] = percentile(load.latencies, 0.5);
    state.counters["latency_p99_ms"] = percentile(load.latencies, 0.99);
    state.counters["latency_max_ms"] =
        load.latencies.empty() ? 0 : *std::max_element(load.latencies.begin(), load.latencies.end());
    state.counters["busy_share"] = load.busySeconds / load.seconds;
    state.counters["probes"] = double(load.latencies.size());
}

// Runs `body(app, frame)` with the program's application object and its main frame shown at
// `width` x `height`, the trading windows registered; the windows are closed and the application
// exits afterwards.
template <class Body> void WithMainFrame(Body body, int width = 1900, int height = 1050) {
    CQuorvexApp app;
    app.InitInstance(*static_cast<QApplication *>(QCoreApplication::instance()));
    {
        CMainFrame frame(app);
        frame.resize(width, height);
        frame.show();
        RegisterTradingWindows(app.m_windowManager);
        body(app, frame);
        app.m_windowManager.CloseAllWindows();
    }
    app.ExitInstance();
}

// The benchmarks' main: a widget application, then the registered benchmarks.
inline int RunBenchmarks(int argc, char **argv) {
    const bench_support::BusyLoad load(argc, argv); // before any thread of this process
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench_windows
