// How the scheduler treats the threads a quote passes through (the engine's loops, the session's
// dispatcher, the GUI thread). Each sleeps until its work comes and must then run at once; while
// the processors are busy with other programs, a woken thread waits until the running one's slice
// ends, a few milliseconds on a machine of 8 processors. A thread that asks for short slices is let
// on much sooner, for the same share of processor time; no privilege is needed.
#pragma once

#include <cstdint>

namespace platform {

// The slice asked for: the shortest the scheduler grants.
constexpr uint64_t kShortSliceNs = 100'000;

// What a thread does when it is woken on a core that another thread is running on.
enum class OnWakeUp {
    TakeTheCore, // the woken thread may run at once, setting the other aside
    Wait,        // it waits for the other to sleep (or for a core of its own): for a consumer
                 // woken by the first of several items that its producer is still handing over
};

// Asks for short slices for the calling thread, keeping its nice value; `onWakeUp` chooses between
// the normal policy and the batch one, which differs only in that. False where the thread runs
// under another policy than the normal one (given from outside, kept) or the system refuses;
// kernels without slices of their own choosing accept the request and change nothing.
bool requestShortSlices(OnWakeUp onWakeUp = OnWakeUp::TakeTheCore);

} // namespace platform
