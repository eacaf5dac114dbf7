// Page-at-a-time growth of the Base64 coder's buffer.
#include "Quorvex/shell/core/PageBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

static size_t systemPageSize() {
    const long size = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure; the fallback keeps the size above zero, which EnsurePageBuffer
    // needs because it divides by it.
    return size > 0 ? static_cast<size_t>(size) : 4096;
}

PageBuffer *CreatePageBuffer(size_t maxPages) {
    auto *buffer = new (std::nothrow) PageBuffer;
    if (buffer == nullptr)
        return nullptr;
    buffer->pageSize = systemPageSize();
    buffer->maxPages = maxPages;
    // Asking for one byte commits one whole page. With maxPages 0 this fails, and the caller gets
    // null.
    if (!EnsurePageBuffer(*buffer, 1)) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

void ReleasePageBuffer(PageBuffer *buffer) {
    if (buffer == nullptr)
        return;
    std::free(buffer->base);
    delete buffer;
}

bool EnsurePageBuffer(PageBuffer &buffer, size_t bytes) {
    const size_t have = buffer.committedPages * buffer.pageSize;
    if (bytes <= have)
        return true;
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes give 9095 / 4096 = 2 pages.
    const size_t pages = (bytes + buffer.pageSize - 1) / buffer.pageSize;
    if (pages > buffer.maxPages)
        return false;
    // Kept apart from base because a failed realloc leaves the old block valid and still owned by
    // the buffer. On success the block may have moved, so pointers taken from base earlier must be
    // fetched again.
    auto *grown = static_cast<uint8_t *>(std::realloc(buffer.base, pages * buffer.pageSize));
    if (grown == nullptr)
        return false;
    // realloc leaves the added part undefined, so only the bytes past the old size are zeroed and
    // the existing ones are kept.
    std::memset(grown + have, 0, pages * buffer.pageSize - have);
    buffer.base = grown;
    buffer.committedPages = pages;
    return true;
}
