// The trading session as the data store asks for it: quote subscriptions and the account data
// requests, forwarded to the application's CTradeSession.
#pragma once

#include "Quorvex/session/StoreInterfaces.h"
#include "Quorvex/session/TradeSession.h"

// Lets the data store reach the trading session through the IStoreSession interface alone. A call
// goes straight to the CTradeSession method of the same name, with its arguments unchanged, and an
// int result comes back exactly as the session returned it. Nothing is checked, cached or queued
// here, so a call runs on the caller's thread and its meaning is the session's own.
class CStoreSessionLink : public store::IStoreSession {
public:
    explicit CStoreSessionLink(CTradeSession &session) : m_session(session) {}

    int SubscribeQuote(const std::u16string &code) override { return m_session.SubscribeQuote(code); }
    int SubscribeDepth(const std::u16string &code) override { return m_session.SubscribeDepth(code); }
    int SubscribeLongDepth(const std::u16string &code) override { return m_session.SubscribeLongDepth(code); }
    int SubscribeQuoteOnMain(const std::u16string &market) override { return m_session.SubscribeQuoteOnMain(market); }
    void SetAccount(const std::u16string &account) override { m_session.SetAccount(account); }
    int GetUserInfo() override { return m_session.GetUserInfo(); }
    int GetUserAccountingInfo(const std::u16string &account) override {
        return m_session.GetUserAccountingInfo(account);
    }
    int GetReqexParams() override { return m_session.GetReqexParams(); }
    int GetOrders(const std::u16string &userId) override { return m_session.GetOrders(userId); }
    int RequestRights(const std::u16string &account) override { return m_session.RequestRights(account); }

private:
    // Borrowed, not owned: the session must outlive this link.
    CTradeSession &m_session;
};
