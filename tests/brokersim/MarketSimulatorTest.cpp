/*
 * Drives the market simulator with fixed seeds and checks the rules its callers depend on:
 * repeatable runs, prices on the tick and within the limits, an ordered book, and fills that
 * respect a limit price. Stepping a product trades it and adds to its tick history, while taking
 * from the book consumes quantity and moves the last price. The final tests bound that history and
 * compare it with a separately kept list of trades, reduced to minute bars by a helper. Times are
 * whole numbers written as HHMMSS.
 */
#include "tools/brokersim/MarketSimulator.h"

#include "Quorvex/chartfeed/DbFetch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

using namespace brokersim;

namespace {
// Both start prices are whole multiples of their tick: 68500 / 10 = 6850 and 452.5 / 0.05 = 9050.
// The fractional tick brings in rounding that a whole one would hide.
std::vector<ProductSpec> twoProducts() {
    ProductSpec a;
    a.code = "CU2503";
    a.tick = 10;
    a.startPrice = 68500;
    ProductSpec b;
    b.code = "AU2503";
    b.tick = 0.05;
    b.startPrice = 452.5;
    return {a, b};
}

// Compares with a tolerance because 0.05 has no exact binary form. 452.5 gives a ratio of about
// 9050 and passes; 452.52 gives 9050.4, is off by 0.4 and fails.
bool onTick(double price, double tick) {
    return std::fabs(price / tick - std::round(price / tick)) < 1e-6;
}
} // namespace

TEST(MarketSimulator, SameSeedSameMarket) {
    MarketSimulator x(twoProducts(), 7, 20250102), y(twoProducts(), 7, 20250102);
    for (uint32_t t = 0; t < 200; ++t) {
        // ASSERT stops at the first step that differs, since the later ones would merely repeat
        // the same divergence.
        ASSERT_EQ(x.step(93000 + t), y.step(93000 + t));
    }
    EXPECT_EQ(x.market(0).last, y.market(0).last);
    EXPECT_EQ(x.ticks(1).size(), y.ticks(1).size());
}

TEST(MarketSimulator, PricesStayOnTheTickAndInsideTheLimitsWithAOrderedBook) {
    MarketSimulator sim(twoProducts(), 11, 20250102);
    // The remainder keeps the times between 93000 and 93059, so the seconds part stays below 60.
    for (uint32_t t = 0; t < 2000; ++t)
        sim.step(93000 + t % 60);
    for (size_t i = 0; i < sim.size(); ++i) {
        const auto &m = sim.market(i);
        double tick = sim.spec(i).tick;
        EXPECT_TRUE(onTick(m.last, tick));
        EXPECT_LE(m.last, m.upperLimit);
        EXPECT_GE(m.last, m.lowerLimit);
        EXPECT_LE(m.low, m.last);
        EXPECT_GE(m.high, m.last);
        for (size_t level = 1; level < kDepthLevels; ++level) {
            EXPECT_LT(m.bids[level].price, m.bids[level - 1].price);
            EXPECT_GT(m.asks[level].price, m.asks[level - 1].price);
        }
        EXPECT_LT(m.bids[0].price, m.asks[0].price);
        uint32_t volume = 0;
        for (const auto &tick : sim.ticks(i))
            volume += tick.volume;
        EXPECT_EQ(volume, m.volume) << "every trade is a tick of the day";
    }
}

TEST(MarketSimulator, TakeFillsBestLevelsFirstUpToTheLimit) {
    MarketSimulator sim(twoProducts(), 3, 20250102);
    // A copy, because take changes the book and the checks below need the quantities from before.
    const auto before = sim.market(0);
    double limit = before.asks[1].price; // marketable for two levels
    // Asks for 100 more than the two levels hold, so the limit price ends the filling and not the
    // quantity. With 5 and 8 on offer, 113 are wanted and 13 are within reach.
    uint32_t wanted = before.asks[0].quantity + before.asks[1].quantity + 100;
    auto fills = sim.take(0, true, limit, wanted, 93001);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].price, before.asks[0].price);
    EXPECT_EQ(fills[0].quantity, before.asks[0].quantity);
    EXPECT_EQ(fills[1].price, before.asks[1].price);
    // The emptied best level is expected to stay in place with quantity 0.
    EXPECT_EQ(sim.market(0).asks[0].quantity, 0u);
    EXPECT_EQ(sim.market(0).last, before.asks[1].price);

    auto none = sim.take(0, false, before.bids[0].price + 1000, 5, 93002);
    EXPECT_TRUE(none.empty()) << "a sell above the best bid rests";
}

