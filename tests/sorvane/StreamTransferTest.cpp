// How the engine moves a byte stream: messages cut out of whatever each read brought (split
// anywhere, many in one read), frames gathered into one write and reported once each, the
// largest message a raised maximum allows, and the deadlines of a transfer that stalls.
#include "tests/sorvane/EngineHarness.h"

#include "Sorvane/EngineObjects.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

using namespace sorvanetest;

namespace {

// Drives a live engine over loopback TCP against a plain socket that the test works by hand, then
// compares the events the recorder logged with the bytes that crossed the wire. A test builds a
// Link, sets options or time-outs, and only then calls open(), which yields the engine's handle
// and the peer socket for either role. From there the test writes or withholds bytes on the peer,
// waits until the recorder has counted the expected events, and only afterwards indexes into them.
// Messages on the wire are a four-byte length word followed by that many body bytes, so a length
// of 5 means 9 bytes sent.
constexpr uint32_t k16MiB = 16u * 1024 * 1024;

// An engine connection of either role and the plain socket on its other side.
struct Link {
    // Declared before the engine, which is built from it: members are destroyed in reverse order,
    // so the recorder outlives the engine that reports to it.
    Recorder recorder;
    Engine engine{recorder};
    RawListener listener;
    NetHandle handle = nullptr;
    RawSocket peer;

    // Time-outs in ms for the connections made after this call (0: none).
    void setTimeouts(uint32_t receiveMs, uint32_t sendMs) {
        // Both roles get the values, so the caller need not say which one open() will use. The
        // casts give the braced list a single element type to loop over.
        for (RoleContext *context :
             {static_cast<RoleContext *>(engine->clientContext), static_cast<RoleContext *>(engine->serverContext)}) {
            context->recvTimeoutMs.store(receiveMs);
            context->sendTimeoutMs.store(sendMs);
        }
    }

    // Returns true only when both ends exist. As client the engine dials the test's listener and
    // Connect gives the handle at once; as server the engine listens and the test's socket dials
    // in, so the handle has to be taken from an event.
    bool open(uint32_t role) {
        if (role == kRoleClient) {
            if (engine->StartClient(engine.get(), nullptr) != 1)
                return false;
            NetEndpoint target = endpoint(u"127.0.0.1", listener.port());
            handle = engine->Connect(engine.get(), &target, nullptr);
            peer = listener.accept();
            return handle && peer.fd() >= 0;
        }
        uint16_t port = freePort("127.0.0.1");
        // StartServer is given no count, so a default NetEndpoint closes the list.
        NetEndpoint list[] = {endpoint(u"127.0.0.1", port), NetEndpoint{}};
        if (engine->StartServer(engine.get(), list, nullptr) != 1)
            return false;
        peer = RawSocket::connectTo("127.0.0.1", port);
        // The accepted connection's handle is known only from its NM_ACCEPT event, so the search
        // below must not start before that event is recorded.
        if (!recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == 1; }))
            return false;
        for (const Event &e : recorder.events())
            if (e.code == NM_ACCEPT)
                handle = e.handle;
        return handle && peer.fd() >= 0;
    }

    // Keeps the recorded order, which lets the tests compare the nth event with the nth message.
    std::vector<Event> eventsOf(NetNotifyCode code) {
        std::vector<Event> out;
        for (const Event &e : recorder.events())
            if (e.code == code)
                out.push_back(e);
        return out;
    }
};

std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>> &messages) {
    std::vector<uint8_t> out;
    for (const auto &m : messages)
        out.insert(out.end(), m.begin(), m.end());
    return out;
}

// Writes the stream in pieces ending at the given offsets, pausing between them so that the
// engine sees each piece in a read of its own (the delivery must be the same either way).
bool writeInPieces(RawSocket &peer, const std::vector<uint8_t> &stream, const std::vector<size_t> &cuts) {
    // Start of the part not yet written. The cuts must ascend and stay within the stream, or the
    // unsigned cut - from would wrap. For the 70,317-byte stream, cuts {10, 314} give writes of
    // 10, 304 and 70,003 bytes.
    size_t from = 0;
    for (size_t cut : cuts) {
        if (!peer.writeAll(stream.data() + from, cut - from))
            return false;
        from = cut;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Sends what lies after the last cut; with no cuts at all this is the whole stream in one
    // write.
    return peer.writeAll(stream.data() + from, stream.size() - from);
}

} // namespace

