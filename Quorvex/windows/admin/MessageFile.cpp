#include "Quorvex/windows/admin/MessageFile.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/ByteReader.h"
#include "platform/core/ByteWriter.h"
#include "platform/core/FileDescriptor.h"
#include "platform/core/ReplaceFile.h"

namespace {

// Up to `limit` bytes from the start of a regular file. Non-blocking open, so a pipe chosen by
// mistake fails at once instead of hanging the dialog.
bool readHead(const std::filesystem::path &file, size_t limit, std::string &bytes) {
    platform::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return platform::readUpTo(fd.get(), limit, bytes);
}

} // namespace

std::u16string ReadMessageFileText(const uint8_t *data, size_t size) {
    // Whole units of the first 2,000 bytes: an odd last byte is no unit.
    platform::ByteReader reader(data, std::min(size, kMessageFileMaxBytes) & ~size_t{1});
    std::u16string text;
    uint16_t unit = 0;
    for (size_t i = 0; i < kMessageFileMaxUnits && reader.u16(unit) && unit != 0; ++i)
        if (i != 0 || unit != kByteOrderMark)
            text.push_back(static_cast<char16_t>(unit));
    return text;
}

std::string MessageFileBytes(std::u16string_view text) {
    platform::ByteWriter writer(2 * (text.size() + 1));
    for (char16_t unit : text)
        writer.u16(unit);
    writer.u16(0);
    const std::vector<uint8_t> &bytes = writer.buffer();
    return std::string(bytes.begin(), bytes.end());
}

bool LoadMessageFile(const std::filesystem::path &file, std::u16string &text) {
    std::string bytes;
    if (!readHead(file, kMessageFileMaxBytes, bytes))
        return false;
    text = ReadMessageFileText(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return true;
}

bool SaveMessageFile(const std::filesystem::path &file, std::u16string_view text, int &error) {
    error = 0;
    return platform::replaceFile(file, MessageFileBytes(text), &error);
}
