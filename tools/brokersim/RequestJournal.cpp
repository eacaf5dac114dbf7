// The request journal's file and line format.
#include "tools/brokersim/RequestJournal.h"

#include "platform/core/SystemError.h"

#include <cerrno>
#include <charconv>

namespace brokersim {

// file_ stays null until an open succeeds, and fclose must not be given a null pointer.
RequestJournal::~RequestJournal() {
    if (file_)
        std::fclose(file_);
}

bool RequestJournal::open(const std::filesystem::path &path, std::string &error) {
    std::lock_guard guard(lock_);
    // The "a" keeps what earlier runs wrote; the "e" keeps the file from being inherited by
    // programs started with exec.
    std::FILE *file = std::fopen(path.c_str(), "ae");
    if (!file) {
        error = "cannot open the journal " + path.string() + ": " + platform::systemErrorText(errno);
        return false;
    }
    // The old file is closed only once the new one is open, so a failed open leaves the journal
    // writing where it was.
    if (file_)
        std::fclose(file_);
    file_ = file;
    return true;
}

std::string RequestJournal::escape(std::string_view value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Needs unsigned char: where char is signed, UTF-8 bytes would be negative and pass the <= ' '
    // test. '=' is 0x3D and becomes %3D.
    for (unsigned char c : value) {
        if (c <= ' ' || c == '%' || c == '=' || c == 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string RequestJournal::amount(double value) {
    // Room for the largest double: 309 digits, sign, point and two decimals make 313.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

std::string RequestJournal::line(std::string_view request, std::string_view user, std::initializer_list<Field> fields) {
    std::string out = escape(request) + " user=" + escape(user);
    for (const Field &f : fields)
        out += " " + escape(f.key) + "=" + escape(f.value);
    return out;
}

void RequestJournal::record(std::string_view request, std::string_view user, std::initializer_list<Field> fields) {
    // Held through the flush, so lines of two threads can't mix.
    std::lock_guard guard(lock_);
    if (!file_)
        return;
    const std::string text = line(request, user, fields) + "\n";
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

} // namespace brokersim
