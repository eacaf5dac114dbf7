// The list of colour schemes of the chart profile with the index of the one in use, its rules
// for adding, replacing, finding and selecting schemes by name, the colour lookup of a role, and
// the list's form in the profile file.
#pragma once

#include <cstdint>
#include <string_view>

#include "Quorvex/series/ColorClass.h"
#include "Quorvex/series/SPArray.h"
#include "platform/core/ByteReader.h"
#include "platform/core/ByteWriter.h"

class CColorClassContainer : public CSPArray<CColorClass, const CColorClass &> {
public:
    // One unnamed scheme with the generic colours; selected 0.
    CColorClassContainer();
    CColorClassContainer(const CColorClassContainer &other) = default;
    CColorClassContainer &operator=(const CColorClassContainer &other) = default;
    ~CColorClassContainer() override = default;

    // The four built-in schemes, "配色方案1" selected.
    void SetDefaultColorClasses();
    // Index of the appended copy; -1 for an empty name or one already in the list.
    int AddUnique(const CColorClass &scheme);
    // Replaces the first scheme of that name (name and colours) or appends; 0 for an empty name.
    int AddOrReplace(const CColorClass &scheme);
    int FindByName(std::u16string_view name, CColorClass *scheme) const;
    int SelectByName(std::u16string_view name);
    // The role's colour in the scheme in use; white for a role the scheme lacks.
    COLORREF GetSchemeColor(int role);

    // Archive form: selected, count, then each scheme's name and colours.
    void Write(platform::ByteWriter &out) const;
    // Reads a whole list into `out`; 0 leaves `out` untouched.
    static int Read(platform::ByteReader &in, CColorClassContainer &out);

    int32_t selected = 0;

private:
    int indexOf(std::u16string_view name) const;
};

namespace colorscheme {
// The class library's archive string: 0xFF 0xFFFE marks UTF-16 text, then the length (one byte
// below 255, else 0xFF and 16 bits below 0xFFFE, else 0xFF 0xFFFF and 32 bits) and the characters.
void writeArchiveString(platform::ByteWriter &out, std::u16string_view text);
// Also reads the 8-bit form (no marker, GBK text). 0 on a short or corrupt input.
int readArchiveString(platform::ByteReader &in, std::u16string &text);
} // namespace colorscheme
