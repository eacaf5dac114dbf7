// The main frame's settings blob over the application object and a top-level widget.
#include "Quorvex/shell/gui/MainFrameSettings.h"

#include <QWidget>
#include <algorithm>
#include <cstring>

#include "Quorvex/shell/gui/QuorvexApp.h"

// Carries the display settings and the main frame's place on screen into one blob and back. Both
// directions work on a GlobalSettingsState first filled from the application's live values,
// reached by reference. Saving adds the frame's placement and builds the blob. Restoring lets the
// blob change that copy, then writes back as much as the result allows.
static_assert(DISPLAY_COLOUR_COUNT == kDisplayColourCount);

namespace {

GlobalSettingsState stateOf(const DisplaySettingsRefs &settings) {
    GlobalSettingsState state{};
    state.general = settings.general;
    state.gridFont = settings.gridFont;
    state.tickerFont = settings.tickerFont;
    std::copy(std::begin(settings.colours), std::end(settings.colours), state.colours);
    return state;
}

} // namespace

DisplaySettingsRefs DisplaySettingsOf(CQuorvexApp &app) {
    return {app.m_generalSettings, app.m_gridFont, app.m_tickerFont, app.m_colours};
}

FramePlacement MainFramePlacement(const QWidget &frame) {
    const QRect rect = frame.frameGeometry();
    FramePlacement placement;
    placement.left = rect.left();
    placement.top = rect.top();
    placement.width = rect.width();
    placement.height = rect.height();
    // Minimised is tested first because a Qt window minimised while maximised reports both states.
    // Such a frame is stored as minimised and comes back normal.
    if (frame.isMinimized())
        placement.showCommand = SW_SHOWMINIMIZED;
    else if (frame.isMaximized())
        placement.showCommand = SW_SHOWMAXIMIZED;
    else
        placement.showCommand = SW_SHOWNORMAL;
    return placement;
}

void ApplyMainFramePlacement(QWidget &frame, const FramePlacement &placement) {
    // The stored rectangle includes the decoration; the widget's size does not.
    const int extraWidth = frame.frameGeometry().width() - frame.width();
    const int extraHeight = frame.frameGeometry().height() - frame.height();
    // The frame must leave the maximised or minimised state before it is moved and resized, and is
    // maximised again only afterwards.
    frame.showNormal();
    frame.move(placement.left, placement.top);
    // With a decorated width of 816 around a widget of 800, a stored width of 1016 resizes the
    // widget to 1000. A stored size smaller than the decoration gives 0, not a negative size.
    frame.resize(std::max(placement.width - extraWidth, 0), std::max(placement.height - extraHeight, 0));
    if (placement.showCommand == SW_SHOWMAXIMIZED)
        frame.showMaximized();
    frame.update();
}

std::vector<uint8_t> SaveMainFrameSettings(const QWidget &frame, const DisplaySettingsRefs &settings) {
    GlobalSettingsState state = stateOf(settings);
    state.placement = MainFramePlacement(frame);
    return BuildGlobalSettingsBlob(state);
}

GlobalSettingsRestore RestoreMainFrameSettings(QWidget &frame, const DisplaySettingsRefs &settings, const uint8_t *blob,
                                               size_t size) {
    // Starting from the current values means that a field the blob does not replace is written
    // back unchanged.
    GlobalSettingsState state = stateOf(settings);
    const GlobalSettingsRestore restored = RestoreGlobalSettingsBlob(blob, size, state);
    if (restored == GlobalSettingsRestore::Nothing)
        return restored;
    settings.general = state.general;
    // Fonts, colours and the frame's position stay as they are in this case.
    if (restored == GlobalSettingsRestore::SettingsOnly)
        return restored;
    settings.gridFont = state.gridFont;
    settings.tickerFont = state.tickerFont;
    std::copy(std::begin(state.colours), std::end(state.colours), settings.colours);
    ApplyMainFramePlacement(frame, state.placement);
    return restored;
}
