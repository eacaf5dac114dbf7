// The catalogue's operations through the session: what they read from the data store, the
// connection and mode they use, and the administrator walk over a group's users.
#include <gtest/gtest.h>

#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session_test;
using namespace std::chrono_literals;

// Drives the session's request calls against the scripted engine and checks what was sent:
// connection, mode, record size or body text. Each captured request is taken back in sending order
// with expectRequest. Calls that block for an answer go through onWorker, so the test thread stays
// free to deliver a reply carrying the request's own sequence number.
class RequestCatalogue : public SessionFixture {
protected:
    // The base SetUp has to run first, because it creates the session whose codec setUpKeys uses.
    void SetUp() override {
        SessionFixture::SetUp();
        setUpKeys();
        // The two names differ, so a request that swapped them would show in its body.
        store.own = u"admin";
        store.account = u"client7";
    }
};

TEST_F(RequestCatalogue, AccountRequestsNameTheStoresAccounts) {
    ASSERT_EQ(session->RequestAccountRefresh(), 1);
    const SentRequest sent = expectRequest(REQ_ACCOUNTREFRESH);
    EXPECT_EQ(sent.connection, mainConn());
    EXPECT_EQ(sent.mode, 1u);
    // The casts read 8-bit text up to its terminating zero: the account at body offset 0, the
    // user's own id at offset 50.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(sent.body().data())), "client7");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(sent.body().data() + 50)), "admin");
    // No reply is delivered, so the request is still waiting here.
    EXPECT_EQ(session->PendingCount(), 1u);
}

TEST_F(RequestCatalogue, MessagesAndConfirmationsAreNotKeptPending) {
    ASSERT_EQ(session->KickUser(u"bob"), 1);
    ASSERT_EQ(session->SendAdminMessage(u"bob", u"hello"), 1);
    ASSERT_EQ(session->SendShortMessage(u"138", u"hi"), 1);
    ASSERT_EQ(session->ConfirmStatement(), 1);
    // Sizes include the 16-byte header, so 116 means a 100-byte body. Taking the four in this
    // order also checks the sending order.
    EXPECT_EQ(expectRequest(REQ_KICKUSER).record.size(), 116u);
    EXPECT_EQ(expectRequest(REQ_ADMINMESSAGE).record.size(), 136u);
    EXPECT_EQ(expectRequest(REQ_SHORTMESSAGE).record.size(), 368u);
    EXPECT_EQ(expectRequest(REQ_STATEMENTCONFIRM).record.size(), 66u);
    EXPECT_EQ(session->PendingCount(), 0u);
}

TEST_F(RequestCatalogue, TheAdministratorFiguresAreAskedUserByUser) {
    store.groupUsers = {u"bob", u"carol"};
    auto result = onWorker([this] { return session->GetAdminUserInfo(); });
    SentRequest first = expectRequest(REQ_ADMINUSERINFO);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(first.body().data())), "bob");
    // The second request waits for the first reply.
    SentRequest none;
    // This wait runs out whenever the test passes, hence the short bound.
    EXPECT_FALSE(engine.nextRequest(none, 20ms));
    engine.deliver(mainConn(), reply(first.sequence(), Bytes(200).data()), 1);
    SentRequest second = expectRequest(REQ_ADMINUSERINFO);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(second.body().data())), "carol");
    // The failure sits in the first word of the body, while the header's error field stays 0. The
    // walk still gives 1.
    engine.deliver(mainConn(), reply(second.sequence(), Bytes().u32(0, 0x8A020009).resize(200).data()), 1);
    EXPECT_EQ(result.get(), 1);
    EXPECT_EQ(store.count("ApplyAdminUserInfo"), 1u); // the failed one is not applied
}

TEST_F(RequestCatalogue, AGroupWithoutUsersAsksNothing) {
    EXPECT_EQ(session->GetAdminUserInfo(), 0);
    EXPECT_EQ(session->RequestMarginCheckUsers(), 0);
    // requestCount covers requests already taken too, so 0 proves that nothing was sent.
    EXPECT_EQ(engine.requestCount(), 0u);
}

TEST_F(RequestCatalogue, TheMarginCheckListsTheGroupAndTheViewedAccount) {
    store.groupUsers = {u"bob", u"carol", u"dave"};
    ASSERT_EQ(session->RequestMarginCheckUsers(), 1);
    const SentRequest sent = expectRequest(REQ_MARGINCHECKUSERS);
    EXPECT_EQ(sent.record.size(), 520u); // client7 is not among the three
}

TEST_F(RequestCatalogue, OnlineInfoIsSentAndItsReplyCast) {
    auto result = onWorker([this] { return session->GetAdminUserOnlineInfo(); });
    const SentRequest sent = expectRequest(REQ_ADMINUSERONLINE);
    // The group comes from the store's marginGroup and is UTF-16 here, so exactly two units are
    // compared.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(sent.body().data()), 2), u"g1");
    // Writing a word at offset 4 grows the empty builder to 8 zero bytes.
    engine.deliver(mainConn(), reply(sent.sequence(), Bytes().u32(4, 0).data()), 1);
    EXPECT_EQ(result.get(), 1);
    // The cast can arrive after the call has returned, so it is polled for; the assertion also
    // guards the index below.
    ASSERT_TRUE(eventually([&] { return gui.count("cast") == 1; }));
    EXPECT_EQ(gui.events()[0].kind, uint32_t{CAST_ADMINUSERONLINE});
}

TEST_F(RequestCatalogue, WithoutTheMainConnectionEveryOperationGivesZero) {
    // Trade and price stay connected and the keys are in place, so the zeros below come from the
    // missing main connection alone.
    session->SetConnection(session::Connection::Main, nullptr);
    EXPECT_EQ(session->GetUserInfo(), 0);
    EXPECT_EQ(session->RequestUserInfo(), 0);
    EXPECT_EQ(session->ChangePassWord(u"a", u"b"), 0);
    EXPECT_EQ(session->BankTransfer(u"B01", u"f", u"b", 1.0), 0);
    EXPECT_EQ(session->RequestStatement(u"alice", 0, 0), 0);
    EXPECT_EQ(session->GetOrders(u"alice"), 0);
    EXPECT_EQ(session->SetAccountControl(u"bob", 1), 0);
    EXPECT_EQ(engine.requestCount(), 0u);
}

} // namespace
