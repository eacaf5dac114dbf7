#include "tools/brokersim/CappedLog.h"

#include "platform/core/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brokersim {

CappedLog::~CappedLog() {
    stop();
}

bool CappedLog::openFile() {
    out_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    struct stat info {};
    size_ = out_ >= 0 && ::fstat(out_, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    return out_ >= 0;
}

bool CappedLog::start(const std::filesystem::path &file, uint64_t limit, std::string &error) {
    file_ = file;
    limit_ = limit;
    int ends[2] = {-1, -1};
    if (!openFile() || ::pipe2(ends, O_CLOEXEC) != 0) {
        error = "cannot open the log " + file.string() + ": " + platform::systemErrorText(errno);
        if (out_ >= 0)
            ::close(out_);
        out_ = -1;
        return false;
    }
    std::fflush(nullptr);
    ::dup2(ends[1], STDOUT_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
    pipe_ = ends[0];
    copier_ = std::thread([this] { copyLoop(); });
    return true;
}

void CappedLog::stop() {
    if (!copier_.joinable())
        return;
    std::fflush(nullptr);
    // The pipe's last writers go, so the copier reads to its end.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
    copier_.join();
    ::close(pipe_);
    ::close(out_);
    pipe_ = out_ = -1;
}

void CappedLog::rotate() {
    ::close(out_);
    std::filesystem::path previous = file_;
    previous += ".1";
    ::rename(file_.c_str(), previous.c_str());
    if (!openFile())
        out_ = -1;
}

void CappedLog::copyLoop() {
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(pipe_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        if (out_ >= 0 && ::write(out_, chunk, static_cast<size_t>(n)) == n)
            size_ += static_cast<uint64_t>(n);
        if (size_ >= limit_)
            rotate();
    }
}

} // namespace brokersim
