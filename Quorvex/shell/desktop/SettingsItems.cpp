// Bounded reads of settings items: sizes first, then the texts into buffers of exactly that size.
#include "Quorvex/shell/desktop/SettingsItems.h"

#include <limits>

namespace desktop {

namespace {

// Each reader asks the driver twice: a first call with null buffers yields sizes in bytes, which
// are checked against the caller's limits, and a second call fills strings of exactly those sizes.
// The texts collect in local strings and move to the outputs only after the last check, which is
// what leaves the outputs untouched on failure.
constexpr uint32_t kNoValue = std::numeric_limits<uint32_t>::max();

// Sizes count bytes while the strings hold two-byte units, so an odd size is refused: 6 bytes make
// three units, but 7 would lose one in the division by two.
bool fits(uint32_t size, uint32_t maxBytes) {
    return size <= maxBytes && size % 2 == 0;
}

} // namespace

bool ReadOptionText(CTarnwickDriver &driver, XmlSettingsSection section, int32_t index, uint32_t maxBytes,
                    std::u16string &out) {
    uint32_t size = 0;
    if (driver.GetOptionItem(section, index, nullptr, &size) != 1 || !fits(size, maxBytes))
        return false;
    std::u16string text(size / 2, u'\0');
    uint32_t capacity = size;
    // A size that differs from the first answer means the text no longer matches its buffer, so
    // the read fails.
    if (driver.GetOptionItem(section, index, text.data(), &capacity) != 1 || capacity != size)
        return false;
    out = std::move(text);
    return true;
}

bool ReadWindowItem(CTarnwickDriver &driver, XmlSettingsSection section, int32_t index, uint32_t maxTypeBytes,
                    uint32_t maxValueBytes, std::u16string &type, std::u16string &value) {
    uint32_t typeSize = 0;
    uint32_t valueSize = kNoValue; // an item without a value leaves this as it is
    if (driver.GetWindowItem(section, index, nullptr, &typeSize, nullptr, &valueSize) != 1)
        return false;
    if (valueSize == kNoValue || !fits(typeSize, maxTypeBytes) || !fits(valueSize, maxValueBytes))
        return false;
    std::u16string typeText(typeSize / 2, u'\0');
    std::u16string valueText(valueSize / 2, u'\0');
    uint32_t typeCapacity = typeSize;
    uint32_t valueCapacity = valueSize;
    if (driver.GetWindowItem(section, index, typeText.data(), &typeCapacity, valueText.data(), &valueCapacity) != 1 ||
        typeCapacity != typeSize || valueCapacity != valueSize)
        return false;
    type = std::move(typeText);
    value = std::move(valueText);
    return true;
}

} // namespace desktop
