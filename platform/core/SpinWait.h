// A brief spin before a thread blocks, for threads that are woken many times a second while data
// flows. Waking a blocked thread costs tens of microseconds, and milliseconds when the processor
// it lands on is busy or halted (a virtual machine's idle processor waits for its host); a thread
// still spinning when its work comes needs no wake-up at all. The budget adapts the way a halted
// guest's polling does: it grows while waits end soon after the thread blocked (work is flowing,
// and a longer spin would have caught it) and halves, down to nothing, while waits outlast the
// limit (a quiet time: no spinning then). So the spin costs processor time only while work
// arrives at least once per limit, and never more than the limit per wait.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace platform {

class SpinBudget {
public:
    // `limitNs` bounds every spin; a budget that grows from nothing starts at `startNs`.
    constexpr SpinBudget(int64_t limitNs, int64_t startNs) : limit_(limitNs), start_(std::min(startNs, limitNs)) {}

    // The spin to try before the next block, in nanoseconds (0: block at once).
    int64_t ns() const { return budget_.load(std::memory_order_relaxed); }
    int64_t limitNs() const { return limit_; }

    // How the last wait ended: caught by its spin, or ended `waitedNs` after it began (the spin
    // and the block together). Several threads may report: a lost update only delays the change.
    void record(bool caught, int64_t waitedNs) {
        if (caught)
            return;
        const int64_t budget = ns();
        int64_t next = budget;
        if (waitedNs <= limit_)
            next = std::min(limit_, std::max(start_, budget * 2));
        else
            next = budget / 2 < start_ ? 0 : budget / 2;
        budget_.store(next, std::memory_order_relaxed);
    }

private:
    int64_t limit_;
    int64_t start_;
    std::atomic<int64_t> budget_{0};
};

// One pause of a spin loop: lets a sibling hardware thread run and saves power.
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins up to `ns` nanoseconds for `ready()`; gives its last answer. Nothing is spun on a single
// processor, where the spin would only hold off the thread it waits for.
template <class Ready> bool spinUntil(int64_t ns, Ready &&ready) {
    static const bool worthIt = std::thread::hardware_concurrency() > 1;
    if (ns <= 0 || !worthIt)
        return ready();
    const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(ns);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until)
            return ready();
        for (int i = 0; i < 16; ++i)
            spinPause();
    }
    return true;
}

} // namespace platform
