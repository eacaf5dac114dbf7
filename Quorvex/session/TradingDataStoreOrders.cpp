// Working orders and the day's trades: the order pushes 3, 4, 21 and 13 to 16, the order list
// loaded at login and at an account switch, the pushes held while it loads, and the page sorts.
// Quantities never wrap: every reduction stops at 0. Every fill is booked; only an exact repeat
// of one already booked (a push received twice, or a fill the order list carries too) is not.
#include "Quorvex/session/TradingDataStore.h"

#include "Quorvex/session/StoreSort.h"
#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"
#include "platform/core/Guid.h"
#include "platform/core/Utf16.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

using platform::copyField;
using platform::fieldView;
using platform::fieldView8;
using platform::gbkFieldText;

namespace {

// The kinds that can be held while the order list loads. BufferOrderPush and applyOrderPushLocked
// must know the same set, since a kind that is held but not replayed would be lost.
enum OrderPushKind : uint32_t {
    PUSH_ORDER_RECEIVED = 3,
    PUSH_TRADE = 4,
    PUSH_ORDER_STATUS = 21,
};

// reduced(10, 4) is 6 and reduced(5, 7) is 0, where plain unsigned subtraction would give more
// than four billion.
uint32_t reduced(uint32_t quantity, uint32_t by) {
    return quantity > by ? quantity - by : 0;
}
uint32_t added(uint32_t quantity, uint32_t by) {
    // The test subtracts instead of adding, so it cannot overflow itself. With quantity 4294967290
    // and by 10, only 5 fit, and the result stays at the maximum.
    return by > UINT32_MAX - quantity ? UINT32_MAX : quantity + by;
}
// Trade records hold signed quantities. A larger value stops at 2147483647 instead of turning
// negative.
int32_t asQty(uint32_t q) {
    return q > INT32_MAX ? INT32_MAX : static_cast<int32_t>(q);
}

std::u16string dateAndTime(std::u16string date, const std::u16string &time) {
    date += u' ';
    date += time;
    return date;
}

// What makes a fill the same fill: its order, the text a trade push carries at 177, its
// quantity, price, date and time. A broker may repeat the order's own number at 177 for each
// partial fill, so that text alone does not tell two fills apart. The order list's trade entries
// carry no order id: the order number stands for the order on both paths.
std::u16string fillKey(std::u16string_view orderNo, std::u16string_view tradeNumber, uint32_t quantity, double price,
                       std::u16string_view date, std::u16string_view time) {
    // At most 10 digits for the quantity, 24 characters for the price, three bars and the closing
    // zero make 38, so nothing is cut off.
    char numbers[48];
    // Seventeen significant digits tell any two different doubles apart, so two fills whose prices
    // differ only in the last bit still get different keys. Order A1, trade T9, quantity 2 and
    // price 100.5 give "A1|T9|2|100.5|" followed by date and time.
    std::snprintf(numbers, sizeof numbers, "|%u|%.17g|", quantity, price);
    std::u16string key(orderNo);
    key += u'|';
    key += tradeNumber;
    key.append(numbers, numbers + std::strlen(numbers));
    key += date;
    key += u' ';
    key += time;
    return key;
}

// ApplyOrderParts builds the same key from a list entry. The fields and their order must match on
// both paths, or a fill received on both would be booked twice.
std::u16string fillKey(const tagORDERPUSH &t) {
    return fillKey(gbkFieldText(t.orderNo), gbkFieldText(t.tradeExtOrderNo), t.quantity, t.price, gbkFieldText(t.date),
                   gbkFieldText(t.time));
}

bool readPush(const void *body, size_t size, tagORDERPUSH &push) {
    return store::readRecordAt(body, size, 0, push);
}

// Status from a condition text and its waiting mark: 3 waiting ('0'), 2 otherwise.
bool waitsForCondition(const char *condition, size_t width, char mark) {
    const std::string_view text = fieldView8(condition, width);
    // The mark is tested against the byte 0, not the digit. A mark of '0' passes here and makes
    // the callers choose 3. When the result is false the callers leave the status they already
    // had.
    return !text.empty() && text[0] != 'L' && mark != 0;
}

// One product group of the order list, read whole before anything is applied.
struct ListGroup {
    store::OrderListGroup head;
    std::vector<store::OrderListOrder> orders;
    std::vector<store::OrderListPosition> positions;
    std::vector<store::OrderListTrade> trades;
};

template <class T> bool readMany(platform::ByteReader &r, uint32_t count, std::vector<T> &out) {
    // Checked before the resize, so a false count cannot ask for a huge block of memory. The
    // product is taken in 64 bits: 268435456 records of 16 bytes would come out as 0 in 32 bits
    // and pass.
    if (static_cast<uint64_t>(count) * sizeof(T) > r.remaining())
        return false;
    out.resize(count);
    for (auto &item : out)
        if (!r.record(item))
            return false;
    return true;
}

// Reads the header and then, for each group, its head, orders, positions and trades, one straight
// after the other. On failure the output may hold the groups read so far, so the caller must drop
// it.
bool readOrderList(const void *list, size_t size, store::OrderListHeader &head, std::vector<ListGroup> &groups) {
    if (!list)
        return false;
    platform::ByteReader r(list, size);
    if (!r.record(head))
        return false;
    // The group count needs no check of its own: each group must supply at least its head, so the
    // loop ends when the bytes run out.
    for (uint32_t g = 0; g < head.groupCount; ++g) {
        ListGroup group;
        if (!r.record(group.head) || !readMany(r, group.head.orderCount, group.orders) ||
            !readMany(r, group.head.positionCount, group.positions) ||
            !readMany(r, group.head.tradeCount, group.trades))
            return false;
        groups.push_back(std::move(group));
    }
    return true;
}

// List entries carry the order id as 16 bytes and pushes carry it as text. This gives the text
// under which findOrderLocked looks an order up, so its form must equal that of the pushes or the
// same order would be added twice.
std::string guidText(const uint8_t (&bytes)[16]) {
    platform::ByteReader r(bytes, sizeof bytes);
    platform::GUID guid{};
    r.u32(guid.Data1);
    r.u16(guid.Data2);
    r.u16(guid.Data3);
    r.bytes(guid.Data4, sizeof guid.Data4);
    return platform::formatGuid(guid);
}

store::Outbox::Call noticeCall(const tagORDERPUSH &push, int mode) {
    // The push belongs to the caller and may be changed or gone by the time the notice is shown,
    // so the call keeps its own copy.
    auto copy = std::make_shared<tagORDERPUSH>(push);
    return [copy, mode](const store::StoreServices &s) {
        if (s.mainFrame)
            s.mainFrame->ShowTradeNotice(*copy, mode);
    };
}

} // namespace

