// Room for a product code in the chart side's in-process records (product record, tick item,
// fetch request). The data store holds codes of up to 50 characters, so every field here has
// room for 50 characters and the terminating zero.
#pragma once

#include <cstddef>

inline constexpr size_t kProductCodeMax = 50;                    // characters
inline constexpr size_t kProductCodeField = kProductCodeMax + 1; // units of a code field
