// The broker's protocol driven directly (no sockets) by a client made of the client's own frame
// codec: the login sequence, orders and their pushes, market data, the catalogue and the faults.
#include "tests/brokersim/MiniClient.h"

#include "tools/brokersim/BrokerWire.h"

#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/session/StoreWire.h"

#include "platform/core/Guid.h"
#include "platform/core/Utf16.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace brokersim_test {
namespace {

using namespace brokersim;

// Client, transport and broker run in the test's own thread, and market steps and time move only
// when a test moves them. That makes exact counts of pushes possible.
class BrokerProtocol : public ::testing::Test {
protected:
    // Can be called again within a test for a fresh broker. The old objects go in the order
    // client, transport, broker, because each was built on the one after it.
    void start(Scenario scenario = testScenario(), bool control = false, uint32_t broadcastSeconds = 0) {
        client.reset();
        transport.reset();
        broker.reset();
        BrokerOptions options;
        options.address = u"127.0.0.9";
        options.warmupSteps = 40;
        // One broadcast text per 50 market steps; the broadcast tests advance by 50 or multiples
        // of it to get an exact number of texts.
        options.broadcastEvery = 50;
        options.broadcastSeconds = broadcastSeconds;
        options.controlEnabled = control;
        // The broker takes its time from the fixture's clock, so a test moves time by adding to
        // clock.now.
        options.clock = clock.function();
        // Null unless the test has set it before start(); a journal assigned later would not reach
        // this broker.
        options.journal = journal;
        broker = std::make_unique<Broker>(std::move(scenario), brokerKey(), options);
        // Transports that share one broker are given different second arguments: 1 here, 100 and
        // 500 in the tests that open another.
        transport = std::make_unique<DirectTransport>(*broker, 1);
        client = std::make_unique<MiniClient>(*transport);
        // The broker answers while the request is being made, so a reply that is not there at once
        // will not come, and waiting would only slow the tests that expect none.
        client->patience = std::chrono::milliseconds(0);
    }
    // Starts a default broker only if there is none. A test that needs another scenario or option
    // calls start() first, and that broker is kept.
    void loggedIn(const std::u16string &user = u"trader", const std::u16string &password = u"secret1") {
        if (!broker)
            start();
        LoginResult r = client->login(u"127.0.0.9", user, password);
        ASSERT_TRUE(r.ok) << r.failedAt;
    }
    // A new order from the trader's order window.
    uint64_t order(const std::string &code, bool buy, double price, uint32_t quantity, uint32_t active = 1,
                   const std::string &condition = "L", const std::string &modifies = "") {
        // An empty modifies makes a new order; the 13-character number of a working order makes
        // this one replace it. Fields not set below stay zero.
        tagORDERREQUEST o{};
        setText(o.account, u"trader");
        setText(o.ownUserId, u"trader");
        setText(o.code, code);
        setText(o.modifiedOrderNo, modifies);
        setText(o.accountCode, "10001");
        setText(o.reference, u"ref");
        o.quantity = quantity;
        // 1 opens a position and 0 closes one, so a test of a closing trade builds its own record
        // instead of calling this helper.
        o.openClose = 1;
        o.price = price;
        o.active = active;
        o.side = buy ? 1 : 0;
        setText(o.condition, condition);
        // Returns what request gives, zero if it was not sent. Whether the broker took the order
        // is told by the pushes on the trade connection.
        return client->request(TRADE, REQ_NEWORDER, o, FRAME_SESSIONKEY);
    }
    // Reads a fixed-width byte text out of a record. It ends at the first zero, at the width or at
    // the end of the body, so a short record gives a short or empty string and no read past its
    // end.
    std::string text8(const Record &r, size_t offset, size_t width) {
        std::string s;
        for (size_t i = 0; i < width && offset + i < r.body.size() && r.body[offset + i]; ++i)
            s.push_back(char(r.body[offset + i]));
        return s;
    }

    // Members are destroyed in reverse order: the client before its transport, the transport
    // before the broker, and the broker before the clock and journal it was given.
    TestClock clock;
    std::shared_ptr<RequestJournal> journal;
    std::unique_ptr<Broker> broker;
    std::unique_ptr<DirectTransport> transport;
    std::unique_ptr<MiniClient> client;
};

TEST_F(BrokerProtocol, FullLoginAnswersEveryStepWithTheScenariosData) {
    start();
    LoginResult r = client->login(u"127.0.0.9", u"trader", u"secret1");
    ASSERT_TRUE(r.ok) << r.failedAt;
    EXPECT_EQ(r.productCount, 2u);
    EXPECT_EQ(r.markets, (std::vector<std::u16string>{u"MKT", u"MKT2"}));
    EXPECT_EQ(r.groups, (std::vector<std::u16string>{u"G1", u"G2"}));
    EXPECT_EQ(r.bankCount, 1u);
    EXPECT_EQ(r.rightsCount, 2u);
    EXPECT_EQ(r.token.size(), 32u);
    EXPECT_EQ(client->undecodable(), 0u);

    // The order list: the account's cash and the previous day's long 2 @ 99 of AA.
    auto header = store::OrderListHeader{};
    // The fields below are copied from raw offsets, so the test ends here if the list is too short
    // to hold a header, one group and one position.
    ASSERT_GE(r.orderList.size(), sizeof header + sizeof(store::OrderListGroup) + sizeof(store::OrderListPosition));
    std::memcpy(&header, r.orderList.data(), sizeof header);
    EXPECT_DOUBLE_EQ(header.totalCash, 100000.0);
    EXPECT_EQ(header.groupCount, 1u);
    // The first group starts at byte 128, with its three counts at 80, 84 and 88 within it. The
    // group takes 96 bytes and the account has no orders, so the position starts at 128 + 96 =
    // 224, and its price is at 232.
    const uint8_t *group = r.orderList.data() + 128;
    EXPECT_STREQ(reinterpret_cast<const char *>(group), "AA");
    uint32_t orders, positions, trades;
    std::memcpy(&orders, group + 80, 4);
    std::memcpy(&positions, group + 84, 4);
    std::memcpy(&trades, group + 88, 4);
    EXPECT_EQ(orders, 0u);
    EXPECT_EQ(positions, 1u);
    EXPECT_EQ(trades, 0u);
    const uint8_t *position = group + 96;
    double price;
    uint32_t quantity, kind;
    std::memcpy(&price, position + 8, 8);
    std::memcpy(&quantity, position + 16, 4);
    std::memcpy(&kind, position + 24, 4);
    EXPECT_DOUBLE_EQ(price, 99.0);
    EXPECT_EQ(quantity, 2u);
    // This is the character '0', not a zero byte.
    EXPECT_EQ(position[20], '0');
    EXPECT_EQ(kind, 1u);
}

// With the scenario's switch on, the login itself fetches the statement; r.statementAtLogin tells
// that the client was asked to, and r.statement holds the bytes it got.
TEST_F(BrokerProtocol, StatementAtLoginIsAskedForAndServed) {
    Scenario s = testScenario();
    s.statementAtLogin = true;
    start(std::move(s));
    LoginResult r = client->login(u"127.0.0.9", u"trader", u"secret1");
    ASSERT_TRUE(r.ok) << r.failedAt;
    EXPECT_TRUE(r.statementAtLogin);
    // Checked before the copy, which would otherwise read past the end of a short statement.
    ASSERT_GE(r.statement.size(), sizeof(wire::StatementHead));
    wire::StatementHead head{};
    std::memcpy(&head, r.statement.data(), sizeof head);
    EXPECT_EQ(std::string(head.customerNo), "10001");
    EXPECT_EQ(head.positionCount, 1u);
}

TEST_F(BrokerProtocol, ClockOffsetMovesThePreLoginServerTime) {
    for (const int64_t offset : {int64_t{0}, int64_t{-90}, int64_t{3600}}) {
        // start() takes the scenario over, so each round builds a new one and gets a new broker
        // with its own offset.
        Scenario s = testScenario();
        s.clockOffsetSeconds = offset;
        start(std::move(s));
        LoginResult r = client->login(u"127.0.0.9", u"trader", u"secret1");
        ASSERT_TRUE(r.ok) << r.failedAt;
        platform::FILETIME server{};
        ASSERT_TRUE(platform::systemTimeToFileTime(r.serverTime, server));
        // File times count units of 100 ns, 10,000,000 to the second: an offset of -90 must give
        // clock.now - 900,000,000. The signed casts let the negative offset subtract. The server
        // time has passed through whole milliseconds, so exact equality needs a clock.now without
        // a finer part.
        EXPECT_EQ(static_cast<int64_t>(platform::fileTimeValue(server)),
                  static_cast<int64_t>(clock.now) + offset * 10'000'000)
            << offset;
    }
}

TEST_F(BrokerProtocol, RecordLengthWordsCountTheBodyOnly) {
    loggedIn();
    for (int role : {MAIN, TRADE, PRICE}) {
        // Type 0 collects the replies, the same way the wrong password test finds its refusal. The
        // order list is the one real push type checked here.
        for (uint16_t type : {uint16_t(0), uint16_t(PUSH_ORDERLIST)})
            for (const auto &r : client->pushes(role, type))
                EXPECT_EQ(r.body.size(), r.recordBytes) << "type " << type;
    }
}

TEST_F(BrokerProtocol, ServerListNamesTheInstancesAddressAndItsPorts) {
    start();
    // The ports carry the roles: 9912 is the directory, asked before any login, and 9913 to 9915
    // are the ports it hands out.
    ASSERT_TRUE(transport->connect(DIRECTORY, u"", 9912));
    tagID50BODY id{};
    setText(id.id, u"trader");
    auto reply = client->waitReply(client->request(DIRECTORY, REQ_GETUSS, id, FRAME_PLAIN));
    ASSERT_TRUE(reply);
    auto head = reply->as<tagSERVERLISTHEAD>();
    EXPECT_EQ(platform::fieldView(head.highestVersion), u"2.1.9.9");
    EXPECT_EQ(platform::fieldView(head.lowestVersion), u"2.1.0.0");
    // Must hold before the loop, which reads three entries whatever the count says.
    ASSERT_EQ(head.serverCount, 3u);
    std::set<uint32_t> kinds;
    for (uint32_t i = 0; i < 3; ++i) {
        // The head takes 460 bytes and an entry 40, so the entries start at 460, 500 and 540.
        auto e = reply->as<tagSERVERENTRY>(460 + 40 * i);
        EXPECT_EQ(platform::fieldView(e.host), u"127.0.0.9");
        kinds.insert(e.kind);
        // Kind 1 goes with 9913, kind 2 with 9914 and the remaining one with 9915. That the
        // remaining one is kind 4, and that no kind comes twice, is settled by the set below.
        EXPECT_EQ(e.port, e.kind == 1 ? 9913u : e.kind == 2 ? 9914u : 9915u);
    }
    EXPECT_EQ(kinds, (std::set<uint32_t>{1, 2, 4}));
}

TEST_F(BrokerProtocol, WrongPasswordIsRefusedWithItsErrorCode) {
    start();
    LoginResult r = client->login(u"127.0.0.9", u"trader", u"wrong");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedAt, "Login");
    bool sawCode = false;
    // The login result names only the step that failed, so the code is looked for in the first
    // word of the replies kept from the main connection.
    for (const auto &rec : client->pushes(MAIN, 0))
        sawCode |= rec.u32(0) == 0x8A010003;
    EXPECT_TRUE(sawCode);
}

