// A long-depth record built byte by byte at its documented offsets: a head the windows do not
// read, the two counts, then the levels written (bids from 100 down with 10, 11, ... lots, asks
// from 101 up with 50, 51, ... lots), each with 4 bytes that are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace market_test {

inline std::vector<uint8_t> longDepthRecord(uint32_t bids, uint32_t asks, size_t levelsWritten) {
    std::vector<uint8_t> bytes(32, 0xAA);
    const auto put = [&](const void *p, size_t n) {
        const auto *b = static_cast<const uint8_t *>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    put(&bids, 4);
    put(&asks, 4);
    for (size_t i = 0; i < levelsWritten; ++i) {
        const bool bid = i < bids;
        const double price = bid ? 100.0 - static_cast<double>(i) : 101.0 + static_cast<double>(i - bids);
        const uint32_t quantity = static_cast<uint32_t>(bid ? 10 + i : 50 + (i - bids));
        const uint32_t notRead = 0xDEADBEEF;
        put(&price, 8);
        put(&quantity, 4);
        put(&notRead, 4);
    }
    return bytes;
}

inline std::vector<uint8_t> longDepthRecord(uint32_t bids, uint32_t asks) {
    return longDepthRecord(bids, asks, size_t{bids} + asks);
}

} // namespace market_test
