// The interface id, the argument checks of every entry, the error record and the options.
#include "tests/sorvane/EngineHarness.h"

#include "Sorvane/EngineObjects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <tuple>

using namespace sorvanetest;

namespace {

// The text and its capacity are not looked at here.
bool recordCleared(const NetErrorInfo &info) {
    return info.level == 0 && info.kind == 0 && info.code == 0 && info.file == nullptr && info.line == 0;
}

// Asks the kernel, not the engine's option field, so it shows what really reached the socket. A
// timeval of 20 s and 0 us gives 20000. If the query fails, tv stays zero and the result is 0. The
// handle is dereferenced, so its connection must still exist.
uint32_t receiveTimeoutMs(NetHandle handle) {
    timeval tv{};
    socklen_t length = sizeof tv;
    ::getsockopt(handle->socket.load(), SOL_SOCKET, SO_RCVTIMEO, &tv, &length);
    return static_cast<uint32_t>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
}

// A failed query leaves 0, which the callers' non-zero checks then report.
int socketFlag(NetHandle handle, int level, int name) {
    int value = 0;
    socklen_t length = sizeof value;
    ::getsockopt(handle->socket.load(), level, name, &value, &length);
    return value;
}

} // namespace

TEST(InterfaceId, LowerCaseIdGivesNullAndLeavesTheRecordUntouched) {
    NetErrorRecord error;
    // Non-zero marks, so that either clearing the record or filling it in would show.
    error.info.code = 1234;
    error.info.line = 99;
    NetInterfaceParams params{Recorder::callback, &error.info};
    EXPECT_EQ(QueryInterface(u"sorvane-ioc", &params), nullptr);
    // The trailing space checks that the whole id is compared and not just its beginning.
    EXPECT_EQ(QueryInterface(u"Sorvane-IOC ", &params), nullptr);
    EXPECT_EQ(QueryInterface(nullptr, &params), nullptr);
    EXPECT_EQ(error.info.code, 1234u);
    EXPECT_EQ(error.info.line, 99u);
}

