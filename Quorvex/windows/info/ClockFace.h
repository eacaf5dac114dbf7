// The clock's digits as plain arithmetic: how high they are for a client height, and the text.
#pragma once

#include <string>

// The digits are (client height - 10) points high; 0 when the window is 10 pixels high or less,
// where nothing is drawn.
int ClockDigitPoints(int clientHeight);
// The digits' pixel size in a client `clientWidth` wide: the height's size while the text, as wide
// as `textWidth` at that size, fits; else scaled down to the width (0: too narrow for anything).
int ClockFitPixels(int heightPixels, int textWidth, int clientWidth);
// "hh:mm:ss".
std::u16string ClockText(int hour, int minute, int second);
