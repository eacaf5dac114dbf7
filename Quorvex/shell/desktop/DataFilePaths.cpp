// Paths of the user's settings files.
#include "Quorvex/shell/desktop/DataFilePaths.h"

#include <system_error>

#include "platform/core/Paths.h"

namespace fs = std::filesystem;

fs::path GetUserDataFilePath(std::string_view name) {
    const fs::path folder = platform::userDataFolder();
    std::error_code ec;
    // The error code overload makes a failed check count as "no folder" instead of throwing, so a
    // data folder that cannot be examined falls back to the program's folder as a missing one
    // does.
    if (folder.empty() || !fs::is_directory(folder, ec))
        return platform::programFile(name);
    return platform::joinPath(folder, name);
}

fs::path ResolveDataFilePath(std::string_view name) {
    fs::path user = GetUserDataFilePath(name);
    std::error_code ec;
    return fs::exists(user, ec) ? user : platform::programFile(name);
}