TEST(InterfaceId, NullCallbackFailsWithInvalidArgument) {
    NetErrorRecord error;
    NetInterfaceParams params{nullptr, &error.info};
    EXPECT_EQ(QueryInterface(NETIO_INTERFACE_ID, &params), nullptr);
    EXPECT_EQ(error.info.code, NET_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(error.info.level, NET_ERROR_LEVEL);
    EXPECT_EQ(error.info.kind, NET_ERROR_KIND);
    EXPECT_EQ(std::u16string(error.info.file), u"CompleteIO");
    // Line and text are checked for being set, not for their value, so engine code can move
    // without breaking this test.
    EXPECT_NE(error.info.line, 0u);
    EXPECT_NE(error.info.text[0], 0);
}

TEST(InterfaceId, NullErrorRecordFailsSilently) {
    NetInterfaceParams params{Recorder::callback, nullptr};
    EXPECT_EQ(QueryInterface(NETIO_INTERFACE_ID, &params), nullptr);
}

TEST(InterfaceId, ReleaseWithAnotherIdFreesNothing) {
    Recorder recorder;
    NetErrorRecord error;
    NetInterfaceParams params{Recorder::callback, &error.info, &recorder};
    // Built by hand and not through Engine, because the test makes the release calls itself.
    NetIoInterface *table = QueryInterface(NETIO_INTERFACE_ID, &params);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(recordCleared(error.info));
    // The result is non-zero for a foreign id as well, so it can't tell whether the table was
    // freed. Reading the table afterwards is what checks that.
    EXPECT_NE(ReleaseInterface(u"Other", table), 0);
    EXPECT_NE(table->clientContext, nullptr); // still usable
    EXPECT_NE(ReleaseInterface(NETIO_INTERFACE_ID, table), 0);
}

// Two tables in one process, each with its own context: every notification reaches the context
// of the table whose connection it is about, never the other one.
TEST(InterfaceId, EachTableHandsItsOwnContextToTheCallback) {
    // Recorders are declared before the engines, so they are destroyed after them. Each is the
    // context of its table and must outlive it.
    Recorder firstRecorder, secondRecorder;
    Engine first(firstRecorder), second(secondRecorder);
    RawListener firstListener, secondListener;
    ASSERT_EQ(first->StartClient(first.get(), nullptr), 1);
    ASSERT_EQ(second->StartClient(second.get(), nullptr), 1);
    NetEndpoint firstTarget = endpoint(u"127.0.0.1", firstListener.port());
    NetEndpoint secondTarget = endpoint(u"127.0.0.1", secondListener.port());
    NetHandle firstHandle = first->Connect(first.get(), &firstTarget, nullptr);
    NetHandle secondHandle = second->Connect(second.get(), &secondTarget, nullptr);
    ASSERT_NE(firstHandle, nullptr);
    ASSERT_NE(secondHandle, nullptr);
    // The connects above come before any accept: the kernel completes the handshakes into the
    // listeners' backlog, so one thread can play both sides.
    RawSocket firstPeer = firstListener.accept(), secondPeer = secondListener.accept();
    // The two messages differ in length and in fill, so one delivered to the wrong recorder can't
    // pass for the other.
    const std::vector<uint8_t> toFirst = wireMessage(8, 1), toSecond = wireMessage(12, 2);
    ASSERT_TRUE(firstPeer.writeAll(toFirst));
    ASSERT_TRUE(secondPeer.writeAll(toSecond));
    ASSERT_TRUE(firstRecorder.waitFor([&] { return firstRecorder.count(NM_RECV) == 1; }));
    ASSERT_TRUE(secondRecorder.waitFor([&] { return secondRecorder.count(NM_RECV) == 1; }));

    // The tuples hold pointers because a Recorder can't be copied.
    for (const auto &[recorder, handle, bytes] :
         {std::tuple{&firstRecorder, firstHandle, &toFirst}, std::tuple{&secondRecorder, secondHandle, &toSecond}}) {
        std::vector<Event> events = recorder->events();
        // One event in total, so beyond its own message a recorder has seen nothing, and nothing
        // from the other table.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].handle, handle);
        EXPECT_EQ(events[0].bytes, *bytes);
    }
}

TEST(InterfaceTable, ReservedEntriesAreZero) {
    Recorder recorder;
    Engine engine(recorder);
    ASSERT_NE(engine.get(), nullptr);
    for (void *entry : engine->reserved)
        EXPECT_EQ(entry, nullptr);
    EXPECT_NE(engine->serverContext, nullptr);
    EXPECT_NE(engine->clientContext, nullptr);
}

TEST(ErrorRecord, TextIsCutToTheCapacity) {
    Recorder recorder;
    Engine engine(recorder);
    // The text starts in info and runs on into rest. The x fill there makes a write past the
    // capacity visible. A capacity of 5 leaves room for four characters and the terminator.
    struct {
        NetErrorInfo info{0, 0, 0, nullptr, 0, 5, {0}};
        char16_t rest[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    } small;
    // The refused option code is just a simple way to make the engine write an error text.
    EXPECT_EQ(engine->SetOption(engine.get(), static_cast<NetOption>(6), 1, &small.info), 0);
    EXPECT_EQ(small.info.code, NET_ERROR_INVALID_PARAMETER);
    // The capacity is the caller's input, so filling in the record must leave it as it was.
    EXPECT_EQ(small.info.capacity, 5);
    const char16_t *text = small.info.text;
    EXPECT_EQ(text[4], 0);          // cut to capacity - 1 and terminated
    EXPECT_EQ(small.rest[4], u'x'); // nothing written past the capacity
    EXPECT_EQ(std::u16string(text).size(), 4u);
}

TEST(Options, CodeSixIsRefused) {
    Recorder recorder;
    Engine engine(recorder);
    NetErrorRecord error;
    EXPECT_EQ(engine->SetOption(engine.get(), static_cast<NetOption>(6), 20, &error.info), 0);
    EXPECT_EQ(error.info.code, NET_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(engine->SetOption(nullptr, NETOPT_RECVTIMEOUT, 20, &error.info), 0);
}

TEST(Options, DefaultsAndSecondsStoredAsMilliseconds) {
    Recorder recorder;
    Engine engine(recorder);
    ServerContext *server = engine->serverContext;
    ClientContext *client = engine->clientContext;
    EXPECT_EQ(client->maxMsgLen.load(), 65536u);
    EXPECT_EQ(server->serverParam.load(), 300u);
    EXPECT_EQ(client->sendTimeoutMs.load(), 10000u);
    EXPECT_EQ(client->recvTimeoutMs.load(), 10000u);
    EXPECT_EQ(client->keepAliveTimeMs.load(), 10000u);
    EXPECT_EQ(client->keepAliveIntervalMs.load(), 1000u);

    // The field is a pointer to a member of RoleContext, the base of both contexts, so one row can
    // check the client and the server. Timeouts go in as seconds and are stored as milliseconds, 3
    // becoming 3000, while the message length is stored unscaled.
    struct Row {
        NetOption code;
        uint32_t value;
        std::atomic<uint32_t> RoleContext::*field;
        uint32_t stored;
    };
    const Row rows[] = {
        {NETOPT_MAXMSGLEN, 1000, &RoleContext::maxMsgLen, 1000},
        {NETOPT_SENDTIMEOUT, 3, &RoleContext::sendTimeoutMs, 3000},
        {NETOPT_RECVTIMEOUT, 20, &RoleContext::recvTimeoutMs, 20000},
        {NETOPT_KEEPALIVETIME, 7, &RoleContext::keepAliveTimeMs, 7000},
        {NETOPT_KEEPALIVEINTERVAL, 2, &RoleContext::keepAliveIntervalMs, 2000},
        {NETOPT_SENDTIMEOUT, 0xffffffffu, &RoleContext::sendTimeoutMs, 0xffffffffu}, // held, not wrapped
    };
    // Rows run in order on the same table. The send timeout is set twice, first to 3000 and then
    // to the largest value, where a 32-bit product with 1000 would have wrapped to 4294966296.
    for (const Row &row : rows) {
        EXPECT_EQ(engine->SetOption(engine.get(), row.code, row.value, nullptr), 1);
        EXPECT_EQ((static_cast<RoleContext *>(client)->*row.field).load(), row.stored) << row.code;
        EXPECT_EQ((static_cast<RoleContext *>(server)->*row.field).load(), row.stored) << row.code;
    }
    // Checked apart from the rows because this field belongs to the server context and not to the
    // shared base.
    EXPECT_EQ(engine->SetOption(engine.get(), NETOPT_SERVERPARAM, 42, nullptr), 1);
    EXPECT_EQ(server->serverParam.load(), 42u);
}

TEST(Options, ReceiveTimeoutAppliesToSocketsOfBothRolesCreatedLater) {
    Recorder recorder;
    Engine engine(recorder);
    ASSERT_EQ(engine->StartClient(engine.get(), nullptr), 1);
    uint16_t port = freePort("127.0.0.1");
    // StartServer is given no count; a default-constructed endpoint ends the list.
    NetEndpoint list[] = {endpoint(u"127.0.0.1", port), NetEndpoint{}};
    ASSERT_EQ(engine->StartServer(engine.get(), list, nullptr), 1);
    NetEndpoint target = endpoint(u"127.0.0.1", port);

    NetHandle before = engine->Connect(engine.get(), &target, nullptr);
    ASSERT_NE(before, nullptr);
    // The first accept has to be recorded before the option changes. Otherwise the server's first
    // socket might be set up after the change and get 20 seconds, failing the check on
    // accepted[0].
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == 1; }));
    EXPECT_EQ(receiveTimeoutMs(before), 10000u);
    ASSERT_EQ(engine->SetOption(engine.get(), NETOPT_RECVTIMEOUT, 20, nullptr), 1);
    NetHandle after = engine->Connect(engine.get(), &target, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(receiveTimeoutMs(after), 20000u);
    // The new value does not reach back to a connection that already exists.
    EXPECT_EQ(receiveTimeoutMs(before), 10000u);

    ASSERT_TRUE(recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == 2; }));
    std::vector<NetHandle> accepted;
    for (const Event &e : recorder.events())
        if (e.code == NM_ACCEPT)
            accepted.push_back(e.handle);
    // The index follows the order of the accepts: the second Connect was made only after the first
    // accept had been recorded, so accepted[0] belongs to before and accepted[1] to after.
    EXPECT_EQ(receiveTimeoutMs(accepted[0]), 10000u);
    EXPECT_EQ(receiveTimeoutMs(accepted[1]), 20000u);
}

