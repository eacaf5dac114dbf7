// Request records: zero-filled on allocation, wiped on release.
#include "Quorvex/session/RequestRecord.h"

#include <string.h>

#include "Quorvex/session/Frame.h"
#include "platform/core/ByteReader.h"

namespace session {

namespace {
// Builds and reads one request record in a single byte buffer: type at offset 0, length at 4,
// sequence at 8, body from 16. The constructor fixes the length word, and the body accessors take
// their bounds from it, so the padding room behind the record stays out of them. Release, and
// assignment over a record, go through wipe().
constexpr size_t kHeaderSize = 16;
constexpr size_t kLengthOffset = 4;
constexpr size_t kSequenceOffset = 8;
} // namespace

// A length below 16 is raised to 16 so the header fits: asking for 4 stores 16 in the length word.
RequestRecord::RequestRecord(uint16_t type, uint32_t length) {
    const uint32_t recordLength = length < kHeaderSize ? kHeaderSize : length;
    bytes_.assign(recordLength + kFramePaddingRoom, 0);
    std::memcpy(bytes_.data(), &type, sizeof type);
    std::memcpy(bytes_.data() + kLengthOffset, &recordLength, sizeof recordLength);
}

RequestRecord::~RequestRecord() {
    wipe();
}

RequestRecord::RequestRecord(RequestRecord &&other) noexcept : bytes_(std::move(other.bytes_)) {
    other.bytes_.clear();
}

// Without the self-check, wipe() would erase the very record being kept.
RequestRecord &RequestRecord::operator=(RequestRecord &&other) noexcept {
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

void RequestRecord::wipe() {
    wipeMemory(bytes_.data(), bytes_.size());
    bytes_.clear();
}

uint16_t RequestRecord::type() const {
    uint16_t value = 0;
    platform::readAt(bytes_.data(), bytes_.size(), 0, value);
    return value;
}

uint32_t RequestRecord::length() const {
    uint32_t value = 0;
    platform::readAt(bytes_.data(), bytes_.size(), kLengthOffset, value);
    return value;
}

uint64_t RequestRecord::sequence() const {
    uint64_t value = 0;
    platform::readAt(bytes_.data(), bytes_.size(), kSequenceOffset, value);
    return value;
}

// An empty record, default-made or moved from, has no header, so the call does nothing.
void RequestRecord::setSequence(uint64_t sequence) {
    if (bytes_.size() >= kHeaderSize)
        std::memcpy(bytes_.data() + kSequenceOffset, &sequence, sizeof sequence);
}

std::span<const uint8_t> RequestRecord::bytes() const {
    const size_t end = length() <= bytes_.size() ? length() : bytes_.size();
    return std::span<const uint8_t>(bytes_.data(), bytes_.size()).first(end);
}

std::span<const uint8_t> RequestRecord::body() const {
    const std::span<const uint8_t> record = bytes();
    return record.size() <= kHeaderSize ? std::span<const uint8_t>() : record.subspan(kHeaderSize);
}

// A write that does not fit is dropped whole, not cut short. With length 96, offset 0 leaves 96 -
// 16 = 80 bytes.
void RequestRecord::writeBody(size_t offset, const void *data, size_t size) {
    const size_t at = kHeaderSize + offset;
    const size_t end = length();
    if (at > end || size > end - at)
        return; // a body never outgrows the length it was made with
    std::memcpy(bytes_.data() + at, data, size);
}

} // namespace session
