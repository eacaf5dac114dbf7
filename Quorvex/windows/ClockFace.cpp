/*
 * Turns a window height into a digit size and a time into HH:MM:SS text for the clock.
 */
#include "Quorvex/windows/ClockFace.h"

#include <cstdio>

// A height of 100 gives 90; 10 or less gives 0, and the view then draws nothing.
int ClockDigitPoints(int clientHeight) {
    return clientHeight > 10 ? clientHeight - 10 : 0;
}

std::u16string ClockText(int hour, int minute, int second) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}