TEST(Options, EveryConnectionOfBothRolesSendsWithoutDelayAndKeepsAlive) {
    Recorder recorder;
    Engine engine(recorder);
    ASSERT_EQ(engine->StartClient(engine.get(), nullptr), 1);
    uint16_t port = freePort("127.0.0.1");
    NetEndpoint list[] = {endpoint(u"127.0.0.1", port), NetEndpoint{}};
    ASSERT_EQ(engine->StartServer(engine.get(), list, nullptr), 1);
    NetEndpoint target = endpoint(u"127.0.0.1", port);
    NetHandle client = engine->Connect(engine.get(), &target, nullptr);
    ASSERT_NE(client, nullptr);
    // This call returns just a success flag; the handle of the connection arrives with NM_CONNECT.
    ASSERT_EQ(engine->ConnectAsync(engine.get(), &target, nullptr), 1);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.countOk(NM_ACCEPT, 1) == 2 && recorder.count(NM_CONNECT); }));
    std::vector<NetHandle> handles{client};
    for (const Event &e : recorder.events())
        if (e.code == NM_ACCEPT || e.code == NM_CONNECT)
            handles.push_back(e.handle);
    // One handle from Connect, one from NM_CONNECT and two from NM_ACCEPT. A fourth event of these
    // kinds, such as an NM_CONNECT for the blocking Connect, would break the count.
    ASSERT_EQ(handles.size(), 4u);
    for (NetHandle handle : handles) {
        EXPECT_NE(socketFlag(handle, IPPROTO_TCP, TCP_NODELAY), 0);
        EXPECT_NE(socketFlag(handle, SOL_SOCKET, SO_KEEPALIVE), 0);
    }
}

