#include "Module/Tarnwick/SettingsLayout.h"

#include <cstdio>
#include <string_view>

namespace tarnwick {

namespace {

// "Subitem1" and "SubItem2" differ in case on purpose: files already written use these names.
constexpr SectionNames kSections[] = {
    {"Main", "Window", true},
    {"Other", "Option", true},
    {"Option1", "Subitem1", false},
    {"Option2", "SubItem2", false},
};

// The texts here are ASCII, so each byte widens to one little-endian unit.
void appendUtf16le(std::string &out, std::string_view ascii) {
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
}

} // namespace

const SectionNames *sectionNames(XmlSettingsSection section) {
    int n = static_cast<int>(section);
    if (n < 0 || n >= static_cast<int>(std::size(kSections)))
        return nullptr;
    return &kSections[n];
}

std::string newFileBytes() {
    char open[32];
    char close[32];
    std::snprintf(open, sizeof open, "<%s>", kRootName);
    std::snprintf(close, sizeof close, "</%s>", kRootName);
    std::string bytes("\xFF\xFE", 2);
    appendUtf16le(bytes, "<?xml version=\"1.0\"?>");
    appendUtf16le(bytes, "\r\n");
    appendUtf16le(bytes, open);
    appendUtf16le(bytes, "\r\n");
    appendUtf16le(bytes, close);
    return bytes;
}

} // namespace tarnwick
