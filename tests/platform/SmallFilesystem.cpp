/*
 * Runs a test's steps in forked children, so that a mount, a file-size limit or a SIGKILL stays
 * out of the test process. For a nearly full disk the child mounts a tmpfs of 1 MiB over a fresh
 * folder, lets the setup write, fills up the rest and only then runs the check; the step's number
 * travels back as the exit status. For kills, a child saves in an endless loop until the parent
 * ends it and looks at what is left.
 */
#include "tests/platform/SmallFilesystem.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test_support {

namespace fs = std::filesystem;

namespace {

constexpr size_t kFilesystemBytes = 1 << 20;
constexpr size_t kPage = 4096;
// Results of setup and check have to stay below this to be told apart from 100 (no folder), 101
// (filling failed) and 102 (no limit set).
constexpr int kPrepareFailed = 100;

bool writeText(const char *path, const std::string &text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The kernel takes an id map in a single write, so a short write is a failure and is not
    // continued.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A mount namespace of our own: as root directly, otherwise inside a user namespace that maps
// our own ids.
bool enterMountNamespace() {
    if (::unshare(CLONE_NEWNS) == 0)
        return true;
    // Read before unshare: in a new user namespace without a map both calls return the overflow
    // id.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // Without privilege the kernel refuses gid_map until setgroups is denied, so this order
    // matters.
    return writeText("/proc/self/setgroups", "deny") &&
           writeText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
           writeText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

bool mountSmallFilesystem(const fs::path &folder) {
    const std::string options = "size=" + std::to_string(kFilesystemBytes);
    // Made private first, or a shared root would pass the new mount on to the parent's namespace.
    return enterMountNamespace() && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Fills the filesystem to the last page, then gives back `freeBytes`.
bool leaveFree(const fs::path &folder, size_t freeBytes) {
    const fs::path filler = folder / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string page(kPage, 'f');
    while (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
    }
    const bool full = errno == ENOSPC;
    // The filler's pages, counted whole (a last partial write still took a page).
    const off_t pages = (::lseek(fd, 0, SEEK_END) + off_t(kPage) - 1) / off_t(kPage) * off_t(kPage);
    // A filler of 250 pages (1,024,000 bytes) with 12,288 to free is cut to 1,011,712, which gives
    // back three pages.
    const bool ok =
        full && pages >= static_cast<off_t>(freeBytes) && ::ftruncate(fd, pages - static_cast<off_t>(freeBytes)) == 0;
    ::close(fd);
    struct statvfs info {};
    return ok && ::statvfs(folder.c_str(), &info) == 0 && info.f_bavail * info.f_frsize == freeBytes;
}

int runChild(const std::function<int()> &body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    // A child killed by signal 9 gives 209.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

} // namespace

int runNearlyFull(size_t freeBytes, const std::function<int(const fs::path &)> &setup,
                  const std::function<int(const fs::path &)> &check) {
    std::string pattern = (fs::temp_directory_path() / "nearly-full-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return kPrepareFailed;
    const fs::path folder = pattern;
    const int result = runChild([&] {
        const bool mounted = mountSmallFilesystem(folder);
        // Setup runs before space is taken, so its files fit even when `freeBytes` is 0.
        if (int failed = setup(folder))
            return failed;
        if (mounted && !leaveFree(folder, freeBytes))
            return kPrepareFailed + 1;
        if (!mounted) {
            // The injected form: no file of this process may grow past the free space.
            std::signal(SIGXFSZ, SIG_IGN);
            // This caps each file by itself, not their sum; with SIGXFSZ ignored, a write past it
            // fails with EFBIG instead of killing the child.
            const struct rlimit limit = {freeBytes, freeBytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return kPrepareFailed + 2;
        }
        return check(folder);
    });
    std::error_code ec;
    fs::remove_all(folder, ec);
    return result;
}

void killDuringSaves(const std::function<void(unsigned round)> &save, int rounds,
                     const std::function<void(int kill)> &after) {
    // The delay is 200 µs for kill 0, 597 for kill 1, and wraps at kill 8 to 376.
    for (int kill = 0; kill < rounds; ++kill) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            for (unsigned round = 0;; ++round)
                save(round);
        }
        // Delays spread over a few saves' time, so the kills land at different steps.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + 397 * kill % 3000));
        ::kill(child, SIGKILL);
        // Reaped before `after` runs, so the killed child can no longer write.
        int status = 0;
        ::waitpid(child, &status, 0);
        after(kill);
    }
}

std::string fileBytes(const fs::path &path) {
    // A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace test_support
