// The crypto library that the trading session links: thirteen C calls over opaque context and
// key handles. Every buffer the library hands back comes from the allocator of the set-up block
// (tagCRYPTOSETUP) and is released by the caller with its own release.
//
// Constructions (all standard, over OpenSSL 3):
//  - key material: random bytes; the shared key and the session key are AES-256-GCM keys derived
//    from it with HKDF-SHA-256 under a server-to-client and a client-to-server label;
//  - symmetric data: AES-256-GCM, a fresh random 96-bit nonce in front, the 128-bit tag behind;
//  - public-key data to the broker: RSA-OAEP (SHA-256) wraps a fresh AES-256-GCM key;
//  - public-key data and the identity proof from the broker: RSA-PSS (SHA-256) signed data, which
//    the library hands back only when the signature holds.
// The broker's public key is read from "Kelvara.pem" (PEM) in the per-user data folder, else the
// program folder, when the context is initialised.
#pragma once

#include <cstdint>

struct KelvaraContext;
struct KelvaraKey;

extern "C" {

typedef KelvaraContext *CryptoContextHandle;
typedef KelvaraKey *CryptoKeyHandle;

// The caller's heap, handed over in the set-up block.
typedef void *(*CryptoAllocProc)(uint32_t size);
typedef void (*CryptoFreeProc)(void *buffer);

// The block handed to CryptoInitContext. It never leaves the process, so its pointers keep their
// natural width and it has no wire size.
struct tagCRYPTOSETUP {
    uint8_t reserved[256];       // zero
    char16_t initString[78];     // 32 hexadecimal digits, zero-terminated and zero-padded
    uint32_t reserved2;          // zero
    CryptoAllocProc CryptoAlloc; // the caller's heap allocation
    CryptoFreeProc CryptoFree;   // the caller's heap release
};

// Results: 0 is success, anything else a failure.
enum KelvaraResult : int32_t {
    KELVARA_OK = 0,
    KELVARA_E_PARAMETER = 1, // a null pointer, a wrong constant, a bad length or a foreign handle
    KELVARA_E_STATE = 2,     // the context is not initialised, or the key cannot do this
    KELVARA_E_PUBLICKEY = 3, // the broker's public key file is missing or unusable
    KELVARA_E_VERIFY = 4,    // authentication or signature check failed, or malformed input
    KELVARA_E_MEMORY = 5,    // the caller's allocator gave nothing
    KELVARA_E_CRYPTO = 6,    // the underlying crypto library failed
};

// The constants the calls take; any other value is refused with KELVARA_E_PARAMETER.
enum KelvaraConstant : uint32_t {
    KELVARA_KEY_SHARED = 20,        // CryptoCreateKey: an AES-256-GCM key pair from key material
    KELVARA_KEY_HKDF = 8,           // CryptoCreateKey: derived with HKDF-SHA-256
    KELVARA_PUBLIC_RSA = 88,        // CryptoPublicEncrypt/Decrypt: RSA-OAEP out, RSA-PSS in
    KELVARA_CIPHER_AES256 = 1,      // CryptoSymmetricEncrypt/Decrypt: cipher
    KELVARA_CHAINING_GCM = 1,       // CryptoSymmetricEncrypt/Decrypt: mode
    KELVARA_PADDING_BLOCK16 = 0,    // CryptoPaddingSize: round up to 16 bytes
    KELVARA_PROOF_PSS = 0,          // CryptoDecodeProof: RSA-PSS signed UTF-16 text
    KELVARA_KEY_MATERIAL_SIZE = 256 // the size the session asks for
};

// Export 1: makes an empty context; *ctx is non-null afterwards unless memory ran out.
int32_t CryptoCreateContext(CryptoContextHandle *ctx);
// Export 2: releases the context (and wipes it). A null context is ignored.
int32_t CryptoDestroyContext(CryptoContextHandle ctx);
// Export 3: checks the set-up block's initialisation string, keeps its allocator and loads the
// broker's public key. 0 on success.
int32_t CryptoInitContext(CryptoContextHandle ctx, const tagCRYPTOSETUP *setup);
// Export 4: `size` random bytes into a new buffer at *out.
int32_t CryptoGenerateKeyMaterial(CryptoContextHandle ctx, uint8_t **out, uint32_t size);
// Export 5: the shared key from key material (kind 20, derivation 8). The material is not kept.
int32_t CryptoCreateKey(CryptoContextHandle ctx, uint32_t kind, uint32_t derivation, const uint8_t *material,
                        uint32_t materialSize, CryptoKeyHandle *key);
// Export 6: releases (and wipes) a key. A null key is ignored.
int32_t CryptoDestroyKey(CryptoContextHandle ctx, CryptoKeyHandle key);
// Export 8: enciphers for the broker (scheme 88).
int32_t CryptoPublicEncrypt(CryptoContextHandle ctx, uint32_t scheme, const uint8_t *in, uint32_t inSize, uint8_t **out,
                            uint32_t *outSize);
// Export 9: checks data the broker signed (scheme 88) and hands back the data.
int32_t CryptoPublicDecrypt(CryptoContextHandle ctx, uint32_t scheme, const uint8_t *in, uint32_t inSize, uint8_t **out,
                            uint32_t *outSize);
// Export 11: checks the broker's identity proof (scheme 0) and hands back its UTF-16 text:
// *outSize bytes of code units, followed in the buffer by one zero unit not counted in *outSize.
int32_t CryptoDecodeProof(CryptoContextHandle ctx, uint32_t scheme, const uint8_t *in, uint32_t inSize, uint8_t **out,
                          uint32_t *outSize);
// Export 12: enciphers with a key (cipher 1, chaining 1); the output carries nonce and tag.
int32_t CryptoSymmetricEncrypt(CryptoContextHandle ctx, CryptoKeyHandle key, uint32_t cipher, uint32_t chaining,
                               const uint8_t *in, uint32_t inSize, uint8_t **out, uint32_t *outSize);
// Export 13: deciphers and authenticates with a key (cipher 1, chaining 1).
int32_t CryptoSymmetricDecrypt(CryptoContextHandle ctx, CryptoKeyHandle key, uint32_t cipher, uint32_t chaining,
                               const uint8_t *in, uint32_t inSize, uint8_t **out, uint32_t *outSize);
// Export 14: *pad receives the bytes that round *length up to a multiple of 16; *length is
// rounded up in place (the caller puts its own value back).
int32_t CryptoPaddingSize(CryptoContextHandle ctx, uint32_t method, uint32_t *length, uint32_t *pad);
// Export 15: the session key (client to server) belonging to a shared key.
int32_t CryptoDeriveSessionKey(CryptoContextHandle ctx, CryptoKeyHandle sharedKey, CryptoKeyHandle *sessionKey);

} // extern "C"

// The set-up block's initialisation string: a non-secret label that the library checks, so that a
// program built for another library version fails at set-up rather than later.
inline constexpr char16_t kKelvaraInitString[] = u"4B5641524131C0DE0E7C2F9D35A86B17";
