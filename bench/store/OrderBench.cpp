// Order and trade pushes applied per second with 500 working orders and 200 trades on the
// books. Run by hand in release.
#include "Quorvex/session/TradingDataStore.h"
#include "platform/core/Utf16.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The index becomes the first eight hex digits, so 255 gives 000000FF-5566-... and different
// indexes never share an id. The 36 characters and the terminator fit in the 40 bytes.
std::string idOf(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-5566-7788-99AA-BBCCDDEEFF00", i);
    return text;
}

tagORDERPUSH pushOf(const std::string &id, uint32_t quantity, const std::string &tradeNo, int product) {
    tagORDERPUSH p = {};
    platform::copyField8(p.orderId, id);
    p.quantity = quantity;
    p.price = 3000;
    platform::copyField8(p.date, "20261217");
    platform::copyField8(p.time, "09:30:00");
    platform::copyField8(p.tradeExtOrderNo, tradeNo);
    // Codes repeat every 50 products: product 73 becomes P10023.
    platform::copyField8(p.code, "P" + std::to_string(10000 + product % 50));
    p.openFlag = 1;
    p.activeWord = 1;
    p.side = 1;
    return p;
}

// 500 working orders of 50 products and 200 trades.
void fillBooks(CTradingDataStore &store) {
    // Emptying the store first lets a benchmark call this again without piling new entries on old
    // ones.
    store.Clear();
    for (int i = 0; i < 500; ++i) {
        tagORDERPUSH p = pushOf(idOf(i), 1000000, "", i);
        store.ApplyOrderReceived(&p, sizeof p);
    }
    for (int i = 0; i < 200; ++i) {
        // Reuses the ids of the first 200 orders, so each of those gets one trade of quantity 1
        // against 1,000,000 ordered.
        tagORDERPUSH t = pushOf(idOf(i), 1, "F" + std::to_string(i), i);
        store.ApplyTrade(&t, sizeof t);
    }
}

void OrderReceivedThenCancelled(benchmark::State &state) {
    CTradingDataStore store;
    fillBooks(store);
    int n = 0;
    for (auto _ : state) {
        // Ids start at 100000, clear of the 0 to 499 that fillBooks used.
        tagORDERPUSH p = pushOf(idOf(100000 + n), 3, "", n);
        store.ApplyOrderReceived(&p, sizeof p);
        store.ApplyOrderStatus(&p, sizeof p);
        ++n;
    }
    // Each iteration applies two pushes, hence the factor.
    state.SetItemsProcessed(2 * static_cast<int64_t>(state.iterations()));
}
BENCHMARK(OrderReceivedThenCancelled);

void TradePushes(benchmark::State &state) {
    CTradingDataStore store;
    fillBooks(store);
    int n = 0;
    for (auto _ : state) {
        // Trade 730 goes to order 230 under number B730; n keeps counting across refills, so
        // numbers don't repeat.
        tagORDERPUSH t = pushOf(idOf(n % 500), 1, "B" + std::to_string(n), n % 500);
        store.ApplyTrade(&t, sizeof t);
        if (++n % 1000 == 0) {
            state.PauseTiming(); // back to 200 trades
            fillBooks(store);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(TradePushes);

} // namespace
