// The desktop file "wndData.xml": item 0 of section "Main" is the main frame's settings blob
// (type "21"), items 1, 2, 3 ... the state blobs of the open windows that keep one, oldest
// first, each as Base64 text. A save is written to a work file and replaces the target only
// when the whole file was written and saved; a load stops at the first item that is missing or
// does not decode, keeping what it restored before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Quorvex/shell/core/TagValueStore.h"

// One open window's saved state.
struct DesktopWindowState {
    uint32_t type; // WindowType
    std::vector<uint8_t> blob;
};

// The window types whose windows the desktop file keeps: 0 to 11 and the margin check (18).
bool IsDesktopWindowType(uint32_t type);

// Saves the settings blob and the windows (others than the kept types, and empty blobs, are
// left out) through `workFile`, then moves it over `target`. 1 when the target was replaced;
// 0 leaves the target as it was, traces the failure and puts the system's reason (an errno
// value) into `error` when given.
int WriteDesktopFile(const std::filesystem::path &target, const std::filesystem::path &workFile,
                     const std::vector<uint8_t> &settingsBlob, const std::vector<DesktopWindowState> &windows,
                     int *error = nullptr);

// What a load hands its items to.
class IDesktopRestorer {
public:
    // The main frame's settings blob (type 21).
    virtual void RestoreGlobalSettings(const uint8_t *blob, size_t size) = 0;
    // Whether the user may see the margin-check window (type 18).
    virtual bool HasAccountControl() const = 0;
    // Opens a window of the type and gives it its state.
    virtual void RestoreWindow(uint32_t type, const CTagValueStore &state) = 0;

protected:
    ~IDesktopRestorer() = default;
};

// How far a load got.
struct DesktopLoadResult {
    bool opened = false;       // the file exists and was read
    uint32_t itemsRead = 0;    // items that decoded, handed on or skipped by type
    bool stoppedAtBad = false; // an item was there but did not decode
};

DesktopLoadResult ReadDesktopFile(const std::filesystem::path &path, IDesktopRestorer &restorer);

namespace desktop {
// Moves the work file over the target (copying beside the target first when the two are on
// different file systems); the target changes whole or not at all. False on failure.
bool ReplaceWithWorkFile(const std::filesystem::path &workFile, const std::filesystem::path &target);
} // namespace desktop
