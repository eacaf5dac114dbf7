// Base64 coder over the page buffer.
#include "Quorvex/shell/core/Base64.h"

#include <array>

namespace {

// Turns bytes into Base64 text and back, appending the result at the written position of a page
// buffer. Both directions reserve room first and then work in groups: three bytes become four
// characters, and four characters become three bytes through a table built at compile time. Both
// return the buffer's base, which is not the start of the new part if the buffer already held
// data.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both marks lie above 63, so they cannot be mistaken for a character's value.
constexpr uint8_t kSkip = 0xFF;
constexpr uint8_t kEnd = 0xFE;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto &entry : table)
        entry = kSkip;
    for (uint8_t i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = i;
    table['='] = kEnd;
    return table;
}
constexpr std::array<uint8_t, 256> kDecode = makeDecodeTable();

// Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
size_t encodedLength(size_t length) {
    return (length + 2) / 3 * 4;
}

void encodeGroup(const uint8_t *in, size_t count, char *out) {
    // Missing bytes count as zero bits. The single byte 0x4D gives 0x4D0000, whose top two six-bit
    // values are 19 and 16, so the text is "TQ==".
    const uint32_t bits = (uint32_t(in[0]) << 16) | (count > 1 ? uint32_t(in[1]) << 8 : 0) | (count > 2 ? in[2] : 0);
    out[0] = kAlphabet[(bits >> 18) & 63];
    out[1] = kAlphabet[(bits >> 12) & 63];
    out[2] = count > 1 ? kAlphabet[(bits >> 6) & 63] : '=';
    out[3] = count > 2 ? kAlphabet[bits & 63] : '=';
}

// The decoded bytes of a group of `count` values (2, 3 or 4 give 1, 2 or 3 bytes).
size_t decodeGroup(const uint8_t *values, size_t count, uint8_t *out) {
    // The reverse of encodeGroup: the values 19 and 16 give 0x4D0000, and only the top byte, 0x4D,
    // is written.
    const uint32_t bits = (uint32_t(values[0]) << 18) | (uint32_t(values[1]) << 12) |
                          (count > 2 ? uint32_t(values[2]) << 6 : 0) | (count > 3 ? values[3] : 0);
    out[0] = uint8_t(bits >> 16);
    if (count > 2)
        out[1] = uint8_t(bits >> 8);
    if (count > 3)
        out[2] = uint8_t(bits);
    return count - 1;
}

} // namespace

char *Base64Encode(const void *input, PageBuffer *buffer, uint32_t length) {
    if (buffer == nullptr || (input == nullptr && length != 0))
        return nullptr;
    const size_t textLength = encodedLength(length);
    if (!EnsurePageBuffer(*buffer, buffer->written + textLength + 1))
        return nullptr;
    const auto *in = static_cast<const uint8_t *>(input);
    // Taken after the buffer has grown, in case growing changed its base.
    char *out = reinterpret_cast<char *>(buffer->base + buffer->written);
    for (uint32_t i = 0; i < length; i += 3, out += 4)
        encodeGroup(in + i, length - i < 3 ? length - i : 3, out);
    *out = '\0';
    // The position now points at the zero byte, so the next append overwrites it.
    buffer->written += textLength;
    return reinterpret_cast<char *>(buffer->base);
}

uint8_t *Base64Decode(PageBuffer *buffer, const char *text, uint32_t length) {
    if (buffer == nullptr || (text == nullptr && length != 0))
        return nullptr;
    // Every four characters give at most three bytes: room for all of them up front.
    if (!EnsurePageBuffer(*buffer, buffer->written + size_t(length) / 4 * 3 + 3))
        return nullptr;
    uint8_t values[4];
    size_t pending = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t value = kDecode[static_cast<uint8_t>(text[i])];
        if (value == kEnd)
            break;
        // A skipped character leaves `pending` as it is, so a line break inside a group does not
        // split it.
        if (value == kSkip)
            continue;
        values[pending++] = value;
        if (pending == 4) {
            buffer->written += decodeGroup(values, 4, buffer->base + buffer->written);
            pending = 0;
        }
    }
    // Text may end without padding: 2 or 3 values left over still give 1 or 2 bytes.
    if (pending >= 2)
        buffer->written += decodeGroup(values, pending, buffer->base + buffer->written);
    return buffer->base;
}