TEST_F(BrokerProtocol, RequestsBeforeTheSharedKeyAreRefused) {
    start();
    ASSERT_TRUE(transport->connect(MAIN, u"", 9913));
    tagID50BODY id{};
    setText(id.id, u"trader");
    // Not a first request of a connection.
    auto reply = client->waitReply(client->request(MAIN, REQ_GETUSERINFO, id, FRAME_PLAIN));
    ASSERT_TRUE(reply);
    // The same code answers a control request while control requests are off.
    EXPECT_EQ(reply->u32(0), 0x8A000003u);
}

TEST_F(BrokerProtocol, MarketableOrderFillsWithAUniqueTradeNumberPerFill) {
    loggedIn();
    ProductMarket m = broker->marketOf("AA");
    // If the best ask holds 5, this asks for 6: 5 fill at the first level and 1 at the second.
    uint32_t wanted = m.asks[0].quantity + 1; // takes two levels: two fills
    // The limit is the second level's price, just high enough for both fills. A limit at the first
    // level's price would leave one unit unfilled.
    ASSERT_TRUE(order("AA", true, m.asks[1].price, wanted));
    auto received = client->waitPush(TRADE, CLIENTORDER_ORDERRECEIVE);
    ASSERT_TRUE(received);
    // Offsets shared by the order pushes in these tests: error 0, order id 4, quantity 44, price
    // 48, order number 164, product code 320, active 492, side 496, condition 500 and the waiting
    // mark 564.
    EXPECT_EQ(received->u32(0), 0u);
    EXPECT_EQ(received->u32(44), wanted);
    EXPECT_EQ(received->u32(492), 1u);          // active
    EXPECT_EQ(received->u32(496), 1u);          // buy
    EXPECT_EQ(text8(*received, 320, 66), "AA"); // product code
    EXPECT_EQ(text8(*received, 500, 64), "L");  // condition
    EXPECT_EQ(received->body[564], '0');        // not waiting
    EXPECT_EQ(received->body.size(), 632u);
    // The fills were pushed while the order was being handled, so they can be counted at once
    // without waiting.
    auto fills = client->pushes(TRADE, CLIENTORDER_TRADE);
    ASSERT_EQ(fills.size(), 2u);
    uint32_t traded = 0;
    std::set<std::string> tradeNumbers;
    for (const auto &f : fills) {
        EXPECT_EQ(text8(f, 4, 40), text8(*received, 4, 40)); // the order's id
        traded += f.u32(44);
        // The set drops repeats, so two entries at the end mean that the two fills have different
        // trade numbers.
        tradeNumbers.insert(text8(f, 177, 143));
    }
    EXPECT_EQ(traded, wanted);
    EXPECT_EQ(tradeNumbers.size(), 2u);
    // Plain equality is enough for these prices: they are compared with the very levels the order
    // was matched against, with no arithmetic between. It also fixes the order of the fills, best
    // price first.
    EXPECT_EQ(fills[0].as<double>(48), m.asks[0].price);
    EXPECT_EQ(fills[1].as<double>(48), m.asks[1].price);
}

TEST_F(BrokerProtocol, RestingOrderWorksUntilCancelled) {
    loggedIn();
    ProductMarket m = broker->marketOf("AA");
    // A buy at the day's lower limit stays under the asks, so it rests in the book instead of
    // filling.
    ASSERT_TRUE(order("AA", true, m.lowerLimit, 3));
    auto received = client->waitPush(TRADE, CLIENTORDER_ORDERRECEIVE);
    ASSERT_TRUE(received);
    EXPECT_TRUE(client->pushes(TRADE, CLIENTORDER_TRADE).empty());

    tagCANCELORDERBODY cancel{};
    setText(cancel.userId, u"trader");
    setText(cancel.initiator, u"trader");
    // The cancel names the order by both marks the broker gave it in the receipt: the 40-byte id
    // at 4 and the 13-byte number at 164.
    std::memcpy(cancel.orderId, received->body.data() + 4, 40);
    std::memcpy(cancel.orderNo, received->body.data() + 164, 13);
    setText(cancel.fixedText, "10009001");
    cancel.quantity = 3;
    ASSERT_TRUE(client->request(TRADE, REQ_CANCELORDER, cancel, FRAME_SESSIONKEY));
    auto status = client->waitPush(TRADE, CLIENTORDER_ORDERSTATUS);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->u32(0), 0u);
    // The quantity word of this push is what was taken off: all 3, since nothing had filled.
    EXPECT_EQ(status->u32(44), 3u); // taken off the order
    EXPECT_EQ(text8(*status, 4, 40), text8(*received, 4, 40));

    // A second cancel finds nothing.
    ASSERT_TRUE(client->request(TRADE, REQ_CANCELORDER, cancel, FRAME_SESSIONKEY));
    // The refusal arrives as an error notice and not as an order status, so it is a push of
    // another type than the first cancel's answer.
    auto notice = client->waitPush(TRADE, PUSH_ERRORNOTICE);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->u32(0), uint32_t(kErrorNoSuchOrder));
}

