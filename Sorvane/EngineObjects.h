// The engine's own records: operation and connection objects, the packets posted to an event
// loop, the event loops themselves and the two role contexts. Plain records; the functions over
// them live in Pools, EventLoop, Connection, ClientRole and ServerRole.
#pragma once

#include "Sorvane/NetIoInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Which role a connection belongs to (SocketObj::role).
inline constexpr uint32_t kRoleServer = 0;
inline constexpr uint32_t kRoleClient = 1;

// What an operation object is doing (BufferObj::operation).
inline constexpr uint32_t kOpAccept = 0;
inline constexpr uint32_t kOpConnect = 1;
inline constexpr uint32_t kOpReceive = 2;
inline constexpr uint32_t kOpSend = 3;

// The close-state word: a set of bits, changed only by compare-exchange.
inline constexpr uint32_t kCloseOpen = 0;
inline constexpr uint32_t kCloseRequested = 1;
inline constexpr uint32_t kCloseRecvIdle = 3;
inline constexpr uint32_t kCloseSendIdle = 5;
inline constexpr uint32_t kCloseBothIdle = 7;
inline constexpr uint32_t kCloseDisposed = 15;

// The send slot: idle, claimed by a thread about to start a send, else the BufferObj in flight.
inline constexpr uintptr_t kSlotIdle = 0;
inline constexpr uintptr_t kSlotClaimed = 1;

// The address text of a connection, terminator included.
inline constexpr size_t kAddressChars = 128;

struct RoleContext;
struct EventLoop;

// One operation in flight or one queued frame.
struct BufferObj {
    uint32_t phase = 0;        // receive: 0 the length field, 1 the body; a frame to send is 1
    uint8_t *buffer = nullptr; // receive: the message buffer (L + 4); send: the user's frame
    uint32_t size = 0;
    uint8_t lengthField[4] = {}; // the 4 length bytes as they arrive
    uint32_t bytesDone = 0;
    uint32_t operation = 0;
    SocketObj *owner = nullptr;
    BufferObj *next = nullptr; // free list, send queue, or the frames of one gathered write
};

// One connection; its address is the connection handle. Objects move through their role's pool
// and are freed only when the table is released, so a stale pointer still reads a valid object.
struct SocketObj {
    std::atomic<int> socket{-1}; // -1 once closed
    uint32_t role = kRoleClient;
    char16_t address[kAddressChars] = {};
    std::atomic<uint32_t> closeState{kCloseOpen};
    std::mutex lock; // guards the send queue
    std::atomic<uintptr_t> sendSlot{kSlotIdle};
    std::atomic<BufferObj *> recvSlot{nullptr};
    BufferObj *queueHead = nullptr;
    BufferObj *queueTail = nullptr;
    SocketObj *next = nullptr;
    SocketObj *prev = nullptr;
    std::atomic<uint32_t> userData{0};

    // Set when CloseConnection has posted its one close packet; cleared for the pool.
    std::atomic<bool> closePosted{false};
    // Changes at every disposal, so a packet posted for an earlier life of the object is ignored.
    std::atomic<uint32_t> generation{0};
    // The largest length L (exclusive) this connection accepts, taken when it was created.
    uint32_t maxMsgLen = NETOPT_DEFAULT_MAXMSGLEN;
    RoleContext *context = nullptr; // fixed for the object's life
    // The loop that serves this connection; kept when the object is pooled, so that a late call
    // on a stale handle still finds a live loop (which then ignores its packet).
    std::atomic<EventLoop *> loop{nullptr};
    bool readPending = false; // loop thread only: more to read in the next turn

    // Time-outs in ms taken when the connection was created (0: none), and the deadlines the loop
    // keeps for a message half received and for queued bytes that do not drain (0: nothing under
    // way). Loop thread only; `*TimerQueued` says the loop's timer heap holds an entry for it.
    uint32_t recvTimeoutMs = NETOPT_DEFAULT_RECVTIMEOUT_MS;
    uint32_t sendTimeoutMs = NETOPT_DEFAULT_SENDTIMEOUT_MS;
    uint64_t recvDeadline = 0;
    uint64_t sendDeadline = 0;
    bool recvTimerQueued = false;
    bool sendTimerQueued = false;
};

