// The simulated market: for each product a seeded random walk on its price tick, a depth book
// of ten levels a side around the last price, and the day's trades, which feed the ticker and
// the minute data. Deterministic for a given seed and sequence of calls.
#pragma once

#include "tools/brokersim/Scenario.h"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace brokersim {

struct Level {
    double price = 0.0;
    uint32_t quantity = 0;
};

inline constexpr size_t kDepthLevels = 10;

struct ProductMarket {
    double last = 0.0;
    uint32_t lastQty = 0;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double previousClose = 0.0;
    double upperLimit = 0.0;
    double lowerLimit = 0.0;
    uint32_t volume = 0;
    uint32_t trades = 0; // the day's trades
    uint32_t openInterest = 0;
    double turnover = 0.0;
    uint32_t tradeDate = 0; // YYYYMMDD
    uint32_t tradeTime = 0; // HHMMSS
    std::array<Level, kDepthLevels> bids{};
    std::array<Level, kDepthLevels> asks{};
};

struct MarketTick {
    uint32_t date;
    uint32_t time;
    double price;
    uint32_t volume;
};

class MarketSimulator {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    MarketSimulator(const std::vector<ProductSpec> &products, uint64_t seed, uint32_t date);

    size_t size() const { return specs_.size(); }
    size_t find(std::string_view code) const;
    const ProductSpec &spec(size_t i) const { return specs_[i]; }
    const ProductMarket &market(size_t i) const { return markets_[i]; }
    const std::vector<MarketTick> &ticks(size_t i) const { return ticks_[i]; }

    // One trade of a randomly chosen product at the given time of day (HHMMSS): the price moves
    // by a few ticks, the book is rebuilt around it. Gives the product's index.
    size_t step(uint32_t time);
    // The same for a chosen product.
    void stepProduct(size_t i, uint32_t time);
    // One trade of a product at a chosen price (to its tick, inside the day's limits), as a test
    // that needs the market at a price asks for.
    void tradeAt(size_t i, double price, uint32_t time);

    // The day's ticks kept per product. A finished minute older than the newest ticks a chart
    // shows keeps only the trades that make its bar (its first, highest, lowest and last), each
    // carrying the volume of the trades let go before it: minute data sent later builds the same
    // bars and the same newest ticks, and a day at a high rate needs a few ticks a minute.
    // Beyond kTickHistoryMax (a minute busier than that) the oldest quarter is let go.
    static constexpr size_t kTickHistoryMax = 400000;
    void setTickHistoryLimit(size_t limit) { tickLimit_ = limit < 4 ? 4 : limit; }

    // Takes up to `quantity` from the book against an order of the given side and limit price,
    // best level first; gives the fills (price, quantity). The book's levels shrink accordingly,
    // and each fill counts as a market trade.
    std::vector<Level> take(size_t i, bool buy, double limit, uint32_t quantity, uint32_t time);

private:
    void rebuildBook(size_t i);
    void recordTrade(size_t i, double price, uint32_t quantity, uint32_t time);
    void settleFinishedMinutes(size_t i);
    double roundToTick(size_t i, double price) const;

    std::vector<ProductSpec> specs_;
    std::vector<ProductMarket> markets_;
    std::vector<std::vector<MarketTick>> ticks_;
    // Per product: ticks before this index are settled (at most four a minute), and the size at
    // which the next minutes are settled.
    std::vector<size_t> settled_;
    std::vector<size_t> nextSettle_;
    std::mt19937_64 random_;
    uint32_t date_;
    size_t tickLimit_ = kTickHistoryMax;
};

} // namespace brokersim
