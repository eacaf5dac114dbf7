// The tagged blob in which every window saves its layout and state: entries of a 32-bit tag, a
// 32-bit length and that many bytes, little-endian, no header; the first entry of a tag wins.
// Stored blobs come back from the desktop file, so reading them is bounded at every step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// The tags of a saved window state (and of the main frame's settings blob).
enum WindowStateTag : uint32_t {
    WST_LEFT = 2,
    WST_TOP = 3,
    WST_WIDTH = 4,
    WST_HEIGHT = 5,
    WST_PRODUCT_LOCK = 6,
    WST_SHOW_STATE = 7,
    WST_PRODUCT_CODE = 100,
    WST_VIEW_OPTION = 101,
    WST_ORDER_PRODUCT_CODE = 200,
    WST_TICKER_PRODUCT_CODE = 300,
    WST_MARKET_PRICE_VIEW = 400,
    WST_ACCOUNT_PANES = 500,
    WST_GENERAL_SETTINGS = 1000,
    WST_GRID_FONT = 1001,
    WST_TICKER_FONT = 1002,
    WST_COLOUR_DATA = 1003,
    WST_COLOUR_BUY = 1004,
    WST_COLOUR_SELL = 1005,
    WST_COLOUR_TABLE_BASE = 1006,
    WST_COLOUR_TABLE_SECOND = 1007,
    WST_COLOUR_ORDER_ENTRY = 1008,
};

class CTagValueStore {
public:
    static constexpr size_t kHeadSize = 8;

    // Appends one entry; 1, or 0 (blob unchanged) when memory runs out or the blob would pass
    // the 32-bit size its readers and the desktop file use.
    int Add(uint32_t tag, const void *data, uint32_t length);

    // The stored length of the first entry with `tag` (0 when absent or no read blob). The bytes
    // are copied to `out` only when that length is at most `capacity`.
    uint32_t Find(uint32_t tag, void *out, uint32_t capacity) const;

    // Frees both blobs and zeroes both sizes.
    void Clear();

    // A restorer's copy of a stored blob.
    void SetReadBlob(const void *data, size_t size);

    const uint8_t *WriteBlob() const { return m_write.empty() ? nullptr : m_write.data(); }
    uint32_t WriteSize() const { return static_cast<uint32_t>(m_write.size()); }
    const uint8_t *ReadBlob() const { return m_read.empty() ? nullptr : m_read.data(); }
    uint32_t ReadSize() const { return static_cast<uint32_t>(m_read.size()); }

private:
    std::vector<uint8_t> m_write;
    std::vector<uint8_t> m_read;
};

// Restorers take a value only when its stored length is exactly what they asked for, never a
// partly filled or skipped copy.
template <class T> bool FindExact(const CTagValueStore &store, uint32_t tag, T &out) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    if (store.Find(tag, &value, sizeof(T)) != sizeof(T))
        return false;
    out = value;
    return true;
}

// A UTF-16 text with its terminator: an even, nonzero length that fits `units` and ends in a
// zero unit. `out` is left untouched otherwise.
bool FindText(const CTagValueStore &store, uint32_t tag, char16_t *out, size_t units);
template <size_t N> bool FindText(const CTagValueStore &store, uint32_t tag, char16_t (&out)[N]) {
    return FindText(store, tag, out, N);
}
