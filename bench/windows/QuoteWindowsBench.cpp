// 10,000 quote updates a second into 20 open market price windows, each listing 30 products in
// all 29 columns. A feeder thread stands in for the dispatcher: for each quote it sends one call
// through the GUI bridge (a synchronous send, as the dispatcher hands its pushes over) that
// applies the quote to the data store on the GUI thread (`CTradingDataStore::ApplyQuote`, as the
// push handler does), whose change reaches the windows that show the product; each rewrites the
// product's changed cells, painted with the grid's next frame. The feeder, the probe of the GUI
// thread's event latency and the busy share are GuiThreadLoad's.
//
// Painted: for every quote of a product whose row is on the screen, the time from the feeder's
// send to the end of the first paint of its window's grid whose region covers that row (rows
// scrolled out of sight are not painted, and not counted). The frame's earlier hop, from the
// socket to the dispatcher's hand-over, is bench_session's.
//
// Goals: a p99 under 16 ms (one frame) from the send to the painted cell, and for the event
// latency; the label says whether both were met.
//
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_windows [--load[=N]]
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bin/bench_windows [--load[=N]]
#include <benchmark/benchmark.h>

#include <QEvent>
#include <QMdiArea>
#include <QPaintEvent>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/market/MarketPriceFrm.h"
#include "Quorvex/windows/market/MarketPriceProductView.h"
#include "bench/windows/GuiThreadLoad.h"
#include "platform/core/Utf16.h"

