// The main frame's item of the desktop file: the general settings, the frame's rectangle and
// show command, the grid and ticker fonts and the six display colours as one tagged blob.
// Reading it back takes each value only at its exact size.
#pragma once

#include <cstdint>
#include <vector>

#include "Quorvex/shell/core/GeneralSettings.h"
#include "Quorvex/shell/core/LogFont.h"
#include "Quorvex/shell/core/WindowStateRecord.h"

inline constexpr int kDisplayColourCount = 6;

// Everything the main frame's blob carries.
struct GlobalSettingsState {
    tagGENERALSETTINGS general;
    FramePlacement placement;
    LOGFONTW gridFont;
    LOGFONTW tickerFont;
    COLORREF colours[kDisplayColourCount];
};

// What a restore took from a blob.
enum class GlobalSettingsRestore {
    Nothing,      // no general settings of the right size: the blob is ignored whole
    SettingsOnly, // the general settings; a frame geometry value was missing
    Everything,   // the settings, the frame's placement, and the fonts and colours present
};

// The blob in the order the desktop file has always kept it.
std::vector<uint8_t> BuildGlobalSettingsBlob(const GlobalSettingsState &state);

// Applies a stored blob to `state`: the general settings only when exactly 216 bytes; the five
// placement values only when all are present at 4 bytes; then each font (92 bytes, its face name
// forced to end in a zero) and colour (4 bytes) that is present. A minimised frame comes back
// maximised. Values not taken keep what `state` held.
GlobalSettingsRestore RestoreGlobalSettingsBlob(const uint8_t *blob, size_t size, GlobalSettingsState &state);