TEST_F(BrokerProtocol, ModificationReplacesTheWorkingOrder) {
    loggedIn();
    ProductMarket m = broker->marketOf("AA");
    ASSERT_TRUE(order("AA", true, m.lowerLimit, 5));
    auto original = client->waitPush(TRADE, CLIENTORDER_ORDERRECEIVE);
    ASSERT_TRUE(original);
    // The modified order is named by its number, from offset 164, not by its id. The new price is
    // still low enough to rest, so no fill mixes into the pushes.
    ASSERT_TRUE(order("AA", true, m.lowerLimit + 1, 2, 1, "L", text8(*original, 164, 13)));
    auto taken = client->waitPush(TRADE, CLIENTORDER_ORDERSTATUS);
    // Index 0 is the receipt of the original order, still kept by the client, so the replacement's
    // receipt is index 1.
    auto replacement = client->waitPush(TRADE, CLIENTORDER_ORDERRECEIVE, 1);
    ASSERT_TRUE(taken && replacement);
    EXPECT_EQ(text8(*taken, 4, 40), text8(*original, 4, 40));
    // The whole old quantity of 5 is taken off, and the replacement then stands for its own 2
    // under a new id. A modification is thus a cancel and a new order, not a change in place.
    EXPECT_EQ(taken->u32(44), 5u);
    EXPECT_NE(text8(*replacement, 4, 40), text8(*original, 4, 40));
    EXPECT_EQ(replacement->u32(44), 2u);
    EXPECT_DOUBLE_EQ(replacement->as<double>(48), m.lowerLimit + 1);
}

TEST_F(BrokerProtocol, InactiveOrderHasActiveWordZeroAndFillsOnceActivated) {
    loggedIn();
    ProductMarket m = broker->marketOf("AA");
    // At the best ask an active order would fill at once; that nothing fills here is due to the
    // inactive flag alone.
    ASSERT_TRUE(order("AA", true, m.asks[0].price, 1, /*active*/ 0));
    auto received = client->waitPush(TRADE, CLIENTORDER_ORDERRECEIVE);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->u32(492), 0u);
    EXPECT_TRUE(client->pushes(TRADE, CLIENTORDER_TRADE).empty());

    tagACTIVATEORDERBODY activate{};
    setText(activate.account, "trader");
    setText(activate.ownUserId, "trader");
    setText(activate.code, "AA");
    // The push carries the id as text while this request takes it as a GUID, so it has to be
    // parsed. A failed parse ends the test before a useless request is sent.
    ASSERT_TRUE(platform::parseGuid(text8(*received, 4, 40), activate.orderId));
    activate.activate = 1;
    ASSERT_TRUE(client->request(TRADE, REQ_ACTIVATEORDER, activate, FRAME_SESSIONKEY));
    auto state = client->waitPush(TRADE, PUSH_ORDERSTATE15);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->u32(492), 1u);
    // No market step has passed since the order was entered, so the activation itself made it
    // fill.
    EXPECT_EQ(client->pushes(TRADE, CLIENTORDER_TRADE).size(), 1u);
}

TEST_F(BrokerProtocol, WaitingConditionIsMarkedAndTriggeredByTheMarket) {
    loggedIn();
    ProductMarket m = broker->marketOf("AA");
    char condition[64];
    // %g writes at most six significant digits, so the trigger equals the last price only as long
    // as that price needs no more.
    std::snprintf(condition, sizeof condition, "I(3,%g)", m.last); // touched at once by the next trade
    // Priced at the upper limit so that the condition alone holds the order back; once triggered,
    // it can take the best ask wherever that has moved.
    ASSERT_TRUE(order("AA", true, m.upperLimit, 1, 1, condition));
    auto received = client->waitPush(TRADE, CLIENTORDER_ORDERRECEIVE);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->body[564], '1');
    // Trades until AA's last price comes back to the trigger.
    for (int i = 0; i < 400 && client->pushes(TRADE, PUSH_ORDERSTATE13).empty(); ++i)
        transport->advance(1);
    // The loop above has done the waiting: it stops at the first step that brings the push, or
    // after 400 steps. With none by then, this fails without further delay.
    auto triggered = client->waitPush(TRADE, PUSH_ORDERSTATE13, 0, std::chrono::milliseconds(0));
    ASSERT_TRUE(triggered);
    // The waiting mark goes from '1' in the receipt to '0' here, and the order then fills in the
    // same step.
    EXPECT_EQ(triggered->body[564], '0');
    EXPECT_EQ(client->pushes(TRADE, CLIENTORDER_TRADE).size(), 1u);
}

TEST_F(BrokerProtocol, QuoteSubscriptionGivesASnapshotThenAStream) {
    loggedIn();
    tagSUBSCRIBEBODY sub{};
    setText(sub.code, "AA");
    sub.kind = SUBSCRIBE_QUOTE;
    auto reply = client->waitReply(client->request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->u32(0), 0u);
    // The id at offset 4 is what later pushes carry in their first word to tell which subscription
    // they belong to.
    uint32_t id = reply->u32(4);
    EXPECT_NE(id, 0u);
    // The snapshot follows an 8-byte head in the reply itself, so the client has a price before
    // the market makes its next step.
    ASSERT_EQ(reply->body.size(), 8 + sizeof(store::QuoteData));
    EXPECT_DOUBLE_EQ(reply->as<double>(8), broker->marketOf("AA").last);

    // The same subscription again keeps its id.
    auto again = client->waitReply(client->request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN));
    // A repeated subscription is answered in full again but must not open a second stream with
    // another id.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->u32(4), id);

    transport->advance(200);
    auto quotes = client->pushes(PRICE, PUSH_BOOKDATA);
    ASSERT_FALSE(quotes.empty());
    // Layout of a data push: the subscription id at 0, the kind of data at 4, a count at 6 and the
    // data from 8 on, the same start as in the reply.
    for (const auto &q : quotes) {
        EXPECT_EQ(q.u32(0), id);
        EXPECT_EQ(q.body[4], BOOKDATA_QUOTE);
        EXPECT_EQ(q.as<uint16_t>(6), 1u);
    }
    // Once advance has returned the market stands still, so the last push must match the broker's
    // present state. The volume is 132 bytes into the quote, at 140 in the body.
    EXPECT_DOUBLE_EQ(quotes.back().as<double>(8), broker->marketOf("AA").last);
    EXPECT_EQ(quotes.back().u32(8 + 132), broker->marketOf("AA").volume);
}

TEST_F(BrokerProtocol, DepthAndLongDepthCarryTheBook) {
    loggedIn();
    tagSUBSCRIBEBODY sub{};
    setText(sub.code, "BB");
    sub.kind = SUBSCRIBE_DEPTH;
    auto depth = client->waitReply(client->request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN));
    sub.kind = SUBSCRIBE_LONGDEPTH;
    auto longDepth = client->waitReply(client->request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN));
    ASSERT_TRUE(depth && longDepth);
    // Read after both replies, which is sound because no market step has been made in between.
    ProductMarket m = broker->marketOf("BB");
    // The short form leaves room for five levels a side: five bid prices of 8 bytes from 0, five
    // ask prices from 40, then five bid quantities of 4 bytes from 80 and the ask quantities from
    // 100. All of it lies behind the 8-byte head.
    EXPECT_DOUBLE_EQ(depth->as<double>(8 + 0), m.bids[0].price);
    EXPECT_DOUBLE_EQ(depth->as<double>(8 + 40), m.asks[0].price);
    EXPECT_EQ(depth->u32(8 + 80), m.bids[0].quantity);
    EXPECT_EQ(depth->u32(8 + 100), m.asks[0].quantity);
    // The long form states its number of levels, ten bids and ten asks, at 32 and 36.
    EXPECT_EQ(longDepth->u32(8 + 32), 10u);
    EXPECT_EQ(longDepth->u32(8 + 36), 10u);
    // An 8-byte head, 40 bytes of fixed fields and 20 levels of 16 bytes make 368. The asks follow
    // the ten bids, so the first ask is at 8 + 40 + 160 = 208.
    EXPECT_EQ(longDepth->body.size(), 8u + 40 + 16 * 20);
    EXPECT_DOUBLE_EQ(longDepth->as<double>(8 + 40 + 16 * 10), m.asks[0].price);
}

