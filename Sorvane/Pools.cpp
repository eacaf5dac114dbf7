// Connection and operation pools and the role's connection list. Each has its own lock, held
// only around one list operation.
#include "Sorvane/Pools.h"

#include "Sorvane/ErrorRecord.h"

#include <cstdlib>
#include <new>
#include <unistd.h>

namespace {

// Back to the state of a fresh object, keeping the lock, the role and the context.
void clearSocketObj(SocketObj *obj) {
    // This only forgets the descriptor and closes nothing, so a socket still held must be closed
    // first, as FreeSocketObj does.
    obj->socket.store(-1);
    for (char16_t &c : obj->address)
        c = 0;
    obj->closeState.store(kCloseOpen);
    obj->sendSlot.store(kSlotIdle);
    obj->recvSlot.store(nullptr);
    obj->queueHead = nullptr;
    obj->queueTail = nullptr;
    // The same next field links the object in the free pool and in the role's connection list, so
    // it may be in only one of them at a time.
    obj->next = nullptr;
    obj->prev = nullptr;
    obj->userData.store(0);
    obj->closePosted.store(false);
    obj->readPending = false;
    obj->recvDeadline = 0;
    obj->sendDeadline = 0;
    obj->recvTimerQueued = false;
    obj->sendTimerQueued = false;
}

// The exchange hands the descriptor to exactly one caller. A second call finds -1 and does
// nothing, so a descriptor number the system has already reused is not closed by mistake.
void closeSocketOf(SocketObj *obj, const char *traceLine) {
    int fd = obj->socket.exchange(-1);
    if (fd >= 0) {
        SORVANE_TRACE("%s", traceLine);
        ::close(fd);
    }
}

} // namespace

// Reuses the most recently freed object, or makes a new one outside the lock. Returns null when
// memory runs out, and the socket then still belongs to the caller.
SocketObj *AllocSocketObj(RoleContext *context, int socket) {
    SocketObj *obj = nullptr;
    {
        std::lock_guard<std::mutex> guard(context->socketPoolLock);
        obj = context->freeSockets;
        if (obj)
            context->freeSockets = obj->next;
    }
    if (!obj) {
        obj = new (std::nothrow) SocketObj;
        if (!obj)
            return nullptr;
        obj->context = context;
        obj->role = context->role;
    }
    // A pooled object was cleared when it was freed, but its next has pointed into the pool since
    // then.
    clearSocketObj(obj);
    obj->socket.store(socket);
    // The limits are copied per connection, so a later change of the role's options leaves this
    // connection as it is.
    obj->maxMsgLen = context->maxMsgLen.load();
    obj->recvTimeoutMs = context->recvTimeoutMs.load();
    obj->sendTimeoutMs = context->sendTimeoutMs.load();
    return obj;
}

// The connection must be off the role's list before this call, because clearing wipes the links
// its neighbours depend on.
void FreeSocketObj(RoleContext *context, SocketObj *obj) {
    closeSocketOf(obj, "////CloseSocket, FreeSocketObj.\n");
    clearSocketObj(obj);
    std::lock_guard<std::mutex> guard(context->socketPoolLock);
    obj->next = context->freeSockets;
    context->freeSockets = obj;
}

BufferObj *AllocBufferObj(RoleContext *context) {
    BufferObj *op = nullptr;
    {
        std::lock_guard<std::mutex> guard(context->bufferPoolLock);
        op = context->freeBuffers;
        if (op)
            context->freeBuffers = op->next;
    }
    if (!op)
        op = new (std::nothrow) BufferObj;
    if (op)
        *op = BufferObj{};
    return op;
}

void FreeBufferObj(RoleContext *context, BufferObj *op) {
    // A null buffer is fine here, since free ignores it.
    std::free(op->buffer);
    *op = BufferObj{};
    std::lock_guard<std::mutex> guard(context->bufferPoolLock);
    op->next = context->freeBuffers;
    context->freeBuffers = op;
}

// The buffer comes from malloc to match the free in FreeBufferObj. On failure the object is left
// unchanged.
bool AllocRecvBuffer(BufferObj *op, uint32_t size) {
    // Every byte is written from the wire before the buffer reaches the user.
    auto *buffer = static_cast<uint8_t *>(std::malloc(size));
    if (!buffer)
        return false;
    op->buffer = buffer;
    op->size = size;
    return true;
}

// Reaches only objects that are back in their pools, so connections and operations still in use
// must be returned first.
void DestroyPools(RoleContext *context) {
    std::lock_guard<std::mutex> socketGuard(context->socketPoolLock);
    while (SocketObj *obj = context->freeSockets) {
        context->freeSockets = obj->next;
        closeSocketOf(obj, "////CloseSocket, DestroySocketObj.\n");
        delete obj;
    }
    std::lock_guard<std::mutex> bufferGuard(context->bufferPoolLock);
    while (BufferObj *op = context->freeBuffers) {
        context->freeBuffers = op->next;
        std::free(op->buffer);
        delete op;
    }
}

namespace sorvane {

void linkConnection(RoleContext *context, SocketObj *obj) {
    std::lock_guard<std::mutex> guard(context->listLock);
    obj->next = nullptr;
    obj->prev = context->listTail;
    if (context->listTail)
        context->listTail->next = obj;
    else
        context->listHead = obj;
    context->listTail = obj;
}

// Unlinking an object that is not in the list changes nothing: its links are null and neither end
// points to it. Clearing the links at the end makes a repeated call harmless.
void unlinkConnection(RoleContext *context, SocketObj *obj) {
    std::lock_guard<std::mutex> guard(context->listLock);
    if (obj->prev)
        obj->prev->next = obj->next;
    else if (context->listHead == obj)
        context->listHead = obj->next;
    if (obj->next)
        obj->next->prev = obj->prev;
    else if (context->listTail == obj)
        context->listTail = obj->prev;
    obj->next = nullptr;
    obj->prev = nullptr;
}

// Connections come off oldest first, as linkConnection appends at the tail. The lock is released
// on return, so the caller can dispose the object without holding it.
SocketObj *takeFirstConnection(RoleContext *context) {
    std::lock_guard<std::mutex> guard(context->listLock);
    SocketObj *obj = context->listHead;
    if (!obj)
        return nullptr;
    context->listHead = obj->next;
    if (context->listHead)
        context->listHead->prev = nullptr;
    else
        context->listTail = nullptr;
    obj->next = nullptr;
    obj->prev = nullptr;
    return obj;
}

} // namespace sorvane
