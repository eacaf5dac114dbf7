// The built-in texts of the server's and the exchange's error codes, and their lookup.
// A code arrives in a reply header's error word (kind 0) or as a status or push error (kind 1).
#pragma once

#include <cstddef>
#include <cstdint>

// Which word of a record an error code came from, as far as the text table is concerned.
enum ErrorTextKind : uint32_t {
    ERRORKIND_HEADER = 0, // the reply header's error word
    ERRORKIND_STATUS = 1, // a reply status or a server/exchange error code
};

struct tagERRORTEXTENTRY {
    uint32_t kind;
    uint32_t code;
    char16_t text[256]; // zero-terminated
};
static_assert(sizeof(tagERRORTEXTENTRY) == 520);

// 159 texts and an end entry whose code is 0.
inline constexpr size_t kErrorTextCount = 159;
extern const tagERRORTEXTENTRY g_ErrorTexts[kErrorTextCount + 1];

// The text of the first entry with both this kind and this code, or null.
const char16_t *FindErrorText(uint32_t kind, uint32_t code);
