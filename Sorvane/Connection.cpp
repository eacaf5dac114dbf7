// One connection's receive, send and close, shared by both roles. A receive reads the 4-byte
// length, checks 4 < L < maximum, then reads the body straight into a buffer of L + 4 bytes that
// goes to the user whole; the next length is read in the same call as the end of a body. A send
// writes the user's frame without copying it. Closing the socket ends whatever was in flight at
// once, the way a failed completion would, and the close state machine then disposes the
// connection exactly once.
#include "Sorvane/Connection.h"

#include "Sorvane/ErrorRecord.h"
#include "Sorvane/EventLoop.h"
#include "Sorvane/Pools.h"
#include "platform/core/ByteReader.h"

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr uint32_t kLineBase = 20000;

// How much one connection may read in one turn before the others get theirs.
constexpr size_t kReadShare = 256 * 1024;

bool isServer(const SocketObj *obj) {
    return obj->role == kRoleServer;
}
const char *tagOf(const SocketObj *obj) {
    return obj->context->tag;
}

BufferObj *slotOperation(uintptr_t slot) {
    return slot > kSlotClaimed ? reinterpret_cast<BufferObj *>(slot) : nullptr;
}

NetResult resultOf(EventLoop *loop, int32_t ok) {
    return NetResult{ok, &loop->error.info};
}

// Hands a frame back because its connection is closing.
void handBackFrame(SocketObj *obj, BufferObj *op) {
    SORVANE_TRACE("--[%s]NM_FREE, Handle: 0x%lx\n", tagOf(obj), sorvane::traceHandle(obj));
    NetBuffer buffer{op->size, op->buffer};
    op->buffer = nullptr;
    op->size = 0;
    sorvane::notify(obj->context, nullptr, NM_FREE, nullptr, &buffer);
}

void freeOperation(SocketObj *obj, BufferObj *op) {
    FreeBufferObj(obj->context, op);
}

// ---- receive ----

void endReceive(SocketObj *obj, BufferObj *op) {
    obj->recvSlot.store(nullptr);
    freeOperation(obj, op);
}

// A receive failed: NM_RECV ok 0 while the connection is open, then the receive ends.
void receiveFailed(EventLoop *loop, SocketObj *obj, BufferObj *op, uint32_t line, int code) {
    sorvane::fillError(&loop->error.info, line, static_cast<uint32_t>(code));
    if (obj->closeState.load() == kCloseOpen) {
        SORVANE_TRACE("**[%s]NM_RECV, Handle: 0x%lx, ErrorCode: 0x%x\n", tagOf(obj), sorvane::traceHandle(obj),
                      static_cast<unsigned>(code));
        NetResult result = resultOf(loop, 0);
        sorvane::notify(obj->context, obj, NM_RECV, &result, nullptr);
    }
    endReceive(obj, op);
    UpdateCloseState(obj);
}

void peerClosed(EventLoop *, SocketObj *obj, BufferObj *op) {
    endReceive(obj, op);
    SORVANE_TRACE("--[%s]NM_GRACEFULCLOSE, Handle: 0x%lx\n", tagOf(obj), sorvane::traceHandle(obj));
    sorvane::notify(obj->context, obj, NM_GRACEFULCLOSE, nullptr, nullptr);
    UpdateCloseState(obj);
}

void deliverMessage(EventLoop *loop, SocketObj *obj, BufferObj *op) {
    NetBuffer buffer{op->size, op->buffer};
    op->buffer = nullptr; // the user's from here on
    op->size = 0;
    SORVANE_TRACE("--[%s]NM_RECV, Handle: 0x%lx\n", tagOf(obj), sorvane::traceHandle(obj));
    NetResult result = resultOf(loop, 1);
    sorvane::notify(obj->context, obj, NM_RECV, &result, &buffer);
}

// The length field is complete: check it and switch to the body. False with the error filled.
bool startBody(SocketObj *obj, BufferObj *op, uint32_t &line, int &code) {
    uint32_t length = 0;
    platform::ByteReader reader(op->lengthField, sizeof op->lengthField);
    reader.u32(length);
    if (!(length < obj->maxMsgLen && length > 4)) {
        line = SORVANE_LINE;
        code = EMSGSIZE;
        return false;
    }
    if (!AllocRecvBuffer(op, length + 4)) {
        line = SORVANE_LINE;
        code = ENOMEM;
        return false;
    }
    std::memcpy(op->buffer, op->lengthField, sizeof op->lengthField);
    op->phase = 1;
    op->bytesDone = 4;
    return true;
}

