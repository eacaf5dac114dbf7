#include "platform/core/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/DebugTrace.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/SystemError.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr size_t kRandomPartLength = 6; // mkostemp's "XXXXXX"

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

// The file holds exactly `bytes`: read back from the start after the sync.
bool holdsExactly(int fd, std::string_view bytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    if (static_cast<uint64_t>(info.st_size) != bytes.size()) {
        errno = EIO;
        return false;
    }
    char chunk[16384];
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::pread(fd, chunk, std::min(sizeof chunk, bytes.size() - done), static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 ||
            bytes.compare(done, static_cast<size_t>(n), std::string_view(chunk, static_cast<size_t>(n))) != 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

fs::path resolvedTarget(const fs::path &target) {
    std::error_code ec;
    fs::path real = fs::canonical(target, ec);
    return ec ? target : real;
}

fs::path folderOf(const fs::path &file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

mode_t permissionsOf(const fs::path &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return info.st_mode & 07777;
    return 0644;
}

void syncFolder(const fs::path &folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

bool isTemporaryOf(const std::string &name, const std::string &prefix) {
    return name.size() == prefix.size() + kRandomPartLength && name.compare(0, prefix.size(), prefix) == 0;
}

bool writeTemporary(const fs::path &real, std::string &temporary, std::string_view bytes) {
    temporary = (folderOf(real) / (temporaryFilePrefix(real) + std::string(kRandomPartLength, 'X'))).string();
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) {
        temporary.clear();
        return false;
    }
    bool ok = ::fchmod(fd.get(), permissionsOf(real)) == 0 && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 &&
              holdsExactly(fd.get(), bytes);
    return fd.reset() && ok;
}

} // namespace

std::string temporaryFilePrefix(const fs::path &target) {
    return "." + target.filename().string() + ".";
}

void removeStaleTemporaries(const fs::path &target, std::chrono::seconds age) {
    const fs::path real = resolvedTarget(target);
    const std::string prefix = temporaryFilePrefix(real);
    const auto oldest = fs::file_time_type::clock::now() - age;
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(real), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!isTemporaryOf(it->path().filename().string(), prefix) || !it->is_regular_file(entryError))
            continue;
        const auto written = fs::last_write_time(it->path(), entryError);
        if (!entryError && written < oldest)
            fs::remove(it->path(), entryError);
    }
}

bool replaceFile(const fs::path &target, std::string_view bytes, int *error) {
    const fs::path real = resolvedTarget(target);
    removeStaleTemporaries(real);
    std::string temporary;
    bool ok = writeTemporary(real, temporary, bytes) && ::rename(temporary.c_str(), real.c_str()) == 0;
    const int code = ok ? 0 : errno;
    if (!ok) {
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        DebugTrace("save of %s failed: %s", real.c_str(), systemErrorText(code).c_str());
    } else {
        syncFolder(folderOf(real));
    }
    if (error)
        *error = code;
    return ok;
}

} // namespace platform
