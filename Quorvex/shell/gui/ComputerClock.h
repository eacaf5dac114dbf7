// Setting the computer's clock behind an interface: the program moves the real clock (through
// the system's time service when there is one, else clock_settime), tests record instead, so no
// test ever moves the clock of the machine it runs on. A failure comes back with its reason.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class ClockFailure {
    None,
    NotPermitted,  // the process lacks the right to set the clock
    NotAuthorised, // the time service refused the user (or the user declined)
    TimeSyncOn,    // the time service refuses while network time synchronisation is on
    Other,         // anything else; the detail says what
};

struct ClockSetResult {
    ClockFailure failure = ClockFailure::None;
    std::string detail; // the system's own text of the failure, for ClockFailure::Other
    bool ok() const { return failure == ClockFailure::None; }
};

class IComputerClock {
public:
    virtual ~IComputerClock() = default;
    // Moves the clock by `offset100ns` (100-ns units; negative sets it back).
    virtual ClockSetResult ShiftBy(int64_t offset100ns) = 0;
};

// The machine's clock: systemd's timedated over the system bus when it answers, which asks for
// the user's authorisation; otherwise clock_settime.
class SystemClock : public IComputerClock {
public:
    ClockSetResult ShiftBy(int64_t offset100ns) override;
    // The fallback on its own: now + offset through clock_settime.
    static ClockSetResult ShiftWithClockSettime(int64_t offset100ns);
};

// A time moved by an offset in 100-ns units, the nanoseconds kept in 0 to 999,999,999.
timespec ShiftedTime(const timespec &now, int64_t offset100ns);
// What a refusal of the time service means, by the D-Bus error's name.
ClockSetResult ClockResultOfServiceError(std::string_view errorName, std::string_view message);

// A clock that only remembers: `now` (FILETIME units) moves by each shift, which is recorded;
// `answer` is what every shift reports (a failure leaves `now` alone).
class RecordingClock : public IComputerClock {
public:
    ClockSetResult ShiftBy(int64_t offset100ns) override;
    int64_t now = 0;
    std::vector<int64_t> setTo; // the times the clock was set to
    ClockSetResult answer;
};

// The program's clock (SystemClock unless replaced; the caller keeps ownership).
IComputerClock &computerClock();
void setComputerClock(IComputerClock *clock);

} // namespace shell
