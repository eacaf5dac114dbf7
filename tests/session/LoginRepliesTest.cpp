// The replies of the login requests, as the dispatcher applies them: the server list with its
// filter, the login reply's token, notice and statement flag, the shared-key echo, the pre-login
// clock offset and identity proof, and the connection replies.
#include <gtest/gtest.h>

#include "Quorvex/session/Frame.h"
#include "tests/frames/TestKeys.h"
#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session_test;

// Builds the list body: three UTF-16 texts at 0, 128 and 256, the count at 456, then 40 bytes a
// server from byte 460, with the port at +32 and the kind at +36. The count is passed separately
// so that a test can announce more servers than it supplies.
std::vector<uint8_t> serverList(const std::vector<std::tuple<std::u16string, uint32_t, uint32_t>> &servers,
                                uint32_t count) {
    Bytes body;
    body.text16(0, u"2.1.0.9").text16(128, u"2.1.0.1").text16(256, u"https://update.example/").u32(456, count);
    size_t at = 460;
    for (const auto &[host, port, kind] : servers) {
        body.text16(at, host).u32(at + 32, port).u32(at + 36, kind);
        at += 40;
    }
    // Cuts or pads the body to the end of the last entry: four servers give 460 + 4 * 40 = 620
    // bytes.
    return body.resize(at).data();
}

class LoginReplies : public SessionFixture {
protected:
    // The base SetUp comes first because it provides the session that the directory connection is
    // then set on.
    void SetUp() override {
        SessionFixture::SetUp();
        session->SetConnection(session::Connection::Directory, directoryConn());
    }
    static NetHandle directoryConn() { return ScriptedEngine::handle(4); }

    // Sends a login-step request and answers it with `body` on its connection.
    int answer(uint16_t type, uint32_t length, session::RequestWait wait, NetHandle connection,
               const std::vector<uint8_t> &body, uint16_t error = 0, uint32_t mode = 0) {
        // SendRequest blocks until it is answered, so it runs on a worker while this thread
        // delivers the reply.
        auto result = onWorker([=, this] { return session->SendRequest(session::RequestRecord(type, length), wait); });
        SentRequest sent;
        EXPECT_TRUE(engine.nextRequest(sent));
        // The counter is read after the request has been taken from the engine, when it holds that
        // request's number. Reading it earlier could give the number before it, and the reply
        // would match nothing. This relies on one request being sent at a time.
        engine.deliver(connection, reply(session->SequenceCounter(), body, error), mode);
        return result.get();
    }
};

TEST_F(LoginReplies, TheServerListFillsTheServersAndVersions) {
    // The kind word decides where an entry goes: 1 is the main server, 2 the trade server and 4
    // the price server.
    const int result = answer(
        REQ_GETUSS, 116, session::RequestWait::GetUss, directoryConn(),
        serverList({{u"10.0.0.1", 9100, 1}, {u"10.0.0.2", 9200, 2}, {u"10.0.0.3", 9300, 4}, {u"10.0.0.9", 9900, 8}},
                   4));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(session->MainServer().host, u"10.0.0.1");
    EXPECT_EQ(session->MainServer().port, 9100u);
    EXPECT_EQ(session->TradeServer().host, u"10.0.0.2");
    EXPECT_EQ(session->PriceServer().port, 9300u);
    EXPECT_EQ(session->HighestVersion(), u"2.1.0.9");
    EXPECT_EQ(session->LowestVersion(), u"2.1.0.1");
    EXPECT_EQ(session->UpdateAddress(), u"https://update.example/");
}

TEST_F(LoginReplies, TheFilterTakesOnlyTheServersAskedFor) {
    // The filter is compared with the kind word, so 4 lets the price entry through and passes over
    // kinds 1 and 2. What was taken stays stored even though the result is 0.
    session->SetServerListFilter(4);
    const int result = answer(REQ_GETUSS, 116, session::RequestWait::GetUss, directoryConn(),
                              serverList({{u"10.0.0.1", 9100, 1}, {u"10.0.0.2", 9200, 2}, {u"10.0.0.3", 9300, 4}}, 3));
    EXPECT_EQ(result, 0); // no main server taken
    EXPECT_EQ(session->PriceServer().host, u"10.0.0.3");
    EXPECT_TRUE(session->TradeServer().host.empty());
}

TEST_F(LoginReplies, AListWithoutAMainServerOrWithTooFewEntriesFails) {
    EXPECT_EQ(
        answer(REQ_GETUSS, 116, session::RequestWait::GetUss, directoryConn(), serverList({{u"10.0.0.2", 9200, 2}}, 1)),
        0);
    // The body announces two servers and holds one. The list fails as a whole: its main server
    // entry is well formed, yet the host checked below stays empty.
    EXPECT_EQ(
        answer(REQ_GETUSS, 116, session::RequestWait::GetUss, directoryConn(), serverList({{u"10.0.0.1", 9100, 1}}, 2)),
        0);
    EXPECT_TRUE(session->MainServer().host.empty());
}

TEST_F(LoginReplies, AHeaderErrorOnTheServerListShowsItsText) {
    gui.sendProgressText(u"取得服务器列表");
    // The error is in the reply's header while the list itself is valid, so the failure comes from
    // the header alone. The text is the one for kind 0, code 1, added to the progress line with
    // the code in hex; kind 1 has another text for the same code.
    EXPECT_EQ(answer(REQ_GETUSS, 116, session::RequestWait::GetUss, directoryConn(),
                     serverList({{u"10.0.0.1", 9100, 1}}, 1), 1),
              0);
    EXPECT_EQ(gui.lastProgressText(), u"取得服务器列表取得服务器地址错误 0x1");
}