// Inflates a minute-data push into its points.
std::vector<tagSTORETICK> inflate(const Record &push) {
    // The count comes from the push head and sizes the output. Any mismatch gives an empty vector,
    // which the callers notice when they compare sizes.
    uint16_t count = push.as<uint16_t>(6);
    uint32_t packed = push.u32(8 + store::kMinuteLengthOffset);
    std::vector<tagSTORETICK> points(count);
    // uncompress takes the room available through this variable and gives back the bytes written.
    // Comparing it afterwards catches data that inflates well but holds fewer points than the
    // count says.
    uLongf size = uLongf(count * sizeof(tagSTORETICK));
    // The packed length comes from the record, so it is held against the body's size before zlib
    // is given the pointer.
    if (8 + store::kMinuteDataOffset + packed > push.body.size() ||
        uncompress(reinterpret_cast<Bytef *>(points.data()), &size, push.body.data() + 8 + store::kMinuteDataOffset,
                   packed) != Z_OK ||
        size != count * sizeof(tagSTORETICK))
        return {};
    return points;
}

TEST_F(BrokerProtocol, MinuteDataInflatesToTheGeneratedTicksThenFollowsNewOnes) {
    loggedIn();
    // Taken before the subscription; the market stands still until the advance below, so the first
    // push must hold exactly these ticks.
    std::vector<MarketTick> day = broker->ticksOf("AA");
    ASSERT_FALSE(day.empty());
    tagSUBSCRIBEBODY sub{};
    setText(sub.code, "AA");
    sub.kind = SUBSCRIBE_MINUTE;
    auto reply = client->waitReply(client->request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN));
    ASSERT_TRUE(reply);
    // Only the 8-byte head: unlike a quote or depth subscription, this one delivers its data as a
    // push, since it may be a whole day of ticks.
    EXPECT_EQ(reply->body.size(), 8u); // no snapshot
    auto first = client->waitPush(PRICE, PUSH_BOOKDATA);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body[4], BOOKDATA_MINUTE);
    auto points = inflate(*first);
    // Also stops the test when inflate has failed, because the day is known not to be empty.
    ASSERT_EQ(points.size(), day.size());
    for (size_t i = 0; i < day.size(); ++i) {
        EXPECT_EQ(points[i].date, day[i].date);
        EXPECT_EQ(points[i].time, day[i].time);
        EXPECT_DOUBLE_EQ(points[i].price, day[i].price);
        EXPECT_EQ(points[i].volume, day[i].volume);
    }
    // Goes one step at a time and stops as soon as a new tick appears, so the push that follows
    // should hold that one point and not several.
    while (broker->ticksOf("AA").size() == day.size())
        transport->advance(1);
    // Index 0 was the push with the whole day; index 1 is the first one that only adds to it.
    auto next = client->waitPush(PRICE, PUSH_BOOKDATA, 1);
    ASSERT_TRUE(next);
    auto added = inflate(*next);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_DOUBLE_EQ(added[0].price, broker->ticksOf("AA").back().price);
}

TEST_F(BrokerProtocol, MarketSubscriptionOnMainGetsBroadcastTexts) {
    loggedIn();
    tagSUBSCRIBEBODY sub{};
    setText(sub.code, "MKT");
    sub.kind = SUBSCRIBE_MAIN;
    auto reply = client->waitReply(client->request(MAIN, REQ_MAINSUBSCRIBE, sub, FRAME_PLAIN));
    ASSERT_TRUE(reply);
    // 50 steps are one round of the fixture's broadcastEvery, hence exactly one text.
    transport->advance(50);
    auto texts = client->pushes(MAIN, PUSH_BOOKDATA);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].body[4], BOOKDATA_BROADCAST);
    // A broadcast has a 2-byte length at 8 and its text from 10, so the body must reach 10 plus
    // that length.
    uint16_t length = texts[0].as<uint16_t>(8);
    ASSERT_GE(texts[0].body.size(), 10u + length);
    EXPECT_EQ(text8(texts[0], 10, length).substr(0, 3), "MKT");
}

TEST_F(BrokerProtocol, BroadcastTextsKeepTheirSpacingWhateverTheMarketsRate) {
    // With a spacing in seconds set, the number of steps no longer decides. start() has to come
    // before loggedIn(), which would otherwise make a broker with the default spacing of 0.
    start(testScenario(), false, 20);
    loggedIn();
    tagSUBSCRIBEBODY sub{};
    setText(sub.code, "MKT");
    sub.kind = SUBSCRIBE_MAIN;
    ASSERT_TRUE(client->waitReply(client->request(MAIN, REQ_MAINSUBSCRIBE, sub, FRAME_PLAIN)));
    // 500 steps are ten rounds of 50, but the test clock has not moved, so only the first round
    // may send.
    transport->advance(500);
    EXPECT_EQ(client->pushes(MAIN, PUSH_BOOKDATA).size(), 1u) << "ten rounds of steps, one text";
    // 19 seconds in units of 100 ns. The next round comes one second too early and must stay
    // silent.
    clock.now += 19 * 10'000'000ull;
    transport->advance(50);
    EXPECT_EQ(client->pushes(MAIN, PUSH_BOOKDATA).size(), 1u);
    // The last second makes it 20 since the first text, so the next round sends the second one.
    clock.now += 1 * 10'000'000ull;
    transport->advance(50);
    EXPECT_EQ(client->pushes(MAIN, PUSH_BOOKDATA).size(), 2u) << "twenty seconds on";
}

TEST_F(BrokerProtocol, StatementComesInPartsForTheAccount) {
    loggedIn();
    ProductMarket m = broker->marketOf("AA");
    // Gives the statement a trade to list; it fills at once at the best ask.
    ASSERT_TRUE(order("AA", true, m.asks[0].price, 1));
    tagDATERANGEBODY range{};
    setText(range.id, "trader");
    // The statement is not a reply to this request but arrives as pushes of its own type, so
    // waitPush is used and not waitReply.
    ASSERT_TRUE(client->request(MAIN, REQ_STATEMENT, range, FRAME_SESSIONKEY));
    auto part = client->waitPush(MAIN, PUSH_STATEMENT);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->u32(0), 0u);
    EXPECT_EQ(text8(*part, 8, 52), "trader");
    EXPECT_EQ(part->u32(60), 1u); // one part
    EXPECT_EQ(part->u32(68), 1u); // the last
    // A part has 72 bytes of its own in front: the error at 0, the account at 8, the number of
    // parts at 60 and the mark of the last one at 68. The statement proper starts after them.
    auto head = part->as<wire::StatementHead>(72);
    EXPECT_EQ(head.tradeCount, 1u);
    EXPECT_EQ(head.positionCount, 1u); // AA: 2 from yesterday and 1 bought, one long record
    EXPECT_EQ(std::string(head.customerNo), "10001");
    // 72 for the part, 256 for the statement's head, 120 for the one trade and 104 for the one
    // position: 552 bytes. A second position record for the bought unit would make it longer.
    EXPECT_EQ(part->body.size(), 72u + 256 + 120 + 104);
}

