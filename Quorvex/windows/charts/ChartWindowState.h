// The window-state record of the three chart windows: the frame's placement, the view's
// product-lock flag (tag 6), its product code (tag 100) and tag 101, which is always 0. The
// record comes back from the desktop file, which the user can edit, so the reader takes it only
// when every entry is whole and brings each value into the range the frame can show. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Quorvex/shell/core/WindowStateRecord.h"

class CTagValueStore;

// A chart's product code: at most 50 characters (the data store's limit) and the terminator.
inline constexpr size_t kChartCodeUnits = 51;
// The largest coordinate or extent a restored frame takes.
inline constexpr int32_t kMaxFrameCoordinate = 32767;

struct ChartWindowState {
    FramePlacement placement;
    int32_t locked = 0;
    char16_t code[kChartCodeUnits] = {};
};

// The frame's smallest size: a restored frame is never smaller.
struct FrameMinimum {
    int32_t width = 0;
    int32_t height = 0;
};

// All eight entries whole, or false with `out` untouched. Numbers count only at exactly 4 bytes;
// tag 100 only at an even length of at most 102 bytes ending in a zero unit. A lock flag other
// than 0 is 1, a show command other than normal, minimized or maximized is normal, left and top
// come into 0..32,767, width and height into the minimum..32,767.
bool ReadChartWindowState(const CTagValueStore &store, FrameMinimum minimum, ChartWindowState &out);
// The eight entries in their order: left, top, width, height, lock, code, 0 for tag 101, show.
void WriteChartWindowState(CTagValueStore &store, const FramePlacement &placement, int32_t locked,
                           std::u16string_view code);
