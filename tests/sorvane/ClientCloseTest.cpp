// The client role's close: graceful close by the peer, frames handed back at a close, a double
// CloseConnection, StopClient with open connections, and the failures of Connect.
#include "tests/sorvane/EngineHarness.h"

#include "Sorvane/EngineObjects.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace sorvanetest;

namespace {

// The member order matters. The engine is built with the recorder as its callback context, and
// members are destroyed in reverse, so the engine stops while the recorder can still take the last
// notifications.
struct Client {
    Recorder recorder;
    Engine engine{recorder};
    RawListener listener;

    bool start() { return engine->StartClient(engine.get(), nullptr) == 1; }
    // Connect blocks, yet accept can follow it on the same thread, because the kernel finishes the
    // handshake from the listen queue. The handle is not checked here, so each test asserts it
    // before use.
    NetHandle connect(RawSocket &peer) {
        NetEndpoint target = endpoint(u"127.0.0.1", listener.port());
        NetHandle handle = engine->Connect(engine.get(), &target, nullptr);
        peer = listener.accept();
        return handle;
    }
    // Lists the codes seen for one connection in the order they were recorded. NM_FREE arrives
    // with a null handle, so for a non-null handle every NM_FREE is included, even one that
    // belongs to another connection.
    std::vector<NetNotifyCode> codesFor(NetHandle handle) {
        std::vector<NetNotifyCode> codes;
        for (const Event &e : recorder.events())
            if (e.handle == handle || (e.code == NM_FREE && handle))
                codes.push_back(e.code);
        return codes;
    }
};

// Big enough that the peer, which reads nothing, cannot take it whole.
constexpr uint32_t kStuckFrameBody = 16u * 1024 * 1024;

} // namespace

TEST(ClientClose, PeerCloseGivesGracefulCloseThenOneCloseAfterCloseConnection) {
    Client c;
    ASSERT_TRUE(c.start());
    RawSocket peer;
    NetHandle handle = c.connect(peer);
    ASSERT_NE(handle, nullptr);
    peer.close();
    // Waiting for this notification first makes sure the engine has seen the peer's close before
    // the test asks for its own.
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_GRACEFULCLOSE, handle) == 1; }));
    EXPECT_EQ(c.recorder.count(NM_CLOSE), 0u); // the socket stays until the user closes it
    c.engine->CloseConnection(c.engine.get(), handle);
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_CLOSE, handle) == 1; }));
    // The exact list checks the order, and also that a blocking Connect adds no NM_CONNECT for its
    // handle.
    EXPECT_EQ(c.codesFor(handle), (std::vector<NetNotifyCode>{NM_GRACEFULCLOSE, NM_CLOSE}));
    EXPECT_EQ(c.recorder.count(NM_RECV), 0u);
}

TEST(ClientClose, DoubleCloseConnectionAfterGracefulCloseDisposesOnce) {
    Client c;
    ASSERT_TRUE(c.start());
    RawSocket peer;
    NetHandle handle = c.connect(peer);
    ASSERT_NE(handle, nullptr);
    peer.close();
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_GRACEFULCLOSE, handle) == 1; }));
    EXPECT_EQ(c.engine->CloseConnection(c.engine.get(), handle), 1);
    // A repeated request is not an error: it returns 1 like the first, whether or not the first
    // has been served yet.
    EXPECT_EQ(c.engine->CloseConnection(c.engine.get(), handle), 1);
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_CLOSE, handle) == 1; }));
    // A new connection may reuse the object; the second request must not reach it.
    RawSocket peer2;
    NetHandle second = c.connect(peer2);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(peer2.writeAll(wireMessage(8, 1)));
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_RECV, second) == 1; }));
    // Counted without a handle, so this covers both connections: a late second request that closed
    // the new one would make it 2.
    EXPECT_EQ(c.recorder.count(NM_CLOSE), 1u);
}