void CTradingDataStore::BeginOrderLoad() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // The flag stays 0 until replayHeldPushes has emptied the held list. The orders and trades
    // themselves are not cleared here.
    ordersLoaded.store(0);
}

int CTradingDataStore::BufferOrderPush(uint32_t kind, const void *body, size_t size) {
    // Other kinds are refused with 0 and not held.
    if (kind != PUSH_ORDER_RECEIVED && kind != PUSH_TRADE && kind != PUSH_ORDER_STATUS)
        return 0;
    auto held = std::make_unique<tagHELDPUSH>();
    held->kind = kind;
    if (!readPush(body, size, held->body))
        return 0;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Added at the end, because the replay must apply the pushes in the order they arrived.
    heldPushes.push_back(std::move(held));
    return 1;
}

// Like ApplyTrade and ApplyOrderStatus, this copies the push before locking and gives 0 only when
// the body is too short. A push that changes nothing, such as an order already known, still gives
// 1.
int CTradingDataStore::ApplyOrderReceived(const void *body, size_t size) {
    tagORDERPUSH push;
    if (!readPush(body, size, push))
        return 0;
    withLock([&](store::Outbox &out) { applyOrderReceivedLocked(push, out); });
    return 1;
}

int CTradingDataStore::ApplyTrade(const void *body, size_t size) {
    tagORDERPUSH push;
    if (!readPush(body, size, push))
        return 0;
    withLock([&](store::Outbox &out) { applyTradeLocked(push, out); });
    return 1;
}

int CTradingDataStore::ApplyOrderStatus(const void *body, size_t size) {
    tagORDERPUSH push;
    if (!readPush(body, size, push))
        return 0;
    withLock([&](store::Outbox &out) { applyOrderStatusLocked(push, out); });
    return 1;
}

