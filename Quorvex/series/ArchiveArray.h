// The archive form of a DWORD array in the chart profile file: the element count in the class
// library's archive form (16 bits below 0xFFFF, else 0xFFFF and 32 bits), then the elements,
// 4 bytes each, little-endian. Readers check every count against what is left and report a
// short or corrupt input by result, leaving their output untouched.
#pragma once

#include <cstdint>

#include "Quorvex/series/SPArray.h"
#include "platform/core/ByteReader.h"
#include "platform/core/ByteWriter.h"

namespace series::archive {

inline constexpr uint16_t kWideCountMarker = 0xFFFF;

void writeCount(platform::ByteWriter &out, uint32_t count);
bool readCount(platform::ByteReader &in, uint32_t &count);

void writeDWordArray(platform::ByteWriter &out, const CSPArray<uint32_t, uint32_t> &array);
bool readDWordArray(platform::ByteReader &in, CSPArray<uint32_t, uint32_t> &array);

} // namespace series::archive
