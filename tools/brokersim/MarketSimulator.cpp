#include "tools/brokersim/MarketSimulator.h"

#include <algorithm>
#include <cmath>

#include "Quorvex/chartfeed/DbFetch.h"

namespace brokersim {

namespace {

// New ticks between two settlings of a product's finished minutes.
constexpr size_t kSettleStride = 4096;

bool sameMinute(const MarketTick &a, const MarketTick &b) {
    return a.date == b.date && a.time / 100 == b.time / 100;
}

// The end of the minute that begins at `first`.
size_t minuteEnd(const std::vector<MarketTick> &ticks, size_t first, size_t end) {
    size_t last = first + 1;
    while (last < end && sameMinute(ticks[last], ticks[first]))
        ++last;
    return last;
}

// Writes the trades that make the bar of ticks [first, end) to `out`: its first, highest,
// lowest and last, in their order, each with the volume traded since the previous one kept.
size_t settleMinute(std::vector<MarketTick> &ticks, size_t first, size_t end, size_t out) {
    size_t high = first, low = first;
    for (size_t t = first; t < end; ++t) {
        if (ticks[t].price > ticks[high].price)
            high = t;
        if (ticks[t].price < ticks[low].price)
            low = t;
    }
    uint32_t volume = 0;
    for (size_t t = first; t < end; ++t) {
        volume += ticks[t].volume;
        if (t == first || t == high || t == low || t == end - 1) {
            MarketTick kept = ticks[t];
            kept.volume = volume;
            ticks[out++] = kept;
            volume = 0;
        }
    }
    return out;
}

} // namespace

MarketSimulator::MarketSimulator(const std::vector<ProductSpec> &products, uint64_t seed, uint32_t date)
    : specs_(products), markets_(products.size()), ticks_(products.size()), settled_(products.size(), 0),
      nextSettle_(products.size(), kSettleStride), random_(seed), date_(date) {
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
    ++m.trades;
    m.turnover += price * quantity * specs_[i].multiplier;
    m.tradeDate = date_;
    m.tradeTime = time;
    auto &ticks = ticks_[i];
    if (ticks.size() >= tickLimit_) {
        const size_t dropped = tickLimit_ / 4;
        ticks.erase(ticks.begin(), ticks.begin() + std::ptrdiff_t(dropped));
        settled_[i] = settled_[i] > dropped ? settled_[i] - dropped : 0;
        nextSettle_[i] = nextSettle_[i] > dropped ? nextSettle_[i] - dropped : 0;
    }
    ticks.push_back({date_, time, price, quantity});
    if (ticks.size() >= nextSettle_[i])
        settleFinishedMinutes(i);
}

// Settles the finished minutes that lie before the newest ticks a chart shows; the ticks after
// them move down.
void MarketSimulator::settleFinishedMinutes(size_t i) {
    auto &ticks = ticks_[i];
    nextSettle_[i] = ticks.size() + kSettleStride;
    if (ticks.size() <= settled_[i] + kChartTicksShown)
        return;
    // Whole minutes only: the minute of the oldest tick shown stays as it came.
    const size_t shown = ticks.size() - kChartTicksShown;
    size_t out = settled_[i];
    size_t first = settled_[i];
    for (size_t end = minuteEnd(ticks, first, ticks.size()); end <= shown;
         first = end, end = minuteEnd(ticks, first, ticks.size()))
        out = settleMinute(ticks, first, end, out);
    ticks.erase(ticks.begin() + std::ptrdiff_t(out), ticks.begin() + std::ptrdiff_t(first));
    settled_[i] = out;
    nextSettle_[i] = ticks.size() + kSettleStride;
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
