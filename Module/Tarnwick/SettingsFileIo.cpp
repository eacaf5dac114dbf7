#include "Module/Tarnwick/SettingsFileIo.h"

#include "platform/core/FileDescriptor.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

using platform::FileDescriptor;

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool isRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool writingRefused(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

// A new file gets its first bytes; a file that could not be filled is removed again, so the
// next open does not find a half-written skeleton.
int createWithBytes(const fs::path &path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    if (!writeAll(fd, bytes) || ::lseek(fd, 0, SEEK_SET) != 0) {
        const int reason = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = reason;
        return -1;
    }
    return fd;
}

// O_NONBLOCK keeps a FIFO at the path from stalling the open; it is refused as not a regular file.
int openExisting(const fs::path &path, FileAccess &access) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    access = FileAccess::ReadWrite;
    if (fd < 0 && writingRefused(errno)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        access = FileAccess::ReadOnly;
    }
    return fd;
}

} // namespace

bool readSettingsFile(const fs::path &path, std::string_view newBytes, SettingsFileContent &out) {
    FileAccess access = FileAccess::ReadWrite;
    FileDescriptor fd(openExisting(path, access));
    if (!fd.valid() && errno == ENOENT) {
        fd.assign(createWithBytes(path, newBytes));
        access = FileAccess::ReadWrite;
    }
    if (!fd.valid())
        return false;
    if (!isRegularFile(fd.get())) {
        errno = EINVAL;
        return false;
    }
    std::string bytes;
    if (!platform::readUpTo(fd.get(), SIZE_MAX, bytes))
        return false;
    out.access = access;
    out.bytes = std::move(bytes);
    return true;
}

} // namespace tarnwick
