// Test harness for the socket engine: a recorder behind the one notification callback, a ledger
// that checks every frame handed to Send comes back exactly once, an engine table that is always
// released, and plain loopback sockets to play the peer byte by byte.
#pragma once

#include "Sorvane/NetIoInterface.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sorvanetest {

// What a condition is given before a test calls it failed (a passing run never waits this long).
inline constexpr std::chrono::milliseconds kPatience{10000};

struct Event {
    NetHandle handle = nullptr;
    NetNotifyCode code = NM_ACCEPT;
    int ok = -1; // -1: the notification carried no result
    uint32_t errorCode = 0;
    std::vector<uint8_t> bytes; // NM_RECV: the message; NM_SEND/NM_FREE: the frame
    void *data = nullptr;
    uint32_t size = 0;
    std::thread::id thread;
};

// Receives every notification of the tables built with it as their context (it must outlive
// them). Received buffers are copied and freed; frames coming back are checked against the ledger
// and freed.
class Recorder {
public:
    Recorder() = default;
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    static void callback(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *context);

    // Runs inside the callback before recording; returns true when it took the NM_RECV buffer.
    using Hook = std::function<bool(const Event &, NetBuffer *)>;
    void setHook(Hook hook);
    NetIoInterface *table = nullptr; // for FreeBuffer and the hook

    // A frame of `bodyLength` bytes after its length word, filled from `seed`.
    static void *makeFrame(uint32_t bodyLength, uint8_t seed);
    // Sends through the table; on success the frame is the engine's until it comes back.
    int send(NetHandle handle, void *frame, NetErrorInfo *error = nullptr);
    // Sends a buffer the engine handed over (an echo), with the same ledger.
    int sendReceived(NetHandle handle, NetBuffer *buffer);

    bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit = kPatience);
    std::vector<Event> events() const;
    size_t count(NetNotifyCode code, NetHandle handle = nullptr) const;
    size_t countOk(NetNotifyCode code, int ok) const;
    size_t outstandingFrames() const;
    // Frames returned that were not outstanding (twice, or never sent).
    size_t strayReturns() const;
    std::mutex &lock() { return mutex_; }

private:
    void record(Event event);
    void frameBack(void *data);

    std::mutex hookLock_;
    Hook hook_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::map<void *, int> outstanding_;
    size_t strays_ = 0;
};

// An engine table for the recorder, released (roles stopped) when it goes.
class Engine {
public:
    explicit Engine(Recorder &recorder);
    ~Engine();
    NetIoInterface *operator->() const { return table_; }
    NetIoInterface *get() const { return table_; }

private:
    NetIoInterface *table_ = nullptr;
};

// Plain loopback sockets for the peer's side.
class RawSocket {
public:
    RawSocket() = default;
    explicit RawSocket(int fd) : fd_(fd) {}
    ~RawSocket();
    RawSocket(RawSocket &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    RawSocket &operator=(RawSocket &&other) noexcept;
    static RawSocket connectTo(const char *host, uint16_t port);
    bool writeAll(const void *data, size_t size);
    bool writeAll(const std::vector<uint8_t> &bytes) { return writeAll(bytes.data(), bytes.size()); }
    // Reads exactly `size` bytes (false on close, failure or no data within the patience).
    bool readExact(void *data, size_t size);
    // True when the peer closed (read returns 0) within the patience.
    bool waitClosed();
    void close();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

class RawListener {
public:
    explicit RawListener(const char *host = "127.0.0.1", int backlog = 16);
    ~RawListener();
    uint16_t port() const { return port_; }
    RawSocket accept();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A message on the wire: the 32-bit little-endian length, then the body.
std::vector<uint8_t> wireMessage(uint32_t length, uint8_t seed);
// A port free on the host right now.
uint16_t freePort(const char *host);
// The threads of this process.
size_t threadCount();
// The thread count to compare with after starting roles: a checker runtime (ThreadSanitizer) adds a
// thread of its own at the first thread a process starts, so one is started and joined first.
size_t threadCountBaseline();
// An endpoint for TCP over IPv4.
NetEndpoint endpoint(const char16_t *host, uint16_t port);

} // namespace sorvanetest
