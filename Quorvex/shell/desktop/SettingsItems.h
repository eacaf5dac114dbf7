// Reading one item of an open settings file whole, bounded by the most bytes the caller keeps:
// a longer value is not read at all rather than cut.
#pragma once

#include <cstdint>
#include <string>

#include "Module/Tarnwick/TarnwickDriver.h"

namespace desktop {

// An option item's value of at most `maxBytes` bytes; false (and `out` untouched) otherwise.
bool ReadOptionText(CTarnwickDriver &driver, XmlSettingsSection section, int32_t index, uint32_t maxBytes,
                    std::u16string &out);

// A window item's type and value, each of at most its own number of bytes; false (outputs
// untouched) when the item is missing, has no value, or either text is longer.
bool ReadWindowItem(CTarnwickDriver &driver, XmlSettingsSection section, int32_t index, uint32_t maxTypeBytes,
                    uint32_t maxValueBytes, std::u16string &type, std::u16string &value);

} // namespace desktop
