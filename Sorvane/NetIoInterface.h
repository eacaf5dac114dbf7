// The socket engine's public interface: the two exports of libSorvane.so, the function table
// NetIoInterface and the records that cross the library boundary. The user loads the library by
// full path, calls QueryInterface with NETIO_INTERFACE_ID and talks to the engine only through
// the table; every event comes back through one NetNotifyProc with the user's context.
#pragma once

#include <cstddef>
#include <cstdint>

// The engine's connection object; its address is the connection handle. Opaque to the user.
struct SocketObj;
// The role states that the table carries after its reserved entries. Opaque to the user.
struct ServerContext;
struct ClientContext;
struct NetIoInterface;

// A connection handle: valid from the call or notification that creates it until NM_CLOSE for
// it has been delivered; the object may then come back as a new connection at the same address.
typedef SocketObj *NetHandle;

// The interface id that QueryInterface and ReleaseInterface accept (compared case-sensitively).
inline constexpr char16_t NETIO_INTERFACE_ID[] = u"Sorvane-IOC";
// The library's file name in the program folder.
inline constexpr char SORVANE_LIBRARY_NAME[] = "libSorvane.so";

// The text capacity of the error record that each engine thread owns; the user's records use it too.
inline constexpr uint16_t NET_ERROR_TEXT_CAPACITY = 4078;
// The record's level and kind whenever the engine fills it.
inline constexpr int16_t NET_ERROR_LEVEL = 4;
inline constexpr int16_t NET_ERROR_KIND = 3;
// The invalid-argument code: a missing or bad argument.
inline constexpr uint32_t NET_ERROR_INVALID_PARAMETER = 87;

// The error record. The owner allocates it with room for `capacity` UTF-16 characters of text
// starting at `text` (NetErrorRecord below does that). Every operation that takes one first clears
// level, kind, code, file, line and the first text character, and keeps capacity.
struct NetErrorInfo {
    int16_t level;        // 4 when filled
    int16_t kind;         // 3 when filled
    uint32_t code;        // errno, or 87 for a bad argument
    const char16_t *file; // the engine's source name, u"CompleteIO"
    uint32_t line;        // where the failure was detected; one line per failure point
    uint16_t capacity;    // characters of text, set by the owner, never changed by the engine
    char16_t text[1];     // the system text for code, cut to capacity - 1 and terminated
};
static_assert(offsetof(NetErrorInfo, level) == 0);
static_assert(offsetof(NetErrorInfo, kind) == 2);
static_assert(offsetof(NetErrorInfo, code) == 4);
static_assert(offsetof(NetErrorInfo, file) == 8);
static_assert(offsetof(NetErrorInfo, line) == 16);
static_assert(offsetof(NetErrorInfo, capacity) == 20);
static_assert(offsetof(NetErrorInfo, text) == 22);
static_assert(sizeof(NetErrorInfo) == 24);

// An error record with the full text capacity: its text runs on from info.text into moreText.
struct NetErrorRecord {
    NetErrorInfo info{0, 0, 0, nullptr, 0, NET_ERROR_TEXT_CAPACITY, {0}};
    char16_t moreText[NET_ERROR_TEXT_CAPACITY - 1]{};
};
static_assert(offsetof(NetErrorRecord, moreText) == offsetof(NetErrorInfo, text) + sizeof(char16_t));

// The outcome that a notification carries. The record is the engine thread's own; it lives only
// for the duration of the callback, and its code is 0 on success.
struct NetResult {
    int32_t ok; // 1 success, 0 failure
    NetErrorInfo *error;
};

// The buffer that a notification carries; lives only for the duration of the callback (the bytes
// it points to belong to the user as the code says).
struct NetBuffer {
    uint32_t size; // bytes
    void *data;
};

// What to connect to or listen on. A list of endpoints ends at the first null host.
struct NetEndpoint {
    const char16_t *host; // host name or dotted IPv4 address, at most 127 characters
    uint32_t protocol;    // 6 = TCP
    uint16_t port;        // host byte order
    uint32_t family;      // 2 = IPv4
    uint32_t type;        // 1 = stream
};

// The notification codes. Buffer ownership:
//   NM_RECV ok 1: the whole message (length field included); the user frees it with FreeBuffer.
//   NM_SEND, NM_FREE: the user's frame handed to Send comes back to the user (same pointer and size).
//   NM_CLOSE: the handle is invalid once the callback returns.
//   NM_GRACEFULCLOSE: the peer closed its side; the user must still call CloseConnection.
enum NetNotifyCode : int32_t {
    NM_ACCEPT = 0,
    NM_CONNECT = 1,
    NM_RECV = 2,
    NM_SEND = 3,
    NM_CLOSE = 4,
    NM_EXCEPT = 5,
    NM_FREE = 6,
    NM_GRACEFULCLOSE = 7,
};

// The user's callback. Called on the engine's threads (client thread, server workers, accept
// thread) and on the thread that runs StopClient or CloseServer; it must be safe on any of them.
// `context` is the one given to QueryInterface, so several users in one process each find their
// own state without a global.
typedef void (*NetNotifyProc)(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer,
                              void *context);

