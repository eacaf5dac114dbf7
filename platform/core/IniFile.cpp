/*
 * Keeps settings as sections of key and value text, read from and written to INI files. Parsing
 * fills a separate object and replaces this one only at the end, so a refused text leaves the old
 * settings in place. Sections live in sections_, while order_ remembers the order in which they
 * first appeared; section() adds to both, and serialize() relies on their agreement.
 */
#include "platform/core/IniFile.h"
#include "platform/core/ReplaceFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace platform {

bool IniFile::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Only ASCII letters are folded, so the order does not depend on the locale: Port and PORT
        // are equivalent.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
        return lower(x) < lower(y);
    });
}

// Lines are split at the newline alone, so the carriage return of a Windows line ending is removed
// here.
static std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool IniFile::parse(std::string_view text) {
    if (text.size() > limits_.fileBytes)
        return false;
    // A UTF-8 byte order mark would otherwise become part of the first line and hide a section
    // header there.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    IniFile parsed(limits_);
    std::string current;
    size_t keys = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Measured before trimming, so blanks and a carriage return count towards the limit.
        if (line.size() > limits_.lineBytes)
            return false;
        line = trimmed(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Text behind the bracket is ignored. A header without one is skipped, and the keys
            // after it go to the section before it.
            size_t close = line.find(']');
            if (close == std::string_view::npos)
                continue;
            current = std::string(trimmed(line.substr(1, close - 1)));
            parsed.section(current);
            continue;
        }
        // The first equals sign splits the line: "a = b=c" gives key "a" and value "b=c".
        size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        // Repeated keys count each time, although the last value replaces the earlier ones. Keys
        // ahead of any header go to the section with the empty name.
        if (++keys > limits_.keys)
            return false;
        parsed.section(current)[std::string(trimmed(line.substr(0, eq)))] = std::string(trimmed(line.substr(eq + 1)));
    }
    *this = std::move(parsed);
    return true;
}

bool IniFile::load(const std::filesystem::path &path) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    // The size is checked before memory is allocated for the text.
    if (error || size > limits_.fileBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // One byte more than the file had: a file that grew meanwhile is still caught by parse.
    std::string text(static_cast<size_t>(size) + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    // For a 120-byte file the buffer has 121 bytes and gcount() is 120. The short read sets the
    // stream's fail state, so the count is used instead.
    text.resize(size_t(in.gcount()));
    return parse(text);
}

// Writes only sections and their keys: comments and skipped lines of a loaded file are not kept.
std::string IniFile::serialize() const {
    std::ostringstream out;
    for (const auto &name : order_) {
        out << '[' << name << "]\n";
        for (const auto &[key, value] : sections_.at(name))
            out << key << '=' << value << '\n';
        out << '\n';
    }
    return out.str();
}

bool IniFile::save(const std::filesystem::path &path) const {
    return replaceFile(path, serialize());
}

// A key with an empty value gives an empty string, not nullopt, so the overload with a fallback
// returns the empty string too.
std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    auto s = sections_.find(section);
    if (s == sections_.end())
        return std::nullopt;
    auto k = s->second.find(key);
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

std::string IniFile::value(std::string_view section, std::string_view key, std::string_view fallback) const {
    return value(section, key).value_or(std::string(fallback));
}

int IniFile::intValue(std::string_view section, std::string_view key, int fallback) const {
    auto text = value(section, key);
    if (!text)
        return fallback;
    int v = 0;
    auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    // Digits at the start are enough: "15ms" gives 15. Text without a leading number, or one too
    // large for int, gives the fallback.
    return ec == std::errc() ? v : fallback;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    // The parameter hides the method of the same name, hence this->. A missing section is created,
    // and the parse limits are not applied.
    this->section(section)[std::string(key)] = std::string(value);
}

} // namespace platform

namespace platform {

std::vector<std::string> IniFile::sectionNames() const {
    return order_;
}

std::vector<std::pair<std::string, std::string>> IniFile::entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    // Looked up with find, so asking for an unknown section does not create it.
    auto s = sections_.find(section);
    if (s != sections_.end())
        out.assign(s->second.begin(), s->second.end());
    return out;
}

} // namespace platform

namespace platform {

IniFile::Section &IniFile::section(std::string_view name) {
    auto it = sections_.find(name);
    if (it != sections_.end())
        return it->second;
    // The only place that adds a name to order_, and only for a new section, so serialize() writes
    // each one once.
    order_.emplace_back(name);
    return sections_[std::string(name)];
}

} // namespace platform
