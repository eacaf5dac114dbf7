// Reading and writing the chart windows' window-state record.
#include "Quorvex/windows/charts/ChartWindowState.h"

#include <algorithm>

#include "Quorvex/shell/core/TagValueStore.h"

namespace {

// The show codes a restored frame may carry; knownShowCommand turns a code outside this list into
// SW_SHOWNORMAL.
constexpr uint32_t kShownCommands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};

uint32_t knownShowCommand(uint32_t command) {
    return std::find(std::begin(kShownCommands), std::end(kShownCommands), command) != std::end(kShownCommands)
               ? command
               : SW_SHOWNORMAL;
}

FramePlacement boundedPlacement(FramePlacement placement, FrameMinimum minimum) {
    placement.left = std::clamp(placement.left, 0, kMaxFrameCoordinate);
    placement.top = std::clamp(placement.top, 0, kMaxFrameCoordinate);
    // std::clamp needs its lower bound at or below the upper one, so the minimum is capped first:
    // a minimum of 40000 gives the range 32767..32767.
    placement.width = std::clamp(placement.width, std::min(minimum.width, kMaxFrameCoordinate), kMaxFrameCoordinate);
    placement.height = std::clamp(placement.height, std::min(minimum.height, kMaxFrameCoordinate), kMaxFrameCoordinate);
    placement.showCommand = knownShowCommand(placement.showCommand);
    return placement;
}

} // namespace

bool ReadChartWindowState(const CTagValueStore &store, FrameMinimum minimum, ChartWindowState &out) {
    // The reads fill a local record, so a failure at a later entry, after the placement was
    // already read, leaves the caller's record alone.
    ChartWindowState state;
    // Tag 101 is read only to require that it is there; its value is dropped.
    int32_t unused = 0;
    if (!ReadFramePlacement(store, state.placement) || !FindExact(store, WST_PRODUCT_LOCK, state.locked) ||
        !FindText(store, WST_PRODUCT_CODE, state.code) || !FindExact(store, WST_VIEW_OPTION, unused))
        return false;
    state.placement = boundedPlacement(state.placement, minimum);
    state.locked = state.locked != 0 ? 1 : 0;
    out = state;
    return true;
}

void WriteChartWindowState(CTagValueStore &store, const FramePlacement &placement, int32_t locked,
                           std::u16string_view code) {
    // The placement goes out in two parts, because its show command closes the record, behind tag
    // 101.
    WriteFrameGeometry(store, placement);
    store.Add(WST_PRODUCT_LOCK, &locked, sizeof locked);
    WriteStateProductCode(store, WST_PRODUCT_CODE, code, kChartCodeUnits);
    const int32_t unused = 0;
    store.Add(WST_VIEW_OPTION, &unused, sizeof unused);
    WriteShowCommand(store, placement);
}
