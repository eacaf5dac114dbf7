// Bounded little-endian reader for every byte that comes from the network or a file.
// A read that does not fit fails, leaves its output untouched and poisons the reader, so a
// caller can read a whole record and check once at the end that it all fitted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace platform {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}

    bool ok() const { return ok_; }
    size_t size() const { return size_; }
    size_t offset() const { return pos_; }
    size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
    const uint8_t* current() const { return data_ + pos_; }

    bool u8(uint8_t& v) { return scalar(v); }
    bool u16(uint16_t& v) { return scalar(v); }
    bool u32(uint32_t& v) { return scalar(v); }
    bool u64(uint64_t& v) { return scalar(v); }
    bool i16(int16_t& v) { return scalar(v); }
    bool i32(int32_t& v) { return scalar(v); }
    bool i64(int64_t& v) { return scalar(v); }
    bool f32(float& v) { return scalar(v); }
    bool f64(double& v) { return scalar(v); }

    // Copies `n` raw bytes.
    bool bytes(void* out, size_t n);
    // Moves forward without reading.
    bool skip(size_t n);
    // Moves to an absolute offset (at most the size).
    bool seek(size_t offset);
    // Consumes `n` bytes and hands out a reader over just those bytes.
    bool sub(size_t n, ByteReader& out);

    // Fixed-width text fields: reads exactly `width` units, keeps at most width-1 of them up to the
    // first zero and always terminates `out` (which must hold `width` units).
    bool text16(char16_t* out, size_t width);
    bool text8(char* out, size_t width);
    // The same, into a string (up to the first zero, never past the width).
    bool text16(std::u16string& out, size_t width);
    bool text8(std::string& out, size_t width);

    // A plain record of fixed-width fields, copied whole.
    template <class T> bool record(T& out) {
        static_assert(std::is_trivially_copyable_v<T>);
        return bytes(&out, sizeof(T));
    }

private:
    template <class T> bool scalar(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        return bytes(&v, sizeof(T)); // the platform is little-endian, as the wire is
    }
    bool fits(size_t n) const { return ok_ && n <= size_ - pos_; }
    bool fail() {
        ok_ = false;
        return false;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Reads one scalar at an absolute offset of a buffer; false when it does not fit.
template <class T> bool readAt(const void* data, size_t size, size_t offset, T& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (offset > size || sizeof(T) > size - offset)
        return false;
    std::memcpy(&out, static_cast<const uint8_t*>(data) + offset, sizeof(T));
    return true;
}

} // namespace platform
