// The chart views on the GUI thread. Repaint: a professional chart of 1920 x 1080 with MA over 240
// bars and three indicator panes (VOLUME, MACD, KDJ) repainted whole (its kept body dropped first,
// as new data drops it), and after a cursor move of one bar (the parts it changes over the body); each sample is one
// synchronous paint of the view into a picture of its size kept from sample to sample, as the window's backing store
// is kept (QWidget::render; a new 8 MB picture per sample would time the allocator's page faults), reported as
// median and p99 of the wall time and of the GUI thread's CPU time. Following: the three chart views of one product
// while a feeder thread adds 10,000 ticks a second to a data source that serves them as the data store does (ticks, and
// a one-minute bar for every 60 seconds of tick time); the pumps poll every 3 s as in the program. A probe thread posts
// a timestamped call every 5 ms through the GUI bridge; its latency is the time until the GUI thread runs it. At the
// end the feeder stops and each chart must reach the source's newest bar or tick.
//
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_charts
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "Quorvex/windows/charts/ChartView.h"
#include "platform/ui/GuiBridge.h"

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kBars = 240;
constexpr int kTicksPerSecond = 10000;
constexpr int kTicksPerTickSecond = 100; // tick time moves a second every 100 ticks
constexpr auto kProbeInterval = std::chrono::milliseconds(5);
constexpr auto kMeasured = std::chrono::seconds(10);

double percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size())))];
}

// --- the data source: ticks and the bars made of them ---

struct Source {
    std::mutex mutex;
    std::vector<tagTICKDATA> ticks;
    std::vector<tagMINUTEDATA> bars;

    void add(uint32_t n) {
        const uint32_t second = n / kTicksPerTickSecond;
        const uint32_t time = 90000 + (second / 3600) * 10000 + (second / 60 % 60) * 100 + second % 60;
        const float price = 3500.0f + static_cast<float>(n % 37);
        std::lock_guard lock(mutex);
        ticks.push_back({20260105u, time, price, 1});
        if (n % (60 * kTicksPerTickSecond) == 60 * kTicksPerTickSecond - 1)
            bars.push_back({20260105u, time / 100 * 100, price, price + 5, price - 5, price, 6000});
    }
};
Source g_source;

int fetchTicks(uint32_t have, tagDBFETCHREQUEST *request) {
    std::lock_guard lock(g_source.mutex);
    if (!request->tickList || g_source.ticks.size() <= have)
        return 0;
    request->tickList->insert(request->tickList->end(), g_source.ticks.begin() + have, g_source.ticks.end());
    return 1;
}

int fetchBars(uint32_t have, tagDBFETCHREQUEST *request) {
    std::lock_guard lock(g_source.mutex);
    if (!request->minuteList || g_source.bars.size() <= have)
        return 0;
    request->minuteList->insert(request->minuteList->end(), g_source.bars.begin() + have, g_source.bars.end());
    return 1;
}

// --- repaint ---

void showProfessionalPanes() {
    CStProfile &profile = GetStProfile();
    profile.GetSubChartTechs();
    stprofile::setList(profile.subChartTechs, {TECH_VOLUME, TECH_MACD, TECH_KDJ});
    profile.GetMainChartTechs();
    stprofile::setList(profile.mainChartTechs, {TECH_MA});
}

struct ProChart {
    CGraphView view{fetchBars};
    ProChart() {
        view.resize(1920, 1080);
        view.OnCreate();
        showProfessionalPanes();
        view.show();
        view.SetProductCode(u"IF2406");
        for (uint32_t i = 0; i < kBars; ++i) {
            const float price = 3500.0f + static_cast<float>((i * 7) % 41);
            tagKLINEDATA bar{};
            bar.key = i + 1;
            bar.open = price;
            bar.high = price + 6;
            bar.low = price - 6;
            bar.close = price + 2;
            bar.volume = 1000.0f + static_cast<float>(i);
            view.Engine().GetStock().GetKData(KTYPE_MIN1).Add(bar);
        }
        view.Engine().PrepareData();
        repaint();
    }
    void repaint() { view.render(&screen); }

private:
    QImage screen{1920, 1080, QImage::Format_RGB32};
};

// The GUI thread's own CPU time (page faults included): a sample whose wall time is far above it
// waited for a CPU rather than painted longer.
double threadCpuMillis() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Times one repaint by the wall clock and by the thread's CPU time.
template <class Paint> void measure(Samples &samples, Paint paint) {
    const double cpuStart = threadCpuMillis();
    const auto start = Clock::now();
    paint();
    const double wall = Millis(Clock::now() - start).count();
    const double cpu = threadCpuMillis() - cpuStart;
    samples.wall.push_back(wall);
    samples.cpu.push_back(cpu);
}

