// The fixed lists of the templates' combo boxes. Each list is a run of consecutive text ids,
// of the program's message table or of the language module's string table, so the windows fill
// their lists and the layout test measures the longest item from the same place.
#pragma once

#include <cstdint>

enum class ComboTextSource : uint8_t {
    MessageTable,    // message-table numbers, in the current language
    LanguageStrings, // string ids of the language module
};

struct FixedComboList {
    uint32_t templateId;
    uint32_t controlId;
    ComboTextSource source;
    uint32_t firstText;
    uint32_t count;
};

inline constexpr FixedComboList kFixedComboLists[] = {
    {132, 1074, ComboTextSource::MessageTable, 10200, 5},  // order conditions (the rights pick among them)
    {132, 1075, ComboTextSource::MessageTable, 10210, 2},  // validity kinds
    {132, 1073, ComboTextSource::MessageTable, 10220, 3},  // trigger types
    {190, 1214, ComboTextSource::LanguageStrings, 616, 2}, // transfer directions
};

// Null when the combo box's items are not fixed (accounts, banks, profiles).
constexpr const FixedComboList *FindFixedComboList(uint32_t templateId, uint32_t controlId) {
    for (const FixedComboList &list : kFixedComboLists)
        if (list.templateId == templateId && list.controlId == controlId)
            return &list;
    return nullptr;
}
