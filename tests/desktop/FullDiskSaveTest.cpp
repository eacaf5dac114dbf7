// The desktop file and the address file on a filesystem with no byte free: the save fails with
// the system's reason, traces it with the file's name, keeps the old file byte for byte and
// leaves no work file or temporary behind. Its own program, since the trace is switched on for
// the whole process before anything traces.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "Quorvex/shell/desktop/AddressFile.h"
#include "Quorvex/shell/desktop/DesktopFile.h"
#include "platform/core/SystemError.h"
#include "tests/platform/SmallFilesystem.h"

namespace fs = std::filesystem;

namespace {

const bool kTraceOn = ::setenv("QUORVEX_TRACE", "1", 1) == 0;

// What the trace said while `body` ran (standard error goes to a memory file meanwhile).
std::string traceOf(const std::function<void()> &body) {
    const int memory = ::memfd_create("trace", MFD_CLOEXEC);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(memory, STDERR_FILENO);
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text(65536, '\0');
    const ssize_t n = ::pread(memory, text.data(), text.size(), 0);
    ::close(memory);
    text.resize(n > 0 ? size_t(n) : 0);
    return text;
}

struct SaveCase {
    const char *name;
    const char *file;
    // Saves into the file in `folder`: 1 when saved, else 0 with the reason in `error`.
    std::function<int(const fs::path &folder, int version, int *error)> save;
};

const SaveCase kSaves[] = {
    {"desktop", "wndData.xml",
     [](const fs::path &folder, int version, int *error) {
         const std::vector<uint8_t> settings(200, uint8_t(version));
         return WriteDesktopFile(folder / "wndData.xml", folder / "tempData.xml", settings,
                                 {{0, std::vector<uint8_t>(300, uint8_t(version))}}, error);
     }},
    {"address file", "AddressData.xml",
     [](const fs::path &folder, int version, int *error) {
         const std::u16string address = version == 0 ? u"old.example" : u"new.example.with.a.longer.name";
         return desktop::SaveAddressDataTo(folder / "AddressData.xml", address, u"TRADER", error);
     }},
};

TEST(FullDiskSave, FailsWithTheReasonTracedAndKeepsTheOldFile) {
    ASSERT_TRUE(kTraceOn);
    for (const SaveCase &c : kSaves) {
        SCOPED_TRACE(c.name);
        const int failedStep = test_support::runNearlyFull(
            0, [&](const fs::path &folder) { return c.save(folder, 0, nullptr) == 1 ? 0 : 1; },
            [&](const fs::path &folder) {
                const std::string old = test_support::fileBytes(folder / c.file);
                int error = 0;
                int saved = 1;
                const std::string trace = traceOf([&] { saved = c.save(folder, 1, &error); });
                if (saved != 0)
                    return 2;
                if (error != ENOSPC && error != EFBIG)
                    return 3;
                if (test_support::fileBytes(folder / c.file) != old)
                    return 4;
                if (trace.find((folder / c.file).string()) == std::string::npos ||
                    trace.find(platform::systemErrorText(error)) == std::string::npos)
                    return 5;
                for (const auto &entry : fs::directory_iterator(folder)) {
                    const std::string name = entry.path().filename().string();
                    if (name != c.file && name != "filler")
                        return 6; // a work file or a temporary left behind
                }
                return 0;
            });
        EXPECT_EQ(failedStep, 0);
    }
}

} // namespace
