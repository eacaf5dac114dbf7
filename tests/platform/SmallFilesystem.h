// Running a check on a nearly full filesystem, and killing a process in the middle of its saves.
// The filesystem is a small tmpfs in a mount namespace of a child process (it goes with the
// child); where mounting is not allowed, a file-size limit on the child makes the writes fail
// the same way.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace test_support {

// Runs `setup(folder)` in a child process on an empty folder of a small filesystem, then leaves
// `freeBytes` (a multiple of 4,096) free and runs `check(folder)`. Returns the first nonzero
// result of the two (the number of a failed step), 0 when both passed, or 100 and up when the
// child could not prepare the filesystem.
int runNearlyFull(size_t freeBytes, const std::function<int(const std::filesystem::path &)> &setup,
                  const std::function<int(const std::filesystem::path &)> &check);

// Runs `save(round)` in a child process over and over and kills it after `rounds` different
// short delays, calling `after(kill)` once after each kill.
void killDuringSaves(const std::function<void(unsigned round)> &save, int rounds,
                     const std::function<void(int kill)> &after);

std::string fileBytes(const std::filesystem::path &path);

} // namespace test_support