// The argument of QueryInterface; callback and error are required.
struct NetInterfaceParams {
    NetNotifyProc callback;
    NetErrorInfo *error; // receives a failure of QueryInterface; used only during the call
    void *context;       // handed back unchanged with every notification of this table; may be null
};
static_assert(offsetof(NetInterfaceParams, callback) == 0);
static_assert(offsetof(NetInterfaceParams, error) == sizeof(void *));
static_assert(offsetof(NetInterfaceParams, context) == 2 * sizeof(void *));
static_assert(sizeof(NetInterfaceParams) == 3 * sizeof(void *));

// The codes of SetOption. Values apply to sockets created after the call.
enum NetOption : uint32_t {
    NETOPT_MAXMSGLEN = 0,         // bytes, exclusive upper bound of a received length; both roles
    NETOPT_SERVERPARAM = 1,       // kept with the server settings only
    NETOPT_SENDTIMEOUT = 2,       // seconds (stored in ms)
    NETOPT_RECVTIMEOUT = 3,       // seconds (stored in ms)
    NETOPT_KEEPALIVETIME = 4,     // seconds (stored in ms): idle time before the first probe
    NETOPT_KEEPALIVEINTERVAL = 5, // seconds (stored in ms): time between probes
};

// The option defaults.
inline constexpr uint32_t NETOPT_DEFAULT_MAXMSGLEN = 65536;
inline constexpr uint32_t NETOPT_DEFAULT_SERVERPARAM = 300;
inline constexpr uint32_t NETOPT_DEFAULT_SENDTIMEOUT_MS = 10000;
inline constexpr uint32_t NETOPT_DEFAULT_RECVTIMEOUT_MS = 10000;
inline constexpr uint32_t NETOPT_DEFAULT_KEEPALIVETIME_MS = 10000;
inline constexpr uint32_t NETOPT_DEFAULT_KEEPALIVEINTERVAL_MS = 1000;

// The function table that QueryInterface returns. Every entry takes the table first.
// Results: 1 success, 0 failure (the error record says why, when one is given).
struct NetIoInterface {
    // 1: listen on every endpoint of the list (ended by a null host).
    int (*StartServer)(NetIoInterface *table, const NetEndpoint *endpoints, NetErrorInfo *error);
    // 2: stop the server role; disposes its connections on the calling thread.
    void (*CloseServer)(NetIoInterface *table);
    // 3: the connection's address text (host given to Connect, or the peer's dotted address), or null.
    const char16_t *(*GetPeerName)(NetIoInterface *table, NetHandle handle, NetErrorInfo *error);
    // 4: start the client thread.
    int (*StartClient)(NetIoInterface *table, NetErrorInfo *error);
    // 5: blocking connect; the new handle or null.
    NetHandle (*Connect)(NetIoInterface *table, const NetEndpoint *endpoint, NetErrorInfo *error);
    // 6: start a connect; the handle arrives with NM_CONNECT.
    int (*ConnectAsync)(NetIoInterface *table, const NetEndpoint *endpoint, NetErrorInfo *error);
    // 7: stop the client thread; disposes its connections on the calling thread.
    void (*StopClient)(NetIoInterface *table);
    // 8: ask for the connection to be closed; always 1.
    int (*CloseConnection)(NetIoInterface *table, NetHandle handle);
    // 9: queue a whole frame (its first 32-bit word + 4 == size). Not copied: the frame belongs to
    //    the engine until NM_SEND or NM_FREE hands it back; a refused frame stays the caller's.
    int (*Send)(NetIoInterface *table, NetHandle handle, void *frame, uint32_t size, NetErrorInfo *error);
    // 10: set an option for sockets created later.
    int (*SetOption)(NetIoInterface *table, NetOption code, uint32_t value, NetErrorInfo *error);
    // 11, 12: one caller value per connection (0 for a new connection).
    void (*SetUserData)(NetIoInterface *table, NetHandle handle, uint32_t value);
    uint32_t (*GetUserData)(NetIoInterface *table, NetHandle handle);
    // 13: free a buffer that NM_RECV handed over; null is ignored.
    void (*FreeBuffer)(NetIoInterface *table, void *buffer);

    void *reserved[20]; // room for later entries, zero

    ServerContext *serverContext; // the engine's own
    ClientContext *clientContext; // the engine's own
};
static_assert(offsetof(NetIoInterface, FreeBuffer) == 12 * sizeof(void *));
static_assert(offsetof(NetIoInterface, reserved) == 13 * sizeof(void *));
static_assert(offsetof(NetIoInterface, serverContext) == 33 * sizeof(void *));
static_assert(offsetof(NetIoInterface, clientContext) == 34 * sizeof(void *));

// The two exports. QueryInterface returns the table, or null (an unknown id leaves params
// untouched). ReleaseInterface frees the table once both roles are stopped; nonzero on return,
// and with an unknown id it frees nothing.
extern "C" {
typedef NetIoInterface *(*QueryInterfaceProc)(const char16_t *id, NetInterfaceParams *params);
typedef int (*ReleaseInterfaceProc)(const char16_t *id, NetIoInterface *table);
NetIoInterface *QueryInterface(const char16_t *id, NetInterfaceParams *params);
int ReleaseInterface(const char16_t *id, NetIoInterface *table);
}
