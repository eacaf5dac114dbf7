// A minimal client of the simulated broker for the tests: the client's own frame codec over a
// transport that either calls the Broker directly or goes through the socket engine's client
// role. It keeps every record it receives (decoded, with the connection it came on) and runs the
// login sequence step by step, so tests can look at each reply and push.
#pragma once

#include "tools/brokersim/Broker.h"
#include "tools/brokersim/BrokerServer.h"

#include "Quorvex/session/FrameCodec.h"
#include "Quorvex/session/ProtocolTypes.h"
#include "Quorvex/session/ReplyRecords.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brokersim_test {

// The broker's key pair for the tests: the public half as "Kelvara.pem" in a private
// XDG_DATA_HOME (where the client's crypto library looks), made once per process.
std::shared_ptr<const kelvara::BrokerKey> brokerKey();

// A scenario small enough to reason about: two products, a trader and an administrator.
brokersim::Scenario testScenario();

// A fixed clock: 2026-12-17 02:00:00 UTC (10:00 in the market's zone), moved by tests.
struct TestClock {
    uint64_t now = 134419464000000000ULL;
    std::function<uint64_t()> function() {
        return [this] { return now; };
    }
};

enum ClientRole { DIRECTORY = 0, MAIN = 1, TRADE = 2, PRICE = 3 };

struct Record {
    int role = 0;
    uint16_t type = 0;
    uint16_t error = 0;
    uint64_t sequence = 0;
    uint32_t recordBytes = 0; // the decoded record after its header
    std::vector<uint8_t> body;
    uint32_t u32(size_t offset) const {
        uint32_t v = 0;
        if (offset + 4 <= body.size())
            std::memcpy(&v, body.data() + offset, 4);
        return v;
    }
    template <class T> T as(size_t offset = 0) const {
        T v{};
        if (offset + sizeof(T) <= body.size())
            std::memcpy(&v, body.data() + offset, sizeof(T));
        return v;
    }
};

class MiniClient;

class Transport {
public:
    virtual ~Transport() = default;
    virtual bool connect(int role, const std::u16string &host, uint16_t port) = 0;
    virtual bool send(int role, const uint8_t *frame, size_t size) = 0;
    virtual void close(int role) = 0;
    // The client that gets what arrives (null: nobody).
    virtual void attach(MiniClient *c) { client = c; }
    MiniClient *client = nullptr;
};

// Calls the broker in the calling thread and hands its outputs straight back.
class DirectTransport : public Transport {
public:
    // Transports on one broker hand each other what the broker gives for their connections.
    DirectTransport(brokersim::Broker &broker, brokersim::ConnectionId firstId);
    ~DirectTransport() override;
    bool connect(int role, const std::u16string &host, uint16_t port) override;
    bool send(int role, const uint8_t *frame, size_t size) override;
    void close(int role) override;
    // The market's steps, their pushes delivered.
    void advance(uint32_t steps);
    // The broker's once-a-second work, its pushes delivered.
    void tick();
    brokersim::ConnectionId id(int role) const;

private:
    static void route(brokersim::Broker &broker, brokersim::Outputs &out);
    void route(brokersim::Outputs &out) { route(broker_, out); }
    brokersim::Broker &broker_;
    brokersim::ConnectionId next_;
    std::map<int, brokersim::ConnectionId> ids_;
};

// The socket engine's client role, loaded from the build's program folder.
class EngineTransport : public Transport {
public:
    EngineTransport();
    ~EngineTransport() override;
    bool ready() const { return table_ != nullptr; }
    bool connect(int role, const std::u16string &host, uint16_t port) override;
    bool send(int role, const uint8_t *frame, size_t size) override;
    void close(int role) override;
    void attach(MiniClient *c) override;
    // While held, this transport's engine thread waits before handing over what arrived, so the
    // client reads nothing more, as a client too slow for its stream would. Release it before
    // the transport goes.
    void holdReading(bool hold);

private:
    static void notify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *context);
    void waitWhileHeld();
    std::mutex holdLock_;
    std::condition_variable released_;
    bool held_ = false;
    void *module_ = nullptr;
    NetIoInterface *table_ = nullptr;
    ReleaseInterfaceProc release_ = nullptr;
    std::map<int, NetHandle> handles_; // guarded by the transports' common lock
};

// The program folder of the build (libSorvane.so, brokersim).
std::filesystem::path binFolder();

// A broker on the socket engine's server role, on a free loopback address of its own (its
// directory, main, trade and price ports).
struct ListeningBroker {
    // Builds the broker for each address tried (it announces its address in the server list).
    bool start(const brokersim::Scenario &scenario, brokersim::BrokerOptions options);

    std::unique_ptr<brokersim::Broker> broker;
    std::unique_ptr<brokersim::BrokerServer> server;
    std::u16string address;
    std::string error;
};

struct LoginResult {
    bool ok = false;
    std::string failedAt;
    std::u16string token;
    std::vector<std::u16string> markets;
    std::vector<std::u16string> groups;
    uint32_t productCount = 0;
    std::vector<uint8_t> orderList;
    uint32_t bankCount = 0;
    uint32_t rightsCount = 0;
    bool statementAtLogin = false;
    platform::SYSTEMTIME serverTime{}; // of the pre-login reply
    std::vector<uint8_t> statement;    // joined, when the login asked for it
};

class MiniClient {
public:
    explicit MiniClient(Transport &transport);
    ~MiniClient();

    // Sends a request record; gives its sequence number, 0 when it could not be sent.
    uint64_t request(int role, uint16_t type, const void *body, size_t size, uint32_t mode);
    template <class T> uint64_t request(int role, uint16_t type, const T &body, uint32_t mode) {
        return request(role, type, &body, sizeof body, mode);
    }
    // How long a wait lasts by default: over the engine a few seconds at most, directly nothing
    // (the broker has answered before the request call returns).
    std::chrono::milliseconds patience{10000};
    std::optional<Record> waitReply(uint64_t sequence) { return waitReply(sequence, patience); }
    std::optional<Record> waitReply(uint64_t sequence, std::chrono::milliseconds limit);
    // The n-th push of `kind` on `role` (from 0), waiting for it.
    std::optional<Record> waitPush(int role, uint16_t kind, size_t n = 0) { return waitPush(role, kind, n, patience); }
    std::optional<Record> waitPush(int role, uint16_t kind, size_t n, std::chrono::milliseconds limit);
    std::vector<Record> pushes(int role, uint16_t kind) const;
    size_t undecodable() const;
    size_t received() const;
    bool closed(int role) const;
    void clear();

    // The whole login sequence as the client runs it.
    LoginResult login(const std::u16string &host, const std::u16string &user, const std::u16string &password,
                      uint16_t directoryPort = 9912);

    CFrameCodec codec;
    std::u16string user;

    // Keep only a count of what arrives (for the benchmark's flood of pushes).
    bool countOnly = false;

    // From the transport.
    void deliver(int role, const uint8_t *frame, size_t size);
    void deliverClose(int role);

private:
    Transport &transport_;
    uint64_t sequence_ = 0;
    mutable std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<Record> records_;
    std::map<int, bool> closed_;
    size_t undecodable_ = 0;
    size_t received_ = 0;
};

// Fixed-width text helpers for building request bodies.
template <size_t N> void setText(char16_t (&field)[N], std::u16string_view text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1) * sizeof(char16_t));
}
template <size_t N> void setText(char (&field)[N], std::string_view text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

} // namespace brokersim_test