namespace {

constexpr int kWindows = 20;
constexpr int kRows = 30;
constexpr int kProducts = kWindows * kRows;
constexpr int kQuotesPerSecond = 10000;
// The main frame across two full-HD screens and as high: tiled, each window shows the changing
// cells of about two thirds of its rows (`painted_quotes` counts the quotes on the screen). On one
// screen a window shows its codes and names alone, and no changing cell is ever painted.
constexpr int kFrameWidth = 3840;
constexpr int kFrameHeight = 2100;
// The goals: the GUI thread answers within a frame for 99 % of the probes, and 99 % of the quotes
// on the screen are painted within a frame of their send.
constexpr double kGoalP99Ms = 16.0;

std::u16string codeOf(int product) {
    return u"P" + platform::fromUtf8(std::to_string(1000 + product));
}

// The products in the store, each window's 30 in list 0 of the store when that window opens; the
// bench keeps each product's record, which every quote changes and hands to the store.
std::vector<tagPRODUCTRECORD> addProducts(CTradingDataStore &store, std::vector<tagPRODUCTRECORD *> &stored) {
    std::vector<tagPRODUCTRECORD> records;
    for (int p = 0; p < kProducts; ++p) {
        tagPRODUCTRECORD *record = store.AddProduct(codeOf(p));
        tagPRODUCTRECORD quote{};
        {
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
            quote = *record;
        }
        records.push_back(quote);
        stored.push_back(record);
    }
    return records;
}

// Last, bid, ask, the quantities and the volume move; the rest of the row stays.
void moveQuote(tagPRODUCTRECORD &record, int tick) {
    const double move = double((tick * 31) % 977) / 4.0;
    record.bid = 10000 + move;
    record.ask = 10000.5 + move;
    record.last = 10000.25 + move;
    record.bidQty = uint32_t(tick % 50);
    record.askQty = uint32_t(tick % 47);
    record.lastQty = uint32_t(tick % 13);
    record.volume += record.lastQty;
}

// Watches one window's grid: the quotes shown since its last paint, and when a paint covering
// their row ended.
class PaintWatch final : public QObject {
public:
    PaintWatch(CGridCtrl &grid, std::vector<double> &latencies) : grid_(grid), latencies_(latencies) {
        grid_.viewport()->installEventFilter(this);
    }
    // Which grid row shows each product (found by its code in the row's texts).
    void findRows(const std::vector<int> &products) {
        for (int row = grid_.GetFixedRowCount(); row < grid_.model()->rowCount(); ++row)
            for (int col = 0; col < grid_.model()->columnCount(); ++col)
                for (int product : products)
                    if (grid_.GetItemText(row, col) == QString::fromStdU16String(codeOf(product)))
                        rowOf_[product] = row;
    }
    void shown(int product, bench_windows::Clock::time_point sent) {
        if (auto it = rowOf_.find(product); it != rowOf_.end() && onScreen(it->second))
            waiting_.push_back({it->second, sent});
    }
    // Quotes on the screen still waiting for their paint.
    size_t waiting() const { return waiting_.size(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint || painting_)
            return false;
        // The paint runs first (sent on, past this filter), then its end is the quotes' time.
        painting_ = true;
        QCoreApplication::sendEvent(watched, event);
        painting_ = false;
        const QRegion region = static_cast<QPaintEvent *>(event)->region();
        const auto now = bench_windows::Clock::now();
        std::vector<Waiting> still;
        for (const Waiting &w : waiting_) {
            if (region.intersects(rowRect(w.row)))
                latencies_.push_back(std::chrono::duration<double, std::milli>(now - w.sent).count());
            else
                still.push_back(w);
        }
        waiting_.swap(still);
        return true;
    }

private:
    QRect rowRect(int row) const {
        return {0, grid_.rowViewportPosition(row), grid_.viewport()->width(), grid_.rowHeight(row)};
    }
    bool onScreen(int row) const {
        return !grid_.isRowHidden(row) && rowRect(row).intersects(grid_.viewport()->rect());
    }
    struct Waiting {
        int row;
        bench_windows::Clock::time_point sent;
    };
    CGridCtrl &grid_;
    std::vector<double> &latencies_;
    std::map<int, int> rowOf_;
    std::vector<Waiting> waiting_;
    bool painting_ = false;
};

void BM_QuoteWindows(benchmark::State &state) {
    for (auto _ : state)
        bench_windows::WithMainFrame(
            [&](CQuorvexApp &app, CMainFrame &frame) {
                std::vector<tagPRODUCTRECORD *> stored;
                std::vector<tagPRODUCTRECORD> quotes = addProducts(app.m_store, stored);
                std::vector<double> painted;
                std::vector<std::unique_ptr<PaintWatch>> watches;
                std::vector<int> windowOf(kProducts);
                for (int w = 0; w < kWindows; ++w) {
                    std::vector<int> listed;
                    {
                        std::lock_guard<std::recursive_mutex> lock(app.m_store.StoreLock());
                        app.m_store.priceLists[0].products.assign(stored.begin() + w * kRows,
                                                                  stored.begin() + (w + 1) * kRows);
                        for (int p = w * kRows; p < (w + 1) * kRows; ++p) {
                            listed.push_back(p);
                            windowOf[size_t(p)] = w;
                        }
                    }
                    auto *window =
                        dynamic_cast<CMarketPriceFrm *>(app.m_windowManager.OpenWindowByType(WT_MARKETPRICE));
                    if (!window) {
                        state.SkipWithError("the market price window did not open");
                        return;
                    }
                    watches.push_back(std::make_unique<PaintWatch>(*window->ProductView()->Grid(), painted));
                    watches.back()->findRows(listed);
                }
                frame.MdiArea()->tileSubWindows();
                QCoreApplication::processEvents();

                const bench_windows::GuiLoad load = bench_windows::RunGuiLoad(
                    *app.Bridge(), kQuotesPerSecond, kProducts,
                    [&](int product, int tick, bool measuring, bench_windows::Clock::time_point sent) {
                        tagPRODUCTRECORD &quote = quotes[size_t(product)];
                        moveQuote(quote, tick);
                        app.m_store.ApplyQuote(quote);
                        if (measuring)
                            watches[size_t(windowOf[size_t(product)])]->shown(product, sent);
                    });
                state.counters["quotes_per_s"] = double(load.sent) / load.seconds;
                bench_windows::ReportGuiLoad(state, load);
                const double paintedP99 = bench_windows::percentile(painted, 0.99);
                state.counters["painted_median_ms"] = bench_windows::percentile(painted, 0.5);
                state.counters["painted_p99_ms"] = paintedP99;
                state.counters["painted_quotes"] = double(painted.size());
                size_t waiting = 0;
                for (const auto &watch : watches)
                    waiting += watch->waiting();
                state.counters["unpainted_quotes"] = double(waiting);
                const bool met =
                    bench_windows::percentile(load.latencies, 0.99) < kGoalP99Ms && paintedP99 < kGoalP99Ms;
                state.SetLabel(met ? "goal p99 < 16 ms (event, painted cell): met"
                                   : "goal p99 < 16 ms (event, painted cell): MISSED");
            },
            kFrameWidth, kFrameHeight);
}

} // namespace

BENCHMARK(BM_QuoteWindows)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv) {
    return bench_windows::RunBenchmarks(argc, argv);
}
