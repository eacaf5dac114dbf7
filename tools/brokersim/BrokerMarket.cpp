// Market data at the broker: quote subscriptions with their first snapshot, and for every market
// step the pushes it causes to the subscribers of that product (quote, depth, long depth and the
// new tick as compressed minute data), the triggers and fills of working orders, and now and then
// a broadcast text to the markets subscribed on main connections. A minute-data subscription gets
// the product's ticks of the day so far, then each new tick.
#include "tools/brokersim/BrokerState.h"

#include "tools/brokersim/BrokerWire.h"

#include "Quorvex/session/ReplyRecords.h"
#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/session/StoreWire.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace brokersim {

namespace {

// Points in one minute-data push: their compressed form stays well inside one frame.
constexpr size_t kMinutePointsPerPush = 2000;
// A broadcast text the control request asks for: well inside one frame and its 16-bit length.
constexpr size_t kMaxBroadcastBytes = 4000;

// Common wrapper of the market pushes: the head names the subscription, the kind of data and the
// number of items, and the data follows unchanged.
std::vector<uint8_t> bookData(uint32_t id, uint8_t kind, uint16_t count, const std::vector<uint8_t> &data) {
    tagBOOKDATAHEAD head{id, kind, 0, count};
    std::vector<uint8_t> body = wire::bytesOf(head);
    wire::appendBytes(body, data);
    return body;
}

// Book data of kind 5: the text's length, then the text in GBK with its zero.
std::vector<uint8_t> broadcastData(uint32_t id, const std::string &utf8) {
    // The length is that of the GBK text without its closing zero, though the zero is sent too:
    // the text AB gives length 2 and three bytes.
    const std::string gbk = platform::toGbk(platform::fromUtf8(utf8));
    std::vector<uint8_t> data;
    wire::append(data, uint16_t(gbk.size()));
    wire::appendBytes(data, reinterpret_cast<const uint8_t *>(gbk.c_str()), gbk.size() + 1);
    return bookData(id, BOOKDATA_BROADCAST, 1, data);
}

} // namespace

std::vector<uint8_t> Broker::quoteData(size_t i) const {
    const ProductMarket &m = market_.market(i);
    auto q = wire::zeroed<store::QuoteData>();
    q.last = m.last;
    q.equilibrium = m.last;
    q.referencePrice = m.previousClose;
    q.high = m.high;
    q.low = m.low;
    q.open = m.open;
    q.previousClose = m.previousClose;
    q.upperLimit = m.upperLimit;
    q.lowerLimit = m.lowerLimit;
    // The first level of each side is taken as the best price, so both sides of the book need at
    // least one level.
    q.bid = m.bids[0].price;
    q.ask = m.asks[0].price;
    q.bidQty = m.bids[0].quantity;
    q.askQty = m.asks[0].quantity;
    q.lastQty = m.lastQty;
    q.openInterest = m.openInterest;
    q.volume = m.volume;
    q.tickerValue = market_.market(i).trades;
    q.flag = 1;
    wire::put8(q.tradeTimeText, wire::timeText(m.tradeTime));
    return wire::bytesOf(q);
}

// Copies a fixed number of levels without looking at the book's size, so the market must keep at
// least kDepthWireLevels on each side. longDepthData sends the whole book with its counts instead.
std::vector<uint8_t> Broker::depthData(size_t i) const {
    const ProductMarket &m = market_.market(i);
    auto d = wire::zeroed<wire::DepthWire>();
    for (size_t l = 0; l < wire::kDepthWireLevels; ++l) {
        d.bidPrice[l] = m.bids[l].price;
        d.askPrice[l] = m.asks[l].price;
        d.bidQty[l] = m.bids[l].quantity;
        d.askQty[l] = m.asks[l].quantity;
    }
    return wire::bytesOf(d);
}

std::vector<uint8_t> Broker::longDepthData(size_t i) const {
    const ProductMarket &m = market_.market(i);
    auto head = wire::zeroed<wire::LongDepthHead>();
    wire::put8(head.code, market_.spec(i).code);
    head.bidCount = uint32_t(m.bids.size());
    head.askCount = uint32_t(m.asks.size());
    std::vector<uint8_t> data = wire::bytesOf(head);
    // The third value is made up from the quantity: 10 gives 1 + 10 / 5 = 3, and a quantity of
    // zero still gives 1. Bids must go out before asks, since the head's two counts are the sole
    // division between them.
    auto level = [&](const Level &l) {
        wire::append(data, wire::LongDepthLevel{l.price, l.quantity, 1 + l.quantity / 5});
    };
    for (const auto &l : m.bids)
        level(l);
    for (const auto &l : m.asks)
        level(l);
    return data;
}

// ---------------------------------------------------------------------------------------------
// Subscriptions

