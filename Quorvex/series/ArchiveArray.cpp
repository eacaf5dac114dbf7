// Archive form of DWORD arrays.
#include "Quorvex/series/ArchiveArray.h"

#include <limits>
#include <vector>

namespace series::archive {

// Counts and elements go through matching write and read pairs, so a change to one side must be
// made to the other. A count of 0xFFFF itself takes the wide form, since its narrow form would
// read as the marker.
void writeCount(platform::ByteWriter &out, uint32_t count) {
    if (count < kWideCountMarker) {
        out.u16(static_cast<uint16_t>(count));
        return;
    }
    out.u16(kWideCountMarker);
    out.u32(count);
}

bool readCount(platform::ByteReader &in, uint32_t &count) {
    uint16_t narrow = 0;
    if (!in.u16(narrow))
        return false;
    if (narrow != kWideCountMarker) {
        count = narrow;
        return true;
    }
    // The wide value goes to a local first, so a short input leaves count as it was.
    uint32_t wide = 0;
    if (!in.u32(wide))
        return false;
    count = wide;
    return true;
}

void writeDWordArray(platform::ByteWriter &out, const CSPArray<uint32_t, uint32_t> &array) {
    writeCount(out, static_cast<uint32_t>(array.GetSize()));
    for (int i = 0; i < array.GetSize(); ++i)
        out.u32(array[i]);
}

bool readDWordArray(platform::ByteReader &in, CSPArray<uint32_t, uint32_t> &array) {
    uint32_t count = 0;
    if (!readCount(in, count))
        return false;
    // A count the input cannot hold is corrupt: refuse it before allocating anything.
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) || count > in.remaining() / 4)
        return false;
    // Elements are gathered here first, so the caller's array changes only after every read has
    // succeeded.
    std::vector<uint32_t> values(count);
    for (uint32_t &v : values)
        if (!in.u32(v))
            return false;
    // The -1 leaves the array's grow-by setting alone.
    array.SetSize(static_cast<int>(count), -1);
    for (uint32_t i = 0; i < count; ++i)
        array[static_cast<int>(i)] = values[i];
    return true;
}

} // namespace series::archive
