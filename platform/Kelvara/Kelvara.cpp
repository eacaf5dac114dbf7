// The client side of the crypto library: the thirteen exported calls over a context (the
// caller's allocator and the broker's public key) and key objects (AES-256-GCM keys).
#include "platform/Kelvara/Kelvara.h"

#include <cstring>
#include <new>

#include <openssl/err.h>

#include "platform/Kelvara/KelvaraCrypto.h"
#include "platform/core/DebugTrace.h"
#include "platform/core/Paths.h"
#include "platform/core/Utf16.h"

using namespace kelvara::detail;

// Magic words let the calls refuse a handle that is not theirs (or no longer alive).
static constexpr uint32_t kContextMagic = 0x4B435458; // "KCTX"
static constexpr uint32_t kKeyMagic = 0x4B4B4559;     // "KKEY"

// Starts unusable: until CryptoInitContext succeeds, `alloc` and `release` are null. The calls
// that allocate for the caller therefore test readyContext, not just validContext, before they
// touch either one.
struct KelvaraContext {
    uint32_t magic = kContextMagic;
    bool initialised = false;
    // Output buffers come from here and belong to the caller once handed out. `release` is called
    // in this code only for a buffer that never reached the caller.
    CryptoAllocProc alloc = nullptr;
    CryptoFreeProc release = nullptr;
    // Serves both directions: CryptoPublicEncrypt seals to it, and CryptoPublicDecrypt and
    // CryptoDecodeProof check signatures with it.
    Pkey brokerKey;
};

// One type for two sorts of handle. CryptoCreateKey fills both arrays and sets `canDerive`;
// CryptoDeriveSessionKey fills only `key`, so its `derived` stays zero.
struct KelvaraKey {
    uint32_t magic = kKeyMagic;
    uint8_t key[kAesKeySize] = {};     // what this handle enciphers and deciphers with
    uint8_t derived[kAesKeySize] = {}; // a shared key's session key, handed out on derivation
    // Guards `derived`: without it, deriving from a session key would hand out a key of 32 zero
    // bytes.
    bool canDerive = false;
};

