// One request record on its way out: the 16-byte header and the body, zero-filled when made, kept
// in secure memory and wiped when released (some bodies carry passwords or key material). The buffer has room behind
// the record for the padding of an enciphered frame. The header's sequence number is filled in when it is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/core/SecureMemory.h"

namespace session {

class RequestRecord {
public:
    RequestRecord() = default;
    // A record of `length` bytes (header included) of this request type.
    RequestRecord(uint16_t type, uint32_t length);
    ~RequestRecord();
    RequestRecord(RequestRecord &&other) noexcept;
    RequestRecord &operator=(RequestRecord &&other) noexcept;
    RequestRecord(const RequestRecord &) = delete;
    RequestRecord &operator=(const RequestRecord &) = delete;

    bool empty() const { return bytes_.empty(); }
    uint16_t type() const;
    uint32_t length() const;
    uint64_t sequence() const;
    void setSequence(uint64_t sequence);

    // The whole record (as long as its length word says), and its body (after the header).
    std::span<const uint8_t> bytes() const;
    std::span<const uint8_t> body() const;
    // The buffer with the padding room, for the frame builder.
    uint8_t *buffer() { return bytes_.data(); }
    uint32_t capacity() const { return static_cast<uint32_t>(bytes_.size()); }

    // Copies a plain body record to the body offset (`offset` bytes after the header).
    template <class Body> void setBody(const Body &body, size_t offset = 0) {
        static_assert(std::is_trivially_copyable_v<Body>);
        writeBody(offset, &body, sizeof(Body));
    }
    void writeBody(size_t offset, const void *data, size_t size);

private:
    void wipe();
    platform::SecureVector<uint8_t> bytes_;
};

// Zeroes memory in a way the compiler may not drop (secrets on the stack and in buffers).
using platform::wipeMemory;
template <class T> void wipeRecord(T &record) {
    static_assert(std::is_trivially_copyable_v<T>);
    wipeMemory(&record, sizeof(T));
}

} // namespace session
