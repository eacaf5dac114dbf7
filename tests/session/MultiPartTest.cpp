// The order list (push 7) and the settlement statement (push 30) arrive in parts that the
// dispatcher joins; the waiting request hands the joined buffer to the store.
#include <gtest/gtest.h>

#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session_test;
using namespace std::chrono_literals;

// One part of an order list: a 28-byte header with the error at 0, the 8-bit user name at 4, the
// number of parts at 16, this part's index at 20 and the last-part flag at 24, then the data. The
// final resize keeps the header at full length when the data is empty.
std::vector<uint8_t> orderPart(std::string_view user, uint32_t count, uint32_t index, uint32_t last,
                               const std::vector<uint8_t> &data, uint32_t error = 0) {
    return push(PUSH_ORDERLIST, Bytes()
                                    .u32(0, error)
                                    .text8(4, user)
                                    .u32(16, count)
                                    .u32(20, index)
                                    .u32(24, last)
                                    .raw(28, data)
                                    .resize(28 + data.size())
                                    .data());
}

// The statement's header is longer than the order list's: 72 bytes, with the user name at 8 and
// the count, index and last flag at 60, 64 and 68. The data starts at 72.
std::vector<uint8_t> statementPart(std::string_view user, uint32_t count, uint32_t index, uint32_t last,
                                   const std::vector<uint8_t> &data, uint32_t error = 0) {
    return push(PUSH_STATEMENT, Bytes()
                                    .u32(0, error)
                                    .text8(8, user)
                                    .u32(60, count)
                                    .u32(64, index)
                                    .u32(68, last)
                                    .raw(72, data)
                                    .resize(72 + data.size())
                                    .data());
}

// One delivery of an order list and its outcome; joined is compared only when result is 1.
struct PartsCase {
    const char *name;
    std::vector<std::vector<uint8_t>> parts;
    int result;
    std::vector<uint8_t> joined; // what the store receives on success
};

class MultiPart : public SessionFixture {
protected:
    // The keys are set up before each test because the parts are delivered in mode 1, the
    // session-key mode.
    void SetUp() override {
        SessionFixture::SetUp();
        setUpKeys();
    }
};

TEST_F(MultiPart, OrderListPartsAreJoinedOrRefused) {
    // Parts must start at index 0, follow without a gap, name the requesting user, and carry the
    // last flag on index count - 1. With count 3, a last flag on index 1 is refused. A single part
    // without data is a valid empty list, while a count of 0 is a failure.
    const std::vector<PartsCase> cases = {
        {"parts 0, 1, 2",
         {orderPart("alice", 3, 0, 0, {1, 2}), orderPart("alice", 3, 1, 0, {3}), orderPart("alice", 3, 2, 1, {4, 5})},
         1,
         {1, 2, 3, 4, 5}},
        {"one part", {orderPart("alice", 1, 0, 1, {9})}, 1, {9}},
        {"zero-length data is an empty list", {orderPart("alice", 1, 0, 1, {})}, 1, {}},
        {"parts 0, 1, 3",
         {orderPart("alice", 4, 0, 0, {1}), orderPart("alice", 4, 1, 0, {2}), orderPart("alice", 4, 3, 1, {4})},
         0,
         {}},
        {"another user's part", {orderPart("alice", 2, 0, 0, {1}), orderPart("mallory", 2, 1, 1, {2})}, 0, {}},
        {"a wrong last index", {orderPart("alice", 3, 0, 0, {1}), orderPart("alice", 3, 1, 1, {2})}, 0, {}},
        {"a first part that is not index 0", {orderPart("alice", 2, 1, 1, {2})}, 0, {}},
        {"no parts announced", {orderPart("alice", 0, 0, 1, {})}, 0, {}},
    };
    // The rows share one session, so this also checks that a refused list leaves nothing behind
    // that spoils the next one.
    for (const PartsCase &row : cases) {
        // The store keeps the calls of earlier rows, so each row compares with the count before
        // it: one more on success, the same on a refusal.
        const size_t applied = store.count("ApplyOrderParts");
        auto result = onWorker([this] { return session->GetOrders(u"alice"); });
        const SentRequest sent = expectRequest(REQ_GETORDERS);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(sent.body().data()), 5), "alice") << row.name;
        for (const std::vector<uint8_t> &part : row.parts)
            engine.deliver(mainConn(), part, 1);
        // Polling first means that a request left waiting fails with the row's name instead of
        // blocking in get().
        ASSERT_TRUE(eventually([&] { return result.wait_for(0s) == std::future_status::ready; })) << row.name;
        EXPECT_EQ(result.get(), row.result) << row.name;
        if (row.result == 1) {
            ASSERT_EQ(store.count("ApplyOrderParts"), applied + 1) << row.name;
            EXPECT_EQ(store.calls().back().data, row.joined) << row.name;
        } else {
            EXPECT_EQ(store.count("ApplyOrderParts"), applied) << row.name;
        }
    }
}

