// The engine's error record: cleared at the start of every operation and filled at a failure
// with the code, its system text (cut to the record's capacity) and where it was detected.
#include "Sorvane/ErrorRecord.h"

#include "platform/core/SystemError.h"
#include "platform/core/Utf16.h"

#include <string>

namespace sorvane {

const char16_t kSourceName[] = u"CompleteIO";

namespace {

// The text area starts at `text` and runs for `capacity` characters (see NetErrorRecord).
char16_t *textArea(NetErrorInfo *error) {
    return error->text;
}

void writeText(NetErrorInfo *error, const std::u16string &text) {
    if (error->capacity == 0)
        return;
    size_t n = text.size();
    if (n > static_cast<size_t>(error->capacity) - 1)
        n = static_cast<size_t>(error->capacity) - 1;
    char16_t *out = textArea(error);
    for (size_t i = 0; i < n; ++i)
        out[i] = text[i];
    out[n] = 0;
}

} // namespace

void clearError(NetErrorInfo *error) {
    if (!error)
        return;
    error->level = 0;
    error->kind = 0;
    error->code = 0;
    error->file = nullptr;
    error->line = 0;
    if (error->capacity > 0)
        textArea(error)[0] = 0;
}

void fillError(NetErrorInfo *error, uint32_t line, uint32_t code) {
    if (!error)
        return;
    error->level = NET_ERROR_LEVEL;
    error->kind = NET_ERROR_KIND;
    error->code = code;
    error->file = kSourceName;
    error->line = line;
    writeText(error, platform::fromUtf8(platform::systemErrorText(static_cast<int>(code))));
}

void fillError(NetErrorInfo *error, uint32_t line, uint32_t code, const char *text) {
    if (!error)
        return;
    fillError(error, line, code);
    writeText(error, platform::fromUtf8(text ? text : ""));
}

void fillLocation(NetErrorInfo *error, uint32_t line) {
    if (!error)
        return;
    error->file = kSourceName;
    error->line = line;
}

} // namespace sorvane
