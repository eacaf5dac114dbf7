/*
 * Walks one position through a borrowed buffer, checking the bounds before the position moves. The
 * text readers look at a field through current() and then consume its full width with skip(), so
 * the next field starts in the right place however short the text is.
 */
#include "platform/core/ByteReader.h"

#include <bit>

namespace platform {

// Scalars are copied in host byte order with no swapping, so a big-endian build has to stop here.
static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

bool ByteReader::bytes(void* out, size_t n) {
    if (!fits(n))
        return fail();
    // A default-constructed reader holds a null pointer, which memcpy must not get even for zero
    // bytes.
    if (n)
        std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
}

bool ByteReader::skip(size_t n) {
    if (!fits(n))
        return fail();
    pos_ += n;
    return true;
}

bool ByteReader::seek(size_t offset) {
    // Testing ok_ keeps a seek from reviving a reader that has already failed.
    if (!ok_ || offset > size_)
        return fail();
    pos_ = offset;
    return true;
}

bool ByteReader::sub(size_t n, ByteReader& out) {
    if (!fits(n))
        return fail();
    out = ByteReader(data_ + pos_, n);
    pos_ += n;
    return true;
}

namespace {
template <class Unit> bool readText(ByteReader& r, Unit* out, size_t width) {
    if (width == 0 || width > r.remaining() / sizeof(Unit))
        return r.skip(width * sizeof(Unit)) && false;
    const uint8_t* src = r.current();
    size_t len = 0;
    Unit unit{};
    // One unit is kept for the terminator: a field of width 4 holding ABCD yields ABC.
    while (len + 1 < width) {
        // Wire fields may be unaligned for Unit, hence memcpy.
        std::memcpy(&unit, src + len * sizeof(Unit), sizeof(Unit));
        if (unit == 0)
            break;
        out[len++] = unit;
    }
    out[len] = 0;
    return r.skip(width * sizeof(Unit));
}

template <class Unit> bool readTextString(ByteReader& r, std::basic_string<Unit>& out, size_t width) {
    if (width > r.remaining() / sizeof(Unit))
        return r.skip(width * sizeof(Unit)) && false;
    std::basic_string<Unit> text;
    const uint8_t* src = r.current();
    Unit unit{};
    for (size_t i = 0; i < width; ++i) {
        std::memcpy(&unit, src + i * sizeof(Unit), sizeof(Unit));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    out = std::move(text);
    return r.skip(width * sizeof(Unit));
}
} // namespace

bool ByteReader::text16(char16_t* out, size_t width) { return readText(*this, out, width); }
bool ByteReader::text8(char* out, size_t width) { return readText(*this, out, width); }
bool ByteReader::text16(std::u16string& out, size_t width) { return readTextString(*this, out, width); }
bool ByteReader::text8(std::string& out, size_t width) { return readTextString(*this, out, width); }

} // namespace platform