// What another thread asks an event loop to do.
enum class PacketKind : uint8_t {
    Exit,        // end the loop
    Close,       // close request for the connection
    SendKick,    // start the connection's next queued frame
    Adopt,       // a connected socket: register it and (server) announce it with NM_ACCEPT
    AdoptConnect // a socket whose connect is in progress: register it and wait for the outcome
};

struct PostedPacket {
    PacketKind kind = PacketKind::Exit;
    SocketObj *obj = nullptr;
    uint32_t generation = 0;
};

// Which deadline of a connection a timer entry watches.
enum class DeadlineKind : uint8_t { Receive, Send };

// One entry of a loop's timer heap: the earliest moment the connection's deadline may be due.
// A deadline pushed later by progress is looked at again when the entry comes up, so each
// connection has at most one entry per kind.
struct TimerEntry {
    uint64_t due = 0;
    SocketObj *obj = nullptr;
    uint32_t generation = 0;
    DeadlineKind kind = DeadlineKind::Receive;
};

// Bytes read from a socket at once; whole messages are cut out of them.
inline constexpr size_t kReadChunk = 64 * 1024;

// One event-loop thread over its own epoll set. Packets from other threads go through the locked
// queue and the eventfd; packets posted on the loop's own thread skip both.
struct EventLoop {
    RoleContext *context = nullptr;
    int epollFd = -1;
    int wakeFd = -1;
    std::mutex queueLock;
    std::vector<PostedPacket> queue; // guarded by queueLock
    std::thread thread;

    // Owned by the loop thread.
    std::vector<PostedPacket> localQueue;
    std::vector<SocketObj *> readAgain;    // connections with more to read next turn
    std::vector<SocketObj *> deferredFree; // disposed this turn, back to the pool at its end
    std::vector<TimerEntry> timers;        // a min-heap on `due`
    std::unique_ptr<uint8_t[]> readChunk{new uint8_t[kReadChunk]};
    bool exitRequested = false;
    NetErrorRecord error; // the thread's own error record
};

// What both roles share: pools, connection list, settings, callback and event loops.
struct RoleContext {
    uint32_t role = kRoleClient;
    const char *tag = "Client"; // as the trace lines name the role
    NetIoInterface *table = nullptr;

    std::mutex socketPoolLock;
    std::mutex bufferPoolLock;
    std::mutex listLock;
    SocketObj *freeSockets = nullptr;
    BufferObj *freeBuffers = nullptr;
    SocketObj *listHead = nullptr;
    SocketObj *listTail = nullptr;

    std::atomic<uint32_t> maxMsgLen{NETOPT_DEFAULT_MAXMSGLEN};
    std::atomic<uint32_t> sendTimeoutMs{NETOPT_DEFAULT_SENDTIMEOUT_MS};
    std::atomic<uint32_t> recvTimeoutMs{NETOPT_DEFAULT_RECVTIMEOUT_MS};
    std::atomic<uint32_t> keepAliveTimeMs{NETOPT_DEFAULT_KEEPALIVETIME_MS};
    std::atomic<uint32_t> keepAliveIntervalMs{NETOPT_DEFAULT_KEEPALIVEINTERVAL_MS};

    NetNotifyProc callback = nullptr;
    void *callbackContext = nullptr; // the user's, handed back with every notification
    std::vector<std::unique_ptr<EventLoop>> loops;
    std::atomic<uint32_t> nextLoop{0};
    std::mutex controlLock; // serialises starting and stopping the role
};

struct ClientContext : RoleContext {};

// One listening endpoint of the server role.
struct ListenObj {
    int socket = -1;
    uint32_t family = 0;
    uint32_t type = 0;
    uint32_t protocol = 0;
    bool paused = false; // accepting stopped for a moment after running out of resources
    ListenObj *next = nullptr;
};

struct ServerContext : RoleContext {
    std::atomic<uint32_t> serverParam{NETOPT_DEFAULT_SERVERPARAM};
    ListenObj *listenList = nullptr; // newest first
    std::thread acceptThread;
    int acceptEpollFd = -1;
    int stopFd = -1; // eventfd: set to end the accept thread
    NetErrorRecord acceptError;
    bool running = false;
};

// The server always runs four workers; the client one loop.
inline constexpr int kServerWorkers = 4;
// The design's handle table holds 32 entries: the accept thread, 4 workers, 2 per endpoint and a
// stop event, so at most 13 endpoints.
inline constexpr size_t kMaxListenEndpoints = 13;