TEST(StreamReceive, MessagesSplitAnywhereArriveWholeAndInOrder) {
    // Three messages: 9 bytes (0..8), 304 bytes (9..312), 70,004 bytes (313..70316).
    struct Row {
        const char *what;
        std::vector<size_t> cuts;
    };
    const Row rows[] = {
        {"inside the first length word", {2}},
        {"after each byte of the first length word", {1, 2, 3}},
        {"between the length word and its body", {4}},
        {"inside the second length word", {11}},
        {"on both message boundaries", {9, 313}},
        {"one byte after a boundary", {10, 314}},
        {"inside the third length word and its body", {315, 40000, 70000}},
        {"every 1,000 bytes", {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}},
        {"in one write", {}},
    };
    const std::vector<std::vector<uint8_t>> messages = {wireMessage(5, 1), wireMessage(300, 2), wireMessage(70000, 3)};
    const std::vector<uint8_t> stream = joined(messages);
    for (uint32_t role : {kRoleClient, kRoleServer}) {
        for (const Row &row : rows) {
            // A new Link for each row starts the event counts at zero, so the wait below cannot be
            // satisfied by messages of an earlier row.
            Link link;
            // The third message has a length of 70,000, and a length must be below the maximum to
            // be taken. The option is set before the connection is opened.
            ASSERT_EQ(link.engine->SetOption(link.engine.get(), NETOPT_MAXMSGLEN, 100000, nullptr), 1);
            ASSERT_TRUE(link.open(role));
            ASSERT_TRUE(writeInPieces(link.peer, stream, row.cuts)) << row.what;
            ASSERT_TRUE(link.recorder.waitFor([&] { return link.recorder.count(NM_RECV) == messages.size(); }))
                << row.what;
            std::vector<Event> got = link.eventsOf(NM_RECV);
            for (size_t i = 0; i < messages.size(); ++i) {
                EXPECT_EQ(got[i].ok, 1) << row.what;
                EXPECT_EQ(got[i].size, messages[i].size()) << row.what;
                EXPECT_TRUE(got[i].bytes == messages[i]) << row.what << ", message " << i;
            }
        }
    }
}

// Bodies run from 5 to 64 bytes, so the 5,000 messages come to 192,100 bytes, length words
// included. Message boundaries therefore fall at many different places in whatever chunks the
// engine reads.
TEST(StreamReceive, ThousandsOfMessagesInOneWriteArriveOneBufferEachInOrder) {
    Link link;
    ASSERT_TRUE(link.open(kRoleClient));
    std::vector<std::vector<uint8_t>> messages;
    for (uint32_t i = 0; i < 5000; ++i)
        messages.push_back(wireMessage(5 + i % 60, static_cast<uint8_t>(i)));
    ASSERT_TRUE(link.peer.writeAll(joined(messages)));
    ASSERT_TRUE(link.recorder.waitFor([&] { return link.recorder.count(NM_RECV) == messages.size(); }));
    std::vector<Event> got = link.eventsOf(NM_RECV);
    // Asserts rather than expects: one lost or merged message would shift those after it, and the
    // first mismatch is the one that tells where.
    for (size_t i = 0; i < messages.size(); ++i)
        ASSERT_TRUE(got[i].ok == 1 && got[i].bytes == messages[i]) << "message " << i;
}

