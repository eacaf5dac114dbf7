// 64 connections through both roles of one table: random frame sizes, echoes, and closes from
// either side at random while frames are queued. Every frame handed to Send must come back
// exactly once and every connection must close exactly once.
#include "tests/sorvane/EngineHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace sorvanetest;

namespace {

constexpr int kConnections = 64;
constexpr int kRounds = 40;

} // namespace

TEST(Stress, SixtyFourConnectionsWithRandomSizesAndClosesLoseNoFrame) {
    Recorder recorder;
    Engine engine(recorder);
    NetIoInterface *table = engine.get();
    std::mutex clientsLock;
    std::set<NetHandle> clients; // client-side handles, for the hook to tell the sides apart
    std::atomic<uint32_t> serverCloses{0};

    // The server echoes, and now and then closes instead; either side closes what the peer closed
    // or what failed, as a user of the engine must.
    recorder.setHook([&](const Event &e, NetBuffer *buffer) {
        bool isClient = false;
        {
            std::lock_guard<std::mutex> guard(clientsLock);
            isClient = clients.count(e.handle) > 0;
        }
        if (e.code == NM_GRACEFULCLOSE || (e.code == NM_RECV && e.ok == 0) || (e.code == NM_SEND && e.ok == 0)) {
            table->CloseConnection(table, e.handle);
            return false;
        }
        if (e.code != NM_RECV || isClient || !buffer->data)
            return false;
        if ((reinterpret_cast<uintptr_t>(buffer->data) >> 4) % 97 == 0 && serverCloses.fetch_add(1) < 8) {
            table->CloseConnection(table, e.handle);
            return false;
        }
        recorder.sendReceived(e.handle, buffer);
        return true;
    });

    uint16_t port = freePort("127.0.0.1");
    NetEndpoint list[] = {endpoint(u"127.0.0.1", port), NetEndpoint{}};
    ASSERT_EQ(table->StartServer(table, list, nullptr), 1);
    ASSERT_EQ(table->StartClient(table, nullptr), 1);
    NetEndpoint target = endpoint(u"127.0.0.1", port);
    std::vector<NetHandle> handles;
    for (int i = 0; i < kConnections; ++i) {
        NetHandle handle = table->Connect(table, &target, nullptr);
        ASSERT_NE(handle, nullptr);
        std::lock_guard<std::mutex> guard(clientsLock);
        clients.insert(handle);
        handles.push_back(handle);
    }
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == kConnections; }));

    // No connection is made after this point, so a closed handle is never reused and calls on it
    // are refused or ignored.
    std::mt19937 random(12345);
    std::set<NetHandle> closedByUs;
    for (int round = 0; round < kRounds; ++round) {
        for (NetHandle handle : handles) {
            uint32_t body = 5 + random() % (round % 4 == 0 ? 60000 : 2000);
            void *frame = Recorder::makeFrame(body, static_cast<uint8_t>(random()));
            if (!recorder.send(handle, frame))
                std::free(frame); // refused: still ours
        }
        if (round % 5 == 4) {
            NetHandle victim = handles[random() % handles.size()];
            table->CloseConnection(table, victim);
            closedByUs.insert(victim);
        }
    }
    for (NetHandle handle : handles)
        table->CloseConnection(table, handle);

    ASSERT_TRUE(recorder.waitFor([&] { return recorder.count(NM_CLOSE) == 2 * kConnections; },
                                 std::chrono::milliseconds(60000)));
    std::map<NetHandle, int> closes;
    for (const Event &e : recorder.events()) {
        if (e.code == NM_CLOSE)
            ++closes[e.handle];
        if (e.code == NM_RECV && e.ok == 1) {
            uint32_t length = e.bytes[0] | e.bytes[1] << 8 | e.bytes[2] << 16 | static_cast<uint32_t>(e.bytes[3]) << 24;
            EXPECT_EQ(length + 4, e.size);
        }
    }
    EXPECT_EQ(closes.size(), static_cast<size_t>(2 * kConnections));
    for (const auto &[handle, n] : closes)
        EXPECT_EQ(n, 1) << handle;
    EXPECT_EQ(recorder.outstandingFrames(), 0u);
    EXPECT_EQ(recorder.strayReturns(), 0u);
    EXPECT_GT(recorder.countOk(NM_SEND, 1), 0u);
}
