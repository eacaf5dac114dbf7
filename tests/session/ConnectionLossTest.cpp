// Losing a connection: the trade or price connection is taken out once, closed once and told
// once (posted, never shown on the engine's thread); the main connection asks for one relogin.
#include <gtest/gtest.h>

#include <algorithm>

#include "Quorvex/session/SessionStrings.h"
#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session_test;

using ConnectionLoss = SessionFixture;

TEST_F(ConnectionLoss, ALostTradeConnectionIsToldOnceAndLeavesThePriceConnectionWorking) {
    engine.notify(tradeConn(), NM_GRACEFULCLOSE, true);
    engine.notify(tradeConn(), NM_RECV, false);
    // Three signals of one loss come by two routes, the engine's notifications and this direct
    // call. Whichever comes first takes the connection out, so the later ones add no second box,
    // status or close.
    session->OnConnectionLost(tradeConn()); // the timer's check as well
    EXPECT_EQ(gui.count("box"), 1u);
    EXPECT_EQ(gui.events()[0].kind, uint32_t{IDS_TRADE_CONNECTION_LOST});
    EXPECT_EQ(gui.count("status"), 1u);
    const std::vector<NetHandle> closed = engine.closedConnections();
    EXPECT_EQ(std::count(closed.begin(), closed.end(), tradeConn()), 1);
    EXPECT_EQ(session->GetConnection(session::Connection::Trade), nullptr);
    EXPECT_EQ(session->GetConnection(session::Connection::Price), priceConn());

    EXPECT_EQ(session->SubscribeQuote(u"IF2501"), 1);
    SentRequest sent;
    ASSERT_TRUE(engine.nextRequest(sent));
    // The subscription must travel on the price handle itself. That shows the handle still works,
    // which the pointer comparison above does not.
    EXPECT_EQ(sent.connection, priceConn());
    EXPECT_EQ(gui.count("relogin"), 0u);
}

TEST_F(ConnectionLoss, LossesFromSeveralThreadsCloseTheConnectionOnce) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([this] { engine.notify(priceConn(), NM_EXCEPT, false); });
    // All eight reports must be finished before anything is counted; otherwise a late thread could
    // still add a second box or close after the checks.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(gui.count("box"), 1u);
    EXPECT_EQ(gui.events()[0].kind, uint32_t{IDS_PRICE_CONNECTION_LOST});
    const std::vector<NetHandle> closed = engine.closedConnections();
    EXPECT_EQ(std::count(closed.begin(), closed.end(), priceConn()), 1);
}

TEST_F(ConnectionLoss, ALostMainConnectionPostsOneRelogin) {
    engine.notify(mainConn(), NM_GRACEFULCLOSE, true);
    engine.notify(mainConn(), NM_RECV, false);
    NetResult failed{0, nullptr};
    // The frame is taken from CryptoAlloc because HandleNetNotify releases it. The test must not
    // free it as well.
    void *frame = CryptoAlloc(16);
    NetBuffer buffer{16, frame};
    session->HandleNetNotify(mainConn(), NM_SEND, &failed, &buffer); // the frame is released too
    EXPECT_EQ(gui.count("relogin"), 1u);
    EXPECT_EQ(gui.count("box"), 0u);
    // The main connection differs from the other two here: its loss posts a relogin and closes
    // nothing.
    EXPECT_TRUE(engine.closedConnections().empty());
}

TEST_F(ConnectionLoss, AfterTheMainConnectionTheTradeAndPriceLossesOfTheOutageShowNoNotice) {
    engine.notify(mainConn(), NM_GRACEFULCLOSE, true);
    // The order matters: the main loss is already recorded when these two arrive, so both
    // connections are still taken out but neither shows the box it would show alone.
    engine.notify(tradeConn(), NM_GRACEFULCLOSE, true);
    engine.notify(priceConn(), NM_EXCEPT, false);
    EXPECT_TRUE(session->MainConnectionLost());
    EXPECT_EQ(gui.count("relogin"), 1u);
    EXPECT_EQ(gui.count("box"), 0u);
    EXPECT_EQ(session->GetConnection(session::Connection::Trade), nullptr);
    EXPECT_EQ(session->GetConnection(session::Connection::Price), nullptr);
}

TEST_F(ConnectionLoss, TheDirectoryOrAnUnknownConnectionCausesNothing) {
    session->OnConnectionLost(ScriptedEngine::handle(9));
    session->OnConnectionLost(nullptr);
    EXPECT_TRUE(gui.events().empty());
}

TEST_F(ConnectionLoss, AFailedOrderSendCountsAsALostTradeConnection) {
    setUpKeys();
    engine.failSends(true);
    tagORDERREQUEST order{};
    EXPECT_EQ(session->SendNewOrder(order), 0);
    EXPECT_EQ(gui.count("box"), 1u);
    EXPECT_EQ(session->GetConnection(session::Connection::Trade), nullptr);
    // Sends work again from here, so the second 0 can only come from the missing trade connection.
    // The unchanged request count confirms it.
    engine.failSends(false);
    const size_t before = engine.requestCount();
    EXPECT_EQ(session->SendNewOrder(order), 0); // no trade connection: the engine is not touched
    EXPECT_EQ(engine.requestCount(), before);
}

TEST_F(ConnectionLoss, AFailedSendEndsABlockingRequestAtOnce) {
    setUpKeys();
    // With a one-minute time-out, a GetRights that ignored the failed send would visibly hang here
    // instead of returning 0 at once.
    session->SetRequestTimeout(60000);
    engine.failSends(true);
    EXPECT_EQ(session->GetRights(), 0);
    EXPECT_EQ(session->PendingCount(), 0u);
    EXPECT_EQ(gui.count("relogin"), 1u);
}

} // namespace