TEST(StreamReceive, SixteenMiBMaximumTakesOneByteLessAndRefusesItself) {
    struct Row {
        uint32_t length;
        int ok;
    };
    // The maximum itself is outside the allowed range: a length of 16,777,215 passes and
    // 16,777,216 fails. The length word is not counted.
    const Row rows[] = {{k16MiB - 1, 1}, {k16MiB, 0}};
    for (const Row &row : rows) {
        Link link;
        ASSERT_EQ(link.engine->SetOption(link.engine.get(), NETOPT_MAXMSGLEN, k16MiB, nullptr), 1);
        ASSERT_TRUE(link.open(kRoleClient));
        std::vector<uint8_t> message = wireMessage(row.length, 7);
        // A refused length ends the receive: the peer's write may then stop at a full buffer.
        std::thread writer([&] { link.peer.writeAll(message); });
        ASSERT_TRUE(link.recorder.waitFor([&] { return link.recorder.count(NM_RECV) == 1; })) << row.length;
        std::vector<Event> got = link.eventsOf(NM_RECV);
        EXPECT_EQ(got[0].ok, row.ok) << row.length;
        if (row.ok)
            EXPECT_TRUE(got[0].bytes == message);
        else
            EXPECT_EQ(got[0].errorCode, static_cast<uint32_t>(EMSGSIZE));
        ::shutdown(link.peer.fd(), SHUT_RDWR);
        // The shutdown above must come first: it makes a write blocked on a full buffer return,
        // without which this join could wait for good in the refused row.
        writer.join();
    }
}