TEST(ClientClose, DoubleCloseConnectionInsideTheCallbackPostsOneClose) {
    Client c;
    ASSERT_TRUE(c.start());
    // On the client thread the first request cannot have been served before the second.
    c.recorder.setHook([&](const Event &e, NetBuffer *) {
        if (e.code == NM_GRACEFULCLOSE) {
            // The recorder runs the hook without holding its locks, so calling back into the
            // engine from here cannot deadlock on them.
            c.engine->CloseConnection(c.engine.get(), e.handle);
            c.engine->CloseConnection(c.engine.get(), e.handle);
        }
        return false;
    });
    RawSocket peer;
    NetHandle handle = c.connect(peer);
    ASSERT_NE(handle, nullptr);
    peer.close();
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_CLOSE, handle) == 1; }));
    // Another connection, likely on the same object, is left alone.
    RawSocket peer2;
    NetHandle second = c.connect(peer2);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(peer2.writeAll(wireMessage(6, 2)));
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_RECV, second) == 1; }));
    EXPECT_EQ(c.recorder.count(NM_CLOSE), 1u);
}

// The peer reads nothing, so the first frame cannot be written whole and the two behind it wait in
// the queue. Closing must then hand back the partly sent frame as well as the untouched ones.
TEST(ClientClose, ThreeQueuedFramesAndACloseComeBackAsThreeFreesThenClose) {
    Client c;
    ASSERT_TRUE(c.start());
    RawSocket peer;
    NetHandle handle = c.connect(peer);
    ASSERT_NE(handle, nullptr);
    void *frames[3] = {Recorder::makeFrame(kStuckFrameBody, 1), Recorder::makeFrame(100, 2),
                       Recorder::makeFrame(200, 3)};
    for (void *frame : frames)
        ASSERT_EQ(c.recorder.send(handle, frame), 1);
    c.engine->CloseConnection(c.engine.get(), handle);
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_CLOSE, handle) == 1; }));
    std::vector<Event> events = c.recorder.events();
    std::vector<void *> freed;
    for (const Event &e : events) {
        // No frame was sent in full, so none may be reported through NM_SEND, not even as a
        // failure.
        EXPECT_NE(e.code, NM_SEND);
        if (e.code == NM_FREE) {
            EXPECT_EQ(e.handle, nullptr);
            freed.push_back(e.data);
        }
    }
    // Frames come back in the order they were queued. The recorder has already freed them, so only
    // the addresses may be compared, never the contents.
    EXPECT_EQ(freed, (std::vector<void *>{frames[0], frames[1], frames[2]}));
    EXPECT_EQ(events.back().code, NM_CLOSE);
    // An empty ledger means each frame came back, and zero strays means none came back twice.
    EXPECT_EQ(c.recorder.outstandingFrames(), 0u);
    EXPECT_EQ(c.recorder.strayReturns(), 0u);
}

TEST(ClientClose, SendAfterCloseIsRefusedAndTheFrameStaysTheCallers) {
    Client c;
    ASSERT_TRUE(c.start());
    RawSocket peer;
    NetHandle handle = c.connect(peer);
    ASSERT_NE(handle, nullptr);
    c.recorder.setHook([&](const Event &e, NetBuffer *) {
        if (e.code == NM_CLOSE) {
            // A complete small message: length 5 in the first byte, then 4 header bytes + 5 body
            // bytes = 9. It lives on the stack, so it goes straight to Send and not through the
            // recorder, whose ledger is for heap frames it will free.
            uint8_t frame[9] = {5};
            NetErrorRecord error;
            // Inside NM_CLOSE the handle is still valid; the connection is disposed.
            EXPECT_EQ(c.engine->Send(c.engine.get(), e.handle, frame, 9, &error.info), 0);
            // The refusal carries no system error code, but the record is still filled in, which
            // the line number shows.
            EXPECT_EQ(error.info.code, 0u);
            EXPECT_NE(error.info.line, 0u);
        }
        return false;
    });
    c.engine->CloseConnection(c.engine.get(), handle);
    // The recorder stores an event only after its hook has returned, so once this wait succeeds
    // the expectations inside the hook have run.
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_CLOSE, handle) == 1; }));
    EXPECT_EQ(c.recorder.count(NM_FREE), 0u);
}

