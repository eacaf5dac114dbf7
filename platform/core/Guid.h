// GUIDs from their text form, in the Windows 16-byte layout: Data1, Data2 and Data3
// little-endian, then 8 bytes as written. Formatting gives upper-case hex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

// Accepts "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" with or without surrounding braces, hex of
// either case; anything else fails and leaves `out` untouched.
bool parseGuid(std::string_view text, GUID& out);
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", no braces.
std::string formatGuid(const GUID& guid);

} // namespace platform
