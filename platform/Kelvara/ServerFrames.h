// Frames as the broker's side writes and reads them. The client writes the total frame size in
// the second word of its frames and reads the data size + 8 from the second word of the frames it
// receives, so the two directions differ in that word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Kelvara/KelvaraServer.h"

namespace kelvara {

// A frame to the client: words 8 + n, 8 + n and the mode, then n bytes of data: the record
// (mode 0), the record sealed with the session's keys (mode 1) or signed with the broker's key
// (mode 2). The keys a mode does not use may be null. False when the mode cannot be built.
bool buildServerFrame(uint32_t mode, const uint8_t *record, size_t size, const SessionKeys *keys,
                      const BrokerKey *broker, std::vector<uint8_t> &frame);

// The record in a frame from the client: words size - 4 and size, the mode, then the data.
// A mode-1 record comes back with the zero padding the client added behind it; its own length
// word says where it ends. False for a malformed frame or data that does not open.
bool decodeClientFrame(const uint8_t *frame, size_t size, const SessionKeys *keys, const BrokerKey *broker,
                       uint32_t &mode, std::vector<uint8_t> &record);

} // namespace kelvara
