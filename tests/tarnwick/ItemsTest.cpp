// Items written, read back after a reopen, replaced in place, deleted and cleared.
#include "tests/tarnwick/TarnwickTestSupport.h"

#include <algorithm>

using namespace tarnwick_test;

namespace {

// Restarts one character past each hit, so overlapping matches count too: "aa" occurs twice in
// "aaa". The comparison is case-sensitive, which matters below because the item names of the two
// option sections differ in case.
size_t countOf(const std::string &text, const std::string &what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// When the item cannot be read, result stays 0 and both texts stay empty, so a missing item can be
// told by result alone.
struct WindowItem {
    int result = 0;
    std::u16string type;
    std::u16string value;
};

// Reads an item in two calls: the first passes null buffers and sizes of 0 to ask how much room
// each text needs, the second copies into strings of that size. If the first call fails, the
// default item goes back to the caller.
WindowItem readWindowItem(CTarnwickDriver &driver, XmlSettingsSection section, int32_t index) {
    WindowItem item;
    uint32_t typeSize = 0;
    uint32_t valueSize = 0;
    if (!driver.GetWindowItem(section, index, nullptr, &typeSize, nullptr, &valueSize))
        return item;
    // The sizes are in bytes while the strings count UTF-16 units, so a type of "21" reports 4 and
    // needs 2 units. No room for a terminator is added, because the get writes none.
    item.type.assign(typeSize / 2, u'\0');
    item.value.assign(valueSize / 2, u'\0');
    // The sizes found by the first call now tell the driver how much room there is.
    item.result = driver.GetWindowItem(section, index, item.type.data(), &typeSize, item.value.data(), &valueSize);
    return item;
}

} // namespace

class Items : public TarnwickFileTest {};

TEST_F(Items, SetCloseReopenGet) {
    {
        // This block ends the first driver's life before the file is opened again, so the reads
        // below can only come from what was saved.
        Driver driver = openFile(file("s.xml"));
        ASSERT_EQ(driver->SetWindowItem(SECTION_MAIN, 0, u"21", u"QUJD"), 1);
        ASSERT_EQ(driver->SetWindowItem(SECTION_MAIN, 1, u"4", u"ZGVm"), 1);
        ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, 0, u"127.0.0.1:9912", 0), 1);
        ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION2, 1, u"交易员", 0), 1);
        // Close writes the pending changes. Its result is asserted because everything after it
        // depends on the saved file.
        ASSERT_EQ(driver->Close(), 1);
    }
    Driver driver = openFile(file("s.xml"));
    WindowItem first = readWindowItem(*driver, SECTION_MAIN, 0);
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.type, u"21");
    EXPECT_EQ(first.value, u"QUJD");
    WindowItem second = readWindowItem(*driver, SECTION_MAIN, 1);
    EXPECT_EQ(second.type, u"4");
    EXPECT_EQ(second.value, u"ZGVm");
    // Only indexes 0 and 1 were written, so the size question already fails and result keeps its
    // 0.
    EXPECT_EQ(readWindowItem(*driver, SECTION_MAIN, 2).result, 0);
    // optionValue resets this flag on each call, so the check at the end covers the second option
    // only. The first one is covered by comparing its value.
    bool found = false;
    EXPECT_EQ(optionValue(*driver, SECTION_OPTION1, 0, found), u"127.0.0.1:9912");
    EXPECT_EQ(optionValue(*driver, SECTION_OPTION2, 1, found), u"交易员");
    EXPECT_TRUE(found);
    EXPECT_EQ(driver->Close(), 1);
}

// Null buffers with sizes of 0 ask for the room needed. Two units for "21" make 4 bytes and three
// for "abc" make 6, with no terminator counted.
TEST_F(Items, WindowItemSizesAreTheTextsBytes) {
    Driver driver = openFile(file("z.xml"));
    ASSERT_EQ(driver->SetWindowItem(SECTION_MAIN, 0, u"21", u"abc"), 1);
    uint32_t typeSize = 0;
    uint32_t valueSize = 0;
    EXPECT_EQ(driver->GetWindowItem(SECTION_MAIN, 0, nullptr, &typeSize, nullptr, &valueSize), 1);
    EXPECT_EQ(typeSize, 4u);
    EXPECT_EQ(valueSize, 6u);
}

TEST_F(Items, SettingAnIndexAgainReplacesWithoutAddingAnItem) {
    Driver driver = openFile(file("r.xml"));
    ASSERT_EQ(driver->SetWindowItem(SECTION_MAIN, 0, u"21", u"old"), 1);
    // The new type is shorter and the new value longer than the old ones, so leftovers of the old
    // text or a cut new text would show in the comparison below.
    ASSERT_EQ(driver->SetWindowItem(SECTION_MAIN, 0, u"3", u"newer"), 1);
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, 4, u"a", 0), 1);
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, 4, u"b", 0), 1);
    ASSERT_EQ(driver->Close(), 1);

    std::string text = fileText(file("r.xml"));
    // A lookup by index returns one match and would hide a duplicate, so the opening tags are
    // counted in the saved text itself.
    EXPECT_EQ(countOf(text, "<Window>"), 1u) << text;
    EXPECT_EQ(countOf(text, "<Subitem1>"), 1u) << text;
    driver = openFile(file("r.xml"));
    WindowItem item = readWindowItem(*driver, SECTION_MAIN, 0);
    EXPECT_EQ(item.type, u"3");
    EXPECT_EQ(item.value, u"newer");
    bool found = false;
    EXPECT_EQ(optionValue(*driver, SECTION_OPTION1, 4, found), u"b");
}