// The push is changed: its quantity is lowered by the trades that were waiting for this order. The
// result is 1 while some of it is still open and 0 when those trades used it up.
int CTradingDataStore::AddTradeFromPush(tagORDERPUSH &push) {
    return withLock([&](store::Outbox &out) {
        const int left = addTradeFromPushLocked(push, out);
        accountTouchedLocked(out);
        return left;
    });
}

// Replayed pushes go through the same functions as live ones, so holding a push does not change
// how it is booked.
void CTradingDataStore::applyOrderPushLocked(uint32_t kind, tagORDERPUSH &push, store::Outbox &out) {
    if (kind == PUSH_ORDER_RECEIVED)
        applyOrderReceivedLocked(push, out);
    else if (kind == PUSH_TRADE)
        applyTradeLocked(push, out);
    else if (kind == PUSH_ORDER_STATUS)
        applyOrderStatusLocked(push, out);
}

void CTradingDataStore::applyOrderReceivedLocked(tagORDERPUSH &p, store::Outbox &out) {
    orderFiguresDirty_ = true;
    // Queued before addTradeFromPushLocked lowers the quantity, so the notice shows the order as
    // it was received.
    out.call(noticeCall(p, store::TRADE_NOTICE_ACCEPTED));
    // An order already in the list, for instance from the order list, keeps its record. Adding it
    // again would count its quantity twice.
    if (findOrderLocked(fieldView8(p.orderId)))
        return;
    const size_t heldBefore = unmatchedTrades.size();
    addTradeFromPushLocked(p, out);
    // Each waiting trade of this order is taken off the list, so a changed size means there was at
    // least one.
    const bool bookedHeld = unmatchedTrades.size() != heldBefore;
    // The order was filled before it was announced, so no working order is made. An order for 10
    // with waiting trades of 4 and 6 arrives here with 0. The screens are refreshed only if trades
    // were taken.
    if (p.quantity == 0) {
        if (bookedHeld) {
            accountTouchedLocked(out);
            out.refresh(store::Outbox::ORDER_PAGES);
        }
        return;
    }
    auto order = std::make_unique<tagORDERRECORD>();
    *order = {};
    fillOrderFromPush(*order, p);
    // Set here because fillOrderFromPush leaves the status to its callers.
    order->status = p.activeWord == 0 ? 1 : 0;
    appendOrderLocked(std::move(order));
    out.refresh(store::Outbox::ORDER_PAGES);
    accountTouchedLocked(out);
}

// Step 5 of an order-received push: everything but the status and the traded quantity.
void CTradingDataStore::fillOrderFromPush(tagORDERRECORD &o, const tagORDERPUSH &p) const {
    platform::copyField8(o.orderId, fieldView8(p.orderId));
    copyField(o.code, gbkFieldText(p.code));
    // A side other than 0 is a buy. Only one of the two quantities is ever filled, and later code
    // reads the side from whether buyOutstanding is 0.
    o.buyOutstanding = p.side != 0 ? p.quantity : 0;
    o.sellOutstanding = p.side != 0 ? 0 : p.quantity;
    o.price = p.price;
    std::copy(std::begin(p.pushValues), std::end(p.pushValues), std::begin(o.pushValues));
    copyField(o.condition, gbkFieldText(p.condition));
    o.traded = 0;
    copyField(o.initiator, fieldView(p.initiator));
    copyField(o.accountText, fieldView(p.initiator));
    copyField(o.reference, fieldView(p.reference));
    copyField(o.timeText, dateAndTime(gbkFieldText(p.date), gbkFieldText(p.time)));
    copyField(o.extOrderNo, gbkFieldText(p.extOrderNo));
    platform::copyField8(o.extraText, fieldView8(p.extraText));
    copyField(o.orderNo, gbkFieldText(p.orderNo));
    o.openFlag = p.openFlag;
}

