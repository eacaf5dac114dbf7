// The server role: accepting several clients at once, echoing, peer names, listening on the
// endpoint's own host, a start that fails part-way, and CloseServer with clients connected.
#include "tests/sorvane/EngineHarness.h"

#include "Sorvane/EngineObjects.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace sorvanetest;

namespace {

// Echoes every received message back on its connection, without copying it.
void echoEverything(Recorder &recorder) {
    // Returning true tells the recorder that the buffer was taken, so it must not free it; on
    // false the recorder copies and frees it as usual. The echoed buffer goes through the ledger
    // and is freed when the engine hands it back.
    recorder.setHook([&recorder](const Event &e, NetBuffer *buffer) {
        if (e.code != NM_RECV || !buffer || !buffer->data)
            return false;
        recorder.sendReceived(e.handle, buffer);
        return true;
    });
}

std::vector<NetHandle> acceptedHandles(const Recorder &recorder) {
    std::vector<NetHandle> out;
    // events() returns a copy, so the loop needs no lock while other threads go on recording.
    // Handles come out in the order their accepts were recorded, which need not be the order the
    // clients connected in.
    for (const Event &e : recorder.events())
        if (e.code == NM_ACCEPT && e.ok == 1)
            out.push_back(e.handle);
    return out;
}

} // namespace

TEST(ServerRole, SevenClientsAtOnceAreAcceptedAndEchoed) {
    Recorder recorder;
    Engine engine(recorder);
    // Set before the server starts, so no message can arrive without being echoed.
    echoEverything(recorder);
    uint16_t port = freePort("127.0.0.1");
    NetEndpoint list[] = {endpoint(u"127.0.0.1", port), NetEndpoint{}};
    ASSERT_EQ(engine->StartServer(engine.get(), list, nullptr), 1);

    std::vector<RawSocket> clients;
    for (int i = 0; i < 7; ++i)
        clients.push_back(RawSocket::connectTo("127.0.0.1", port));
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == 7; }));

    // A fixed seed gives the same lengths and fills on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        for (RawSocket &client : clients) {
            // Gives 5 to 5004: a remainder of 4999 makes a body of 5004 bytes, and 5008 on the
            // wire with the length word.
            uint32_t length = 5 + random() % 5000;
            std::vector<uint8_t> message = wireMessage(length, static_cast<uint8_t>(random()));
            ASSERT_TRUE(client.writeAll(message));
            std::vector<uint8_t> echoed(message.size());
            // The whole echo is read before the next message goes out, so one message is under way
            // at a time while all seven connections stay open.
            ASSERT_TRUE(client.readExact(echoed.data(), echoed.size()));
            EXPECT_EQ(echoed, message);
        }
    }
    for (NetHandle handle : acceptedHandles(recorder))
        EXPECT_EQ(std::u16string(engine->GetPeerName(engine.get(), handle, nullptr)), u"127.0.0.1");
    // A client can have read its echo before the engine has reported the frame back, so the ledger
    // is given time to empty.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.outstandingFrames() == 0; }));
    EXPECT_EQ(recorder.strayReturns(), 0u);
}

