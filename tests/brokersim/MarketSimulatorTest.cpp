#include "tools/brokersim/MarketSimulator.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace brokersim;

namespace {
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

bool onTick(double price, double tick) {
    return std::fabs(price / tick - std::round(price / tick)) < 1e-6;
}
} // namespace

TEST(MarketSimulator, SameSeedSameMarket) {
    MarketSimulator x(twoProducts(), 7, 20250102), y(twoProducts(), 7, 20250102);
    for (uint32_t t = 0; t < 200; ++t) {
        ASSERT_EQ(x.step(93000 + t), y.step(93000 + t));
    }
    EXPECT_EQ(x.market(0).last, y.market(0).last);
    EXPECT_EQ(x.ticks(1).size(), y.ticks(1).size());
}

TEST(MarketSimulator, PricesStayOnTheTickAndInsideTheLimitsWithAOrderedBook) {
    MarketSimulator sim(twoProducts(), 11, 20250102);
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
    const auto before = sim.market(0);
    double limit = before.asks[1].price; // marketable for two levels
    uint32_t wanted = before.asks[0].quantity + before.asks[1].quantity + 100;
    auto fills = sim.take(0, true, limit, wanted, 93001);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].price, before.asks[0].price);
    EXPECT_EQ(fills[0].quantity, before.asks[0].quantity);
    EXPECT_EQ(fills[1].price, before.asks[1].price);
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
    EXPECT_LE(ticks.size(), 8u);
    EXPECT_EQ(ticks.back().time, 90019u);
    EXPECT_DOUBLE_EQ(ticks.back().price, market.market(0).last);
}