enum class ReadOutcome { Ended, Empty, Short, Full };

// Reads what the socket holds into the current part and hands over a message once it is whole.
// Ended: the receive is over (peer closed, failure, bad length). Empty: nothing to read now.
// Short: fewer bytes than asked for. Full: as many as asked for, so there may be more.
ReadOutcome readOnce(EventLoop *loop, SocketObj *obj, BufferObj *op, size_t &got) {
    iovec parts[2];
    int count = 1;
    if (op->phase == 0) {
        parts[0] = {op->lengthField + op->bytesDone, 4 - op->bytesDone};
    } else {
        // The end of this body and the next length field in one call.
        parts[0] = {op->buffer + op->bytesDone, op->size - op->bytesDone};
        parts[1] = {op->lengthField, sizeof op->lengthField};
        count = 2;
    }
    size_t wanted = parts[0].iov_len + (count == 2 ? parts[1].iov_len : 0);
    ssize_t n = ::readv(obj->socket.load(), parts, count);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ReadOutcome::Empty;
        if (errno == EINTR)
            return ReadOutcome::Full;
        receiveFailed(loop, obj, op, SORVANE_LINE, errno);
        return ReadOutcome::Ended;
    }
    if (n == 0) {
        peerClosed(loop, obj, op);
        return ReadOutcome::Ended;
    }
    if (UpdateCloseState(obj) != kStateOpen) {
        endReceive(obj, op);
        UpdateCloseState(obj);
        return ReadOutcome::Ended;
    }
    got = static_cast<size_t>(n);
    if (op->phase == 1) {
        size_t rest = op->size - op->bytesDone;
        if (got < rest) {
            op->bytesDone += static_cast<uint32_t>(got);
            return ReadOutcome::Short;
        }
        deliverMessage(loop, obj, op);
        op->phase = 0;
        op->bytesDone = static_cast<uint32_t>(got - rest); // the next length field, or part of it
    } else {
        op->bytesDone += static_cast<uint32_t>(got);
    }
    uint32_t line = 0;
    int code = 0;
    if (op->phase == 0 && op->bytesDone == 4 && !startBody(obj, op, line, code)) {
        receiveFailed(loop, obj, op, line, code);
        return ReadOutcome::Ended;
    }
    return got == wanted ? ReadOutcome::Full : ReadOutcome::Short;
}

// Reads until the socket is empty, the receive ends or this connection's share of the turn is
// used up (then it reads on in the next turn). A short read means the socket is empty unless the
// peer's close may be waiting behind the data (`drainFully`), when only EAGAIN ends the reading.
void readSome(EventLoop *loop, SocketObj *obj, bool drainFully) {
    size_t share = kReadShare;
    while (BufferObj *op = obj->recvSlot.load()) {
        if (obj->socket.load() < 0 || obj->closePosted.load())
            return; // the close request ends the receive
        size_t got = 0;
        ReadOutcome outcome = readOnce(loop, obj, op, got);
        if (outcome == ReadOutcome::Ended || outcome == ReadOutcome::Empty)
            return;
        if (outcome == ReadOutcome::Short && !drainFully)
            return;
        if (got >= share) {
            if (!obj->readPending) {
                obj->readPending = true;
                loop->readAgain.push_back(obj);
            }
            return;
        }
        share -= got;
    }
}

// ---- send ----

enum class WriteOutcome { Whole, Waiting, Failed };

