// Quote pushes applied per second with 1,000 products subscribed (and, with positions and
// working orders, the account recalculation each quote triggers). Run by hand in release.
#include "Quorvex/session/TradingDataStore.h"
#include "platform/core/Utf16.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::u16string codeOf(int i) {
    const std::string s = "P" + std::to_string(10000 + i);
    return std::u16string(s.begin(), s.end());
}

std::vector<tagPRODUCTRECORD> quotesFor(int products) {
    std::vector<tagPRODUCTRECORD> quotes(products);
    for (int i = 0; i < products; ++i) {
        tagPRODUCTRECORD &q = quotes[i];
        q = {};
        platform::copyField(q.code, codeOf(i));
        q.bidQty = q.askQty = 5;
        q.lastQty = 1;
        q.last = 100.0;
        platform::copyField(q.tradeTimeText, u"09:30:00");
    }
    return quotes;
}

void QuotesWithProductsSubscribed(benchmark::State &state) {
    CTradingDataStore store;
    const int products = 1000;
    for (int i = 0; i < products; ++i)
        store.AddProduct(codeOf(i));
    auto quotes = quotesFor(products);
    size_t n = 0;
    for (auto _ : state) {
        tagPRODUCTRECORD &q = quotes[n++ % quotes.size()];
        q.last += (n & 1) ? 0.5 : -0.5;
        store.ApplyQuote(q);
        if ((n & 0xFFFFF) == 0) {
            // Keep the ticker blocks at a trading day's size.
            state.PauseTiming();
            store.Clear();
            for (int i = 0; i < products; ++i)
                store.AddProduct(codeOf(i));
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(QuotesWithProductsSubscribed);

} // namespace

BENCHMARK_MAIN();
