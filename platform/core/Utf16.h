// UTF-16 text helpers: fixed char16_t[N] record fields and conversion to and from UTF-8.
// Record fields are zero-terminated arrays; every copy into one is bounded and terminates.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The text of a fixed field, up to its first zero and never past its width.
std::u16string_view fieldView(const char16_t *field, size_t width);
template <size_t N> std::u16string_view fieldView(const char16_t (&field)[N]) {
    return fieldView(field, N);
}
// Whether fieldView(field, width) == text, looking no further than the text's length (a quote
// compares its code with every row of the open lists; most differ in their first units).
bool fieldEquals(const char16_t *field, size_t width, std::u16string_view text);
template <size_t N> bool fieldEquals(const char16_t (&field)[N], std::u16string_view text) {
    return fieldEquals(field, N, text);
}

// Copies at most width-1 units and terminates; the rest of the field is zero-filled.
void copyField(char16_t *field, size_t width, std::u16string_view text);
template <size_t N> void copyField(char16_t (&field)[N], std::u16string_view text) {
    copyField(field, N, text);
}

// The same for 8-bit fields (bytes, no code-page awareness; see Gbk.h for that).
std::string_view fieldView8(const char *field, size_t width);
template <size_t N> std::string_view fieldView8(const char (&field)[N]) {
    return fieldView8(field, N);
}
void copyField8(char *field, size_t width, std::string_view text);
template <size_t N> void copyField8(char (&field)[N], std::string_view text) {
    copyField8(field, N, text);
}

// Case-insensitive compare over ASCII letters (what the program's user names and codes use).
bool equalsNoCase(std::u16string_view a, std::u16string_view b);
int compareNoCase(std::u16string_view a, std::u16string_view b);

// Lossless for valid input; unpaired surrogates and bad UTF-8 bytes become U+FFFD.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

} // namespace platform
