// Windows bitmap files as the chart saves them: a 14-byte file header, a 40-byte info header, a
// colour table at 1, 4 and 8 bits per pixel (a fixed palette, each pixel its nearest entry), and
// the rows bottom-up, each padded to four bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace bmpfile {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

// The bits per pixel a file gets for a display of `depth` bits (bits per pixel times planes):
// 1, 4 or 8 up to those, else 24.
int BitsForDepth(int depth);

// The colour table of a depth: 2^bits entries as 0x00RRGGBB; empty at 24 bits.
const std::vector<uint32_t> &Palette(int bits);

// Bytes of one stored row and of the whole image.
int64_t RowBytes(int bits, int width);
int64_t ImageBytes(int bits, int width, int height);

// The whole file of an image whose pixels are 0x??RRGGBB words, top row first, `stride` words a
// row; empty for no image or bits other than 1, 4, 8 or 24.
std::vector<uint8_t> Encode(const uint32_t *pixels, int width, int height, int stride, int bits);

} // namespace bmpfile