WriteOutcome writeRest(SocketObj *obj, BufferObj *op, int &code) {
    int fd = obj->socket.load();
    while (op->bytesDone < op->size) {
        ssize_t n = ::send(fd, op->buffer + op->bytesDone, op->size - op->bytesDone, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            op->bytesDone += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return WriteOutcome::Waiting;
        code = n < 0 ? errno : EPIPE;
        return WriteOutcome::Failed;
    }
    return WriteOutcome::Whole;
}

void releaseSendSlot(SocketObj *obj) {
    if (isServer(obj))
        SORVANE_TRACE("OnSend1: 0x%lx, 0x%lx\n", sorvane::traceHandle(obj),
                      sorvane::traceHandle(reinterpret_cast<void *>(obj->sendSlot.load())));
    obj->sendSlot.store(kSlotIdle);
    if (isServer(obj))
        SORVANE_TRACE("OnSend2: 0x%lx, 0x%lx\n", sorvane::traceHandle(obj),
                      sorvane::traceHandle(reinterpret_cast<void *>(obj->sendSlot.load())));
}

// A whole frame went out: NM_SEND ok 1, and the slot is free for the next one.
void sendCompleted(EventLoop *loop, SocketObj *obj, BufferObj *op) {
    SORVANE_TRACE("--[%s]NM_SEND, Handle: 0x%lx\n", tagOf(obj), sorvane::traceHandle(obj));
    NetBuffer buffer{op->size, op->buffer};
    NetResult result = resultOf(loop, 1);
    sorvane::notify(obj->context, obj, NM_SEND, &result, &buffer);
    op->buffer = nullptr;
    freeOperation(obj, op);
    releaseSendSlot(obj);
}

// A send failed: the frame comes back with NM_FREE when closing, else with NM_SEND ok 0.
void sendFailed(EventLoop *loop, SocketObj *obj, BufferObj *op, uint32_t line, int code) {
    sorvane::fillError(&loop->error.info, line, static_cast<uint32_t>(code));
    if (obj->closeState.load() != kCloseOpen) {
        handBackFrame(obj, op);
    } else {
        SORVANE_TRACE("**[%s]NM_SEND, Handle: 0x%lx, ErrorCode: 0x%x\n", tagOf(obj), sorvane::traceHandle(obj),
                      static_cast<unsigned>(code));
        NetBuffer buffer{op->size, op->buffer};
        NetResult result = resultOf(loop, 0);
        sorvane::notify(obj->context, obj, NM_SEND, &result, &buffer);
    }
    op->buffer = nullptr;
    obj->sendSlot.store(kSlotIdle);
    freeOperation(obj, op);
    UpdateCloseState(obj);
}

// Puts the frame in the send slot and writes it. True when it went out whole (and was reported).
bool postSend(EventLoop *loop, SocketObj *obj, BufferObj *op) {
    obj->sendSlot.store(reinterpret_cast<uintptr_t>(op));
    SORVANE_TRACE("WSASend: 0x%lx, 0x%lx\n", sorvane::traceHandle(obj), sorvane::traceHandle(op));
    int code = 0;
    switch (writeRest(obj, op, code)) {
    case WriteOutcome::Whole:
        sendCompleted(loop, obj, op);
        return true;
    case WriteOutcome::Waiting:
        return false;
    case WriteOutcome::Failed:
        sendFailed(loop, obj, op, SORVANE_LINE, code);
        return false;
    }
    return false;
}

BufferObj *takeQueuedFrame(SocketObj *obj) {
    std::lock_guard<std::mutex> guard(obj->lock);
    BufferObj *op = obj->queueHead;
    if (op) {
        obj->queueHead = op->next;
        if (!obj->queueHead)
            obj->queueTail = nullptr;
        op->next = nullptr;
    }
    return op;
}

bool queueIsEmpty(SocketObj *obj) {
    std::lock_guard<std::mutex> guard(obj->lock);
    return obj->queueHead == nullptr;
}

// The socket can take more: go on with the frame in flight, then the queue.
void continueSend(EventLoop *loop, SocketObj *obj, BufferObj *op) {
    int code = 0;
    switch (writeRest(obj, op, code)) {
    case WriteOutcome::Whole:
        sendCompleted(loop, obj, op);
        SendNext(loop, obj);
        break;
    case WriteOutcome::Waiting:
        break;
    case WriteOutcome::Failed:
        sendFailed(loop, obj, op, SORVANE_LINE, code);
        break;
    }
}

// ---- connect ----

void connectFailed(EventLoop *loop, SocketObj *obj, BufferObj *op, uint32_t line, int code) {
    sorvane::fillError(&loop->error.info, line, static_cast<uint32_t>(code));
    SORVANE_TRACE("**[Client]NM_CONNECT, ErrorCode: 0x%x\n", static_cast<unsigned>(code));
    NetResult result = resultOf(loop, 0);
    sorvane::notify(obj->context, obj, NM_CONNECT, &result, nullptr);
    obj->sendSlot.store(kSlotIdle);
    freeOperation(obj, op);
    UpdateCloseState(obj);
}

// The connect finished: NM_CONNECT, then the same operation object becomes the first receive.
void connectFinished(EventLoop *loop, SocketObj *obj, BufferObj *op) {
    int code = 0;
    socklen_t length = sizeof code;
    if (::getsockopt(obj->socket.load(), SOL_SOCKET, SO_ERROR, &code, &length) != 0)
        code = errno;
    if (code == EINPROGRESS || code == EALREADY)
        return;
    if (code != 0) {
        connectFailed(loop, obj, op, SORVANE_LINE, code);
        return;
    }
    obj->sendSlot.store(kSlotIdle);
    SORVANE_TRACE("--[Client]NM_CONNECT, Handle: 0x%lx\n", sorvane::traceHandle(obj));
    NetResult result = resultOf(loop, 1);
    sorvane::notify(obj->context, obj, NM_CONNECT, &result, nullptr);
    *op = BufferObj{};
    op->operation = kOpReceive;
    op->owner = obj;
    obj->recvSlot.store(op);
    readSome(loop, obj, true);
    // Frames queued while the connect held the send slot go out now.
    if (obj->closeState.load() == kCloseOpen)
        SendNext(loop, obj);
}

// ---- disposal ----

void traceClose(SocketObj *obj, BufferObj *recvOp, BufferObj *sendOp) {
    if (isServer(obj))
        SORVANE_TRACE("/////[Server]NM_CLOSE, Handle: 0x%lx, 0x%lx, 0x%lx\n", sorvane::traceHandle(obj),
                      sorvane::traceHandle(recvOp), sorvane::traceHandle(sendOp));
    else
        SORVANE_TRACE("/////[Client]NM_CLOSE, Handle: 0x%lx\n", sorvane::traceHandle(obj));
}

void closeSocketForDisposal(SocketObj *obj) {
    int fd = obj->socket.exchange(-1);
    if (fd >= 0) {
        SORVANE_TRACE("////CloseSocket, FreeSocketObj.\n");
        ::close(fd);
    }
}

// Takes the whole send queue. The close state is already disposed, so Send refuses from here on.
BufferObj *takeWholeQueue(SocketObj *obj) {
    std::lock_guard<std::mutex> guard(obj->lock);
    BufferObj *head = obj->queueHead;
    obj->queueHead = nullptr;
    obj->queueTail = nullptr;
    return head;
}

void disposeInOrder(SocketObj *obj) {
    RoleContext *context = obj->context;
    obj->generation.fetch_add(1);
    BufferObj *recvOp = obj->recvSlot.exchange(nullptr);
    BufferObj *sendOp = slotOperation(obj->sendSlot.exchange(kSlotIdle));
    // The socket goes first, so nothing can still be reading into or writing from what follows.
    closeSocketForDisposal(obj);
    if (recvOp)
        freeOperation(obj, recvOp);
    if (sendOp) {
        if (sendOp->operation == kOpSend)
            handBackFrame(obj, sendOp);
        freeOperation(obj, sendOp);
    }
    for (BufferObj *op = takeWholeQueue(obj); op;) {
        BufferObj *next = op->next;
        handBackFrame(obj, op);
        freeOperation(obj, op);
        op = next;
    }
    sorvane::unlinkConnection(context, obj);
    traceClose(obj, recvOp, sendOp);
    sorvane::notify(context, obj, NM_CLOSE, nullptr, nullptr);
}

} // namespace

