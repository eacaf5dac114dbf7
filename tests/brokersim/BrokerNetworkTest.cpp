// The broker on the socket engine: two instances on their own loopback addresses at once, each
// serving a full login over real connections, an order with its pushes and a running quote stream.
#include "tests/brokersim/MiniClient.h"

#include "Quorvex/session/RequestRecords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace brokersim_test {
namespace {

using namespace brokersim;

// Declaring start() here hides the base's start, so the call inside has to name ListeningBroker;
// unqualified, it would find this version, which takes no arguments.
struct Instance : ListeningBroker {
    bool start() {
        BrokerOptions options;
        options.warmupSteps = 20;
        return ListeningBroker::start(testScenario(), options);
    }
};

// Both logins run at the same time, each thread using its own client, transport and result, so
// nothing needs a lock. The results are read only after both joins.
TEST(BrokerNetwork, TwoInstancesOnTheirOwnAddressesServeLoginsAtOnce) {
    Instance a, b;
    ASSERT_TRUE(a.start()) << a.error;
    ASSERT_TRUE(b.start()) << b.error;
    EngineTransport transportA, transportB;
    ASSERT_TRUE(transportA.ready() && transportB.ready());
    MiniClient clientA(transportA), clientB(transportB);
    LoginResult ra, rb;
    std::thread loginA([&] { ra = clientA.login(a.address, u"trader", u"secret1"); });
    std::thread loginB([&] { rb = clientB.login(b.address, u"admin", u"secret2"); });
    loginA.join();
    loginB.join();
    EXPECT_TRUE(ra.ok) << ra.failedAt;
    EXPECT_TRUE(rb.ok) << rb.failedAt;
    EXPECT_EQ(ra.productCount, 2u);
    // Three on each instance, not six on one, shows that neither broker took the other's
    // connections.
    EXPECT_EQ(a.server->connectionCount(), 3u); // main, trade, price (the directory was closed)
    EXPECT_EQ(b.server->connectionCount(), 3u);
}

TEST(BrokerNetwork, OrderAndQuoteStreamOverTheEngine) {
    Instance a;
    ASSERT_TRUE(a.start()) << a.error;
    EngineTransport transport;
    MiniClient client(transport);
    LoginResult r = client.login(a.address, u"trader", u"secret1");
    ASSERT_TRUE(r.ok) << r.failedAt;

    // The order is priced from this reading of the book, so the best ask must still stand when it
    // arrives; startMarket is called only further down.
    ProductMarket m = a.broker->marketOf("AA");
    tagORDERREQUEST o{};
    setText(o.account, u"trader");
    setText(o.code, "AA");
    setText(o.condition, "L");
    o.quantity = 1;
    o.openClose = 1;
    o.price = m.asks[0].price;
    o.active = 1;
    o.side = 1;
    // An order's outcome comes as pushes on the trade connection, so the result of request is only
    // checked for having been sent.
    ASSERT_TRUE(client.request(TRADE, REQ_NEWORDER, o, FRAME_SESSIONKEY));
    ASSERT_TRUE(client.waitPush(TRADE, CLIENTORDER_ORDERRECEIVE));
    auto trade = client.waitPush(TRADE, CLIENTORDER_TRADE);
    ASSERT_TRUE(trade);
    EXPECT_EQ(trade->u32(44), 1u);

    tagSUBSCRIBEBODY sub{};
    setText(sub.code, "AA");
    sub.kind = SUBSCRIBE_QUOTE;
    ASSERT_TRUE(client.waitReply(client.request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN)));
    setText(sub.code, "BB");
    ASSERT_TRUE(client.waitReply(client.request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN)));
    // Started after both subscriptions were answered, so the stream has two products to feed the
    // pushes awaited next.
    a.server->startMarket(500);
    // The index counts from 0: 9 waits for the tenth push, which a single snapshot could not
    // satisfy.
    EXPECT_TRUE(client.waitPush(PRICE, PUSH_BOOKDATA, 9));
    a.server->stop();
    EXPECT_EQ(client.undecodable(), 0u);
}

// Polls until the condition holds; false after a patience no passing run comes near.
bool waitUntil(const std::function<bool()> &condition) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(10)))
        if (condition())
            return true;
    // The time may run out during the last sleep, so the condition gets one more look.
    return condition();
}

// Quote pushes for every product of the test scenario on the client's price connection.
void subscribeAll(MiniClient &client) {
    // A failed ASSERT leaves this helper only, not the test that called it.
    for (const char *code : {"AA", "BB"}) {
        tagSUBSCRIBEBODY sub{};
        setText(sub.code, code);
        sub.kind = SUBSCRIBE_QUOTE;
        ASSERT_TRUE(client.waitReply(client.request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN)));
    }
}

TEST(BrokerNetwork, ClientThatFallsTooFarBehindIsDisconnectedWhileAnotherKeepsItsQuotes) {
    Instance a;
    ASSERT_TRUE(a.start()) << a.error;
    // The limit has to be reached within waitUntil's 20 seconds, so the test sets its own,
    // 1,048,576, before the clients connect.
    a.server->setQueueLimit(1024 * 1024);
    EngineTransport slowTransport, fastTransport;
    MiniClient slow(slowTransport), fast(fastTransport);
    ASSERT_TRUE(slow.login(a.address, u"trader", u"secret1").ok);
    ASSERT_TRUE(fast.login(a.address, u"admin", u"secret2").ok);
    subscribeAll(slow);
    subscribeAll(fast);
    slow.countOnly = true;
    fast.countOnly = true;
    // Held only after subscribeAll, whose replies this client still had to read.
    slowTransport.holdReading(true); // reads nothing more from here on
    a.server->startMarket(4000);

    ASSERT_TRUE(waitUntil([&] { return a.server->slowClientsDropped() >= 1; }));
    // Counted after the drop: 100 further pushes prove that the fast client is still served, which
    // pushes received earlier would not.
    const size_t before = fast.received();
    EXPECT_TRUE(waitUntil([&] { return fast.received() >= before + 100; }));
    EXPECT_FALSE(fast.closed(PRICE));
    // The slow client can notice the close only once it reads again.
    slowTransport.holdReading(false);
    EXPECT_TRUE(waitUntil([&] { return slow.closed(PRICE); }));
    a.server->stop();
}

} // namespace
} // namespace brokersim_test
