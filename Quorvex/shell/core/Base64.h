// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks) into a page buffer. The
// desktop file keeps every window-state blob as such text.
#pragma once

#include <cstdint>

#include "Quorvex/shell/core/PageBuffer.h"

// Appends the text of `length` input bytes and a zero byte at the buffer's written position
// (the zero is not counted as written). The text at the buffer's base, or null when the buffer
// cannot grow that far.
char *Base64Encode(const void *input, PageBuffer *buffer, uint32_t length);

// Appends the bytes of a Base64 text; characters outside the alphabet are skipped and "=" ends
// the text. A last group of one character carries no whole byte and is dropped. The bytes at
// the buffer's base (their number is buffer->written), or null when the buffer cannot grow.
uint8_t *Base64Decode(PageBuffer *buffer, const char *text, uint32_t length);
