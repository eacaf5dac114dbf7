// The scripted broker over the engine's server role (see ScriptedPeer.h).
#include "tests/session/ScriptedPeer.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/Kelvara/ServerFrames.h"
#include "platform/core/ByteReader.h"
#include "platform/core/Paths.h"

namespace session_test {

namespace {

// A loopback port that is free right now.
uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves sin_port at 0, which makes bind pick a free port; getsockname then reads
    // which one. If either call fails the result is 0.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    // The socket is closed by now, so another process can take the port before the server binds
    // it. The constructor therefore retries.
    return port;
}

} // namespace

// The sequence is the 64-bit value at offset 8 of the record header. A test echoes it in a reply
// so that the session can match the two.
uint64_t ScriptedPeer::Request::sequence() const {
    uint64_t value = 0;
    platform::readAt(record.data(), record.size(), 8, value);
    return value;
}

uint16_t ScriptedPeer::Request::type() const {
    uint16_t value = 0;
    platform::readAt(record.data(), record.size(), 0, value);
    return value;
}

// Construction reports no error itself: whenever a step fails, table_ stays null and listening()
// gives false. Check that before calling send or close, which use table_ directly.
ScriptedPeer::ScriptedPeer() {
    module_ = dlopen(platform::programFile(SORVANE_LIBRARY_NAME).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_)
        return;
    auto query = reinterpret_cast<QueryInterfaceProc>(dlsym(module_, "QueryInterface"));
    NetErrorRecord error;
    // The engine hands `this` back as the context of each notification, which is how the static
    // Notify finds its object.
    NetInterfaceParams params{&ScriptedPeer::Notify, &error.info, this};
    NetIoInterface *table = query ? query(NETIO_INTERFACE_ID, &params) : nullptr;
    if (!table)
        return;
    // Each of the up to five attempts probes a new port, since the previous one may have been
    // taken between the probe and StartServer.
    for (int attempt = 0; attempt < 5 && !table_; ++attempt) {
        port_ = freeLoopbackPort();
        // StartServer gets no count; the array ends with an entry whose address is null.
        const NetEndpoint endpoints[2] = {{u"127.0.0.1", 6, port_, 2, 1}, {nullptr, 0, 0, 0, 0}};
        if (table->StartServer(table, endpoints, &error.info))
            table_ = table;
    }
    // The destructor releases only a table that started, so one that never did is released here.
    if (!table_)
        reinterpret_cast<ReleaseInterfaceProc>(dlsym(module_, "ReleaseInterface"))(NETIO_INTERFACE_ID, table);
}

// The library is unloaded last, because the table's functions and ReleaseInterface live in it.
ScriptedPeer::~ScriptedPeer() {
    if (table_) {
        table_->CloseServer(table_);
        reinterpret_cast<ReleaseInterfaceProc>(dlsym(module_, "ReleaseInterface"))(NETIO_INTERFACE_ID, table_);
    }
    if (module_)
        dlclose(module_);
}

void ScriptedPeer::Notify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *context) {
    static_cast<ScriptedPeer *>(context)->onNotify(handle, code, result, buffer);
}

// The lock covers both lists, since the test thread reads them while notifications add to them.
void ScriptedPeer::onNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer) {
    const bool ok = result && result->ok;
    std::lock_guard lock(mutex_);
    switch (code) {
    case NM_ACCEPT:
        if (ok && handle)
            accepted_.push_back(handle);
        break;
    case NM_RECV:
        if (ok && buffer && buffer->data) {
            Request request{handle, {}};
            uint32_t mode = 0;
            // No keys are passed, so this peer reads plain frames; the decoded mode is not kept.
            kelvara::decodeClientFrame(static_cast<const uint8_t *>(buffer->data), buffer->size, nullptr, nullptr, mode,
                                       request.record);
            requests_.push_back(std::move(request));
            // A received buffer goes back through the engine's FreeBuffer, unlike the sent ones
            // below, which came from malloc in send().
            table_->FreeBuffer(table_, buffer->data);
        }
        break;
    case NM_SEND:
    case NM_FREE:
        if (buffer)
            std::free(buffer->data);
        break;
    default:
        break;
    }
    // Waits for connections and for requests share one condition variable, so all waiters wake and
    // each checks its own list.
    changed_.notify_all();
}

NetHandle ScriptedPeer::nextAccepted(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, bound, [this] { return acceptedTaken_ < accepted_.size(); }))
        return nullptr;
    // Entries stay in the list and only the index advances, so each connection is handed out once,
    // in order of acceptance.
    return accepted_[acceptedTaken_++];
}

bool ScriptedPeer::nextRequest(Request &out, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, bound, [this] { return requestsTaken_ < requests_.size(); }))
        return false;
    out = requests_[requestsTaken_++];
    return true;
}

bool ScriptedPeer::send(NetHandle connection, const std::vector<uint8_t> &record) {
    std::vector<uint8_t> frame;
    if (!kelvara::buildServerFrame(0, record.data(), record.size(), nullptr, nullptr, frame))
        return false;
    // The engine keeps the buffer after Send returns, so it gets a heap copy that onNotify frees
    // on NM_SEND or NM_FREE.
    void *copy = std::malloc(frame.size());
    std::memcpy(copy, frame.data(), frame.size());
    NetErrorRecord error;
    if (!table_->Send(table_, connection, copy, static_cast<uint32_t>(frame.size()), &error.info)) {
        // After a refused send the copy still belongs to this function.
        std::free(copy);
        return false;
    }
    return true;
}

void ScriptedPeer::close(NetHandle connection) {
    table_->CloseConnection(table_, connection);
}

} // namespace session_test
