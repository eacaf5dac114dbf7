// Windows bitmap files.
#include "Quorvex/charts/BmpFile.h"

#include <array>
#include <cstddef>
#include <unordered_map>

namespace bmpfile {

namespace {

// The sixteen colours of the 4-bit palette; the 8-bit one starts with them.
constexpr std::array<uint32_t, 16> kSixteen = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                               0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Sixteen colours, a 6 x 6 x 6 colour cube and 24 greys.
std::vector<uint32_t> makeEightBit() {
    // The sizes add up to 16 + 216 + 24 = 256 entries, exactly what an 8-bit index can address,
    // and Index casts its result to a byte on that ground. Changing one part means changing
    // another to keep the total.
    std::vector<uint32_t> table(kSixteen.begin(), kSixteen.end());
    // The steps of 51 take each channel from 0 to 255. Blue runs fastest, so a cube colour sits at
    // 16 + 36r + 6g + b: pure red (r = 5) is entry 196.
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t g = 0; g < 6; ++g)
            for (uint32_t b = 0; b < 6; ++b)
                table.push_back((r * 51) << 16 | (g * 51) << 8 | b * 51);
    // The greys run from 8 to 238 in steps of 10; black and white are already in the table.
    for (uint32_t i = 0; i < 24; ++i) {
        const uint32_t v = 8 + i * 10;
        table.push_back(v << 16 | v << 8 | v);
    }
    return table;
}

// Squared distance over the three colour channels. It needs no square root, as it only ranks
// entries, and its largest value, 3 * 255 * 255 = 195075, fits an int.
int distance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Nearest palette entry, remembered per colour: a chart has few colours.
class Quantiser {
public:
    // Only a reference is kept, so the palette must outlive the quantiser. Palette() hands out
    // static tables, which do.
    explicit Quantiser(const std::vector<uint32_t> &palette) : m_palette(palette) {}
    uint8_t Index(uint32_t colour) {
        // The top byte of a pixel word carries no colour here; dropping it lets words that differ
        // only there share one cache entry.
        colour &= 0xFFFFFF;
        if (const auto found = m_cache.find(colour); found != m_cache.end())
            return found->second;
        // The search starts from entry 0 and moves only to a strictly nearer one, so a tie goes to
        // the lowest index: black, in the 8-bit table at 0 and again at 16, gives 0. The palette
        // must not be empty; at 24 bits putRow never calls this.
        size_t best = 0;
        for (size_t i = 1; i < m_palette.size(); ++i)
            if (distance(colour, m_palette[i]) < distance(colour, m_palette[best]))
                best = i;
        return m_cache[colour] = static_cast<uint8_t>(best);
    }

private:
    const std::vector<uint32_t> &m_palette;
    std::unordered_map<uint32_t, uint8_t> m_cache;
};

// Low byte first, the byte order of the format, whatever the order of the machine.
void put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t> &out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putHeaders(std::vector<uint8_t> &out, int width, int height, int bits) {
    const auto table = static_cast<uint32_t>(Palette(bits).size() * 4);
    // The pixel data starts right after the colour table: at 54 for 24 bits, 62 for 1 bit (two
    // entries), 118 for 4 bits and 1078 for 8 bits.
    const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + table;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + static_cast<uint32_t>(ImageBytes(bits, width, height)));
    put16(out, 0);
    put16(out, 0);
    put32(out, offset);
    put32(out, kInfoHeaderSize);
    put32(out, static_cast<uint32_t>(width));
    // A positive height declares the rows bottom-up, so it must go together with the row order in
    // Encode.
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    // Zero stands for uncompressed pixels and, in the colour count, for a full table of 2^bits
    // entries, which is the length Palette gives at 1, 4 and 8 bits.
    for (int field = 0; field < 6; ++field) // compression, image size, resolutions, colours
        put32(out, 0);
    for (const uint32_t entry : Palette(bits))
        put32(out, entry); // blue, green, red, 0 in file order
}

void putRow(std::vector<uint8_t> &out, const uint32_t *row, int width, int bits, Quantiser &quantiser) {
    const size_t start = out.size();
    if (bits == 24) {
        for (int x = 0; x < width; ++x) {
            out.push_back(static_cast<uint8_t>(row[x]));
            out.push_back(static_cast<uint8_t>(row[x] >> 8));
            out.push_back(static_cast<uint8_t>(row[x] >> 16));
        }
    } else {
        // Pixels per byte: 8, 2 or 1. The leftmost pixel takes the highest bits, so at 4 bits the
        // shifts are 4, then 0.
        const int perByte = 8 / bits;
        for (int x = 0; x < width; x += perByte) {
            uint8_t byte = 0;
            for (int k = 0; k < perByte; ++k) {
                // A last byte that the row does not fill is completed with index 0, and no pixel
                // past the width is read.
                const uint8_t index = x + k < width ? quantiser.Index(row[x + k]) : 0;
                byte = static_cast<uint8_t>(byte | index << (8 - bits * (k + 1)));
            }
            out.push_back(byte);
        }
    }
    // Pads with zeros to the stored row length: five pixels at 24 bits take 15 bytes and become
    // 16.
    out.resize(start + static_cast<size_t>(RowBytes(bits, width)), 0);
}

} // namespace

// The first size that holds the depth wins, so 5 gives 8 and 16 gives 24.
int BitsForDepth(int depth) {
    for (const int bits : {1, 4, 8})
        if (depth <= bits)
            return bits;
    return 24;
}

// The tables are built on the first call and then shared, so the returned references stay valid
// between calls.
const std::vector<uint32_t> &Palette(int bits) {
    static const std::vector<uint32_t> none;
    static const std::vector<uint32_t> two = {0x000000, 0xFFFFFF};
    static const std::vector<uint32_t> sixteen(kSixteen.begin(), kSixteen.end());
    static const std::vector<uint32_t> eight = makeEightBit();
    switch (bits) {
    case 1:
        return two;
    case 4:
        return sixteen;
    case 8:
        return eight;
    default:
        return none;
    }
}

// Rounds the bits up to whole 32-bit words: 24 * 5 = 120 bits, (120 + 31) / 32 = 4 words, 16
// bytes.
int64_t RowBytes(int bits, int width) {
    return ((static_cast<int64_t>(bits) * width + 31) / 32) * 4;
}

int64_t ImageBytes(int bits, int width, int height) {
    return RowBytes(bits, width) * height;
}

std::vector<uint8_t> Encode(const uint32_t *pixels, int width, int height, int stride, int bits) {
    if (!pixels || width <= 0 || height <= 0 || stride < width || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
        return {};
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(kFileHeaderSize + kInfoHeaderSize + ImageBytes(bits, width, height)) +
                Palette(bits).size() * 4);
    putHeaders(out, width, height, bits);
    // One quantiser serves the whole image, so a colour met in one row is not searched again in
    // the next.
    Quantiser quantiser(Palette(bits));
    // The source has its top row first and the file its bottom row first. The row offset is
    // computed in ptrdiff_t, so a large image does not overflow an int.
    for (int y = height - 1; y >= 0; --y)
        putRow(out, pixels + static_cast<ptrdiff_t>(y) * stride, width, bits, quantiser);
    return out;
}

} // namespace bmpfile
