// A scripted broker on the socket engine's server role: a second table of the same
// libSorvane.so listens on loopback, records every request the session sends (plain frames)
// and sends the replies and pushes the test chooses on the connection it chooses.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Sorvane/NetIoInterface.h"

namespace session_test {

class ScriptedPeer {
public:
    struct Request {
        NetHandle connection;
        std::vector<uint8_t> record;
        uint64_t sequence() const;
        uint16_t type() const;
    };

    ScriptedPeer();
    ~ScriptedPeer();
    bool listening() const { return table_ != nullptr; }
    uint16_t port() const { return port_; }

    // The server side of the next connection the session opens.
    NetHandle nextAccepted(std::chrono::milliseconds bound = std::chrono::seconds(10));
    bool nextRequest(Request &out, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Sends a record in a plain frame.
    bool send(NetHandle connection, const std::vector<uint8_t> &record);
    void close(NetHandle connection);

private:
    static void Notify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *context);
    void onNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer);

    void *module_ = nullptr;
    NetIoInterface *table_ = nullptr;
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<NetHandle> accepted_;
    size_t acceptedTaken_ = 0;
    std::vector<Request> requests_;
    size_t requestsTaken_ = 0;
};

} // namespace session_test
