/*
 * Formats a line on the stack and writes it to standard error, if tracing was on when first asked.
 */
#include "platform/core/DebugTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {

bool traceEnabled() {
    static const bool enabled = std::getenv("QUORVEX_TRACE") != nullptr;
    return enabled;
}

void DebugTrace(const char* format, ...) {
    if (!traceEnabled())
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // The size passed is one short, so a cut line has 1,022 characters and the newline below can
    // replace its terminator. The length comes from strlen because n counts the uncut text.
    int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0)
        return;
    size_t len = std::strlen(line);
    if (len == 0 || line[len - 1] != '\n')
        line[len++] = '\n';
    // One write per line so lines of different threads do not interleave.
    ssize_t written = ::write(STDERR_FILENO, line, len);
    (void)written;
}

} // namespace platform