TEST_F(MultiPart, APartWithAnErrorIsNotApplied) {
    // An order part with an error does not end the wait, so the result comes from the time-out,
    // kept short here. A statement part with an error behaves differently and ends its wait at
    // once.
    session->SetRequestTimeout(100);
    auto result = onWorker([this] { return session->GetOrders(u"alice"); });
    expectRequest(REQ_GETORDERS);
    engine.deliver(mainConn(), orderPart("alice", 1, 0, 1, {1}, 36), 1);
    EXPECT_EQ(result.get(), 0); // the wait runs out
    EXPECT_EQ(store.count("ApplyOrderParts"), 0u);
}

TEST_F(MultiPart, ALatePartAfterATimeOutFindsNoBuffer) {
    session->SetRequestTimeout(50);
    auto first = onWorker([this] { return session->GetOrders(u"alice"); });
    expectRequest(REQ_GETORDERS);
    EXPECT_EQ(first.get(), 0);
    // The second request gets a long limit so that its failure comes from the stray part and not
    // from another time-out. That part has index 1 and is refused as the first part of a list.
    session->SetRequestTimeout(60000);
    auto second = onWorker([this] { return session->GetOrders(u"alice"); });
    expectRequest(REQ_GETORDERS);
    // The first request's second part arrives: it cannot start the new list.
    engine.deliver(mainConn(), orderPart("alice", 2, 1, 1, {2}), 1);
    EXPECT_EQ(second.get(), 0);
}

TEST_F(MultiPart, AStatementIsJoinedAndKeptUntilTheNextRequest) {
    auto result = onWorker([this] { return session->RequestStatement(u"alice", 20240101, 20240131); });
    const SentRequest sent = expectRequest(REQ_STATEMENT);
    EXPECT_EQ(session->PendingCount(), 0u); // it waits without a pending record
    // The parts "ab" and "c" are joined in the order of their indexes to "abc". The store receives
    // that text and the session still holds it after the request has returned.
    engine.deliver(mainConn(), statementPart("alice", 2, 0, 0, {'a', 'b'}), 1);
    engine.deliver(mainConn(), statementPart("alice", 2, 1, 1, {'c'}), 1);
    EXPECT_EQ(result.get(), 1);
    EXPECT_EQ(store.calls().back().what, "ApplyStatementText");
    EXPECT_EQ(store.calls().back().data, (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(session->StatementBuffer(), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST_F(MultiPart, AStatementErrorOrEmptyAnswerEndsTheWaitAtOnce) {
    // With a minute allowed, the wait has to be ended by the part itself. The first part announces
    // two and carries an error, so the second is not waited for; the other announces none.
    session->SetRequestTimeout(60000);
    for (const auto &part : {statementPart("alice", 2, 0, 0, {'a'}, 0x8A020001), statementPart("alice", 0, 0, 1, {})}) {
        auto result = onWorker([this] { return session->RequestStatement(u"alice", 0, 0); });
        expectRequest(REQ_STATEMENT);
        engine.deliver(mainConn(), part, 1);
        EXPECT_EQ(result.get(), 0);
        EXPECT_TRUE(session->StatementBuffer().empty());
    }
    EXPECT_EQ(store.count("ApplyStatementText"), 0u);
}

TEST_F(MultiPart, AStatementThatNeverComesLeavesNoBuffer) {
    session->SetRequestTimeout(50);
    // Nothing is delivered, so the call can run on the test thread and simply returns 0 after 50
    // ms.
    EXPECT_EQ(session->RequestStatement(u"alice", 0, 0), 0);
    EXPECT_TRUE(session->StatementBuffer().empty());
}

TEST_F(MultiPart, APartShorterThanItsHeaderIsDropped) {
    session->SetRequestTimeout(60000);
    auto result = onWorker([this] { return session->GetOrders(u"alice"); });
    expectRequest(REQ_GETORDERS);
    // Twenty bytes reach past the count at 16 but stop before the index at 20 and the last flag at
    // 24, so the part cannot be placed. The waiting request fails and no data is taken.
    engine.deliver(mainConn(), push(PUSH_ORDERLIST, Bytes().u32(0, 0).text8(4, "alice").resize(20).data()), 1);
    EXPECT_EQ(result.get(), 0);
}

} // namespace
