// The client role's receive: the length framing with its bounds, partial and joined messages.
#include "tests/sorvane/EngineHarness.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace sorvanetest;

namespace {

// The recorder must be declared before the engine, which is built from it and still calls it while
// being destroyed.
struct Connected {
    Recorder recorder;
    Engine engine{recorder};
    RawListener listener;
    NetHandle handle = nullptr;
    RawSocket peer;

    bool open() {
        if (engine->StartClient(engine.get(), nullptr) != 1)
            return false;
        return reconnect();
    }
    // Replaces the handle and the peer. Assigning the peer closes the socket it held before, so a
    // test that still needs the old one must move it out first.
    bool reconnect() {
        NetEndpoint target = endpoint(u"127.0.0.1", listener.port());
        handle = engine->Connect(engine.get(), &target, nullptr);
        peer = listener.accept();
        return handle && peer.fd() >= 0;
    }
    // Picks the NM_RECV events in recorded order, failed receives included, so callers check ok
    // before they trust the bytes.
    std::vector<Event> received() {
        std::vector<Event> out;
        for (const Event &e : recorder.events())
            if (e.code == NM_RECV)
                out.push_back(e);
        return out;
    }
};

} // namespace

TEST(ClientFraming, FiveByteBodySentOneByteAtATimeArrivesAsOneNineByteBuffer) {
    Connected c;
    ASSERT_TRUE(c.open());
    std::vector<uint8_t> message = wireMessage(5, 1);
    for (uint8_t byte : message) {
        ASSERT_TRUE(c.peer.writeAll(&byte, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // separate arrivals
    }
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_RECV) == 1; }));
    std::vector<Event> got = c.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].ok, 1);
    // The user gets the 4-byte length header together with the body: 4 + 5 = 9.
    EXPECT_EQ(got[0].size, 9u);
    EXPECT_EQ(got[0].bytes, message);
    EXPECT_EQ(got[0].errorCode, 0u);
}

TEST(ClientFraming, TwoMessagesInOneWriteArriveAsTwoInOrder) {
    Connected c;
    ASSERT_TRUE(c.open());
    std::vector<uint8_t> first = wireMessage(10, 3);
    std::vector<uint8_t> second = wireMessage(300, 9);
    std::vector<uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    // One write of 14 + 304 = 318 bytes, so the receiver has to cut at the lengths and not at the
    // arrivals.
    ASSERT_TRUE(c.peer.writeAll(both));
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_RECV) == 2; }));
    std::vector<Event> got = c.received();
    EXPECT_EQ(got[0].bytes, first);
    EXPECT_EQ(got[1].bytes, second);
}

TEST(ClientFraming, LengthsOutsideFiveToMaximumAreRefused) {
    struct Row {
        uint32_t length;
    };
    // The edges of the accepted range 5 to 65535: 4 is one too small and 65536 one too large. With
    // 0xffffffff, adding the 4 header bytes in 32 bits would give 3, so the length must be checked
    // before any such sum.
    const Row rows[] = {{4}, {0}, {65536}, {0xffffffffu}};
    for (const Row &row : rows) {
        // A fresh engine and recorder for each row, so the counts below start at zero.
        Connected c;
        ASSERT_TRUE(c.open());
        uint8_t header[4] = {static_cast<uint8_t>(row.length), static_cast<uint8_t>(row.length >> 8),
                             static_cast<uint8_t>(row.length >> 16), static_cast<uint8_t>(row.length >> 24)};
        // Only the header is sent. The refusal must come from the length alone, without waiting
        // for a body or allocating one.
        ASSERT_TRUE(c.peer.writeAll(header, 4));
        ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_RECV) == 1; })) << row.length;
        std::vector<Event> got = c.received();
        EXPECT_EQ(got[0].ok, 0) << row.length;
        EXPECT_EQ(got[0].data, nullptr);
        EXPECT_EQ(got[0].errorCode, static_cast<uint32_t>(EMSGSIZE));
        // The connection stays for the user to close; it then closes once.
        c.engine->CloseConnection(c.engine.get(), c.handle);
        ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_CLOSE) == 1; }));
    }
}

TEST(ClientFraming, LargestLengthUnderTheDefaultMaximumIsAccepted) {
    Connected c;
    ASSERT_TRUE(c.open());
    // The whole buffer is 65539 bytes, so the limit applies to the length field and not to the
    // header plus body.
    std::vector<uint8_t> message = wireMessage(65535, 5);
    ASSERT_TRUE(c.peer.writeAll(message));
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_RECV) == 1; }));
    EXPECT_EQ(c.received()[0].bytes, message);
}

TEST(ClientFraming, NewMaximumAppliesToLaterSocketsOnly) {
    Connected c;
    ASSERT_TRUE(c.open());
    NetHandle early = c.handle;
    // Moved out because reconnect assigns to c.peer, which would otherwise close this socket and
    // end the early connection.
    RawSocket earlyPeer = std::move(c.peer);
    // The maximum is exclusive: 65537 is needed to let a length of 65536 through.
    ASSERT_EQ(c.engine->SetOption(c.engine.get(), NETOPT_MAXMSGLEN, 65537, nullptr), 1);
    ASSERT_TRUE(c.reconnect());

    std::vector<uint8_t> big = wireMessage(65536, 2);
    ASSERT_TRUE(c.peer.writeAll(big));
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_RECV, c.handle) == 1; }));
    // The same bytes go to both connections, so the different results can only come from the limit
    // each one was opened with.
    ASSERT_TRUE(earlyPeer.writeAll(big));
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_RECV, early) == 1; }));
    for (const Event &e : c.received()) {
        if (e.handle == c.handle) {
            EXPECT_EQ(e.ok, 1);
            EXPECT_EQ(e.bytes, big);
        } else {
            EXPECT_EQ(e.ok, 0); // the old socket keeps the old maximum
        }
    }
}

TEST(ClientFraming, ReceivedBufferBelongsToTheUserAndIsFreedWithFreeBuffer) {
    Connected c;
    ASSERT_TRUE(c.open());
    void *kept = nullptr;
    c.recorder.setHook([&](const Event &e, NetBuffer *buffer) {
        if (e.code != NM_RECV || !buffer->data)
            return false;
        kept = buffer->data;
        // Returning true tells the recorder not to free the buffer, so it is still valid after the
        // callback.
        return true;
    });
    ASSERT_TRUE(c.peer.writeAll(wireMessage(20, 4)));
    ASSERT_TRUE(c.recorder.waitFor([&] { return c.recorder.count(NM_RECV) == 1; }));
    // Drops the hook, which refers to a local variable, once the one message it was meant for has
    // been recorded.
    c.recorder.setHook(nullptr);
    ASSERT_NE(kept, nullptr);
    // The low byte of the length 20, so the kept buffer still begins with the header.
    EXPECT_EQ(static_cast<uint8_t *>(kept)[0], 20);
    c.engine->FreeBuffer(c.engine.get(), kept);
}
