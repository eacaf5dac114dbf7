// Writing and checked reading of the main frame's settings blob.
#include "Quorvex/shell/desktop/GlobalSettingsBlob.h"

#include "Quorvex/shell/core/TagValueStore.h"

namespace {

// Entry i is the tag of `colours[i]` for both writing and reading, so reordering this list alone
// would swap colours in files already saved.
constexpr uint32_t kColourTags[kDisplayColourCount] = {WST_COLOUR_DATA,         WST_COLOUR_BUY,
                                                       WST_COLOUR_SELL,         WST_COLOUR_TABLE_BASE,
                                                       WST_COLOUR_TABLE_SECOND, WST_COLOUR_ORDER_ENTRY};

// Stores the object's raw bytes, so T must be a plain type without pointers. Its size is part of
// the format, because FindExact refuses any other size on reading.
template <class T> void add(CTagValueStore &store, uint32_t tag, const T &value) {
    store.Add(tag, &value, sizeof(T));
}

bool findPlacement(const CTagValueStore &store, FramePlacement &out) {
    if (!ReadFramePlacement(store, out))
        return false;
    if (out.showCommand == SW_SHOWMINIMIZED)
        out.showCommand = SW_SHOWMAXIMIZED;
    return true;
}

void findFont(const CTagValueStore &store, uint32_t tag, LOGFONTW &out) {
    // The bytes come from a file, and a name that fills the whole array would have no end for code
    // that reads it as a string.
    if (FindExact(store, tag, out))
        out.lfFaceName[std::size(out.lfFaceName) - 1] = 0;
}

} // namespace

std::vector<uint8_t> BuildGlobalSettingsBlob(const GlobalSettingsState &state) {
    CTagValueStore store;
    add(store, WST_GENERAL_SETTINGS, state.general);
    WriteFramePlacement(store, state.placement);
    add(store, WST_GRID_FONT, state.gridFont);
    add(store, WST_TICKER_FONT, state.tickerFont);
    for (int i = 0; i < kDisplayColourCount; ++i)
        add(store, kColourTags[i], state.colours[i]);
    const uint8_t *blob = store.WriteBlob();
    // An empty result makes WriteDesktopFile refuse the save.
    return blob ? std::vector<uint8_t>(blob, blob + store.WriteSize()) : std::vector<uint8_t>();
}

GlobalSettingsRestore RestoreGlobalSettingsBlob(const uint8_t *blob, size_t size, GlobalSettingsState &state) {
    CTagValueStore store;
    store.SetReadBlob(blob, size);
    // Values go straight into `state` step by step, so the general settings stay applied when the
    // placement is missing. A missing font or colour is not reported: the result is still
    // Everything.
    if (!FindExact(store, WST_GENERAL_SETTINGS, state.general))
        return GlobalSettingsRestore::Nothing;
    if (!findPlacement(store, state.placement))
        return GlobalSettingsRestore::SettingsOnly;
    findFont(store, WST_GRID_FONT, state.gridFont);
    findFont(store, WST_TICKER_FONT, state.tickerFont);
    for (int i = 0; i < kDisplayColourCount; ++i)
        FindExact(store, kColourTags[i], state.colours[i]);
    return GlobalSettingsRestore::Everything;
}