// ---- the close state machine ----

int UpdateCloseState(SocketObj *obj) {
    uint32_t state = obj->closeState.load();
    if (state == kCloseOpen)
        return kStateOpen;
    if (obj->recvSlot.load() == nullptr) {
        uint32_t expected = kCloseRequested;
        obj->closeState.compare_exchange_strong(expected, kCloseRecvIdle);
        expected = kCloseSendIdle;
        obj->closeState.compare_exchange_strong(expected, kCloseBothIdle);
    }
    if (obj->sendSlot.load() == kSlotIdle) {
        uint32_t expected = kCloseRequested;
        obj->closeState.compare_exchange_strong(expected, kCloseSendIdle);
        expected = kCloseRecvIdle;
        obj->closeState.compare_exchange_strong(expected, kCloseBothIdle);
    }
    uint32_t expected = kCloseBothIdle;
    if (obj->closeState.compare_exchange_strong(expected, kCloseDisposed)) {
        DisposeConnection(obj);
        return kStateFreed;
    }
    return obj->closeState.load() == kCloseDisposed ? kStateFreed : kStateClosing;
}

void DisposeConnection(SocketObj *obj) {
    disposeInOrder(obj);
    EventLoop *loop = sorvane::tCurrentLoop;
    if (loop && obj->loop.load() == loop)
        loop->deferredFree.push_back(obj); // an event of this turn may still name it
    else
        FreeSocketObj(obj->context, obj);
}

