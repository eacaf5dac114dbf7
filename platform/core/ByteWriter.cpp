/*
 * Appends raw bytes and padded text fields to the end of one growing buffer.
 */
#include "platform/core/ByteWriter.h"

#include <algorithm>

namespace platform {

// The data must not point into this writer's own buffer, since the insert may reallocate it.
void ByteWriter::bytes(const void* data, size_t n) {
    auto* p = static_cast<const uint8_t*>(data);
    buf_.insert(buf_.end(), p, p + n);
}

void ByteWriter::text16(std::u16string_view text, size_t width) {
    if (width == 0)
        return;
    // For width 5 and seven units of text, four are written, then one zero unit.
    size_t n = std::min(text.size(), width - 1);
    bytes(text.data(), n * sizeof(char16_t));
    zeros((width - n) * sizeof(char16_t));
}

void ByteWriter::text8(std::string_view text, size_t width) {
    if (width == 0)
        return;
    size_t n = std::min(text.size(), width - 1);
    bytes(text.data(), n);
    zeros(width - n);
}

} // namespace platform
