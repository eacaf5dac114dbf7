// The event loop: epoll over the role's sockets plus one eventfd for posted packets. Each turn
// serves the ready sockets, the posted packets and the connections with more to read, and at its
// end returns the connections disposed during the turn to their pool, so that an event already
// fetched for a disposed connection never meets a reused object.
#include "Sorvane/EventLoop.h"

#include "Sorvane/Connection.h"
#include "Sorvane/ErrorRecord.h"
#include "Sorvane/Pools.h"
#include "platform/core/ThreadScheduling.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace sorvane {

thread_local EventLoop *tCurrentLoop = nullptr;

namespace {

constexpr int kEventsPerWait = 64;

bool isCurrent(const PostedPacket &packet) {
    return packet.obj->generation.load() == packet.generation && packet.obj->closeState.load() != kCloseDisposed;
}

void handlePacket(EventLoop *loop, const PostedPacket &packet) {
    clearError(&loop->error.info);
    if (packet.kind == PacketKind::Exit) {
        loop->exitRequested = true;
        return;
    }
    // A packet for an earlier life of the object, or for one already disposed, is stale.
    if (!isCurrent(packet))
        return;
    switch (packet.kind) {
    case PacketKind::Close:
        onCloseRequest(loop, packet.obj);
        break;
    case PacketKind::SendKick:
        SendNext(loop, packet.obj);
        break;
    case PacketKind::Adopt:
        onAdopt(loop, packet.obj);
        break;
    case PacketKind::AdoptConnect:
        onAdoptConnect(loop, packet.obj);
        break;
    case PacketKind::Exit:
        break;
    }
}

// Serves the packets other threads posted; after an exit packet the rest stay queued.
void servePostedPackets(EventLoop *loop) {
    uint64_t count = 0;
    ssize_t got = ::read(loop->wakeFd, &count, sizeof count);
    (void)got;
    std::vector<PostedPacket> packets;
    {
        std::lock_guard<std::mutex> guard(loop->queueLock);
        packets.swap(loop->queue);
    }
    size_t i = 0;
    while (i < packets.size() && !loop->exitRequested)
        handlePacket(loop, packets[i++]);
    if (i < packets.size()) {
        std::lock_guard<std::mutex> guard(loop->queueLock);
        loop->queue.insert(loop->queue.begin(), packets.begin() + static_cast<std::ptrdiff_t>(i), packets.end());
    }
}

void serveLocalPackets(EventLoop *loop) {
    while (!loop->localQueue.empty() && !loop->exitRequested) {
        std::vector<PostedPacket> packets;
        packets.swap(loop->localQueue);
        for (const PostedPacket &packet : packets) {
            if (loop->exitRequested)
                break;
            handlePacket(loop, packet);
        }
    }
}

void serveReadAgain(EventLoop *loop) {
    std::vector<SocketObj *> again;
    again.swap(loop->readAgain);
    for (SocketObj *obj : again) {
        obj->readPending = false;
        if (obj->closeState.load() == kCloseDisposed)
            continue;
        clearError(&loop->error.info);
        onReadAgain(loop, obj);
    }
}

// ---- deadlines ----

bool laterDue(const TimerEntry &a, const TimerEntry &b) {
    return a.due > b.due;
}

uint64_t &deadlineOf(SocketObj *obj, DeadlineKind kind) {
    return kind == DeadlineKind::Receive ? obj->recvDeadline : obj->sendDeadline;
}

bool &timerQueuedOf(SocketObj *obj, DeadlineKind kind) {
    return kind == DeadlineKind::Receive ? obj->recvTimerQueued : obj->sendTimerQueued;
}

void pushTimer(EventLoop *loop, const TimerEntry &entry) {
    loop->timers.push_back(entry);
    std::push_heap(loop->timers.begin(), loop->timers.end(), laterDue);
}

// Milliseconds until the soonest timer entry (-1: none), for epoll_wait.
int timerWait(EventLoop *loop) {
    if (loop->timers.empty())
        return -1;
    uint64_t now = platform::monotonicMs();
    uint64_t due = loop->timers.front().due;
    return due <= now ? 0 : static_cast<int>(std::min<uint64_t>(due - now, 0x7fffffff));
}

// Takes every entry that has come up. An entry for an earlier life of the object is dropped; a
// deadline that progress pushed back is queued again; one still passed fails what is under way.
void serveTimers(EventLoop *loop) {
    uint64_t now = platform::monotonicMs();
    while (!loop->timers.empty() && loop->timers.front().due <= now && !loop->exitRequested) {
        std::pop_heap(loop->timers.begin(), loop->timers.end(), laterDue);
        TimerEntry entry = loop->timers.back();
        loop->timers.pop_back();
        SocketObj *obj = entry.obj;
        if (obj->generation.load() != entry.generation || obj->closeState.load() == kCloseDisposed)
            continue;
        uint64_t deadline = deadlineOf(obj, entry.kind);
        if (deadline > now) {
            entry.due = deadline;
            pushTimer(loop, entry);
            continue;
        }
        timerQueuedOf(obj, entry.kind) = false;
        if (deadline == 0)
            continue;
        deadlineOf(obj, entry.kind) = 0;
        clearError(&loop->error.info);
        onDeadline(loop, obj, entry.kind);
        serveLocalPackets(loop);
    }
}

void freeDeferred(EventLoop *loop) {
    for (SocketObj *obj : loop->deferredFree) {
        if (obj->readPending)
            std::erase(loop->readAgain, obj);
        FreeSocketObj(obj->context, obj);
    }
    loop->deferredFree.clear();
}

void serveEvents(EventLoop *loop, const epoll_event *events, int count) {
    for (int i = 0; i < count && !loop->exitRequested; ++i) {
        if (events[i].data.ptr == loop) {
            servePostedPackets(loop);
            continue;
        }
        auto *obj = static_cast<SocketObj *>(events[i].data.ptr);
        if (obj->closeState.load() == kCloseDisposed)
            continue;
        clearError(&loop->error.info);
        onSocketEvent(loop, obj, events[i].events);
        // Sends asked for while serving this socket go out before the next socket is read.
        serveLocalPackets(loop);
    }
}

} // namespace

