// Where the program's files live. Everything the program loads by name sits in its own folder
// (found from /proc/self/exe); the user's files live in the per-user data and config folders.
// Nothing here, or anywhere in the program, changes the current directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The folder of the running executable (no trailing separator).
std::filesystem::path programFolder();
// A file in the program folder.
std::filesystem::path programFile(std::string_view name);

// $XDG_DATA_HOME/Quorvex (default ~/.local/share/Quorvex), created on demand.
std::filesystem::path userDataFolder();
// $XDG_CONFIG_HOME/Quorvex (default ~/.config/Quorvex), created on demand.
std::filesystem::path userConfigFolder();
// $XDG_DATA_HOME itself (the parent of the program's data folder).
std::filesystem::path xdgDataHome();

// Joins a folder and a relative name with one separator.
std::filesystem::path joinPath(const std::filesystem::path& folder, std::string_view name);

// The per-user file when it exists, else the program folder's file.
std::filesystem::path userOrProgramFile(std::string_view name);

} // namespace platform
