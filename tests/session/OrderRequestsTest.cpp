// The order requests leave on the trade connection in the session-key mode, never wait and
// never stay pending; an activation whose order id is no GUID sends nothing.
#include <gtest/gtest.h>

#include "Quorvex/session/StoreRecords.h"
#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session_test;

// A working order of the data store.
tagORDERRECORD workingOrder() {
    // The order id is GUID text in 8-bit characters, while the fields filled by copyField are
    // UTF-16. All else is zero, so sellOutstanding is the one quantity set.
    tagORDERRECORD order{};
    std::strcpy(order.orderId, "6B29FC40-CA47-1067-B31D-00DD010662DA");
    platform::copyField(order.code, u"IF2501");
    order.sellOutstanding = 2;
    order.price = 3999.0;
    platform::copyField(order.condition, u"L");
    platform::copyField(order.initiator, u"alice");
    platform::copyField(order.extOrderNo, u"E1");
    platform::copyField(order.orderNo, u"10001");
    return order;
}

class OrderRequests : public SessionFixture {
protected:
    // The requests leave in the session-key mode, so the keys must be in place before a test sends
    // anything.
    void SetUp() override {
        SessionFixture::SetUp();
        setUpKeys();
    }
};

TEST_F(OrderRequests, ANewOrderCarriesTheOrderRecordWhole) {
    tagORDERREQUEST order{};
    order.quantity = 4;
    order.side = 1;
    order.price = 10.5;
    ASSERT_EQ(session->SendNewOrder(order), 1);
    const SentRequest sent = expectRequest(REQ_NEWORDER);
    EXPECT_EQ(sent.connection, tradeConn());
    EXPECT_EQ(sent.mode, 1u);
    ASSERT_EQ(sent.record.size(), 448u);
    // The order follows the 16-byte request header and is compared byte for byte, so a field that
    // was moved, converted or left out would show.
    EXPECT_EQ(std::memcmp(sent.record.data() + 16, &order, sizeof order), 0);
    EXPECT_EQ(session->PendingCount(), 0u);
}

TEST_F(OrderRequests, ABuyAndASellOrderDifferOnlyInTheSideWord) {
    tagORDERREQUEST order{};
    order.quantity = 1;
    order.side = 1;
    ASSERT_EQ(session->SendNewOrder(order), 1);
    order.side = 0;
    ASSERT_EQ(session->SendNewOrder(order), 1);
    // The two declarations are evaluated from left to right, so buy takes the request sent first
    // and sell the second.
    SentRequest buy = expectRequest(REQ_NEWORDER), sell = expectRequest(REQ_NEWORDER);
    for (size_t i = 16; i < 448; ++i) {
        // The comparison starts after the header, which belongs to the single request, and skips
        // the four bytes of the side word at offset 296 of the order, which are record bytes 312
        // to 315.
        if (i < 16 + 296 || i >= 16 + 300) {
            ASSERT_EQ(buy.record[i], sell.record[i]) << i;
        }
    }
    EXPECT_EQ(buy.record[16 + 296], 1);
    EXPECT_EQ(sell.record[16 + 296], 0);
}

TEST_F(OrderRequests, CancellingAWorkingOrderSendsItsFields) {
    tagORDERRECORD order = workingOrder();
    ASSERT_EQ(session->CancelOrder(order), 1);
    const SentRequest sent = expectRequest(REQ_CANCELORDER);
    ASSERT_EQ(sent.record.size(), 320u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(sent.record.data()) + 16 + 221), "10009001");
    uint32_t quantity = 0;
    std::memcpy(&quantity, sent.record.data() + 16 + 288, 4);
    // The quantity at offset 288 is what is still outstanding, the 2 of sellOutstanding. It is
    // copied out with memcpy because the record is a plain byte buffer.
    EXPECT_EQ(quantity, 2u);
}

TEST_F(OrderRequests, AnActivationNamesTheOrderByItsGuid) {
    tagORDERRECORD order = workingOrder();
    ASSERT_EQ(session->SetOrderActive(order, 1), 1);
    const SentRequest sent = expectRequest(REQ_ACTIVATEORDER);
    ASSERT_EQ(sent.record.size(), 72u);
    // The GUID is sent in binary form with its first field in little-endian order: 6B29FC40
    // becomes 40 FC 29 6B, so the byte at offset 36 is 0x40 and not 0x6B. The active flag follows
    // its 16 bytes, at 36 + 16 = 52.
    EXPECT_EQ(sent.record[16 + 36], 0x40);
    EXPECT_EQ(sent.record[16 + 52], 1);
}

TEST_F(OrderRequests, AnOrderIdThatIsNoGuidSendsNothing) {
    tagORDERRECORD order = workingOrder();
    std::strcpy(order.orderId, "not-a-guid");
    // The id is parsed before anything is sent, so a bad one gives 0 and leaves no request at the
    // engine.
    EXPECT_EQ(session->SetOrderActive(order, 0), 0);
    EXPECT_EQ(engine.requestCount(), 0u);
}

TEST_F(OrderRequests, WithoutATradeConnectionNothingIsSent) {
    // The other connections stay set, so this also shows that the order requests do not fall back
    // to one of them.
    session->SetConnection(session::Connection::Trade, nullptr);
    tagORDERRECORD order = workingOrder();
    tagORDERREQUEST request{};
    EXPECT_EQ(session->SendNewOrder(request), 0);
    EXPECT_EQ(session->CancelOrder(order), 0);
    EXPECT_EQ(session->SetOrderActive(order, 1), 0);
    EXPECT_EQ(engine.requestCount(), 0u);
}

TEST_F(OrderRequests, AReplyToAnOrderFindsNoPendingRecord) {
    tagORDERREQUEST order{};
    ASSERT_EQ(session->SendNewOrder(order), 1);
    const SentRequest sent = expectRequest(REQ_NEWORDER);
    engine.deliver(tradeConn(), reply(sent.sequence(), Bytes(4).data()), 1);
    // The reply itself should leave no trace, so there is nothing to wait for. The push delivered
    // after it serves as a marker: once its cast has shown and is the sole event, the reply has
    // caused none.
    engine.deliver(mainConn(), push(PUSH_ADMINUSER, Bytes(8).data()));
    ASSERT_TRUE(eventually([&] { return gui.count("cast") == 1; }));
    EXPECT_EQ(gui.events().size(), 1u);
}

} // namespace
