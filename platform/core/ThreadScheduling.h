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

// Asks for short slices for the calling thread, keeping its policy and nice value. False where the
// thread runs under another policy than the normal one (given from outside, kept) or the system
// refuses; kernels without slices of their own choosing accept the request and change nothing.
bool requestShortSlices();

} // namespace platform
