/*
 * Keeps one account's orders, trades and positions in memory and answers requests and market moves
 * with lists of order events. A new order is checked, numbered, stored and, unless it waits for a
 * condition, filled from the simulated market; onMarket later releases waiting orders and tries
 * the active ones again. Both ways end in fill, which turns the levels the market gives into
 * trades that book posts to the positions. Those positions, less the closing orders still resting,
 * limit what a further closing order may ask for. Finished orders are taken off the list once the
 * pointers and references into it are done with.
 */
#include "tools/brokersim/AccountBook.h"

#include "platform/core/Guid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace brokersim {

// Buys add to a long record and sells add to a short one: a short of 5 from before with 2 sold and
// 3 bought today is 4. The sum is signed 64-bit, so an overdrawn record gives 0 instead of
// wrapping round.
uint32_t BrokerPosition::net() const {
    int64_t n = int64_t(previousQty) + (isLong ? int64_t(boughtToday) - soldToday : int64_t(soldToday) - boughtToday);
    return n > 0 ? uint32_t(n) : 0;
}

AccountBook::AccountBook(std::string account, double cash, uint32_t orderNoBase)
    : account_(std::move(account)), cash_(cash), nextOrder_(orderNoBase) {}

// Appends without looking for an existing record. Given the same code and side twice, closable
// adds both records up, while book posts trades to the first.
void AccountBook::addPreviousPosition(const std::string &code, bool isLong, uint32_t quantity, double price) {
    BrokerPosition p;
    p.code = code;
    p.isLong = isLong;
    p.previousQty = quantity;
    p.previousPrice = price;
    positions_.push_back(p);
}

std::string AccountBook::nextOrderNo() {
    return std::to_string(nextOrder_++);
}

// At most 1 + 8 + 1 + 10 characters and the zero, 21 bytes, so the text fits even when the counter
// outgrows its six digits.
std::string AccountBook::nextTradeNo() {
    char text[24];
    std::snprintf(text, sizeof text, "T%s-%06u", account_.substr(0, 8).c_str(), nextTrade_++);
    return text;
}

std::string AccountBook::newOrderId() {
    // Unique within the broker's run: the account's hash and a counter fill the GUID's fields.
    platform::GUID g{};
    uint64_t counter = idCounter_++;
    // FNV-1a over the account's name, so books of different accounts that count from the same
    // number still give different ids.
    uint32_t accountHash = 2166136261u;
    for (char c : account_)
        accountHash = (accountHash ^ uint8_t(c)) * 16777619u;
    g.Data1 = accountHash;
    g.Data2 = uint16_t(counter >> 48);
    g.Data3 = uint16_t(0x4000 | ((counter >> 32) & 0x0FFF));
    // The counter goes in with its highest byte first; the first byte then gives up its top two
    // bits to the GUID's variant, as Data3 gave four to the version. The low 62 bits remain, and
    // they keep the ids of one account apart.
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = uint8_t(counter >> (8 * (7 - i)));
    g.Data4[0] = uint8_t(0x80 | (g.Data4[0] & 0x3F));
    return platform::formatGuid(g);
}

// Takes either the order number or the id. The pointer goes into orders_ and is good only until an
// order is added or removed.
BrokerOrder *AccountBook::findOrder(const std::string &key) {
    for (auto &o : orders_)
        if (o.orderNo == key || o.id == key)
            return &o;
    return nullptr;
}

std::vector<OrderEvent> AccountBook::place(const NewOrder &request, MarketSimulator &market, uint32_t date,
                                           uint32_t time) {
    std::vector<OrderEvent> events;
    BrokerOrder order;
    order.code = request.code;
    order.buy = request.buy;
    order.open = request.open;
    order.price = request.price;
    order.quantity = request.quantity;
    order.active = request.active;
    order.condition = request.condition;
    order.initiator = request.initiator;
    order.reference = request.reference;
    order.date = date;
    order.time = time;

    // The first failing check decides the error. Written as !(price > 0.0), the price check
    // refuses a NaN as well as zero and negative prices.
    uint16_t error = 0;
    if (market.find(request.code) == MarketSimulator::npos)
        error = kErrorUnknownProduct;
    else if (request.quantity == 0)
        error = kErrorBadQuantity;
    else if (!(request.price > 0.0))
        error = kErrorBadPrice;
    else if (!request.replacesOrderNo.empty() && !findOrder(request.replacesOrderNo))
        error = kErrorNoSuchOrder;
    else if (!request.open && request.quantity > closable(request))
        error = kErrorOverClose;
    // A refused order has used up no id or number and has not touched the order it was to replace.
    if (error) {
        events.push_back({OrderEventKind::Rejected, order, {}, 0, error});
        return events;
    }

    // Cancelled only after the checks have passed, so a bad replacement leaves the old order
    // resting. Its Reduced event comes before the new order's Received.
    if (!request.replacesOrderNo.empty()) {
        auto cancelled = cancel(request.replacesOrderNo);
        events.insert(events.end(), cancelled.begin(), cancelled.end());
    }
    order.id = newOrderId();
    order.orderNo = nextOrderNo();
    order.extOrderNo = "X" + order.orderNo;
    // No condition, or one starting with L or V, lets the order trade at once; with another first
    // letter it rests until onMarket finds the condition met.
    order.waiting = !order.condition.empty() && order.condition[0] != 'L' && order.condition[0] != 'V';
    // The list holds a copy, so from here on fills must work on orders_.back(); the local order
    // keeps the untraded state that the Received event reports.
    orders_.push_back(order);
    events.push_back({OrderEventKind::Received, order, {}, 0, 0});
    if (!orders_.back().waiting) {
        fill(orders_.back(), market, date, time, events);
        // Fill and kill: what the book could not fill at once is taken off at once.
        if (orders_.back().condition.rfind("V(2,", 0) == 0 && orders_.back().remaining() > 0) {
            auto killed = cancel(orders_.back().id);
            events.insert(events.end(), killed.begin(), killed.end());
        }
    }
    removeFinished();
    return events;
}