namespace {

const char kKeyFileName[] = "Kelvara.pem";

bool validContext(const KelvaraContext *ctx) {
    return ctx && ctx->magic == kContextMagic;
}
// Calls that need this report KELVARA_E_STATE before looking at their other arguments, so on that
// result the caller's output variables are untouched.
bool readyContext(const KelvaraContext *ctx) {
    return validContext(ctx) && ctx->initialised;
}
bool validKey(const KelvaraKey *key) {
    return key && key->magic == kKeyMagic;
}

// OPENSSL_cleanse is used because a plain memset just before a delete may be optimised away. The
// object itself is not freed; the caller deletes it afterwards.
void wipeKey(KelvaraKey *key) {
    OPENSSL_cleanse(key->key, sizeof(key->key));
    OPENSSL_cleanse(key->derived, sizeof(key->derived));
    key->magic = 0;
}

// Hands `bytes` to the caller in a buffer of its own allocator (with `extra` zero bytes behind).
int32_t handOut(KelvaraContext *ctx, const uint8_t *bytes, size_t size, size_t extra, uint8_t **out,
                uint32_t *outSize) {
    // The sum must fit the allocator's 32-bit size: with a 64-bit size_t, 0xFFFFFFFF bytes plus 2
    // extra gives 0x100000001 and is refused instead of being cut to 1. An empty result counts as
    // a verification failure, even when the step that produced it succeeded.
    if (size == 0 || size + extra > UINT32_MAX)
        return KELVARA_E_VERIFY;
    auto *buffer = static_cast<uint8_t *>(ctx->alloc(uint32_t(size + extra)));
    if (!buffer)
        return KELVARA_E_MEMORY;
    std::memcpy(buffer, bytes, size);
    // The zero bytes are not counted in `*outSize`, which reports the content alone.
    std::memset(buffer + size, 0, extra);
    *out = buffer;
    *outSize = uint32_t(size);
    return KELVARA_OK;
}

// Clears both outputs as well as checking them, so a later failure leaves null and 0. Callers put
// it last in their `||` chains, so an argument refused earlier leaves the outputs as they were.
bool outputsValid(uint8_t **out, uint32_t *outSize) {
    if (!out || !outSize)
        return false;
    *out = nullptr;
    *outSize = 0;
    return true;
}

// Failures leave OpenSSL's per-thread error queue filled; nobody reads it, so drop it.
int32_t finish(int32_t result) {
    if (result != KELVARA_OK)
        ERR_clear_error();
    return result;
}

bool initStringAccepted(const tagCRYPTOSETUP &setup) {
    return platform::fieldView(setup.initString) == std::u16string_view(kKelvaraInitString);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t CryptoCreateContext(CryptoContextHandle *ctx) {
    if (!ctx)
        return KELVARA_E_PARAMETER;
    *ctx = new (std::nothrow) KelvaraContext;
    return *ctx ? KELVARA_OK : KELVARA_E_MEMORY;
}

__attribute__((visibility("default"))) int32_t CryptoDestroyContext(CryptoContextHandle ctx) {
    if (!ctx)
        return KELVARA_OK;
    if (!validContext(ctx))
        return KELVARA_E_PARAMETER;
    ctx->magic = 0;
    delete ctx;
    return KELVARA_OK;
}

// Everything that can fail runs before the first write to the context. A refused second call
// therefore leaves an initialised context working with its earlier allocator and key.
__attribute__((visibility("default"))) int32_t CryptoInitContext(CryptoContextHandle ctx, const tagCRYPTOSETUP *setup) {
    if (!validContext(ctx) || !setup || !setup->CryptoAlloc || !setup->CryptoFree)
        return KELVARA_E_PARAMETER;
    if (!initStringAccepted(*setup)) {
        DebugTrace("** Kelvara: initialisation string not accepted");
        return KELVARA_E_PARAMETER;
    }
    // The key is read into a local first and moved into the context only once it is known to be
    // usable.
    std::filesystem::path file = platform::userOrProgramFile(kKeyFileName);
    Pkey key = readPublicKey(file);
    if (!key) {
        DebugTrace("** Kelvara: no usable RSA public key (2048 bits or more) in %s", file.c_str());
        return finish(KELVARA_E_PUBLICKEY);
    }
    ctx->alloc = setup->CryptoAlloc;
    ctx->release = setup->CryptoFree;
    ctx->brokerKey = std::move(key);
    ctx->initialised = true;
    return KELVARA_OK;
}

__attribute__((visibility("default"))) int32_t CryptoGenerateKeyMaterial(CryptoContextHandle ctx, uint8_t **out,
                                                                         uint32_t size) {
    if (!readyContext(ctx))
        return KELVARA_E_STATE;
    if (!out || size == 0)
        return KELVARA_E_PARAMETER;
    *out = nullptr;
    auto *buffer = static_cast<uint8_t *>(ctx->alloc(size));
    if (!buffer)
        return KELVARA_E_MEMORY;
    // `*out` is still null here, so the caller could never free this buffer; it has to go back
    // through the context's own release function.
    if (!randomBytes(buffer, size)) {
        ctx->release(buffer);
        return finish(KELVARA_E_CRYPTO);
    }
    *out = buffer;
    return KELVARA_OK;
}

// Derives two keys from the same material, differing only in the label: one for this handle's own
// use, the other kept for CryptoDeriveSessionKey. Material under 32 bytes, the length of an
// AES-256 key, is refused.
__attribute__((visibility("default"))) int32_t CryptoCreateKey(CryptoContextHandle ctx, uint32_t kind,
                                                               uint32_t derivation, const uint8_t *material,
                                                               uint32_t materialSize, CryptoKeyHandle *key) {
    if (!readyContext(ctx))
        return KELVARA_E_STATE;
    if (kind != KELVARA_KEY_SHARED || derivation != KELVARA_KEY_HKDF || !material || materialSize < 32 || !key)
        return KELVARA_E_PARAMETER;
    *key = nullptr;
    auto *made = new (std::nothrow) KelvaraKey;
    if (!made)
        return KELVARA_E_MEMORY;
    // The second derivation may fail after the first has filled `key`, so the half-made object is
    // wiped before it is deleted.
    if (!deriveKey(material, materialSize, kLabelServerToClient, made->key) ||
        !deriveKey(material, materialSize, kLabelClientToServer, made->derived)) {
        wipeKey(made);
        delete made;
        return finish(KELVARA_E_CRYPTO);
    }
    made->canDerive = true;
    *key = made;
    return KELVARA_OK;
}

// Works with any context value, even null or uninitialised, since a key holds no pointer to its
// context.
__attribute__((visibility("default"))) int32_t CryptoDestroyKey(CryptoContextHandle ctx, CryptoKeyHandle key) {
    (void)ctx; // keys outlive nothing of the context; a key is destroyed on its own
    if (!key)
        return KELVARA_OK;
    if (!validKey(key))
        return KELVARA_E_PARAMETER;
    wipeKey(key);
    delete key;
    return KELVARA_OK;
}

// Does no derivation of its own: it copies the key prepared by CryptoCreateKey. Repeated calls
// give separate handles with equal keys, and each stays usable after the shared key is destroyed.
__attribute__((visibility("default"))) int32_t
CryptoDeriveSessionKey(CryptoContextHandle ctx, CryptoKeyHandle sharedKey, CryptoKeyHandle *sessionKey) {
    if (!readyContext(ctx))
        return KELVARA_E_STATE;
    if (!validKey(sharedKey) || !sessionKey)
        return KELVARA_E_PARAMETER;
    *sessionKey = nullptr;
    if (!sharedKey->canDerive)
        return KELVARA_E_STATE;
    auto *made = new (std::nothrow) KelvaraKey;
    if (!made)
        return KELVARA_E_MEMORY;
    std::memcpy(made->key, sharedKey->derived, kAesKeySize);
    *sessionKey = made;
    return KELVARA_OK;
}

// `length` is both input and output: it arrives as the unpadded size and leaves as the padded one.
__attribute__((visibility("default"))) int32_t CryptoPaddingSize(CryptoContextHandle ctx, uint32_t method,
                                                                 uint32_t *length, uint32_t *pad) {
    if (!readyContext(ctx))
        return KELVARA_E_STATE;
    if (method != KELVARA_PADDING_BLOCK16 || !length || !pad)
        return KELVARA_E_PARAMETER;
    *pad = paddingFor(*length);
    // Written as a subtraction because the sum could wrap: a length of 0xFFFFFFFF with a pad of 1
    // would become 0. On refusal `*length` is unchanged, but `*pad` has already been set.
    if (*length > UINT32_MAX - *pad)
        return KELVARA_E_PARAMETER;
    *length += *pad;
    return KELVARA_OK;
}

__attribute__((visibility("default"))) int32_t CryptoSymmetricEncrypt(CryptoContextHandle ctx, CryptoKeyHandle key,
                                                                      uint32_t cipher, uint32_t chaining,
                                                                      const uint8_t *in, uint32_t inSize, uint8_t **out,
                                                                      uint32_t *outSize) {
    if (!readyContext(ctx))
        return KELVARA_E_STATE;
    // Empty input is refused here, whereas CryptoSymmetricDecrypt leaves the judgement of short
    // input to gcmOpen.
    if (!validKey(key) || cipher != KELVARA_CIPHER_AES256 || chaining != KELVARA_CHAINING_GCM || !in || inSize == 0 ||
        !outputsValid(out, outSize))
        return KELVARA_E_PARAMETER;
    SecureBytes sealed;
    if (!gcmSeal(key->key, in, inSize, sealed))
        return finish(KELVARA_E_CRYPTO);
    return handOut(ctx, sealed.data(), sealed.size(), 0, out, outSize);
}

__attribute__((visibility("default"))) int32_t CryptoSymmetricDecrypt(CryptoContextHandle ctx, CryptoKeyHandle key,
                                                                      uint32_t cipher, uint32_t chaining,
                                                                      const uint8_t *in, uint32_t inSize, uint8_t **out,
                                                                      uint32_t *outSize) {
    if (!readyContext(ctx))
        return KELVARA_E_STATE;
    if (!validKey(key) || cipher != KELVARA_CIPHER_AES256 || chaining != KELVARA_CHAINING_GCM || !in ||
        !outputsValid(out, outSize))
        return KELVARA_E_PARAMETER;
    SecureBytes plain;
    // GCM authenticates as it deciphers, so a wrong key and altered bytes end in the same
    // KELVARA_E_VERIFY, with the outputs still null and 0.
    if (!gcmOpen(key->key, in, inSize, plain))
        return finish(KELVARA_E_VERIFY);
    return handOut(ctx, plain.data(), plain.size(), 0, out, outSize);
}

__attribute__((visibility("default"))) int32_t CryptoPublicEncrypt(CryptoContextHandle ctx, uint32_t scheme,
                                                                   const uint8_t *in, uint32_t inSize, uint8_t **out,
                                                                   uint32_t *outSize) {
    if (!readyContext(ctx))
        return KELVARA_E_STATE;
    if (scheme != KELVARA_PUBLIC_RSA || !in || inSize == 0 || !outputsValid(out, outSize))
        return KELVARA_E_PARAMETER;
    SecureBytes sealed;
    if (!publicSeal(ctx->brokerKey.get(), in, inSize, sealed))
        return finish(KELVARA_E_CRYPTO);
    return handOut(ctx, sealed.data(), sealed.size(), 0, out, outSize);
}

// Despite the name, nothing secret is deciphered: pssOpen checks a signature against the broker's
// public key, and the signed data is handed out. It differs from CryptoDecodeProof in passing
// kSignFrame rather than kSignProof.
__attribute__((visibility("default"))) int32_t CryptoPublicDecrypt(CryptoContextHandle ctx, uint32_t scheme,
                                                                   const uint8_t *in, uint32_t inSize, uint8_t **out,
                                                                   uint32_t *outSize) {
    if (!readyContext(ctx))
        return KELVARA_E_STATE;
    if (scheme != KELVARA_PUBLIC_RSA || !in || !outputsValid(out, outSize))
        return KELVARA_E_PARAMETER;
    SecureBytes data;
    if (!pssOpen(ctx->brokerKey.get(), kSignFrame, in, inSize, data))
        return finish(KELVARA_E_VERIFY);
    return handOut(ctx, data.data(), data.size(), 0, out, outSize);
}

__attribute__((visibility("default"))) int32_t CryptoDecodeProof(CryptoContextHandle ctx, uint32_t scheme,
                                                                 const uint8_t *in, uint32_t inSize, uint8_t **out,
                                                                 uint32_t *outSize) {
    if (!readyContext(ctx))
        return KELVARA_E_STATE;
    if (scheme != KELVARA_PROOF_PSS || !in || !outputsValid(out, outSize))
        return KELVARA_E_PARAMETER;
    SecureBytes text;
    // The proof is text in two-byte units, so an odd byte count is refused even if the signature
    // holds. A 10-byte text passes and is handed out in a 12-byte buffer with `*outSize` 10.
    if (!pssOpen(ctx->brokerKey.get(), kSignProof, in, inSize, text) || text.size() % 2 != 0)
        return finish(KELVARA_E_VERIFY);
    // Followed by one zero unit, so a caller that reads it as a C string stays inside the buffer.
    return handOut(ctx, text.data(), text.size(), sizeof(char16_t), out, outSize);
}

} // extern "C"
