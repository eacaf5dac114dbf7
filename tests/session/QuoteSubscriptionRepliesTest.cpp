// Subscriptions through the dispatcher: the reply records the id (and, for quotes and depths with
// status 0, hands the first snapshot to the main frame); status 1 records only; other statuses
// record nothing; a new id for a known kind and code replaces the old one.
#include <gtest/gtest.h>

#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session_test;

// Drives subscriptions end to end: subscribe() calls a session operation and picks up the request
// it sent, and answer() delivers a reply under that request's sequence number. The drop in the
// pending count tells the test that the reply has been matched, after which it inspects the
// session's subscription table and the events seen by the main frame. A test must therefore
// subscribe before it answers.
class QuoteSubscriptionReplies : public SessionFixture {
protected:
    // Subscribes, answers with (status, id, snapshot) and waits until the dispatcher is done.
    void answer(const SentRequest &sent, uint32_t status, uint32_t id, const std::vector<uint8_t> &snapshot = {}) {
        // Read before the reply goes out, since the dispatcher may match it at once. Comparing
        // with this count rather than with zero lets other requests stay open.
        const size_t pending = session->PendingCount();
        // The body is the status at 0, the id at 4 and the snapshot from 8, so a reply without a
        // snapshot is 8 bytes long.
        engine.deliver(priceConn(),
                       reply(sent.sequence(),
                             Bytes().u32(0, status).u32(4, id).raw(8, snapshot).resize(8 + snapshot.size()).data()));
        ASSERT_TRUE(eventually([&] { return session->PendingCount() < pending; }));
    }
    SentRequest subscribe(int (CTradeSession::*operation)(std::u16string_view), std::u16string_view code) {
        EXPECT_EQ((session.get()->*operation)(code), 1);
        return expectRequest(REQ_SUBSCRIBE);
    }
};

struct StatusRow {
    int (CTradeSession::*operation)(std::u16string_view);
    uint32_t kind;
    uint32_t status;
    bool recorded;
    bool bookData;
};

TEST_F(QuoteSubscriptionReplies, TheReplyStatusDecidesWhatIsRecordedAndShown) {
    const StatusRow rows[] = {
        {&CTradeSession::SubscribeQuote, 1, 0, true, true},
        {&CTradeSession::SubscribeDepth, 2, 0, true, true},
        {&CTradeSession::SubscribeLongDepth, 3, 1, true, false},
        {&CTradeSession::SubscribeMinuteData, 4, 0, true, false},
        {&CTradeSession::SubscribeMinuteData, 4, 1, true, false},
        {&CTradeSession::SubscribeQuote, 1, 5, false, false},
    };
    uint32_t id = 100;
    for (const StatusRow &row : rows) {
        // Each row needs its own code, or a new id would replace an earlier row's entry. Id 100
        // gives P0 and id 105 gives P5; codes would repeat after ten rows.
        const std::u16string code = u"P" + std::u16string(1, char16_t(u'0' + id % 10));
        const size_t books = gui.count("book");
        const SentRequest sent = subscribe(row.operation, code);
        EXPECT_EQ(sent.connection, priceConn());
        // Body offset 50 is the kind byte, record offset 66 less the 16 bytes ahead of the body.
        EXPECT_EQ(sent.body()[50], row.kind);
        const std::vector<uint8_t> snapshot(156, 7); // a whole quote
        answer(sent, row.status, id, snapshot);
        EXPECT_EQ(session->FindQuoteSubscription(id).has_value(), row.recorded) << row.kind << "/" << row.status;
        ASSERT_EQ(gui.count("book"), books + (row.bookData ? 1 : 0)) << row.kind << "/" << row.status;
        if (row.bookData) {
            const GuiEvent book = gui.events().back();
            EXPECT_EQ(book.text, code); // the reply's id resolved to its product
            EXPECT_EQ(book.key.kind, row.kind);
            // Of the two kinds that show a snapshot here, the raw bytes are compared for the
            // depth, kind 2, and not for the quote.
            if (row.kind != BOOKDATA_QUOTE)
                EXPECT_EQ(book.data, snapshot);
        }
        ++id;
    }
}

