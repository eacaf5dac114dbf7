// Filling the engine's error record (NetErrorInfo) and writing its debugger-output lines.
// Every failure point passes its own line number; the file name is always the engine's source.
#pragma once

#include "Sorvane/NetIoInterface.h"
#include "platform/core/DebugTrace.h"

#include <cstdint>

namespace sorvane {

// The source name every error record carries.
extern const char16_t kSourceName[];

// Clears level, kind, code, file, line and the first text character; keeps capacity. Null is fine.
void clearError(NetErrorInfo *error);
// Fills the whole record: level 4, kind 3, the code, its system text, the file and the line.
void fillError(NetErrorInfo *error, uint32_t line, uint32_t code);
// The same with a text of the caller's (the resolver's own message).
void fillError(NetErrorInfo *error, uint32_t line, uint32_t code, const char *text);
// Fills only file and line; the code stays 0 (a send to a connection already closed).
void fillLocation(NetErrorInfo *error, uint32_t line);

// A pointer as the trace lines print it: the full address in hexadecimal.
inline unsigned long traceHandle(const void *p) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
}

} // namespace sorvane

// Each source file numbers its failure points from its own base so that no two share a line.
#define SORVANE_LINE (kLineBase + static_cast<uint32_t>(__LINE__))

// The trace lines cost nothing but this test while tracing is off.
#define SORVANE_TRACE(...)                                                                                             \
    do {                                                                                                               \
        if (platform::traceEnabled())                                                                                  \
            platform::DebugTrace(__VA_ARGS__);                                                                         \
    } while (0)
