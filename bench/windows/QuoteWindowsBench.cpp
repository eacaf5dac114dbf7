// 10,000 quote updates a second into 20 open market price windows, each listing 30 products in
// all 29 columns. A feeder thread stands in for the dispatcher: for each quote it sends one call
// through the GUI bridge (a synchronous send, as the dispatcher sends "WM_REG_RECVBOOKDATA") that
// updates the product's record in the data store on the GUI thread and asks the windows to show
// it. Variant 1 is the program's path (CWindowManager::RefreshQuoteWindows: each window rewrites
// the product's changed cells); variant 0 refills the whole grid of every window that holds the
// product instead, as a refresh that rewrites every row would. A probe thread posts a timestamped
// event every 5 ms; the GUI thread's event latency is the time until it runs. The busy share is
// the GUI thread's CPU time over the measured wall time.
//
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_windows
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bin/bench_windows
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/MainFrame.h"
#include "Quorvex/shell/QuorvexApp.h"
#include "Quorvex/windows/MarketPriceFrm.h"
#include "Quorvex/windows/MarketPriceProductView.h"
#include "Quorvex/windows/TradingWindows.h"
#include "platform/core/Utf16.h"
#include "platform/ui/GuiBridge.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindows = 20;
constexpr int kRows = 30;
constexpr int kProducts = kWindows * kRows;
constexpr int kQuotesPerSecond = 10000;
constexpr auto kProbeInterval = std::chrono::milliseconds(5);
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kMeasured = std::chrono::seconds(10);

// How the windows take a quote: the whole grid of each window that holds the product refilled,
// or (the program's path) the product's changed cells rewritten.
enum Refill : int { REFILL_GRID = 0, REWRITE_ROW = 1 };

std::u16string codeOf(int product) {
    return u"P" + platform::fromUtf8(std::to_string(1000 + product));
}

// The products in the store with a first quote in every field, each window's 30 in list 0 of the
// store when that window opens.
std::vector<tagPRODUCTRECORD *> addProducts(CTradingDataStore &store) {
    std::vector<tagPRODUCTRECORD *> products;
    for (int p = 0; p < kProducts; ++p) {
        tagPRODUCTRECORD *record = store.AddProduct(codeOf(p));
        std::lock_guard<std::recursive_mutex> lock(store.StoreLock());
        platform::copyField(record->nameEnglish, u"Product " + codeOf(p));
        platform::copyField(record->market, u"BENCH");
        record->tradingState = 2;
        record->bid = 10000 + p;
        record->ask = 10001 + p;
        record->last = 10000.5 + p;
        record->high = 10100;
        record->low = 9900;
        record->lotSize = 10;
        products.push_back(record);
    }
    return products;
}

// Last, bid, ask, the quantities and the volume move; the rest of the row stays.
void applyQuote(CTradingDataStore &store, tagPRODUCTRECORD &record, int tick) {
    std::lock_guard<std::recursive_mutex> lock(store.StoreLock());
    const double move = double((tick * 31) % 977) / 4.0;
    record.bid = 10000 + move;
    record.ask = 10000.5 + move;
    record.last = 10000.25 + move;
    record.bidQty = uint32_t(tick % 50);
    record.askQty = uint32_t(tick % 47);
    record.lastQty = uint32_t(tick % 13);
    record.volume += record.lastQty;
}

// CPU time of the calling thread.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

void BM_QuoteWindows(benchmark::State &state) {
    for (auto _ : state) {
        CQuorvexApp app;
        app.InitInstance(*static_cast<QApplication *>(QCoreApplication::instance()));
        {
            CMainFrame frame(app);
            frame.resize(1900, 1050);
            frame.show();
            const std::vector<tagPRODUCTRECORD *> products = addProducts(app.m_store);
            RegisterTradingWindows(app.m_windowManager);
            std::vector<CMarketPriceProductView *> views;
            for (int w = 0; w < kWindows; ++w) {
                {
                    std::lock_guard<std::recursive_mutex> lock(app.m_store.StoreLock());
                    app.m_store.priceLists[0].products.assign(products.begin() + w * kRows,
                                                              products.begin() + (w + 1) * kRows);
                }
                auto *window = dynamic_cast<CMarketPriceFrm *>(app.m_windowManager.OpenWindowByType(WT_MARKETPRICE));
                if (!window) {
                    state.SkipWithError("the market price window did not open");
                    return;
                }
                views.push_back(window->ProductView());
            }
            frame.MdiArea()->tileSubWindows();
            QCoreApplication::processEvents();
            const Refill refill = Refill(state.range(0));
            auto show = [&](int product) {
                const std::u16string code = codeOf(product);
                if (refill == REWRITE_ROW) {
                    app.m_windowManager.RefreshQuoteWindows(code);
                    return;
                }
                for (CMarketPriceProductView *view : views)
                    if (view->ContainsProduct(code))
                        view->FillGrid();
            };

            platform::ui::GuiBridge &bridge = *app.Bridge();
            std::atomic<bool> running{true};
            std::atomic<bool> measuring{false};
            std::atomic<long> quotesSent{0};
            std::vector<double> latencies;
            QObject probeTarget;

            std::thread feeder([&] {
                std::mt19937 random(7);
                std::uniform_int_distribution<int> pick(0, kProducts - 1);
                const auto step = std::chrono::nanoseconds(1'000'000'000 / kQuotesPerSecond);
                auto next = Clock::now();
                int tick = 0;
                while (running) {
                    next += step;
                    std::this_thread::sleep_until(next);
                    const int product = pick(random);
                    const int t = ++tick;
                    bridge.send([&, product, t] {
                        applyQuote(app.m_store, *products[size_t(product)], t);
                        show(product);
                    });
                    if (measuring)
                        ++quotesSent;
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
                                latencies.push_back(
                                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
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

            state.counters["quotes_per_s"] = double(quotesSent) / seconds;
            state.counters["latency_median_ms"] = percentile(latencies, 0.5);
            state.counters["latency_p99_ms"] = percentile(latencies, 0.99);
            state.counters["latency_max_ms"] =
                latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
            state.counters["busy_share"] = busySeconds / seconds;
            state.counters["probes"] = double(latencies.size());
            app.m_windowManager.CloseAllWindows();
        }
        app.ExitInstance();
    }
}

} // namespace

BENCHMARK(BM_QuoteWindows)->Arg(REFILL_GRID)->Arg(REWRITE_ROW)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
