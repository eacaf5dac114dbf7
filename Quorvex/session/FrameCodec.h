// Turns request records into frames and received frames back into records, holding the crypto
// handles that this needs: the context, the shared key and the session key. The trading session
// owns one and forwards its BuildFrame and DecodeFrame here; the login uses the set-up calls.
// Every method may be called from any thread; the handles are guarded by one lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "Quorvex/session/Frame.h"

// The program's heap as handed to the crypto library. Frames and decoded frames come from here
// too: everything the codec or the library hands out is released with CryptoFree.
extern "C" void *CryptoAlloc(uint32_t size);
extern "C" void CryptoFree(void *buffer);

class CFrameCodec {
public:
    CFrameCodec() = default;
    ~CFrameCodec() { Clear(); }
    CFrameCodec(const CFrameCodec &) = delete;
    CFrameCodec &operator=(const CFrameCodec &) = delete;

    // PreLogin: a new context initialised with the program's set-up block. 1 or 0. Handles left
    // from an earlier session are destroyed first.
    int CreateContext();

    // Send SharedKey: fills `material` (KELVARA_KEY_MATERIAL_SIZE bytes) with new key material and
    // makes the shared key from it. 1 or 0. The material is a secret: the caller sends it in the
    // public-key mode and wipes every copy it made.
    int CreateSharedKey(uint8_t *material, uint32_t size);

    // PreLogin reply: checks the server's identity proof and gives its UTF-16 text. 1 or 0.
    int DecodeProof(const uint8_t *proof, uint32_t size, std::u16string &text);

    // Session close: destroys the shared key, the session key and the context; clears all three.
    void Clear();

    // A frame for a request record in `mode` (CryptoMode). `record` holds `capacity` bytes and
    // starts with its tagMESSAGEHEADER, whose length word says how many are the record; mode 1
    // needs up to kFramePaddingRoom more (zeroed here). The record stays the caller's; on success
    // *frame is a new buffer of *frameSize bytes for NetIoInterface::Send (release: CryptoFree).
    // 1 or 0; on failure nothing is allocated.
    int BuildFrame(uint8_t *record, uint32_t capacity, uint32_t mode, uint8_t **frame, uint32_t *frameSize);

    // The record in a received frame of `frameSize` bytes (first word included). The frame stays
    // the caller's; on success *decoded is a new buffer (release: CryptoFree). 1 or 0; a frame
    // whose words do not fit its size is refused without reading past it.
    int DecodeFrame(const uint8_t *frame, uint32_t frameSize, tagDECODEDFRAME **decoded);

    bool HasContext() const;
    bool HasSharedKey() const;
    bool HasSessionKey() const;
    // The current session-key handle (null before the first mode-1 build); lets tests see reuse.
    CryptoKeyHandle SessionKeyHandle() const;

private:
    int EncipherLocked(uint8_t *record, uint32_t capacity, uint32_t mode, uint8_t **data, uint32_t *dataSize);
    int EncipherSessionLocked(uint8_t *record, uint32_t length, uint32_t capacity, uint8_t **data, uint32_t *dataSize);
    int DecipherLocked(uint32_t mode, const uint8_t *data, uint32_t dataSize, uint8_t **out, uint32_t *outSize);
    void ClearLocked();

    mutable std::mutex lock_;
    CryptoContextHandle context_ = nullptr;
    CryptoKeyHandle sharedKey_ = nullptr;
    CryptoKeyHandle sessionKey_ = nullptr;
};