TEST_F(BrokerProtocol, StatementListsAClosingAgainstYesterdaysPosition) {
    loggedIn();
    ProductMarket m = broker->marketOf("AA");
    // Filled in by hand because order() can only open a position.
    tagORDERREQUEST o{};
    setText(o.account, u"trader");
    setText(o.code, "AA");
    setText(o.condition, "L");
    o.quantity = 1;
    o.openClose = 0; // closes one of the 2 long from yesterday at 99
    // At the best bid a sale fills at once, which the closing record needs.
    o.price = m.bids[0].price;
    o.active = 1;
    o.side = 0;
    ASSERT_TRUE(client->request(TRADE, REQ_NEWORDER, o, FRAME_SESSIONKEY));
    auto fill = client->waitPush(TRADE, CLIENTORDER_TRADE);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->u32(460), 0u); // a closing trade
    tagDATERANGEBODY range{};
    setText(range.id, "trader");
    ASSERT_TRUE(client->request(MAIN, REQ_STATEMENT, range, FRAME_SESSIONKEY));
    auto part = client->waitPush(MAIN, PUSH_STATEMENT);
    ASSERT_TRUE(part);
    auto head = part->as<wire::StatementHead>(72);
    ASSERT_EQ(head.closingCount, 1u);
    // The closings come after the head and the trades. With one trade that is 72 + 256 + 120 =
    // 448.
    auto closing = part->as<wire::StatementClosing>(72 + 256 + 120);
    EXPECT_EQ(std::string(closing.product), "AA");
    // The opening date is the day before the trade date, which shows that the closing was matched
    // with the carried position and not with one opened in this session.
    EXPECT_EQ(std::string(closing.openDate), "20261216");
    EXPECT_EQ(std::string(closing.tradeDate), "20261217");
    EXPECT_EQ(closing.quantity, 1u);
    EXPECT_DOUBLE_EQ(closing.openPrice, 99.0);
    // One unit with a contract size of 10: closed at a bid of 101, a position opened at 99 would
    // give (101 - 99) * 10 = 20.
    EXPECT_DOUBLE_EQ(closing.floatingProfit, (m.bids[0].price - 99.0) * 10);
    // The head's total equals the single record because there is just one closing.
    EXPECT_DOUBLE_EQ(head.closingProfit, closing.profit);
}

TEST_F(BrokerProtocol, BankTransferMovesCashAndIsListed) {
    loggedIn();
    tagBANKTRANSFERBODY t{};
    setText(t.account, "trader");
    setText(t.ownUserId, "trader");
    setText(t.bankCode, "B01");
    setText(t.fundPassword, "secret1");
    t.amount = 2500.0;
    auto reply = client->waitReply(client->request(MAIN, REQ_BANKTRANSFER, t, FRAME_SESSIONKEY));
    ASSERT_TRUE(reply);
    // The outcome is in the second word: 0x3200 when done and 0x3204 for the wrong fund password
    // below.
    EXPECT_EQ(reply->u32(4), 0x3200u);
    auto note = client->waitPush(MAIN, PUSH_FUNDTRANSFER);
    ASSERT_TRUE(note);
    // The note carries the new cash: the scenario's 100,000 plus the 2,500 moved in.
    EXPECT_DOUBLE_EQ(note->as<double>(104), 102500.0);

    setText(t.fundPassword, "nope");
    auto refused = client->waitReply(client->request(MAIN, REQ_BANKTRANSFER, t, FRAME_SESSIONKEY));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->u32(4), 0x3204u);

    tagDATERANGEBODY range{};
    setText(range.id, "trader");
    auto rows = client->waitReply(client->request(MAIN, REQ_BANKTRANSFERQUERY, range, FRAME_SESSIONKEY));
    ASSERT_TRUE(rows);
    // One row although two transfers were asked for: the refused one leaves no trace in the list.
    ASSERT_EQ(rows->u32(4), 1u);
    // Rows start after 8 bytes, and the amount is 104 bytes into a row.
    EXPECT_DOUBLE_EQ(rows->as<double>(8 + 104), 2500.0);
}

TEST_F(BrokerProtocol, JournalHasALinePerAcceptedRequestAndNoPassword) {
    // Of this process: another run of the suite may keep a journal at the same time.
    const auto path =
        std::filesystem::path(::testing::TempDir()) / ("brokersim-journal-" + std::to_string(::getpid()) + ".txt");
    // Process numbers come round again, so a file left under the same name is removed before the
    // journal is opened.
    std::filesystem::remove(path);
    // Must be set before loggedIn(), which starts the broker and hands the journal to it.
    journal = std::make_shared<RequestJournal>();
    std::string error;
    ASSERT_TRUE(journal->open(path, error)) << error;
    loggedIn();
    tagBANKTRANSFERBODY t{};
    setText(t.account, "trader");
    setText(t.bankCode, "B01");
    setText(t.fundPassword, "secret1");
    // A negative amount is accepted as well, and its journal line shows it with two decimals:
    // -12.50.
    t.amount = -12.5;
    ASSERT_TRUE(client->waitReply(client->request(MAIN, REQ_BANKTRANSFER, t, FRAME_SESSIONKEY)));
    setText(t.fundPassword, "wrong"); // refused: no line
    ASSERT_TRUE(client->waitReply(client->request(MAIN, REQ_BANKTRANSFER, t, FRAME_SESSIONKEY)));
    tagDATERANGEBODY range{};
    setText(range.id, "trader");
    range.firstDate = 20261205;
    range.lastDate = 20261207;
    client->request(MAIN, REQ_STATEMENT, range, FRAME_SESSIONKEY);
    ASSERT_TRUE(client->waitPush(MAIN, PUSH_STATEMENT));
    tagID8X50BODY confirm{};
    setText(confirm.id, "trader");
    client->request(MAIN, REQ_STATEMENTCONFIRM, confirm, FRAME_SESSIONKEY);
    // The requests without an answer are served in order: a last one with a reply ends them.
    ASSERT_TRUE(client->waitReply(client->request(MAIN, REQ_BANKTRANSFER, t, FRAME_SESSIONKEY)));
    // The file is read only after the fixture and the broker have both let go of the journal they
    // share.
    journal.reset();
    broker.reset();

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Five requests, three lines: the two transfers with the wrong password leave none, and
    // neither does the login. Comparing the whole list also checks the order and shows that no
    // password stands in any field.
    const std::vector<std::string> expected = {
        "BankTransfer user=trader account=trader bank=B01 amount=-12.50",
        "Statement user=trader account=trader first=20261205 last=20261207",
        "StatementConfirm user=trader account=trader",
    };
    EXPECT_EQ(lines, expected);
    std::filesystem::remove(path);
}

// A user's own withdrawal or deposit needs no right; limits and other accounts do, and the
// outcome is in the reply's body.
TEST_F(BrokerProtocol, AccountLimitsTakeTheSignedCashAmountAndNeedTheRightForTheRest) {
    loggedIn();
    // Sends one request and returns the status word at offset 8. Without a reply it returns 0,
    // which no case expects, so silence fails the comparison.
    const auto limit = [&](const char *account, uint32_t kind, double amount) {
        tagACCOUNTLIMITBODY b{};
        setText(b.account, account);
        setText(b.ownUserId, "trader");
        setText(b.currency, u"RMB");
        b.limitKind = kind;
        b.amount = amount;
        auto reply = client->waitReply(client->request(MAIN, REQ_ACCOUNTLIMIT, b, FRAME_SESSIONKEY));
        return reply ? reply->u32(8) : 0u;
    };
    // The rows build on each other: 100,000 - 2,500 = 97,500, then + 500 = 98,000, and the third
    // asks for one cent more than that. Moving or adding a done row changes the cash expected
    // after it.
    const struct {
        const char *account;
        uint32_t kind;
        double amount;
        uint32_t status;
        double cash; // the total cash pushed after a done request
    } cases[] = {
        {"trader", 2, -2500.0, 0x3200, 97500.0},                                   // a withdrawal
        {"trader", 2, 500.0, 0x3200, 98000.0},                                     // a deposit
        {"trader", 2, -98000.01, 0x3202, 0},                                       // more than the cash
        {"trader", 2, 0.0, 0x3203, 0},           {"trader", 0, 1000.0, 0x3204, 0}, // limits need the right
        {"trader", 1, 1000.0, 0x3204, 0},        {"admin", 2, 100.0, 0x3204, 0},   // so does another account
    };
    // Counts the done requests and is the index of the next cash push. Refused ones push nothing,
    // so they must not move it on.
    size_t done = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(limit(c.account, c.kind, c.amount), c.status) << c.account << " " << c.amount;
        if (c.status != 0x3200)
            continue;
        auto pushed = client->waitPush(MAIN, PUSH_CASHFIGURE, done++);
        ASSERT_TRUE(pushed);
        // Matches the kind of the two done rows, both of which are 2.
        EXPECT_EQ(pushed->u32(80), 2u);
        EXPECT_DOUBLE_EQ(pushed->as<double>(96), c.cash);
    }
}