TEST(Arguments, NullTablesAndHandlesAreRefusedWithInvalidArgument) {
    Recorder recorder;
    Engine engine(recorder);
    NetIoInterface *t = engine.get();
    NetErrorRecord error;
    NetEndpoint target = endpoint(u"127.0.0.1", 1);
    // Each call turns its own failure value, 0 or a null pointer, into a bool, so that entries
    // with different return types fit in one table.
    struct Row {
        const char *what;
        std::function<bool()> call;
    };
    const Row rows[] = {
        {"StartClient", [&] { return t->StartClient(nullptr, &error.info) == 0; }},
        {"Connect table", [&] { return t->Connect(nullptr, &target, &error.info) == nullptr; }},
        {"Connect endpoint", [&] { return t->Connect(t, nullptr, &error.info) == nullptr; }},
        {"ConnectAsync", [&] { return t->ConnectAsync(t, nullptr, &error.info) == 0; }},
        {"StartServer", [&] { return t->StartServer(t, nullptr, &error.info) == 0; }},
        {"GetPeerName", [&] { return t->GetPeerName(t, nullptr, &error.info) == nullptr; }},
        {"Send handle",
         [&] {
             // The first word reads 5 on a little-endian machine and the size is 5 + 4 = 9, so the
             // frame is well formed and the null handle is the one thing wrong.
             uint8_t frame[9] = {5};
             return t->Send(t, nullptr, frame, 9, &error.info) == 0;
         }},
    };
    for (const Row &row : rows) {
        // Reset for each row, so a code left by the row before can't satisfy the check.
        error.info.code = 0;
        EXPECT_TRUE(row.call()) << row.what;
        EXPECT_EQ(error.info.code, NET_ERROR_INVALID_PARAMETER) << row.what;
    }
    // Closing a null handle counts as success, unlike the calls above. The calls with no result
    // are checked just by returning without a crash.
    EXPECT_EQ(t->CloseConnection(t, nullptr), 1);
    EXPECT_EQ(t->GetUserData(t, nullptr), 0u);
    t->SetUserData(t, nullptr, 5);
    t->FreeBuffer(t, nullptr); // ignored
    t->StopClient(nullptr);
    t->CloseServer(nullptr);
}

