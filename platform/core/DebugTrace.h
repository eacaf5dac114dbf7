// The program's debugger output: one formatted line to standard error, only when the
// environment variable QUORVEX_TRACE is set. Never pass a secret to it.
#pragma once

namespace platform {

// Formats into a 1,024-character buffer (longer lines are cut) and writes one line.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when tracing is on (read once).
bool traceEnabled();

} // namespace platform

using platform::DebugTrace;
