// The three order requests on the trade connection: a new or modified order, a cancellation and
// an activation or deactivation. None of them waits: the server answers with order pushes, which
// settle the request as awaited (a refusal or no answer in time is reported to the user).
#include "Quorvex/session/TradeSession.h"

#include "Quorvex/session/RequestBodies.h"

namespace requests = session::requests;

int CTradeSession::SendNewOrder(const tagORDERREQUEST &order) {
    const std::string code(platform::fieldView8(order.code));
    return SendAwaitedRequest(requests::newOrder(order),
                              session::NewOrderAnswerKey(code, order.side != 0, order.quantity, order.price));
}

int CTradeSession::CancelOrder(const session::OrderReference &order) {
    if (!GetConnection(session::Connection::Trade))
        return 0;
    requests::OrderCancelFields fields{order.initiator, order.condition,      order.extOrderNo,      order.orderNo,
                                       order.orderId,   order.buyOutstanding, order.sellOutstanding, order.price};
    return SendAwaitedRequest(requests::cancelOrder(UserId(), fields), session::OrderIdAnswerKey(order.orderId));
}

int CTradeSession::SetOrderActive(const session::OrderReference &order, int active) {
    if (!GetConnection(session::Connection::Trade))
        return 0;
    platform::GUID id{};
    if (!platform::parseGuid(order.orderId, id))
        return 0; // an order id that is not a GUID names no order: send nothing
    return SendAwaitedRequest(requests::activateOrder(CurrentAccount(), OwnUserId(), order.code, id, active != 0),
                              session::OrderIdAnswerKey(order.orderId));
}
