// The server role: an accept thread watches the listening sockets and takes new connections;
// each connection is handed to one of four workers (in turn), which announces it with NM_ACCEPT
// and serves its receives, sends and close from then on. A listening socket binds the endpoint's
// own host, or every local address for an empty host or "0.0.0.0".
#include "Sorvane/ServerRole.h"

#include "Sorvane/Connection.h"
#include "Sorvane/ErrorRecord.h"
#include "Sorvane/EventLoop.h"
#include "Sorvane/Pools.h"
#include "Sorvane/SocketSetup.h"
#include "platform/core/Time.h"
#include "platform/core/Utf16.h"

#include <arpa/inet.h>
#include <cerrno>
#include <string>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr uint32_t kLineBase = 40000;
// Connections that are complete but not yet accepted wait in this queue; the kernel may cap it at
// a lower system limit.
constexpr int kListenBacklog = 200;
// At most this many connections are taken per wake-up of one listening socket.
constexpr int kAcceptsPerWake = 100;
// After running out of descriptors or memory, a listening socket rests this long.
constexpr int kAcceptPauseMs = 100;

ServerContext *serverOf(NetIoInterface *table) {
    return table ? table->serverContext : nullptr;
}

// The result points at the record inside the context rather than at a copy, so the next accept
// failure overwrites it.
NetResult failedResult(ServerContext *context) {
    return NetResult{0, &context->acceptError.info};
}

// The handle is null because no connection exists that the user could be told about.
void reportAcceptFailure(ServerContext *context, uint32_t line, int code) {
    sorvane::fillError(&context->acceptError.info, line, static_cast<uint32_t>(code));
    SORVANE_TRACE("**[Server]NM_ACCEPT, ErrorCode: 0x%x\n", static_cast<unsigned>(code));
    NetResult result = failedResult(context);
    sorvane::notify(context, nullptr, NM_ACCEPT, &result, nullptr);
}

void closeAcceptedSocket(int fd) {
    SORVANE_TRACE("////[Server]CloseSocket, OnAccept.\n");
    ::close(fd);
}

void writePeerAddress(SocketObj *obj, const sockaddr_in &peer) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    platform::copyField(obj->address, platform::fromUtf8(text));
}

// Takes the workers in turn: with four of them, counts 0 to 3 pick each once and count 4 is back
// at the first. The counter is unsigned, so its wrap-around cannot produce a negative index.
EventLoop *nextWorker(ServerContext *context) {
    uint32_t n = context->nextLoop.fetch_add(1);
    return context->loops[n % context->loops.size()].get();
}

// A connection was accepted: prepare it and hand it to a worker, which announces it.
void onAccepted(ServerContext *context, int fd, const sockaddr_in &peer) {
    sorvane::clearError(&context->acceptError.info);
    if (int code = sorvane::applySocketOptions(context, fd)) {
        closeAcceptedSocket(fd);
        reportAcceptFailure(context, SORVANE_LINE, code);
        return;
    }
    SocketObj *obj = AllocSocketObj(context, fd);
    if (!obj) {
        closeAcceptedSocket(fd);
        reportAcceptFailure(context, SORVANE_LINE, ENOMEM);
        return;
    }
    BufferObj *op = AllocBufferObj(context);
    if (!op) {
        // From here on the object owns the descriptor, and FreeSocketObj closes it; calling
        // closeAcceptedSocket as well would close it twice.
        FreeSocketObj(context, obj);
        reportAcceptFailure(context, SORVANE_LINE, ENOMEM);
        return;
    }
    writePeerAddress(obj, peer);
    obj->loop.store(nextWorker(context));
    op->operation = kOpReceive;
    op->owner = obj;
    // The first receive operation is in place before the worker learns of the connection.
    obj->recvSlot.store(op);
    // Linked before it is posted, because the worker may act on the connection at once, and
    // stopServer finds connections only through this list, even when the packet was never handled.
    sorvane::linkConnection(context, obj);
    sorvane::postPacket(obj->loop.load(), PacketKind::Adopt, obj);
}

// These errors leave the waiting connection in the queue, so the socket stays readable and an
// immediate retry would spin.
bool outOfResources(int code) {
    return code == EMFILE || code == ENFILE || code == ENOBUFS || code == ENOMEM;
}

// The event mask stays empty, so waiting connections no longer wake the thread. The socket remains
// in the epoll set, which is why resumeListening can use EPOLL_CTL_MOD too.
void pauseListening(ServerContext *context, ListenObj *listen) {
    epoll_event ev{};
    ev.data.ptr = listen;
    ::epoll_ctl(context->acceptEpollFd, EPOLL_CTL_MOD, listen->socket, &ev);
    listen->paused = true;
}

// Wakes every paused socket at once, since the accept thread keeps a single resume time for all of
// them.
bool resumeListening(ServerContext *context) {
    bool any = false;
    for (ListenObj *listen = context->listenList; listen; listen = listen->next) {
        if (!listen->paused)
            continue;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = listen;
        ::epoll_ctl(context->acceptEpollFd, EPOLL_CTL_MOD, listen->socket, &ev);
        listen->paused = false;
        any = true;
    }
    return any;
}

