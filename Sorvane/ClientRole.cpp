// The client role: one event-loop thread serves every client connection. Connect blocks (with
// the send time-out as its limit, 10 s by default) and hands the connected socket to the loop;
// ConnectAsync hands over a socket whose connect is under way and reports with NM_CONNECT.
#include "Sorvane/ClientRole.h"

#include "Sorvane/Connection.h"
#include "Sorvane/ErrorRecord.h"
#include "Sorvane/EventLoop.h"
#include "Sorvane/Pools.h"
#include "Sorvane/SocketSetup.h"
#include "platform/core/Utf16.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uint32_t kLineBase = 30000;

ClientContext *clientOf(NetIoInterface *table) {
    return table ? table->clientContext : nullptr;
}

// What both connects share: a prepared socket in a connection object on the client list, and the
// address it leads to. On failure everything made so far is gone and the record is filled.
SocketObj *prepareConnection(ClientContext *context, const NetEndpoint *endpoint, sockaddr_in &address,
                             NetErrorInfo *error) {
    if (!endpoint->host || sorvane::hostLength(endpoint->host, sorvane::kMaxHostChars) > sorvane::kMaxHostChars) {
        sorvane::fillError(error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int fd = sorvane::createSocket(endpoint->family, endpoint->type, endpoint->protocol);
    if (fd < 0) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(errno));
        return nullptr;
    }
    if (int code = sorvane::applySocketOptions(context, fd)) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(code));
        ::close(fd);
        return nullptr;
    }
    SocketObj *obj = AllocSocketObj(context, fd);
    if (!obj) {
        sorvane::fillError(error, SORVANE_LINE, ENOMEM);
        ::close(fd);
        return nullptr;
    }
    obj->loop.store(context->loops[0].get());
    sorvane::linkConnection(context, obj);
    sorvane::ResolvedAddress resolved;
    if (!sorvane::resolveHost(endpoint->host, endpoint->family, endpoint->port, resolved)) {
        sorvane::fillError(error, SORVANE_LINE, resolved.code, resolved.text);
        sorvane::unlinkConnection(context, obj);
        FreeSocketObj(context, obj);
        return nullptr;
    }
    address = resolved.address;
    return obj;
}

void dropConnection(ClientContext *context, SocketObj *obj, BufferObj *op) {
    if (op)
        FreeBufferObj(context, op);
    obj->recvSlot.store(nullptr);
    obj->sendSlot.store(kSlotIdle);
    sorvane::unlinkConnection(context, obj);
    FreeSocketObj(context, obj);
}

// The blocking connect waits as long as a send may (10 s by default); a send time-out of 0 means
// none, and then the connect still gives up after the default.
uint32_t connectTimeoutMs(ClientContext *context) {
    uint32_t ms = context->sendTimeoutMs.load();
    return ms ? ms : NETOPT_DEFAULT_SENDTIMEOUT_MS;
}

void copyHost(SocketObj *obj, const char16_t *host) {
    platform::copyField(obj->address, host);
}

} // namespace

int StartClient(NetIoInterface *table, NetErrorInfo *error) {
    sorvane::clearError(error);
    ClientContext *context = clientOf(table);
    if (!context) {
        sorvane::fillError(error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::unique_lock<std::mutex> guard(context->controlLock);
    EventLoop *loop = context->loops[0].get();
    if (loop->thread.joinable()) { // started twice: a second thread would serve nothing
        sorvane::fillError(error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (int code = sorvane::startLoopThread(loop)) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(code));
        guard.unlock();
        StopClient(table);
        return 0;
    }
    return 1;
}

NetHandle Connect(NetIoInterface *table, const NetEndpoint *endpoint, NetErrorInfo *error) {
    sorvane::clearError(error);
    ClientContext *context = clientOf(table);
    if (!context || !endpoint) {
        sorvane::fillError(error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    sockaddr_in address{};
    SocketObj *obj = prepareConnection(context, endpoint, address, error);
    if (!obj)
        return nullptr;
    if (int code = sorvane::connectWithTimeout(obj->socket.load(), address, connectTimeoutMs(context))) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(code));
        dropConnection(context, obj, nullptr);
        return nullptr;
    }
    copyHost(obj, endpoint->host);
    BufferObj *op = AllocBufferObj(context);
    if (!op) {
        sorvane::fillError(error, SORVANE_LINE, ENOMEM);
        dropConnection(context, obj, nullptr);
        return nullptr;
    }
    op->operation = kOpReceive;
    op->owner = obj;
    obj->recvSlot.store(op);
    sorvane::postPacket(obj->loop.load(), PacketKind::Adopt, obj);
    return obj;
}

int ConnectAsync(NetIoInterface *table, const NetEndpoint *endpoint, NetErrorInfo *error) {
    sorvane::clearError(error);
    ClientContext *context = clientOf(table);
    if (!context || !endpoint) {
        sorvane::fillError(error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return 0;
    }
    sockaddr_in address{};
    SocketObj *obj = prepareConnection(context, endpoint, address, error);
    if (!obj)
        return 0;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::bind(obj->socket.load(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(errno));
        dropConnection(context, obj, nullptr);
        return 0;
    }
    copyHost(obj, endpoint->host);
    BufferObj *op = AllocBufferObj(context);
    if (!op) {
        sorvane::fillError(error, SORVANE_LINE, ENOMEM);
        dropConnection(context, obj, nullptr);
        return 0;
    }
    op->operation = kOpConnect;
    op->owner = obj;
    obj->sendSlot.store(reinterpret_cast<uintptr_t>(op));
    if (::connect(obj->socket.load(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(errno));
        dropConnection(context, obj, op);
        return 0;
    }
    sorvane::postPacket(obj->loop.load(), PacketKind::AdoptConnect, obj);
    return 1;
}

void StopClient(NetIoInterface *table) {
    ClientContext *context = clientOf(table);
    if (!context)
        return;
    EventLoop *loop = context->loops[0].get();
    if (sorvane::tCurrentLoop == loop)
        return; // the client thread cannot wait for itself
    std::lock_guard<std::mutex> guard(context->controlLock);
    sorvane::stopLoopThread(loop);
    sorvane::discardPackets(loop);
    while (SocketObj *obj = sorvane::takeFirstConnection(context))
        DisposeOnStop(obj);
}
