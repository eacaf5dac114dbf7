// What the desktop lock checks a typed password against: a salted PBKDF2-HMAC-SHA-256 hash of
// the login password, made at login and at each password change, so the lock keeps no copy of
// the password itself. Matches compares in constant time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

class CLockPassword {
public:
    CLockPassword() = default;
    ~CLockPassword() { Clear(); }
    CLockPassword(const CLockPassword &) = delete;
    CLockPassword &operator=(const CLockPassword &) = delete;

    // A new salt and the hash of `password`; false (and nothing set) when the hash fails.
    bool Set(std::u16string_view password);
    void Clear();
    bool IsSet() const { return m_set; }
    // True only when set and `typed` is the password, letter case included.
    bool Matches(std::u16string_view typed) const;

    static constexpr int kIterations = 100'000;

private:
    static constexpr size_t kSaltSize = 16;
    static constexpr size_t kHashSize = 32;
    using Hash = std::array<uint8_t, kHashSize>;
    bool HashOf(std::u16string_view password, Hash &out) const;

    std::array<uint8_t, kSaltSize> m_salt{};
    Hash m_hash{};
    bool m_set = false;
};
