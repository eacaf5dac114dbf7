// Fuzz target: the chart profile reader ("zarovAro.dat" bytes). Whatever the input, loading
// must stay in bounds, and a profile written after a load must read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Quorvex/series/StProfile.h"

namespace {

std::vector<uint8_t> written(const CStProfile &profile) {
    platform::ByteWriter out;
    profile.Serialize(out);
    return out.take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CStProfile profile;
    profile.LoadFromBytes(data, size);
    for (int role = -1; role <= COLOR_ROLE_COUNT + 1; ++role)
        (void)profile.colorClasses.GetSchemeColor(role);
    const std::vector<uint8_t> first = written(profile);
    CStProfile again;
    again.LoadFromBytes(first.data(), first.size());
    if (written(again) != first)
        std::abort();
    return 0;
}
