/*
 * Treats fixed-width record fields as bounded text and converts between UTF-16 and UTF-8. Reads
 * stop at the first zero or at the width, so a full field without a terminator is still valid
 * input, while the copy functions keep the last unit for a zero. Comparisons fold ASCII letters
 * only. The converters put U+FFFD in place of malformed input and carry on, so they have no
 * failure result to check.
 */
#include "platform/core/Utf16.h"

#include <algorithm>
#include <cstring>

namespace platform {

// The view points into the field itself, so it is good only while the field exists and keeps its
// contents.
std::u16string_view fieldView(const char16_t *field, size_t width) {
    size_t n = 0;
    while (n < width && field[n] != 0)
        ++n;
    return {field, n};
}

bool fieldEquals(const char16_t *field, size_t width, std::u16string_view text) {
    if (text.size() > width)
        return false;
    // A zero ends the field's text, so a text with a zero inside it does not match.
    for (size_t i = 0; i < text.size(); ++i)
        if (field[i] != text[i] || field[i] == 0)
            return false;
    // A text as long as the field needs no terminator; testing that first keeps field[width] from
    // being read.
    return text.size() == width || field[text.size()] == 0;
}

void copyField(char16_t *field, size_t width, std::u16string_view text) {
    if (width == 0)
        return;
    // One unit is kept for the zero: width 4 and "ABCDE" store "ABC".
    size_t n = std::min(text.size(), width - 1);
    std::copy_n(text.data(), n, field);
    std::fill(field + n, field + width, u'\0');
}

std::string_view fieldView8(const char *field, size_t width) {
    size_t n = 0;
    while (n < width && field[n] != 0)
        ++n;
    return {field, n};
}

void copyField8(char *field, size_t width, std::string_view text) {
    if (width == 0)
        return;
    size_t n = std::min(text.size(), width - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, width - n);
}

static char16_t foldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

int compareNoCase(std::u16string_view a, std::u16string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = foldAscii(a[i]), y = foldAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part the shorter text sorts first: "ab" before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool equalsNoCase(std::u16string_view a, std::u16string_view b) {
    return compareNoCase(a, b) == 0;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the worst case, since a surrogate pair makes four bytes from two
    // units.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0xFFFD;
        // Zero marks a byte that cannot start a sequence, such as a stray continuation byte.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > text.size()) {
            ++i;
        } else {
            cp = len == 1 ? b : (b & (0xFF >> (len + 1)));
            bool valid = true;
            for (size_t k = 1; k < len; ++k) {
                auto c = static_cast<unsigned char>(text[i + k]);
                if ((c & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                cp = (cp << 6) | (c & 0x3F);
            }
            // Indexed by length; rejects overlong forms such as C0 80, which decodes to 0, below
            // 0x80.
            static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            if (!valid || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                cp = 0xFFFD;
                // Only the lead byte is skipped, so a valid character right after it is still
                // decoded.
                ++i;
            } else {
                i += len;
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

} // namespace platform
