// File access of the settings library: opening (and creating) a settings file and reading it
// whole. Saving goes through platform::replaceFile.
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
// with `newBytes`. Anything but a regular file is refused. False on any failure, with the
// reason in errno.
bool readSettingsFile(const std::filesystem::path &path, std::string_view newBytes, SettingsFileContent &out);

} // namespace tarnwick
