// The program's own message table, compiled into the program: window names, column titles and
// list texts in three languages (2052, 1033, 1028), looked up by language and message id
// (0x60000000 plus the text number). No Qt.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kMessageIdBase = 0x60000000;

struct MessageTableEntry {
    uint32_t number;
    const char16_t *simplified;  // 2052
    const char16_t *english;     // 1033
    const char16_t *traditional; // 1028
};

// The entries in ascending number order.
const MessageTableEntry *MessageTableEntries(size_t &count);

// The text of a message id in a language; null when the id or the language is not in the table.
const char16_t *FindMessageText(uint32_t language, uint32_t messageId);
