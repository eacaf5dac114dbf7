// The compression library: one export with the contract of zlib's uncompress
// (destination, destination length in and out, source, source length; 0 on success).
#pragma once

extern "C" {
typedef int (*DoUncompressProc)(unsigned char* dest, unsigned long* destLen, const unsigned char* source,
                                unsigned long sourceLen);
int DoUncompress(unsigned char* dest, unsigned long* destLen, const unsigned char* source, unsigned long sourceLen);
}
