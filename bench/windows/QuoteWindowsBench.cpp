// 10,000 quote updates a second into 20 open market price windows, each listing 30 products in
// all 29 columns. A feeder thread stands in for the dispatcher: for each quote it sends one call
// through the GUI bridge (a synchronous send, as the dispatcher sends "WM_REG_RECVBOOKDATA") that
// updates the product's record in the data store on the GUI thread and asks the windows to show
// it. Variant 1 is the program's path (CWindowManager::RefreshQuoteWindows: each window rewrites
// the product's changed cells); variant 0 refills the whole grid of every window that holds the
// product instead, as a refresh that rewrites every row would. The feeder, the probe of the GUI
// thread's event latency and the busy share are GuiThreadLoad's. Goal: a p99 event latency under
// 16 ms (one frame); variant 1's label says whether it was met.
//
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_windows
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bin/bench_windows
#include <benchmark/benchmark.h>

#include <QMdiArea>
#include <mutex>
#include <vector>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/windows/MarketPriceFrm.h"
#include "Quorvex/windows/MarketPriceProductView.h"
#include "bench/windows/GuiThreadLoad.h"
#include "platform/core/Utf16.h"

namespace {

constexpr int kWindows = 20;
constexpr int kRows = 30;
constexpr int kProducts = kWindows * kRows;
constexpr int kQuotesPerSecond = 10000;
// The goal: the GUI thread answers within a frame for 99 % of the probes.
constexpr double kGoalP99Ms = 16.0;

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

void BM_QuoteWindows(benchmark::State &state) {
    for (auto _ : state)
        bench_windows::WithMainFrame([&](CQuorvexApp &app, CMainFrame &frame) {
            const std::vector<tagPRODUCTRECORD *> products = addProducts(app.m_store);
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

            const bench_windows::GuiLoad load =
                bench_windows::RunGuiLoad(*app.Bridge(), kQuotesPerSecond, kProducts, [&](int product, int tick, bool) {
                    applyQuote(app.m_store, *products[size_t(product)], tick);
                    show(product);
                });
            state.counters["quotes_per_s"] = double(load.sent) / load.seconds;
            bench_windows::ReportGuiLoad(state, load);
            if (refill == REWRITE_ROW)
                state.SetLabel(bench_windows::percentile(load.latencies, 0.99) < kGoalP99Ms
                                   ? "goal p99 < 16 ms: met"
                                   : "goal p99 < 16 ms: MISSED");
            else
                state.SetLabel("whole-grid refill, for comparison (no goal)");
        });
}

} // namespace

BENCHMARK(BM_QuoteWindows)->Arg(REFILL_GRID)->Arg(REWRITE_ROW)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv) {
    return bench_windows::RunBenchmarks(argc, argv);
}
