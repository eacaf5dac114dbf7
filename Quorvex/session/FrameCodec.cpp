// Frames for requests and records from received frames, in the three crypto modes, and the
// crypto set-up calls of the login (context, shared key, identity proof) and the close.
#include "Quorvex/session/FrameCodec.h"

#include <cstdlib>
#include <cstring>

#include <openssl/crypto.h>

#include "platform/Kelvara/Kelvara.h"
#include "platform/core/ByteReader.h"
#include "platform/core/Utf16.h"

// Memory from here must go back through CryptoFree, whether the codec or the library asked for it.
// A zero size becomes one byte because malloc(0) may return null, which callers would take for a
// failed allocation.
extern "C" void *CryptoAlloc(uint32_t size) {
    return std::malloc(size ? size : 1);
}
extern "C" void CryptoFree(void *buffer) {
    std::free(buffer);
}

namespace {

// Releases a library output buffer, wiping it first: it may hold a deciphered record.
void releaseOutput(uint8_t *buffer, uint32_t size) {
    if (!buffer)
        return;
    // A plain memset before a free may be optimised away; OPENSSL_cleanse is not. The size must be
    // the one the library reported for this buffer.
    OPENSSL_cleanse(buffer, size);
    CryptoFree(buffer);
}

} // namespace

int CFrameCodec::CreateContext() {
    std::lock_guard<std::mutex> guard(lock_);
    // The old keys are destroyed through the context they belong to, so this must come before
    // context_ is overwritten.
    ClearLocked();
    tagCRYPTOSETUP setup{};
    platform::copyField(setup.initString, kKelvaraInitString);
    setup.CryptoAlloc = &CryptoAlloc;
    setup.CryptoFree = &CryptoFree;
    CryptoCreateContext(&context_); // its result is not read: the handle tells
    if (!context_)
        return 0;
    // A context that fails to initialise is destroyed at once, so a non-null context_ means an
    // initialised one to every method that takes the lock.
    if (CryptoInitContext(context_, &setup) != KELVARA_OK) {
        CryptoDestroyContext(context_);
        context_ = nullptr;
        return 0;
    }
    return 1;
}

int CFrameCodec::CreateSharedKey(uint8_t *material, uint32_t size) {
    // The size must match exactly, because the copy below writes KELVARA_KEY_MATERIAL_SIZE bytes
    // whatever the caller passed.
    if (!material || size != KELVARA_KEY_MATERIAL_SIZE)
        return 0;
    std::lock_guard<std::mutex> guard(lock_);
    if (!context_)
        return 0;
    uint8_t *generated = nullptr;
    if (CryptoGenerateKeyMaterial(context_, &generated, KELVARA_KEY_MATERIAL_SIZE) != KELVARA_OK || !generated)
        return 0;
    // The new key is made in a local first. If that fails, the current shared and session keys
    // stay in use and the caller's buffer is not written.
    CryptoKeyHandle key = nullptr;
    int made = CryptoCreateKey(context_, KELVARA_KEY_SHARED, KELVARA_KEY_HKDF, generated, KELVARA_KEY_MATERIAL_SIZE,
                               &key) == KELVARA_OK &&
               key;
    if (made) {
        std::memcpy(material, generated, KELVARA_KEY_MATERIAL_SIZE);
        // A new shared key makes the old keys meaningless; the next mode-1 build derives afresh.
        CryptoDestroyKey(context_, sessionKey_);
        CryptoDestroyKey(context_, sharedKey_);
        sessionKey_ = nullptr;
        sharedKey_ = key;
    }
    // Runs whether or not the key was made, so the codec keeps no copy of the material; on success
    // the caller's buffer holds it.
    releaseOutput(generated, KELVARA_KEY_MATERIAL_SIZE);
    return made;
}

int CFrameCodec::DecodeProof(const uint8_t *proof, uint32_t size, std::u16string &text) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!context_ || !proof)
        return 0;
    uint8_t *out = nullptr;
    uint32_t outSize = 0;
    int ok = CryptoDecodeProof(context_, KELVARA_PROOF_PSS, proof, size, &out, &outSize) == KELVARA_OK && out;
    if (ok) {
        // The library counts bytes, the string counts 2-byte units. An output of 41 bytes gives 20
        // units and copies 40 bytes, so an odd last byte is dropped. On failure the caller's text
        // is left as it was.
        text.resize(outSize / sizeof(char16_t));
        std::memcpy(text.data(), out, text.size() * sizeof(char16_t));
    }
    releaseOutput(out, outSize);
    return ok;
}