int openLoop(EventLoop *loop, RoleContext *context) {
    loop->context = context;
    loop->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (loop->epollFd < 0)
        return errno;
    loop->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (loop->wakeFd < 0)
        return errno;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = loop;
    if (::epoll_ctl(loop->epollFd, EPOLL_CTL_ADD, loop->wakeFd, &ev) != 0)
        return errno;
    return 0;
}

void closeLoop(EventLoop *loop) {
    if (loop->wakeFd >= 0)
        ::close(loop->wakeFd);
    if (loop->epollFd >= 0)
        ::close(loop->epollFd);
    loop->wakeFd = -1;
    loop->epollFd = -1;
}

void postPacket(EventLoop *loop, PacketKind kind, SocketObj *obj) {
    postPacket(loop, kind, obj, obj ? obj->generation.load() : 0);
}

void postPacket(EventLoop *loop, PacketKind kind, SocketObj *obj, uint32_t generation) {
    PostedPacket packet{kind, obj, generation};
    if (tCurrentLoop == loop) {
        loop->localQueue.push_back(packet);
        return;
    }
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(loop->queueLock);
        wake = loop->queue.empty();
        loop->queue.push_back(packet);
    }
    if (wake) {
        uint64_t one = 1;
        ssize_t put = ::write(loop->wakeFd, &one, sizeof one);
        (void)put;
    }
}

void discardPackets(EventLoop *loop) {
    {
        std::lock_guard<std::mutex> guard(loop->queueLock);
        loop->queue.clear();
    }
    loop->localQueue.clear();
    loop->readAgain.clear();
    loop->timers.clear();
    uint64_t count = 0;
    ssize_t got = ::read(loop->wakeFd, &count, sizeof count);
    (void)got;
}

void runLoop(EventLoop *loop) {
    platform::requestShortSlices(); // a loop sleeps until its sockets have work, then must run at once
    tCurrentLoop = loop;
    loop->exitRequested = false;
    epoll_event events[kEventsPerWait];
    while (!loop->exitRequested) {
        int timeout = loop->readAgain.empty() && loop->localQueue.empty() ? timerWait(loop) : 0;
        int count = ::epoll_wait(loop->epollFd, events, kEventsPerWait, timeout);
        if (count < 0 && errno != EINTR)
            break; // only a broken descriptor gets here
        if (count > 0)
            serveEvents(loop, events, count);
        if (!loop->exitRequested)
            serveTimers(loop);
        if (!loop->exitRequested)
            serveReadAgain(loop);
        serveLocalPackets(loop);
        freeDeferred(loop);
    }
    freeDeferred(loop);
    tCurrentLoop = nullptr;
}

int startLoopThread(EventLoop *loop) {
    try {
        loop->thread = std::thread(runLoop, loop);
    } catch (const std::system_error &e) {
        return e.code().value() ? e.code().value() : EAGAIN;
    }
    return 0;
}

void stopLoopThread(EventLoop *loop) {
    if (!loop->thread.joinable())
        return;
    postPacket(loop, PacketKind::Exit, nullptr);
    loop->thread.join();
}

void armDeadline(EventLoop *loop, SocketObj *obj, DeadlineKind kind) {
    uint32_t timeout = kind == DeadlineKind::Receive ? obj->recvTimeoutMs : obj->sendTimeoutMs;
    if (timeout == 0)
        return;
    uint64_t deadline = platform::monotonicMs() + timeout;
    deadlineOf(obj, kind) = deadline;
    bool &queued = timerQueuedOf(obj, kind);
    if (!queued) {
        queued = true;
        pushTimer(loop, TimerEntry{deadline, obj, obj->generation.load(), kind});
    }
}

int watchSocket(EventLoop *loop, SocketObj *obj, int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    ev.data.ptr = obj;
    return ::epoll_ctl(loop->epollFd, EPOLL_CTL_ADD, fd, &ev) == 0 ? 0 : errno;
}

} // namespace sorvane
