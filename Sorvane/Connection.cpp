// One connection's receive, send and close, shared by both roles. A read takes as much as the
// socket holds: the rest of a body straight into its buffer, everything after it into the loop's
// chunk, out of which whole messages are cut (length checked 4 < L < maximum, each message in a
// buffer of L + 4 bytes that goes to the user whole, in order). A send gathers the queued frames
// into one sendmsg, up to a bound, without copying them, and reports each frame once. A message
// half received, or queued bytes, that make no progress for the connection's time-out fail as a
// failed read or write would. Closing the socket ends whatever was in flight at once, and the
// close state machine then disposes the connection exactly once.
#include "Sorvane/Connection.h"

#include "Sorvane/ErrorRecord.h"
#include "Sorvane/EventLoop.h"
#include "Sorvane/Pools.h"
#include "platform/core/ByteReader.h"

#include <algorithm>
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
    obj->recvDeadline = 0;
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

// A message has begun to arrive: its deadline runs from the last byte that came.
bool messageUnderWay(const BufferObj *op) {
    return op->phase == 1 || op->bytesDone > 0;
}

void updateReceiveDeadline(EventLoop *loop, SocketObj *obj) {
    BufferObj *op = obj->recvSlot.load();
    if (op && messageUnderWay(op))
        sorvane::armDeadline(loop, obj, DeadlineKind::Receive);
    else
        obj->recvDeadline = 0;
}

// `size` more bytes of the body are in its buffer; a whole message is handed over.
void bodyArrived(EventLoop *loop, SocketObj *obj, BufferObj *op, size_t size) {
    op->bytesDone += static_cast<uint32_t>(size);
    if (op->bytesDone == op->size) {
        deliverMessage(loop, obj, op);
        op->phase = 0;
        op->bytesDone = 0;
    }
}

// Moves up to `size` bytes into the message being assembled: the length word, then the body.
// Gives the bytes taken; a whole message is handed over, a bad length ends the receive (0 taken
// and `failed` set, the error filled).
size_t takeBytes(EventLoop *loop, SocketObj *obj, BufferObj *op, const uint8_t *bytes, size_t size, bool &failed) {
    if (op->phase == 0) {
        size_t take = std::min<size_t>(4 - op->bytesDone, size);
        std::memcpy(op->lengthField + op->bytesDone, bytes, take);
        op->bytesDone += static_cast<uint32_t>(take);
        uint32_t line = 0;
        int code = 0;
        if (op->bytesDone == 4 && !startBody(obj, op, line, code)) {
            receiveFailed(loop, obj, op, line, code);
            failed = true;
            return 0;
        }
        return take;
    }
    size_t take = std::min<size_t>(op->size - op->bytesDone, size);
    std::memcpy(op->buffer + op->bytesDone, bytes, take);
    bodyArrived(loop, obj, op, take);
    return take;
}

// Cuts whole messages out of what one read brought, in order. False when the receive ended or
// the user asked to close (the rest is dropped, as unread bytes would be).
bool cutMessages(EventLoop *loop, SocketObj *obj, BufferObj *op, const uint8_t *bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        if (obj->closePosted.load() || obj->closeState.load() != kCloseOpen)
            return false;
        bool failed = false;
        done += takeBytes(loop, obj, op, bytes + done, size - done, failed);
        if (failed)
            return false;
    }
    return true;
}

