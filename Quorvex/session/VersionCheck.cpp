// Version texts and update addresses of the server list.
#include "Quorvex/session/VersionCheck.h"

#include "platform/core/Utf16.h"

namespace session {

namespace {

// Reads four-part version texts, compares versions and judges web addresses. parseVersion cuts its
// text at the dots and hands each piece to parseNumber, whose empty result makes the whole version
// fail; versionInRange then compares such arrays. isWebAddress stands apart and shares nothing
// with them. No function keeps state, so they can be called in any order.
std::optional<uint32_t> parseNumber(std::u16string_view digits) {
    // Ten digits hold 4294967295, and the limit keeps the 64-bit sum from overflowing. Leading
    // zeros count too.
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    uint64_t value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - u'0');
    }
    // Ten digits can still pass 32 bits: 4294967296 ends here instead of wrapping to 0 in the
    // cast.
    if (value > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && platform::equalsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

std::optional<Version> parseVersion(std::u16string_view text) {
    Version version{};
    for (size_t part = 0; part < version.size(); ++part) {
        const size_t dot = text.find(u'.');
        const bool last = part + 1 == version.size();
        // The first three numbers end at a dot, the fourth at the end of the text.
        if (last != (dot == std::u16string_view::npos))
            return std::nullopt;
        // On the fourth part dot is npos, so substr takes the rest of the text.
        const std::optional<uint32_t> number = parseNumber(text.substr(0, dot));
        if (!number)
            return std::nullopt;
        version[part] = *number;
        if (!last)
            text.remove_prefix(dot + 1);
    }
    return version;
}

bool versionInRange(const Version &own, const Version &lowest, const Version &highest) {
    return lowest <= own && own <= highest; // lexicographic: number by number from the first
}

bool isWebAddress(std::u16string_view address) {
    std::u16string_view rest;
    if (startsWithNoCase(address, u"https://"))
        rest = address.substr(8);
    else if (startsWithNoCase(address, u"http://"))
        rest = address.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == u'/' || rest.front() == u'.')
        return false;
    for (char16_t c : rest)
        if (c <= u' ' || c == 0x7F)
            return false;
    return true;
}

} // namespace session
