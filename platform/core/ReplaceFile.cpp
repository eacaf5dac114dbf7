/*
 * Saves a file by writing a temporary beside it and renaming that over the target. replaceFile
 * resolves symbolic links, clears leftovers, then has writeTemporary create, fill, sync and verify
 * the new content before the rename. The temporary's name carries its writer's process id and
 * start time, which removeStaleTemporaries later parses and checks against the running processes.
 * System call failures travel through errno up to replaceFile, which turns them into its error
 * code.
 */
#include "platform/core/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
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

// One write may take only part of the bytes, so the loop drops what was taken and goes on with the
// rest.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the caller to report.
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
    // The size is compared first: the loop below stops at bytes.size() and would not notice extra
    // bytes at the end.
    if (static_cast<uint64_t>(info.st_size) != bytes.size()) {
        errno = EIO;
        return false;
    }
    char chunk[16384];
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::pread(fd, chunk, std::min(sizeof chunk, bytes.size() - done), static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means the file ended early; like a mismatch, it is reported as an I/O error.
        if (n <= 0 ||
            bytes.compare(done, static_cast<size_t>(n), std::string_view(chunk, static_cast<size_t>(n))) != 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Renaming over a symbolic link would replace the link itself, hence the real path. canonical
// fails for a file that does not exist yet, and the path is then used as given.
fs::path resolvedTarget(const fs::path &target) {
    std::error_code ec;
    fs::path real = fs::canonical(target, ec);
    return ec ? target : real;
}

fs::path folderOf(const fs::path &file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A new file gets
// 0644.
mode_t permissionsOf(const fs::path &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return info.st_mode & 07777;
    return 0644;
}

// The rename changes the folder, so the folder needs its own sync to make the new name last
// through a power loss. The result is ignored because the new file is already in place.
void syncFolder(const fs::path &folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

// What a temporary file's name says about its writer.
struct TemporaryName {
    bool namesWriter = false; // false: the older ".<name>.<six characters>"
    pid_t pid = 0;
    uint64_t start = 0;
};

// from_chars stops at the first non-digit without an error, so the end check is what refuses
// "12x".
bool parseNumber(std::string_view text, uint64_t &value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Whether `name` is a temporary of the target whose temporaries start with `prefix`.
bool parseTemporaryName(const std::string &name, const std::string &prefix, TemporaryName &out) {
    if (name.size() < prefix.size() + kRandomPartLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    if (rest.size() == kRandomPartLength) {
        out = TemporaryName{};
        return true;
    }
    // "<pid>-<start>.<six characters>"
    const size_t dot = rest.size() - kRandomPartLength - 1;
    // `rest` has at least 7 characters here, so `dot` cannot wrap below 0. For "812-5500.Ab3dE9",
    // 15 characters, `dot` is 8 and the writer part is "812-5500".
    if (rest[dot] != '.')
        return false;
    const std::string_view writer = rest.substr(0, dot);
    const size_t dash = writer.find('-');
    uint64_t pid = 0;
    uint64_t start = 0;
    // Id 0 would make kill ask about the caller's process group, and an id above INT32_MAX would
    // not fit pid_t.
    if (dash == std::string_view::npos || !parseNumber(writer.substr(0, dash), pid) ||
        !parseNumber(writer.substr(dash + 1), start) || pid == 0 || pid > uint64_t(INT32_MAX))
        return false;
    out = TemporaryName{true, static_cast<pid_t>(pid), start};
    return true;
}

// A process's start (clock ticks after boot) and whether it has ended and waits to be reaped,
// from /proc/<pid>/stat; false when there is no such entry.
bool readProcessStart(pid_t pid, uint64_t &start, bool &ended) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string text;
    if (!fd.valid() || !readUpTo(fd.get(), 4096, text))
        return false;
    // "pid (command) state ppid ..."; the command may hold anything, so fields count from the
    // last ')'. The start time is field 22, the 20th after the command.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    std::string_view fields = std::string_view(text).substr(close + 1);
    std::string_view field;
    // The first pass reads the state, field 3, and the twentieth leaves field 22 in `field`. A
    // text that runs out early leaves it empty, which parseNumber refuses.
    for (int n = 0; n < 20; ++n) {
        fields.remove_prefix(std::min(fields.find_first_not_of(' '), fields.size()));
        field = fields.substr(0, fields.find(' '));
        fields.remove_prefix(field.size());
        if (n == 0)
            ended = field == "Z" || field == "X";
    }
    return parseNumber(field, start);
}

// Whether the process that wrote a temporary still runs (a reused process id does not count).
bool writerRuns(const TemporaryName &name) {
    uint64_t start = 0;
    bool ended = false;
    // A process that is gone has no entry either; kill then fails with ESRCH and the answer is
    // false. Any other failure, such as EPERM, counts as running, so the temporary is kept.
    if (readProcessStart(name.pid, start, ended))
        return !ended && start == name.start;
    // Without /proc only the process id can be asked about.
    return ::kill(name.pid, 0) == 0 || errno != ESRCH;
}

std::string ownWriterPart() {
    const pid_t pid = ::getpid();
    uint64_t start = 0;
    bool ended = false;
    readProcessStart(pid, start, ended);
    return std::to_string(pid) + "-" + std::to_string(start) + ".";
}

bool writeTemporary(const fs::path &real, std::string &temporary, std::string_view bytes) {
    FileDescriptor fd(createTemporaryFile(real, temporary));
    if (!fd.valid())
        return false;
    // mkostemp creates the file with mode 0600, so the target's mode is set explicitly, on the
    // descriptor, where the umask has no effect.
    bool ok = ::fchmod(fd.get(), permissionsOf(real)) == 0 && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 &&
              holdsExactly(fd.get(), bytes);
    // reset stands first so that it runs even when an earlier step failed.
    return fd.reset() && ok;
}

} // namespace

std::string temporaryFilePrefix(const fs::path &target) {
    return "." + target.filename().string() + ".";
}

int createTemporaryFile(const fs::path &target, std::string &path) {
    path = (folderOf(target) / (temporaryFilePrefix(target) + ownWriterPart() + std::string(kRandomPartLength, 'X')))
               .string();
    // mkostemp writes the chosen characters over the X's, so `path` then holds the real name.
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        path.clear();
    return fd;
}

void removeStaleTemporaries(const fs::path &target, std::chrono::seconds age) {
    const fs::path real = resolvedTarget(target);
    const std::string prefix = temporaryFilePrefix(real);
    const auto oldest = fs::file_time_type::clock::now() - age;
    std::error_code ec;
    // An error while listing ends the sweep quietly; the save goes on without it.
    for (fs::directory_iterator it(folderOf(real), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        TemporaryName name;
        if (!parseTemporaryName(it->path().filename().string(), prefix, name) || !it->is_regular_file(entryError))
            continue;
        if (name.namesWriter) {
            if (!writerRuns(name))
                fs::remove(it->path(), entryError);
            continue;
        }
        // The older names tell nothing about the writer, so only the age can decide.
        const auto written = fs::last_write_time(it->path(), entryError);
        if (!entryError && written < oldest)
            fs::remove(it->path(), entryError);
    }
}

bool replaceFile(const fs::path &target, std::string_view bytes, int *error) {
    const fs::path real = resolvedTarget(target);
    removeStaleTemporaries(real);
    std::string temporary;
    // Both names are in one folder, so the rename stays within one file system and swaps the
    // content in a single step.
    bool ok = writeTemporary(real, temporary, bytes) && ::rename(temporary.c_str(), real.c_str()) == 0;
    // errno is read before unlink and the trace, which may change it.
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