// Queues six 4 MiB frames and three tiny ones while the peer reads nothing, adds a tenth in
// mid-write, then drains the socket. Bytes of the tenth frame appearing before the end of the
// ninth would show up as a mismatch in the joined stream.
TEST(StreamSend, FrameSentDuringAPartlyDoneGatheredWriteFollowsItWhole) {
    Link link;
    ASSERT_TRUE(link.open(kRoleClient));
    // More than loopback buffers hold, so the gathered write stops part-way while nobody reads.
    std::vector<std::vector<uint8_t>> frames;
    for (uint8_t seed = 1; seed <= 6; ++seed)
        frames.push_back(wireMessage(4u * 1024 * 1024, seed));
    for (int i = 0; i < 3; ++i)
        frames.push_back(wireMessage(10 + i, static_cast<uint8_t>(20 + i)));
    for (const auto &frame : frames) {
        // An accepted send takes over the buffer, so the engine gets a malloc copy and the vector
        // stays behind for the comparison.
        void *copy = std::malloc(frame.size());
        std::memcpy(copy, frame.data(), frame.size());
        ASSERT_EQ(link.recorder.send(link.handle, copy), 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Shows that the stall really happened. If all nine frames had been reported by now, the next
    // send would not test a write in progress.
    EXPECT_LT(link.recorder.count(NM_SEND), frames.size()); // still under way
    // The expected bytes and the frame sent are built from the same length and seed, so they must
    // match.
    frames.push_back(wireMessage(33, 99));
    ASSERT_EQ(link.recorder.send(link.handle, Recorder::makeFrame(33, 99)), 1);

    const std::vector<uint8_t> expected = joined(frames);
    // Ten frames make 25,165,930 bytes: 6 x (4 MiB + 4), then 14 + 15 + 16, then 37. Reading them
    // is what lets the stalled write go on.
    std::vector<uint8_t> arrived(expected.size());
    ASSERT_TRUE(link.peer.readExact(arrived.data(), arrived.size()));
    EXPECT_TRUE(arrived == expected);
    ASSERT_TRUE(link.recorder.waitFor([&] { return link.recorder.count(NM_SEND) == frames.size(); }));
    std::vector<Event> sent = link.eventsOf(NM_SEND);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(sent[i].ok, 1);
        EXPECT_TRUE(sent[i].bytes == frames[i]) << "NM_SEND " << i << " out of order";
    }
    EXPECT_EQ(link.recorder.outstandingFrames(), 0u);
}

TEST(StreamDeadlines, SenderStoppingMidMessageFailsTheReceiveAfterTheTimeOut) {
    struct Row {
        const char *what;
        size_t bytesSent; // of a 105-byte message
    };
    // Two bytes leave even the length unknown, so the deadline has to run from the first byte and
    // not from a parsed length. Fifty bytes are the length word and 46 of the 101 body bytes.
    const Row rows[] = {{"inside the length word", 2}, {"inside the body", 50}};
    for (uint32_t role : {kRoleClient, kRoleServer}) {
        for (const Row &row : rows) {
            Link link;
            // The send time-out is off, so only the receive can expire.
            link.setTimeouts(100, 0);
            ASSERT_TRUE(link.open(role));
            std::vector<uint8_t> message = wireMessage(101, 4);
            ASSERT_TRUE(link.peer.writeAll(message.data(), row.bytesSent));
            ASSERT_TRUE(link.recorder.waitFor([&] { return link.recorder.count(NM_RECV) == 1; })) << row.what;
            Event failed = link.eventsOf(NM_RECV)[0];
            EXPECT_EQ(failed.ok, 0) << row.what;
            EXPECT_EQ(failed.handle, link.handle);
            EXPECT_EQ(failed.errorCode, static_cast<uint32_t>(ETIMEDOUT)) << row.what;
            // The user closes it as after any failed receive.
            link.engine->CloseConnection(link.engine.get(), link.handle);
            ASSERT_TRUE(link.recorder.waitFor([&] { return link.recorder.count(NM_CLOSE) == 1; }));
        }
    }
}

TEST(StreamDeadlines, QuietConnectionAndOneThatKeepsTalkingStayOpen) {
    Link link;
    link.setTimeouts(300, 300);
    ASSERT_TRUE(link.open(kRoleClient));
    // Nothing under way for several time-outs.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // A message trickling in for longer than the time-out, never stalling that long.
    std::vector<uint8_t> message = wireMessage(36, 6);
    for (uint8_t byte : message) {
        ASSERT_TRUE(link.peer.writeAll(&byte, 1));
        // The 36-byte body and its length word make 40 writes, about 1,200 ms in all against a
        // time-out of 300 ms. It passes only if the deadline restarts as bytes arrive; one set for
        // the whole message would expire on the way.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ASSERT_TRUE(link.recorder.waitFor([&] { return link.recorder.count(NM_RECV) == 1; }));
    Event got = link.eventsOf(NM_RECV)[0];
    EXPECT_EQ(got.ok, 1);
    EXPECT_TRUE(got.bytes == message);
    // And it still sends.
    ASSERT_EQ(link.recorder.send(link.handle, Recorder::makeFrame(8, 1)), 1);
    std::vector<uint8_t> echoed(12);
    ASSERT_TRUE(link.peer.readExact(echoed.data(), echoed.size()));
    ASSERT_TRUE(link.recorder.waitFor([&] { return link.recorder.countOk(NM_SEND, 1) == 1; }));
    // Checked last, so that a time-out wrongly raised in the idle second, the trickle or the send
    // would be caught here.
    EXPECT_EQ(link.recorder.countOk(NM_RECV, 0), 0u);
    EXPECT_EQ(link.recorder.countOk(NM_SEND, 0), 0u);
    EXPECT_EQ(link.recorder.count(NM_CLOSE), 0u);
}

TEST(StreamDeadlines, PeerThatStopsReadingFailsTheSendAfterTheTimeOut) {
    for (uint32_t role : {kRoleClient, kRoleServer}) {
        Link link;
        link.setTimeouts(0, 150);
        ASSERT_TRUE(link.open(role));
        // 32 MiB in total, more than the socket buffers take while the peer reads nothing, so a
        // send is bound to stall.
        for (uint8_t seed = 1; seed <= 8; ++seed)
            ASSERT_EQ(link.recorder.send(link.handle, Recorder::makeFrame(4u * 1024 * 1024, seed)), 1);
        ASSERT_TRUE(link.recorder.waitFor([&] { return link.recorder.countOk(NM_SEND, 0) >= 1; }));
        // The first failure is the time-out; frames started after it fail on the stream it shut.
        for (const Event &e : link.eventsOf(NM_SEND)) {
            // Only the first failed frame has a fixed error code; the loop stops there because
            // later ones may carry another.
            if (e.ok == 0) {
                EXPECT_EQ(e.errorCode, static_cast<uint32_t>(ETIMEDOUT));
                break;
            }
        }
        // Every frame comes back once: the rest when the user closes.
        link.engine->CloseConnection(link.engine.get(), link.handle);
        ASSERT_TRUE(link.recorder.waitFor([&] { return link.recorder.count(NM_CLOSE) == 1; }));
        // Read only after NM_CLOSE, since frames still queued at the time-out may not come back
        // before the close.
        EXPECT_EQ(link.recorder.outstandingFrames(), 0u);
        EXPECT_EQ(link.recorder.strayReturns(), 0u);
    }
}