TEST_F(BrokerProtocol, AnAdministratorSetsAClientsLimitsAndCash) {
    loggedIn(u"admin", u"secret2");
    const auto limit = [&](uint32_t kind, double amount) {
        tagACCOUNTLIMITBODY b{};
        setText(b.account, "trader");
        setText(b.ownUserId, "admin");
        b.limitKind = kind;
        b.amount = amount;
        auto reply = client->waitReply(client->request(MAIN, REQ_ACCOUNTLIMIT, b, FRAME_SESSIONKEY));
        return reply ? reply->u32(8) : 0u;
    };
    EXPECT_EQ(limit(0, 30000.0), 0x3200u);
    EXPECT_EQ(limit(1, 70000.0), 0x3200u);
    // A limit may not be negative, while the cash amount of kind 2 carries a sign, so the -100 on
    // the next line is a withdrawal and is done.
    EXPECT_EQ(limit(0, -1.0), 0x3203u);
    EXPECT_EQ(limit(2, -100.0), 0x3200u);

    // Viewing the client, the administrator's own user information request is answered with the
    // client's, the account its windows show.
    const auto creditLimit = [&] {
        // Asks for the administrator's own id every time, so a change in the answer comes from the
        // viewed account and not from the request. It returns -1 if there is no reply or no user
        // information in it, which cannot pass for the 0 expected first.
        tagID50BODY own{};
        setText(own.id, u"admin");
        auto info = client->waitReply(client->request(MAIN, REQ_GETUSERINFO, own, FRAME_SESSIONKEY));
        return info && info->u32(4) == 1 ? info->as<double>(8) : -1.0;
    };
    // Still the administrator's own figure, although the trader's limit has already been set.
    EXPECT_EQ(creditLimit(), 0.0);
    tagTWOID50BODY view{};
    setText(view.first, u"admin");
    setText(view.second, u"trader");
    ASSERT_TRUE(client->waitReply(client->request(MAIN, REQ_VIEWUSERACCOUNT, view, FRAME_SESSIONKEY)));
    // The same request now gives the 30,000 set above with kind 0.
    EXPECT_EQ(creditLimit(), 30000.0);
}

TEST(RequestJournal, ValuesKeepTheirTextButNotTheSeparators) {
    // Spaces separate the fields and '=' parts a name from its value, so inside a value they
    // become %20 and %3D. The percent sign becomes %25, which keeps the escapes unambiguous, and a
    // newline becomes %0A, which keeps an entry on one line. Other characters, Chinese ones
    // included, stay as they are.
    EXPECT_EQ(RequestJournal::line("AdminMessage", "ad min", {{"to", "trader"}, {"text", "保证金 不足=50%\n"}}),
              "AdminMessage user=ad%20min to=trader text=保证金%20不足%3D50%25%0A");
}

TEST_F(BrokerProtocol, AdministratorSeesClientsAndTheirFigures) {
    loggedIn(u"admin", u"secret2");
    tagID50BODY group{};
    setText(group.id, u"CLIENTS");
    auto dir = client->waitReply(client->request(MAIN, REQ_ADMINDIRECTORY, group, FRAME_SESSIONKEY));
    ASSERT_TRUE(dir);
    ASSERT_EQ(dir->u32(4), 1u);
    // Entries start after an 8-byte head of error and count. Kind 1 marks a user.
    auto entry = dir->as<tagDIRECTORYENTRY>(8);
    EXPECT_EQ(platform::fieldView(entry.name), u"trader");
    EXPECT_EQ(entry.kind, 1u);

    tagID8X10BODY user{};
    setText(user.id, "trader");
    auto figures = client->waitReply(client->request(MAIN, REQ_ADMINUSERINFO, user, FRAME_SESSIONKEY));
    ASSERT_TRUE(figures);
    auto f = figures->as<wire::AdminFigures>();
    EXPECT_DOUBLE_EQ(f.cash, 100000.0);
    EXPECT_EQ(f.positionCount, 1u);
    // The positions follow directly behind the fixed figures, so the first one starts at the size
    // of that record.
    auto p = figures->as<wire::AdminPosition>(sizeof f);
    EXPECT_EQ(std::string(p.code), "AA");
    EXPECT_EQ(p.quantity, 2u);
}

TEST_F(BrokerProtocol, GroupTreeValuesFiguresEachSecondAndTheMarginCallAction) {
    Scenario scenario = testScenario();
    // TOP has no parent and no members of its own; EAST hangs below it and holds the trader. The
    // test walks down this tree one level per request.
    scenario.groups = {{"TOP", "", u"all", {}}, {"EAST", "TOP", u"east", {"trader"}}};
    start(std::move(scenario), true);
    loggedIn(u"admin", u"secret2");
    tagID50BODY own{};
    setText(own.id, u"admin");
    auto top = client->waitReply(client->request(MAIN, REQ_ADMINGROUPUSERS, own, FRAME_SESSIONKEY));
    ASSERT_TRUE(top);
    ASSERT_EQ(top->u32(4), 1u);
    EXPECT_EQ(platform::fieldView(top->as<tagDIRECTORYENTRY>(8).description), u"all");
    tagID50BODY group{};
    // Written in lower case on purpose: the group is still found, so names are matched without
    // regard to case.
    setText(group.id, u"top");
    auto sub = client->waitReply(client->request(MAIN, REQ_ADMINDIRECTORY, group, FRAME_SESSIONKEY));
    ASSERT_TRUE(sub);
    ASSERT_EQ(sub->u32(4), 1u);
    EXPECT_EQ(platform::fieldView(sub->as<tagDIRECTORYENTRY>(8).name), u"EAST");
    setText(group.id, u"EAST");
    auto users = client->waitReply(client->request(MAIN, REQ_ADMINDIRECTORY, group, FRAME_SESSIONKEY));
    ASSERT_TRUE(users);
    ASSERT_EQ(users->u32(4), 1u);
    // Below EAST the entry is a user (kind 1), where the request for the group above gave a group.
    EXPECT_EQ(users->as<tagDIRECTORYENTRY>(8).kind, 1u);

    // The administrator watches the trader: its figures come each second.
    std::vector<uint8_t> watch(sizeof(tagMARGINCHECKUSERSHEAD) + kMarginCheckUserEntrySize, 0);
    tagMARGINCHECKUSERSHEAD head{};
    setText(head.ownUserId, u"admin");
    head.count = 1;
    std::memcpy(watch.data(), &head, sizeof head);
    tagID50BODY entry{};
    setText(entry.id, u"trader");
    // The request is a head followed by as many entries as it counts. The vector reserves
    // kMarginCheckUserEntrySize for the entry and is zero-filled, so bytes beyond the id copied
    // here stay zero.
    std::memcpy(watch.data() + sizeof head, &entry, sizeof entry);
    ASSERT_TRUE(
        client->waitReply(client->request(MAIN, REQ_MARGINCHECKUSERS, watch.data(), watch.size(), FRAME_SESSIONKEY)));
    // Two seconds in units of 100 ns, well past the one second between two sets of figures.
    clock.now += 20000000;
    transport->tick();
    auto figures = client->waitPush(MAIN, PUSH_ADMINFIGURES);
    ASSERT_TRUE(figures);
    EXPECT_EQ(text8(*figures, 8, 10), "trader");
    EXPECT_EQ(figures->u32(152), 0u);

    // The control request goes over a transport and client of its own, so its reply cannot mix
    // with what the administrator's client receives.
    DirectTransport controlTransport(*broker, 500);
    MiniClient control(controlTransport);
    control.patience = std::chrono::milliseconds(0);
    ASSERT_TRUE(controlTransport.connect(DIRECTORY, u"", 9916));
    const std::string action = "margin-call=trader:1";
    // The length is one more than the text so that the terminating zero is sent too.
    auto done = control.waitReply(control.request(DIRECTORY, kControlRequest, action.c_str(), action.size() + 1, 0));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->u32(0), 0u);
    auto value = client->waitPush(MAIN, PUSH_ADMINUSERVALUE);
    ASSERT_TRUE(value);
    EXPECT_EQ(text8(*value, 8, 12), "trader");
    // The 1 from "trader:1" comes through as the value.
    EXPECT_EQ(value->u32(20), 1u);
    // Both groups turn: the trader's and the one above it.
    auto first = client->waitPush(MAIN, PUSH_ADMINGROUPVALUE);
    auto second = client->waitPush(MAIN, PUSH_ADMINGROUPVALUE, 1);
    ASSERT_TRUE(first && second);
    // The group above comes first and the trader's own group second; index 0 and 1 rely on that
    // order.
    EXPECT_EQ(text8(*first, 8, 24), "TOP");
    EXPECT_EQ(text8(*second, 8, 24), "EAST");
    EXPECT_EQ(second->u32(32), 1u);
    tagMARGINCHECKDIRBODY dir{};
    // Four bytes without a terminator are enough, as the record was zeroed. Lower case again finds
    // EAST.
    std::memcpy(dir.groupId, "east", 4);
    auto marked = client->waitReply(client->request(MAIN, REQ_MARGINCHECKDIR, dir, FRAME_SESSIONKEY));
    ASSERT_TRUE(marked);
    // The margin call is also kept as state: a later request for the group shows it, not just the
    // push at the moment it changed.
    EXPECT_EQ(marked->u32(28), 1u);
}