TEST_F(Items, AnEmptyValueIsAnEmptyElementReadBackWithSizeZero) {
    Driver driver = openFile(file("e.xml"));
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, 0, u"", 0), 1);
    ASSERT_EQ(driver->Close(), 1);
    EXPECT_NE(fileText(file("e.xml")).find("<Value />"), std::string::npos) << fileText(file("e.xml"));

    driver = openFile(file("e.xml"));
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    // 8 bytes of room make this a real copy request. A size of 0 would only ask for the size and
    // prove nothing about what is written to the buffer.
    uint32_t size = sizeof buffer;
    EXPECT_EQ(driver->GetOptionItem(SECTION_OPTION1, 0, buffer, &size), 1);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buffer[0], u'x') << "no terminator is written";
}

TEST_F(Items, MarkupCharactersAndChineseSurviveTheRoundTrip) {
    // The text holds both bare markup characters and a ready-made "&amp;". Saving must escape that
    // ampersand again, or reading would turn "&amp;" into "&" and the comparison would fail. The
    // negative index below goes through the same round trip.
    const std::u16string value = u"<a href=\"x\">&amp; 'q' 期货 &</a>";
    Driver driver = openFile(file("m.xml"));
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION2, -3, value.c_str(), 0), 1);
    ASSERT_EQ(driver->Close(), 1);
    driver = openFile(file("m.xml"));
    bool found = false;
    EXPECT_EQ(optionValue(*driver, SECTION_OPTION2, -3, found), value);
    EXPECT_TRUE(found);
}

TEST_F(Items, DeleteRemovesOneItemAndReportsAMissingOne) {
    Driver driver = openFile(file("d.xml"));
    // Indexes 0, 1 and 2 are written and the middle one is deleted, so a neighbour on either side
    // can be checked after the reopen.
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, i, u"v", 0), 1);
    EXPECT_EQ(driver->DeleteOptionItem(SECTION_OPTION1, 1), 1);
    // The item is already gone, so the same call now reports 0 instead of succeeding twice.
    EXPECT_EQ(driver->DeleteOptionItem(SECTION_OPTION1, 1), 0);
    EXPECT_EQ(driver->DeleteOptionItem(SECTION_OPTION2, 0), 0) << "no such section";
    ASSERT_EQ(driver->Close(), 1);

    driver = openFile(file("d.xml"));
    bool found = false;
    optionValue(*driver, SECTION_OPTION1, 0, found);
    EXPECT_TRUE(found);
    optionValue(*driver, SECTION_OPTION1, 1, found);
    EXPECT_FALSE(found);
    optionValue(*driver, SECTION_OPTION1, 2, found);
    EXPECT_TRUE(found);
}

// Removing while walking the list upwards used to skip every second item.
TEST_F(Items, ClearRemovesEveryItemOfTheSection) {
    Driver driver = openFile(file("c.xml"));
    // Five items make a skipping loop visible: removing positions 0, 1 and 2 of the shrinking list
    // would take items 0, 2 and 4 and leave 1 and 3, a count of 2 instead of 0. The second section
    // gets the same indexes to show that clearing does not spill over.
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, i, u"v", 0), 1);
        ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION2, i, u"w", 0), 1);
    }
    EXPECT_EQ(driver->ClearOptionItems(SECTION_OPTION1), 1);
    ASSERT_EQ(driver->Close(), 1);

    std::string text = fileText(file("c.xml"));
    EXPECT_EQ(countOf(text, "<Subitem1>"), 0u) << text;
    EXPECT_EQ(countOf(text, "<SubItem2>"), 5u) << "the other section stays";
    driver = openFile(file("c.xml"));
    for (int32_t i = 0; i < 5; ++i) {
        bool found = true;
        optionValue(*driver, SECTION_OPTION1, i, found);
        EXPECT_FALSE(found) << i;
    }
    // Clearing removed the items but the section itself was saved and loaded again, so this
    // succeeds. A section that never existed gives 0, as the next test shows.
    EXPECT_EQ(driver->ClearOptionItems(SECTION_OPTION1), 1) << "an empty section clears";
    EXPECT_EQ(driver->ClearOptionItems(XmlSettingsSection(4)), 0);
}

TEST_F(Items, ClearOfAMissingSectionFails) {
    // A newly created file holds only the root element, so there is no Option2 to clear.
    Driver driver = openFile(file("c2.xml"));
    EXPECT_EQ(driver->ClearOptionItems(SECTION_OPTION2), 0);
}

TEST_F(Items, AnObjectOpensAgainAfterClosingButNotTwice) {
    Driver driver = openFile(file("a.xml"));
    // The refused call must leave the open file as it was, which the successful Close after it
    // confirms.
    EXPECT_EQ(driver->Open(u16(file("b.xml")).c_str(), 0, 0), 0) << "already open";
    EXPECT_EQ(driver->Close(), 1);
    EXPECT_EQ(driver->Close(), 0) << "nothing open";
    EXPECT_EQ(driver->Open(u16(file("b.xml")).c_str(), 0, 0), 1);
    // Nothing was changed since the open, and saving still reports success.
    EXPECT_EQ(driver->SaveFile(), 1);
    // Pins the results of these two calls while a file is open. No other effect of them is
    // checked.
    EXPECT_EQ(driver->ReservedA(0, 0), 1);
    EXPECT_EQ(driver->ReservedB(), 0);
}