TEST(Arguments, HostTextLongerThanTheAddressTextIsRefused) {
    Recorder recorder;
    Engine engine(recorder);
    std::u16string longHost(128, u'a');
    NetEndpoint target = endpoint(longHost.c_str(), 80);
    NetErrorRecord error;
    EXPECT_EQ(engine->Connect(engine.get(), &target, &error.info), nullptr);
    EXPECT_EQ(error.info.code, NET_ERROR_INVALID_PARAMETER);
    error.info.code = 0;
    // The asynchronous form also refuses at the call itself, with the error in the caller's record
    // and not in a later notification.
    EXPECT_EQ(engine->ConnectAsync(engine.get(), &target, &error.info), 0);
    EXPECT_EQ(error.info.code, NET_ERROR_INVALID_PARAMETER);
    NetEndpoint list[] = {target, NetEndpoint{}};
    error.info.code = 0;
    EXPECT_EQ(engine->StartServer(engine.get(), list, &error.info), 0);
    EXPECT_EQ(error.info.code, NET_ERROR_INVALID_PARAMETER);
    // The refused connects must leave nothing behind in the client's list.
    EXPECT_EQ(engine->clientContext->listHead, nullptr);
}

TEST(Arguments, SendSizeMustBeTheFirstWordPlusFour) {
    Recorder recorder;
    Engine engine(recorder);
    ASSERT_EQ(engine->StartClient(engine.get(), nullptr), 1);
    RawListener listener;
    NetEndpoint target = endpoint(u"127.0.0.1", listener.port());
    NetHandle handle = engine->Connect(engine.get(), &target, nullptr);
    ASSERT_NE(handle, nullptr);

    struct Row {
        uint32_t firstWord;
        uint32_t size;
    };
    // A first word of 5 needs size 9, so 8, 10 and 0 are all wrong. 0xffffffff + 4 is 3 in 32
    // bits, so a check done in that width would accept size 3 for a body of nearly 4 GiB.
    const Row rows[] = {
        {5, 8}, {5, 10}, {5, 0}, {0xffffffffu, 3}, {0xfffffffcu, 4}, // the last two wrap in 32 bits
    };
    for (const Row &row : rows) {
        // A stack array will do, because a refused frame stays with its caller. The engine must
        // not keep it or hand it back, which the count of NM_SEND and NM_FREE after the loop
        // confirms.
        uint8_t frame[16] = {};
        std::memcpy(frame, &row.firstWord, 4);
        NetErrorRecord error;
        EXPECT_EQ(engine->Send(engine.get(), handle, frame, row.size, &error.info), 0) << row.firstWord;
        EXPECT_EQ(error.info.code, NET_ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(recorder.count(NM_SEND) + recorder.count(NM_FREE), 0u);
}

TEST(InterfaceId, ReleaseStopsRolesLeftRunning) {
    // Taken before any role starts, through the baseline helper, so that a thread added by a
    // checker runtime is already in the number.
    size_t threadsBefore = threadCountBaseline();
    Recorder recorder;
    NetErrorRecord error;
    NetInterfaceParams params{Recorder::callback, &error.info, &recorder};
    NetIoInterface *table = QueryInterface(NETIO_INTERFACE_ID, &params);
    ASSERT_NE(table, nullptr);
    NetEndpoint none[] = {NetEndpoint{}};
    ASSERT_EQ(table->StartClient(table, nullptr), 1);
    ASSERT_EQ(table->StartServer(table, none, nullptr), 1);
    // Six threads: five for the server, which starts them even with an empty endpoint list, and
    // one for the client.
    EXPECT_EQ(threadCount(), threadsBefore + 6);
    EXPECT_NE(ReleaseInterface(NETIO_INTERFACE_ID, table), 0);
    // Compared with no wait in between, so the release has to have joined the threads by the time
    // it returns.
    EXPECT_EQ(threadCount(), threadsBefore);
}
