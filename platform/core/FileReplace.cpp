// Whole-file replacement through a temporary file and a rename.
#include "platform/core/FileReplace.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

mode_t permissionsFor(const std::filesystem::path &target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    // umask can only be read by setting it, so it is put back at once. A mask of 022 gives a new
    // file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may take only part of the bytes; the loop goes on with the rest.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

} // namespace

bool replaceFile(const std::filesystem::path &target, std::string_view bytes, int &error) {
    // The temporary file shares the target's folder because rename cannot cross file systems.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    // The order matters: the data must be synced before the rename gives it the target's name.
    bool ok = ::fchmod(fd, permissionsFor(target)) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    error = ok ? 0 : errno;
    // A close error counts only when nothing failed earlier, so the first error number is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace platform
