// 10,000 quote updates a second into 20 open quote-grid windows of 29 columns and 30 rows. A
// feeder thread stands in for the dispatcher: for each quote it sends one call through the GUI
// bridge (a synchronous send, as the dispatcher sends "WM_REG_RECVBOOKDATA") that updates the
// product's quote on the GUI thread and calls CWindowManager::RefreshQuoteWindows. Until the
// market price window exists, a stand-in frame of type 0 refills its whole grid for a quote of
// any product it lists, as that window will. A probe thread posts a timestamped event every 5 ms;
// the GUI thread's event latency is the time until it runs. The busy share is the GUI thread's CPU
// time over the measured wall time.
//
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_windows
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bin/bench_windows
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

#include "Quorvex/shell/MDIChildFrame.h"
#include "Quorvex/shell/MainFrame.h"
#include "Quorvex/shell/QuorvexApp.h"
#include "Quorvex/windows/ColumnTitleBase.h"
#include "Quorvex/windows/GridCtrl.h"
#include "Quorvex/windows/GridSetup.h"
#include "Quorvex/windows/TradingWindows.h"
#include "platform/ui/GuiBridge.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindows = 20;
constexpr int kRows = 30;
constexpr int kColumns = 29;
constexpr int kProducts = kWindows * kRows;
constexpr int kQuotesPerSecond = 10000;
constexpr auto kProbeInterval = std::chrono::milliseconds(5);
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kMeasured = std::chrono::seconds(10);

// The quote of a product as its 29 cell texts; a quote changes a few of them.
struct Quote {
    std::array<QString, kColumns> cells;
};

struct Market {
    std::vector<Quote> quotes = std::vector<Quote>(kProducts);
    std::vector<std::u16string> codes;

    Market() {
        for (int p = 0; p < kProducts; ++p) {
            codes.push_back(u"P" + QString::number(1000 + p).toStdU16String());
            for (int c = 0; c < kColumns; ++c)
                quotes[size_t(p)].cells[size_t(c)] = QString::number(10000 + p * 7 + c * 13);
        }
    }
    // Last, bid, ask, volume and time move; the rest of the row stays.
    void apply(int product, int tick) {
        Quote &quote = quotes[size_t(product)];
        for (int c : {4, 5, 6, 7, 12})
            quote.cells[size_t(c)] = QString::number(20000 + (tick * 31 + c) % 977);
    }
};

// How the stand-in takes a quote: the whole grid refilled (as the market price window's refresh is
// written), or only the product's row rewritten.
enum Refill : int { REFILL_GRID = 0, REWRITE_ROW = 1 };

// Stands in for the market price window: one grid listing 30 products.
class QuoteGridFrame : public CMDIChildFrame {
public:
    QuoteGridFrame(CWindowManager &manager, const Market &market, const GridStyle &style, int firstProduct,
                   Refill refill)
        : CMDIChildFrame(manager, WT_MARKETPRICE), m_market(market), m_style(style), m_grid(new CGridCtrl),
          m_refill(refill) {
        for (int r = 0; r < kRows; ++r)
            m_products.push_back(firstProduct + r);
        setWidget(m_grid);
        SetupListGrid(*m_grid, m_style, CTB_MARKET_PRICE, kColumns);
        FillGrid();
    }
    void RefreshQuote(const std::u16string &code) override {
        for (size_t entry = 0; entry < m_products.size(); ++entry) {
            if (m_market.codes[size_t(m_products[entry])] != code)
                continue;
            if (m_refill == REFILL_GRID) {
                FillGrid();
                return;
            }
            const Quote &quote = m_market.quotes[size_t(m_products[entry])];
            for (int col = 0; col < kColumns; ++col)
                WriteListCell(*m_grid, m_style, entry, col, quote.cells[size_t(col)]);
            m_grid->Refresh();
        }
    }
    void FillGrid() {
        FillListGrid(*m_grid, m_style, m_products.size(), [this](size_t entry, int col) {
            return m_market.quotes[size_t(m_products[entry])].cells[size_t(col)];
        });
    }

private:
    const Market &m_market;
    GridStyle m_style;
    CGridCtrl *m_grid;
    Refill m_refill;
    std::vector<int> m_products;
};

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
        Market market;
        {
            CMainFrame frame(app);
            frame.resize(1900, 1050);
            frame.show();
            const GridStyle style = GridStyleOf(app);
            int nextList = 0;
            RegisterTradingFrame(app.m_windowManager, WT_MARKETPRICE, [&](CWindowManager &m) {
                return new QuoteGridFrame(m, market, style, kRows * nextList++, Refill(state.range(0)));
            });
            for (int w = 0; w < kWindows; ++w)
                app.m_windowManager.OpenWindowByType(WT_MARKETPRICE);
            frame.MdiArea()->tileSubWindows();
            QCoreApplication::processEvents();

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
                        market.apply(product, t);
                        app.m_windowManager.RefreshQuoteWindows(market.codes[size_t(product)]);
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
