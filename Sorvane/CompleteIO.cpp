// The engine's entry points: QueryInterface builds the function table with both role contexts,
// ReleaseInterface takes it all down again, and the table's connection entries (Send,
// CloseConnection, peer name, user data, options, FreeBuffer) live here. Only the two exports
// leave the library (Sorvane.map).
#include "Sorvane/ClientRole.h"
#include "Sorvane/Connection.h"
#include "Sorvane/ErrorRecord.h"
#include "Sorvane/EventLoop.h"
#include "Sorvane/Pools.h"
#include "Sorvane/ServerRole.h"
#include "platform/core/ByteReader.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string_view>

namespace {

constexpr uint32_t kLineBase = 10000;

bool isOurId(const char16_t *id) {
    return id && std::u16string_view(id) == std::u16string_view(NETIO_INTERFACE_ID);
}

const char16_t *GetPeerName(NetIoInterface *table, NetHandle handle, NetErrorInfo *error) {
    sorvane::clearError(error);
    if (!table || !handle) {
        sorvane::fillError(error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return handle->address;
}

// Asks the connection's loop to close it. Only the first call posts: the flag is taken here, so a
// second call before the loop has served the first cannot post a second close.
int CloseConnection(NetIoInterface *table, NetHandle handle) {
    if (!table || !handle || handle->socket.load() < 0)
        return 1;
    uint32_t generation = handle->generation.load();
    EventLoop *loop = handle->loop.load();
    bool expected = false;
    if (!handle->closePosted.compare_exchange_strong(expected, true))
        return 1;
    sorvane::postPacket(loop, PacketKind::Close, handle, generation);
    return 1;
}

// The frame's own length word: size must be exactly that plus 4 (computed without overflow).
bool frameSizeMatches(const void *frame, uint32_t size) {
    if (size < 4)
        return false;
    uint32_t length = 0;
    platform::ByteReader reader(frame, 4);
    if (!reader.u32(length))
        return false;
    return static_cast<uint64_t>(length) + 4 == static_cast<uint64_t>(size);
}

// Appends the frame under the connection's lock unless the connection is closing; a frame that
// cannot be queued stays the caller's.
bool queueFrame(SocketObj *obj, BufferObj *op) {
    std::lock_guard<std::mutex> guard(obj->lock);
    if (obj->closeState.load() != kCloseOpen)
        return false;
    if (obj->queueTail)
        obj->queueTail->next = op;
    else
        obj->queueHead = op;
    obj->queueTail = op;
    return true;
}

int Send(NetIoInterface *table, NetHandle handle, void *frame, uint32_t size, NetErrorInfo *error) {
    sorvane::clearError(error);
    if (!table || !handle || !frame || size == 0 || !frameSizeMatches(frame, size)) {
        sorvane::fillError(error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return 0;
    }
    SocketObj *obj = handle;
    if (obj->socket.load() < 0) {
        sorvane::fillLocation(error, SORVANE_LINE);
        return 0;
    }
    // Taken before the frame is queued: once it is, the connection may be disposed at any moment.
    uint32_t generation = obj->generation.load();
    EventLoop *loop = obj->loop.load();
    BufferObj *op = AllocBufferObj(obj->context);
    if (!op) {
        sorvane::fillError(error, SORVANE_LINE, ENOMEM);
        return 0;
    }
    op->buffer = static_cast<uint8_t *>(frame);
    op->size = size;
    op->owner = obj;
    op->phase = 1;
    op->operation = kOpSend;
    if (!queueFrame(obj, op)) {
        op->buffer = nullptr; // still the caller's
        FreeBufferObj(obj->context, op);
        sorvane::fillLocation(error, SORVANE_LINE);
        return 0;
    }
    if (obj->sendSlot.load() == kSlotIdle)
        sorvane::postPacket(loop, PacketKind::SendKick, obj, generation);
    return 1;
}

// Seconds to milliseconds, held at the largest value that fits.
uint32_t secondsToMs(uint32_t seconds) {
    uint64_t ms = static_cast<uint64_t>(seconds) * 1000;
    return ms > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(ms);
}

int SetOption(NetIoInterface *table, NetOption code, uint32_t value, NetErrorInfo *error) {
    sorvane::clearError(error);
    if (!table || !table->serverContext || !table->clientContext || static_cast<uint32_t>(code) > 5) {
        sorvane::fillError(error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return 0;
    }
    ServerContext *server = table->serverContext;
    ClientContext *client = table->clientContext;
    auto both = [&](std::atomic<uint32_t> RoleContext::*field, uint32_t v) {
        (server->*field).store(v);
        (client->*field).store(v);
    };
    switch (code) {
    case NETOPT_MAXMSGLEN:
        both(&RoleContext::maxMsgLen, value);
        break;
    case NETOPT_SERVERPARAM:
        server->serverParam.store(value);
        break;
    case NETOPT_SENDTIMEOUT:
        both(&RoleContext::sendTimeoutMs, secondsToMs(value));
        break;
    case NETOPT_RECVTIMEOUT:
        both(&RoleContext::recvTimeoutMs, secondsToMs(value));
        break;
    case NETOPT_KEEPALIVETIME:
        both(&RoleContext::keepAliveTimeMs, secondsToMs(value));
        break;
    case NETOPT_KEEPALIVEINTERVAL:
        both(&RoleContext::keepAliveIntervalMs, secondsToMs(value));
        break;
    }
    return 1;
}

void SetUserData(NetIoInterface *, NetHandle handle, uint32_t value) {
    if (handle)
        handle->userData.store(value);
}

uint32_t GetUserData(NetIoInterface *, NetHandle handle) {
    return handle ? handle->userData.load() : 0;
}

// Receive buffers come from malloc (AllocRecvBuffer).
void FreeBuffer(NetIoInterface *, void *buffer) {
    std::free(buffer);
}

// ---- building and releasing the table ----

template <class Context> int openRole(Context *context, uint32_t role, const char *tag, int loops) {
    context->role = role;
    context->tag = tag;
    for (int i = 0; i < loops; ++i) {
        context->loops.push_back(std::make_unique<EventLoop>());
        if (int code = sorvane::openLoop(context->loops.back().get(), context))
            return code;
    }
    return 0;
}

void closeRole(RoleContext *context) {
    for (auto &loop : context->loops)
        sorvane::closeLoop(loop.get());
    DestroyPools(context);
}

void releaseTable(NetIoInterface *table) {
    if (table->serverContext) {
        closeRole(table->serverContext);
        delete table->serverContext;
    }
    if (table->clientContext) {
        closeRole(table->clientContext);
        delete table->clientContext;
    }
    delete table;
}

void fillEntries(NetIoInterface *table) {
    table->StartServer = StartServer;
    table->CloseServer = CloseServer;
    table->GetPeerName = GetPeerName;
    table->StartClient = StartClient;
    table->Connect = Connect;
    table->ConnectAsync = ConnectAsync;
    table->StopClient = StopClient;
    table->CloseConnection = CloseConnection;
    table->Send = Send;
    table->SetOption = SetOption;
    table->SetUserData = SetUserData;
    table->GetUserData = GetUserData;
    table->FreeBuffer = FreeBuffer;
}

// Builds the table and both contexts; 0 on success, else the errno (all made so far released).
int buildTable(NetNotifyProc callback, void *context, NetIoInterface *&out) {
    auto *table = new (std::nothrow) NetIoInterface{};
    if (!table)
        return ENOMEM;
    fillEntries(table);
    table->serverContext = new (std::nothrow) ServerContext;
    table->clientContext = new (std::nothrow) ClientContext;
    if (!table->serverContext || !table->clientContext) {
        releaseTable(table);
        return ENOMEM;
    }
    int code = openRole(table->serverContext, kRoleServer, "Server", kServerWorkers);
    if (code == 0)
        code = openRole(table->clientContext, kRoleClient, "Client", 1);
    if (code != 0) {
        releaseTable(table);
        return code;
    }
    table->serverContext->table = table;
    table->clientContext->table = table;
    table->serverContext->callback = callback;
    table->clientContext->callback = callback;
    table->serverContext->callbackContext = context;
    table->clientContext->callbackContext = context;
    out = table;
    return 0;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) NetIoInterface *QueryInterface(const char16_t *id, NetInterfaceParams *params) {
    if (!isOurId(id) || !params)
        return nullptr;
    sorvane::clearError(params->error);
    if (!params->error || !params->callback) {
        sorvane::fillError(params->error, SORVANE_LINE, NET_ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    NetIoInterface *table = nullptr;
    if (int code = buildTable(params->callback, params->context, table)) {
        sorvane::fillError(params->error, SORVANE_LINE, static_cast<uint32_t>(code));
        return nullptr;
    }
    return table;
}

// Both roles should be stopped first; a role still running is stopped here rather than left
// with threads over freed memory.
__attribute__((visibility("default"))) int ReleaseInterface(const char16_t *id, NetIoInterface *table) {
    if (!isOurId(id) || !table)
        return 1;
    StopClient(table);
    CloseServer(table);
    releaseTable(table);
    return 1;
}

} // extern "C"