TEST_F(QuoteSubscriptionReplies, TheSameProductTwiceIsRecordedOnce) {
    // Both requests are open before either is answered, so the pending count goes from 2 to 1 to 0
    // and the second reply meets an entry that already exists.
    const SentRequest first = subscribe(&CTradeSession::SubscribeQuote, u"IF2501");
    const SentRequest second = subscribe(&CTradeSession::SubscribeQuote, u"IF2501");
    answer(first, 0, 7);
    answer(second, 0, 7);
    EXPECT_EQ(session->QuoteSubscriptions().count(), 1u);
    EXPECT_EQ(session->FindQuoteSubscription(7), u"IF2501");
}

TEST_F(QuoteSubscriptionReplies, ANewIdForAKnownProductReplacesTheOldOne) {
    answer(subscribe(&CTradeSession::SubscribeQuote, u"IF2501"), 0, 7);
    // Status 1 brings no snapshot but still records, so id 70 takes over the entry of id 7. The
    // request is sent while the argument is evaluated, before answer() reads the pending count.
    answer(subscribe(&CTradeSession::SubscribeQuote, u"IF2501"), 1, 70);
    EXPECT_EQ(session->QuoteSubscriptions().count(), 1u);
    EXPECT_FALSE(session->FindQuoteSubscription(7).has_value());
    EXPECT_EQ(session->FindQuoteSubscription(70), u"IF2501");
}

TEST_F(QuoteSubscriptionReplies, TheTableStopsAtOneThousandTwentyFourButRequestsAreStillSent) {
    // Fills the table directly, without requests. The codes C0, C1 and so on differ, so no entry
    // replaces another, and the ids end at the capacity, well below the 5000 used next.
    for (uint32_t i = 0; i < session::QuoteSubscriptionTable::kCapacity; ++i) {
        const std::string digits = std::to_string(i);
        session->AddQuoteSubscription(1, u"C" + std::u16string(digits.begin(), digits.end()), i + 1);
    }
    const SentRequest sent = subscribe(&CTradeSession::SubscribeQuote, u"LAST");
    answer(sent, 0, 5000, std::vector<uint8_t>(156, 7));
    EXPECT_FALSE(session->FindQuoteSubscription(5000).has_value());
    EXPECT_EQ(gui.count("book"), 0u); // a snapshot whose id the table could not keep has no product
}

TEST_F(QuoteSubscriptionReplies, WithoutAPriceConnectionNothingIsSentOrRecorded) {
    session->SetConnection(session::Connection::Price, nullptr);
    EXPECT_EQ(session->SubscribeMinuteData(u"IF2501"), 0);
    EXPECT_EQ(session->SubscribeQuote(u"IF2501"), 0);
    EXPECT_EQ(engine.requestCount(), 0u);
}

TEST_F(QuoteSubscriptionReplies, AMainConnectionSubscriptionIsMatchedWithoutEffect) {
    ASSERT_EQ(session->SubscribeQuoteOnMain(u"CFFEX"), 1);
    const SentRequest sent = expectRequest(REQ_MAINSUBSCRIBE);
    EXPECT_EQ(sent.connection, mainConn());
    EXPECT_EQ(sent.body()[50], 5);
    engine.deliver(mainConn(), reply(sent.sequence(), Bytes().u32(0, 0).u32(4, 9).data()));
    // The reply is consumed although it leaves no entry and no event, so the wait can rest on the
    // pending count alone.
    ASSERT_TRUE(eventually([&] { return session->PendingCount() == 0; }));
    EXPECT_EQ(session->QuoteSubscriptions().count(), 0u);
    EXPECT_TRUE(gui.events().empty());
}

} // namespace
