// A settings file that does not exist yet is created with a fixed set of bytes, and saving
// writes UTF-16LE XML that the library and any XML reader load again.
#include "tests/tarnwick/TarnwickTestSupport.h"

#include <pugixml.hpp>

using namespace tarnwick_test;

namespace {

// Byte order mark, <?xml version="1.0"?> CR LF <VQXML> CR LF </VQXML>, all UTF-16LE.
const char *const kNewFileHex =
    "FF FE 3C 00 3F 00 78 00 6D 00 6C 00 20 00 76 00 65 00 72 00 73 00 69 00 6F 00 6E 00 3D 00 22 00 "
    "31 00 2E 00 30 00 22 00 3F 00 3E 00 0D 00 0A 00 3C 00 56 00 51 00 58 00 4D 00 4C 00 3E 00 0D 00 "
    "0A 00 3C 00 2F 00 56 00 51 00 58 00 4D 00 4C 00 3E 00";

} // namespace

class NewFile : public TarnwickFileTest {};

TEST_F(NewFile, OpeningAMissingFileCreatesTheExactSkeleton) {
    Driver driver = openFile(file("new.xml"));
    // Read before Close, so it is Open itself that has to write the skeleton.
    EXPECT_EQ(hex(readBytes(file("new.xml"))), kNewFileHex);

    uint32_t size = 0;
    EXPECT_EQ(driver->GetWindowItem(SECTION_MAIN, 0, nullptr, &size, nullptr, &size), 0) << "an empty root";
    EXPECT_EQ(driver->Close(), 1);
    EXPECT_EQ(hex(readBytes(file("new.xml"))), kNewFileHex) << "closing without a change writes nothing";
}

TEST_F(NewFile, AWindowItemIsSavedAsRootSectionAndItemWithThreeChildren) {
    Driver driver = openFile(file("w.xml"));
    ASSERT_EQ(driver->SetWindowItem(SECTION_MAIN, 0, u"21", u"abc"), 1);
    ASSERT_EQ(driver->Close(), 1);

    // The raw bytes are read first because the byte order mark has to be checked before any
    // decoding removes it.
    std::string bytes = readBytes(file("w.xml"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(hex(bytes.substr(0, 2)), "FF FE");
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(fileText(file("w.xml")).rfind("<?xml version=\"1.0\"?>", 0), 0u);

    pugi::xml_document saved;
    // pugixml gets the undecoded bytes and works out the encoding itself, which shows that a
    // reader other than the library can load the file.
    ASSERT_TRUE(saved.load_buffer(bytes.data(), bytes.size()));
    pugi::xml_node root = saved.document_element();
    EXPECT_STREQ(root.name(), "VQXML");
    pugi::xml_node item = root.child("Main").child("Window");
    ASSERT_TRUE(item);
    // With the default options pugixml drops text nodes of pure white space, so line breaks in the
    // saved file do not count as siblings here or below.
    EXPECT_FALSE(item.next_sibling());
    pugi::xml_node index = item.first_child();
    EXPECT_STREQ(index.name(), "Index");
    EXPECT_STREQ(index.child_value(), "0");
    // Calls on a missing pugixml node return empty nodes and names, so a child that is absent
    // fails its comparison instead of crashing the test.
    EXPECT_STREQ(index.next_sibling().name(), "Type");
    EXPECT_STREQ(index.next_sibling().child_value(), "21");
    EXPECT_STREQ(index.next_sibling().next_sibling().name(), "Value");
    EXPECT_STREQ(index.next_sibling().next_sibling().child_value(), "abc");
    EXPECT_FALSE(index.next_sibling().next_sibling().next_sibling());
}

TEST_F(NewFile, OptionSectionsUseTheirOwnItemNamesWithoutType) {
    Driver driver = openFile(file("o.xml"));
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, 0, u"host", 0), 1);
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION2, 1, u"user", 0), 1);
    ASSERT_EQ(driver->SetWindowItem(SECTION_OTHER, 2, u"5", u"v"), 1);
    ASSERT_EQ(driver->Close(), 1);

    std::string text = fileText(file("o.xml"));
    pugi::xml_document saved;
    // The text is already converted to UTF-8 and its declaration names no encoding, so it can be
    // parsed as a plain string.
    ASSERT_TRUE(saved.load_string(text.c_str()));
    pugi::xml_node root = saved.document_element();
    EXPECT_STREQ(root.child("Option1").child("Subitem1").child_value("Value"), "host");
    EXPECT_FALSE(root.child("Option1").child("Subitem1").child("Type"));
    EXPECT_STREQ(root.child("Option2").child("SubItem2").child_value("Value"), "user");
    // Other stores window items, so its element, named Option, has a Type, unlike the items of the
    // two option sections.
    EXPECT_STREQ(root.child("Other").child("Option").child_value("Type"), "5");
}

TEST_F(NewFile, AFileOfAnotherEncodingIsReadAndSavedAsUtf16) {
    // The value is two Chinese characters of three UTF-8 bytes each, and the file has no byte
    // order mark, only the encoding in its declaration.
    writeBytes(file("u8.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VQXML><Option1><Subitem1><Index>0</Index>"
                               "<Value>\xE6\x9C\x9F\xE8\xB4\xA7</Value></Subitem1></Option1></VQXML>");
    Driver driver = openFile(file("u8.xml"));
    bool found = false;
    EXPECT_EQ(optionValue(*driver, SECTION_OPTION1, 0, found), u"期货");
    EXPECT_TRUE(found);
    // The added item is needed because closing without a change writes nothing, which would leave
    // the file in UTF-8.
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, 1, u"x", 0), 1);
    ASSERT_EQ(driver->Close(), 1);
    // fileText decodes only files that begin with the UTF-16LE mark, so finding the element also
    // proves the new encoding.
    EXPECT_NE(fileText(file("u8.xml")).find("<Value>期货</Value>"), std::string::npos);
}