TEST_F(BrokerProtocol, AdministratorsAreToldOfLoginsAndLogouts) {
    // The administrator logs in first, since the notice goes to sessions that exist when the
    // trader arrives.
    loggedIn(u"admin", u"secret2");
    DirectTransport traderTransport(*broker, 100);
    MiniClient trader(traderTransport);
    trader.patience = std::chrono::milliseconds(0);
    ASSERT_TRUE(trader.login(u"127.0.0.9", u"trader", u"secret1").ok);
    auto in = client->waitPush(MAIN, PUSH_ADMINUSER);
    ASSERT_TRUE(in);
    // The notice has the user at 4, the address at 54 and at 104 a word that is 0 for a login and
    // 1 for a logout.
    EXPECT_EQ(text8(*in, 4, 50), "trader");
    EXPECT_EQ(text8(*in, 54, 50), "127.0.0.1");
    EXPECT_EQ(in->u32(104), 0u);
    // Closing the main connection alone counts as the logout; no request for it is sent.
    traderTransport.close(MAIN);
    auto out = client->waitPush(MAIN, PUSH_ADMINUSER, 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->u32(104), 1u);
    // The trade connection does not outlive the main one: either the transport has no number for
    // it any more or the client has seen it close.
    EXPECT_TRUE(traderTransport.id(TRADE) == 0 || trader.closed(TRADE));
}

TEST_F(BrokerProtocol, AdministratorRequestsNeedTheRight) {
    loggedIn();
    tagID50BODY group{};
    setText(group.id, u"CLIENTS");
    auto dir = client->waitReply(client->request(MAIN, REQ_ADMINDIRECTORY, group, FRAME_SESSIONKEY));
    ASSERT_TRUE(dir);
    // 0x3204 is also the status for a limit set without the right.
    EXPECT_EQ(dir->u32(0), 0x3204u);
    // Nor may a trader read another account.
    tagID50BODY other{};
    setText(other.id, u"admin");
    auto info = client->waitReply(client->request(MAIN, REQ_GETUSERINFO, other, FRAME_SESSIONKEY));
    ASSERT_TRUE(info);
    // The word that is 1 when user information follows is 0 here: the request is answered, but
    // without the other account's data.
    EXPECT_EQ(info->u32(4), 0u);
}

// ---------------------------------------------------------------------------------------------
// Faults

struct StepFault {
    // key and value go into the scenario's faults as they are; failedAt is the text the client's
    // login result must give.
    const char *key;
    const char *value;
    const char *failedAt;
};

// WithParamInterface is added to the fixture because BrokerProtocol already derives from Test;
// TestWithParam would bring in that base a second time.
class BrokerFaults : public BrokerProtocol, public ::testing::WithParamInterface<StepFault> {};

TEST_P(BrokerFaults, LoginFailsAtTheStepTheFaultNames) {
    Scenario s = testScenario();
    // Set in the scenario, so the fault is in force from the broker's first request on.
    s.faults[GetParam().key] = GetParam().value;
    start(std::move(s));
    LoginResult r = client->login(u"127.0.0.9", u"trader", u"secret1");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedAt, GetParam().failedAt);
}

// A step can be given by name or by number: "0x8414" fails the step reported as GetUserBank. For
// wrong-proof and no-main-server the client gets its answer but rejects the content, so failedAt
// names that check and not a request.
INSTANTIATE_TEST_SUITE_P(Steps, BrokerFaults,
                         ::testing::Values(StepFault{"fail-step", "GetUss", "GetUss"},
                                           StepFault{"fail-step", "PreLogin", "PreLogin"},
                                           StepFault{"fail-step", "ConnectTradeUSS", "ConnectTradeUSS"},
                                           StepFault{"fail-step", "0x8414", "GetUserBank"},
                                           StepFault{"wrong-proof", "1", "proof"},
                                           StepFault{"no-main-server", "1", "no main server"},
                                           StepFault{"drop-step", "SharedKey", "SharedKey"},
                                           StepFault{"malformed-step", "GetRights", "GetRights"}));

TEST_F(BrokerProtocol, StalledStepIsNeverAnswered) {
    Scenario s = testScenario();
    s.faults["stall-step"] = "Login";
    start(std::move(s));
    ASSERT_TRUE(transport->connect(MAIN, u"", 9913));
    // The login is made by hand here, so the codec has to be prepared by hand too, before the
    // first frame that needs encryption.
    ASSERT_TRUE(client->codec.CreateContext());
    tagPRELOGINBODY pre{};
    setText(pre.userId, u"trader");
    // The step before the stalled one is still answered, which shows that the fault holds back
    // Login and not the whole connection.
    ASSERT_TRUE(client->waitReply(client->request(MAIN, REQ_PRELOGIN, pre, FRAME_PLAIN)));
    tagLOGINBODY login{};
    setText(login.userId, u"trader");
    setText(login.password, u"secret1");
    // No waiting is needed to conclude that there is no answer: this broker replies during the
    // request or not at all.
    EXPECT_FALSE(
        client->waitReply(client->request(MAIN, REQ_LOGIN, login, FRAME_PUBLICKEY), std::chrono::milliseconds(0)));
}

TEST_F(BrokerProtocol, BadVersionsAreAnnounced) {
    Scenario s = testScenario();
    s.faults["bad-versions"] = "1";
    start(std::move(s));
    ASSERT_TRUE(transport->connect(DIRECTORY, u"", 9912));
    tagID50BODY id{};
    auto reply = client->waitReply(client->request(DIRECTORY, REQ_GETUSS, id, FRAME_PLAIN));
    ASSERT_TRUE(reply);
    auto head = reply->as<tagSERVERLISTHEAD>();
    EXPECT_EQ(platform::fieldView(head.highestVersion), u"0.0.0.1");
}

