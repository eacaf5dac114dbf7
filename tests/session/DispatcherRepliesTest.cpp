// Replies: matched to their own request by sequence number and connection, applied by request
// type, dropped when they do not fit, and never completing a newer request of the same kind.
#include <gtest/gtest.h>

#include "Quorvex/session/Frame.h"
#include "tests/session/SessionTestSupport.h"

namespace {

using namespace session_test;
using namespace std::chrono_literals;

// A rights reply: status, count, then 100-byte names.
std::vector<uint8_t> rightsBody(std::vector<std::u16string> names, uint32_t status = 0) {
    Bytes body;
    body.u32(0, status).u32(4, static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        body.text16(8 + 100 * i, names[i]);
    // The resize pads the last name to its full 100 bytes. Two names start at 8 and 108 and give a
    // body of 208 bytes; no names leave just the 8 bytes of status and count.
    return body.resize(8 + 100 * names.size()).data();
}

class DispatcherReplies : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        setUpKeys();
    }
};

TEST_F(DispatcherReplies, AReplyIsAppliedForItsRequestAndEndsItsWait) {
    // GetRights blocks until its reply is handled, so it runs on a worker while the test thread
    // plays the server: it picks up the request and answers with the same sequence number.
    auto result = onWorker([this] { return session->GetRights(); });
    const SentRequest sent = expectRequest(REQ_GETRIGHTS);
    EXPECT_EQ(sent.mode, 1u);
    engine.deliver(mainConn(), reply(sent.sequence(), rightsBody({u"Order Access", u"Auto Open"})), 1);
    EXPECT_EQ(result.get(), 1);

    // The own user: both rights lists, then the order colours are reapplied.
    const std::vector<StoreCall> calls = store.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "ApplyRightsA");
    EXPECT_EQ(calls[0].count, 2u);
    // Two names of 100 bytes each: the store receives the entries without the 8 bytes of status
    // and count before them.
    EXPECT_EQ(calls[0].data.size(), 200u);
    EXPECT_EQ(calls[1].what, "ApplyRightsB");
    // The end of the wait does not promise that the cast has arrived yet, so it is polled for
    // rather than read directly.
    ASSERT_TRUE(eventually([&] { return gui.count("cast") == 1; }));
    EXPECT_EQ(gui.events()[0].kind, CAST_GETRIGHTS);
    EXPECT_EQ(session->PendingCount(), 0u);
}

TEST_F(DispatcherReplies, AFrameWhoseSizeDiffersFromItsLengthWordNeverReachesTheDispatcher) {
    // The leading words say 40 and 36, but the frame is cut to 30 bytes, so neither can agree with
    // its size. It has to be turned away before it is queued.
    std::vector<uint8_t> frame = Bytes().u32(0, 40).u32(4, 36).u32(8, 0).resize(30).data();
    engine.deliverRaw(mainConn(), frame);
    EXPECT_EQ(session->QueuedFrameCount(), 0u);
}

