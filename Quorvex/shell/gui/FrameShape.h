// What a window type's frame looks like when it opens: its default size, whether its frame is
// fixed, its caption buttons and its help page. The trading windows keep one row per type in
// their frame table; a frame without a row keeps the size the MDI area gives it. No Qt.
#pragma once

#include <cstdint>

// One caption button: its image and whether it draws as a toggle. Its number is its position
// in the row plus one.
struct tagCAPTIONBUTTONSHAPE {
    uint32_t bitmap;
    int32_t toggle; // 1: the border shows the pressed state alone
};

inline constexpr uint32_t kMaxFrameButtons = 4;

struct tagFRAMESHAPE {
    uint32_t type;      // WindowType
    int32_t width;      // 0: the suggested width
    int32_t height;     // 0: the suggested height
    int32_t fixedFrame; // 1: caption and system menu only; neither resized nor maximised
    uint32_t buttonCount;
    tagCAPTIONBUTTONSHAPE buttons[kMaxFrameButtons];
    const char16_t *helpPage; // null: none
};
