// The standard constructions behind both sides of the crypto library (see KelvaraCrypto.h).
#include "platform/Kelvara/KelvaraCrypto.h"

#include <climits>
#include <cstring>

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include "platform/core/ByteReader.h"

namespace kelvara::detail {

namespace {

// OpenSSL's one-shot calls take int lengths; anything near that is no frame of ours.
constexpr size_t kMaxInput = static_cast<size_t>(INT_MAX) - 4096;

// With these deleters behind unique_ptr, each early return below releases its OpenSSL objects
// without cleanup code of its own, so a new failure check can simply return.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
struct KdfFree {
    void operator()(EVP_KDF *kdf) const { EVP_KDF_free(kdf); }
};
struct KdfCtxFree {
    void operator()(EVP_KDF_CTX *ctx) const { EVP_KDF_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// Key files are never protected by a pass phrase here; never let OpenSSL prompt for one.
int noPassphrase(char *, int, int, void *) {
    return 0;
}

// Least significant byte first whatever the host's byte order: 256 is written as 00 01 00 00.
// publicSeal and pssSign put this word in front of their output.
void putU32(uint8_t *out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Called first by the four RSA operations and by both PEM readers, so a null key is turned away
// here before OpenSSL sees it. The base id also rules out EC keys and keys restricted to RSA-PSS,
// which carry another id.
bool usableRsaKey(EVP_PKEY *key) {
    return key && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA && EVP_PKEY_get_bits(key) >= int(kMinimumRsaBits);
}

PkeyCtx oaepContext(EVP_PKEY *key, bool encrypt) {
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx)
        return nullptr;
    int ok = encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get());
    // These settings can only be made after the init call has fixed the operation. Both digests
    // are named because OpenSSL's default for OAEP is SHA-1; sealing and opening share this
    // function, so they cannot drift apart, and a mismatch would make every unwrap fail.
    if (ok <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) <= 0)
        return nullptr;
    return ctx;
}

bool setPss(EVP_PKEY_CTX *ctx) {
    // The salt is as long as the digest, 32 bytes for SHA-256. When verifying, this also demands
    // exactly that length, so signer and verifier must both go through here.
    return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PSS_PADDING) > 0 &&
           EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx, RSA_PSS_SALTLEN_DIGEST) > 0;
}

// The signed message: the context, a zero byte, then the size word and the data.
bool feedSigned(EVP_MD_CTX *md, std::string_view context, const uint8_t *sizedData, size_t size, bool sign) {
    static const uint8_t zero = 0;
    auto update = sign ? EVP_DigestSignUpdate : EVP_DigestVerifyUpdate;
    // The zero byte ends the context, so that no context and data pair can run together into the
    // same bytes as another pair; this holds as long as no context contains a zero byte itself.
    return update(md, context.data(), context.size()) > 0 && update(md, &zero, 1) > 0 &&
           update(md, sizedData, size) > 0;
}

} // namespace

bool randomBytes(uint8_t *out, size_t size) {
    // The bound keeps the narrowing to int exact. RAND_bytes can report failure as 0 or as -1,
    // hence the comparison with 1.
    return size <= kMaxInput && RAND_bytes(out, int(size)) == 1;
}

bool deriveKey(const uint8_t *material, size_t size, std::string_view label, uint8_t (&key)[kAesKeySize]) {
    std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    if (!kdf || !material || size == 0)
        return false;
    std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(EVP_KDF_CTX_new(kdf.get()));
    if (!ctx)
        return false;
    // The salt is the same for all keys; what separates two keys made from the same material is
    // the label, passed as the info parameter. Changing the salt, digest or label on one side only
    // gives both sides different keys, and each gcmOpen then fails. The terminating zero is left
    // out, so 7 bytes are used.
    static const char salt[] = "Kelvara";
    char digest[] = "SHA256";
    // A length of 0 for the digest name makes OpenSSL measure the string itself. The parameters
    // only point at the caller's memory, which must therefore stay valid until the derive call
    // returns.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<uint8_t *>(material), size),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char *>(salt), sizeof(salt) - 1),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char *>(label.data()), label.size()),
        OSSL_PARAM_construct_end(),
    };
    return EVP_KDF_derive(ctx.get(), key, kAesKeySize, params) > 0;
}

