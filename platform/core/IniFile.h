// A small INI reader and writer (UTF-8, "[section]" and "key=value" lines, ';' or '#'
// comments). Bounded: a file over 1 MiB, a line over 4,096 bytes or more than 10,000 keys is
// refused rather than half read; a file of long values may be given wider bounds.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class IniFile {
public:
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxKeys = 10000;
    struct Limits {
        size_t fileBytes = kMaxFileBytes;
        size_t lineBytes = kMaxLineBytes;
        size_t keys = kMaxKeys;
    };
    IniFile() = default;
    explicit IniFile(const Limits &limits) : limits_(limits) {}

    // Parses the text; false (and nothing kept) when it breaks a bound.
    bool parse(std::string_view text);
    bool load(const std::filesystem::path &path);
    std::string serialize() const;
    // Saved through platform::replaceFile: a failed save leaves the old file.
    bool save(const std::filesystem::path &path) const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string value(std::string_view section, std::string_view key, std::string_view fallback) const;
    int intValue(std::string_view section, std::string_view key, int fallback) const;
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    // Section names in the order they first appeared, and the keys of one section with their values.
    std::vector<std::string> sectionNames() const;
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

private:
    // Section and key names compare without regard to ASCII case, as the platform's INI files do.
    struct NoCaseLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Section = std::map<std::string, std::string, NoCaseLess>;
    Section &section(std::string_view name);
    std::map<std::string, Section, NoCaseLess> sections_;
    std::vector<std::string> order_;
    Limits limits_;
};

} // namespace platform
