// Reading and writing the shared parts of a window-state blob.
#include "Quorvex/shell/core/WindowStateRecord.h"

#include <algorithm>
#include <vector>

#include "Quorvex/shell/core/TagValueStore.h"

namespace {

// Stores exactly sizeof(T) bytes, the length FindExact insists on, so changing a field's type
// makes blobs saved earlier unreadable for that tag.
template <class T> void add(CTagValueStore &store, uint32_t tag, const T &value) {
    store.Add(tag, &value, sizeof(T));
}

} // namespace

bool ReadFramePlacement(const CTagValueStore &store, FramePlacement &out) {
    // Filled one tag at a time, so a missing later tag must not leave the caller with half of a
    // new placement.
    FramePlacement placement;
    if (!FindExact(store, WST_LEFT, placement.left) || !FindExact(store, WST_TOP, placement.top) ||
        !FindExact(store, WST_WIDTH, placement.width) || !FindExact(store, WST_HEIGHT, placement.height) ||
        !FindExact(store, WST_SHOW_STATE, placement.showCommand))
        return false;
    out = placement;
    return true;
}

// Entries are appended, never replaced, and readers take the first of a tag. Writing a second
// placement into the same store would therefore have no effect on reading.
void WriteFrameGeometry(CTagValueStore &store, const FramePlacement &placement) {
    add(store, WST_LEFT, placement.left);
    add(store, WST_TOP, placement.top);
    add(store, WST_WIDTH, placement.width);
    add(store, WST_HEIGHT, placement.height);
}

void WriteShowCommand(CTagValueStore &store, const FramePlacement &placement) {
    add(store, WST_SHOW_STATE, placement.showCommand);
}

void WriteFramePlacement(CTagValueStore &store, const FramePlacement &placement) {
    WriteFrameGeometry(store, placement);
    WriteShowCommand(store, placement);
}

FramePlacement ClampFrameOrigin(FramePlacement placement) {
    // Only negative origins change: left -40 and top 12 become 0 and 12. Width and height stay,
    // and there is no upper limit for a frame too far right or down.
    placement.left = std::max(placement.left, 0);
    placement.top = std::max(placement.top, 0);
    return placement;
}

bool ReadStateProductCode(const CTagValueStore &store, uint32_t tag, StateProductCode &out) {
    StateProductCode code;
    // The array overload of FindText passes the field's 50 units, so a stored text above 100 bytes
    // is refused, not cut.
    if (!FindText(store, tag, code.code))
        return false;
    out = code;
    return true;
}

void WriteStateProductCode(CTagValueStore &store, uint32_t tag, std::u16string_view code, size_t units) {
    // One unit is kept for the terminator: with `units` 50, a code of 60 units is cut to 49.
    // Raising `units` to at least 1 keeps the subtraction from wrapping at 0.
    std::vector<char16_t> text(code.begin(), code.begin() + std::min(code.size(), std::max<size_t>(units, 1) - 1));
    // An empty code still stores this one unit, 2 bytes, so it reads back as an empty text and not
    // as missing.
    text.push_back(0);
    store.Add(tag, text.data(), static_cast<uint32_t>(text.size() * sizeof(char16_t)));
}
