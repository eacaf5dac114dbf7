// Which item an index finds: its decimal text exactly, the first usable item of the document,
// the section's own element names, and nothing for a section that does not exist.
#include "tests/tarnwick/TarnwickTestSupport.h"

#include <climits>

using namespace tarnwick_test;

class Lookup : public TarnwickFileTest {};

TEST_F(Lookup, AnIndexMatchesOnlyItsOwnDecimalText) {
    // The lookup compares text, not numbers. Index 7 becomes "7", which differs from "07", and 8
    // becomes "8", which differs from " 8" with its leading space. Only "-12" is written just as
    // the driver would write it.
    writeXml(file("i.xml"), "<VQXML><Option1>"
                            "<Subitem1><Index>07</Index><Value>padded</Value></Subitem1>"
                            "<Subitem1><Index> 8</Index><Value>spaced</Value></Subitem1>"
                            "<Subitem1><Index>-12</Index><Value>negative</Value></Subitem1>"
                            "</Option1></VQXML>");
    Driver driver = openFile(file("i.xml"));
    bool found = true;
    optionValue(*driver, SECTION_OPTION1, 7, found);
    EXPECT_FALSE(found) << "7 is not 07";
    optionValue(*driver, SECTION_OPTION1, 8, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(optionValue(*driver, SECTION_OPTION1, -12, found), u"negative");
}

TEST_F(Lookup, ExtremeIndexesRoundTrip) {
    Driver driver = openFile(file("x.xml"));
    // The smallest value has no positive counterpart in 32 bits, so a conversion to text that
    // negates first would overflow. Its text, "-2147483648", is also the longest an index can
    // have, at 11 characters.
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, INT32_MIN, u"min", 0), 1);
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, INT32_MAX, u"max", 0), 1);
    bool found = false;
    EXPECT_EQ(optionValue(*driver, SECTION_OPTION1, INT32_MIN, found), u"min");
    EXPECT_EQ(optionValue(*driver, SECTION_OPTION1, INT32_MAX, found), u"max");
}

TEST_F(Lookup, SectionsOutsideTheFourAreRefused) {
    // Declared before the driver, so it is destroyed after it and the sink stays valid for the
    // driver's whole life.
    RecordingMessageBox box;
    Driver driver = openFile(file("s4.xml"));
    driver->SetMessageBoxSink(&box);
    const XmlSettingsSection four = XmlSettingsSection(4);
    uint32_t size = 0;
    EXPECT_EQ(driver->SetOptionItem(four, 0, u"v", 0), 0);
    EXPECT_EQ(driver->SetWindowItem(four, 0, u"1", u"v"), 0);
    // A negative section is tried as well, so a check against the upper end alone would not be
    // enough.
    EXPECT_EQ(driver->SetWindowItem(XmlSettingsSection(-1), 0, u"1", u"v"), 0);
    EXPECT_EQ(driver->GetOptionItem(four, 0, nullptr, &size), 0);
    EXPECT_EQ(driver->GetWindowItem(four, 0, nullptr, &size, nullptr, &size), 0);
    EXPECT_EQ(driver->DeleteOptionItem(four, 0), 0);
    EXPECT_TRUE(box.shown.empty()) << "finding nothing is silent";
    EXPECT_EQ(driver->Close(), 1);
    // Window items and option items both carry a Value child, so the absence of that word rules
    // out either kind having been added by the refused sets.
    EXPECT_EQ(fileText(file("s4.xml")).find("Value"), std::string::npos) << "nothing was written";
}

// Main and Other hold window items, Option1 and Option2 hold option items. A set, delete or clear
// aimed at the wrong kind returns 0 even though the section number itself is valid.
TEST_F(Lookup, WindowAndOptionOperationsKeepToTheirSections) {
    Driver driver = openFile(file("p.xml"));
    EXPECT_EQ(driver->SetWindowItem(SECTION_OPTION1, 0, u"1", u"v"), 0);
    EXPECT_EQ(driver->SetOptionItem(SECTION_MAIN, 0, u"v", 0), 0);
    EXPECT_EQ(driver->DeleteOptionItem(SECTION_MAIN, 0), 0);
    EXPECT_EQ(driver->ClearOptionItems(SECTION_OTHER), 0);
    // A window read of an option section finds only what is there: nothing here.
    char16_t type[10];
    char16_t value[10];
    // The sizes are in bytes: 10 units of 2 bytes each. With ample room, the result of 0 can only
    // mean that no item was found.
    uint32_t typeSize = 20;
    uint32_t valueSize = 20;
    EXPECT_EQ(driver->GetWindowItem(SECTION_OPTION1, 0, type, &typeSize, value, &valueSize), 0);
}

