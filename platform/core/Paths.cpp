/*
 * Builds the paths of the program's own files and of the user's files, afresh on each call.
 * Environment variables choose the user's folders, with a default wherever one is unset or
 * unusable. A lookup by name prefers the user's copy to the one beside the executable.
 */
#include "platform/core/Paths.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

fs::path programFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path(".") : exe.parent_path();
}

// `name` must be relative: path's operator/ drops the folder when the right side is absolute.
fs::path joinPath(const fs::path& folder, std::string_view name) { return folder / fs::path(name); }

fs::path programFile(std::string_view name) { return joinPath(programFolder(), name); }

static fs::path homeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) : fs::path("/tmp");
}

static fs::path xdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // The XDG rules ignore relative paths.
    if (value && *value == '/')
        return fs::path(value);
    return homeFolder() / fallback;
}

fs::path xdgDataHome() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

// A failed creation is not reported; the path comes back either way.
static fs::path ensured(fs::path folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

fs::path userDataFolder() { return ensured(xdgDataHome() / "Quorvex"); }

fs::path userConfigFolder() { return ensured(xdgFolder("XDG_CONFIG_HOME", ".config") / "Quorvex"); }

fs::path userOrProgramFile(std::string_view name) {
    fs::path user = joinPath(userDataFolder(), name);
    std::error_code ec;
    return fs::exists(user, ec) ? user : programFile(name);
}

} // namespace platform