TEST(ClientClose, FramesAreSentInOrderAndComeBackWithNmSend) {
    Client c;
    ASSERT_TRUE(c.start());
    RawSocket peer;
    NetHandle handle = c.connect(peer);
    ASSERT_NE(handle, nullptr);
    std::vector<std::vector<uint8_t>> expected;
    for (uint32_t i = 0; i < 20; ++i) {
        // Bodies grow from 5, the smallest length the framing accepts, to 19005 for i = 19, so
        // small and larger writes are mixed.
        uint32_t body = 5 + i * 1000;
        expected.push_back(wireMessage(body, static_cast<uint8_t>(i)));
        ASSERT_EQ(c.recorder.send(handle, Recorder::makeFrame(body, static_cast<uint8_t>(i))), 1);
    }
    // Reads back on the same connection byte for byte, so a reordered, lost or interleaved frame
    // shows up as a mismatch at the first wrong message.
    for (const auto &message : expected) {
        std::vector<uint8_t> got(message.size());
        ASSERT_TRUE(peer.readExact(got.data(), got.size()));
        EXPECT_EQ(got, message);
    }
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.countOk(NM_SEND, 1) == 20; }));
    EXPECT_EQ(c.recorder.outstandingFrames(), 0u);
}

TEST(ClientClose, StopClientDisposesOpenConnectionsOnTheStoppingThreadAndEndsTheThread) {
    // Taken before the engine exists, so it is the number the process must return to after
    // StopClient.
    size_t threadsBefore = threadCount();
    Client c;
    ASSERT_TRUE(c.start());
    RawSocket peer1, peer2;
    NetHandle first = c.connect(peer1);
    NetHandle second = c.connect(peer2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first frame sticks because peer1 does not read, and the small one queues behind it. Both
    // are still with the engine when the client stops.
    ASSERT_EQ(c.recorder.send(first, Recorder::makeFrame(kStuckFrameBody, 1)), 1);
    ASSERT_EQ(c.recorder.send(first, Recorder::makeFrame(10, 2)), 1);
    // Two open connections still add only one thread: the client thread serves them together.
    EXPECT_EQ(threadCount(), threadsBefore + 1);

    c.engine->StopClient(c.engine.get());
    // Read without waiting, so the client thread must be gone by the time StopClient returns.
    EXPECT_EQ(threadCount(), threadsBefore);
    EXPECT_EQ(c.engine->clientContext->listHead, nullptr);
    std::thread::id self = std::this_thread::get_id();
    size_t frees = 0;
    std::vector<NetHandle> closed;
    for (const Event &e : c.recorder.events()) {
        if (e.code == NM_FREE || e.code == NM_CLOSE) {
            // The frees and closes must run inside the StopClient call, on the caller's thread. A
            // user whose callback takes a lock must therefore not hold that lock while stopping.
            EXPECT_EQ(e.thread, self);
        }
        // The comparison adds 1 for a match and 0 otherwise.
        frees += e.code == NM_FREE;
        if (e.code == NM_CLOSE)
            closed.push_back(e.handle);
    }
    EXPECT_EQ(frees, 2u);
    EXPECT_EQ(closed, (std::vector<NetHandle>{first, second})); // in list order
    EXPECT_EQ(c.recorder.outstandingFrames(), 0u);
    // Part of the big frame may already be in the socket, so the peer has to drain it before it
    // sees the end of the connection.
    EXPECT_TRUE(peer1.waitClosed());
}

TEST(ClientClose, StartClientAgainAfterStopServesNewConnections) {
    Client c;
    ASSERT_TRUE(c.start());
    NetErrorRecord error;
    // A second start is refused and must leave the running client alone, as the StopClient after
    // it still has to work.
    EXPECT_EQ(c.engine->StartClient(c.engine.get(), &error.info), 0); // already running
    EXPECT_EQ(error.info.code, NET_ERROR_INVALID_PARAMETER);
    c.engine->StopClient(c.engine.get());
    ASSERT_TRUE(c.start());
    RawSocket peer;
    NetHandle handle = c.connect(peer);
    ASSERT_NE(handle, nullptr);
    // Receiving a message proves that the restarted client thread really serves sockets, not just
    // that Connect succeeds.
    ASSERT_TRUE(peer.writeAll(wireMessage(7, 7)));
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_RECV, handle) == 1; }));
}