TEST_F(LoginReplies, TheLoginReplyFillsTokenNoticeAndStatementFlag) {
    setUpKeys();
    Bytes body;
    // The token is UTF-16 at byte 4, the notice 8-bit text at byte 84 and the statement flag a
    // word at byte 108. The notice reaches the store as its four raw bytes, not converted and
    // without the zeros that follow.
    body.text16(4, u"TOKEN-1").text8(84, "\xC4\xE3\xBA\xC3").u32(108, 1);
    EXPECT_EQ(answer(REQ_LOGIN, 96, session::RequestWait::Login, mainConn(), body.resize(112).data()), 1);
    EXPECT_EQ(session->SessionToken(), u"TOKEN-1");
    EXPECT_EQ(session->StatementAtLogin(), 1u);
    ASSERT_EQ(store.count("SetLoginNotice"), 1u);
    EXPECT_EQ(store.calls()[0].data, (std::vector<uint8_t>{0xC4, 0xE3, 0xBA, 0xC3}));
}

TEST_F(LoginReplies, AWrongPasswordAddsTheErrorLineAndFails) {
    setUpKeys();
    gui.sendProgressText(u"正在登录");
    // Here the error is the first word of the body, not in the header, and its text comes from the
    // entries of kind 1. The token is left empty.
    EXPECT_EQ(
        answer(REQ_LOGIN, 96, session::RequestWait::Login, mainConn(), Bytes().u32(0, 0x8A010003).resize(112).data()),
        0);
    EXPECT_EQ(gui.lastProgressText(), u"正在登录用户名或密码错误 0x8a010003");
    EXPECT_TRUE(session->SessionToken().empty());
}

TEST_F(LoginReplies, TheSharedKeyReplyMustEchoTheUser) {
    setUpKeys();
    // Both replies are well formed and differ only in the UTF-16 user name at byte 4, so the name
    // alone decides between 1 and 0.
    EXPECT_EQ(answer(REQ_SHAREDKEY, 276, session::RequestWait::SharedKey, mainConn(),
                     Bytes().text16(4, u"alice").resize(44).data(), 0, 1),
              1);
    EXPECT_EQ(answer(REQ_SHAREDKEY, 276, session::RequestWait::SharedKey, mainConn(),
                     Bytes().text16(4, u"mallory").resize(44).data(), 0, 1),
              0);
}

TEST_F(LoginReplies, ThePreLoginProofMustNameTheUser) {
    setUpKeys();
    for (const auto &[user, expected] : {std::pair{u"alice", 1}, std::pair{u"mallory", 0}}) {
        const std::vector<uint8_t> proof = frames_test::testKeys().broker->makeProof(user);
        Bytes body;
        // The server's time is a SYSTEMTIME at byte 4: year at 4, month at 6, day at 10 and hour
        // at 12, with the unset weekday at 8. Its 16 bytes end at 20, where the proof's length
        // stands, and the proof follows at 24.
        body.u16(4, 2024).u16(6, 1).u16(10, 2).u16(12, 9).u32(20, static_cast<uint32_t>(proof.size())).raw(24, proof);
        EXPECT_EQ(answer(REQ_PRELOGIN, 184, session::RequestWait::PreLogin, mainConn(), body.data()), expected);
    }
}

TEST_F(LoginReplies, AProofLongerThanTheReplyFails) {
    setUpKeys();
    Bytes body;
    // The length says 5000 but three bytes follow, so the body ends at 27. The decoder has to
    // compare the length with what is really there before it reads the proof.
    body.u16(4, 2024).u16(6, 1).u16(10, 2).u32(20, 5000).raw(24, {1, 2, 3});
    EXPECT_EQ(answer(REQ_PRELOGIN, 184, session::RequestWait::PreLogin, mainConn(), body.data()), 0);
}

TEST_F(LoginReplies, TheClockOffsetSplitsTheRoundTrip) {
    platform::SYSTEMTIME sent{2024, 1, 0, 2, 10, 0, 0, 0};
    platform::SYSTEMTIME server{2024, 1, 0, 2, 10, 0, 5, 0};
    platform::SYSTEMTIME received{2024, 1, 0, 2, 10, 0, 1, 0};
    platform::FILETIME receipt{};
    ASSERT_TRUE(platform::systemTimeToFileTime(received, receipt));
    // The send time must be set first, since SetClockOffset measures the round trip from it.
    session->SetPreLoginSendTime(sent);
    session->SetClockOffset(server, receipt);
    // The trip took one second, and half of it is counted as the way back. The server's clock is
    // thus taken to read 10:00:05.5 when the local one reads 10:00:01, which is 4.5 s ahead.
    EXPECT_EQ(session->ClockOffset(), 45'000'000); // 5 s + 0.5 s - 1 s, in 100-ns units
}

TEST_F(LoginReplies, AConnectionReplyAnswersOnlyItsOwnRequest) {
    // The first word of the body decides the result: zero means connected, an error code gives 0.
    EXPECT_EQ(answer(REQ_CONNECTUSS, 228, session::RequestWait::ConnectTradeUSS, tradeConn(), Bytes(4).data()), 1);
    EXPECT_EQ(answer(REQ_CONNECTUSS, 228, session::RequestWait::ConnectTradeUSS, tradeConn(),
                     Bytes().u32(0, 0x8A010008).data()),
              0);
}

} // namespace
