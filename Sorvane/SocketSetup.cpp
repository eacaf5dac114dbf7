// Socket preparation shared by both roles. Sockets are non-blocking from the start: the event
// loops serve them, and the blocking Connect waits with poll so that it cannot hang for ever.
#include "Sorvane/SocketSetup.h"

#include "platform/core/Time.h"
#include "platform/core/Utf16.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace sorvane {

namespace {

timeval toTimeval(uint32_t ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return tv;
}

// Keep-alive takes whole seconds; anything shorter than one second becomes one.
int wholeSeconds(uint32_t ms) {
    uint32_t seconds = ms / 1000;
    return static_cast<int>(seconds == 0 ? 1 : (seconds > 0x7fffffffu ? 0x7fffffffu : seconds));
}

int setOption(int fd, int level, int name, const void *value, socklen_t size) {
    return ::setsockopt(fd, level, name, value, size) == 0 ? 0 : errno;
}

} // namespace

size_t hostLength(const char16_t *host, size_t limit) {
    size_t n = 0;
    while (n <= limit && host[n] != 0)
        ++n;
    return n;
}

int createSocket(uint32_t family, uint32_t type, uint32_t protocol) {
    return ::socket(static_cast<int>(family), static_cast<int>(type) | SOCK_NONBLOCK | SOCK_CLOEXEC,
                    static_cast<int>(protocol));
}

int applySocketOptions(RoleContext *context, int fd) {
    timeval receive = toTimeval(context->recvTimeoutMs.load());
    timeval send = toTimeval(context->sendTimeoutMs.load());
    int on = 1;
    int idle = wholeSeconds(context->keepAliveTimeMs.load());
    int interval = wholeSeconds(context->keepAliveIntervalMs.load());
    // A non-blocking socket ignores these two; they stay set for anyone who reads them, and the
    // event loop's deadlines are what enforce the time-outs.
    if (int code = setOption(fd, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive))
        return code;
    if (int code = setOption(fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send))
        return code;
    if (int code = setOption(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on))
        return code;
    // A frame goes out at once: Nagle would hold a second frame sent right behind another (an
    // order after an order, the second request of a login) until the peer's delayed ack.
    if (int code = setOption(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on))
        return code;
    if (int code = setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle))
        return code;
    return setOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
}

bool resolveHost(const char16_t *host, uint32_t family, uint16_t port, ResolvedAddress &out) {
    out = ResolvedAddress{};
    if (family != AF_INET) {
        out.code = EAFNOSUPPORT;
        return false;
    }
    out.address.sin_family = AF_INET;
    out.address.sin_port = htons(port);
    std::string text = platform::toUtf8(host ? std::u16string_view(host) : std::u16string_view());
    if (::inet_pton(AF_INET, text.c_str(), &out.address.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    int result = ::getaddrinfo(text.c_str(), nullptr, &hints, &found);
    if (result != 0 || !found) {
        out.code =
            result == EAI_SYSTEM ? static_cast<uint32_t>(errno) : kResolverCodeBase + static_cast<uint32_t>(-result);
        out.text = result == EAI_SYSTEM ? nullptr : ::gai_strerror(result);
        if (found)
            ::freeaddrinfo(found);
        return false;
    }
    out.address.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

bool isWildcardHost(const char16_t *host) {
    std::u16string_view text = host ? std::u16string_view(host) : std::u16string_view();
    return text.empty() || text == u"0.0.0.0";
}

int connectWithTimeout(int fd, const sockaddr_in &address, uint32_t timeoutMs) {
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    const uint64_t deadline = platform::monotonicMs() + timeoutMs;
    for (;;) {
        uint64_t now = platform::monotonicMs();
        if (now >= deadline)
            return ETIMEDOUT;
        pollfd waiting{fd, POLLOUT, 0};
        int ready = ::poll(&waiting, 1, static_cast<int>(deadline - now > 0x7fffffff ? 0x7fffffff : deadline - now));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return errno;
        if (ready == 0)
            return ETIMEDOUT;
        int code = 0;
        socklen_t length = sizeof code;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length) != 0)
            return errno;
        return code;
    }
}

} // namespace sorvane
