// System error texts and the error codes callers test by name.
#pragma once

#include <string>

namespace platform {

// The invalid-argument code that the socket engine and its callers use by number.
inline constexpr int ERROR_INVALID_PARAMETER = 87;

// The text of a system error number (strerror_r); code 87 reads as an invalid argument.
std::string systemErrorText(int code);

} // namespace platform
