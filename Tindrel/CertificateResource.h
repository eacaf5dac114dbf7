// The certificate the installer carries, compiled in from a DER file by the build.
#pragma once

#include <cstddef>

extern const unsigned char kBinRes104[];
extern const std::size_t kBinRes104Size;
