// The message table and its lookup.
#include "Quorvex/res/MessageTable.h"

#include <algorithm>
#include <iterator>

namespace {

// Entries must stay in ascending number order, because FindMessageText searches them by halving
// and would miss texts in an unsorted table. The caller's language then picks one of the three
// texts of the entry found.
const MessageTableEntry kEntries[] = {
#include "Quorvex/res/MessageTableTexts.inc"
};

const char16_t *textIn(const MessageTableEntry &entry, uint32_t language) {
    switch (language) {
    case 2052:
        return entry.simplified;
    case 1033:
        return entry.english;
    case 1028:
        return entry.traditional;
    default:
        return nullptr;
    }
}

} // namespace

const MessageTableEntry *MessageTableEntries(size_t &count) {
    count = std::size(kEntries);
    return kEntries;
}

const char16_t *FindMessageText(uint32_t language, uint32_t messageId) {
    if (messageId < kMessageIdBase)
        return nullptr;
    // The check above keeps this subtraction from wrapping round; id 0x60000000 + 10200 gives
    // number 10200.
    const uint32_t number = messageId - kMessageIdBase;
    const auto *end = std::end(kEntries);
    const auto *found = std::lower_bound(std::begin(kEntries), end, number,
                                         [](const MessageTableEntry &e, uint32_t n) { return e.number < n; });
    // lower_bound returns the first entry not below the number, so a gap in the numbering must be
    // ruled out here.
    return found != end && found->number == number ? textIn(*found, language) : nullptr;
}
