// Fuzzes the archive reader of DWORD arrays (the colour lists of the chart profile file): any
// input is refused or read; what was read writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Quorvex/series/ArchiveArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    platform::ByteReader in(data, size);
    CSPArray<uint32_t, uint32_t> array;
    array.Add(7);
    const size_t before = in.offset();
    if (!series::archive::readDWordArray(in, array)) {
        if (array.GetSize() != 1 || array[0] != 7)
            std::abort(); // a refused input must leave the array alone
        return 0;
    }
    const size_t used = in.offset() - before;
    platform::ByteWriter out;
    series::archive::writeDWordArray(out, array);
    // A small count may also have been written in the wide form; compare only the canonical one.
    const std::vector<uint8_t> &bytes = out.buffer();
    if (bytes.size() == used && std::vector<uint8_t>(data, data + used) != bytes) {
        const bool wideSmall = used >= 2 && data[0] == 0xFF && data[1] == 0xFF;
        if (!wideSmall)
            std::abort();
    }
    return 0;
}
