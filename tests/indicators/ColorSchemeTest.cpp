// Colour schemes: the built-in ones, the name rules, the colour lookup and the archive form.
#include <gtest/gtest.h>

#include "Quorvex/series/ColorClassContainer.h"

using colorscheme::rgb;

namespace {

std::vector<uint8_t> archived(const CColorClassContainer &list) {
    platform::ByteWriter out;
    list.Write(out);
    return out.take();
}

// Every role gets the same colour, so reading any one of them tells which scheme was stored or
// found.
CColorClass named(std::u16string name, COLORREF fill) {
    CColorClass scheme(std::move(name));
    scheme.SetDefaultColors();
    for (int role = 0; role < scheme.colors.GetSize(); ++role)
        scheme.colors[role] = fill;
    return scheme;
}

} // namespace

TEST(ColorSchemes, NewListHoldsOneUnnamedGenericScheme) {
    CColorClassContainer list;
    // A new list is not empty and does not hold the built-ins either; those come only with
    // SetDefaultColorClasses.
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_TRUE(list[0].name.empty());
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(list.GetSchemeColor(COLOR_ROLE_BACKGROUND), rgb(0, 0, 0));
    EXPECT_EQ(list.GetSchemeColor(7), rgb(128, 128, 192));
}

TEST(ColorSchemes, BuiltInSchemesInOrderWithSchemeOneSelected) {
    CColorClassContainer list;
    list.SetDefaultColorClasses();
    ASSERT_EQ(list.GetSize(), 4);
    EXPECT_EQ(list[0].name, u"传统式配色方案");
    EXPECT_EQ(list[1].name, u"配色方案1");
    EXPECT_EQ(list[3].name, u"配色方案3");
    EXPECT_EQ(list.selected, 1);
    struct Case {
        int scheme, role;
        COLORREF color;
    };
    const Case cases[] = {
        {0, 15, rgb(0, 0, 0)},       {1, 15, rgb(248, 250, 241)}, {2, 17, rgb(234, 2, 106)},
        {3, 31, rgb(0, 0, 128)},     {3, 30, rgb(0, 0, 160)},     {1, 6, rgb(255, 255, 255)},
        {2, 32, rgb(255, 255, 255)}, {0, 28, rgb(255, 84, 255)},  {1, 24, rgb(15, 48, 136)},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(list[c.scheme].colors.GetSize(), COLOR_ROLE_COUNT);
        EXPECT_EQ(list[c.scheme].colors[c.role], c.color) << c.scheme << " " << c.role;
    }
}

TEST(ColorSchemes, LookupFallsBackForAnySelectedIndexAndRole) {
    CColorClassContainer list;
    list.SetDefaultColorClasses();
    // Valid indexes are 0 to 3 here. One outside that range, above or below, falls back to scheme
    // 0 and not to the default selection, scheme 1.
    list.selected = 7;
    EXPECT_EQ(list.GetSchemeColor(15), rgb(0, 0, 0)); // scheme 0
    list.selected = -2;
    EXPECT_EQ(list.GetSchemeColor(15), rgb(0, 0, 0));
    list.selected = 1;
    // Roles run from 0 to 37, so 38 is the first one past the end; roles outside the range give
    // white.
    EXPECT_EQ(list.GetSchemeColor(38), colorscheme::kWhite);
    EXPECT_EQ(list.GetSchemeColor(-1), colorscheme::kWhite);
    CColorClassContainer empty;
    empty.RemoveAll();
    // A lookup in an empty list first restores the built-ins, then answers from scheme 1. The
    // lookup can therefore change the list, as the size of 4 shows.
    EXPECT_EQ(empty.GetSchemeColor(15), rgb(248, 250, 241));
    EXPECT_EQ(empty.GetSize(), 4);
}

