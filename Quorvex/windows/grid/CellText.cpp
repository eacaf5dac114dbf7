/*
 * Formats into a fixed stack buffer and widens the characters one by one to UTF-16.
 */
#include "Quorvex/windows/grid/CellText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

std::u16string PrintfText(const char *format, ...) {
    // "%0.2f" of the largest double is 312 characters.
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A failed format gives an empty string; 600 characters are cut to 511.
    return std::u16string(text, text + std::clamp(n, 0, static_cast<int>(sizeof text) - 1));
}