TEST_F(Lookup, ItemNamesDifferInCaseBetweenTheOptionSections) {
    // The names that match are Subitem1 in Option1 and SubItem2 in Option2. Here the case of the
    // inner "i" is swapped in both, so neither item may be found.
    writeXml(file("c.xml"), "<VQXML><Option1><SubItem1><Index>0</Index><Value>wrong case</Value></SubItem1>"
                            "</Option1><Option2><Subitem2><Index>0</Index><Value>wrong case</Value></Subitem2>"
                            "</Option2></VQXML>");
    Driver driver = openFile(file("c.xml"));
    bool found = true;
    optionValue(*driver, SECTION_OPTION1, 0, found);
    EXPECT_FALSE(found);
    optionValue(*driver, SECTION_OPTION2, 0, found);
    EXPECT_FALSE(found);
}

TEST_F(Lookup, AnItemWithoutValueIsPassedOverForTheNextMatch) {
    // Both items have index 1, but the first has no Value. Reading skips it and goes on to the
    // second instead of stopping at the first index that matches.
    writeXml(file("n.xml"), "<VQXML><Option1><Subitem1><Index>1</Index></Subitem1>"
                            "<Subitem1><Index>1</Index><Value>second</Value></Subitem1></Option1></VQXML>");
    Driver driver = openFile(file("n.xml"));
    bool found = false;
    EXPECT_EQ(optionValue(*driver, SECTION_OPTION1, 1, found), u"second");
    // Which of the two items receives the new text is not checked, only that a read returns it and
    // that the saved file contains it.
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, 1, u"third", 0), 1);
    EXPECT_EQ(optionValue(*driver, SECTION_OPTION1, 1, found), u"third");
    ASSERT_EQ(driver->Close(), 1);
    EXPECT_NE(fileText(file("n.xml")).find("<Value>third</Value>"), std::string::npos);
}

TEST_F(Lookup, ItemsNeedTheirSectionAndAreFoundAnywhereInTheDocument) {
    // The item sits directly under the root, with no Option1 element anywhere in the document.
    writeXml(file("a.xml"), "<VQXML><Subitem1><Index>0</Index><Value>loose</Value></Subitem1></VQXML>");
    Driver driver = openFile(file("a.xml"));
    bool found = true;
    optionValue(*driver, SECTION_OPTION1, 0, found);
    EXPECT_FALSE(found) << "no Option1 section";
    EXPECT_EQ(driver->DeleteOptionItem(SECTION_OPTION1, 0), 0);
    // Besides adding item 5, this creates the Option1 section. That alone changes the answer for
    // index 0 on the next line.
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, 5, u"in section", 0), 1);
    EXPECT_EQ(optionValue(*driver, SECTION_OPTION1, 0, found), u"loose") << "the section exists now";
    // Reading and deleting search differently: once the section exists, a read accepts a matching
    // item anywhere in the document, while a delete takes only items inside the section.
    EXPECT_EQ(driver->DeleteOptionItem(SECTION_OPTION1, 0), 0) << "it is not in the section";
    EXPECT_EQ(driver->DeleteOptionItem(SECTION_OPTION1, 5), 1);
}

TEST_F(Lookup, AnItemWhoseChildrenAreTextIsRewrittenInPlace) {
    // The second child of this item is a bare text node where a Type element would normally stand,
    // so a rewrite that assumes every child is an element would go wrong here.
    writeXml(file("t.xml"), "<VQXML><Main><Window><Index>0</Index>loose type<Value>v</Value></Window></Main></VQXML>");
    RecordingMessageBox box;
    Driver driver = openFile(file("t.xml"));
    driver->SetMessageBoxSink(&box);
    EXPECT_EQ(driver->SetWindowItem(SECTION_MAIN, 0, u"21", u"w"), 1);
    EXPECT_TRUE(box.shown.empty());
    char16_t type[8] = {};
    char16_t value[8] = {};
    uint32_t typeSize = sizeof type;
    uint32_t valueSize = sizeof value;
    EXPECT_EQ(driver->GetWindowItem(SECTION_MAIN, 0, type, &typeSize, value, &valueSize), 1);
    // The sizes now hold the texts' bytes, so "21" gives 4 / 2 = 2 units. The length has to come
    // from there because no terminator is promised.
    EXPECT_EQ(std::u16string(type, typeSize / 2), u"21");
    EXPECT_EQ(std::u16string(value, valueSize / 2), u"w");
}
