// Requests sent without waiting are awaited until the request time-out: an order is answered by
// its order-received push (accepted or refused), a cancellation by the status push, an
// activation by the state push, and an error notice refuses the oldest cancellation or
// activation; a request with a reply is answered by that reply. A refusal and the lack of an
// answer reach the GUI once; an answer after the time-out is applied as usual and reported no more.
#include <gtest/gtest.h>

#include "Quorvex/session/RequestBodies.h"
#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/session/StoreWire.h"
#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session_test;

constexpr char kOrderId[] = "6B29FC40-CA47-1067-B31D-00DD010662DA";

tagORDERREQUEST newOrder() {
    tagORDERREQUEST order{};
    std::strcpy(order.code, "CU2503");
    order.quantity = 5;
    order.side = 0;
    order.price = 68870.0;
    order.openClose = 1;
    return order;
}

// The order-received push for the order above, as the broker writes it (error 0: accepted).
Bytes orderReceived(uint32_t error, double price = 68870.0) {
    return Bytes(632)
        .u32(0, error)
        .text8(4, "6b29fc40-ca47-1067-b31d-00dd010662da")
        .u32(44, 5)
        .f64(48, price)
        .text8(320, "CU2503")
        .u32(496, 0);
}

Bytes orderPushFor(const char *orderId, uint32_t error = 0) {
    return Bytes(632).u32(0, error).text8(4, orderId);
}

tagORDERRECORD workingOrder() {
    tagORDERRECORD order{};
    std::strcpy(order.orderId, kOrderId);
    platform::copyField(order.code, u"CU2503");
    order.buyOutstanding = 2;
    order.price = 68000.0;
    return order;
}

class AwaitedRequests : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        setUpKeys();
    }
    std::vector<GuiEvent> outcomes() const {
        std::vector<GuiEvent> found;
        for (const GuiEvent &e : gui.events())
            if (e.what == "refused" || e.what == "unanswered")
                found.push_back(e);
        return found;
    }
    // Everything delivered so far has been dispatched: a mark pushed after it has arrived.
    void settle() {
        engine.deliver(mainConn(), push(PUSH_ADMINUSER, Bytes(8).data()));
        ++marks_;
        ASSERT_TRUE(eventually([&] { return marksArrived() == marks_; }));
    }
    size_t marksArrived() const {
        size_t n = 0;
        for (const GuiEvent &e : gui.events())
            n += e.what == "cast" && e.kind == PUSH_ADMINUSER;
        return n;
    }
    size_t marks_ = 0;
};

TEST_F(AwaitedRequests, PushesAnswerTheOrderRequestsTheyBelongTo) {
    struct Case {
        const char *name;
        std::function<int(CTradeSession &)> send;
        uint16_t pushKind;
        Bytes pushBody;
        const char *expected; // "" nothing reported, else the outcome
        uint32_t code;
    };
    const tagORDERRECORD order = workingOrder();
    const std::vector<Case> cases = {
        {"an accepted order", [](CTradeSession &s) { return s.SendNewOrder(newOrder()); }, CLIENTORDER_ORDERRECEIVE,
         orderReceived(0), "", 0},
        {"a refused order", [](CTradeSession &s) { return s.SendNewOrder(newOrder()); }, CLIENTORDER_ORDERRECEIVE,
         orderReceived(36), "refused", 36},
        {"a cancellation", [&](CTradeSession &s) { return s.CancelOrder(order); }, CLIENTORDER_ORDERSTATUS,
         orderPushFor("6b29fc40-ca47-1067-b31d-00dd010662da"), "", 0},
        {"an activation", [&](CTradeSession &s) { return s.SetOrderActive(order, 1); }, PUSH_ORDERSTATE15,
         orderPushFor(kOrderId), "", 0},
        {"a deactivation", [&](CTradeSession &s) { return s.SetOrderActive(order, 0); }, PUSH_ORDERSTATE14,
         orderPushFor(kOrderId), "", 0},
        {"a refused cancellation", [&](CTradeSession &s) { return s.CancelOrder(order); }, PUSH_ERRORNOTICE,
         Bytes(96).u32(0, 0x300B), "refused", 0x300B},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = outcomes().size();
        ASSERT_EQ(c.send(*session), 1);
        SentRequest sent;
        ASSERT_TRUE(engine.nextRequest(sent));
        EXPECT_EQ(session->AwaitedCount(), 1u);
        engine.deliver(tradeConn(), push(c.pushKind, c.pushBody.data()), 1);
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(session->AwaitedCount(), 0u);
        const auto now = outcomes();
        if (*c.expected == 0) {
            EXPECT_EQ(now.size(), before);
        } else {
            ASSERT_EQ(now.size(), before + 1);
            EXPECT_EQ(now.back().what, c.expected);
            EXPECT_EQ(now.back().code, c.code);
        }
    }
}

