// The close: deferred to the main frame while the session is established (the plain GUI carries
// out cast 0 on its own thread), at once otherwise; it wakes waiting requests, wipes the login
// fields and the subscription table, and the dispatcher survives it.
#include <gtest/gtest.h>

#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session_test;

using SessionClose = SessionFixture;

TEST_F(SessionClose, AnEstablishedSessionIsClosedByTheMainFrame) {
    session->SetEstablished(true);
    session->AddQuoteSubscription(1, u"IF2501", 7);
    EXPECT_EQ(session->CloseSession(), 1);
    ASSERT_TRUE(eventually([&] { return store.count("Clear") == 1 && !session->CloseRequested(); }));
    EXPECT_EQ(gui.count("cast"), 1u);
    EXPECT_EQ(gui.events()[0].kind, uint32_t{CAST_CLOSESESSION});
    EXPECT_TRUE(session->UserId().empty());
    EXPECT_FALSE(session->Established());
    EXPECT_EQ(session->QuoteSubscriptions().count(), 0u);
    EXPECT_EQ(session->NetIo(), nullptr);
    EXPECT_TRUE(engine.clientStopped());
    EXPECT_TRUE(session->DispatcherRunning());
}

TEST_F(SessionClose, ASessionThatIsNotEstablishedClosesAtOnce) {
    EXPECT_EQ(session->CloseSession(), 1);
    EXPECT_EQ(store.count("Clear"), 1u);
    EXPECT_EQ(gui.count("cast"), 0u);
    const std::vector<NetHandle> closed = engine.closedConnections();
    EXPECT_EQ(closed.size(), 3u);
    EXPECT_EQ(session->GetConnection(session::Connection::Main), nullptr);
}

TEST_F(SessionClose, AWaitingRequestLearnsOfTheCloseAtOnce) {
    setUpKeys();
    session->SetRequestTimeout(60000);
    auto result = onWorker([this] { return session->GetRights(); });
    expectRequest(REQ_GETRIGHTS);
    session->CloseSessionNow();
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(session->PendingCount(), 0u);
}

TEST_F(SessionClose, SequenceNumbersStartAgainAfterAClose) {
    ASSERT_EQ(session->SubscribeQuote(u"A"), 1);
    EXPECT_EQ(expectRequest(REQ_SUBSCRIBE).sequence(), 1u);
    session->CloseSessionNow();
    ASSERT_EQ(session->AttachNetEngine(engine.table()), 1);
    session->SetConnection(session::Connection::Price, priceConn());
    ASSERT_EQ(session->SubscribeQuote(u"A"), 1);
    EXPECT_EQ(expectRequest(REQ_SUBSCRIBE).sequence(), 1u);
}

TEST_F(SessionClose, WithoutAMainFrameARequestedCloseEndsTheDispatcherUntilTheNextBinding) {
    gui.close();
    session->SetEstablished(true);
    session->CloseSession();
    ASSERT_TRUE(eventually([&] { return !session->DispatcherRunning(); }));
    session->CloseSessionNow();
    session->ClearCloseRequest();
    ASSERT_EQ(session->AttachNetEngine(engine.table()), 1);
    EXPECT_TRUE(session->DispatcherRunning());
}

// The main frame's close clears the established flag while it runs; a close asked for meanwhile
// (a login starting) leaves it to that one instead of running beside it.
TEST_F(SessionClose, ACloseAskedForWhileAnotherIsPendingLeavesItToThatOne) {
    gui.close(); // nobody carries the first close out, so it stays pending
    session->SetEstablished(true);
    EXPECT_EQ(session->CloseSession(), 1);
    ASSERT_TRUE(eventually([&] { return !session->DispatcherRunning(); }));
    session->SetEstablished(false);
    EXPECT_EQ(session->CloseSession(), 1);
    EXPECT_EQ(store.count("Clear"), 0u);
    EXPECT_TRUE(session->CloseRequested());
}

} // namespace
