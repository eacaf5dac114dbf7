/*
 * Converts GUIDs between text and the 16-byte structure. Parsing checks the length and dashes
 * first, then reads five hex runs into integers and splits them into the fields.
 */
#include "platform/core/Guid.h"

#include <cstdio>

namespace platform {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Does not check the length of s: the caller must ensure that pos + digits stays within it. Up to
// 16 digits fit the value.
bool hexRun(std::string_view s, size_t pos, size_t digits, uint64_t& value) {
    value = 0;
    for (size_t i = 0; i < digits; ++i) {
        int v = hexValue(s[pos + i]);
        if (v < 0)
            return false;
        value = value << 4 | uint64_t(v);
    }
    return true;
}
} // namespace

bool parseGuid(std::string_view text, GUID& out) {
    // Both braces must be there; with only one the length is 37 and the next test fails.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    uint64_t d1, d2, d3, d4a, d4b;
    if (!hexRun(text, 0, 8, d1) || !hexRun(text, 9, 4, d2) || !hexRun(text, 14, 4, d3) ||
        !hexRun(text, 19, 4, d4a) || !hexRun(text, 24, 12, d4b))
        return false;
    GUID g;
    g.Data1 = uint32_t(d1);
    g.Data2 = uint16_t(d2);
    g.Data3 = uint16_t(d3);
    // The fourth group gives two bytes, high one first: A1B2 becomes A1, then B2.
    g.Data4[0] = uint8_t(d4a >> 8);
    g.Data4[1] = uint8_t(d4a);
    // The shift runs from 40 down to 0, so the twelve digits are stored in the order they were
    // written.
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = uint8_t(d4b >> (40 - 8 * i));
    out = g;
    return true;
}

std::string formatGuid(const GUID& g) {
    // The text takes 36 characters and a terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

} // namespace platform