TEST(ClientConnect, UnresolvableNameFailsWithTheResolversErrorAndLeavesNoConnection) {
    Client c;
    ASSERT_TRUE(c.start());
    // The .invalid domain is reserved and never resolves, so the failure does not depend on the
    // network the test runs in.
    NetEndpoint target = endpoint(u"no-such-host.invalid", 80);
    NetErrorRecord error;
    EXPECT_EQ(c.engine->Connect(c.engine.get(), &target, &error.info), nullptr);
    EXPECT_NE(error.info.code, 0u);
    EXPECT_NE(error.info.text[0], 0);
    // The failed attempt must not leave a half-built connection in the client's list.
    EXPECT_EQ(c.engine->clientContext->listHead, nullptr);
}

TEST(ClientConnect, RefusedConnectFailsWithItsErrno) {
    Client c;
    ASSERT_TRUE(c.start());
    // The port was bound a moment ago and released, so nothing listens there and loopback refuses
    // at once.
    NetEndpoint target = endpoint(u"127.0.0.1", freePort("127.0.0.1"));
    NetErrorRecord error;
    EXPECT_EQ(c.engine->Connect(c.engine.get(), &target, &error.info), nullptr);
    EXPECT_EQ(error.info.code, static_cast<uint32_t>(ECONNREFUSED));
    EXPECT_EQ(c.engine->clientContext->listHead, nullptr);
}

TEST(ClientConnect, BlockingConnectGivesUpAfterTheSendTimeout) {
    Client c;
    ASSERT_TRUE(c.start());
    // A listener that takes nothing more: its queue is full, so further handshakes go unanswered.
    RawListener full("127.0.0.1", 0);
    std::vector<RawSocket> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so the connects that get no answer return at once and do not hang the test
        // itself.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(full.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        // The vector keeps the sockets open. Closing them early could stop the queue from staying
        // full.
        fillers.emplace_back(fd);
    }
    ASSERT_EQ(c.engine->SetOption(c.engine.get(), NETOPT_SENDTIMEOUT, 1, nullptr), 1); // the shortest
    NetEndpoint target = endpoint(u"127.0.0.1", full.port());
    NetErrorRecord error;
    EXPECT_EQ(c.engine->Connect(c.engine.get(), &target, &error.info), nullptr);
    // The engine must give up by its own limit and report ETIMEDOUT, not wait for the much longer
    // limit of the kernel.
    EXPECT_EQ(error.info.code, static_cast<uint32_t>(ETIMEDOUT));
    EXPECT_EQ(c.engine->clientContext->listHead, nullptr);
}

