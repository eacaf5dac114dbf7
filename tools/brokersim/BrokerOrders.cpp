// Orders at the broker: new, modified, cancelled, activated and deactivated orders go to the
// account's book, and every change comes back as pushes on the trade connection of each session
// that looks at the account: 3 order received, 4 trade (one trade number per fill), 21 quantity
// taken off, 14 made inactive, 15 made active, 13 a waiting condition met. The order list
// (push 7, in parts) gives the account's cash, orders, previous positions and trades.
//
// The active word of an order push and the active mark of an order-list entry are 0 ('0') for an
// inactive order. The waiting mark is '1' while a condition waits and '0' once it has been met.
// Cash is the day's opening cash: fees and profits are settled with the statement, so the client's
// own figures from its positions and trades stay consistent with the broker's.
#include "tools/brokersim/BrokerState.h"

#include "Quorvex/session/ReplyRecords.h"
#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/session/StoreWire.h"

#include "platform/core/Guid.h"

#include <algorithm>
#include <map>

namespace brokersim {

namespace {

// The largest part of a multi-part answer (the rest of a 64 KiB frame holds the headers).
constexpr size_t kPartData = 60000;

tagORDERPUSH orderPush(const BrokerOrder &o) {
    auto p = wire::zeroed<tagORDERPUSH>();
    wire::put8(p.orderId, o.id);
    p.quantity = o.quantity;
    p.price = o.price;
    wire::put8(p.date, wire::dateText(o.date));
    wire::put8(p.time, wire::timeText(o.time));
    wire::put16(p.initiator, std::u16string_view(o.initiator));
    wire::put8(p.extOrderNo, o.extOrderNo);
    wire::put8(p.extraText, "10009001");
    wire::put8(p.orderNo, o.orderNo);
    wire::put8(p.code, o.code);
    wire::put16(p.reference, std::u16string_view(o.reference));
    p.openFlag = o.open ? 1 : 0;
    p.pushValues[0] = o.quantity;
    p.pushValues[1] = o.traded;
    p.pushValues[2] = o.remaining();
    p.activeWord = o.active ? 1 : 0;
    p.side = o.buy ? 1 : 0;
    wire::put8(p.condition, o.condition);
    p.waitingMark = o.waiting ? '1' : '0';
    return p;
}

uint16_t pushKindOf(OrderEventKind kind) {
    switch (kind) {
    case OrderEventKind::Received:
    case OrderEventKind::Rejected:
        return CLIENTORDER_ORDERRECEIVE;
    case OrderEventKind::Traded:
        return CLIENTORDER_TRADE;
    case OrderEventKind::Reduced:
        return CLIENTORDER_ORDERSTATUS;
    case OrderEventKind::Deactivated:
        return PUSH_ORDERSTATE14;
    case OrderEventKind::Activated:
        return PUSH_ORDERSTATE15;
    case OrderEventKind::Triggered:
        return PUSH_ORDERSTATE13;
    }
    return 0;
}

std::vector<uint8_t> eventBody(const OrderEvent &e) {
    tagORDERPUSH p = orderPush(e.order);
    p.errorCode = e.error;
    if (e.kind == OrderEventKind::Traded) {
        p.quantity = e.trade.quantity;
        p.price = e.trade.price;
        wire::put8(p.tradeExtOrderNo, e.trade.tradeNo);
        wire::put8(p.date, wire::dateText(e.trade.date));
        wire::put8(p.time, wire::timeText(e.trade.time));
        p.openFlag = e.trade.open ? 1 : 0;
    } else if (e.kind == OrderEventKind::Reduced) {
        p.quantity = e.quantity;
    }
    return wire::bytesOf(p);
}

double marginOf(const ProductSpec &p, uint32_t quantity, double price) {
    return (p.marginMode == 0 ? quantity * price * p.marginRate : quantity * p.marginRate) * p.multiplier;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Requests

void Broker::onNewOrder(Request &r) {
    tagORDERREQUEST b{};
    if (!r.read(b)) {
        pushOrderRejection(r, CLIENTORDER_ORDERRECEIVE, 6);
        return;
    }
    std::string accountId = wire::text16(b.account);
    Account *acc = mayView(r, accountId) ? account(accountId) : nullptr;
    if (!acc || acc->usageLevel != 0 ||
        std::find(acc->spec.rightsA.begin(), acc->spec.rightsA.end(), u"Order Access") == acc->spec.rightsA.end()) {
        pushOrderRejection(r, CLIENTORDER_ORDERRECEIVE, acc ? 51 : 35); // no trading right / no account
        return;
    }
    NewOrder order;
    order.code = wire::text8(b.code);
    order.buy = b.side != 0;
    order.open = b.openClose != 0;
    order.price = b.price;
    order.quantity = b.quantity;
    order.condition = std::string(platform::fieldView8(b.condition));
    if (order.condition == "0")
        order.condition = "L";
    order.initiator = r.conn.session->userId;
    order.reference = std::u16string(platform::fieldView(b.reference));
    order.replacesOrderNo = std::string(platform::fieldView8(b.modifiedOrderNo));
    order.active = b.active != 0;
    size_t product = market_.find(order.code);
    uint32_t state = product < scenario_.products.size() ? scenario_.products[product].tradingState : 2;
    if (product != MarketSimulator::npos && (state < 2 || state > 4)) {
        pushOrderRejection(r, CLIENTORDER_ORDERRECEIVE, 26); // not in this trading state
        return;
    }
    if (order.open && product != MarketSimulator::npos && !marginAllows(*acc, order)) {
        pushOrderRejection(r, CLIENTORDER_ORDERRECEIVE, kErrorNotEnoughCash);
        return;
    }
    uint32_t date, time;
    clockToSim(date, time);
    auto events = acc->book.place(order, market_, date, time);
    pushOrderEvents(*acc, events, r.out);
}

void Broker::onCancelOrder(Request &r) {
    tagCANCELORDERBODY b{};
    if (!r.read(b)) {
        pushOrderRejection(r, PUSH_ERRORNOTICE, 6);
        return;
    }
    std::string id(platform::fieldView8(b.orderId));
    std::string orderNo(platform::fieldView8(b.orderNo));
    // The order is looked for in the account the session works on, then, for an administrator,
    // in every account it may act on.
    std::vector<Account *> candidates{accountOf(r)};
    for (auto &[name, acc] : accounts_)
        if (acc.get() != candidates.front() && mayView(r, name))
            candidates.push_back(acc.get());
    for (Account *acc : candidates) {
        if (!acc)
            continue;
        for (const auto &o : acc->book.orders()) {
            if ((!id.empty() && o.id == id) || (id.empty() && !orderNo.empty() && o.orderNo == orderNo)) {
                auto events = acc->book.cancel(o.id);
                pushOrderEvents(*acc, events, r.out);
                return;
            }
        }
    }
    pushOrderRejection(r, PUSH_ERRORNOTICE, kErrorNoSuchOrder);
}

void Broker::onActivateOrder(Request &r) {
    tagACTIVATEORDERBODY b{};
    if (!r.read(b)) {
        pushOrderRejection(r, PUSH_ERRORNOTICE, 6);
        return;
    }
    std::string accountId = wire::text8(b.account);
    Account *acc = mayView(r, accountId) ? account(accountId) : nullptr;
    std::string id = platform::formatGuid(b.orderId);
    if (!acc || std::none_of(acc->book.orders().begin(), acc->book.orders().end(),
                             [&](const BrokerOrder &o) { return o.id == id; })) {
        pushOrderRejection(r, PUSH_ERRORNOTICE, kErrorNoSuchOrder);
        return;
    }
    uint32_t date, time;
    clockToSim(date, time);
    auto events = acc->book.setActive(id, b.activate != 0, market_, date, time);
    pushOrderEvents(*acc, events, r.out);
}

// An order the broker refuses: a push with the error, to the session that sent it.
void Broker::pushOrderRejection(Request &r, uint16_t kind, uint32_t error) {
    auto p = wire::zeroed<tagORDERPUSH>();
    p.errorCode = error;
    tagORDERREQUEST b{};
    if (r.header.type == REQ_NEWORDER && r.read(b)) {
        std::memcpy(p.code, b.code, std::min(sizeof p.code, sizeof b.code));
        p.code[sizeof p.code - 1] = 0;
        p.quantity = b.quantity;
        p.price = b.price;
        p.side = b.side;
    }
    pushTo(r.conn, FRAME_SESSIONKEY, kind, wire::bytesOf(p), r.out);
}

bool Broker::marginAllows(const Account &acc, const NewOrder &order) const {
    double used = 0.0;
    for (const auto &o : acc.book.orders()) {
        size_t i = market_.find(o.code);
        if (i != MarketSimulator::npos && o.open)
            used += marginOf(market_.spec(i), o.remaining(), o.price);
    }
    for (const auto &p : acc.book.positions()) {
        size_t i = market_.find(p.code);
        if (i != MarketSimulator::npos)
            used += marginOf(market_.spec(i), p.net(), market_.market(i).last);
    }
    size_t i = market_.find(order.code);
    double wanted = marginOf(market_.spec(i), order.quantity, order.price);
    return used + wanted <= acc.book.cash() + acc.creditLimit;
}

// ---------------------------------------------------------------------------------------------
// Pushes of order events: to every session whose own or viewed account this is.

void Broker::pushOrderEvents(Account &acc, const std::vector<OrderEvent> &events, Outputs &out) {
    for (auto &session : sessions_) {
        const std::string &shown = session->viewing.empty() ? session->user : session->viewing;
        if (!session->loggedIn || (session->user != acc.spec.name && shown != acc.spec.name))
            continue;
        uint32_t role = session->trade ? ROLE_TRADE : ROLE_MAIN;
        for (const auto &e : events)
            push(*session, role, pushKindOf(e.kind), eventBody(e), out);
    }
}

// After a market step: triggers and fills of every account's working orders on that product.
void Broker::settleMarket(size_t /*product*/, Outputs &out) {
    uint32_t date, time;
    clockToSim(date, time);
    for (auto &[name, acc] : accounts_) {
        if (acc->book.orders().empty())
            continue;
        auto events = acc->book.onMarket(market_, date, time);
        if (!events.empty())
            pushOrderEvents(*acc, events, out);
    }
}

// ---------------------------------------------------------------------------------------------
// The order list

std::vector<uint8_t> Broker::orderListBuffer(const Account &acc) const {
    auto header = wire::zeroed<store::OrderListHeader>();
    header.totalCash = acc.book.cash();
    header.creditLimit = acc.creditLimit;
    header.maintenanceMode = 0;
    header.maintenanceValue = 0.75;
    header.depositsToday = acc.depositsToday;
    // Products in first-seen order over orders, positions and trades.
    std::vector<std::string> codes;
    auto note = [&](const std::string &c) {
        if (std::find(codes.begin(), codes.end(), c) == codes.end())
            codes.push_back(c);
    };
    for (const auto &o : acc.book.orders())
        note(o.code);
    for (const auto &p : acc.book.positions())
        if (p.previousQty)
            note(p.code);
    for (const auto &t : acc.book.trades())
        note(t.code);
    header.groupCount = uint32_t(codes.size());
    std::vector<uint8_t> data = wire::bytesOf(header);
    for (const auto &code : codes) {
        auto group = wire::zeroed<store::OrderListGroup>();
        wire::put8(group.code, code);
        std::vector<uint8_t> entries;
        for (const auto &o : acc.book.orders()) {
            if (o.code != code)
                continue;
            auto e = wire::zeroed<store::OrderListOrder>();
            platform::GUID guid{};
            platform::parseGuid(o.id, guid);
            std::memcpy(e.guid, &guid, sizeof e.guid);
            wire::put8(e.date, wire::dateText(o.date));
            wire::put8(e.time, wire::timeText(o.time));
            e.price = o.price;
            e.quantity = o.quantity;
            e.side = o.buy ? '0' : '1';
            wire::put16(e.reference, std::u16string_view(o.reference));
            e.activeMark = o.active ? '1' : '0';
            wire::put8(e.condition, o.condition);
            e.waitingMark = o.waiting ? '1' : '0';
            e.traded = o.traded;
            wire::put8(e.extOrderNo, o.extOrderNo);
            wire::put8(e.orderNo, o.orderNo);
            e.openMark = o.open ? '0' : '1';
            wire::put8(e.initiator, std::u16string_view(o.initiator));
            wire::append(entries, e);
            ++group.orderCount;
        }
        for (const auto &p : acc.book.positions()) {
            if (p.code != code || p.previousQty == 0)
                continue;
            auto e = wire::zeroed<store::OrderListPosition>();
            e.price = p.previousPrice;
            e.quantity = p.previousQty;
            e.side = p.isLong ? '0' : '1';
            e.kind = 1;
            wire::append(entries, e);
            ++group.positionCount;
        }
        for (const auto &t : acc.book.trades()) {
            if (t.code != code)
                continue;
            auto e = wire::zeroed<store::OrderListTrade>();
            wire::put8(e.orderNo, t.orderNo);
            wire::put8(e.tradeNo, t.tradeNo);
            e.side = t.buy ? '0' : '1';
            e.openMark = t.open ? '0' : '1';
            e.quantity = t.quantity;
            e.tradePrice = t.price;
            e.orderPrice = t.orderPrice;
            wire::put8(e.date, wire::dateText(t.date));
            wire::put8(e.time, wire::timeText(t.time));
            wire::put8(e.initiator, std::u16string_view(t.initiator));
            wire::put16(e.reference, std::u16string_view(t.reference));
            wire::append(entries, e);
            ++group.tradeCount;
        }
        // The counts are known only now: the group head goes in front of its entries.
        wire::append(data, group);
        wire::appendBytes(data, entries);
    }
    return data;
}

void Broker::onGetOrders(Request &r) {
    tagGETORDERSBODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string id = wire::text8(b.userId);
    Account *acc = mayView(r, id) ? account(id) : nullptr;
    if (!acc) {
        // One empty part with the error ends the client's wait.
        auto part = wire::zeroed<tagORDERLISTPART>();
        part.error = 0x8A020002;
        std::memcpy(part.userId, b.userId, std::min(sizeof part.userId - 1, sizeof b.userId));
        part.partCount = 1;
        part.lastPart = 1;
        pushTo(r.conn, FRAME_SESSIONKEY, PUSH_ORDERLIST, wire::bytesOf(part), r.out);
        return;
    }
    sendParts(r, PUSH_ORDERLIST, orderListBuffer(*acc));
}

// A multi-part answer: parts of at most kPartData bytes, each with its head, in order.
void Broker::sendParts(Request &r, uint16_t kind, const std::vector<uint8_t> &data) {
    uint32_t count = uint32_t(std::max<size_t>(1, (data.size() + kPartData - 1) / kPartData));
    std::string user;
    if (kind == PUSH_ORDERLIST) {
        tagGETORDERSBODY b{};
        r.read(b);
        user = std::string(platform::fieldView8(b.userId));
    } else {
        tagDATERANGEBODY b{};
        r.read(b);
        user = std::string(platform::fieldView8(b.id));
    }
    for (uint32_t i = 0; i < count; ++i) {
        size_t begin = size_t(i) * kPartData;
        size_t end = std::min(data.size(), begin + kPartData);
        std::vector<uint8_t> body;
        if (kind == PUSH_ORDERLIST) {
            auto part = wire::zeroed<tagORDERLISTPART>();
            platform::copyField8(part.userId, user);
            part.partCount = count;
            part.partIndex = i;
            part.lastPart = i + 1 == count ? 1 : 0;
            body = wire::bytesOf(part);
        } else {
            auto part = wire::zeroed<tagSTATEMENTPART>();
            platform::copyField8(part.userId, user);
            part.partCount = count;
            part.partIndex = i;
            part.lastPart = i + 1 == count ? 1 : 0;
            body = wire::bytesOf(part);
        }
        if (begin < end)
            wire::appendBytes(body, data.data() + begin, end - begin);
        pushTo(r.conn, FRAME_SESSIONKEY, kind, std::move(body), r.out);
    }
}

} // namespace brokersim
