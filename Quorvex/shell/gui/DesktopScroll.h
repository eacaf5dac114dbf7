// The desktop scroll bars' arithmetic: a bar from the desktop extent, the client size and the
// current position, and the position a scroll request leads to. No Qt.
#pragma once

#include <cstdint>

namespace shell {

struct ScrollBarInfo {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t page = 0;
    int32_t position = 0;
    bool visible = false; // hidden when the page covers the whole range
};

// page = client size; maximum = max(extent, client size) + position.
ScrollBarInfo desktopScrollBar(int32_t extent, int32_t clientSize, int32_t position);
// The highest position a full page allows (maximum - page + 1, not below the minimum).
int32_t scrollLimit(const ScrollBarInfo &bar);

enum class ScrollRequest { LineBack, LineForward, PageBack, PageForward, Thumb, ToStart, ToEnd, EndScroll };

// The new position; `thumb` is the position a thumb request carries.
int32_t scrolledPosition(const ScrollBarInfo &bar, ScrollRequest request, int32_t thumb = 0);

} // namespace shell
