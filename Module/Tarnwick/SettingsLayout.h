// The shape of a settings file: the element names of each section and the exact bytes of a
// new file, which the XML reader then loads like any other.
#pragma once

#include "Module/Tarnwick/TarnwickDriver.h"

#include <cstddef>
#include <string>

namespace tarnwick {

// The object's path field: 260 UTF-16 units with the terminator, so at most 259 of text.
inline constexpr size_t kPathUnits = 260;

inline constexpr const char *kRootName = "VQXML";

struct SectionNames {
    const char *section; // section element under the root
    const char *item;    // item element under the section
    bool hasType;        // items carry "Type" between "Index" and "Value"
};

// The names of a section; null for a number outside the four sections.
const SectionNames *sectionNames(XmlSettingsSection section);

// UTF-16LE with byte order mark: the declaration, CR LF, the root's opening tag, CR LF and its
// closing tag, with no line end after it.
std::string newFileBytes();

} // namespace tarnwick