TEST(ColorSchemes, NamesCompareWithoutLatinCase) {
    CColorClassContainer list;
    list.SetDefaultColorClasses();
    // AddUnique returns the new index, or -1 when the name is empty or already taken in either
    // letter case.
    ASSERT_EQ(list.AddUnique(named(u"ABC", 1)), 4);
    EXPECT_EQ(list.AddUnique(named(u"abc", 2)), -1);
    EXPECT_EQ(list.AddUnique(named(u"", 2)), -1);
    EXPECT_EQ(list.GetSize(), 5);
    // AddOrReplace returns 1 both for replacing and for appending, and 0 for an empty name, so
    // only the size tells the two apart. A replaced scheme keeps its place at index 4 but takes
    // the new spelling of the name.
    EXPECT_EQ(list.AddOrReplace(named(u"abc", 3)), 1);
    EXPECT_EQ(list.GetSize(), 5);
    EXPECT_EQ(list[4].name, u"abc");
    EXPECT_EQ(list[4].colors[0], 3u);
    EXPECT_EQ(list.AddOrReplace(named(u"", 3)), 0);
    EXPECT_EQ(list.AddOrReplace(named(u"new", 4)), 1);
    EXPECT_EQ(list.GetSize(), 6);
    CColorClass found;
    EXPECT_EQ(list.FindByName(u"NEW", &found), 1);
    EXPECT_EQ(found.colors[5], 4u);
    EXPECT_EQ(list.FindByName(u"", &found), 0);
    EXPECT_EQ(list.FindByName(u"missing", &found), 0);
    EXPECT_EQ(list.SelectByName(u"配色方案3"), 1);
    EXPECT_EQ(list.selected, 3);
    EXPECT_EQ(list.SelectByName(u"配色方案"), 0); // a prefix is not the name
    EXPECT_EQ(list.selected, 3);
}

// A length up to 254 fits in one byte. A longer one puts 0xFF before a 16-bit length, so 300
// (0x012C) is FF 2C 01. Past the 16-bit range, FF FF FF comes before a 32-bit length: 70000 is
// 0x00011170, stored as 70 11 01 00.
TEST(ColorSchemes, ArchiveStringLengthForms) {
    struct Case {
        size_t length;
        std::vector<uint8_t> head; // after the 0xFF 0xFE 0xFF marker
    };
    const Case cases[] = {
        {3, {0x03}},
        {254, {0xFE}},
        {300, {0xFF, 0x2C, 0x01}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case &c : cases) {
        platform::ByteWriter out;
        const std::u16string text(c.length, u'x');
        colorscheme::writeArchiveString(out, text);
        const std::vector<uint8_t> &bytes = out.buffer();
        ASSERT_GE(bytes.size(), 3 + c.head.size());
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xFE);
        EXPECT_EQ(bytes[2], 0xFF);
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), bytes.begin() + 3)) << c.length;
        // The length counts characters and each takes two bytes: 300 characters give 3 + 3 + 600 =
        // 606 bytes.
        EXPECT_EQ(bytes.size(), 3 + c.head.size() + 2 * c.length);
        platform::ByteReader in(bytes.data(), bytes.size());
        std::u16string back;
        ASSERT_EQ(colorscheme::readArchiveString(in, back), 1);
        EXPECT_EQ(back, text);
    }
}

TEST(ColorSchemes, ArchiveStringAlsoReadsEightBitText) {
    // Without the marker the length counts bytes, not characters: four bytes become three
    // characters, since the last two form one.
    const std::vector<uint8_t> bytes = {0x04, 'a', 'b', 0xC5, 0xE4}; // "ab" and 配 in GBK
    platform::ByteReader in(bytes.data(), bytes.size());
    std::u16string text;
    ASSERT_EQ(colorscheme::readArchiveString(in, text), 1);
    EXPECT_EQ(text, u"ab配");
}

TEST(ColorSchemes, ListWrittenAndReadBackIsEqual) {
    CColorClassContainer list;
    list.SetDefaultColorClasses();
    // A name of 300 characters takes the longer length form through the whole list, not just
    // through a single string.
    list.AddUnique(named(std::u16string(300, u'名'), 0x123456));
    list.selected = 4;
    const std::vector<uint8_t> bytes = archived(list);
    platform::ByteReader in(bytes.data(), bytes.size());
    CColorClassContainer back;
    ASSERT_EQ(CColorClassContainer::Read(in, back), 1);
    // Reading must stop exactly at the end of the list, because in a profile file the settings
    // follow directly.
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(archived(back), bytes);
    EXPECT_EQ(back[4].name.size(), 300u);
}

TEST(ColorSchemes, DamagedListIsRefusedAndLeavesTheOutputAlone) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    // Each non-empty case starts with the selected index and the scheme count, four bytes apiece.
    // In "truncated colours" the count of 2 needs eight bytes but only five follow.
    const Case cases[] = {
        {"count beyond the input", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"name longer than the input", {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"colour count beyond the input", {0, 0, 0, 0, 1, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"truncated colours", {0, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x02, 0x00, 1, 2, 3, 4, 5}},
        {"empty", {}},
    };
    for (const Case &c : cases) {
        CColorClassContainer out;
        // The output starts with the built-ins, so a list that was cleared or partly filled before
        // the refusal would differ from the copy taken here.
        out.SetDefaultColorClasses();
        const std::vector<uint8_t> before = archived(out);
        platform::ByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(CColorClassContainer::Read(in, out), 0) << c.name;
        EXPECT_EQ(archived(out), before) << c.name;
    }
}
