// Desktop scroll-bar arithmetic.
#include "Quorvex/shell/gui/DesktopScroll.h"

#include <algorithm>

namespace shell {

// Builds a scroll bar's state from sizes and position, then works out where a request moves it,
// with no state kept between calls. Adding the position to the maximum keeps a scrolled desktop's
// bar visible: extent 200, client 300 and position 20 give maximum 320 against page 300.
ScrollBarInfo desktopScrollBar(int32_t extent, int32_t clientSize, int32_t position) {
    ScrollBarInfo bar;
    bar.page = clientSize;
    bar.maximum = std::max(extent, clientSize) + position;
    bar.position = position;
    bar.visible = bar.page != bar.maximum;
    return bar;
}

int32_t scrollLimit(const ScrollBarInfo &bar) {
    // Page 300 and maximum 1000 give 701. A page of 0 counts as 1, so the limit cannot pass the
    // maximum.
    return std::max(bar.minimum, bar.maximum - std::max(bar.page, 1) + 1);
}

int32_t scrolledPosition(const ScrollBarInfo &bar, ScrollRequest request, int32_t thumb) {
    const int32_t p = bar.position;
    const int32_t limit = scrollLimit(bar);
    switch (request) {
    case ScrollRequest::LineBack:
        return p > bar.minimum ? p - 1 : p;
    case ScrollRequest::LineForward:
        return p < limit ? p + 1 : p;
    case ScrollRequest::PageBack:
        return p > bar.minimum ? std::max(bar.minimum, p - bar.page) : p;
    case ScrollRequest::PageForward:
        return p < limit ? std::min(limit, p + bar.page) : p;
    case ScrollRequest::Thumb:
        return thumb;
    case ScrollRequest::ToStart:
        return bar.minimum;
    case ScrollRequest::ToEnd:
        return limit;
    case ScrollRequest::EndScroll:
        return p;
    }
    return p;
}

} // namespace shell