// The cap gives other listening sockets and the stop event a turn. Connections beyond it are not
// lost: the watch is level-triggered, so epoll_wait reports the socket again.
void acceptWaiting(ServerContext *context, ListenObj *listen) {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = ::accept4(listen->socket, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            onAccepted(context, fd, peer);
            continue;
        }
        int code = errno;
        if (code == EAGAIN || code == EWOULDBLOCK)
            return;
        if (code == EINTR)
            continue;
        // An error that concerns just one connection, such as an abort by the peer, is reported
        // and the loop goes on; only a lack of resources ends it early.
        sorvane::clearError(&context->acceptError.info);
        reportAcceptFailure(context, SORVANE_LINE, code);
        if (outOfResources(code)) {
            pauseListening(context, listen);
            return;
        }
    }
}

// Sent just before the accept thread ends. The workers are not stopped by it, and the thread stays
// joinable until stopServer joins it.
void reportAcceptThreadFailure(ServerContext *context, uint32_t line, int code) {
    sorvane::fillError(&context->acceptError.info, line, static_cast<uint32_t>(code));
    SORVANE_TRACE("**[Server]NM_EXCEPT, ErrorCode: 0x%x\n", static_cast<unsigned>(code));
    NetResult result = failedResult(context);
    sorvane::notify(context, nullptr, NM_EXCEPT, &result, nullptr);
}

// Waits for listening sockets and the stop event. The ListenObj pointers in the events stay valid
// because stopServer deletes those objects only after joining this thread.
void acceptThread(ServerContext *context) {
    epoll_event events[16];
    uint64_t resumeAt = 0; // when paused listening sockets take connections again; 0: none paused
    for (;;) {
        int timeout = -1;
        if (resumeAt) {
            uint64_t now = platform::monotonicMs();
            if (now >= resumeAt) {
                resumeListening(context);
                resumeAt = 0;
            } else {
                // The difference is at most kAcceptPauseMs, so the cast cannot overflow.
                timeout = static_cast<int>(resumeAt - now);
            }
        }
        int count = ::epoll_wait(context->acceptEpollFd, events, 16, timeout);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            reportAcceptThreadFailure(context, SORVANE_LINE, errno);
            return;
        }
        for (int i = 0; i < count; ++i) {
            if (events[i].data.ptr == nullptr)
                return; // the stop event
            auto *listen = static_cast<ListenObj *>(events[i].data.ptr);
            acceptWaiting(context, listen);
            // The first pause sets the time for all. If one socket pauses at 5000 ms, everything
            // resumes at 5100, so a second one that pauses at 5060 rests only 40 ms.
            if (listen->paused && !resumeAt)
                resumeAt = platform::monotonicMs() + kAcceptPauseMs;
        }
    }
}

// One endpoint: a listening socket on its host (or every address) and port, watched by the
// accept thread. 0 on success; else the record is filled.
bool listenOn(ServerContext *context, const NetEndpoint &endpoint, NetErrorInfo *error) {
    // The object joins the list before anything can fail. Each early return may therefore leave
    // the socket open, as stopServer closes and deletes whatever the list holds.
    auto *listen = new ListenObj;
    listen->next = context->listenList;
    context->listenList = listen;
    listen->family = endpoint.family;
    listen->type = endpoint.type;
    listen->protocol = endpoint.protocol;
    listen->socket = sorvane::createSocket(endpoint.family, endpoint.type, endpoint.protocol);
    if (listen->socket < 0) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(errno));
        return false;
    }
    // Set before bind, so that a restarted server can take its port again while old connections on
    // it are still in TIME_WAIT.
    int on = 1;
    ::setsockopt(listen->socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sorvane::ResolvedAddress resolved;
    // An empty host is replaced by the numeric form, which resolveHost parses directly without a
    // name lookup.
    const char16_t *host = sorvane::isWildcardHost(endpoint.host) ? u"0.0.0.0" : endpoint.host;
    if (!sorvane::resolveHost(host, endpoint.family, endpoint.port, resolved)) {
        // A failed lookup often has no errno, so the resolver's own code and text go into the
        // record.
        sorvane::fillError(error, SORVANE_LINE, resolved.code, resolved.text);
        return false;
    }
    if (::bind(listen->socket, reinterpret_cast<const sockaddr *>(&resolved.address), sizeof resolved.address) != 0) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(errno));
        return false;
    }
    if (::listen(listen->socket, kListenBacklog) != 0) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(errno));
        return false;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = listen;
    if (::epoll_ctl(context->acceptEpollFd, EPOLL_CTL_ADD, listen->socket, &ev) != 0) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(errno));
        return false;
    }
    return true;
}

// The accept thread's epoll set with its stop eventfd. 0 on success, else the errno.
int openAcceptWatch(ServerContext *context) {
    // On failure nothing is closed here; the caller runs stopServer, which closes each descriptor
    // that is not negative.
    context->acceptEpollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (context->acceptEpollFd < 0)
        return errno;
    context->stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (context->stopFd < 0)
        return errno;
    epoll_event ev{};
    ev.events = EPOLLIN;
    // The null pointer marks the stop event, as every listening socket registers its ListenObj
    // instead.
    ev.data.ptr = nullptr;
    return ::epoll_ctl(context->acceptEpollFd, EPOLL_CTL_ADD, context->stopFd, &ev) == 0 ? 0 : errno;
}

