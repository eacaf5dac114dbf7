/*
 * Hands the buffers to zlib's uncompress and returns its result code, after refusing null
 * pointers.
 */
#include "platform/Pellmar/Pellmar.h"

#include <zlib.h>

extern "C" __attribute__((visibility("default"))) int DoUncompress(unsigned char* dest, unsigned long* destLen,
                                                                   const unsigned char* source,
                                                                   unsigned long sourceLen) {
    if (!dest || !destLen || !source)
        return Z_STREAM_ERROR;
    uLongf length = *destLen;
    // The length is copied back whatever the result, so callers must check the code first.
    int rc = uncompress(dest, &length, source, sourceLen);
    *destLen = length;
    return rc;
}