// Books the trades that arrived before their order, with the order's side, prices and texts.
int CTradingDataStore::addTradeFromPushLocked(tagORDERPUSH &p, store::Outbox &) {
    const std::string_view id = fieldView8(p.orderId);
    // Runs from the end to the start, so that erasing an entry does not move those still to be
    // visited.
    for (size_t i = unmatchedTrades.size(); i-- > 0;) {
        const tagORDERPUSH &u = *unmatchedTrades[i];
        if (fieldView8(u.orderId) != id)
            continue;
        // Lowered even when the fill turns out to be booked already, since it has used up that
        // part of the order either way. An order for 10 with a waiting trade of 4 leaves 6.
        p.quantity = reduced(p.quantity, u.quantity);
        const std::u16string tradeNumber = gbkFieldText(u.tradeExtOrderNo);
        const std::u16string key = fillKey(u);
        // The order list may have carried this fill in the meantime. It is then not booked again
        // but still leaves the waiting list.
        if (!fillBookedLocked(key)) {
            auto t = std::make_unique<tagTRADERECORD>();
            *t = {};
            copyField(t->code, gbkFieldText(p.code));
            (p.side != 0 ? t->buyQty : t->sellQty) = asQty(u.quantity);
            t->tradePrice = u.price;
            t->orderPrice = p.price;
            copyField(t->initiator, fieldView(p.initiator));
            copyField(t->reference, fieldView(p.reference));
            copyField(t->extOrderNo, tradeNumber);
            platform::copyField8(t->orderNo, fieldView8(p.orderNo));
            copyField(t->timeText, dateAndTime(gbkFieldText(p.date), gbkFieldText(p.time)));
            t->openFlag = u.openFlag;
            // The code is copied out because the trade record is handed over to bookTradeLocked
            // below.
            const std::u16string code(fieldView(t->code));
            // The position takes the full quantity, while the trade record above holds it capped
            // to the signed range.
            const uint32_t buy = p.side != 0 ? u.quantity : 0, sell = p.side != 0 ? 0 : u.quantity;
            const uint32_t openFlag = u.openFlag;
            const double price = u.price;
            // Each path that books a fill keeps this order: the trade first, then the position,
            // then the open cost of the product.
            bookTradeLocked(std::move(t), key);
            updatePositionLocked(openFlag, code, buy, sell, price);
            rebuildOpenCostLocked(code);
        }
        // Must stay last in the loop, because u refers to the entry that is destroyed here.
        unmatchedTrades.erase(unmatchedTrades.begin() + static_cast<ptrdiff_t>(i));
    }
    return p.quantity > 0 ? 1 : 0;
}

void CTradingDataStore::applyTradeLocked(const tagORDERPUSH &t, store::Outbox &out) {
    orderFiguresDirty_ = true;
    out.call(noticeCall(t, store::TRADE_NOTICE_TRADE));
    const std::u16string tradeNumber = gbkFieldText(t.tradeExtOrderNo);
    const std::u16string key = fillKey(t);
    if (fillBookedLocked(key))
        return; // this very fill again (a push received twice, or the order list carried it)
    tagORDERRECORD *order = findOrderLocked(fieldView8(t.orderId));
    if (!order) {
        // The trade came ahead of its order. The whole push waits until applyOrderReceivedLocked
        // brings the order. It is not marked as booked, or it would be taken for a repeat when its
        // turn comes.
        unmatchedTrades.push_back(std::make_unique<tagORDERPUSH>(t));
        return;
    }
    order->traded = added(order->traded, t.quantity);
    // The side has to be read before the reduction: a buy of 5 filled with 5 leaves 0 outstanding
    // and would then look like a sell.
    const bool buy = order->buyOutstanding != 0;
    if (buy)
        order->buyOutstanding = reduced(order->buyOutstanding, t.quantity);
    else
        order->sellOutstanding = reduced(order->sellOutstanding, t.quantity);

    auto trade = std::make_unique<tagTRADERECORD>();
    *trade = {};
    // Product, order price and texts come from the stored order; quantity, price, numbers, time
    // and open flag come from the push.
    copyField(trade->code, fieldView(order->code));
    (buy ? trade->buyQty : trade->sellQty) = asQty(t.quantity);
    trade->tradePrice = t.price;
    trade->orderPrice = order->price;
    copyField(trade->initiator, fieldView(order->initiator));
    copyField(trade->reference, fieldView(order->reference));
    copyField(trade->extOrderNo, tradeNumber);
    platform::copyField8(trade->orderNo, fieldView8(t.orderNo));
    copyField(trade->timeText, dateAndTime(gbkFieldText(t.date), gbkFieldText(t.time)));
    trade->openFlag = t.openFlag;
    // Kept apart from the order record, which may be removed further down.
    const std::u16string code(fieldView(order->code));
    bookTradeLocked(std::move(trade), key);
    updatePositionLocked(t.openFlag, code, buy ? t.quantity : 0, buy ? 0 : t.quantity, t.price);
    rebuildOpenCostLocked(code);
    addProductLocked(code, out);
    if (order->buyOutstanding == 0 && order->sellOutstanding == 0)
        removeOrderLocked(order);
    accountTouchedLocked(out);
    out.refresh(store::Outbox::ORDER_PAGES);
}