std::vector<OrderEvent> AccountBook::cancel(const std::string &key) {
    std::vector<OrderEvent> events;
    BrokerOrder *order = findOrder(key);
    if (!order) {
        BrokerOrder unknown;
        unknown.orderNo = key;
        events.push_back({OrderEventKind::Rejected, unknown, {}, 0, kErrorNoSuchOrder});
        return events;
    }
    // Read before the quantity is cut to what has traded, which leaves nothing remaining. With 10
    // ordered and 4 traded the order ends at quantity 4 and the event reports 6 taken off.
    uint32_t left = order->remaining();
    order->quantity = order->traded;
    events.push_back({OrderEventKind::Reduced, *order, {}, left, 0});
    removeFinished();
    return events;
}

std::vector<OrderEvent> AccountBook::setActive(const std::string &orderId, bool active, MarketSimulator &market,
                                               uint32_t date, uint32_t time) {
    std::vector<OrderEvent> events;
    BrokerOrder *order = findOrder(orderId);
    if (!order) {
        BrokerOrder unknown;
        unknown.id = orderId;
        events.push_back({OrderEventKind::Rejected, unknown, {}, 0, kErrorNoSuchOrder});
        return events;
    }
    order->active = active;
    events.push_back({active ? OrderEventKind::Activated : OrderEventKind::Deactivated, *order, {}, 0, 0});
    // A waiting order that is switched on does not trade here; onMarket has to find its condition
    // met first.
    if (active && !order->waiting)
        fill(*order, market, date, time, events);
    removeFinished();
    return events;
}

std::vector<OrderEvent> AccountBook::onMarket(MarketSimulator &market, uint32_t date, uint32_t time) {
    std::vector<OrderEvent> events;
    // Orders are tried in the order they were placed. An inactive one is passed over before its
    // condition is looked at, so a price reached meanwhile does not trigger it.
    for (auto &order : orders_) {
        if (!order.active)
            continue;
        if (order.waiting) {
            if (!conditionMet(order, market, date, time))
                continue;
            // Cleared for good: once triggered, the order stays in the market even if the price
            // moves back. It must also happen before fill, which turns waiting orders away.
            order.waiting = false;
            events.push_back({OrderEventKind::Triggered, order, {}, 0, 0});
        }
        fill(order, market, date, time, events);
    }
    removeFinished();
    return events;
}

namespace {
// The first parenthesised arguments of a condition text, as numbers.
std::vector<double> conditionArguments(const std::string &text) {
    std::vector<double> args;
    size_t open = text.find('(');
    if (open == std::string::npos)
        return args;
    const char *p = text.c_str() + open + 1;
    while (*p && *p != ')') {
        char *end = nullptr;
        double v = std::strtod(p, &end);
        // Not a number at this place: the digits up to the next comma or bracket are gathered, and
        // an argument without digits counts as 0.
        if (end == p) {
            // Dates and times: keep their digits as one number (2009-01-09 -> 20090109).
            v = 0;
            while (*p && *p != ',' && *p != ')') {
                if (*p >= '0' && *p <= '9')
                    v = v * 10 + (*p - '0');
                ++p;
            }
        } else {
            p = end;
            // A date or time continues after its first number.
            if (*p == '-' || *p == ':') {
                while (*p && *p != ',' && *p != ')') {
                    if (*p >= '0' && *p <= '9')
                        v = v * 10 + (*p - '0');
                    ++p;
                }
            }
        }
        args.push_back(v);
        if (*p == ',')
            ++p;
    }
    return args;
}
} // namespace

