// The constructions shared by the client library and the broker's side, over OpenSSL 3:
// HKDF-SHA-256 key derivation, AES-256-GCM sealing, RSA-OAEP key wrapping and RSA-PSS signing.
// Internal: compiled into libKelvara.so (not exported) and into the server-side library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace kelvara::detail {

// A byte vector whose storage is wiped whenever it is released (also when it grows).
template <class T> struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U> WipingAllocator(const WipingAllocator<U> &) {}
    T *allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T *p, size_t n) {
        OPENSSL_cleanse(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <class U> bool operator==(const WipingAllocator<U> &) const { return true; }
};
using SecureBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

inline constexpr size_t kAesKeySize = 32;
inline constexpr size_t kGcmNonceSize = 12;
inline constexpr size_t kGcmTagSize = 16;
inline constexpr size_t kGcmOverhead = kGcmNonceSize + kGcmTagSize;
inline constexpr size_t kMinimumRsaBits = 2048;

// HKDF labels: one key per direction, and a signing context per kind of signed data so that a
// proof cannot stand in for a frame or the other way round.
inline constexpr std::string_view kLabelServerToClient = "Kelvara shared key: server to client";
inline constexpr std::string_view kLabelClientToServer = "Kelvara session key: client to server";
inline constexpr std::string_view kSignFrame = "Kelvara signed frame";
inline constexpr std::string_view kSignProof = "Kelvara identity proof";

struct PkeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

bool randomBytes(uint8_t *out, size_t size);

// 32 bytes of key from input keying material under a label.
bool deriveKey(const uint8_t *material, size_t size, std::string_view label, uint8_t (&key)[kAesKeySize]);

// nonce | ciphertext | tag.
bool gcmSeal(const uint8_t (&key)[kAesKeySize], const uint8_t *in, size_t size, SecureBytes &out);
// Fails on a short input or a tag that does not match; `out` is then empty.
bool gcmOpen(const uint8_t (&key)[kAesKeySize], const uint8_t *in, size_t size, SecureBytes &out);

// Hybrid public-key sealing: u32 wrapped-key size | RSA-OAEP(SHA-256) wrapped AES key | GCM sealed data.
bool publicSeal(EVP_PKEY *publicKey, const uint8_t *in, size_t size, SecureBytes &out);
bool privateOpen(EVP_PKEY *privateKey, const uint8_t *in, size_t size, SecureBytes &out);

// Signed data: u32 data size | data | RSA-PSS(SHA-256) signature over context and data.
bool pssSign(EVP_PKEY *privateKey, std::string_view context, const uint8_t *in, size_t size, std::vector<uint8_t> &out);
// Hands back the data only when the signature holds.
bool pssOpen(EVP_PKEY *publicKey, std::string_view context, const uint8_t *in, size_t size, SecureBytes &out);

// PEM files; null when the file is missing, unreadable, not RSA or shorter than 2048 bits.
Pkey readPublicKey(const std::filesystem::path &file);
Pkey readPrivateKey(const std::filesystem::path &file);

// The bytes that round `length` up to a multiple of 16.
inline uint32_t paddingFor(uint32_t length) {
    return (16u - length % 16u) % 16u;
}

} // namespace kelvara::detail
