// Little-endian record writer: appends scalars, raw bytes and fixed-width text fields to a
// growing byte buffer. Text fields are always zero-filled to their width and terminated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(size_t reserve) { buf_.reserve(reserve); }

    void u8(uint8_t v) { scalar(v); }
    void u16(uint16_t v) { scalar(v); }
    void u32(uint32_t v) { scalar(v); }
    void u64(uint64_t v) { scalar(v); }
    void i16(int16_t v) { scalar(v); }
    void i32(int32_t v) { scalar(v); }
    void i64(int64_t v) { scalar(v); }
    void f32(float v) { scalar(v); }
    void f64(double v) { scalar(v); }

    void bytes(const void* data, size_t n);
    void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }

    // Writes `width` units: the text cut to width-1 units, then zeros.
    void text16(std::u16string_view text, size_t width);
    void text8(std::string_view text, size_t width);

    template <class T> void record(const T& r) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&r, sizeof(T));
    }

    // Overwrites a scalar already written (a length word filled in last).
    template <class T> void patch(size_t offset, T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (offset <= buf_.size() && sizeof(T) <= buf_.size() - offset)
            std::memcpy(buf_.data() + offset, &v, sizeof(T));
    }

    size_t size() const { return buf_.size(); }
    const std::vector<uint8_t>& buffer() const { return buf_; }
    std::vector<uint8_t> take() { return std::move(buf_); }

private:
    template <class T> void scalar(T v) { bytes(&v, sizeof(T)); }
    std::vector<uint8_t> buf_;
};

} // namespace platform
