// The message table lookup and program-folder paths.
#include "Quorvex/shell/core/ProgramText.h"

#include "Quorvex/res/MessageTable.h"
#include "platform/core/Paths.h"

uint32_t LoadMessageTableString(uint32_t language, uint32_t messageId, std::u16string &out) {
    const char16_t *text = FindMessageText(language, messageId);
    // A missing message and an empty one look the same to the caller: `out` is empty and the
    // result is 0.
    out = text ? std::u16string(text) : std::u16string();
    // Counts UTF-16 units without the terminator, so a surrogate pair counts as two.
    return static_cast<uint32_t>(out.size());
}

std::filesystem::path GetExeFolderFilePath(std::string_view name) {
    return platform::programFile(name);
}
