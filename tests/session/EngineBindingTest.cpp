// The session bound to the real socket engine (libSorvane.so from the program folder) against a
// scripted broker on the engine's server role: requests and replies cross real loopback sockets,
// a reply is taken only from its request's connection, and lost connections are reported once.
#include <gtest/gtest.h>

#include "Quorvex/session/SessionStrings.h"
#include "tests/session/ScriptedPeer.h"
#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session_test;
using namespace std::chrono_literals;

// Each test gets a real session with three loopback connections to one peer. The handles mainPeer,
// tradePeer and pricePeer are the broker's ends, so a test can answer on a chosen connection or
// close just that one.
class EngineBinding : public ::testing::Test {
protected:
    // The engine has to be started before ConnectServer is called, so the order of these steps
    // matters.
    void SetUp() override {
        ASSERT_TRUE(peer.listening());
        session = std::make_unique<CTradeSession>();
        wireSession(*session, gui, store, 10000, u"127.0.0.1", u"alice");
        ASSERT_EQ(session->StartNetEngine(), 1);
        connect(session::Connection::Main, mainPeer);
        connect(session::Connection::Trade, tradePeer);
        connect(session::Connection::Price, pricePeer);
    }
    // GoogleTest runs TearDown even when an assertion in SetUp failed, so session may still be
    // null here; reset() accepts that. The session is wired to gui and store and therefore goes
    // before gui is closed.
    void TearDown() override {
        session.reset();
        gui.close();
    }
    void connect(session::Connection which, NetHandle &serverSide) { connect(*session, which, serverSide); }
    // Pairs the client's handle with the broker's end by taking the next accepted connection. This
    // holds only while connections are opened one at a time: two opened together could be accepted
    // in either order and swap their ends.
    void connect(CTradeSession &client, session::Connection which, NetHandle &serverSide) {
        NetHandle handle = client.ConnectServer(u"127.0.0.1", peer.port());
        ASSERT_NE(handle, nullptr);
        client.SetConnection(which, handle);
        serverSide = peer.nextAccepted();
        ASSERT_NE(serverSide, nullptr);
    }
    // The valid-product request: plain, main connection, waits for its reply.
    std::future<int> requestProducts() { return requestProducts(*session); }
    // SendRequest blocks until its reply comes, so it runs on a worker while the test thread plays
    // the broker. The lambda holds the client by reference, so the client must outlive the
    // returned future.
    static std::future<int> requestProducts(CTradeSession &client) {
        return onWorker([&client] {
            return client.SendRequest(session::RequestRecord(REQ_GETALLVALIDPRODUCT, 16),
                                      session::RequestWait::GetAllValidProduct);
        });
    }
    // The count sits at byte 4 and each product takes 592 zero bytes from byte 8 on, so two
    // products make 8 + 592 * 2 = 1192 bytes.
    static std::vector<uint8_t> productsBody(uint32_t count) {
        return Bytes().u32(4, count).resize(8 + 592 * count).data();
    }

    ScriptedPeer peer;
    RecordingGui gui;
    RecordingStore store;
    std::unique_ptr<CTradeSession> session;
    NetHandle mainPeer = nullptr, tradePeer = nullptr, pricePeer = nullptr;
};

TEST_F(EngineBinding, ARequestIsAnsweredAcrossTheEngine) {
    auto result = requestProducts();
    ScriptedPeer::Request request;
    ASSERT_TRUE(peer.nextRequest(request));
    EXPECT_EQ(request.connection, mainPeer);
    EXPECT_EQ(request.type(), REQ_GETALLVALIDPRODUCT);
    // The reply repeats the request's sequence number, which is how the session finds the request
    // it belongs to.
    ASSERT_TRUE(peer.send(mainPeer, reply(request.sequence(), productsBody(2))));
    EXPECT_EQ(result.get(), 1);
    ASSERT_EQ(store.count("ApplyValidProducts"), 1u);
    EXPECT_EQ(store.calls()[0].count, 2u);
}

TEST_F(EngineBinding, AReplyOnThePriceConnectionCannotAnswerAMainRequest) {
    auto result = requestProducts();
    ScriptedPeer::Request request;
    ASSERT_TRUE(peer.nextRequest(request));
    // The sequence number is right and the connection wrong. The two replies differ in their
    // count, 1 here and 3 on the main connection, so the count in the store tells which one was
    // taken.
    ASSERT_TRUE(peer.send(pricePeer, reply(request.sequence(), productsBody(1))));
    EXPECT_EQ(result.wait_for(50ms), std::future_status::timeout);
    ASSERT_TRUE(peer.send(mainPeer, reply(request.sequence(), productsBody(3))));
    EXPECT_EQ(result.get(), 1);
    ASSERT_EQ(store.count("ApplyValidProducts"), 1u);
    EXPECT_EQ(store.calls()[0].count, 3u);
}

