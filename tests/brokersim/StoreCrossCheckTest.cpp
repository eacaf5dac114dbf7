// What the broker writes, read by the client's own data store: the valid products, the order
// list, the order pushes of a fill, a resting order and its cancel, the account information and
// the compressed minute data all land in the store as the broker meant them.
#include "tests/brokersim/MiniClient.h"

#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/session/StoreWire.h"
#include "Quorvex/session/TradingDataStore.h"

#include "platform/core/Utf16.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace brokersim_test {
namespace {

using namespace brokersim;

// Runs a simulated broker and a client in one process, feeds the bytes the client receives into a
// CTradingDataStore and compares its records with what was asked of the broker. The fixture builds
// broker, transport and client in that order, logs in and gives the store this zlib wrapper for
// packed data. Replies and pushes go to the matching Apply method, with the header cut off where
// there is one, and the results are read from the store's public members. The wrapper passes the
// length through a uLongf because zlib both reads and updates it.
int zlibUncompress(unsigned char *dest, unsigned long *destLen, const unsigned char *src, unsigned long srcLen) {
    uLongf len = *destLen;
    int r = uncompress(dest, &len, src, srcLen);
    *destLen = len;
    return r;
}

// The members are declared in the order they build on each other: clock, broker, transport,
// client. The store is new for each test, so it holds only what that test applies.
class StoreCrossCheck : public ::testing::Test {
protected:
    void SetUp() override {
        BrokerOptions options;
        options.warmupSteps = 60;
        options.clock = clock.function();
        broker = std::make_unique<Broker>(testScenario(), brokerKey(), options);
        transport = std::make_unique<DirectTransport>(*broker, 1);
        client = std::make_unique<MiniClient>(*transport);
        // With zero patience the waits do not block. The tests rely on the answers being there as
        // soon as request() returns, which is why they read the pushes straight after it.
        client->patience = std::chrono::milliseconds(0);
        login = client->login(u"127.0.0.1", u"trader", u"secret1");
        store.SetUncompress(&zlibUncompress);
    }
    void TearDown() override {
        // The reverse of SetUp: the client was built on the transport and the transport on the
        // broker, so each goes before what it was built on.
        client.reset();
        transport.reset();
        broker.reset();
    }
    TestClock clock;
    std::unique_ptr<Broker> broker;
    std::unique_ptr<DirectTransport> transport;
    std::unique_ptr<MiniClient> client;
    LoginResult login;
    CTradingDataStore store;
};

TEST_F(StoreCrossCheck, ProductsOrderListAndOrderPushesLandInTheStore) {
    ASSERT_TRUE(login.ok) << login.failedAt;
    struct Empty {
    } none;
    // The request has no body: its size is 0 and the empty struct only supplies an address to
    // pass.
    auto products = client->waitReply(client->request(MAIN, REQ_GETALLVALIDPRODUCT, &none, 0, FRAME_PLAIN));
    ASSERT_TRUE(products);
    // The payload starts after 8 header bytes; the 32-bit number at offset 4 of that header goes
    // to the store as an argument of its own.
    ASSERT_EQ(store.ApplyValidProducts(products->body.data() + 8, products->body.size() - 8, products->u32(4)), 1);
    EXPECT_EQ(store.FindProduct(u"AA"), 1);
    EXPECT_EQ(store.marketNames, (std::vector<std::u16string>{u"MKT", u"MKT2"}));

    ASSERT_EQ(store.ApplyOrderParts(login.orderList.data(), login.orderList.size()), 1);
    EXPECT_DOUBLE_EQ(store.account.totalCash, 100000.0);
    ASSERT_EQ(store.positions.size(), 2u); // AA long (2 from yesterday) and its empty short record
    EXPECT_EQ(store.positions[0]->prevQty, 2);

    // A resting order, then one that fills, then the cancel of the first.
    ProductMarket m = broker->marketOf("AA");
    // One zeroed request serves both orders; only the quantity and the price change between them.
    tagORDERREQUEST o{};
    setText(o.account, u"trader");
    setText(o.code, "AA");
    setText(o.condition, "L");
    o.openClose = 1;
    o.active = 1;
    o.side = 1;
    o.quantity = 4;
    // Side 1 is a buy, as the buy quantities below confirm. At the lowest price allowed it does
    // not meet an ask, so it rests.
    o.price = m.lowerLimit;
    ASSERT_TRUE(client->request(TRADE, REQ_NEWORDER, o, FRAME_SESSIONKEY));
    o.quantity = 1;
    // A buy of 1 at the first ask fills at once. The price comes from m, a copy of the market
    // taken before either order was sent.
    o.price = m.asks[0].price;
    ASSERT_TRUE(client->request(TRADE, REQ_NEWORDER, o, FRAME_SESSIONKEY));
    auto received = client->pushes(TRADE, CLIENTORDER_ORDERRECEIVE);
    auto trades = client->pushes(TRADE, CLIENTORDER_TRADE);
    ASSERT_EQ(received.size(), 2u);
    ASSERT_EQ(trades.size(), 1u);
    // Both receipts go in before the trade, so the order that the trade fills is already known to
    // the store.
    store.ApplyOrderReceived(received[0].body.data(), received[0].body.size());
    store.ApplyOrderReceived(received[1].body.data(), received[1].body.size());
    store.ApplyTrade(trades[0].body.data(), trades[0].body.size());
    ASSERT_EQ(store.orders.size(), 1u); // the filled order is gone, the resting one works
    // All 4 of the resting order are still open. The filled order's 1 shows up as a trade and as
    // the position's day quantity, beside the 2 from yesterday.
    EXPECT_EQ(store.orders[0]->buyOutstanding, 4u);
    EXPECT_EQ(store.orders[0]->status, 0u); // active
    ASSERT_EQ(store.trades.size(), 1u);
    EXPECT_EQ(store.trades[0]->buyQty, 1);
    EXPECT_EQ(store.positions[0]->dayBuyQty, 1);

    tagCANCELORDERBODY cancel{};
    // The id comes from the store and not from the push, so the cancel also proves that the store
    // kept it in a form the broker recognises.
    std::memcpy(cancel.orderId, store.orders[0]->orderId, sizeof cancel.orderId);
    ASSERT_TRUE(client->request(TRADE, REQ_CANCELORDER, cancel, FRAME_SESSIONKEY));
    auto status = client->pushes(TRADE, CLIENTORDER_ORDERSTATUS);
    ASSERT_EQ(status.size(), 1u);
    store.ApplyOrderStatus(status[0].body.data(), status[0].body.size());
    EXPECT_TRUE(store.orders.empty());
}

// The classes the product trees read: kind, option type and underlying text of each product.
TEST(StoreCrossCheckClasses, ValidProductsCarryKindOptionTypeAndUnderlying) {
    Scenario scenario = testScenario();
    std::string error;
    Scenario extra;
    // The extra products are parsed as a scenario of their own. Only the products are copied over,
    // so user x never reaches the broker.
    ASSERT_TRUE(parseScenario("[product:OP]\nmarket=MKT\ngroup=G1\noption-type=2\nunderlying=IDX\n"
                              "[product:SP]\nmarket=MKT\ngroup=G1\nkind=3\n"
                              "[user:x]\npassword=p\n",
                              extra, error))
        << error;
    scenario.products.insert(scenario.products.end(), extra.products.begin(), extra.products.end());
    TestClock clock;
    BrokerOptions options;
    options.clock = clock.function();
    Broker broker(scenario, brokerKey(), options);
    DirectTransport transport(broker, 1);
    MiniClient client(transport);
    client.patience = std::chrono::milliseconds(0);
    ASSERT_TRUE(client.login(u"127.0.0.1", u"trader", u"secret1").ok);
    struct Empty {
    } none;
    auto products = client.waitReply(client.request(MAIN, REQ_GETALLVALIDPRODUCT, &none, 0, FRAME_PLAIN));
    ASSERT_TRUE(products);
    CTradingDataStore store;
    ASSERT_EQ(store.ApplyValidProducts(products->body.data() + 8, products->body.size() - 8, products->u32(4)), 1);
    struct Case {
        const char16_t *code;
        uint32_t kind;
        uint32_t optionType;
        std::u16string underlying;
    };
    // OP names an option type but no kind and is expected as kind 1; SP sets kind 3 and keeps
    // option type 0.
    for (const Case &c : {Case{u"AA", 0, 0, u""}, Case{u"OP", 1, 2, u"IDX"}, Case{u"SP", 3, 0, u""}}) {
        // Start values that no case expects, so a lookup that returns 1 without filling its
        // outputs fails, even for AA, whose numbers are both 0.
        uint32_t kind = 99;
        uint32_t optionType = 99;
        std::u16string underlying = u"?";
        ASSERT_EQ(store.FindValidProduct(c.code, kind, optionType, underlying), 1);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(optionType, c.optionType);
        EXPECT_EQ(underlying, c.underlying);
    }
}

TEST_F(StoreCrossCheck, InactiveOrderLoadsAsInactiveFromTheOrderList) {
    ASSERT_TRUE(login.ok) << login.failedAt;
    tagORDERREQUEST o{};
    setText(o.account, u"trader");
    setText(o.code, "BB");
    setText(o.condition, "L");
    o.openClose = 1;
    // The request's flag and the store's status run opposite ways: active 0 is stored as status 1,
    // active 1 as status 0.
    o.active = 0;
    o.side = 0;
    o.quantity = 2;
    o.price = broker->marketOf("BB").upperLimit;
    ASSERT_TRUE(client->request(TRADE, REQ_NEWORDER, o, FRAME_SESSIONKEY));
    // The order as pushed and as listed: both inactive (status 1).
    auto received = client->pushes(TRADE, CLIENTORDER_ORDERRECEIVE);
    ASSERT_EQ(received.size(), 1u);
    store.ApplyOrderReceived(received[0].body.data(), received[0].body.size());
    ASSERT_EQ(store.orders.size(), 1u);
    EXPECT_EQ(store.orders[0]->status, 1u);
    EXPECT_EQ(store.orders[0]->sellOutstanding, 2u);

    // A second, empty store takes the order list, so its order can only come from the list and not
    // from the push applied above.
    CTradingDataStore reloaded;
    tagGETORDERSBODY body{};
    setText(body.userId, "trader");
    setText(body.secondUserId, "trader");
    // Order lists received so far are counted first, so that waitPush looks past them and returns
    // the one this request causes.
    size_t before = client->pushes(MAIN, PUSH_ORDERLIST).size();
    ASSERT_TRUE(client->request(MAIN, REQ_GETORDERS, body, FRAME_SESSIONKEY));
    auto part = client->waitPush(MAIN, PUSH_ORDERLIST, before);
    ASSERT_TRUE(part);
    // This push has 28 bytes in front of its order records, not the 8 of the product and account
    // replies.
    ASSERT_EQ(reloaded.ApplyOrderParts(part->body.data() + 28, part->body.size() - 28), 1);
    ASSERT_EQ(reloaded.orders.size(), 1u);
    EXPECT_EQ(reloaded.orders[0]->status, 1u);
    // As std::string the ids are compared by content; the bare character arrays would be compared
    // by address.
    EXPECT_EQ(std::string(reloaded.orders[0]->orderId), std::string(store.orders[0]->orderId));
}

TEST_F(StoreCrossCheck, AccountInformationAndMinuteDataLandInTheStore) {
    ASSERT_TRUE(login.ok) << login.failedAt;
    tagID20BODY id{};
    setText(id.id, u"trader");
    auto info = client->waitReply(client->request(MAIN, REQ_ACCOUNTINGINFO, id, FRAME_SESSIONKEY));
    ASSERT_TRUE(info);
    ASSERT_EQ(store.ApplyAccountingInfo(info->body.data() + 8, info->body.size() - 8), 1);
    EXPECT_EQ(std::string(store.account.accountCode), "10001");
    EXPECT_EQ(platform::fieldView(store.account.name), u"交易员");

    tagSUBSCRIBEBODY sub{};
    setText(sub.code, "AA");
    sub.kind = SUBSCRIBE_MINUTE;
    // The reply only answers the subscription; the minute data follows as a push of its own.
    ASSERT_TRUE(client->waitReply(client->request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN)));
    auto push = client->waitPush(PRICE, PUSH_BOOKDATA);
    ASSERT_TRUE(push);
    // The record count is a 16-bit number at offset 6, inside the 8 bytes that are cut off, so it
    // has to be handed to the store separately.
    uint16_t count = push->as<uint16_t>(6);
    store.ApplyMinuteData(u"AA", push->body.data() + 8, push->body.size() - 8, count);
    ASSERT_EQ(store.chartSeries.size(), 1u);
    // The expected count is asked of the broker, so the test fixes no number of ticks.
    EXPECT_EQ(store.chartSeries[0]->tickCount, broker->ticksOf("AA").size());
}

} // namespace
} // namespace brokersim_test
