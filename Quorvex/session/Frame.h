// The layouts every exchange with the broker's servers is made of: a 12-byte frame header in
// front of a record (plain or enciphered), the 16-byte record header, the decoded-record buffer the
// dispatcher receives. The set-up block handed to the crypto library is the library's own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Kelvara/Kelvara.h"

// The third word of a frame: how its data is enciphered.
enum CryptoMode : uint32_t {
    FRAME_PLAIN = 0,      // the plain record
    FRAME_SESSIONKEY = 1, // symmetric: requests with the session key, received frames with the shared key
    FRAME_PUBLICKEY = 2,  // the broker's public key
};

// Frame on the wire (little-endian). The first word is also the socket engine's length prefix.
// Frames the client sends carry the total size in the second word; of a received frame, the data
// is the second word minus 8 bytes long.
struct tagFRAMEHEADER {
    uint32_t length; // total frame size - 4
    uint32_t size;   // sent: total frame size; received: data size + 8
    uint32_t mode;   // CryptoMode
};
static_assert(sizeof(tagFRAMEHEADER) == 12);
static_assert(offsetof(tagFRAMEHEADER, length) == 0);
static_assert(offsetof(tagFRAMEHEADER, size) == 4);
static_assert(offsetof(tagFRAMEHEADER, mode) == 8);

// Header of every request, reply and push record; the body follows at offset 16.
struct tagMESSAGEHEADER {
    uint16_t type;     // RequestType in a request, 0 in a reply, PushKind in a push
    uint16_t error;    // 0 in requests; a server error in a reply
    uint32_t length;   // requests: the whole record, header included
    uint64_t sequence; // the request's sequence number, repeated by its reply
};
static_assert(sizeof(tagMESSAGEHEADER) == 16);
static_assert(offsetof(tagMESSAGEHEADER, type) == 0);
static_assert(offsetof(tagMESSAGEHEADER, error) == 2);
static_assert(offsetof(tagMESSAGEHEADER, length) == 4);
static_assert(offsetof(tagMESSAGEHEADER, sequence) == 8);

// What DecodeFrame hands the dispatcher: this header, then the record's bytes at offset 8.
// Allocated with CryptoAlloc; the dispatcher releases it with CryptoFree.
struct tagDECODEDFRAME {
    uint32_t size;     // record size + 8
    uint32_t reserved; // 0
};
static_assert(sizeof(tagDECODEDFRAME) == 8);
static_assert(offsetof(tagDECODEDFRAME, size) == 0);
static_assert(offsetof(tagDECODEDFRAME, reserved) == 4);

inline const uint8_t *DecodedRecord(const tagDECODEDFRAME *decoded) {
    return reinterpret_cast<const uint8_t *>(decoded) + sizeof(tagDECODEDFRAME);
}
inline uint32_t DecodedRecordSize(const tagDECODEDFRAME *decoded) {
    return decoded->size - static_cast<uint32_t>(sizeof(tagDECODEDFRAME));
}

inline constexpr uint32_t kFrameHeaderSize = sizeof(tagFRAMEHEADER);
// Room a mode-1 request record needs behind its length word for the cipher's padding.
inline constexpr uint32_t kFramePaddingRoom = 16;