void Broker::onSubscribe(Request &r) {
    tagSUBSCRIBEBODY b{};
    if (!r.read(b) || b.kind < SUBSCRIBE_QUOTE || b.kind > SUBSCRIBE_MINUTE) {
        replyStatus(r, 0x8A000002);
        return;
    }
    size_t i = market_.find(wire::text8(b.code));
    if (i == MarketSimulator::npos) {
        // The refusal has the form of a subscribe reply with id 0, not that of a bare status.
        std::vector<uint8_t> body;
        wire::append(body, tagSUBSCRIBEREPLY{0x8A030004, 0});
        reply(r, body, FRAME_PLAIN);
        return;
    }
    // One id per connection, kind and product: a second subscription gets the same id.
    uint32_t id = 0;
    for (const auto &f : feeds_[i])
        if (f.connection == r.conn.id && f.kind == b.kind)
            id = f.id;
    // Zero marks that no feed was found, so ids given out must not be zero. The counter is shared
    // with onMainSubscribe, which keeps quote and broadcast ids apart.
    if (!id) {
        id = nextSubscription_++;
        feeds_[i].push_back({r.conn.id, id, b.kind});
    }
    std::vector<uint8_t> body;
    wire::append(body, tagSUBSCRIBEREPLY{0, id});
    std::vector<uint8_t> snapshot = b.kind == SUBSCRIBE_QUOTE       ? quoteData(i)
                                    : b.kind == SUBSCRIBE_DEPTH     ? depthData(i)
                                    : b.kind == SUBSCRIBE_LONGDEPTH ? longDepthData(i)
                                                                    : std::vector<uint8_t>{};
    wire::appendBytes(body, snapshot);
    reply(r, body, FRAME_PLAIN);
    // The day's ticks go out after the reply, so the client knows the id before data arrives under
    // it. Repeating the subscription keeps the id but sends the day again from the start.
    if (b.kind == SUBSCRIBE_MINUTE)
        feedMinuteData(r.conn, id, i, 0, r.out);
}

void Broker::onMainSubscribe(Request &r) {
    tagSUBSCRIBEBODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string marketName = wire::text8(b.code);
    uint32_t id = 0;
    // The market name is kept as received, and the broadcasts later find their feeds by comparing
    // it exactly.
    for (const auto &f : marketFeeds_)
        if (f.connection == r.conn.id && f.market == marketName)
            id = f.id;
    if (!id) {
        id = nextSubscription_++;
        marketFeeds_.push_back({r.conn.id, id, marketName});
    }
    std::vector<uint8_t> body;
    wire::append(body, tagSUBSCRIBEREPLY{0, id});
    reply(r, body, FRAME_PLAIN);
}

// Ticks from `first` on, in pushes of at most kMinutePointsPerPush points, zlib-compressed.
void Broker::feedMinuteData(Connection &conn, uint32_t id, size_t i, size_t first, Outputs &out) {
    const auto &ticks = market_.ticks(i);
    // With 4500 ticks from index 0 this makes pushes of 2000, 2000 and 500. A start at or past the
    // end sends nothing.
    for (size_t begin = first; begin < ticks.size(); begin += kMinutePointsPerPush) {
        size_t end = std::min(ticks.size(), begin + kMinutePointsPerPush);
        std::vector<uint8_t> raw;
        raw.reserve((end - begin) * sizeof(tagSTORETICK));
        for (size_t t = begin; t < end; ++t) {
            tagSTORETICK point{ticks[t].date, ticks[t].time, ticks[t].price, ticks[t].volume, {}};
            wire::append(raw, point);
        }
        // compressBound gives the largest size the output can take. compress2 then overwrites
        // packedSize with the real size, to which the buffer is cut before it is sent.
        uLongf packedSize = compressBound(uLong(raw.size()));
        std::vector<uint8_t> packed(packedSize);
        if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_SPEED) != Z_OK)
            return;
        packed.resize(packedSize);
        auto head = wire::zeroed<wire::MinuteHead>();
        wire::put8(head.code, market_.spec(i).code);
        head.date = ticks[begin].date;
        head.firstTime = ticks[begin].time;
        head.lastTime = ticks[end - 1].time;
        head.points = uint32_t(end - begin);
        head.rawLength = uint32_t(raw.size());
        head.compressedLength = uint32_t(packed.size());
        std::vector<uint8_t> data = wire::bytesOf(head);
        // Zeros fill the gap between the head and the fixed offset at which the compressed data
        // has to begin.
        data.resize(wire::kMinuteWireDataOffset, 0);
        wire::appendBytes(data, packed);
        pushTo(conn, FRAME_PLAIN, PUSH_BOOKDATA, bookData(id, BOOKDATA_MINUTE, uint16_t(end - begin), data), out);
    }
}

// ---------------------------------------------------------------------------------------------
// The market's steps