TEST_F(BrokerProtocol, PushErrorGoesOnTheNextPushOfItsKindOnly) {
    Scenario s = testScenario();
    // The kind of push comes before the colon and the error code after it; here the receipt of the
    // next order gets 36.
    s.faults["push-error"] = "3:36";
    start(std::move(s));
    loggedIn();
    ProductMarket m = broker->marketOf("AA");
    ASSERT_TRUE(order("AA", true, m.lowerLimit, 1));
    // The same order twice, so the two receipts can differ only through the fault, which is used
    // up by the first.
    ASSERT_TRUE(order("AA", true, m.lowerLimit, 1));
    auto first = client->waitPush(TRADE, CLIENTORDER_ORDERRECEIVE, 0);
    auto second = client->waitPush(TRADE, CLIENTORDER_ORDERRECEIVE, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->u32(0), 36u);
    EXPECT_EQ(second->u32(0), 0u);
}

TEST_F(BrokerProtocol, ConnectionIsDroppedAfterTheGivenPushes) {
    start();
    loggedIn();
    // Set on the running broker after the login, so the login itself is not disturbed. The word
    // before the colon picks the connection and the number is how many pushes it still gets.
    ASSERT_TRUE(broker->setFault("drop-after-pushes", "price:3"));
    tagSUBSCRIBEBODY sub{};
    setText(sub.code, "AA");
    sub.kind = SUBSCRIBE_QUOTE;
    ASSERT_TRUE(client->waitReply(client->request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN)));
    setText(sub.code, "BB");
    ASSERT_TRUE(client->waitReply(client->request(PRICE, REQ_SUBSCRIBE, sub, FRAME_PLAIN)));
    // Enough steps for two quote streams to go well past three pushes.
    transport->advance(20);
    EXPECT_TRUE(client->closed(PRICE));
    // Exactly three: the third still arrives, and what was pushed before the close stays readable.
    // The two subscription replies do not count as pushes.
    EXPECT_EQ(client->pushes(PRICE, PUSH_BOOKDATA).size(), 3u);
}

TEST_F(BrokerProtocol, ControlRequestSwitchesFaultsOnlyWhenEnabled) {
    for (bool enabled : {false, true}) {
        // Each round gets a new broker, so a fault set in one cannot reach the other.
        start(testScenario(), enabled);
        ASSERT_TRUE(transport->connect(DIRECTORY, u"", 9916));
        const char text[] = "fail-step=GetUss";
        auto reply = client->waitReply(client->request(DIRECTORY, kControlRequest, text, sizeof text, FRAME_PLAIN));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->u32(0), enabled ? 0u : 0x8A000003u);
        LoginResult r = client->login(u"127.0.0.9", u"trader", u"secret1");
        // The login is the proof of the effect: it fails only if the fault was really taken,
        // whatever the reply said.
        EXPECT_EQ(r.ok, !enabled);
    }
}

TEST_F(BrokerProtocol, ControlActionsPushToTheLoggedInSessions) {
    start(testScenario(), true);
    loggedIn();
    DirectTransport controlTransport(*broker, 500);
    MiniClient control(controlTransport);
    control.patience = std::chrono::milliseconds(0);
    ASSERT_TRUE(controlTransport.connect(DIRECTORY, u"", 9916));
    // Returns the reply's first word, 0 for done. Without a reply it gives 0xFFFFFFFF, which
    // matches neither that nor the refusal code.
    auto say = [&](const std::string &text) {
        auto reply = control.waitReply(control.request(DIRECTORY, kControlRequest, text.c_str(), text.size() + 1, 0));
        return reply ? reply->u32(0) : 0xFFFFFFFFu;
    };
    EXPECT_EQ(say("product-state=AA:6"), 0u);
    auto state = client->waitPush(MAIN, PUSH_PRODUCTSTATE);
    ASSERT_TRUE(state);
    EXPECT_EQ(text8(*state, 4, 52), "AA");
    EXPECT_EQ(state->u32(56), 6u);
    // A closed product takes no orders.
    ASSERT_TRUE(order("AA", true, broker->marketOf("AA").asks[0].price, 1));
    auto refused = client->waitPush(TRADE, CLIENTORDER_ORDERRECEIVE);
    ASSERT_TRUE(refused);
    // A refused order is answered by the usual receipt with an error in its first word, not by an
    // error notice.
    EXPECT_EQ(refused->u32(0), 26u);

    EXPECT_EQ(say("scroll-message=band text"), 0u);
    auto scroll = client->waitPush(MAIN, PUSH_SCROLLMESSAGE);
    ASSERT_TRUE(scroll);
    // The text is UTF-16 and starts at 4 here; in the message box below it starts at 58.
    EXPECT_EQ(scroll->as<char16_t>(4), u'b');
    EXPECT_EQ(say("message=trader:hi"), 0u);
    auto box = client->waitPush(MAIN, PUSH_MESSAGEBOX);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->as<char16_t>(58), u'h');
    // A product the scenario does not have is refused with the same code as a malformed action.
    EXPECT_EQ(say("product-state=ZZ:1"), 0x8A000002u);

    // A broadcast reaches the market's subscribers on the main connection, in GBK.
    tagSUBSCRIBEBODY sub{};
    setText(sub.code, "MKT");
    sub.kind = SUBSCRIBE_MAIN;
    ASSERT_TRUE(client->waitReply(client->request(MAIN, REQ_MAINSUBSCRIBE, sub, FRAME_PLAIN)));
    EXPECT_EQ(say("broadcast=MKT:通知 A"), 0u);
    auto text = client->waitPush(MAIN, PUSH_BOOKDATA);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->body[4], BOOKDATA_BROADCAST);
    // Two bytes for each Chinese character, a space and a letter: 6 bytes, the length expected
    // next. The space also ends the last \x escape, which would otherwise go on to take in the A
    // as a hex digit.
    const std::string gbk = "\xCD\xA8\xD6\xAA A"; // 通知 A
    EXPECT_EQ(text->as<uint16_t>(8), gbk.size());
    EXPECT_EQ(text8(*text, 10, 64), gbk);
    // An unknown market, an empty text and a missing colon are each refused.
    for (const char *refused : {"broadcast=NOMARKET:text", "broadcast=MKT:", "broadcast=MKT"})
        EXPECT_EQ(say(refused), 0x8A000002u) << refused;
}

TEST(FaultPlan, RefusesWhatItDoesNotKnow) {
    FaultPlan plan;
    EXPECT_TRUE(plan.set("fail-step", "GetOrders"));
    // The name is turned into the request's type when the fault is set, so an unknown step can be
    // refused right there.
    EXPECT_EQ(plan.failStep->type, REQ_GETORDERS);
    EXPECT_TRUE(plan.set("fail-code", "0x8A010003"));
    EXPECT_EQ(plan.failCode, 0x8A010003u);
    EXPECT_TRUE(plan.set("push-error", "4:36"));
    EXPECT_TRUE(plan.set("drop-after-pushes", "trade:2"));
    // The connection's name becomes a number, 2 for trade; "moon" below has none and is refused.
    EXPECT_EQ(plan.dropRole, 2u);
    EXPECT_FALSE(plan.set("fail-step", "NoSuchStep"));
    EXPECT_FALSE(plan.set("push-error", "31:1"));
    EXPECT_FALSE(plan.set("drop-after-pushes", "moon:2"));
    // The switches have been given as "1" throughout; another number is refused, not read as on.
    EXPECT_FALSE(plan.set("wrong-proof", "2"));
    EXPECT_FALSE(plan.set("no-such-fault", "1"));
    // An empty value takes a fault back and counts as success, which is how a running broker can
    // be returned to normal.
    EXPECT_TRUE(plan.set("fail-step", ""));
    EXPECT_FALSE(plan.failStep.has_value());
}

} // namespace
} // namespace brokersim_test