TEST(MarketSimulator, TickHistoryStaysWithinItsLimitKeepingTheNewest) {
    std::vector<brokersim::ProductSpec> products(1);
    products[0].code = "X";
    brokersim::MarketSimulator market(products, 3, 20261217);
    market.setTickHistoryLimit(8);
    for (uint32_t t = 0; t < 20; ++t)
        market.stepProduct(0, 90000 + t);
    const auto &ticks = market.ticks(0);
    // An upper bound and not an equality, so trimming may drop more than one old tick at a time.
    EXPECT_LE(ticks.size(), 8u);
    EXPECT_EQ(ticks.back().time, 90019u);
    EXPECT_DOUBLE_EQ(ticks.back().price, market.market(0).last);
}

namespace {
// The bars of a run of ticks: per minute its first time, open, high, low, close and volume.
std::vector<std::array<double, 6>> barsOf(const std::vector<MarketTick> &ticks) {
    std::vector<std::array<double, 6>> bars;
    for (const MarketTick &t : ticks) {
        // Dividing by 100 drops the seconds: 90059 gives 900 and 90100 gives 901, which opens a
        // new bar. Just the latest bar is compared, so the ticks have to come in time order.
        if (bars.empty() || uint32_t(bars.back()[0]) / 100 != t.time / 100) {
            // The volume starts at 0 because this same tick is added to it below.
            bars.push_back({double(t.time), t.price, t.price, t.price, t.price, 0.0});
        }
        auto &bar = bars.back();
        bar[2] = std::max(bar[2], t.price);
        bar[3] = std::min(bar[3], t.price);
        bar[4] = t.price;
        bar[5] += t.volume;
    }
    return bars;
}
} // namespace

TEST(MarketSimulator, ALongDayKeepsFourTicksAMinuteWithTheSameBarsAndTheNewestTicksWhole) {
    std::vector<brokersim::ProductSpec> products(1);
    products[0].code = "X";
    products[0].tick = 1;
    products[0].startPrice = 5000;
    brokersim::MarketSimulator market(products, 5, 20261217);
    std::vector<MarketTick> trades; // every trade, as it came
    for (uint32_t n = 0; n < 200000; ++n) {
        const uint32_t second = n / 50; // fifty trades a second from 09:00:00
        // 200000 trades at fifty a second last 4000 seconds, which touches 67 minutes. The last
        // second, 3999, becomes 90000 + 10000 + 600 + 39 = 100639.
        const uint32_t time = 90000 + (second / 3600) * 10000 + (second / 60 % 60) * 100 + second % 60;
        market.stepProduct(0, time);
        trades.push_back({20261217, time, market.market(0).last, market.market(0).lastQty});
    }
    const auto &ticks = market.ticks(0);
    EXPECT_LT(ticks.size(), 4 * 67 + 3000 + 4096) << "four ticks a finished minute, the newest whole";
    EXPECT_EQ(market.market(0).trades, 200000u);
    // Equal bars mean that thinning a minute keeps its open, high, low and close and carries the
    // volume of the dropped ticks over to those that remain.
    EXPECT_EQ(barsOf(ticks), barsOf(trades));
    ASSERT_GE(ticks.size(), size_t{kChartTicksShown});
    // Counted from the back, because thinning shifts the positions from the front. The size check
    // above keeps the subtraction from wrapping.
    for (size_t back = 1; back <= kChartTicksShown; ++back) {
        const MarketTick &got = ticks[ticks.size() - back];
        const MarketTick &want = trades[trades.size() - back];
        ASSERT_TRUE(got.time == want.time && got.price == want.price && got.volume == want.volume) << back;
    }
}