TEST_F(EngineBinding, ALostTradeConnectionShowsOneNoticeAndThePriceConnectionKeepsWorking) {
    peer.close(tradePeer);
    // The loss is reported from another thread, so the test polls until both the box and the
    // status line have appeared.
    ASSERT_TRUE(eventually([&] { return gui.count("box") == 1 && gui.count("status") == 1; }));
    EXPECT_EQ(gui.events()[0].kind, uint32_t{IDS_TRADE_CONNECTION_LOST});
    EXPECT_EQ(session->GetConnection(session::Connection::Trade), nullptr);

    ASSERT_EQ(session->SubscribeQuote(u"IF2501"), 1);
    ScriptedPeer::Request request;
    ASSERT_TRUE(peer.nextRequest(request));
    EXPECT_EQ(request.connection, pricePeer);
    // The word at byte 4 of the reply is the subscription's number: the 5 sent here is what
    // FindQuoteSubscription looks up next.
    ASSERT_TRUE(peer.send(pricePeer, reply(request.sequence(), Bytes().u32(0, 0).u32(4, 5).data())));
    ASSERT_TRUE(eventually([&] { return session->FindQuoteSubscription(5).has_value(); }));
    // Checked again after further traffic, so a second notice for the same loss would show here.
    EXPECT_EQ(gui.count("box"), 1u);
    EXPECT_EQ(gui.count("relogin"), 0u);
}

TEST_F(EngineBinding, ALostMainConnectionPostsOneRelogin) {
    peer.close(mainPeer);
    ASSERT_TRUE(eventually([&] { return gui.count("relogin") == 1; }));
    // Requests on the dead connection fail at once and ask for nothing more.
    session->SetRequestTimeout(100);
    EXPECT_EQ(requestProducts().get(), 0);
    EXPECT_EQ(gui.count("relogin"), 1u);
    EXPECT_EQ(gui.count("box"), 0u);
}

// Each engine hands its notifications to the session that bound it: with two sessions bound at
// once, each one's reply reaches that session alone.
TEST_F(EngineBinding, TwoBoundSessionsEachTakeTheirOwnReplies) {
    RecordingGui otherGui;
    RecordingStore otherStore;
    auto other = std::make_unique<CTradeSession>();
    wireSession(*other, otherGui, otherStore, 10000, u"127.0.0.1", u"bob");
    ASSERT_EQ(other->StartNetEngine(), 1);
    NetHandle otherPeer = nullptr;
    connect(*other, session::Connection::Main, otherPeer);

    auto ours = requestProducts();
    auto theirs = requestProducts(*other);
    // The two workers run at the same time and their requests may arrive in either order. The loop
    // therefore picks the answer by connection: 2 products for the first session, 5 for the other,
    // so a swapped reply would show in the stores' counts.
    for (int i = 0; i < 2; ++i) {
        ScriptedPeer::Request request;
        ASSERT_TRUE(peer.nextRequest(request));
        ASSERT_TRUE(request.connection == mainPeer || request.connection == otherPeer);
        const uint32_t count = request.connection == mainPeer ? 2 : 5;
        ASSERT_TRUE(peer.send(request.connection, reply(request.sequence(), productsBody(count))));
    }
    EXPECT_EQ(ours.get(), 1);
    EXPECT_EQ(theirs.get(), 1);
    for (const auto &[client, count] : {std::pair{&store, 2u}, std::pair{&otherStore, 5u}}) {
        ASSERT_EQ(client->count("ApplyValidProducts"), 1u);
        EXPECT_EQ(client->calls()[0].count, count);
    }
    // As in TearDown, the session is destroyed before the gui it was wired to is closed.
    other.reset();
    otherGui.close();
}

TEST_F(EngineBinding, ASecondBindingReusesTheDispatcher) {
    // The thread id is taken before the session closes; the same id after the second start shows
    // that the thread lived through CloseSessionNow, although the engine binding itself was
    // dropped.
    const std::thread::id dispatcher = session->DispatcherThreadId();
    EXPECT_EQ(session->StartNetEngine(), 1); // already bound
    session->CloseSessionNow();
    EXPECT_EQ(session->NetIo(), nullptr);
    ASSERT_EQ(session->StartNetEngine(), 1);
    EXPECT_TRUE(session->DispatcherRunning());
    EXPECT_EQ(session->DispatcherThreadId(), dispatcher);
}

} // namespace
