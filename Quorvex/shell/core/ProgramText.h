// Texts and paths every part of the program uses: the program's own message table by
// language, and files in the program's folder. No Qt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The message `messageId` (0x60000000 plus the text number) of the program's own message table
// in `language` into `out`; its length in characters, 0 (and `out` emptied) when missing.
uint32_t LoadMessageTableString(uint32_t language, uint32_t messageId, std::u16string &out);

// A file in the program's folder (where everything the program loads by name sits).
std::filesystem::path GetExeFolderFilePath(std::string_view name);
