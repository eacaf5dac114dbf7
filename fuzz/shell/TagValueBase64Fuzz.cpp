// Stored window states come back from a file the user can edit: the Base64 text is decoded and
// the bytes walked as a tagged blob. The first input byte picks the tag to look for.
#include <cstddef>
#include <cstdint>

#include "Quorvex/shell/core/Base64.h"
#include "Quorvex/shell/core/TagValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const uint32_t tag = data[0];
    const uint8_t *rest = data + 1;
    const size_t restSize = size - 1;

    // The raw bytes as a blob.
    CTagValueStore raw;
    raw.SetReadBlob(rest, restSize);
    uint8_t out[64];
    raw.Find(tag, out, sizeof out);
    char16_t text[16];
    FindText(raw, tag, text);

    // The same bytes as Base64 text, decoded and walked.
    PageBuffer *buffer = CreatePageBuffer(64);
    if (buffer == nullptr)
        return 0;
    const uint8_t *decoded = Base64Decode(buffer, reinterpret_cast<const char *>(rest), uint32_t(restSize));
    if (decoded != nullptr) {
        CTagValueStore store;
        store.SetReadBlob(decoded, buffer->written);
        store.Find(tag, out, sizeof out);
        int32_t number = 0;
        FindExact(store, tag, number);
    }
    ReleasePageBuffer(buffer);
    return 0;
}
