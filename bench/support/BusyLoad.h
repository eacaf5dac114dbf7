// A busy machine beside a benchmark: `--load` keeps half the processor's cores busy (`--load=N`
// keeps N) with processes of their own, each sorting a fresh 4 MiB array of random numbers over
// and over, work that wants the caches and memory as a compiler beside the program would. They
// are forked before the benchmark starts any thread and end with it (they are killed when it
// exits, and die with it if it is killed). Their processor time is not the benchmark process's.
#pragma once

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench_support {

class BusyLoad {
public:
    // Takes `--load` or `--load=N` out of the arguments (before the benchmark library sees them)
    // and starts the load it asks for.
    BusyLoad(int &argc, char **argv) {
        int kept = 1;
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            if (arg == "--load")
                processes_ = std::max(1u, std::thread::hardware_concurrency() / 2);
            else if (arg.rfind("--load=", 0) == 0)
                processes_ = static_cast<unsigned>(std::max(0, std::atoi(argv[i] + 7)));
            else
                argv[kept++] = argv[i];
        }
        argc = kept;
        argv[argc] = nullptr;
        start();
    }
    ~BusyLoad() {
        for (pid_t pid : children_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    BusyLoad(const BusyLoad &) = delete;
    BusyLoad &operator=(const BusyLoad &) = delete;

    unsigned processes() const { return processes_; }

private:
    void start() {
        const pid_t parent = ::getpid();
        for (unsigned i = 0; i < processes_; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent)
                    ::_exit(0);
                work(i);
            }
            if (pid > 0)
                children_.push_back(pid);
        }
        if (processes_ > 0)
            std::fprintf(stderr, "load: %u busy processes beside the benchmark (%u cores)\n", processes_,
                         std::thread::hardware_concurrency());
    }
    [[noreturn]] static void work(unsigned seed) {
        std::mt19937 random(seed);
        std::vector<uint32_t> values(size_t{1} << 20); // 4 MiB
        for (;;) {
            for (uint32_t &v : values)
                v = random();
            std::sort(values.begin(), values.end());
        }
    }

    unsigned processes_ = 0;
    std::vector<pid_t> children_;
};

} // namespace bench_support
