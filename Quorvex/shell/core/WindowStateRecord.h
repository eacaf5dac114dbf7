// The parts of a window-state blob that every frame shares: the frame's rectangle and show
// command (tags 2 to 5 and 7) and the product-code texts (tags 100, 200, 300). Readers take a
// blob that came back from the desktop file, so each takes a value only when it is whole and
// leaves its output untouched otherwise. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class CTagValueStore;

// The show commands of a window placement that the desktop file keeps.
enum ShowCommand : uint32_t {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
};

// A window's rectangle (left, top, width, height) and how it is shown.
struct FramePlacement {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t showCommand = SW_SHOWNORMAL;
};

// Tags 2, 3, 4, 5 and 7, each exactly 4 bytes; false (out untouched) when any is missing.
bool ReadFramePlacement(const CTagValueStore &store, FramePlacement &out);
// Tags 2 to 5, then tag 7: the layout-only record, in the order frames have always written it.
void WriteFrameGeometry(CTagValueStore &store, const FramePlacement &placement);
void WriteShowCommand(CTagValueStore &store, const FramePlacement &placement);
void WriteFramePlacement(CTagValueStore &store, const FramePlacement &placement);

// A frame dragged partly above or left of the desktop comes back at its edge.
FramePlacement ClampFrameOrigin(FramePlacement placement);

// A product code of a window state: UTF-16 with its terminating zero, at most 50 units.
inline constexpr size_t kStateCodeUnits = 50;
struct StateProductCode {
    char16_t code[kStateCodeUnits] = {};
};

// Tag 100, 200 or 300: taken only with an even length of 2 to 100 bytes that ends in a zero
// unit; anything else counts as missing.
bool ReadStateProductCode(const CTagValueStore &store, uint32_t tag, StateProductCode &out);
// Writes the code with its terminator, cut to `units` - 1 units so that it always reads back
// into a field of `units`.
void WriteStateProductCode(CTagValueStore &store, uint32_t tag, std::u16string_view code,
                           size_t units = kStateCodeUnits);
