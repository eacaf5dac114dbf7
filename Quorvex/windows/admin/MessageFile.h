// Message files (".qx") of the administrator message dialog: the message text as UTF-16LE code
// units followed by one zero unit, with no byte-order mark and no structure of its own. Files
// come from anywhere the user picks, so reading is bounded: at most the first 2,000 bytes, an
// odd last byte dropped, a leading byte-order mark dropped, and the text ends at its first zero
// unit or after 1,000 units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr size_t kMessageFileMaxBytes = 2000;
inline constexpr size_t kMessageFileMaxUnits = 1000;
inline constexpr char16_t kByteOrderMark = 0xFEFF;

// The text the bytes of a message file hold.
std::u16string ReadMessageFileText(const uint8_t *data, size_t size);
// The bytes of a message file holding `text`.
std::string MessageFileBytes(std::u16string_view text);

// Reads a message file; false, with `text` untouched, when it cannot be opened or read (a
// folder, a pipe or a device is not a message file).
bool LoadMessageFile(const std::filesystem::path &file, std::u16string &text);
// Writes a message file through a temporary file and a rename, so a failed save leaves the old
// file; false with the system error code in `error` on failure.
bool SaveMessageFile(const std::filesystem::path &file, std::u16string_view text, int &error);
