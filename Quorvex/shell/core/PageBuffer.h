// The Base64 coder's output buffer: grows a page at a time up to a fixed number of pages
// (10,000 by default), so the largest text has a known bound. Memory is taken in whole pages
// from the heap, zero-filled, in order from the start.
#pragma once

#include <cstddef>
#include <cstdint>

struct PageBuffer {
    uint8_t *base = nullptr;   // start of the committed pages
    size_t committedPages = 0; // pages usable from base
    size_t pageSize = 0;       // the system's page size, in bytes
    size_t written = 0;        // bytes written so far
    size_t maxPages = 0;       // the cap
};

inline constexpr size_t kPageBufferMaxPages = 10000;

// A new buffer with its first page, or null when memory runs out. `maxPages` may be lowered
// (tests do), never raised past what the callers expect.
PageBuffer *CreatePageBuffer(size_t maxPages = kPageBufferMaxPages);
// Frees the pages and the record; null is ignored.
void ReleasePageBuffer(PageBuffer *buffer);

// Makes `bytes` bytes usable from base, committing pages in order; false at the cap or when
// memory runs out (the buffer then stays as it was).
bool EnsurePageBuffer(PageBuffer &buffer, size_t bytes);
