// brokersim's log file with a size limit: everything the process writes to standard output and
// standard error (its own lines, the engine's and the broker's traces) goes through a pipe to a
// thread that appends it to the file; a file that reaches the limit is renamed to "<file>.1"
// (replacing the previous one) and a new file begins. So the log never takes more than about
// twice the limit, however long an attack goes on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace brokersim {

class CappedLog {
public:
    static constexpr uint64_t kDefaultLimit = 16u << 20;

    CappedLog() = default;
    ~CappedLog();
    CappedLog(const CappedLog &) = delete;
    CappedLog &operator=(const CappedLog &) = delete;

    // Sends standard output and standard error to `file`. False (nothing changed) when the file
    // or the pipe cannot be opened.
    bool start(const std::filesystem::path &file, uint64_t limit, std::string &error);
    // Restores nothing: puts /dev/null on both descriptors, writes what is left and stops.
    void stop();

private:
    void copyLoop();
    bool openFile();
    void rotate();

    std::filesystem::path file_;
    uint64_t limit_ = kDefaultLimit;
    uint64_t size_ = 0;
    int out_ = -1;  // the log file
    int pipe_ = -1; // the read end
    std::thread copier_;
};

} // namespace brokersim