void CFrameCodec::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    ClearLocked();
}

// The caller must hold lock_. The mutex is not recursive, so CreateContext has to use this method
// and not Clear, which would lock it a second time. Keys go before the context because destroying
// them needs it.
void CFrameCodec::ClearLocked() {
    CryptoDestroyKey(context_, sharedKey_);
    CryptoDestroyKey(context_, sessionKey_);
    if (context_)
        CryptoDestroyContext(context_);
    sharedKey_ = nullptr;
    sessionKey_ = nullptr;
    context_ = nullptr;
}

bool CFrameCodec::HasContext() const {
    std::lock_guard<std::mutex> guard(lock_);
    return context_ != nullptr;
}

bool CFrameCodec::HasSharedKey() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sharedKey_ != nullptr;
}

bool CFrameCodec::HasSessionKey() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sessionKey_ != nullptr;
}

// The handle is good for comparing only: once the lock is released, CreateSharedKey or Clear on
// another thread may destroy the key behind it.
CryptoKeyHandle CFrameCodec::SessionKeyHandle() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sessionKey_;
}

int CFrameCodec::BuildFrame(uint8_t *record, uint32_t capacity, uint32_t mode, uint8_t **frame, uint32_t *frameSize) {
    if (!record || !frame || !frameSize)
        return 0;
    *frame = nullptr;
    *frameSize = 0;
    uint8_t *data = nullptr;
    uint32_t n = 0;
    // Held through the whole build, so that no other thread can destroy the context or a key while
    // the library is using it.
    std::lock_guard<std::mutex> guard(lock_);
    int ok = 0;
    // The upper bound keeps kFrameHeaderSize + n from wrapping to a small allocation that the
    // copies below would overrun.
    if (EncipherLocked(record, capacity, mode, &data, &n) && n > 0 && n <= UINT32_MAX - kFrameHeaderSize) {
        const uint8_t *source = mode == FRAME_PLAIN ? record : data;
        auto *built = static_cast<uint8_t *>(CryptoAlloc(kFrameHeaderSize + n));
        if (built) {
            // For a plain 40-byte record the words are 48, 52 and 0, and the frame is 52 bytes
            // long. The length word leaves out its own 4 bytes.
            const tagFRAMEHEADER header{8 + n, kFrameHeaderSize + n, mode};
            std::memcpy(built, &header, sizeof(header));
            std::memcpy(built + kFrameHeaderSize, source, n);
            *frame = built;
            *frameSize = kFrameHeaderSize + n;
            ok = 1;
        }
    }
    // Also reached after a failed encipher or allocation. In plain mode the bytes are the caller's
    // record, which must not be wiped or freed here.
    if (mode != FRAME_PLAIN)
        releaseOutput(data, n);
    return ok;
}

// The frame's data for `record`: the record itself in mode 0 (nothing allocated), else the
// library's output, which the caller releases.
int CFrameCodec::EncipherLocked(uint8_t *record, uint32_t capacity, uint32_t mode, uint8_t **data, uint32_t *dataSize) {
    uint32_t length = 0;
    // The record's own length word, not capacity, decides how many bytes are framed. Refusing a
    // length above capacity keeps the later reads inside the caller's buffer.
    if (!platform::readAt(record, capacity, offsetof(tagMESSAGEHEADER, length), length) || length == 0 ||
        length > capacity)
        return 0;
    switch (mode) {
    case FRAME_PLAIN:
        *dataSize = length;
        return 1;
    case FRAME_PUBLICKEY:
        // An OK result with a null or empty output still counts as failure, here and in the other
        // cipher calls.
        return context_ &&
               CryptoPublicEncrypt(context_, KELVARA_PUBLIC_RSA, record, length, data, dataSize) == KELVARA_OK &&
               *data && *dataSize;
    case FRAME_SESSIONKEY:
        return EncipherSessionLocked(record, length, capacity, data, dataSize);
    default:
        return 0;
    }
}