void CTradingDataStore::applyOrderStatusLocked(const tagORDERPUSH &s, store::Outbox &out) {
    orderFiguresDirty_ = true;
    if (tagORDERRECORD *order = findOrderLocked(fieldView8(s.orderId))) {
        // The push's quantity is taken off what is still open, without booking a trade or raising
        // the traded quantity. A sell of 10 with a status quantity of 4 keeps 6; with 10 it is
        // removed.
        if (order->buyOutstanding != 0)
            order->buyOutstanding = reduced(order->buyOutstanding, s.quantity);
        if (order->sellOutstanding != 0)
            order->sellOutstanding = reduced(order->sellOutstanding, s.quantity);
        if (order->buyOutstanding == 0 && order->sellOutstanding == 0)
            removeOrderLocked(order);
    }
    // Runs for an unknown order as well, so the figures and pages are refreshed in each case.
    accountTouchedLocked(out);
    out.refresh(store::Outbox::ORDER_PAGES);
}

int CTradingDataStore::SetOrderState(uint32_t state, const void *body, size_t size) {
    tagORDERPUSH b;
    if (!readPush(body, size, b))
        return 0;
    withLock([&](store::Outbox &out) {
        tagORDERRECORD *order = findOrderLocked(fieldView8(b.orderId));
        // An order that is not in the list is ignored, and the call still returns 1.
        if (!order)
            return;
        copyField(order->orderNo, gbkFieldText(b.orderNo));
        order->status = state;
        // State 1 stands as given. For another state the push's condition may override it: a
        // condition starting with S gives 3 with mark '0' and 2 with mark '1', while one starting
        // with L keeps the state passed in.
        if (state != 1 && waitsForCondition(b.condition, sizeof b.condition, b.waitingMark))
            order->status = b.waitingMark == '0' ? 3 : 2;
        out.refresh(store::Outbox::ORDER_PAGES);
    });
    return 1;
}

int CTradingDataStore::UpdateOrderFromPush(const void *body, size_t size) {
    tagORDERPUSH b;
    if (!readPush(body, size, b))
        return 0;
    withLock([&](store::Outbox &out) {
        // A view into the push, not into the record, because fillOrderFromPush rewrites the
        // record's id. It writes the same id again, so orderIndex_ stays correct.
        const std::string_view id = fieldView8(b.orderId);
        orderFiguresDirty_ = true;
        for (auto &order : orders) {
            if (fieldView8(order->orderId) != id)
                continue;
            const uint32_t status = order->status;
            fillOrderFromPush(*order, b);
            order->status = status;
        }
        out.refresh(store::Outbox::ORDER_PAGES);
    });
    return 1;
}

int CTradingDataStore::RefreshOrderRows(const void *body, size_t size) {
    tagORDERPUSH b;
    if (!readPush(body, size, b))
        return 0;
    withLock([&](store::Outbox &out) {
        // Takes over nothing but this one text; price, quantities and status stay. The pages are
        // refreshed even if the order is unknown.
        if (tagORDERRECORD *order = findOrderLocked(fieldView8(b.orderId)))
            copyField(order->extOrderNo, gbkFieldText(b.extOrderNo));
        out.refresh(store::Outbox::ORDER_PAGES);
    });
    return 1;
}

