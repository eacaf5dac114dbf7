// The one way our files are saved: the whole new content goes into a temporary file beside the
// target, is flushed to disk and read back, and only then renamed over the target. A failed or
// interrupted save leaves the old file byte for byte.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A temporary file that names no process (one of an older version) and is this old is an
// interrupted save's, not one under way.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// The temporary files of a save of `target` are ".<name>.<pid>-<start>.<six characters>" in its
// folder: the writer's process id and its start time (so a process that reuses the id is not
// taken for the writer). Older versions wrote ".<name>.<six characters>".
std::string temporaryFilePrefix(const std::filesystem::path &target);

// Creates this process's new temporary file for a save of `target` (mode 0600, close-on-exec):
// its descriptor, and its path in `path`; -1 (and `path` empty) on failure, errno set.
int createTemporaryFile(const std::filesystem::path &target, std::string &path);

// Removes the temporary files of `target`'s saves whose writer no longer runs, and those that
// name no process and are older than `age`. A running writer's temporary is never touched.
void removeStaleTemporaries(const std::filesystem::path &target, std::chrono::seconds age = kStaleTemporaryAge);

// Replaces the target's content with `bytes` (a symbolic link is followed, so the link stays),
// keeping its permission bits, and first clears the target's temporaries that were left behind. On failure the
// temporary file is removed, the target is untouched, the reason is traced and `error` (when
// given) holds the system error code.
bool replaceFile(const std::filesystem::path &target, std::string_view bytes, int *error = nullptr);

} // namespace platform
