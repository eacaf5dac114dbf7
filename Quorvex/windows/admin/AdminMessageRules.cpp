/*
 * These stateless functions work on strings, a list and a path to decide what a message dialog
 * shows, sends and saves. The count of wide characters picks the limit for both the counter text
 * and the fit test, so the two agree for the same text.
 */
#include "Quorvex/windows/admin/AdminMessageRules.h"

#include <algorithm>

namespace {

// The width includes the terminator: 50 keeps at most 49 units. It must be at least 1, as 0 would
// wrap round and keep everything.
std::u16string cut(std::u16string_view text, size_t units) {
    return std::u16string(text.substr(0, units - 1));
}

} // namespace

AdminAddressee MakeAdminAddressee(std::u16string_view userId, std::u16string_view group, std::u16string_view mobile) {
    return {cut(userId, kAddresseeIdUnits), cut(group, kAddresseeGroupUnits), cut(mobile, kAddresseeMobileUnits)};
}

int WideCharCount(std::u16string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char16_t c) { return c >= 256; }));
}

// Twelve characters give "12/160", or "12/70" once one of them is wide.
std::u16string MessageCounterText(size_t length, int wideCount) {
    if (length == 0)
        return u"0";
    const size_t limit = wideCount > 0 ? kShortMessageWideChars : kShortMessagePlainChars;
    const std::string text = std::to_string(length) + "/" + std::to_string(limit);
    return std::u16string(text.begin(), text.end());
}

bool ShortMessageFits(size_t length, int wideCount) {
    return length <= (wideCount != 0 ? kShortMessageWideChars : kShortMessagePlainChars);
}

// An empty text counts as blank too, and so does one of ideographic spaces (U+3000).
bool IsBlankMessage(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000';
    });
}

void AddPredefinedMessage(std::vector<std::u16string> &messages, std::u16string_view text) {
    messages.insert(messages.begin(), std::u16string(text));
}

bool DeletePredefinedMessage(std::vector<std::u16string> &messages, int index) {
    if (index < 0 || static_cast<size_t>(index) >= messages.size())
        return false;
    messages.erase(messages.begin() + index);
    return true;
}

std::u16string SenderPrefixedText(std::u16string_view ownUserId, std::u16string_view text) {
    std::u16string line(ownUserId);
    line += u':';
    line += text;
    return line;
}

// "report" becomes "report.qx" and "report.txt" stays. An empty path stays empty, so no file named
// just ".qx" results.
std::filesystem::path WithMessageFileExtension(const std::filesystem::path &chosen) {
    if (chosen.empty() || chosen.has_extension())
        return chosen;
    std::filesystem::path named = chosen;
    named += ".qx";
    return named;
}