// Applies the whole list in one go under the lock: the account figures, then for each product its
// orders, previous-day positions and trades. The pushes held during the load are replayed
// afterwards, when the list's orders and fills are there to be recognised.
int CTradingDataStore::ApplyOrderParts(const void *list, size_t size) {
    store::OrderListHeader head;
    std::vector<ListGroup> groups;
    if (!readOrderList(list, size, head, groups))
        return 0; // a list that does not hold what it says is not applied at all
    withLock([&](store::Outbox &out) {
        orderFiguresDirty_ = true;
        account.totalCash = head.totalCash;
        account.creditLimit = head.creditLimit;
        account.marginCall = head.marginCall;
        account.extraFigure = head.extraFigure;
        account.marginCallFlag = head.marginCallFlag;
        account.maintenanceMode = head.maintenanceMode;
        account.maintenanceValue = head.maintenanceValue;
        // With a total cash of 1000 and deposits of 200 today, 800 was brought forward.
        account.cashBroughtForward = head.totalCash - head.depositsToday;
        out.refresh(store::Outbox::BALANCE);
        for (const ListGroup &g : groups) {
            const std::u16string code = gbkFieldText(g.head.code);
            for (const auto &e : g.orders) {
                // Entries without this number are not taken as working orders.
                if (fieldView8(e.extOrderNo).empty())
                    continue;
                const std::string id = guidText(e.guid);
                if (findOrderLocked(id))
                    continue; // already applied from a push that came before the load
                auto o = std::make_unique<tagORDERRECORD>();
                *o = {};
                platform::copyField8(o->orderId, id);
                copyField(o->code, code);
                // The entry states the full quantity, so the open part is what has not been
                // traded: 10 less 4 leaves 6. The side is a character here and '0' means buy,
                // whereas in a push a side of 0 means sell.
                const uint32_t open = reduced(e.quantity, e.traded);
                (e.side == '0' ? o->buyOutstanding : o->sellOutstanding) = open;
                o->price = e.price;
                copyField(o->condition, gbkFieldText(e.condition));
                // The active mark goes before the condition. If neither applies, the status stays
                // at the 0 the record was cleared to.
                if (e.activeMark == '0')
                    o->status = 1;
                else if (waitsForCondition(e.condition, sizeof e.condition, e.waitingMark))
                    o->status = e.waitingMark == '0' ? 3 : 2;
                o->traded = e.traded;
                copyField(o->initiator, gbkFieldText(e.initiator));
                copyField(o->accountText, gbkFieldText(e.extOrderNo));
                copyField(o->extOrderNo, gbkFieldText(e.extOrderNo));
                copyField(o->reference, fieldView(e.reference));
                copyField(o->timeText, dateAndTime(gbkFieldText(e.date), gbkFieldText(e.time)));
                copyField(o->orderNo, gbkFieldText(e.orderNo));
                // The mark '0' sets the flag to 1; another mark gives 0. The trades below use the
                // same rule.
                o->openFlag = e.openMark == '0' ? 1 : 0;
                appendOrderLocked(std::move(o));
            }
            // Only entries of kind 1 are applied, as the previous day's position; the rest are
            // passed over.
            for (const auto &e : g.positions)
                if (e.kind == 1)
                    setPreviousDayLocked(code, e.quantity, e.price, e.side == '0');
            // The orders above already carry their traded quantity, so these trades are booked
            // into trades and positions without touching the order records.
            for (const auto &e : g.trades) {
                const std::u16string tradeNumber = gbkFieldText(e.tradeNo);
                const std::u16string key = fillKey(gbkFieldText(e.orderNo), tradeNumber, e.quantity, e.tradePrice,
                                                   gbkFieldText(e.date), gbkFieldText(e.time));
                if (fillBookedLocked(key))
                    continue; // booked from a push during the load
                auto t = std::make_unique<tagTRADERECORD>();
                *t = {};
                copyField(t->code, code);
                const bool buy = e.side == '0';
                (buy ? t->buyQty : t->sellQty) = asQty(e.quantity);
                t->tradePrice = e.tradePrice;
                copyField(t->tradeNo, tradeNumber);
                // Trades booked from pushes hold this text in extOrderNo, and the trades page
                // sorts by that field, so it is filled here as well.
                copyField(t->extOrderNo, tradeNumber);
                copyField(t->initiator, gbkFieldText(e.initiator));
                copyField(t->reference, fieldView(e.reference));
                t->orderPrice = e.orderPrice;
                copyField(t->timeText, dateAndTime(gbkFieldText(e.date), gbkFieldText(e.time)));
                platform::copyField8(t->orderNo, fieldView8(e.orderNo));
                t->openFlag = e.openMark == '0' ? 1 : 0;
                // Read before the record is handed over in the next line; t is empty afterwards.
                const uint32_t openFlag = t->openFlag;
                bookTradeLocked(std::move(t), key);
                updatePositionLocked(openFlag, code, buy ? e.quantity : 0, buy ? 0 : e.quantity, e.tradePrice);
                rebuildOpenCostLocked(code);
            }
        }
        // Once for the whole list, after the last group, instead of after each order or trade.
        recalculateAccountLocked();
        // The held pushes are replayed on the GUI thread, which applies every other push. A
        // replay still queued when the user has moved on to another account does nothing.
        const uint64_t load = loadGeneration_;
        out.call([this, load](const store::StoreServices &s) {
            if (s.mainFrame)
                s.mainFrame->PostToGuiThread([this, load] { replayHeldPushes(load); });
        });
    });
    // Nothing was posted in this case. Without the direct call the held pushes would stay in the
    // list and ordersLoaded would remain 0. It is made after the lock block, as the replay locks
    // for itself.
    if (!services_.mainFrame)
        ReplayHeldPushes(); // no GUI thread to hand over to (tools and tests without one)
    return 1;
}