// Exactly kMaxListenEndpoints entries are accepted. A host found at that index returns one more
// than the limit, which StartServer refuses, so an unterminated list is not scanned further.
// Over-long hosts are flagged while counting continues.
size_t countEndpoints(const NetEndpoint *endpoints, bool &hostTooLong) {
    size_t n = 0;
    hostTooLong = false;
    for (; endpoints[n].host; ++n) {
        if (n >= kMaxListenEndpoints)
            return n + 1;
        if (sorvane::hostLength(endpoints[n].host, sorvane::kMaxHostChars) > sorvane::kMaxHostChars)
            hostTooLong = true;
    }
    return n;
}

// Stops whatever of the server role is running, in the order that lets nothing wait for ever:
// the accept thread, then the workers; then the listening sockets go and the connections are
// disposed on this thread.
void stopServer(ServerContext *context) {
    // The accept thread goes first because it posts packets to the workers. It is joinable only if
    // it was started, so this also works after a StartServer that failed halfway.
    if (context->acceptThread.joinable()) {
        uint64_t one = 1;
        ssize_t put = ::write(context->stopFd, &one, sizeof one);
        (void)put;
        context->acceptThread.join();
    }
    for (auto &loop : context->loops)
        sorvane::stopLoopThread(loop.get());
    // Closed only after the join, since the accept thread waits on both descriptors until then.
    if (context->stopFd >= 0)
        ::close(context->stopFd);
    if (context->acceptEpollFd >= 0)
        ::close(context->acceptEpollFd);
    context->stopFd = -1;
    context->acceptEpollFd = -1;
    while (ListenObj *listen = context->listenList) {
        context->listenList = listen->next;
        if (listen->socket >= 0) {
            SORVANE_TRACE("////[Server]CloseSocket, CloseServer.\n");
            ::close(listen->socket);
        }
        delete listen;
    }
    // Packets may still point at connections, so they are dropped before those connections are
    // disposed.
    for (auto &loop : context->loops)
        sorvane::discardPackets(loop.get());
    // With all threads stopped, no worker can touch a connection while it is disposed here. Each
    // one leaves the list first, so the loop ends when the list is empty.
    while (SocketObj *obj = sorvane::takeFirstConnection(context))
        DisposeOnStop(obj);
    context->running = false;
}

// A worker is recognised by the loop it is running, the accept thread by its id. The user's
// callback runs on these threads, so a call from inside it is detected here.
bool isServerThread(ServerContext *context) {
    for (auto &loop : context->loops)
        if (sorvane::tCurrentLoop == loop.get())
            return true;
    return context->acceptThread.joinable() && context->acceptThread.get_id() == std::this_thread::get_id();
}

} // namespace

int StartServer(NetIoInterface *table, const NetEndpoint *endpoints, NetErrorInfo *error) {
    sorvane::clearError(error);
    ServerContext *context = serverOf(table);
    if (!context || !endpoints) {
        sorvane::fillError(error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The whole list is checked before anything starts, so a bad argument needs no clean-up.
    bool hostTooLong = false;
    if (countEndpoints(endpoints, hostTooLong) > kMaxListenEndpoints || hostTooLong) {
        sorvane::fillError(error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Held to the end, so starting and stopping cannot overlap; stopServer relies on its caller
    // holding this lock.
    std::lock_guard<std::mutex> guard(context->controlLock);
    if (context->running) {
        sorvane::fillError(error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Set before the first step that can fail. Every failure below goes through stopServer, which
    // sets it back, so StartServer can be tried again.
    context->running = true;
    for (auto &loop : context->loops) {
        if (int code = sorvane::startLoopThread(loop.get())) {
            sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(code));
            stopServer(context);
            return 0;
        }
    }
    if (int code = openAcceptWatch(context)) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(code));
        stopServer(context);
        return 0;
    }
    // Either every endpoint listens or none does: one failure takes down those already opened.
    // Clients that connect meanwhile wait in the backlog.
    for (const NetEndpoint *endpoint = endpoints; endpoint->host; ++endpoint) {
        if (!listenOn(context, *endpoint, error)) {
            stopServer(context);
            return 0;
        }
    }
    // Started last, when the workers run and the listen list is complete, so the accept thread can
    // read that list without a lock.
    try {
        context->acceptThread = std::thread(acceptThread, context);
    } catch (const std::system_error &e) {
        sorvane::fillError(error, SORVANE_LINE, static_cast<uint32_t>(e.code().value()));
        stopServer(context);
        return 0;
    }
    return 1;
}

void CloseServer(NetIoInterface *table) {
    ServerContext *context = serverOf(table);
    // Checked before taking the lock: another thread may hold it in stopServer while joining this
    // one, and waiting for the lock would then block both for ever.
    if (!context || isServerThread(context))
        return; // a server thread cannot wait for itself
    std::lock_guard<std::mutex> guard(context->controlLock);
    stopServer(context);
}
