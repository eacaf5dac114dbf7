// Building and reading window-state blobs.
#include "Quorvex/shell/core/TagValueStore.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/core/ByteReader.h"

int CTagValueStore::Add(uint32_t tag, const void *data, uint32_t length) {
    // Summed in 64 bits, so a length near the 32-bit limit cannot wrap round and pass the test
    // below.
    const uint64_t grown = uint64_t(m_write.size()) + kHeadSize + length;
    if (grown > std::numeric_limits<uint32_t>::max() || (length != 0 && data == nullptr))
        return 0;
    try {
        // The only step that can run out of memory. With the room reserved, neither insert below
        // reallocates, so an entry is never left with a head but no data.
        m_write.reserve(static_cast<size_t>(grown));
    } catch (const std::bad_alloc &) {
        return 0;
    } catch (const std::length_error &) {
        return 0;
    }
    const uint32_t head[2] = {tag, length};
    const auto *headBytes = reinterpret_cast<const uint8_t *>(head);
    m_write.insert(m_write.end(), headBytes, headBytes + kHeadSize);
    const auto *bytes = static_cast<const uint8_t *>(data);
    m_write.insert(m_write.end(), bytes, bytes + length);
    return 1;
}

uint32_t CTagValueStore::Find(uint32_t tag, void *out, uint32_t capacity) const {
    platform::ByteReader reader(m_read.data(), m_read.size());
    uint32_t entryTag = 0;
    uint32_t length = 0;
    // A head cut short or a length past the end ends the walk.
    while (reader.u32(entryTag) && reader.u32(length) && length <= reader.remaining()) {
        if (entryTag == tag) {
            // A value too long for `out` is not copied, yet its length is still returned, so
            // callers must compare the result with their capacity before using the bytes.
            if (out != nullptr && length <= capacity)
                reader.bytes(out, length);
            // The walk stops at the first match. An entry of length 0 returns 0 and so cannot be
            // told from an absent one.
            return length;
        }
        reader.skip(length);
    }
    return 0;
}

void CTagValueStore::Clear() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_write);
    std::vector<uint8_t>().swap(m_read);
}

void CTagValueStore::SetReadBlob(const void *data, size_t size) {
    const auto *bytes = static_cast<const uint8_t *>(data);
    // Null data is taken as an empty blob whatever the size says.
    if (bytes == nullptr)
        size = 0;
    m_read.assign(bytes, bytes + size);
}

bool FindText(const CTagValueStore &store, uint32_t tag, char16_t *out, size_t units) {
    const size_t capacity = units * sizeof(char16_t);
    if (units == 0 || capacity > std::numeric_limits<uint32_t>::max())
        return false;
    // Find copies before the terminator can be checked, so the text lands here first and `out` is
    // written only once accepted.
    std::vector<char16_t> copy(units);
    const uint32_t length = store.Find(tag, copy.data(), static_cast<uint32_t>(capacity));
    // The order matters: the length is known to be nonzero, within the copy and even before it is
    // used as an index. A length of 6 bytes looks at copy[2], the third and last unit.
    if (length == 0 || length > capacity || length % 2 != 0 || copy[length / 2 - 1] != 0)
        return false;
    // Copies the stored length only; units of `out` beyond it keep their old contents.
    std::memcpy(out, copy.data(), length);
    return true;
}
