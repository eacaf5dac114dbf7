// Drives the bounded reader with a little program taken from the input itself: each byte picks
// a read, so every read kind meets every position and length.
#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    size_t ops = data[0] % 16 + 1;
    platform::ByteReader program(data + 1, std::min(size - 1, ops));
    platform::ByteReader r(data, size);
    uint8_t op;
    while (program.u8(op)) {
        uint64_t v64;
        uint32_t v32;
        char16_t wide[40];
        char narrow[40];
        std::u16string ws;
        platform::ByteReader part;
        switch (op % 8) {
        case 0: r.u64(v64); break;
        case 1: r.u32(v32); break;
        case 2: r.text16(wide, op % 40 + 1); break;
        case 3: r.text8(narrow, op % 40 + 1); break;
        case 4: r.text16(ws, op); break;
        case 5: r.sub(op, part); part.u32(v32); break;
        case 6: r.seek(op); break;
        case 7: r.skip(op);
            (void)platform::fromGbk(std::string_view(reinterpret_cast<const char*>(data), size));
            break;
        }
    }
    return 0;
}