TEST(ServerRole, CloseServerWithClientsConnectedClosesEachOnceAndEndsEveryThread) {
    size_t threadsBefore = threadCount();
    Recorder recorder;
    Engine engine(recorder);
    uint16_t port = freePort("127.0.0.1");
    NetEndpoint list[] = {endpoint(u"127.0.0.1", port), NetEndpoint{}};
    ASSERT_EQ(engine->StartServer(engine.get(), list, nullptr), 1);
    EXPECT_EQ(threadCount(), threadsBefore + 5); // four workers and the accept thread

    std::vector<RawSocket> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(RawSocket::connectTo("127.0.0.1", port));
    // Closing before all three accepts are recorded could leave a client out of the handles
    // compared below.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == 3; }));
    std::vector<NetHandle> handles = acceptedHandles(recorder);
    // Frames the clients never read stay queued until the close.
    ASSERT_EQ(recorder.send(handles[0], Recorder::makeFrame(16u * 1024 * 1024, 1)), 1);
    // Waits behind the 16 MiB frame, which is far more than the socket buffers take from a client
    // that reads nothing. Both frames are therefore still the engine's at the close and come back
    // as NM_FREE, which makes the count of 2 below.
    ASSERT_EQ(recorder.send(handles[0], Recorder::makeFrame(40, 2)), 1);

    engine->CloseServer(engine.get());
    // Nothing waits here or for the events below: CloseServer has to return with its threads ended
    // and its notifications delivered.
    EXPECT_EQ(threadCount(), threadsBefore);
    // A multiset keeps duplicates, so a handle closed twice makes the sets differ, where a plain
    // set would hide it.
    std::multiset<NetHandle> closed;
    for (const Event &e : recorder.events())
        if (e.code == NM_CLOSE)
            closed.insert(e.handle);
    EXPECT_EQ(closed, std::multiset<NetHandle>(handles.begin(), handles.end()));
    EXPECT_EQ(recorder.count(NM_FREE), 2u);
    EXPECT_EQ(recorder.outstandingFrames(), 0u);
    for (RawSocket &client : clients)
        EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(RawSocket::connectTo("127.0.0.1", port).fd(), -1); // no longer listening
}

TEST(ServerRole, ListensOnTheEndpointsOwnHostSoServersCanSharePort) {
    Recorder recorder;
    // Both tables share one recorder, so the accept count of 2 at the end is one for each server.
    Engine first(recorder);
    Engine second(recorder);
    uint16_t port = freePort("127.0.0.2");
    NetEndpoint one[] = {endpoint(u"127.0.0.2", port), NetEndpoint{}};
    NetEndpoint two[] = {endpoint(u"127.0.0.3", port), NetEndpoint{}};
    ASSERT_EQ(first->StartServer(first.get(), one, nullptr), 1);
    ASSERT_EQ(second->StartServer(second.get(), two, nullptr), 1);
    // A refused connection leaves fd at -1. Had either server bound every address, this connect
    // would succeed.
    EXPECT_EQ(RawSocket::connectTo("127.0.0.1", port).fd(), -1); // not every address
    RawSocket a = RawSocket::connectTo("127.0.0.2", port);
    RawSocket b = RawSocket::connectTo("127.0.0.3", port);
    EXPECT_GE(a.fd(), 0);
    EXPECT_GE(b.fd(), 0);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == 2; }));
}

TEST(ServerRole, WildcardHostListensOnEveryAddress) {
    struct Row {
        const char16_t *host;
    };
    for (const Row &row : {Row{u""}, Row{u"0.0.0.0"}}) {
        // A new recorder and engine for each row start the accept count from zero, and the first
        // listener is gone before the next row begins.
        Recorder recorder;
        Engine engine(recorder);
        uint16_t port = freePort("0.0.0.0");
        NetEndpoint list[] = {endpoint(row.host, port), NetEndpoint{}};
        ASSERT_EQ(engine->StartServer(engine.get(), list, nullptr), 1);
        RawSocket a = RawSocket::connectTo("127.0.0.1", port);
        RawSocket b = RawSocket::connectTo("127.0.0.4", port);
        EXPECT_GE(a.fd(), 0);
        EXPECT_GE(b.fd(), 0);
        ASSERT_TRUE(recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == 2; }));
    }
}

TEST(ServerRole, StartFailingPartWayStopsOnlyWhatStartedAndCanStartAgain) {
    size_t threadsBefore = threadCount();
    Recorder recorder;
    Engine engine(recorder);
    // Holds its port for the whole test, so the second endpoint can't be bound.
    RawListener taken("127.0.0.1");
    uint16_t port = freePort("127.0.0.1");
    // The endpoint that works comes first, so when the second fails there is already a listener
    // and a set of threads to undo.
    NetEndpoint list[] = {endpoint(u"127.0.0.1", port), endpoint(u"127.0.0.1", taken.port()), NetEndpoint{}};
    NetErrorRecord error;
    EXPECT_EQ(engine->StartServer(engine.get(), list, &error.info), 0);
    EXPECT_EQ(error.info.code, static_cast<uint32_t>(EADDRINUSE));
    EXPECT_EQ(threadCount(), threadsBefore);
    // The first endpoint's listener must be gone too, not just the one that failed.
    EXPECT_EQ(RawSocket::connectTo("127.0.0.1", port).fd(), -1);
    engine->CloseServer(engine.get()); // nothing left to stop

    NetEndpoint good[] = {endpoint(u"127.0.0.1", port), NetEndpoint{}};
    // Uses the same port as the failed attempt, which works only if that attempt let go of it.
    ASSERT_EQ(engine->StartServer(engine.get(), good, nullptr), 1);
    RawSocket client = RawSocket::connectTo("127.0.0.1", port);
    EXPECT_GE(client.fd(), 0);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == 1; }));
}

