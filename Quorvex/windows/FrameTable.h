// The frame table of the trading windows: for each window type its default size, whether its
// frame is fixed, its caption buttons and its help page. Data only; no Qt.
#pragma once

#include <cstdint>
#include <span>

#include "Quorvex/shell/gui/FrameShape.h"

// The caption-button images of the resources.
enum CaptionButtonBitmap : uint32_t {
    IDB_CAPTION_HELP = 141,
    IDB_CAPTION_PRODUCT = 143,
    IDB_CAPTION_PANE = 148,
    IDB_CAPTION_LAYOUT = 181,
    IDB_CAPTION_RECONNECT = 184,
};

// Every row, in window-type order.
std::span<const tagFRAMESHAPE> FrameShapes();
// The row of a window type; null for types without one (dialogs).
const tagFRAMESHAPE *FindFrameShape(uint32_t type);
