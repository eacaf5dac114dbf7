// Memory for secrets (passwords and what carries them): kept out of core dumps, locked in RAM
// where the system allows it (so never written to swap), zeroed in a forked child, and wiped
// when released. Small blocks share a few such pages; larger ones get pages of their own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

// Zeroes memory in a way the compiler may not drop.
void wipeMemory(void *data, size_t size);

// A zeroed block of `bytes` from secure memory; throws std::bad_alloc when none can be had.
void *allocateSecure(size_t bytes);
// Wipes and gives back a block of allocateSecure (the same size); null is ignored.
void releaseSecure(void *block, size_t bytes);

template <class T> struct SecureAllocator {
    using value_type = T;
    SecureAllocator() = default;
    template <class U> SecureAllocator(const SecureAllocator<U> &) {}
    T *allocate(size_t n) { return static_cast<T *>(allocateSecure(n * sizeof(T))); }
    void deallocate(T *block, size_t n) { releaseSecure(block, n * sizeof(T)); }
    template <class U> bool operator==(const SecureAllocator<U> &) const { return true; }
};

template <class T> using SecureVector = std::vector<T, SecureAllocator<T>>;

// A UTF-16 text kept only in secure memory. Unlike a string it keeps no characters inside the
// object itself (no small-string buffer), so wherever the object lives the text does not.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::u16string_view text) { assign(text); }
    SecretText(const SecretText &other) : m_units(other.m_units) {}
    SecretText &operator=(const SecretText &other);
    SecretText(SecretText &&other) noexcept = default;
    SecretText &operator=(SecretText &&other) noexcept = default;
    ~SecretText() = default; // the allocator wipes

    // Replaces the text; the old one is wiped.
    void assign(std::u16string_view text);
    void append(char16_t unit) { m_units.push_back(unit); }
    // Wipes the text (its whole buffer) and empties it.
    void clear();

    std::u16string_view view() const { return {m_units.data(), m_units.size()}; }
    operator std::u16string_view() const { return view(); }
    size_t size() const { return m_units.size(); }
    bool empty() const { return m_units.empty(); }
    bool operator==(std::u16string_view text) const { return view() == text; }

private:
    SecureVector<char16_t> m_units;
};

} // namespace platform
