// A file descriptor that is closed when it goes out of scope.
#pragma once

#include <cstddef>
#include <string>
#include <unistd.h>

namespace platform {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor() { reset(); }
    int get() const { return fd_; }
    void assign(int fd) {
        reset();
        fd_ = fd;
    }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded (a delayed write error shows here).
    bool reset() {
        bool ok = true;
        if (fd_ >= 0)
            ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

// Reads `fd` to its end or up to `limit` bytes into `out`, retrying interrupted reads; false (and
// `out` untouched) on a read error.
bool readUpTo(int fd, size_t limit, std::string &out);

} // namespace platform