TEST_F(AwaitedRequests, APushForAnotherOrderAnswersNothing) {
    ASSERT_EQ(session->SendNewOrder(newOrder()), 1);
    engine.deliver(tradeConn(), push(CLIENTORDER_ORDERRECEIVE, orderReceived(0, 68890.0).data()), 1);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(session->AwaitedCount(), 1u) << "another price is another order";
}

TEST_F(AwaitedRequests, AnUnansweredOrderIsReportedOnceAndItsLateAnswerStillApplies) {
    session->SetRequestTimeout(50);
    ASSERT_EQ(session->SendNewOrder(newOrder()), 1);
    ASSERT_TRUE(eventually([&] { return gui.count("unanswered") == 1; }));
    const GuiEvent reported = outcomes().back();
    EXPECT_EQ(reported.kind, REQ_NEWORDER);
    EXPECT_EQ(session->AwaitedCount(), 0u);

    // The broker's answer after the time-out reaches the main frame once and is reported no more.
    engine.deliver(tradeConn(), push(CLIENTORDER_ORDERRECEIVE, orderReceived(0).data()), 1);
    ASSERT_TRUE(eventually([&] { return gui.count("cast") == 1; }));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(gui.count("cast"), 2u); // the order push and the settling push
    EXPECT_EQ(outcomes().size(), 1u);
}

TEST_F(AwaitedRequests, ARequestWithAReplyIsAnsweredByItsReply) {
    auto send = [&] {
        return session->SendAwaitedRequest(
            session::requests::accountLimit(u"bob", u"alice", u"cash", u"CNY", 1, 1000.0));
    };
    ASSERT_EQ(send(), 1);
    SentRequest sent = expectRequest(REQ_ACCOUNTLIMIT);
    engine.deliver(mainConn(), reply(sent.sequence(), Bytes(8).u32(0, 0x3204).data()), 1);
    ASSERT_TRUE(eventually([&] { return gui.count("refused") == 1; }));
    EXPECT_EQ(outcomes().back().code, 0x3204u);
    EXPECT_EQ(outcomes().back().kind, REQ_ACCOUNTLIMIT);

    ASSERT_EQ(send(), 1);
    sent = expectRequest(REQ_ACCOUNTLIMIT);
    engine.deliver(mainConn(), reply(sent.sequence(), Bytes(8).data()), 1);
    ASSERT_TRUE(eventually([&] { return session->AwaitedCount() == 0; }));

    // No reply in time: reported once; the late reply finds its request still pending and is
    // handled once, without a second report.
    session->SetRequestTimeout(50);
    ASSERT_EQ(send(), 1);
    sent = expectRequest(REQ_ACCOUNTLIMIT);
    ASSERT_TRUE(eventually([&] { return gui.count("unanswered") == 1; }));
    engine.deliver(mainConn(), reply(sent.sequence(), Bytes(8).u32(0, 0x3204).data()), 1);
    ASSERT_TRUE(eventually([&] { return session->PendingCount() == 0; }));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(gui.count("refused"), 1u);
    EXPECT_EQ(gui.count("unanswered"), 1u);
}

TEST_F(AwaitedRequests, TheSessionCloseForgetsWhatWasAwaited) {
    session->SetRequestTimeout(100);
    ASSERT_EQ(session->SendNewOrder(newOrder()), 1);
    ASSERT_EQ(session->CloseSessionNow(), 1);
    EXPECT_EQ(session->AwaitedCount(), 0u);
}

} // namespace
