// 2,000 depth pushes a second into 10 open price depth windows, one product each, showing ten
// levels a side (Shift+Home). Each push goes the program's way on the GUI thread: the data store
// merges the pushed best levels into the product's book (CTradingDataStore::ApplyDepthBook) and
// hands it to the window manager, whose fan-out refills the window of that product. Every book
// is filled to ten levels a side first; the pushes keep the best prices and change their
// quantities, so each refill shows a full ten-level book. Pushes are sent one by one, outside a
// push batch, so none is coalesced with another: every push refills its window. Variant 0 shows
// the wide layout, variant 1 the tall one (the layout caption button). The feeder, the probe of
// the GUI thread's event latency and the busy share are GuiThreadLoad's.
//
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_depth_windows [--load[=N]]
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bin/bench_depth_windows [--load[=N]]
// Goal: the wide layout keeps up with the 2,000 pushes a second with the GUI thread under half
// busy; the label says whether it was met.
#include <benchmark/benchmark.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Quorvex/session/StoreWire.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/windows/market/PriceDepthFrm.h"
#include "Quorvex/windows/market/PriceDepthView.h"
#include "bench/windows/GuiThreadLoad.h"
#include "platform/core/Utf16.h"

namespace {

constexpr int kWindows = 10;
constexpr int kLevels = 10;
constexpr int kPushesPerSecond = 2000;
constexpr double kGoalBusyShare = 0.5;
constexpr double kBestBid = 10000.0;
constexpr double kBestAsk = 10001.0;

enum Layout : int { LAYOUT_WIDE = 0, LAYOUT_TALL = 1 };

std::u16string codeOf(int product) {
    return u"D" + platform::fromUtf8(std::to_string(1000 + product));
}

// A depth push as the broker sends it: the best bid and ask with their quantities.
std::vector<uint8_t> depthPush(double bid, uint32_t bidQty, double ask, uint32_t askQty) {
    store::DepthData data{};
    data.bidPrice = bid;
    data.askPrice = ask;
    data.bidQty = bidQty;
    data.askQty = askQty;
    std::vector<uint8_t> bytes(sizeof data);
    std::memcpy(bytes.data(), &data, sizeof data);
    return bytes;
}

// Ten levels a side: the store keeps the older levels behind a new best one, so bids rising and
// asks falling toward the best prices build the whole book.
void fillBook(CTradingDataStore &store, const std::u16string &code) {
    for (int level = kLevels - 1; level >= 0; --level) {
        const std::vector<uint8_t> push = depthPush(kBestBid - level, 10 + level, kBestAsk + level, 20 + level);
        store.ApplyDepthBook(code, push.data(), push.size());
    }
}

// Each product's window, or an error.
std::vector<CPriceDepthView *> openWindows(CQuorvexApp &app, Layout layout) {
    std::vector<CPriceDepthView *> views;
    for (int w = 0; w < kWindows; ++w) {
        const std::u16string code = codeOf(w);
        app.m_store.AddProduct(code)->tradingState = 2;
        auto *window = dynamic_cast<CPriceDepthFrm *>(app.m_windowManager.OpenWindowByType(WT_PRICEDEPTH));
        if (!window)
            return {};
        window->SetProductCode(code.c_str());
        window->View()->ToggleLevels(); // Shift+Home: ten levels
        if (layout == LAYOUT_TALL)
            window->SwitchLayout();
        // Side by side without overlapping, as a trader lays them out.
        window->move(layout == LAYOUT_TALL ? (w % 4) * 460 : 0, layout == LAYOUT_TALL ? (w / 4) * 330 : w * 100);
        fillBook(app.m_store, code);
        views.push_back(window->View());
    }
    return views;
}

bool booksFull(CTradingDataStore &store) {
    std::lock_guard<std::recursive_mutex> lock(store.StoreLock());
    for (const auto &book : store.depthBooks)
        if (book->bidCount != kLevels || book->askCount != kLevels)
            return false;
    return true;
}

void BM_DepthWindows(benchmark::State &state) {
    for (auto _ : state)
        bench_windows::WithMainFrame([&](CQuorvexApp &app, CMainFrame &) {
            const std::vector<CPriceDepthView *> views = openWindows(app, Layout(state.range(0)));
            if (views.empty()) {
                state.SkipWithError("the price depth window did not open");
                return;
            }
            QCoreApplication::processEvents();
            long refills = 0;
            const bench_windows::GuiLoad load =
                bench_windows::RunGuiLoad(*app.Bridge(), kPushesPerSecond, kWindows,
                                          [&](int product, int tick, bool measuring, bench_windows::Clock::time_point) {
                                              const std::u16string code = codeOf(product);
                                              const std::vector<uint8_t> push = depthPush(
                                                  kBestBid, uint32_t(1 + tick % 97), kBestAsk, uint32_t(1 + tick % 89));
                                              app.m_store.ApplyDepthBook(code, push.data(), push.size());
                                              // Outside a push batch the fan-out refills at once every window of the
                                              // product.
                                              if (measuring)
                                                  for (const CPriceDepthView *view : views)
                                                      refills += view->ProductCode() == code ? 1 : 0;
                                          });
            if (!booksFull(app.m_store)) {
                state.SkipWithError("a book lost its ten levels");
                return;
            }
            state.counters["pushes_per_s"] = double(load.sent) / load.seconds;
            state.counters["refills_per_s"] = double(refills) / load.seconds;
            bench_windows::ReportGuiLoad(state, load);
            const bool kept = double(load.sent) / load.seconds >= 0.99 * kPushesPerSecond;
            const bool met = kept && load.busySeconds / load.seconds < kGoalBusyShare;
            if (Layout(state.range(0)) == LAYOUT_WIDE)
                state.SetLabel(met ? "goal: kept up, GUI thread under half busy: met"
                                   : "goal: kept up, GUI thread under half busy: MISSED");
        });
}

} // namespace

BENCHMARK(BM_DepthWindows)->Arg(LAYOUT_WIDE)->Arg(LAYOUT_TALL)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv) {
    return bench_windows::RunBenchmarks(argc, argv);
}
