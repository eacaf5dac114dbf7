// printf-style cell texts for the windows' plain rules (no Qt): the formats the grids show,
// "%d", "%0.2f", "%d@%0.2f" and the like, as UTF-16.
#pragma once

#include <string>

// The text of `format` with its arguments; a double as large as a double goes still fits.
std::u16string PrintfText(const char *format, ...) __attribute__((format(printf, 1, 2)));
