// 8-bit text of the broker's records: code page 936 (GBK), converted through iconv.
// Characters GBK cannot hold become '?'; bytes that are not GBK become U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::string toGbk(std::u16string_view text);
std::u16string fromGbk(std::string_view bytes);

// Length of the longest prefix of GBK bytes that fits in `limit` bytes without splitting a
// double-byte character.
size_t gbkCutLength(std::string_view gbk, size_t limit);

// Converts and stores in a fixed 8-bit field of `width` bytes: at most width-1 bytes, never half
// a character, zero-filled and terminated.
void copyGbkField(char* field, size_t width, std::u16string_view text);
template <size_t N> void copyGbkField(char (&field)[N], std::u16string_view text) { copyGbkField(field, N, text); }

// The text of a fixed 8-bit GBK field, up to its first zero and never past its width.
std::u16string gbkFieldText(const char* field, size_t width);
template <size_t N> std::u16string gbkFieldText(const char (&field)[N]) { return gbkFieldText(field, N); }

} // namespace platform