// Reads as much as the socket holds: the rest of a body straight into its buffer, everything
// after it into the loop's chunk, out of which the following messages are cut.
// Ended: the receive is over (peer closed, failure, bad length). Empty: nothing to read now.
// Short: fewer bytes than asked for. Full: as many as asked for, so there may be more.
ReadOutcome readOnce(EventLoop *loop, SocketObj *obj, BufferObj *op, size_t &got) {
    iovec parts[2];
    int count = 0;
    size_t direct = 0;
    if (op->phase == 1) {
        direct = op->size - op->bytesDone;
        parts[count++] = {op->buffer + op->bytesDone, direct};
    }
    parts[count++] = {loop->readChunk.get(), kReadChunk};
    size_t wanted = direct + kReadChunk;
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
    if (direct > 0)
        bodyArrived(loop, obj, op, std::min(got, direct));
    size_t chunked = got > direct ? got - direct : 0;
    if (!cutMessages(loop, obj, op, loop->readChunk.get(), chunked))
        return ReadOutcome::Ended;
    updateReceiveDeadline(loop, obj);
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

// One gathered write holds at most this many frames and, beyond its first frame, this many bytes.
constexpr size_t kGatherFrames = 64;
constexpr size_t kGatherBytes = 256 * 1024;

enum class WriteOutcome { Progress, Waiting, Failed };

// Writes what is left of the frames of one gathered write in a single call.
WriteOutcome writeChain(SocketObj *obj, BufferObj *head, size_t &written, int &code) {
    iovec parts[kGatherFrames];
    size_t count = 0;
    for (BufferObj *op = head; op && count < kGatherFrames; op = op->next)
        parts[count++] = {op->buffer + op->bytesDone, op->size - op->bytesDone};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = count;
    for (;;) {
        ssize_t n = ::sendmsg(obj->socket.load(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            written = static_cast<size_t>(n);
            return WriteOutcome::Progress;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return WriteOutcome::Waiting;
        code = n < 0 ? errno : EPIPE;
        return WriteOutcome::Failed;
    }
}

// The first frame of the write went out whole: NM_SEND ok 1 for it, and the slot moves on to
// the next frame of the write (or stays claimed when it was the last).
void frameCompleted(EventLoop *loop, SocketObj *obj, BufferObj *op) {
    BufferObj *next = op->next;
    op->next = nullptr;
    if (isServer(obj))
        SORVANE_TRACE("OnSend1: 0x%lx, 0x%lx\n", sorvane::traceHandle(obj),
                      sorvane::traceHandle(reinterpret_cast<void *>(obj->sendSlot.load())));
    obj->sendSlot.store(next ? reinterpret_cast<uintptr_t>(next) : kSlotClaimed);
    if (isServer(obj))
        SORVANE_TRACE("OnSend2: 0x%lx, 0x%lx\n", sorvane::traceHandle(obj),
                      sorvane::traceHandle(reinterpret_cast<void *>(obj->sendSlot.load())));
    SORVANE_TRACE("--[%s]NM_SEND, Handle: 0x%lx\n", tagOf(obj), sorvane::traceHandle(obj));
    NetBuffer buffer{op->size, op->buffer};
    NetResult result = resultOf(loop, 1);
    sorvane::notify(obj->context, obj, NM_SEND, &result, &buffer);
    op->buffer = nullptr;
    freeOperation(obj, op);
}

// Counts `written` bytes against the frames of the write in order, reporting each whole one.
// Gives the first frame not yet whole, or null when the write is done.
BufferObj *bytesWritten(EventLoop *loop, SocketObj *obj, BufferObj *head, size_t written) {
    while (head) {
        size_t rest = head->size - head->bytesDone;
        if (written < rest) {
            head->bytesDone += static_cast<uint32_t>(written);
            return head;
        }
        written -= rest;
        head->bytesDone = head->size;
        BufferObj *next = head->next;
        frameCompleted(loop, obj, head);
        head = next;
    }
    return nullptr;
}

// Puts frames that have not started back at the front of the queue, in their order.
void requeueFrames(SocketObj *obj, BufferObj *frames) {
    if (!frames)
        return;
    BufferObj *last = frames;
    while (last->next)
        last = last->next;
    std::lock_guard<std::mutex> guard(obj->lock);
    last->next = obj->queueHead;
    obj->queueHead = frames;
    if (!obj->queueTail)
        obj->queueTail = last;
}

// A send failed: its first frame comes back with NM_FREE when closing, else with NM_SEND ok 0;
// the frames behind it had not started and go back to the queue, as if never taken.
void sendFailed(EventLoop *loop, SocketObj *obj, BufferObj *op, uint32_t line, int code) {
    sorvane::fillError(&loop->error.info, line, static_cast<uint32_t>(code));
    requeueFrames(obj, op->next);
    op->next = nullptr;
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
    obj->sendDeadline = 0;
    obj->sendSlot.store(kSlotIdle);
    freeOperation(obj, op);
    UpdateCloseState(obj);
}

// Writes the frames in the send slot as far as the socket takes them. True when all went out
// (each reported and the slot left claimed); false while waiting for room or after a failure.
bool writeFrames(EventLoop *loop, SocketObj *obj, BufferObj *head) {
    bool progressed = false;
    while (head) {
        size_t written = 0;
        int code = 0;
        switch (writeChain(obj, head, written, code)) {
        case WriteOutcome::Progress:
            head = bytesWritten(loop, obj, head, written);
            progressed = true;
            break;
        case WriteOutcome::Waiting:
            // The time-out runs from the last progress, not from a wake-up that wrote nothing.
            if (progressed || obj->sendDeadline == 0)
                sorvane::armDeadline(loop, obj, DeadlineKind::Send);
            return false;
        case WriteOutcome::Failed:
            sendFailed(loop, obj, head, SORVANE_LINE, code);
            return false;
        }
    }
    obj->sendDeadline = 0;
    return true;
}

// Takes the frames of one gathered write off the front of the queue: the first, then as many as
// the bounds allow.
BufferObj *takeQueuedFrames(SocketObj *obj) {
    std::lock_guard<std::mutex> guard(obj->lock);
    BufferObj *head = obj->queueHead;
    if (!head)
        return nullptr;
    BufferObj *last = head;
    size_t frames = 1;
    size_t bytes = head->size;
    while (last->next && frames < kGatherFrames && bytes + last->next->size <= kGatherBytes) {
        last = last->next;
        bytes += last->size;
        ++frames;
    }
    obj->queueHead = last->next;
    if (!obj->queueHead)
        obj->queueTail = nullptr;
    last->next = nullptr;
    return head;
}

bool queueIsEmpty(SocketObj *obj) {
    std::lock_guard<std::mutex> guard(obj->lock);
    return obj->queueHead == nullptr;
}

// Puts the frames in the send slot and writes them. True when they all went out.
bool postSend(EventLoop *loop, SocketObj *obj, BufferObj *head) {
    obj->sendSlot.store(reinterpret_cast<uintptr_t>(head));
    SORVANE_TRACE("WSASend: 0x%lx, 0x%lx\n", sorvane::traceHandle(obj), sorvane::traceHandle(head));
    if (!writeFrames(loop, obj, head))
        return false;
    obj->sendSlot.store(kSlotIdle);
    return true;
}

// The socket can take more: go on with the frames in flight, then the queue.
void continueSend(EventLoop *loop, SocketObj *obj, BufferObj *head) {
    if (!writeFrames(loop, obj, head))
        return;
    obj->sendSlot.store(kSlotIdle);
    SendNext(loop, obj);
}

// Every frame in the send slot comes back with NM_FREE (the connection is being disposed).
void handBackChain(SocketObj *obj, BufferObj *op) {
    while (op) {
        BufferObj *next = op->next;
        op->next = nullptr;
        handBackFrame(obj, op);
        freeOperation(obj, op);
        op = next;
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
    if (sendOp && sendOp->operation == kOpSend)
        handBackChain(obj, sendOp);
    else if (sendOp)
        freeOperation(obj, sendOp);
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
        BufferObj *op = UpdateCloseState(obj) == kStateOpen ? takeQueuedFrames(obj) : nullptr;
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
        context->callback(handle, code, result, buffer, context->callbackContext);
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

void onDeadline(EventLoop *loop, SocketObj *obj, DeadlineKind kind) {
    if (kind == DeadlineKind::Receive) {
        BufferObj *op = obj->recvSlot.load();
        if (op && messageUnderWay(op))
            receiveFailed(loop, obj, op, SORVANE_LINE, ETIMEDOUT);
        return;
    }
    BufferObj *op = slotOperation(obj->sendSlot.load());
    if (!op || op->operation != kOpSend)
        return;
    // The frame may have gone out in part: nothing more may follow it on this stream.
    ::shutdown(obj->socket.load(), SHUT_WR);
    sendFailed(loop, obj, op, SORVANE_LINE, ETIMEDOUT);
}

} // namespace sorvane