void CTradingDataStore::ReplayHeldPushes() {
    uint64_t load = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        // If another load begins between this read and the replay, the numbers differ and the
        // replay does nothing.
        load = loadGeneration_;
    }
    replayHeldPushes(load);
}

std::pair<size_t, size_t> CTradingDataStore::OrderAndTradeCounts() const {
    // Both counts are read under one lock, so they belong to the same moment.
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return {orders.size(), trades.size()};
}

void CTradingDataStore::replayHeldPushes(uint64_t load) {
    withLock([&](store::Outbox &out) {
        // A replay from an earlier load must leave the flag and the held pushes alone, because
        // they now belong to the newer one.
        if (load != loadGeneration_)
            return;
        while (!heldPushes.empty()) {
            // Moved out before the entry is erased, so the push stays alive while it is applied.
            // The oldest goes first, as the pushes would have been applied live.
            std::unique_ptr<tagHELDPUSH> held = std::move(heldPushes.front());
            heldPushes.erase(heldPushes.begin());
            applyOrderPushLocked(held->kind, held->body, out);
        }
        ordersLoaded.store(1); // under the lock, with the last take from the held list
        recalculateAccountLocked();
        out.refresh(store::Outbox::BALANCE | store::Outbox::POSITIONS | store::Outbox::ORDER_PAGES);
    });
}

// Looks the order up by its exact id, without walking the list. The pointer is good until
// removeOrderLocked takes the order out.
tagORDERRECORD *CTradingDataStore::findOrderLocked(std::string_view orderId) const {
    auto it = orderIndex_.find(orderId);
    return it == orderIndex_.end() ? nullptr : it->second;
}

void CTradingDataStore::appendOrderLocked(std::unique_ptr<tagORDERRECORD> order) {
    // The index entry is made first, because order is empty once it has been moved into the list.
    // An id already present would keep its old entry, so callers check findOrderLocked beforehand.
    orderIndex_.emplace(std::string(fieldView8(order->orderId)), order.get());
    orders.push_back(std::move(order));
}

// Finds the record by its address and removes it from both list and index. If it is not in the
// list, nothing is changed.
void CTradingDataStore::removeOrderLocked(const tagORDERRECORD *order) {
    auto it = std::find_if(orders.begin(), orders.end(), [&](const auto &o) { return o.get() == order; });
    if (it == orders.end())
        return;
    // Must come before the erase from the list, which destroys the record whose id is read here.
    orderIndex_.erase(std::string(fieldView8(order->orderId)));
    orders.erase(it);
}

bool CTradingDataStore::fillBookedLocked(std::u16string_view key) const {
    return bookedFills_.find(key) != bookedFills_.end();
}

void CTradingDataStore::bookTradeLocked(std::unique_ptr<tagTRADERECORD> trade, std::u16string_view fillKey) {
    // The key is noted together with the trade, so that a later push or list entry for the same
    // fill is recognised by fillBookedLocked.
    bookedFills_.emplace(std::u16string(fillKey), 1);
    // Kept because trade is empty after the move. The record itself does not move in memory, so
    // the pointer stays valid for the summary.
    const tagTRADERECORD *booked = trade.get();
    trades.push_back(std::move(trade));
    summaryTakesTradeLocked(booked);
}

// The common end of a change to orders or positions: the account is recalculated first, then the
// screens showing it are marked for refresh.
void CTradingDataStore::accountTouchedLocked(store::Outbox &out) {
    recalculateAccountLocked();
    out.refresh(store::Outbox::BALANCE | store::Outbox::POSITIONS);
}

int CTradingDataStore::HasOrder(std::string_view orderId) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return findOrderLocked(orderId) ? 1 : 0;
}

