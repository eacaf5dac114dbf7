// Creating and preparing sockets: the role's time-outs and keep-alive, host resolution and the
// blocking connect with its time-out.
#pragma once

#include "Sorvane/EngineObjects.h"

#include <netinet/in.h>

namespace sorvane {

// The longest host text the address text holds (its terminator aside).
inline constexpr size_t kMaxHostChars = kAddressChars - 1;

// Length of a UTF-16 text, counting no further than `limit` + 1.
size_t hostLength(const char16_t *host, size_t limit);

// A non-blocking socket from the endpoint's family, type and protocol; -1 with errno set.
int createSocket(uint32_t family, uint32_t type, uint32_t protocol);
// Receive and send time-outs, no-delay on, keep-alive on, keep-alive time and interval from the
// role's settings.
// 0 on success, else the errno.
int applySocketOptions(RoleContext *context, int fd);

// Where a host text and port lead. `code` is an errno, or a resolver code above kResolverCodeBase
// with `text` its message.
struct ResolvedAddress {
    sockaddr_in address{};
    uint32_t code = 0;
    const char *text = nullptr;
};
inline constexpr uint32_t kResolverCodeBase = 0x10000;

// A dotted IPv4 address is taken as it is; a name goes to the resolver (first IPv4 address).
bool resolveHost(const char16_t *host, uint32_t family, uint16_t port, ResolvedAddress &out);
// True for a host that means every local address: empty or "0.0.0.0".
bool isWildcardHost(const char16_t *host);

// Connects and waits at most `timeoutMs`; 0 on success, else the errno (ETIMEDOUT on time-out).
int connectWithTimeout(int fd, const sockaddr_in &address, uint32_t timeoutMs);

} // namespace sorvane
