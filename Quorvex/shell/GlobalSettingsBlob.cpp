// Writing and checked reading of the main frame's settings blob.
#include "Quorvex/shell/GlobalSettingsBlob.h"

#include "Quorvex/shell/TagValueStore.h"

namespace {

// Packs the general settings, window placement, fonts and colours into one tagged blob and reads
// them back. Both directions go through a CTagValueStore with the same tags and value types, so a
// change on one side needs the same change on the other. Reading goes in stages, and its result
// tells the caller how far it came.
constexpr uint32_t kColourTags[kDisplayColourCount] = {WST_COLOUR_DATA,         WST_COLOUR_BUY,
                                                       WST_COLOUR_SELL,         WST_COLOUR_TABLE_BASE,
                                                       WST_COLOUR_TABLE_SECOND, WST_COLOUR_ORDER_ENTRY};

// The object's bytes are stored as they lie in memory, so T must be trivially copyable.
template <class T> void add(CTagValueStore &store, uint32_t tag, const T &value) {
    store.Add(tag, &value, sizeof(T));
}

// Collects into a local first, so `out` keeps its old placement unless all five values are found.
bool findPlacement(const CTagValueStore &store, FramePlacement &out) {
    FramePlacement placement;
    if (!FindExact(store, WST_LEFT, placement.left) || !FindExact(store, WST_TOP, placement.top) ||
        !FindExact(store, WST_WIDTH, placement.width) || !FindExact(store, WST_HEIGHT, placement.height) ||
        !FindExact(store, WST_SHOW_STATE, placement.showCommand))
        return false;
    // A placement saved as minimised comes back maximised.
    if (placement.showCommand == SW_SHOWMINIMIZED)
        placement.showCommand = SW_SHOWMAXIMIZED;
    out = placement;
    return true;
}

void findFont(const CTagValueStore &store, uint32_t tag, LOGFONTW &out) {
    // Stored bytes may lack the terminator, so the last element of the face name is forced to
    // zero.
    if (FindExact(store, tag, out))
        out.lfFaceName[std::size(out.lfFaceName) - 1] = 0;
}

} // namespace

std::vector<uint8_t> BuildGlobalSettingsBlob(const GlobalSettingsState &state) {
    CTagValueStore store;
    add(store, WST_GENERAL_SETTINGS, state.general);
    add(store, WST_LEFT, state.placement.left);
    add(store, WST_TOP, state.placement.top);
    add(store, WST_WIDTH, state.placement.width);
    add(store, WST_HEIGHT, state.placement.height);
    add(store, WST_SHOW_STATE, state.placement.showCommand);
    add(store, WST_GRID_FONT, state.gridFont);
    add(store, WST_TICKER_FONT, state.tickerFont);
    for (int i = 0; i < kDisplayColourCount; ++i)
        add(store, kColourTags[i], state.colours[i]);
    // A null blob becomes an empty vector.
    const uint8_t *blob = store.WriteBlob();
    return blob ? std::vector<uint8_t>(blob, blob + store.WriteSize()) : std::vector<uint8_t>();
}

GlobalSettingsRestore RestoreGlobalSettingsBlob(const uint8_t *blob, size_t size, GlobalSettingsState &state) {
    CTagValueStore store;
    store.SetReadBlob(blob, size);
    if (!FindExact(store, WST_GENERAL_SETTINGS, state.general))
        return GlobalSettingsRestore::Nothing;
    // The general settings are already in `state` here and stay there; fonts and colours are not
    // tried.
    if (!findPlacement(store, state.placement))
        return GlobalSettingsRestore::SettingsOnly;
    findFont(store, WST_GRID_FONT, state.gridFont);
    findFont(store, WST_TICKER_FONT, state.tickerFont);
    // Results are ignored: a missing font or colour still counts as Everything.
    for (int i = 0; i < kDisplayColourCount; ++i)
        FindExact(store, kColourTags[i], state.colours[i]);
    return GlobalSettingsRestore::Everything;
}
