/*
 * Reads a descriptor in chunks into a local string, which reaches the caller only on success.
 */
#include "platform/core/FileDescriptor.h"

#include <algorithm>
#include <cerrno>

namespace platform {

bool readUpTo(int fd, size_t limit, std::string &out) {
    std::string bytes;
    char chunk[16384];
    while (bytes.size() < limit) {
        // Never asks for more than the limit leaves. Reaching the limit also returns true, so a
        // full result may be only part of the input.
        const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, limit - bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    out = std::move(bytes);
    return true;
}

} // namespace platform
