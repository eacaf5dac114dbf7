// The load both window benchmarks put on the GUI thread and how they measure it: a feeder thread
// stands in for the dispatcher and sends one call a push through the GUI bridge (a synchronous
// send, as the dispatcher sends "WM_REG_RECVBOOKDATA") at a fixed rate; a probe thread posts a
// timestamped event every 5 ms, and the GUI thread's event latency is the time until it runs.
// The busy share is the GUI thread's CPU time over the measured wall time.
#pragma once

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

#include "platform/ui/GuiBridge.h"

namespace bench_windows {

using Clock = std::chrono::steady_clock;

constexpr auto kProbeInterval = std::chrono::milliseconds(5);
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kMeasured = std::chrono::seconds(10);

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

// Sends `push(tick)` through the bridge `perSecond` times a second for the warm-up and the
// measured time, then sets the counters: `rateName` (pushes a second reached), the latency
// median, p99 and maximum, the busy share and the probe count. Closes the bridge at the end.
inline void measureGuiLoad(benchmark::State &state, platform::ui::GuiBridge &bridge, int perSecond,
                           const std::function<void(int tick)> &push, const char *rateName) {
    std::atomic<bool> running{true};
    std::atomic<bool> measuring{false};
    std::atomic<long> pushesSent{0};
    std::vector<double> latencies;
    QObject probeTarget;

    std::thread feeder([&] {
        const auto step = std::chrono::nanoseconds(1'000'000'000 / perSecond);
        auto next = Clock::now();
        int tick = 0;
        while (running) {
            next += step;
            std::this_thread::sleep_until(next);
            const int t = ++tick;
            bridge.send([&push, t] { push(t); });
            if (measuring)
                ++pushesSent;
        }
    });
    std::thread probe([&] {
        while (running) {
            std::this_thread::sleep_for(kProbeInterval);
            const Clock::time_point sent = Clock::now();
            QMetaObject::invokeMethod(
                &probeTarget,
                [&, sent] {
                    if (measuring)
                        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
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
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const double busySeconds = threadSeconds() - cpuStarted;
    running = false;
    bridge.close(); // lets a feeder waiting in a send go
    feeder.join();
    probe.join();
    QCoreApplication::processEvents();

    state.counters[rateName] = double(pushesSent) / seconds;
    state.counters["latency_median_ms"] = percentile(latencies, 0.5);
    state.counters["latency_p99_ms"] = percentile(latencies, 0.99);
    state.counters["latency_max_ms"] = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    state.counters["busy_share"] = busySeconds / seconds;
    state.counters["probes"] = double(latencies.size());
}

} // namespace bench_windows