TEST(ServerRole, MoreEndpointsThanTheHandleTableHoldsAreRefused) {
    Recorder recorder;
    Engine engine(recorder);
    // Fourteen entries before the terminator is over the limit. They all name one port, but the
    // expected code is the argument error and not a bind error such as EADDRINUSE, so the count
    // has to be what gets refused.
    std::vector<NetEndpoint> list(14, endpoint(u"127.0.0.1", 1));
    list.push_back(NetEndpoint{});
    NetErrorRecord error;
    EXPECT_EQ(engine->StartServer(engine.get(), list.data(), &error.info), 0);
    EXPECT_EQ(error.info.code, NET_ERROR_INVALID_PARAMETER);
}

TEST(ServerRole, EmptyEndpointListStartsTheThreadsAndListensOnNothing) {
    size_t threadsBefore = threadCount();
    Recorder recorder;
    Engine engine(recorder);
    NetEndpoint list[] = {NetEndpoint{}};
    ASSERT_EQ(engine->StartServer(engine.get(), list, nullptr), 1);
    EXPECT_EQ(threadCount(), threadsBefore + 5);
    NetErrorRecord error;
    // Refused while the role runs. The thread count after the single CloseServer shows that this
    // second start left no threads of its own.
    EXPECT_EQ(engine->StartServer(engine.get(), list, &error.info), 0); // already running
    engine->CloseServer(engine.get());
    EXPECT_EQ(threadCount(), threadsBefore);
}

TEST(ServerRole, ClientRoleAndServerRoleTalkThroughOneTable) {
    Recorder recorder;
    Engine engine(recorder);
    uint16_t port = freePort("127.0.0.1");
    NetEndpoint list[] = {endpoint(u"127.0.0.1", port), NetEndpoint{}};
    ASSERT_EQ(engine->StartServer(engine.get(), list, nullptr), 1);
    ASSERT_EQ(engine->StartClient(engine.get(), nullptr), 1);
    NetEndpoint target = endpoint(u"127.0.0.1", port);
    NetHandle client = engine->Connect(engine.get(), &target, nullptr);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == 1; }));
    // Read after the wait above, since the list is empty until the accept has been recorded.
    NetHandle server = acceptedHandles(recorder)[0];
    // Only the server side echoes.
    recorder.setHook([&recorder, server](const Event &e, NetBuffer *buffer) {
        // Without the handle check the client would echo the echo, and the frame would go back and
        // forth without end. The server handle is captured by value because the hook runs later,
        // on the engine's threads.
        if (e.code != NM_RECV || !buffer || !buffer->data || e.handle != server)
            return false;
        recorder.sendReceived(e.handle, buffer);
        return true;
    });
    ASSERT_EQ(recorder.send(client, Recorder::makeFrame(1000, 9)), 1);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.count(NM_RECV, client) == 1; }));
    // The client's close reaches the server side as NM_GRACEFULCLOSE, and the server handle then
    // gets a CloseConnection of its own. One NM_CLOSE for each side makes the two awaited at the
    // end.
    engine->CloseConnection(engine.get(), client);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.count(NM_GRACEFULCLOSE, server) == 1; }));
    engine->CloseConnection(engine.get(), server);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.count(NM_CLOSE) == 2; }));
    EXPECT_EQ(recorder.outstandingFrames(), 0u);
}
