// Fuzzes the engine's receive path with whatever a peer may send: the bytes go down a loopback
// connection, the peer closes, and what the engine delivered must be exactly the whole messages
// the bytes hold (4 < L < maximum), in order, followed by the one way the receive ended.
#include "Sorvane/NetIoInterface.h"
#include "platform/core/ByteReader.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kMaxMessage = 4096; // the maximum the fuzzed connection runs with
constexpr size_t kMaxInput = 64 * 1024;

struct Outcome {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> messages;
    bool receiveEnded = false; // NM_RECV ok 0 or NM_GRACEFULCLOSE
    bool failed = false;       // it was NM_RECV ok 0
    bool closed = false;
};
Outcome *gOutcome = nullptr;

void notify(NetHandle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *) {
    Outcome &o = *gOutcome;
    std::lock_guard<std::mutex> guard(o.mutex);
    if (code == NM_RECV && result->ok) {
        auto *data = static_cast<uint8_t *>(buffer->data);
        o.messages.emplace_back(data, data + buffer->size);
        std::free(buffer->data);
    } else if (code == NM_RECV || code == NM_GRACEFULCLOSE) {
        o.receiveEnded = true;
        o.failed = code == NM_RECV;
    } else if (code == NM_CLOSE) {
        o.closed = true;
    }
    o.changed.notify_all();
}

struct Fixture {
    NetIoInterface *table = nullptr;
    int listener = -1;
    uint16_t port = 0;

    Fixture() {
        static NetErrorRecord error;
        NetInterfaceParams params{notify, &error.info};
        table = QueryInterface(NETIO_INTERFACE_ID, &params);
        table->SetOption(table, NETOPT_MAXMSGLEN, kMaxMessage, nullptr);
        table->StartClient(table, nullptr);
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listener, 4);
        socklen_t n = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &n);
        port = ntohs(a.sin_port);
    }
};

// What the bytes must give: the whole messages in order, and whether the receive fails (a bad
// length) rather than ends with the peer's close.
void expectedFrom(const uint8_t *data, size_t size, std::vector<std::vector<uint8_t>> &messages, bool &fails) {
    platform::ByteReader reader(data, size);
    fails = false;
    while (reader.remaining() >= 4) {
        const uint8_t *start = reader.current();
        uint32_t length = 0;
        reader.u32(length);
        if (!(length < kMaxMessage && length > 4)) {
            fails = true;
            return;
        }
        if (reader.remaining() < length)
            return;
        messages.emplace_back(start, start + 4 + length);
        reader.skip(length);
    }
}

void writeAll(int fd, const uint8_t *data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Fixture fixture;
    if (size > kMaxInput)
        size = kMaxInput;
    Outcome outcome;
    gOutcome = &outcome;
    NetEndpoint target{u"127.0.0.1", 6, fixture.port, 2, 1};
    NetHandle handle = fixture.table->Connect(fixture.table, &target, nullptr);
    if (!handle)
        std::abort();
    int peer = ::accept4(fixture.listener, nullptr, nullptr, SOCK_CLOEXEC);
    writeAll(peer, data, size);
    ::shutdown(peer, SHUT_WR);
    {
        std::unique_lock<std::mutex> guard(outcome.mutex);
        outcome.changed.wait(guard, [&] { return outcome.receiveEnded; });
    }
    fixture.table->CloseConnection(fixture.table, handle);
    {
        std::unique_lock<std::mutex> guard(outcome.mutex);
        outcome.changed.wait(guard, [&] { return outcome.closed; });
    }
    ::close(peer);
    gOutcome = nullptr;

    std::vector<std::vector<uint8_t>> expected;
    bool fails = false;
    expectedFrom(data, size, expected, fails);
    if (outcome.messages != expected || outcome.failed != fails)
        std::abort();
    return 0;
}