bool gcmSeal(const uint8_t (&key)[kAesKeySize], const uint8_t *in, size_t size, SecureBytes &out) {
    out.clear();
    if ((!in && size) || size > kMaxInput)
        return false;
    // Room for all three parts at once: a 100-byte input gives 12 + 100 + 16 = 128 bytes. Work
    // goes into this local buffer, so a failure leaves the caller's vector empty.
    SecureBytes sealed(kGcmNonceSize + size + kGcmTagSize);
    uint8_t *nonce = sealed.data();
    uint8_t *body = nonce + kGcmNonceSize;
    if (!randomBytes(nonce, kGcmNonceSize))
        return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int length = 0, tail = 0;
    // The tag exists only after the final step, so it is fetched last, straight into the space
    // behind the ciphertext. GCM does not pad, which is why the output length must equal the input
    // length.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), body, &length, in, int(size)) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), body + length, &tail) != 1 || size_t(length + tail) != size ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kGcmTagSize), body + size) != 1)
        return false;
    out = std::move(sealed);
    return true;
}

bool gcmOpen(const uint8_t (&key)[kAesKeySize], const uint8_t *in, size_t size, SecureBytes &out) {
    out.clear();
    // The lower bound of 28 bytes also keeps the subtraction below from wrapping round.
    if (!in || size < kGcmOverhead || size > kMaxInput)
        return false;
    const size_t bodySize = size - kGcmOverhead;
    const uint8_t *nonce = in;
    const uint8_t *body = in + kGcmNonceSize;
    uint8_t tag[kGcmTagSize];
    // A copy, because the control call that sets the tag takes a non-const pointer.
    std::memcpy(tag, body + bodySize, kGcmTagSize);
    SecureBytes plain(bodySize);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int length = 0, tail = 0;
    // The update step already produces plaintext before anything is authenticated; only the final
    // step compares the tag, which must be set by then. Until it succeeds the plaintext stays in
    // the local buffer, which is wiped on return.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), plain.data(), &length, body, int(bodySize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kGcmTagSize), tag) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), plain.data() + length, &tail) != 1 || size_t(length + tail) != bodySize)
        return false;
    out = std::move(plain);
    return true;
}

bool publicSeal(EVP_PKEY *publicKey, const uint8_t *in, size_t size, SecureBytes &out) {
    out.clear();
    if (!usableRsaKey(publicKey) || (!in && size) || size > kMaxInput)
        return false;
    // RSA-OAEP with SHA-256 can carry only 190 bytes under a 2048-bit key, so it wraps this
    // one-time key and AES-GCM carries the data, whatever its length.
    uint8_t dataKey[kAesKeySize];
    PkeyCtx ctx = oaepContext(publicKey, true);
    size_t wrappedSize = 0;
    // With a null output the call only reports the size needed; the second call below does the
    // wrapping.
    bool ok = ctx && randomBytes(dataKey, sizeof(dataKey)) &&
              EVP_PKEY_encrypt(ctx.get(), nullptr, &wrappedSize, dataKey, sizeof(dataKey)) > 0;
    SecureBytes sealed;
    if (ok) {
        std::vector<uint8_t> wrapped(wrappedSize);
        ok = EVP_PKEY_encrypt(ctx.get(), wrapped.data(), &wrappedSize, dataKey, sizeof(dataKey)) > 0 &&
             gcmSeal(dataKey, in, size, sealed);
        if (ok) {
            // With a 2048-bit key a 100-byte input becomes 4 + 256 + 128 = 388 bytes.
            out.resize(4 + wrappedSize + sealed.size());
            putU32(out.data(), uint32_t(wrappedSize));
            std::memcpy(out.data() + 4, wrapped.data(), wrappedSize);
            std::memcpy(out.data() + 4 + wrappedSize, sealed.data(), sealed.size());
        }
    }
    // Reached on success and failure alike, because the steps since the key was drawn record their
    // outcome in ok instead of returning. An early return added above would skip the wipe.
    OPENSSL_cleanse(dataKey, sizeof(dataKey));
    return ok;
}

bool privateOpen(EVP_PKEY *privateKey, const uint8_t *in, size_t size, SecureBytes &out) {
    out.clear();
    if (!usableRsaKey(privateKey) || !in || size > kMaxInput)
        return false;
    platform::ByteReader reader(in, size);
    uint32_t wrappedSize = 0;
    platform::ByteReader wrapped;
    // The wrapped key is as long as the RSA modulus, 256 bytes for 2048 bits, so any other size
    // word is refused before a private-key operation is spent on it.
    if (!reader.u32(wrappedSize) || wrappedSize != uint32_t(EVP_PKEY_get_size(privateKey)) ||
        !reader.sub(wrappedSize, wrapped))
        return false;
    PkeyCtx ctx = oaepContext(privateKey, false);
    uint8_t dataKey[kAesKeySize];
    size_t keySize = 0;
    SecureBytes unwrapped;
    bool ok = ctx && EVP_PKEY_decrypt(ctx.get(), nullptr, &keySize, wrapped.current(), wrappedSize) > 0;
    if (ok) {
        // The size query gives an upper bound, usually more than 32 bytes. The second call sets
        // the true length, and only that one is compared with the AES key size.
        unwrapped.resize(keySize);
        ok = EVP_PKEY_decrypt(ctx.get(), unwrapped.data(), &keySize, wrapped.current(), wrappedSize) > 0 &&
             keySize == kAesKeySize;
    }
    if (ok) {
        std::memcpy(dataKey, unwrapped.data(), kAesKeySize);
        // What follows the wrapped key must be nonce, ciphertext and tag; gcmOpen refuses fewer
        // than 28 bytes and leaves the output empty when it fails.
        ok = gcmOpen(dataKey, reader.current(), reader.remaining(), out);
        OPENSSL_cleanse(dataKey, sizeof(dataKey));
    }
    return ok;
}

