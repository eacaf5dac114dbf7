// The address file and the URL file: where they are written and read, the size limits, and
// that reading never writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Quorvex/shell/desktop/AddressFile.h"
#include "Quorvex/shell/desktop/DataFilePaths.h"
#include "Quorvex/shell/desktop/UrlFile.h"
#include "tests/desktop/DesktopTestSupport.h"

namespace fs = std::filesystem;
using namespace desktop_test;

namespace {

std::string optionFile(const std::string &option1, const std::string &option2) {
    return "<?xml version=\"1.0\"?>\r\n<VQXML><Option1><Subitem1><Index>0</Index><Value>" + option1 +
           "</Value></Subitem1></Option1><Option2><SubItem2><Index>1</Index><Value>" + option2 +
           "</Value></SubItem2></Option2></VQXML>";
}

using AddressFileTest = UserFolderTest;

TEST_F(AddressFileTest, SavedAddressAndUserNameComeBack) {
    ASSERT_EQ(SaveAddressData(u"login.example.test", u"trader7"), 1);
    EXPECT_TRUE(fs::exists(dataFile("AddressData.xml")));
    // Starting from a different text shows that the load really replaces what the caller passed
    // in.
    std::u16string address = u"default";
    std::u16string user;
    ASSERT_EQ(LoadAddressData(address, user), 1);
    EXPECT_EQ(address, u"login.example.test");
    EXPECT_EQ(user, u"trader7");
}

TEST_F(AddressFileTest, SaveReplacesWholeFile) {
    // The old file already holds both texts, so anything kept from it would show up in the load
    // below.
    writeXml(dataFile("AddressData.xml"), optionFile("old", "olduser"));
    ASSERT_EQ(SaveAddressData(u"new", u"u"), 1);
    std::u16string address;
    std::u16string user;
    ASSERT_EQ(LoadAddressData(address, user), 1);
    EXPECT_EQ(address, u"new");
    EXPECT_EQ(user, u"u");
}

// The address may have up to 128 units and the user name up to 25. One unit more in either refuses
// the whole load, while two empty texts are accepted.
TEST_F(AddressFileTest, SizeLimitsOfTheTwoTexts) {
    struct Case {
        size_t addressUnits;
        size_t userUnits;
        int result;
    };
    const Case cases[] = {{128, 25, 1}, {129, 25, 0}, {128, 26, 0}, {0, 0, 1}};
    for (const Case &c : cases) {
        // Gives each case its own number in a failure message: 128 and 25 become 128025, 129 and
        // 25 become 129025.
        SCOPED_TRACE(c.addressUnits * 1000 + c.userUnits);
        writeXml(dataFile("AddressData.xml"),
                 optionFile(std::string(c.addressUnits, 'a'), std::string(c.userUnits, 'u')));
        std::u16string address = u"keep";
        std::u16string user = u"keep";
        EXPECT_EQ(LoadAddressData(address, user), c.result);
        // A refused load must leave both outputs alone, including the one whose own length was
        // within its limit.
        if (c.result == 0) {
            EXPECT_EQ(address, u"keep");
            EXPECT_EQ(user, u"keep");
        }
    }
}

TEST_F(AddressFileTest, MissingItemOrFileReadsNothingAndCreatesNothing) {
    // The parent folder does not exist either, so the load must cope with a missing folder as well
    // as a missing file.
    const fs::path path = root / "elsewhere" / "AddressData.xml";
    std::u16string address = u"keep";
    std::u16string user;
    EXPECT_EQ(desktop::LoadAddressDataFrom(path, address, user), 0);
    EXPECT_FALSE(fs::exists(path));
    // Option1 is readable here and only Option2 is missing. The address must still stay "keep", so
    // it may not be handed out before both items have been read.
    writeXml(dataFile("AddressData.xml"),
             "<VQXML><Option1><Subitem1><Index>0</Index><Value>a</Value></Subitem1></Option1></VQXML>");
    EXPECT_EQ(LoadAddressData(address, user), 0);
    EXPECT_EQ(address, u"keep");
}

TEST_F(AddressFileTest, ReadFromAnotherFolderIsStillWrittenToTheUserFolder) {
    const fs::path shipped = root / "program" / "AddressData.xml";
    fs::create_directories(shipped.parent_path());
    writeXml(shipped, optionFile("shipped.test", "someone"));
    const std::string before = readBytes(shipped);
    std::u16string address;
    std::u16string user;
    // Loading from an explicit path does not change where a save goes: SaveAddressData writes to
    // the user folder, and the shipped file keeps its bytes.
    ASSERT_EQ(desktop::LoadAddressDataFrom(shipped, address, user), 1);
    ASSERT_EQ(SaveAddressData(address, u"me"), 1);
    EXPECT_EQ(readBytes(shipped), before);
    EXPECT_TRUE(fs::exists(dataFile("AddressData.xml")));
}

using UrlFileTest = UserFolderTest;

TEST_F(UrlFileTest, AddressIsReadFromTheUserFolder) {
    writeXml(dataFile("URL.xml"), optionFile("https://help.example.test/faq", "x"));
    std::u16string address;
    ASSERT_EQ(LoadUrlSetting(address), 1);
    EXPECT_EQ(address, u"https://help.example.test/faq");
}

TEST_F(UrlFileTest, ReadOnlyFileIsReadAndNeverRewritten) {
    const fs::path path = root / "program" / "URL.xml";
    fs::create_directories(path.parent_path());
    writeXml(path, "<VQXML><Option1><Subitem1><Index>0</Index><Value>page.htm</Value></Subitem1></Option1></VQXML>");
    // Write permission is taken away so that code opening the file for writing would fail for an
    // ordinary user.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string before = readBytes(path);
    struct stat was {};
    ASSERT_EQ(::stat(path.c_str(), &was), 0);
    std::u16string address;
    ASSERT_EQ(desktop::LoadUrlSettingFrom(path, address), 1);
    EXPECT_EQ(address, u"page.htm");
    EXPECT_EQ(readBytes(path), before);
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    // Equal bytes alone would not reveal a file that was replaced by an identical copy, which
    // needs write permission on the folder only. A replacement gets another inode number, so this
    // comparison catches it.
    EXPECT_EQ(now.st_ino, was.st_ino);
}

TEST_F(UrlFileTest, LongerThan1024BytesOrMissingIsNotRead) {
    std::u16string address = u"keep";
    // The limit counts UTF-16 bytes: 513 characters take 1026 bytes and are refused, 512 take
    // exactly 1024 and are accepted.
    writeXml(dataFile("URL.xml"), optionFile(std::string(513, 'h'), ""));
    EXPECT_EQ(LoadUrlSetting(address), 0);
    writeXml(dataFile("URL.xml"), optionFile(std::string(512, 'h'), ""));
    EXPECT_EQ(LoadUrlSetting(address), 1);
    EXPECT_EQ(address.size(), 512u);
    const fs::path missing = root / "nowhere" / "URL.xml";
    EXPECT_EQ(desktop::LoadUrlSettingFrom(missing, address), 0);
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace

namespace {

TEST_F(AddressFileTest, FailedSaveKeepsTheLastAddress) {
    ASSERT_EQ(SaveAddressData(u"kept.test", u"keeper"), 1);
    const std::string before = readBytes(dataFile("AddressData.xml"));
    struct Case {
        const char *name;
        bool failClose;
        bool failOpen;
    };
    // The two cases fail at opposite ends of a save, once when the work file is opened and once
    // when it is closed.
    for (const Case c : {Case{"the save fails", true, false}, Case{"the work file does not open", false, true}}) {
        SCOPED_TRACE(c.name);
        FailingProvider provider;
        provider.failClose = c.failClose;
        provider.failOpen = c.failOpen;
        // Declared after the provider, so it is destroyed first in every round and the provider
        // outlives its use.
        ProviderScope scope(&provider);
        EXPECT_EQ(SaveAddressData(u"new.test", u"other"), 0);
        EXPECT_EQ(readBytes(dataFile("AddressData.xml")), before);
        EXPECT_FALSE(fs::exists(dataFile("AddressData.xml.work")));
    }
}

} // namespace