void Broker::feedProduct(size_t i, Outputs &out) {
    // Each form is built at most once per call, when its first subscriber comes up, and then
    // shared. Only the wrapper with the subscription id differs between connections.
    std::vector<uint8_t> quote, depth, longDepth;
    for (const Feed &f : feeds_[i]) {
        Connection *conn = connection(f.connection);
        if (!conn)
            continue;
        switch (f.kind) {
        case SUBSCRIBE_QUOTE:
            if (quote.empty())
                quote = quoteData(i);
            pushTo(*conn, FRAME_PLAIN, PUSH_BOOKDATA, bookData(f.id, BOOKDATA_QUOTE, 1, quote), out);
            break;
        case SUBSCRIBE_DEPTH:
            if (depth.empty())
                depth = depthData(i);
            pushTo(*conn, FRAME_PLAIN, PUSH_BOOKDATA, bookData(f.id, BOOKDATA_DEPTH, 1, depth), out);
            break;
        case SUBSCRIBE_LONGDEPTH:
            if (longDepth.empty())
                longDepth = longDepthData(i);
            pushTo(*conn, FRAME_PLAIN, PUSH_BOOKDATA, bookData(f.id, BOOKDATA_LONGDEPTH, 1, longDepth), out);
            break;
        case SUBSCRIBE_MINUTE:
            // Starts at the newest tick, as the earlier ones went out with the subscription or in
            // previous steps. With no ticks the subtraction wraps to the largest index, and the
            // loop in feedMinuteData does not run.
            feedMinuteData(*conn, f.id, i, market_.ticks(i).size() - 1, out);
            break;
        default:
            break;
        }
    }
}

// Each feed's text ends with the last price of the first product found in its market. If there is
// none, the text goes out without a price.
void Broker::broadcast(Outputs &out) {
    for (const MarketFeed &f : marketFeeds_) {
        Connection *conn = connection(f.connection);
        if (!conn)
            continue;
        std::string text = f.market + " 行情提示：交易正常，请注意风险。";
        for (size_t i = 0; i < market_.size(); ++i) {
            if (market_.spec(i).market != f.market)
                continue;
            char price[64];
            std::snprintf(price, sizeof price, " %s 最新价 %.2f", market_.spec(i).code.c_str(), market_.market(i).last);
            text += price;
            break;
        }
        pushTo(*conn, FRAME_SESSIONKEY, PUSH_BOOKDATA, broadcastData(f.id, text), out);
    }
}

// Refuses an unknown market, an empty text and one above the size limit. True means the text was
// accepted, even if nobody is subscribed to that market.
bool Broker::broadcastTo(const std::string &market, const std::string &text, Outputs &out) {
    bool known = false;
    for (size_t i = 0; i < market_.size() && !known; ++i)
        known = market_.spec(i).market == market;
    if (!known || text.empty() || text.size() > kMaxBroadcastBytes)
        return false;
    for (const MarketFeed &f : marketFeeds_)
        if (Connection *conn = f.market == market ? connection(f.connection) : nullptr)
            pushTo(*conn, FRAME_SESSIONKEY, PUSH_BOOKDATA, broadcastData(f.id, text), out);
    return true;
}

// Broadcast texts follow the market's steps, yet at a high rate no faster than broadcastSeconds
// apart: every text stays in the client's general messages for the whole session.
bool Broker::broadcastDue() {
    const uint64_t now = nowFileTime();
    const uint64_t spacing = uint64_t(options_.broadcastSeconds) * 10'000'000;
    // Zero means nothing was sent yet. The middle test covers a clock set back: the unsigned
    // difference would wrap, so the text is simply allowed. With 30 seconds the spacing is
    // 300,000,000 units.
    if (lastBroadcast_ != 0 && now >= lastBroadcast_ && now - lastBroadcast_ < spacing)
        return false;
    lastBroadcast_ = now;
    return true;
}

// The lock is held for the whole batch. The clock is read once, so all steps of one call carry the
// same time.
void Broker::advance(uint32_t steps, Outputs &out) {
    std::lock_guard guard(lock_);
    uint32_t date, time;
    clockToSim(date, time);
    for (uint32_t s = 0; s < steps; ++s) {
        size_t i = market_.step(time);
        if (i == MarketSimulator::npos)
            return;
        // Subscribers get the new market data before the orders it triggers or fills are settled,
        // so a client sees the price ahead of its effect.
        feedProduct(i, out);
        settleMarket(i, out);
        // The order of the tests matters: zero turns broadcasts off and must be caught before the
        // remainder, and broadcastDue comes last because it records the time when it agrees. With
        // 50, steps 50 and 100 are candidates; one refused for spacing waits for the next
        // multiple.
        if (options_.broadcastEvery && ++steps_ % options_.broadcastEvery == 0 && broadcastDue())
            broadcast(out);
    }
}

} // namespace brokersim
