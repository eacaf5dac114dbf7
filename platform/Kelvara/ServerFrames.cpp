// Frames as the broker's side writes and reads them (see ServerFrames.h).
#include "platform/Kelvara/ServerFrames.h"

#include "platform/core/ByteReader.h"
#include "platform/core/ByteWriter.h"

namespace kelvara {

namespace {

// Wraps records in frames for the client and unwraps the frames it sends, each with a header of
// three 32-bit words: two lengths and a mode. The mode decides how the rest is protected: 0
// carries the record as it is, 1 uses the session keys and 2 the broker's RSA key. A key pointer
// may be null as long as no frame needs that mode; otherwise the call fails.
constexpr size_t kHeaderSize = 12;

bool sealed(uint32_t mode, const uint8_t *record, size_t size, const SessionKeys *keys, const BrokerKey *broker,
            std::vector<uint8_t> &data) {
    switch (mode) {
    case 0:
        data.assign(record, record + size);
        return true;
    case 1:
        data = keys ? keys->sealToClient(record, size) : std::vector<uint8_t>();
        // Sealing and signing report failure as an empty vector; a success is longer than the
        // record, so it cannot be mistaken for one.
        return !data.empty();
    case 2:
        data = broker ? broker->signToClient(record, size) : std::vector<uint8_t>();
        return !data.empty();
    default:
        return false;
    }
}

} // namespace

bool buildServerFrame(uint32_t mode, const uint8_t *record, size_t size, const SessionKeys *keys,
                      const BrokerKey *broker, std::vector<uint8_t> &frame) {
    frame.clear();
    std::vector<uint8_t> data;
    // The margin of 16 keeps 8 + data.size() within 32 bits.
    if (!record || size == 0 || !sealed(mode, record, size, keys, broker, data) || data.size() > UINT32_MAX - 16)
        return false;
    platform::ByteWriter writer(kHeaderSize + data.size());
    // Both words count the bytes after the first two words plus 4 more: 100 bytes of data give 108
    // twice. In the other direction decodeClientFrame expects the second word to count the whole
    // frame.
    writer.u32(uint32_t(8 + data.size()));
    writer.u32(uint32_t(8 + data.size()));
    writer.u32(mode);
    writer.bytes(data.data(), data.size());
    frame = writer.take();
    return true;
}

bool decodeClientFrame(const uint8_t *frame, size_t size, const SessionKeys *keys, const BrokerKey *broker,
                       uint32_t &mode, std::vector<uint8_t> &record) {
    record.clear();
    platform::ByteReader reader(frame, frame ? size : 0);
    uint32_t length = 0, total = 0;
    // The mode is stored before the lengths are checked, so callers may rely on it only when the
    // result is true.
    if (!reader.u32(length) || !reader.u32(total) || !reader.u32(mode))
        return false;
    // For 100 bytes of data the frame has 112 bytes, with 108 and 112 in its length words.
    // Widening before adding 4 keeps a huge length from wrapping to a small one.
    if (size_t(length) + 4 != size || size_t(total) != size || reader.remaining() == 0)
        return false;
    const uint8_t *data = reader.current();
    const size_t dataSize = reader.remaining();
    switch (mode) {
    case 0:
        record.assign(data, data + dataSize);
        return true;
    case 1:
        return keys && keys->openFromClient(data, dataSize, record) && !record.empty();
    case 2:
        return broker && broker->openFromClient(data, dataSize, record) && !record.empty();
    default:
        return false;
    }
}

} // namespace kelvara
