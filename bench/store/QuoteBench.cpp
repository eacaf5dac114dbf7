// Quote pushes applied per second with 1,000 products subscribed (and, with positions and
// working orders, the account recalculation each quote triggers). Run by hand in release.
#include "Quorvex/session/TradingDataStore.h"
#include "platform/core/Utf16.h"

#include <benchmark/benchmark.h>

#include <cstring>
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

// 100 products held (a long and a short record each) with parameters; every quote is for a held
// product, so each one runs the account recalculation.
void QuotesWithPositionsRecalculated(benchmark::State &state) {
    CTradingDataStore store;
    const int products = 1000, held = 100;
    for (int i = 0; i < products; ++i)
        store.AddProduct(codeOf(i));
    std::vector<uint8_t> params(8 + held * 168, 0);
    const uint32_t count = held;
    std::memcpy(params.data() + 4, &count, 4);
    for (int i = 0; i < held; ++i) {
        const std::string code = "P" + std::to_string(10000 + i);
        const double multiplier = 10, rate = 0.1;
        std::memcpy(params.data() + 8 + i * 168, code.data(), code.size());
        std::memcpy(params.data() + 8 + i * 168 + 72, &multiplier, 8);
        std::memcpy(params.data() + 8 + i * 168 + 112, &rate, 8);
    }
    store.ApplyReqexParams(params.data(), params.size());
    for (int i = 0; i < held; ++i) {
        tagTRADERECORD t = {};
        platform::copyField(t.code, codeOf(i));
        store.UpdatePosition(1, t, 3, 0, 100.0);
    }
    auto quotes = quotesFor(held);
    for (auto &q : quotes) {
        q.tradingState = 2;
        q.lastQty = 0; // no ticker entries: this measures the pricing and the recalculation
    }
    size_t n = 0;
    for (auto _ : state) {
        tagPRODUCTRECORD &q = quotes[n++ % quotes.size()];
        q.last += (n & 1) ? 0.5 : -0.5;
        store.ApplyQuote(q);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(QuotesWithPositionsRecalculated);

} // namespace
