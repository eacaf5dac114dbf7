/*
 * Integer arithmetic that sizes the clock's digits and formats the time, with no window or state
 * involved.
 */
#include "Quorvex/windows/info/ClockFace.h"

#include <cstdint>
#include <cstdio>

int ClockDigitPoints(int clientHeight) {
    return clientHeight > 10 ? clientHeight - 10 : 0;
}

int ClockFitPixels(int heightPixels, int textWidth, int clientWidth) {
    if (textWidth <= clientWidth || textWidth <= 0)
        return heightPixels;
    // The product is taken in 64 bits so it cannot overflow: 100 pixels, a text 400 wide and a
    // client 300 wide give 75.
    return clientWidth > 0 ? static_cast<int>(static_cast<int64_t>(heightPixels) * clientWidth / textWidth) : 0;
}

std::u16string ClockText(int hour, int minute, int second) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}