void reportSamples(benchmark::State &state, const Samples &samples) {
    state.counters["median_ms"] = percentile(samples.wall, 0.5);
    state.counters["p99_ms"] = percentile(samples.wall, 0.99);
    state.counters["cpu_median_ms"] = percentile(samples.cpu, 0.5);
    state.counters["cpu_p99_ms"] = percentile(samples.cpu, 0.99);
}

void BM_ProChartFullRepaint(benchmark::State &state) {
    ProChart chart;
    Samples samples;
    for (auto _ : state) {
        // As after new data: the chart's kept body is drawn again too.
        chart.view.Engine().DropChartBody();
        measure(samples, [&] { chart.repaint(); });
    }
    reportSamples(state, samples);
}
BENCHMARK(BM_ProChartFullRepaint)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ProChartCursorMoveRepaint(benchmark::State &state) {
    ProChart chart;
    CStockGraph &engine = chart.view.Engine();
    engine.MoveCursorBy(-20, 0);
    chart.repaint();
    Samples samples;
    int step = 1;
    for (auto _ : state) {
        measure(samples, [&] {
            engine.MoveCursorBy(step, 0);
            chart.repaint();
        });
        step = -step;
    }
    reportSamples(state, samples);
}
BENCHMARK(BM_ProChartCursorMoveRepaint)->Unit(benchmark::kMillisecond)->Iterations(200);

// --- following 10,000 ticks a second ---

void BM_ThreeChartsFollowTenThousandTicksASecond(benchmark::State &state) {
    for (auto _ : state) {
        CGraphView pro(fetchBars);
        CSimpleGraphView intraday(fetchBars);
        CTickGraphView ticker(fetchTicks);
        for (CChartView *view : std::initializer_list<CChartView *>{&pro, &intraday, &ticker}) {
            view->resize(800, 600);
            view->OnCreate();
            view->show();
            view->SetProductCode(u"IF2406");
        }
        std::atomic<bool> running{true};
        std::atomic<uint32_t> fed{0};
        std::thread feeder([&] {
            auto next = Clock::now();
            while (running) {
                for (int i = 0; i < kTicksPerSecond / 1000; ++i)
                    g_source.add(fed++);
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });
        std::mutex latencyMutex;
        std::vector<double> latencies;
        std::thread probe([&] {
            while (running) {
                const auto sent = Clock::now();
                platform::ui::GuiBridge::instance()->post([&, sent] {
                    std::lock_guard lock(latencyMutex);
                    latencies.push_back(Millis(Clock::now() - sent).count());
                });
                std::this_thread::sleep_for(kProbeInterval);
            }
        });
        QEventLoop loop;
        QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(kMeasured), &loop, &QEventLoop::quit);
        loop.exec();
        running = false;
        feeder.join();
        probe.join();
        // The pumps' next polls take what is left; then every chart shows the newest record.
        QEventLoop settle;
        QTimer::singleShot(std::chrono::milliseconds(6500), &settle, &QEventLoop::quit);
        settle.exec();
        const int bars = static_cast<int>(g_source.bars.size());
        const CTickItemArray &ticks = ticker.Engine().GetStock().GetTicks();
        const float newestPrice = g_source.ticks.back().price;
        const bool proNewest = pro.Engine().GetStock().GetKData(KTYPE_MIN1).GetSize() == bars;
        const bool intradayNewest = intraday.Engine().GetStock().GetKData(KTYPE_MIN1).GetSize() == bars;
        const bool tickerNewest = ticks.GetSize() > 0 && ticks[ticks.GetSize() - 1].price == newestPrice;
        state.counters["ticks_fed_per_s"] = static_cast<double>(fed.load()) / std::chrono::seconds(kMeasured).count();
        state.counters["latency_median_ms"] = percentile(latencies, 0.5);
        state.counters["latency_p99_ms"] = percentile(latencies, 0.99);
        state.counters["latency_max_ms"] = percentile(latencies, 1.0);
        state.counters["all_on_newest"] = proNewest && intradayNewest && tickerNewest ? 1 : 0;
    }
}
BENCHMARK(BM_ThreeChartsFollowTenThousandTicksASecond)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    platform::ui::GuiBridge bridge;
    platform::ui::GuiBridge::setInstance(&bridge);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::ui::GuiBridge::setInstance(nullptr);
    return 0;
}
