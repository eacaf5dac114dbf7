// The lock's salted password hash over OpenSSL.
#include "Quorvex/shell/core/LockPassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/core/SecureMemory.h"

namespace {

// The UTF-16 units as little-endian bytes, the same on every machine.
platform::SecureVector<uint8_t> passwordBytes(std::u16string_view password) {
    platform::SecureVector<uint8_t> bytes;
    // Room for two bytes a unit is taken at once, so the loop never reallocates and the password
    // bytes stay in one buffer.
    bytes.reserve(password.size() * 2);
    for (char16_t unit : password) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

} // namespace

bool CLockPassword::HashOf(std::u16string_view password, Hash &out) const {
    platform::SecureVector<uint8_t> bytes = passwordBytes(password);
    const int ok = PKCS5_PBKDF2_HMAC(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()),
                                     m_salt.data(), static_cast<int>(m_salt.size()), kIterations, EVP_sha256(),
                                     static_cast<int>(out.size()), out.data());
    // Wiped whether or not the derivation succeeded, before the vector gives up its memory.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return ok == 1;
}

bool CLockPassword::Set(std::u16string_view password) {
    // The old hash goes first, so after a failure below IsSet is false and the earlier password no
    // longer matches.
    Clear();
    if (RAND_bytes(m_salt.data(), static_cast<int>(m_salt.size())) != 1)
        return false;
    // Derived into a local, so m_hash only ever takes a completed result.
    Hash hash{};
    if (!HashOf(password, hash))
        return false;
    m_hash = hash;
    OPENSSL_cleanse(hash.data(), hash.size());
    // Raised last, once salt and hash belong together; Matches relies on this flag alone to know
    // that they do.
    m_set = true;
    return true;
}

void CLockPassword::Clear() {
    // OPENSSL_cleanse is used because a plain memset of memory about to die, as in the destructor,
    // may be optimised away.
    OPENSSL_cleanse(m_hash.data(), m_hash.size());
    OPENSSL_cleanse(m_salt.data(), m_salt.size());
    m_set = false;
}

bool CLockPassword::Matches(std::u16string_view typed) const {
    if (!m_set)
        return false;
    Hash hash{};
    const bool hashed = HashOf(typed, hash);
    // A failed derivation counts as no match and its buffer is never compared. CRYPTO_memcmp takes
    // the same time wherever the first difference lies, which memcmp does not promise.
    const bool same = hashed && CRYPTO_memcmp(hash.data(), m_hash.data(), hash.size()) == 0;
    OPENSSL_cleanse(hash.data(), hash.size());
    return same;
}
