// File access of the settings library: opening (and creating) a settings file and reading it
// whole, and saving by writing a temporary file beside the target and renaming it over the
// target, so a failed save leaves the existing file as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick {

enum class FileAccess { ReadWrite, ReadOnly };

struct SettingsFileContent {
    FileAccess access = FileAccess::ReadWrite;
    std::string bytes;
};

// Opens the file for reading and writing, or for reading only when writing is not allowed
// (permissions or a read-only file system), and reads it whole. A missing file is created
// with `newBytes`. Anything but a regular file is refused. False on any failure.
bool readSettingsFile(const std::filesystem::path &path, std::string_view newBytes, SettingsFileContent &out);

// Replaces the file's content: a temporary file in the same folder is written, flushed to disk
// and renamed over the target (a symbolic link is followed, so the link stays). It keeps the
// target's permission bits. On failure the temporary file is removed and the target untouched.
bool replaceFile(const std::filesystem::path &target, std::string_view bytes);

} // namespace tarnwick
