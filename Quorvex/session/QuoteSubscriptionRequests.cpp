// The quote-subscription requests (price connection, kind 5 on the main connection) and the
// session's side of the subscription table.
#include "Quorvex/session/TradeSession.h"

#include "Quorvex/session/RequestBodies.h"

// Sends one request per subscription, told apart by kind and code, and lets no caller wait for it.
// The reply is taken later by OnSubscribeReply, which files the server's id through
// AddQuoteSubscription, so that FindQuoteSubscription can turn the id back into a product code.
int CTradeSession::Subscribe(std::u16string_view code, uint32_t kind) {
    return SendRequest(session::requests::subscribe(code, kind), session::RequestWait::None);
}

int CTradeSession::SubscribeQuote(std::u16string_view code) {
    return Subscribe(code, SUBSCRIBE_QUOTE);
}

int CTradeSession::SubscribeDepth(std::u16string_view code) {
    return Subscribe(code, SUBSCRIBE_DEPTH);
}

int CTradeSession::SubscribeLongDepth(std::u16string_view code) {
    return Subscribe(code, SUBSCRIBE_LONGDEPTH);
}

int CTradeSession::SubscribeMinuteData(std::u16string_view code) {
    return Subscribe(code, SUBSCRIBE_MINUTE);
}

int CTradeSession::SubscribeQuoteOnMain(std::u16string_view market) {
    return Subscribe(market, SUBSCRIBE_MAIN);
}

void CTradeSession::AddQuoteSubscription(uint32_t kind, std::u16string_view code, uint32_t id) {
    subscriptions_.add(kind, code, id);
}

// Gives a copy of the code, which stays valid when the table changes afterwards.
std::optional<std::u16string> CTradeSession::FindQuoteSubscription(uint32_t id) const {
    return subscriptions_.find(id);
}
