#include "platform/core/Gbk.h"

#include "platform/core/SecureMemory.h"
#include "platform/core/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform {

namespace {

// iconv descriptors are not thread-safe; each conversion opens its own (cheap next to the I/O
// these fields travel with).
class Iconv {
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid())
            iconv_close(cd_);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns false at an invalid or incomplete sequence, with `in`
    // left at it.
    bool convert(const char *&in, size_t &inLeft, std::string &out) {
        char buffer[256];
        while (inLeft > 0) {
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            char *src = const_cast<char *>(in);
            size_t rc = iconv(cd_, &src, &inLeft, &dst, &dstLeft);
            in = src;
            out.append(buffer, sizeof buffer - dstLeft);
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
                wipeMemory(buffer, sizeof buffer);
                return false;
            }
        }
        // Some of these texts are passwords: no copy stays behind on the stack.
        wipeMemory(buffer, sizeof buffer);
        return true;
    }

private:
    iconv_t cd_;
};

} // namespace

std::string toGbk(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2); // room for every unit: no growth leaves a copy behind
    Iconv cd("GBK", "UTF-16LE");
    if (!cd.valid())
        return out;
    const char *in = reinterpret_cast<const char *>(text.data());
    size_t left = text.size() * sizeof(char16_t);
    while (!cd.convert(in, left, out)) {
        out.push_back('?'); // a unit GBK cannot hold (or half a surrogate pair)
        size_t step = std::min<size_t>(left, sizeof(char16_t));
        in += step;
        left -= step;
    }
    return out;
}

std::u16string fromGbk(std::string_view bytes) {
    // Plain ASCII (codes, times, most pushed texts) reads the same in GBK: no converter needed.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::u16string(bytes.begin(), bytes.end());
    std::string utf16;
    Iconv cd("UTF-16LE", "GBK");
    if (!cd.valid())
        return {};
    const char *in = bytes.data();
    size_t left = bytes.size();
    const char replacement[2] = {char(0xFD), char(0xFF)};
    while (!cd.convert(in, left, utf16)) {
        utf16.append(replacement, 2);
        ++in;
        --left;
    }
    std::u16string out(utf16.size() / 2, u'\0');
    std::memcpy(out.data(), utf16.data(), out.size() * 2);
    return out;
}

size_t gbkCutLength(std::string_view gbk, size_t limit) {
    size_t i = 0;
    while (i < gbk.size()) {
        size_t len = static_cast<unsigned char>(gbk[i]) >= 0x81 ? 2 : 1;
        if (i + len > limit || i + len > gbk.size())
            break;
        i += len;
    }
    return i;
}

void copyGbkField(char *field, size_t width, std::u16string_view text) {
    if (width == 0)
        return;
    std::string gbk = toGbk(text);
    size_t n = gbkCutLength(gbk, width - 1);
    std::memcpy(field, gbk.data(), n);
    std::memset(field + n, 0, width - n);
    wipeMemory(gbk.data(), gbk.size()); // the field may be a password
}

std::u16string gbkFieldText(const char *field, size_t width) {
    return fromGbk(fieldView8(field, width));
}

} // namespace platform