void DisposeOnStop(SocketObj *obj) {
    if (obj->closeState.exchange(kCloseDisposed) == kCloseDisposed)
        return;
    disposeInOrder(obj);
    FreeSocketObj(obj->context, obj);
}

void SendNext(EventLoop *loop, SocketObj *obj) {
    for (;;) {
        uintptr_t expected = kSlotIdle;
        if (!obj->sendSlot.compare_exchange_strong(expected, kSlotClaimed))
            return; // a send is in flight or being started
        BufferObj *op = UpdateCloseState(obj) == kStateOpen ? takeQueuedFrame(obj) : nullptr;
        if (!op) {
            obj->sendSlot.store(kSlotIdle);
            if (UpdateCloseState(obj) != kStateOpen)
                return;
            // A Send may have queued a frame after we looked and seen the slot claimed.
            if (queueIsEmpty(obj))
                return;
            continue;
        }
        if (!postSend(loop, obj, op))
            return;
    }
}

namespace sorvane {

void notify(RoleContext *context, NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer) {
    if (context->callback)
        context->callback(handle, code, result, buffer);
}

void onCloseRequest(EventLoop *loop, SocketObj *obj) {
    int fd = obj->socket.exchange(-1);
    if (fd >= 0) {
        SORVANE_TRACE("////[%s]CloseSocket, %sThread.\n", tagOf(obj), tagOf(obj));
        ::close(fd);
    }
    uint32_t expected = kCloseOpen;
    obj->closeState.compare_exchange_strong(expected, kCloseRequested);
    // With the socket gone, what was in flight ends now, as its failed completion would end it.
    if (BufferObj *op = obj->recvSlot.load())
        endReceive(obj, op);
    if (BufferObj *op = slotOperation(obj->sendSlot.load())) {
        if (op->operation == kOpConnect)
            connectFailed(loop, obj, op, SORVANE_LINE, ECANCELED);
        else
            sendFailed(loop, obj, op, SORVANE_LINE, ECANCELED);
        return; // both ran the close state machine
    }
    UpdateCloseState(obj);
}

void onAdopt(EventLoop *loop, SocketObj *obj) {
    if (isServer(obj)) {
        SORVANE_TRACE("--[Server]NM_ACCEPT, Handle: 0x%lx\n", traceHandle(obj));
        NetResult result = resultOf(loop, 1);
        notify(obj->context, obj, NM_ACCEPT, &result, nullptr);
    }
    BufferObj *op = obj->recvSlot.load();
    int code = watchSocket(loop, obj, obj->socket.load());
    if (code != 0 && op) {
        receiveFailed(loop, obj, op, SORVANE_LINE, code);
        return;
    }
    // Frames the user queued before the socket was watched.
    if (obj->sendSlot.load() == kSlotIdle && !queueIsEmpty(obj))
        SendNext(loop, obj);
}

void onAdoptConnect(EventLoop *loop, SocketObj *obj) {
    BufferObj *op = slotOperation(obj->sendSlot.load());
    int code = watchSocket(loop, obj, obj->socket.load());
    if (code != 0 && op)
        connectFailed(loop, obj, op, SORVANE_LINE, code);
}

void onSocketEvent(EventLoop *loop, SocketObj *obj, uint32_t events) {
    constexpr uint32_t kWritable = EPOLLOUT | EPOLLERR | EPOLLHUP;
    constexpr uint32_t kReadable = EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP;
    BufferObj *sendOp = slotOperation(obj->sendSlot.load());
    if (sendOp && sendOp->operation == kOpConnect) {
        if (events & kWritable)
            connectFinished(loop, obj, sendOp);
        return;
    }
    if ((events & kReadable) && obj->recvSlot.load())
        readSome(loop, obj, (events & (EPOLLRDHUP | EPOLLERR | EPOLLHUP)) != 0);
    if (obj->closeState.load() == kCloseDisposed || obj->socket.load() < 0)
        return;
    if (events & kWritable) {
        sendOp = slotOperation(obj->sendSlot.load());
        if (sendOp && sendOp->operation == kOpSend)
            continueSend(loop, obj, sendOp);
    }
}

void onReadAgain(EventLoop *loop, SocketObj *obj) {
    if (obj->recvSlot.load())
        readSome(loop, obj, true);
}

} // namespace sorvane
