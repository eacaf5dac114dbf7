// Message files (".qx") are whatever file the administrator picks: the reader takes any bytes,
// stays inside them, and gives a text that writes back to a file reading the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Quorvex/windows/admin/MessageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::u16string text = ReadMessageFileText(data, size);
    if (text.size() > kMessageFileMaxUnits || text.size() > size / 2 || text.find(u'\0') != std::u16string::npos)
        std::abort();
    // A text that itself starts with the mark loses it on the way back, as any such file does.
    if (!text.empty() && text.front() == kByteOrderMark)
        return 0;
    const std::string again = MessageFileBytes(text);
    if (again.size() != 2 * text.size() + 2 ||
        ReadMessageFileText(reinterpret_cast<const uint8_t *>(again.data()), again.size()) != text)
        std::abort();
    return 0;
}
