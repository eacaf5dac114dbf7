// The three order requests on the trade connection: a new or modified order, a cancellation and
// an activation or deactivation. None of them waits: the server answers with order pushes.
#include "Quorvex/session/TradeSession.h"

#include "Quorvex/session/RequestBodies.h"

namespace requests = session::requests;

int CTradeSession::SendOrderRecord(session::RequestRecord record) {
    return SendRequest(std::move(record), session::RequestWait::None);
}

int CTradeSession::SendNewOrder(const tagORDERREQUEST &order) {
    return SendOrderRecord(requests::newOrder(order));
}

int CTradeSession::CancelOrder(const session::OrderReference &order) {
    if (!GetConnection(session::Connection::Trade))
        return 0;
    requests::OrderCancelFields fields{order.initiator, order.condition,      order.extOrderNo,      order.orderNo,
                                       order.orderId,   order.buyOutstanding, order.sellOutstanding, order.price};
    return SendOrderRecord(requests::cancelOrder(UserId(), fields));
}

int CTradeSession::SetOrderActive(const session::OrderReference &order, int active) {
    if (!GetConnection(session::Connection::Trade))
        return 0;
    platform::GUID id{};
    if (!platform::parseGuid(order.orderId, id))
        return 0; // an order id that is not a GUID names no order: send nothing
    return SendOrderRecord(requests::activateOrder(CurrentAccount(), OwnUserId(), order.code, id, active != 0));
}
