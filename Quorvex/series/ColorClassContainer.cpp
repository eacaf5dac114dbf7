// Colour scheme list: name rules, colour lookup and archive form.
#include "Quorvex/series/ColorClassContainer.h"

#include <limits>

#include "Quorvex/series/ArchiveArray.h"
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

namespace colorscheme {

namespace {
// Keeps a list of colour schemes with the index of the one in use, and moves that list to and from
// a byte stream. Adding, finding and selecting by name go through indexOf, so they share one
// notion of equal names. GetSchemeColor copes with an index outside the list, which matters
// because Read stores the index as it comes. Write and Read must keep the same field order.
constexpr uint8_t kLongLength = 0xFF;
constexpr uint16_t kUnicodeMarker = 0xFFFE;
constexpr uint16_t kWideLength = 0xFFFF;

// The length after the optional marker; `unicode` tells whether the marker was there.
bool readLength(platform::ByteReader &in, uint32_t &length, bool &unicode) {
    unicode = false;
    uint8_t shortLength = 0;
    if (!in.u8(shortLength))
        return false;
    if (shortLength < kLongLength) {
        length = shortLength;
        return true;
    }
    uint16_t mid = 0;
    if (!in.u16(mid))
        return false;
    // A 16-bit value of 0xFFFE is the marker here, and the length is then read afresh from one
    // byte. A 300-character UTF-16 text starts FF, FFFE, FF, 012C, which gives unicode true and
    // length 300.
    if (mid == kUnicodeMarker) {
        unicode = true;
        if (!in.u8(shortLength))
            return false;
        if (shortLength < kLongLength) {
            length = shortLength;
            return true;
        }
        if (!in.u16(mid))
            return false;
    }
    if (mid < kWideLength) {
        length = mid;
        return true;
    }
    return in.u32(length);
}
} // namespace

void writeArchiveString(platform::ByteWriter &out, std::u16string_view text) {
    out.u8(kLongLength);
    out.u16(kUnicodeMarker);
    const size_t length = text.size();
    // Lengths 0 to 254 fit the single byte; 0xFFFE itself takes the 32-bit form, so a 16-bit
    // length never equals the marker.
    if (length < kLongLength) {
        out.u8(static_cast<uint8_t>(length));
    } else if (length < kUnicodeMarker) {
        out.u8(kLongLength);
        out.u16(static_cast<uint16_t>(length));
    } else {
        out.u8(kLongLength);
        out.u16(kWideLength);
        out.u32(static_cast<uint32_t>(length));
    }
    for (char16_t c : text)
        out.u16(static_cast<uint16_t>(c));
}

int readArchiveString(platform::ByteReader &in, std::u16string &text) {
    uint32_t length = 0;
    bool unicode = false;
    if (!readLength(in, length, unicode))
        return 0;
    // The length counts UTF-16 units with the marker and GBK bytes without it, so 10 needs 20
    // bytes or 10. It is compared with what is left before a string of that size is allocated.
    const size_t bytes = static_cast<size_t>(length) * (unicode ? 2 : 1);
    if (bytes > in.remaining())
        return 0;
    if (unicode) {
        std::u16string read(length, u'\0');
        for (char16_t &c : read) {
            uint16_t unit = 0;
            in.u16(unit);
            c = static_cast<char16_t>(unit);
        }
        text = std::move(read);
        return 1;
    }
    std::string narrow(length, '\0');
    if (!in.bytes(narrow.data(), length))
        return 0;
    text = platform::fromGbk(narrow);
    return 1;
}

} // namespace colorscheme

CColorClassContainer::CColorClassContainer() {
    CColorClass scheme;
    scheme.SetDefaultColors();
    Add(scheme);
}

void CColorClassContainer::SetDefaultColorClasses() {
    RemoveAll();
    selected = 1;
    for (int k = 0; k < colorscheme::kBuiltInCount; ++k)
        Add(colorscheme::builtInScheme(k));
}

// The first match wins and case is ignored. An empty name would match an unnamed scheme, so the
// callers rule it out first.
int CColorClassContainer::indexOf(std::u16string_view name) const {
    for (int k = 0; k < GetSize(); ++k)
        if (platform::equalsNoCase(ElementAt(k).name, name))
            return k;
    return -1;
}

int CColorClassContainer::AddUnique(const CColorClass &scheme) {
    if (scheme.name.empty() || indexOf(scheme.name) >= 0)
        return -1;
    return Add(scheme);
}

int CColorClassContainer::AddOrReplace(const CColorClass &scheme) {
    if (scheme.name.empty())
        return 0;
    const int existing = indexOf(scheme.name);
    if (existing >= 0) {
        // The whole element is overwritten in place: the stored name takes the new spelling, and
        // indices, the selected one included, stay valid.
        ElementAt(existing) = scheme;
        return 1;
    }
    return AddUnique(scheme) == -1 ? 0 : 1;
}

int CColorClassContainer::FindByName(std::u16string_view name, CColorClass *scheme) const {
    const int k = name.empty() ? -1 : indexOf(name);
    if (k < 0)
        return 0;
    if (scheme)
        *scheme = ElementAt(k);
    return 1;
}

int CColorClassContainer::SelectByName(std::u16string_view name) {
    const int k = name.empty() ? -1 : indexOf(name);
    if (k < 0)
        return 0;
    selected = k;
    return 1;
}

COLORREF CColorClassContainer::GetSchemeColor(int role) {
    int use = -1;
    if (selected >= 0 && selected < GetSize()) {
        use = selected;
    } else if (GetSize() > 0) {
        use = 0;
    } else {
        // An empty list gets the built-in schemes here, so a lookup can change both the list and
        // selected; the index is therefore tested again.
        SetDefaultColorClasses();
        use = selected >= 0 && selected < GetSize() ? selected : -1;
    }
    if (use < 0 || role < 0 || role >= ElementAt(use).colors.GetSize())
        return colorscheme::kWhite;
    return ElementAt(use).colors[role];
}

void CColorClassContainer::Write(platform::ByteWriter &out) const {
    out.i32(selected);
    out.u32(static_cast<uint32_t>(GetSize()));
    for (int k = 0; k < GetSize(); ++k) {
        colorscheme::writeArchiveString(out, ElementAt(k).name);
        series::archive::writeDWordArray(out, ElementAt(k).colors);
    }
}

int CColorClassContainer::Read(platform::ByteReader &in, CColorClassContainer &out) {
    int32_t selected = 0;
    uint32_t count = 0;
    if (!in.i32(selected) || !in.u32(count))
        return 0;
    // Each scheme takes at least a length byte and a two-byte colour count.
    constexpr size_t kSmallestScheme = 3;
    // With 30 bytes left a count above 10 is refused before the loop starts.
    if (count > in.remaining() / kSmallestScheme || count > static_cast<uint32_t>(std::numeric_limits<int>::max()))
        return 0;
    CColorClassContainer read;
    // The constructor has already put one scheme in, which would otherwise precede the ones read.
    read.RemoveAll();
    for (uint32_t k = 0; k < count; ++k) {
        CColorClass scheme;
        if (!colorscheme::readArchiveString(in, scheme.name) || !series::archive::readDWordArray(in, scheme.colors))
            return 0;
        // Add applies no name rule, so unnamed and repeated names come back as written; AddUnique
        // would turn them away.
        read.Add(scheme);
    }
    read.selected = selected;
    out = read;
    return 1;
}
