// The program's version against the range the server list allows, and the update address the
// version question may open. Versions are four unsigned decimal numbers joined by ".".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace session {

using Version = std::array<uint32_t, 4>;

// Exactly four numbers, each of decimal digits and within 32 bits; anything else is no version.
std::optional<Version> parseVersion(std::u16string_view text);
// lowest <= own <= highest, number by number from the first.
bool versionInRange(const Version &own, const Version &lowest, const Version &highest);
// An address the version question may open: "http://" or "https://" (any case) followed by a
// host, with no spaces or control characters.
bool isWebAddress(std::u16string_view address);

} // namespace session