// True lets the order go to the market. A product that is not found, an unknown letter or too few
// arguments also give true, so such an order does not wait for ever.
bool AccountBook::conditionMet(const BrokerOrder &order, const MarketSimulator &market, uint32_t date,
                               uint32_t time) const {
    size_t i = market.find(order.code);
    if (i == MarketSimulator::npos || order.condition.empty())
        return true;
    double last = market.market(i).last;
    auto args = conditionArguments(order.condition);
    switch (order.condition[0]) {
    case 'I': {
        if (args.size() < 2)
            return true;
        // 1 a stop (a buy's price is above the market, a sell's below), 2 up, 3 down.
        const int kind = int(args[0]);
        // A sell with kind 1 and price 100 therefore triggers once the last price is 100 or lower,
        // a buy once it is 100 or higher.
        const bool up = kind == 2 || (kind == 1 && order.buy);
        return up ? last >= args[1] : last <= args[1];
    }
    case 'T':
        // Date and time are joined into one number, 20090109 and 103000 giving 20090109103000.
        // That is beyond 32 bits, hence the casts before multiplying.
        return args.size() < 2 || uint64_t(date) * 1000000 + time >= uint64_t(args[0]) * 1000000 + uint64_t(args[1]);
    case 'B': {
        // Bull and bear: the take-profit or the stop-loss distance from the order's own price.
        if (args.size() < 3)
            return true;
        const double profit = args[1], loss = args[2];
        // With price 100, profit 5 and loss 3, a buy triggers at 105 and above or 97 and below, a
        // sell at 95 and below or 103 and above.
        return order.buy ? last >= order.price + profit || last <= order.price - loss
                         : last <= order.price - profit || last >= order.price + loss;
    }
    case 'E':
    case 'O':
    case 'H':
    case 'J': {
        if (args.size() < 2)
            return true;
        double trigger = args[1];
        return order.buy ? last >= trigger : last <= trigger;
    }
    default:
        return true;
    }
}

void AccountBook::fill(BrokerOrder &order, MarketSimulator &market, uint32_t date, uint32_t time,
                       std::vector<OrderEvent> &events) {
    if (!order.active || order.waiting || order.remaining() == 0)
        return;
    size_t i = market.find(order.code);
    if (i == MarketSimulator::npos)
        return;
    // The remaining quantity is asked for once, before the loop, so raising traded inside it does
    // not change the request. A level becomes a trade at its own price, and its event shows the
    // order's total so far.
    for (const Level &level : market.take(i, order.buy, order.price, order.remaining(), time)) {
        order.traded += level.quantity;
        BrokerTrade trade;
        trade.tradeNo = nextTradeNo();
        trade.orderId = order.id;
        trade.orderNo = order.orderNo;
        trade.code = order.code;
        trade.buy = order.buy;
        trade.open = order.open;
        trade.quantity = level.quantity;
        trade.price = level.price;
        trade.orderPrice = order.price;
        trade.initiator = order.initiator;
        trade.reference = order.reference;
        trade.date = date;
        trade.time = time;
        book(trade);
        events.push_back({OrderEventKind::Traded, order, trade, level.quantity, 0});
    }
}

void AccountBook::book(const BrokerTrade &trade) {
    trades_.push_back(trade);
    // An opening buy or a closing sell works on the long record; the others on the short one.
    bool isLong = trade.buy == trade.open;
    auto it = std::find_if(positions_.begin(), positions_.end(),
                           [&](const BrokerPosition &p) { return p.code == trade.code && p.isLong == isLong; });
    if (it == positions_.end()) {
        BrokerPosition p;
        p.code = trade.code;
        p.isLong = isLong;
        positions_.push_back(p);
        // Adding to the vector may move its elements, so the iterator is taken anew.
        it = positions_.end() - 1;
    }
    // Weighted by quantity: 2 at 100 and then 3 at 110 give (200 + 330) / 5 = 106. It needs the
    // old quantity, so the callers raise the day's total afterwards.
    auto average = [](uint32_t qty, double avg, uint32_t add, double price) {
        return (avg * qty + price * add) / double(qty + add);
    };
    if (trade.buy) {
        it->boughtAverage = average(it->boughtToday, it->boughtAverage, trade.quantity, trade.price);
        it->boughtToday += trade.quantity;
    } else {
        it->soldAverage = average(it->soldToday, it->soldAverage, trade.quantity, trade.price);
        it->soldToday += trade.quantity;
    }
}

// What a closing order may still ask for: the position less the closing orders already resting on
// that side, inactive and waiting ones included. With 10 long and a closing sell of 4 resting, 6
// are left; if the new order replaces that sell, its 4 are not held back and all 10 are.
uint32_t AccountBook::closable(const NewOrder &order) const {
    const bool closesLong = !order.buy;
    int64_t left = 0;
    for (const auto &p : positions_)
        if (p.code == order.code && p.isLong == closesLong)
            left += p.net();
    for (const auto &o : orders_)
        if (!o.open && o.code == order.code && o.buy == order.buy && o.orderNo != order.replacesOrderNo &&
            o.id != order.replacesOrderNo)
            left -= o.remaining();
    return left > 0 ? uint32_t(left) : 0;
}

// Erasing moves the later orders, so callers must not use a pointer or reference into orders_
// afterwards. The orders that stay keep their sequence.
void AccountBook::removeFinished() {
    orders_.erase(
        std::remove_if(orders_.begin(), orders_.end(), [](const BrokerOrder &o) { return o.remaining() == 0; }),
        orders_.end());
}

} // namespace brokersim
