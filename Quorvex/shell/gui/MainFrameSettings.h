// The main frame's part of the desktop file: the application's general settings, fonts and
// colours with the frame's rectangle and show state, as the blob of item 0, and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quorvex/shell/desktop/GlobalSettingsBlob.h"

class CQuorvexApp;
class QWidget;

// The application's values the blob carries, by reference.
struct DisplaySettingsRefs {
    tagGENERALSETTINGS &general;
    LOGFONTW &gridFont;
    LOGFONTW &tickerFont;
    COLORREF (&colours)[kDisplayColourCount];
};
DisplaySettingsRefs DisplaySettingsOf(CQuorvexApp &app);

// The frame's rectangle (screen coordinates, with its decoration) and its show command.
FramePlacement MainFramePlacement(const QWidget &frame);
// Moves the frame to the placement and shows it maximised or normal (a minimised or hidden
// frame comes back shown).
void ApplyMainFramePlacement(QWidget &frame, const FramePlacement &placement);

// CMainFrame::SaveGlobalSettings: the blob of the settings and the frame.
std::vector<uint8_t> SaveMainFrameSettings(const QWidget &frame, const DisplaySettingsRefs &settings);
// CMainFrame::RestoreGlobalSettings: what the blob holds at the right sizes replaces the
// settings, fonts and colours; the frame moves when the blob has its placement.
GlobalSettingsRestore RestoreMainFrameSettings(QWidget &frame, const DisplaySettingsRefs &settings, const uint8_t *blob,
                                               size_t size);
