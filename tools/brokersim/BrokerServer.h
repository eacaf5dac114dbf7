// The simulated broker on the socket engine's server role: it loads libSorvane.so by full path,
// listens on the directory, main, trade and price ports of one address, hands every received frame
// to the Broker and sends what it gives back, and runs the market at a set pace on a thread of its
// own. Each server's engine table hands the server itself back as the notification's context, so
// one process can run any number of brokers.
#pragma once

#include "tools/brokersim/Broker.h"

#include "Sorvane/NetIoInterface.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace brokersim {

// What keeps idle and crowding connections from locking clients out.
struct ServerLimits {
    // A connection that has not completed a login (nor sent a control request) by then is closed.
    std::chrono::milliseconds loginDeadline{30000};
    // Connections from one client address beyond this are refused.
    size_t connectionsPerAddress = 64;
};

class BrokerServer {
public:
    explicit BrokerServer(Broker &broker, ServerLimits limits = {});
    ~BrokerServer();
    BrokerServer(const BrokerServer &) = delete;
    BrokerServer &operator=(const BrokerServer &) = delete;

    // Loads the engine from `library` and listens on `host` at each port. False with a message
    // when the library, a free slot or a port is not to be had.
    bool start(const std::filesystem::path &library, const std::u16string &host, const std::vector<uint16_t> &ports,
               std::string &error);
    // Runs the market: `stepsPerSecond` trades a second, their pushes sent as they happen.
    void startMarket(double stepsPerSecond);
    // Stops the market, closes every connection, releases the engine. Safe to call twice.
    void stop();

    size_t connectionCount() const;
    // Where the server's own lines go (refusals, closes at the login deadline); standard error
    // unless set before start.
    std::function<void(const std::string &)> log;
    uint64_t framesSent() const { return framesSent_.load(); }

    // A client that has this many bytes sent to it still queued in the engine (it reads too
    // slowly) is disconnected, so that no client can make the broker's memory grow without bound.
    static constexpr size_t kDefaultQueueLimit = 8u * 1024 * 1024;
    void setQueueLimit(size_t bytes) { queueLimit_.store(bytes); }
    uint64_t slowClientsDropped() const { return slowDropped_.load(); }

private:
    void onNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer);
    void deliver(Outputs &out);
    // Counts a frame into its connection's queue; false (and the line in the log, once) when that
    // would pass the limit.
    bool reserveQueue(NetHandle handle, ConnectionId id, size_t bytes);
    void releaseQueue(NetHandle handle, size_t bytes);
    void marketLoop(double stepsPerSecond);
    bool admit(NetHandle handle, ConnectionId &id);
    void forget(NetHandle handle, ConnectionId &id);
    void watchLoop();
    void closeLateLogins();
    static void notify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *context);

    Broker &broker_;
    void *module_ = nullptr;
    NetIoInterface *table_ = nullptr;
    ReleaseInterfaceProc release_ = nullptr;
    bool serving_ = false;

    // Held from a call into the broker until its outputs are queued in the engine, so that frames
    // reach each connection in the order the broker made them (an order's received push before
    // the market thread's fill of it).
    std::mutex serial_;
    mutable std::shared_mutex handlesLock_; // shared while sending, exclusive to add or remove
    std::map<NetHandle, ConnectionId> ids_;
    std::map<ConnectionId, NetHandle> handles_;
    ConnectionId nextId_ = 1;
    std::atomic<uint64_t> framesSent_{0};

    struct Backlog {
        size_t bytes = 0; // sent to the engine, not yet given back
        bool cut = false; // over the limit: being disconnected
    };
    std::mutex backlogLock_;
    std::map<NetHandle, Backlog> backlog_;
    std::atomic<size_t> queueLimit_{kDefaultQueueLimit};
    std::atomic<uint64_t> slowDropped_{0};

    // Connections not yet logged in, with the time they were accepted, and the connections per
    // client address (handles lock).
    ServerLimits limits_;
    std::map<ConnectionId, uint64_t> acceptedAt_;
    std::map<ConnectionId, std::u16string> addressOf_;
    std::map<std::u16string, size_t> perAddress_;
    uint64_t refused_ = 0;
    std::thread watch_;

    std::mutex marketLock_;
    std::condition_variable marketWake_;
    bool marketStop_ = false;
    std::thread market_;
};

} // namespace brokersim
