#include "tools/brokersim/MarketSimulator.h"

#include <algorithm>
#include <cmath>

namespace brokersim {

MarketSimulator::MarketSimulator(const std::vector<ProductSpec> &products, uint64_t seed, uint32_t date)
    : specs_(products), markets_(products.size()), ticks_(products.size()), random_(seed), date_(date) {
    for (size_t i = 0; i < specs_.size(); ++i) {
        ProductMarket &m = markets_[i];
        m.previousClose = specs_[i].startPrice;
        m.last = specs_[i].startPrice;
        m.upperLimit = roundToTick(i, m.previousClose * 1.1);
        m.lowerLimit = roundToTick(i, m.previousClose * 0.9);
        m.openInterest = 1000 + uint32_t(random_() % 9000);
        rebuildBook(i);
    }
}

size_t MarketSimulator::find(std::string_view code) const {
    for (size_t i = 0; i < specs_.size(); ++i)
        if (specs_[i].code == code)
            return i;
    return npos;
}

double MarketSimulator::roundToTick(size_t i, double price) const {
    double tick = specs_[i].tick;
    return std::round(price / tick) * tick;
}

size_t MarketSimulator::step(uint32_t time) {
    if (specs_.empty())
        return npos;
    size_t i = size_t(random_() % specs_.size());
    stepProduct(i, time);
    return i;
}

void MarketSimulator::stepProduct(size_t i, uint32_t time) {
    const ProductMarket &m = markets_[i];
    // A walk of -2..+2 ticks, kept inside the day's limits.
    int moves = int(random_() % 5) - 2;
    double price = roundToTick(i, m.last + moves * specs_[i].tick);
    price = std::clamp(price, m.lowerLimit, m.upperLimit);
    uint32_t quantity = 1 + uint32_t(random_() % 20);
    recordTrade(i, price, quantity, time);
    rebuildBook(i);
}

void MarketSimulator::tradeAt(size_t i, double price, uint32_t time) {
    const ProductMarket &m = markets_[i];
    recordTrade(i, std::clamp(roundToTick(i, price), m.lowerLimit, m.upperLimit), 1, time);
    rebuildBook(i);
}

void MarketSimulator::recordTrade(size_t i, double price, uint32_t quantity, uint32_t time) {
    ProductMarket &m = markets_[i];
    if (m.volume == 0) {
        m.open = m.high = m.low = price;
    } else {
        m.high = std::max(m.high, price);
        m.low = std::min(m.low, price);
    }
    m.last = price;
    m.lastQty = quantity;
    m.volume += quantity;
    m.turnover += price * quantity * specs_[i].multiplier;
    m.tradeDate = date_;
    m.tradeTime = time;
    auto &ticks = ticks_[i];
    if (ticks.size() >= tickLimit_)
        ticks.erase(ticks.begin(), ticks.begin() + std::ptrdiff_t(tickLimit_ / 4));
    ticks.push_back({date_, time, price, quantity});
}

void MarketSimulator::rebuildBook(size_t i) {
    ProductMarket &m = markets_[i];
    double tick = specs_[i].tick;
    // The spread is one tick; the last price sits on one side of it at random.
    double bestBid = random_() % 2 ? m.last : roundToTick(i, m.last - tick);
    for (size_t level = 0; level < kDepthLevels; ++level) {
        m.bids[level] = {roundToTick(i, bestBid - double(level) * tick), 5 + uint32_t(random_() % 50)};
        m.asks[level] = {roundToTick(i, bestBid + double(level + 1) * tick), 5 + uint32_t(random_() % 50)};
    }
}

std::vector<Level> MarketSimulator::take(size_t i, bool buy, double limit, uint32_t quantity, uint32_t time) {
    std::vector<Level> fills;
    auto &side = buy ? markets_[i].asks : markets_[i].bids;
    for (Level &level : side) {
        if (quantity == 0 || level.quantity == 0)
            break;
        bool marketable = buy ? level.price <= limit + 1e-9 : level.price >= limit - 1e-9;
        if (!marketable)
            break;
        uint32_t q = std::min(quantity, level.quantity);
        fills.push_back({level.price, q});
        level.quantity -= q;
        quantity -= q;
        recordTrade(i, level.price, q, time);
    }
    return fills;
}

} // namespace brokersim