TEST(ClientConnect, AsyncConnectReportsNmConnectThenServesTheConnection) {
    Client c;
    ASSERT_TRUE(c.start());
    NetEndpoint target = endpoint(u"127.0.0.1", c.listener.port());
    ASSERT_EQ(c.engine->ConnectAsync(c.engine.get(), &target, nullptr), 1);
    RawSocket peer = c.listener.accept();
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.countOk(NM_CONNECT, 1) == 1; }));
    // ConnectAsync returns only success or failure, so the handle is first learned from the
    // notification. NM_CONNECT is the first event because nothing else has happened yet.
    NetHandle handle = c.recorder.events()[0].handle;
    EXPECT_EQ(std::u16string(c.engine->GetPeerName(c.engine.get(), handle, nullptr)), u"127.0.0.1");
    ASSERT_TRUE(peer.writeAll(wireMessage(9, 1)));
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_RECV, handle) == 1; }));
    ASSERT_EQ(c.recorder.send(handle, Recorder::makeFrame(12, 4)), 1);
    // 4 header bytes and a 12-byte body make the 16 expected here.
    std::vector<uint8_t> got(16);
    ASSERT_TRUE(peer.readExact(got.data(), got.size()));
    EXPECT_EQ(got, wireMessage(12, 4));
}

TEST(ClientConnect, AsyncConnectRefusedReportsNmConnectFailureAndClosesOnRequest) {
    Client c;
    ASSERT_TRUE(c.start());
    NetEndpoint target = endpoint(u"127.0.0.1", freePort("127.0.0.1"));
    ASSERT_EQ(c.engine->ConnectAsync(c.engine.get(), &target, nullptr), 1);
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.countOk(NM_CONNECT, 0) == 1; }));
    // A failed asynchronous connect still hands out a handle, and the user has to close it like
    // any other to get its NM_CLOSE.
    Event failed = c.recorder.events()[0];
    EXPECT_EQ(failed.errorCode, static_cast<uint32_t>(ECONNREFUSED));
    c.engine->CloseConnection(c.engine.get(), failed.handle);
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_CLOSE, failed.handle) == 1; }));
}

TEST(ClientConnect, UserDataStartsAtZeroAndPeerNameIsTheHostText) {
    Client c;
    ASSERT_TRUE(c.start());
    RawSocket peer;
    NetHandle handle = c.connect(peer);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(c.engine->GetUserData(c.engine.get(), handle), 0u);
    c.engine->SetUserData(c.engine.get(), handle, 0xdeadbeef);
    EXPECT_EQ(c.engine->GetUserData(c.engine.get(), handle), 0xdeadbeefu);
    // The name is the host text given to Connect, without the port.
    EXPECT_EQ(std::u16string(c.engine->GetPeerName(c.engine.get(), handle, nullptr)), u"127.0.0.1");
}

TEST(ClientClose, ResetByThePeerFailsTheReceiveAndThenTheSend) {
    Client c;
    ASSERT_TRUE(c.start());
    RawSocket peer;
    NetHandle handle = c.connect(peer);
    ASSERT_NE(handle, nullptr);
    // Linger switched on with a time of zero makes close send a reset in place of the normal end
    // of stream.
    linger reset{1, 0};
    ::setsockopt(peer.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    peer.close(); // a reset, not a close
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.countOk(NM_RECV, 0) == 1; }));
    EXPECT_EQ(c.recorder.events()[0].errorCode, static_cast<uint32_t>(ECONNRESET));
    EXPECT_EQ(c.recorder.count(NM_GRACEFULCLOSE), 0u);

    void *frame = Recorder::makeFrame(50, 5);
    // Send only queues the frame, so it still returns 1. The failure arrives later as an NM_SEND
    // with ok 0.
    ASSERT_EQ(c.recorder.send(handle, frame), 1); // the socket is still open until the user closes it
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.countOk(NM_SEND, 0) == 1; }));
    for (const Event &e : c.recorder.events())
        if (e.code == NM_SEND) {
            EXPECT_EQ(e.handle, handle);
            // The failed frame is handed back by address, so its owner can release it. The
            // recorder has freed it by now, so it must not be read.
            EXPECT_EQ(e.data, frame);
            EXPECT_NE(e.errorCode, 0u);
        }
    // Neither failure closes the connection by itself: NM_CLOSE comes only after this request.
    c.engine->CloseConnection(c.engine.get(), handle);
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_CLOSE, handle) == 1; }));
    EXPECT_EQ(c.recorder.outstandingFrames(), 0u);
}