uint32_t CTradingDataStore::SumOrderQuantity(std::u16string_view code, uint32_t side) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return sumOrderQuantityLocked(code, side);
}

// Adds up the open quantity of one product: side 1 for buys, side 0 for sells, and 0 for another
// value. The code must match exactly, case included. The sum stops at the maximum instead of
// wrapping.
uint32_t CTradingDataStore::sumOrderQuantityLocked(std::u16string_view code, uint32_t side) const {
    uint32_t sum = 0;
    for (const auto &o : orders) {
        if (fieldView(o->code) != code)
            continue;
        // An order with no open buy quantity counts as a sell. Fully filled orders are removed, so
        // they do not normally reach this test.
        const bool buyOrder = o->buyOutstanding != 0;
        if (side == 1 && buyOrder)
            sum = added(sum, o->buyOutstanding);
        else if (side == 0 && !buyOrder)
            sum = added(sum, o->sellOutstanding);
    }
    return sum;
}

namespace {

using OrderPtr = std::unique_ptr<tagORDERRECORD>;
using TradePtr = std::unique_ptr<tagTRADERECORD>;

// The pointer type must be written out at each use, as text<OrderPtr>, because it cannot be
// deduced from the lambda.
template <class Ptr, class F> store::SortColumn<Ptr> text(F f) {
    return store::textColumn<Ptr>([f](const Ptr &p) { return f(*p); });
}
template <class Ptr, class F> store::SortColumn<Ptr> number(F f) {
    return store::numberColumn<Ptr>([f](const Ptr &p) { return static_cast<double>(f(*p)); });
}

const std::vector<store::SortColumn<OrderPtr>> &orderColumns() {
    using O = tagORDERRECORD;
    // The entries must follow the columns of the orders page, since SortOrders looks its column
    // number up here. A nullptr holds the place of a column that does not sort.
    static const std::vector<store::SortColumn<OrderPtr>> columns = {
        text<OrderPtr>([](const O &o) { return fieldView(o.orderNo); }),
        text<OrderPtr>([](const O &o) { return fieldView(o.code); }),
        number<OrderPtr>([](const O &o) { return o.buyOutstanding; }),
        number<OrderPtr>([](const O &o) { return o.sellOutstanding; }),
        number<OrderPtr>([](const O &o) { return o.price; }),
        nullptr,
        number<OrderPtr>([](const O &o) { return o.status; }),
        number<OrderPtr>([](const O &o) { return o.traded; }),
        text<OrderPtr>([](const O &o) { return fieldView(o.initiator); }),
        text<OrderPtr>([](const O &o) { return fieldView(o.reference); }),
        text<OrderPtr>([](const O &o) { return fieldView(o.timeText); }),
        number<OrderPtr>([](const O &o) { return o.openFlag; }),
        text<OrderPtr>([](const O &o) { return fieldView(o.extOrderNo); }),
        text<OrderPtr>([](const O &o) { return fieldView(o.condition); }),
    };
    return columns;
}

const std::vector<store::SortColumn<TradePtr>> &tradeColumns() {
    using T = tagTRADERECORD;
    // The same arrangement for the trades page. The time column compares the combined date and
    // time as text, not as a number.
    static const std::vector<store::SortColumn<TradePtr>> columns = {
        text<TradePtr>([](const T &t) { return fieldView(t.code); }),
        number<TradePtr>([](const T &t) { return t.buyQty; }),
        number<TradePtr>([](const T &t) { return t.sellQty; }),
        number<TradePtr>([](const T &t) { return t.tradePrice; }),
        text<TradePtr>([](const T &t) { return fieldView(t.timeText); }),
        number<TradePtr>([](const T &t) { return t.openFlag; }),
        text<TradePtr>([](const T &t) { return fieldView8(t.orderNo); }),
        text<TradePtr>([](const T &t) { return fieldView(t.extOrderNo); }),
    };
    return columns;
}

} // namespace

void CTradingDataStore::SortOrders(uint32_t column, uint32_t flag) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Only the owning pointers change places. The records stay where they are, so orderIndex_
    // needs no update.
    store::sortByColumn(orders, orderColumns(), column, flag, true);
}

void CTradingDataStore::SortTrades(uint32_t column, uint32_t flag) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    store::sortByColumn(trades, tradeColumns(), column, flag, true);
    tradesByTimeDirty_ = summaryDirty_ = true; // equal times follow the new order
}
