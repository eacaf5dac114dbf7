// Arbitrary bytes as a received frame, decoded by a codec that is set up for all three modes (a
// run-time broker key and a shared key), so every decoding path meets hostile input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Quorvex/session/FrameCodec.h"
#include "tests/frames/TestKeys.h"

namespace {

struct SetUpCodec {
    CFrameCodec codec;
    SetUpCodec() {
        frames_test::testKeys();
        uint8_t material[KELVARA_KEY_MATERIAL_SIZE];
        if (codec.CreateContext() != 1 || codec.CreateSharedKey(material, sizeof(material)) != 1)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static SetUpCodec setUp;
    if (size > UINT32_MAX)
        return 0;
    // A buffer of exactly the delivered size, so a read past the frame is caught.
    std::unique_ptr<uint8_t[]> frame(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(frame.get(), data, size);
    tagDECODEDFRAME *decoded = nullptr;
    if (setUp.codec.DecodeFrame(frame.get(), uint32_t(size), &decoded)) {
        if (!decoded || decoded->size < 9 || decoded->reserved != 0)
            std::abort();
        CryptoFree(decoded);
    } else if (decoded) {
        std::abort();
    }
    return 0;
}