TEST_F(DispatcherReplies, ARecordLongerThanWhatWasDecodedIsDroppedAndItsRequestFails) {
    session->SetRequestTimeout(60000); // the failure must come from the reply, not the time-out
    auto result = onWorker([this] { return session->GetRights(); });
    const SentRequest sent = expectRequest(REQ_GETRIGHTS);
    std::vector<uint8_t> record = reply(sent.sequence(), rightsBody({u"Order Access"}));
    record[4] += 1; // the length word claims one byte more than the record holds
    engine.deliver(mainConn(), record, 1);
    // Polling first makes a request that is still waiting fail the test here, instead of leaving
    // get() blocked until the one-minute time-out.
    ASSERT_TRUE(eventually([&] { return result.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(store.calls().size(), 0u);
}

TEST_F(DispatcherReplies, ACountWhoseEntriesDoNotFitFailsTheRequest) {
    session->SetRequestTimeout(60000);
    auto result = onWorker([this] { return session->GetRights(); });
    const SentRequest sent = expectRequest(REQ_GETRIGHTS);
    std::vector<uint8_t> body = rightsBody({u"Order Access"});
    // Two names need 8 + 2 * 100 = 208 bytes and the body has 108. The whole reply is refused: the
    // one name that is present is not applied either.
    body[4] = 2; // two names announced, one present
    engine.deliver(mainConn(), reply(sent.sequence(), body), 1);
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(store.calls().size(), 0u);
}

TEST_F(DispatcherReplies, PaddingAfterTheRecordIsAccepted) {
    auto result = onWorker([this] { return session->GetRights(); });
    const SentRequest sent = expectRequest(REQ_GETRIGHTS);
    std::vector<uint8_t> record = reply(sent.sequence(), rightsBody({u"Order Access"}));
    // The counterpart of the overlong length word: the record's own length decides where it ends,
    // so decoded bytes beyond it are ignored, while missing ones fail the request.
    record.resize(record.size() + 13, 0);
    engine.deliver(mainConn(), record, 1);
    EXPECT_EQ(result.get(), 1);
    EXPECT_EQ(store.count("ApplyRightsA"), 1u);
}

TEST_F(DispatcherReplies, ASecondReplyWithTheSameSequenceNumberIsDropped) {
    auto result = onWorker([this] { return session->GetRights(); });
    const SentRequest sent = expectRequest(REQ_GETRIGHTS);
    engine.deliver(mainConn(), reply(sent.sequence(), rightsBody({u"Order Access"})), 1);
    // The first reply has already ended the request, so this identical copy finds nothing pending
    // under its number.
    engine.deliver(mainConn(), reply(sent.sequence(), rightsBody({u"Order Access"})), 1);
    EXPECT_EQ(result.get(), 1);
    // A marker request shows the dispatcher has handled both.
    auto marker = onWorker([this] { return session->GetReqexParams(); });
    const SentRequest markerSent = expectRequest(REQ_GETREQEXPARAMS);
    // Replies are handled in the order delivered, so once the marker is answered the duplicate has
    // been handled too. Without it, the count of 1 below could be read too early and prove
    // nothing.
    engine.deliver(mainConn(), reply(markerSent.sequence(), Bytes(8).data()), 1);
    EXPECT_EQ(marker.get(), 1);
    EXPECT_EQ(store.count("ApplyRightsA"), 1u);
}

TEST_F(DispatcherReplies, ALateReplyDoesNotCompleteTheNextRequestOfItsKind) {
    session->SetRequestTimeout(50);
    // This call can block the test thread because the 50 ms time-out ends it. The request was
    // still sent, so it can be picked up afterwards for its sequence number.
    EXPECT_EQ(session->GetRights(), 0); // nobody answers in time
    const SentRequest first = expectRequest(REQ_GETRIGHTS);

    // The long time-out keeps the second request from expiring by itself while the late reply is
    // being handled.
    session->SetRequestTimeout(60000);
    auto second = onWorker([this] { return session->GetRights(); });
    const SentRequest secondSent = expectRequest(REQ_GETRIGHTS);
    ASSERT_NE(first.sequence(), secondSent.sequence());

    // The late reply still reaches the store, but only its own (abandoned) request.
    engine.deliver(mainConn(), reply(first.sequence(), rightsBody({u"Order Access"})), 1);
    // Giving up the wait does not remove the request: it stays pending, so its late reply is still
    // matched and applied.
    ASSERT_TRUE(eventually([&] { return store.count("ApplyRightsA") == 1; }));
    // Matching by request type instead of sequence number would have ended this wait with the
    // first request's reply.
    EXPECT_EQ(second.wait_for(20ms), std::future_status::timeout);

    engine.deliver(mainConn(), reply(secondSent.sequence(), rightsBody({u"Order Access"})), 1);
    EXPECT_EQ(second.get(), 1);
}

TEST_F(DispatcherReplies, AReplyOnAnotherConnectionIsIgnored) {
    auto result = onWorker([this] { return session->GetRights(); });
    const SentRequest sent = expectRequest(REQ_GETRIGHTS);
    // Both stray replies carry the right sequence number, so only the connection tells them apart
    // from the real one. Their different name shows in the store if one of them is applied.
    engine.deliver(priceConn(), reply(sent.sequence(), rightsBody({u"Forged"})), 0);
    engine.deliver(tradeConn(), reply(sent.sequence(), rightsBody({u"Forged"})), 1);
    EXPECT_EQ(result.wait_for(20ms), std::future_status::timeout);
    engine.deliver(mainConn(), reply(sent.sequence(), rightsBody({u"Order Access"})), 1);
    EXPECT_EQ(result.get(), 1);
    const std::vector<StoreCall> calls = store.calls();
    ASSERT_FALSE(calls.empty());
    // Compares the first 12 UTF-16 units, the length of the expected name, in each store call, so
    // every rights list must come from the main connection's reply.
    for (const StoreCall &call : calls)
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(call.data.data()), 12), u"Order Access");
}

TEST_F(DispatcherReplies, AReplyToNoPendingRequestIsReleasedWithoutEffect) {
    engine.deliver(mainConn(), reply(999, rightsBody({u"Order Access"})), 1);
    auto marker = onWorker([this] { return session->GetReqexParams(); });
    const SentRequest markerSent = expectRequest(REQ_GETREQEXPARAMS);
    // The unmatched reply leaves no trace to wait for. Only after this later reply has been
    // handled does a count of 0 for the rights show that it was dropped.
    engine.deliver(mainConn(), reply(markerSent.sequence(), Bytes(8).data()), 1);
    EXPECT_EQ(marker.get(), 1);
    EXPECT_EQ(store.count("ApplyRightsA"), 0u);
    EXPECT_EQ(store.count("ApplyReqexParams"), 1u);
}

// Errors of login-sequence replies go to the login dialog as a progress line.
TEST_F(DispatcherReplies, ALoginStepErrorAddsItsTextToTheLastProgressLine) {
    // The dialog's last line is set beforehand because the error text is appended to it. The
    // expected result is this line, the failed step's text and the status in lower-case
    // hexadecimal.
    gui.sendProgressText(u"正在取得权限");
    auto result = onWorker([this] { return session->GetRights(); });
    const SentRequest sent = expectRequest(REQ_GETRIGHTS);
    engine.deliver(mainConn(), reply(sent.sequence(), rightsBody({}, 0x8A020007)), 1);
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(store.calls().size(), 0u);
    EXPECT_EQ(gui.lastProgressText(), u"正在取得权限取得用户权限失败 0x8a020007");
}

TEST_F(DispatcherReplies, AHeaderErrorUsesTheHeaderTexts) {
    gui.sendProgressText(u"step");
    auto result = onWorker([this] { return session->GetRights(); });
    const SentRequest sent = expectRequest(REQ_GETRIGHTS);
    // The body holds a well-formed name, yet the non-zero status alone fails the request. Status 1
    // selects a general text, where 0x8A020007 above selected the one for the rights step.
    engine.deliver(mainConn(), reply(sent.sequence(), rightsBody({u"Order Access"}), 1), 1);
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(gui.lastProgressText(), u"step取得服务器地址错误 0x1");
}

TEST_F(DispatcherReplies, AnErrorOfARequestOutsideTheLoginShowsNothing) {
    auto result = onWorker([this] { return session->ChangePassWord(u"old", u"new"); });
    const SentRequest sent = expectRequest(REQ_CHANGEPASSWORD);
    engine.deliver(mainConn(), reply(sent.sequence(), Bytes().u32(0, 0x8A010006).data()), 1);
    // The caller learns of the error from the return value alone; no progress line is written for
    // this request type.
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(gui.count("progress"), 0u);
}

TEST_F(DispatcherReplies, UserInformationOfAnotherUserIsNotApplied) {
    auto own = onWorker([this] { return session->GetUserInfo(); });
    SentRequest sent = expectRequest(REQ_GETUSERINFO);
    // The word at offset 4 is the flag that the user is known, and the 232-byte user record
    // follows at 8. Only that record is handed to the store.
    engine.deliver(mainConn(), reply(sent.sequence(), Bytes().u32(4, 1).resize(8 + 232).data()), 1);
    EXPECT_EQ(own.get(), 1);
    EXPECT_EQ(store.count("ApplyUserInfo"), 1u);
    EXPECT_EQ(store.calls()[0].data.size(), 232u);

    // Flag 0: the server does not know the user.
    auto unknown = onWorker([this] { return session->GetUserInfo(); });
    sent = expectRequest(REQ_GETUSERINFO);
    engine.deliver(mainConn(), reply(sent.sequence(), Bytes().u32(4, 0).resize(8 + 232).data()), 1);
    // An unknown user is still an answered request, so the call returns 1. The store count stays
    // at the 1 left by the first half of the test.
    EXPECT_EQ(unknown.get(), 1);
    EXPECT_EQ(store.count("ApplyUserInfo"), 1u);
}

TEST_F(DispatcherReplies, AdministratorRepliesAreCastWhetherSuccessfulOrNot) {
    ASSERT_EQ(session->RequestAdminDirectory(u"g1"), 1);
    SentRequest sent = expectRequest(REQ_ADMINDIRECTORY);
    engine.deliver(mainConn(), reply(sent.sequence(), Bytes().u32(0, 0x8A020004).data()), 1);
    ASSERT_TRUE(eventually([&] { return gui.count("cast") == 1; }));
    EXPECT_EQ(gui.events()[0].kind, CAST_ADMINDIRECTORY);
    // On an error the cast still goes out, but without data, so the receiver learns that the
    // request has ended. The store is not touched.
    EXPECT_TRUE(gui.events()[0].data.empty());
    EXPECT_EQ(store.count("ApplyAdminDirectory"), 0u);

    // The own group's reply: only kind-0 entries are top groups.
    ASSERT_EQ(session->RequestAdminGroupUsers(u"ALICE"), 1);
    sent = expectRequest(REQ_ADMINGROUPUSERS);
    Bytes body;
    // Each entry takes 204 bytes: a 100-byte name, a 4-byte kind and a second 100-byte name. The
    // first starts at 8 with its kind at 108, the second at 212 with its kind at 312.
    body.u32(4, 2).text16(8, u"groupA").u32(108, 0).text16(112, u"first").text16(212, u"bob").u32(312, 1);
    engine.deliver(mainConn(), reply(sent.sequence(), body.resize(8 + 2 * 204).data()), 1);
    ASSERT_TRUE(eventually([&] { return gui.count("cast") == 2; }));
    EXPECT_EQ(gui.events()[1].kind, CAST_ADMINGROUPUSERS);
    ASSERT_EQ(store.count("ApplyAdminGroups"), 1u);
    // The kind-1 entry "bob" is left out. This being the store's first call also confirms that the
    // failed directory reply made none.
    EXPECT_EQ(store.calls()[0].text, u"groupA|first");
}

TEST_F(DispatcherReplies, ViewingAnotherAccountCastsTheViewedUserId) {
    ASSERT_EQ(session->RequestViewUserAccount(u"bob"), 1);
    const SentRequest sent = expectRequest(REQ_VIEWUSERACCOUNT);
    // The reply is four zero bytes and names no user, so the id in the cast has to come from the
    // request it was matched to. It is sent as a 100-byte field.
    engine.deliver(mainConn(), reply(sent.sequence(), Bytes(4).data()), 1);
    ASSERT_TRUE(eventually([&] { return gui.count("cast") == 1; }));
    const GuiEvent cast = gui.events()[0];
    EXPECT_EQ(cast.kind, CAST_VIEWUSERACCOUNT);
    ASSERT_EQ(cast.data.size(), 100u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(cast.data.data()), 3), u"bob");
}

TEST_F(DispatcherReplies, TheLimitReplyReachesTheMainFrameAsItsRecord) {
    ASSERT_EQ(session->SetAccountLimit(u"", u"CNY", 0, 5000.0), 1);
    const SentRequest sent = expectRequest(REQ_ACCOUNTLIMIT);
    // The first word is the status, 0 here; a refusal would carry its code there. The two words
    // after it belong to the record and do not make the reply an error.
    const std::vector<uint8_t> body = Bytes().u32(0, 0).u32(4, 651).u32(8, 0x3201).data();
    engine.deliver(mainConn(), reply(sent.sequence(), body), 1);
    ASSERT_TRUE(eventually([&] { return gui.count("cast") == 1; }));
    EXPECT_EQ(gui.events()[0].kind, CAST_ACCOUNTLIMIT);
}

} // namespace