bool pssSign(EVP_PKEY *privateKey, std::string_view context, const uint8_t *in, size_t size,
             std::vector<uint8_t> &out) {
    out.clear();
    if (!usableRsaKey(privateKey) || (!in && size) || size > kMaxInput)
        return false;
    std::vector<uint8_t> message(4 + size);
    // The size word is part of the signed bytes, so the boundary between data and signature cannot
    // be moved without breaking the signature.
    putU32(message.data(), uint32_t(size));
    if (size)
        std::memcpy(message.data() + 4, in, size);
    MdCtx md(EVP_MD_CTX_new());
    EVP_PKEY_CTX *pctx = nullptr; // owned by md
    size_t signatureSize = 0;
    // Init creates pctx, so the padding can be set only after it, and has to be set before the
    // first data is fed.
    if (!md || EVP_DigestSignInit(md.get(), &pctx, EVP_sha256(), nullptr, privateKey) != 1 || !setPss(pctx) ||
        !feedSigned(md.get(), context, message.data(), message.size(), true) ||
        EVP_DigestSignFinal(md.get(), nullptr, &signatureSize) != 1)
        return false;
    std::vector<uint8_t> signature(signatureSize);
    if (EVP_DigestSignFinal(md.get(), signature.data(), &signatureSize) != 1)
        return false;
    // The second final call may lower signatureSize from the maximum to the real length, so only
    // that many bytes are appended. A 100-byte input under a 2048-bit key gives 4 + 100 + 256 =
    // 360 bytes.
    message.insert(message.end(), signature.begin(), signature.begin() + signatureSize);
    out = std::move(message);
    return true;
}

bool pssOpen(EVP_PKEY *publicKey, std::string_view context, const uint8_t *in, size_t size, SecureBytes &out) {
    out.clear();
    if (!usableRsaKey(publicKey) || !in || size > kMaxInput)
        return false;
    platform::ByteReader reader(in, size);
    uint32_t dataSize = 0;
    platform::ByteReader data;
    if (!reader.u32(dataSize) || !reader.sub(dataSize, data))
        return false;
    // Size word plus data, 104 bytes for 100 bytes of data. The check below hashes these bytes
    // exactly as received instead of rebuilding them.
    const size_t signedSize = reader.offset();
    // Exactly one signature must be left over, so truncated input and trailing bytes are both
    // refused.
    if (reader.remaining() != size_t(EVP_PKEY_get_size(publicKey)))
        return false;
    MdCtx md(EVP_MD_CTX_new());
    EVP_PKEY_CTX *pctx = nullptr; // owned by md
    if (!md || EVP_DigestVerifyInit(md.get(), &pctx, EVP_sha256(), nullptr, publicKey) != 1 || !setPss(pctx) ||
        !feedSigned(md.get(), context, in, signedSize, false) ||
        EVP_DigestVerifyFinal(md.get(), reader.current(), reader.remaining()) != 1)
        return false;
    out.assign(data.current(), data.current() + dataSize);
    return true;
}

Pkey readPublicKey(const std::filesystem::path &file) {
    Bio bio(BIO_new_file(file.c_str(), "r"));
    if (!bio)
        return nullptr;
    // Expects a "PUBLIC KEY" block; a certificate holding the same key does not load.
    Pkey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, noPassphrase, nullptr));
    return usableRsaKey(key.get()) ? std::move(key) : nullptr;
}

Pkey readPrivateKey(const std::filesystem::path &file) {
    Bio bio(BIO_new_file(file.c_str(), "r"));
    if (!bio)
        return nullptr;
    Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassphrase, nullptr));
    // A key that parses but is not RSA or is too short is freed as the local pointer goes out of
    // scope.
    return usableRsaKey(key.get()) ? std::move(key) : nullptr;
}

} // namespace kelvara::detail