int CFrameCodec::EncipherSessionLocked(uint8_t *record, uint32_t length, uint32_t capacity, uint8_t **data,
                                       uint32_t *dataSize) {
    if (!context_ || !sharedKey_)
        return 0;
    // Derived once and kept for later mode-1 frames. A failed derivation leaves sessionKey_ null,
    // so the next build tries again.
    if (!sessionKey_) {
        CryptoKeyHandle derived = nullptr;
        if (CryptoDeriveSessionKey(context_, sharedKey_, &derived) != KELVARA_OK || !derived)
            return 0;
        sessionKey_ = derived;
    }
    // The library may round the length word up in place; the record keeps its own length.
    uint32_t lengthWord = length;
    uint32_t pad = 0;
    CryptoPaddingSize(context_, KELVARA_PADDING_BLOCK16, &lengthWord, &pad);
    // EncipherLocked has already checked length <= capacity, so the subtraction cannot wrap. With
    // length 40 and capacity 50, a pad of 16 is refused because only 10 bytes are free.
    if (pad > capacity - length)
        return 0;
    // Zeroing keeps stale bytes behind the record out of the frame. The padding is enciphered with
    // the record but not counted in the record's length word.
    std::memset(record + length, 0, pad);
    return CryptoSymmetricEncrypt(context_, sessionKey_, KELVARA_CIPHER_AES256, KELVARA_CHAINING_GCM, record,
                                  length + pad, data, dataSize) == KELVARA_OK &&
           *data && *dataSize;
}

int CFrameCodec::DecodeFrame(const uint8_t *frame, uint32_t frameSize, tagDECODEDFRAME **decoded) {
    if (!decoded)
        return 0;
    *decoded = nullptr;
    // A null frame is given size 0, so the header reads fail before anything is dereferenced.
    platform::ByteReader reader(frame, frame ? frameSize : 0);
    tagFRAMEHEADER header{};
    // Once all three words are read, frameSize is at least 12 and the frameSize - 4 below cannot
    // wrap. Frames from BuildFrame do not pass the next check: their second word is the total
    // size, which is larger than the length word.
    if (!reader.u32(header.length) || !reader.u32(header.size) || !reader.u32(header.mode))
        return 0;
    // The data (second word - 8 bytes from offset 12) must end inside the delivered frame.
    if (header.length != frameSize - 4 || header.size <= 8 || header.size > header.length)
        return 0;
    platform::ByteReader data;
    // In a 52-byte frame with both words 48, the data is 40 bytes, at offsets 12 to 51. A smaller
    // second word leaves trailing bytes that are ignored.
    if (!reader.sub(header.size - 8, data))
        return 0;
    std::lock_guard<std::mutex> guard(lock_);
    uint8_t *out = nullptr;
    uint32_t m = 0;
    int ok = 0;
    if (DecipherLocked(header.mode, data.current(), uint32_t(data.size()), &out, &m) && m > 0 &&
        m <= UINT32_MAX - sizeof(tagDECODEDFRAME)) {
        const uint8_t *record = header.mode == FRAME_PLAIN ? data.current() : out;
        auto *buffer = static_cast<uint8_t *>(CryptoAlloc(m + sizeof(tagDECODEDFRAME)));
        if (buffer) {
            // A 40-byte record gives a size word of 48, from which DecodedRecordSize gets 40 back.
            const tagDECODEDFRAME head{m + uint32_t(sizeof(tagDECODEDFRAME)), 0};
            std::memcpy(buffer, &head, sizeof(head));
            std::memcpy(buffer + sizeof(head), record, m);
            *decoded = reinterpret_cast<tagDECODEDFRAME *>(buffer);
            ok = 1;
        }
    }
    // The library's output is wiped once the record has been copied, and also when the copy's
    // allocation failed. In plain mode the record lies in the caller's frame and is left alone.
    if (header.mode != FRAME_PLAIN)
        releaseOutput(out, m);
    return ok;
}

// The record in a frame's data: the data itself in mode 0 (nothing allocated), else the
// library's output, which the caller releases.
int CFrameCodec::DecipherLocked(uint32_t mode, const uint8_t *data, uint32_t dataSize, uint8_t **out,
                                uint32_t *outSize) {
    switch (mode) {
    case FRAME_PLAIN:
        *outSize = dataSize;
        return 1;
    case FRAME_SESSIONKEY:
        // Needs only the shared key, so received mode-1 frames can be read before any build has
        // derived the session key.
        return context_ && sharedKey_ &&
               CryptoSymmetricDecrypt(context_, sharedKey_, KELVARA_CIPHER_AES256, KELVARA_CHAINING_GCM, data, dataSize,
                                      out, outSize) == KELVARA_OK &&
               *out && *outSize;
    case FRAME_PUBLICKEY:
        return context_ &&
               CryptoPublicDecrypt(context_, KELVARA_PUBLIC_RSA, data, dataSize, out, outSize) == KELVARA_OK && *out &&
               *outSize;
    // The mode comes from the frame itself; an unknown one is refused before any library call and
    // leaves no output to release.
    default:
        return 0;
    }
}
