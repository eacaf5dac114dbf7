// The one way our files are saved: the whole new content goes into a temporary file beside the
// target, is flushed to disk and read back, and only then renamed over the target. A failed or
// interrupted save leaves the old file byte for byte.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A temporary file left this long is an interrupted save's, not one under way.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// The temporary files of a save of `target` are ".<name>.<six characters>" in its folder.
std::string temporaryFilePrefix(const std::filesystem::path &target);

// Removes the temporary files of `target`'s saves that are older than `age`.
void removeStaleTemporaries(const std::filesystem::path &target, std::chrono::seconds age = kStaleTemporaryAge);

// Replaces the target's content with `bytes` (a symbolic link is followed, so the link stays),
// keeping its permission bits, and first clears stale temporaries of the target. On failure the
// temporary file is removed, the target is untouched, the reason is traced and `error` (when
// given) holds the system error code.
bool replaceFile(const std::filesystem::path &target, std::string_view bytes, int *error = nullptr);

} // namespace platform
