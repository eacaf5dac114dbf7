#include "platform/core/SystemError.h"

#include <cstring>

namespace platform {

std::string systemErrorText(int code) {
    if (code == ERROR_INVALID_PARAMETER)
        return "The parameter is incorrect.";
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text ? text : buffer;
}

} // namespace platform
