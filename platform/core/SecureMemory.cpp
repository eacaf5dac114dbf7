// Secure memory: pages mapped apart from the heap and marked with madvise, handed out in slots.
#include "platform/core/SecureMemory.h"

#include <bit>
#include <cstdint>
#include <mutex>
#include <new>
#include <string.h>
#include <sys/mman.h>

namespace platform {

namespace {

constexpr size_t kSlotBytes = 1024;
constexpr size_t kSlotsPerArena = 64; // one bit each in `used`
constexpr size_t kArenaBytes = kSlotBytes * kSlotsPerArena;
constexpr size_t kPageBytes = 4096;

struct Arena {
    uint8_t *base = nullptr;
    uint64_t used = 0;
};

// Pages no core dump holds, locked where the limit allows, zeroed in a forked child. Only the
// first mark is required: without it a secret would reach the dumps.
void *mapSecurePages(size_t bytes) {
    void *pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    if (::madvise(pages, bytes, MADV_DONTDUMP) != 0) {
        ::munmap(pages, bytes);
        return nullptr;
    }
#ifdef MADV_WIPEONFORK
    ::madvise(pages, bytes, MADV_WIPEONFORK);
#endif
    ::mlock(pages, bytes);
    return pages;
}

void unmapSecurePages(void *pages, size_t bytes) {
    wipeMemory(pages, bytes);
    ::munlock(pages, bytes);
    ::munmap(pages, bytes);
}

size_t pageRounded(size_t bytes) {
    return (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
}

class SlotPool {
public:
    void *take() {
        std::lock_guard<std::mutex> guard(m_lock);
        for (Arena &arena : m_arenas)
            if (arena.used != ~uint64_t{0})
                return takeFrom(arena);
        void *pages = mapSecurePages(kArenaBytes);
        if (!pages)
            return nullptr;
        m_arenas.push_back({static_cast<uint8_t *>(pages), 0});
        return takeFrom(m_arenas.back());
    }

    // False when the block is not one of the pool's.
    bool give(void *block) {
        std::lock_guard<std::mutex> guard(m_lock);
        auto *at = static_cast<uint8_t *>(block);
        for (size_t i = 0; i < m_arenas.size(); ++i) {
            Arena &arena = m_arenas[i];
            if (at < arena.base || at >= arena.base + kArenaBytes)
                continue;
            wipeMemory(at, kSlotBytes);
            arena.used &= ~(uint64_t{1} << ((at - arena.base) / kSlotBytes));
            // An empty arena beyond the first goes back to the system.
            if (arena.used == 0 && i != 0) {
                unmapSecurePages(arena.base, kArenaBytes);
                m_arenas.erase(m_arenas.begin() + static_cast<ptrdiff_t>(i));
            }
            return true;
        }
        return false;
    }

private:
    static void *takeFrom(Arena &arena) {
        const int slot = std::countr_one(arena.used);
        arena.used |= uint64_t{1} << slot;
        return arena.base + static_cast<size_t>(slot) * kSlotBytes;
    }

    std::mutex m_lock;
    std::vector<Arena> m_arenas; // only addresses: the secrets are in the arenas
};

SlotPool &pool() {
    static SlotPool *shared = new SlotPool; // outlives every static secret
    return *shared;
}

} // namespace

void wipeMemory(void *data, size_t size) {
    if (data && size)
        explicit_bzero(data, size);
}

void *allocateSecure(size_t bytes) {
    void *block = bytes <= kSlotBytes ? pool().take() : mapSecurePages(pageRounded(bytes));
    if (!block)
        throw std::bad_alloc();
    return block;
}

void releaseSecure(void *block, size_t bytes) {
    if (!block)
        return;
    if (bytes <= kSlotBytes && pool().give(block))
        return;
    unmapSecurePages(block, pageRounded(bytes));
}

SecretText &SecretText::operator=(const SecretText &other) {
    if (this != &other)
        assign(other.view());
    return *this;
}

void SecretText::assign(std::u16string_view text) {
    clear();
    m_units.assign(text.begin(), text.end());
}

void SecretText::clear() {
    wipeMemory(m_units.data(), m_units.capacity() * sizeof(char16_t));
    m_units.clear();
}

} // namespace platform
