// The close stops the engine's client role right after closing the connections and before it
// empties the received queue and resets the sequence counter, so a frame the engine still hands
// over while it closes never survives into the next session.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Quorvex/session/TradeSession.h"

namespace {

// An engine table that records the calls of the close and, like a real engine finishing its
// receives, hands over one more whole frame from inside CloseConnection and StopClient.
struct RecordingEngine {
    static std::mutex lock;
    static std::vector<std::string> calls;
    static CTradeSession *session; // the context a real engine would hand back

    static void record(const std::string &call) {
        std::lock_guard guard(lock);
        calls.push_back(call);
    }
    static void deliverFrame(NetHandle handle) {
        uint8_t frame[32] = {};
        const uint32_t length = sizeof frame - 4;
        std::memcpy(frame, &length, sizeof length);
        NetResult ok{1, nullptr};
        NetBuffer buffer{sizeof frame, frame};
        CTradeSession::OnNetNotify(handle, NM_RECV, &ok, &buffer, session);
    }
    static int CloseConnection(NetIoInterface *, NetHandle handle) {
        record("close");
        deliverFrame(handle);
        return 1;
    }
    static void StopClient(NetIoInterface *) {
        record("stop");
        deliverFrame(nullptr);
    }
    static void FreeBuffer(NetIoInterface *, void *) { record("free"); }
};
std::mutex RecordingEngine::lock;
std::vector<std::string> RecordingEngine::calls;
CTradeSession *RecordingEngine::session = nullptr;

NetHandle fakeHandle(uintptr_t n) {
    return reinterpret_cast<NetHandle>(n);
}

TEST(SessionCloseOrder, StopsTheClientRoleBeforeEmptyingTheQueueAndTheCounter) {
    NetIoInterface table{};
    table.CloseConnection = &RecordingEngine::CloseConnection;
    table.StopClient = &RecordingEngine::StopClient;
    table.FreeBuffer = &RecordingEngine::FreeBuffer;

    CTradeSession session;
    RecordingEngine::session = &session;
    session.SetPollInterval(5);
    ASSERT_EQ(session.AttachNetEngine(&table), 1);
    session.SetConnection(session::Connection::Main, fakeHandle(0x10));
    session.SetConnection(session::Connection::Trade, fakeHandle(0x20));
    session.SetConnection(session::Connection::Price, fakeHandle(0x30));

    ASSERT_EQ(session.CloseSessionNow(), 1);

    std::vector<std::string> closeCalls;
    for (const std::string &call : RecordingEngine::calls)
        if (call != "free")
            closeCalls.push_back(call);
    EXPECT_EQ(closeCalls, (std::vector<std::string>{"close", "close", "close", "stop"}));
    EXPECT_EQ(session.QueuedFrameCount(), 0u);
    EXPECT_EQ(session.SequenceCounter(), 0u);
    EXPECT_EQ(session.PendingCount(), 0u);
    for (session::Connection c : {session::Connection::Main, session::Connection::Trade, session::Connection::Price})
        EXPECT_EQ(session.GetConnection(c), nullptr);
}

} // namespace
