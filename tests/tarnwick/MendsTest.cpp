// What the library does when things go wrong: errors shown through the message box sink,
// saves that never damage the existing file, files that may only be read, paths that do not
// fit, files that are not settings files, and the self-test's private folder.
#include "tests/tarnwick/TarnwickTestSupport.h"

#include "platform/core/SystemError.h"
#include "platform/core/Utf16.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnwick_test;
namespace fs = std::filesystem;

namespace {

// The order of a directory walk is unspecified, so the names are sorted to make the result
// comparable. Names starting with a dot are listed too, so a hidden leftover file would show up.
std::vector<std::string> folderEntries(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file with one option item, as a previous run left it.
void writeExisting(const fs::path &path) {
    writeXml(path, "<?xml version=\"1.0\"?>\r\n<VQXML><Option1><Subitem1><Index>0</Index><Value>kept</Value>"
                   "</Subitem1></Option1></VQXML>");
}

} // namespace

class Mends : public TarnwickFileTest {};

TEST_F(Mends, GetsAndSetsWithoutAnOpenFileShowTheSystemTextWithAnEmptyCaption) {
    RecordingMessageBox box;
    // makeDriver is used instead of openFile so that no file is open for any of the calls below.
    Driver driver = makeDriver();
    driver->SetMessageBoxSink(&box);
    uint32_t size = 0;
    EXPECT_EQ(driver->GetOptionItem(SECTION_OPTION1, 0, nullptr, &size), 0);
    EXPECT_EQ(driver->GetWindowItem(SECTION_MAIN, 0, nullptr, &size, nullptr, &size), 0);
    EXPECT_EQ(driver->GetAttributeValue(u"VQXML", nullptr, &size, u"a"), 0);
    EXPECT_EQ(driver->SetOptionItem(SECTION_OPTION1, 0, u"v", 0), 0);
    EXPECT_EQ(driver->SetWindowItem(SECTION_MAIN, 0, u"1", u"v"), 0);
    // One message for each of the three gets and two sets above.
    ASSERT_EQ(box.shown.size(), 5u);
    for (const auto &shown : box.shown) {
        // The expected text comes from the same function for EBADF, so the test does not depend on
        // how the system words the error.
        EXPECT_EQ(shown.text, platform::fromUtf8(platform::systemErrorText(EBADF)));
        EXPECT_TRUE(shown.caption.empty());
    }
    // The other operations report by their result alone.
    EXPECT_EQ(driver->DeleteOptionItem(SECTION_OPTION1, 0), 0);
    EXPECT_EQ(driver->ClearOptionItems(SECTION_OPTION1), 0);
    EXPECT_EQ(driver->SaveFile(), 0);
    EXPECT_EQ(driver->Close(), 0);
    // Still five, so the four calls just made added no message.
    EXPECT_EQ(box.shown.size(), 5u);

    Driver silent = makeDriver();
    EXPECT_EQ(silent->GetOptionItem(SECTION_OPTION1, 0, nullptr, &size), 0) << "no sink: traced only";
}

TEST_F(Mends, ASaveReplacesTheFileByRenameAndKeepsItsPermissions) {
    fs::path path = file("p.xml");
    writeExisting(path);
    ::chmod(path.c_str(), 0640);
    // Taken after the mode was changed, so both the inode and the mode are those of the file the
    // driver is about to replace.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    Driver driver = openFile(path);
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, 1, u"added", 0), 1);
    EXPECT_EQ(driver->Close(), 1);

    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // Writing into the existing file would keep its inode number. A new file made while the old
    // one still exists must have a different number.
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's name";
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"p.xml"}) << "no temporary file is left";
    EXPECT_NE(fileText(path).find("added"), std::string::npos);
}

TEST_F(Mends, ASaveThroughALinkKeepsTheLink) {
    fs::create_directory(file("real"));
    writeExisting(file("real") / "target.xml");
    // The link's relative target is resolved from the folder holding the link. A rename onto
    // link.xml itself would replace the link with a plain file, so the save has to go to the
    // target.
    fs::create_symlink(fs::path("real") / "target.xml", file("link.xml"));

    Driver driver = openFile(file("link.xml"));
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, 1, u"through", 0), 1);
    EXPECT_EQ(driver->Close(), 1);
    EXPECT_TRUE(fs::is_symlink(file("link.xml")));
    EXPECT_NE(fileText(file("real") / "target.xml").find("through"), std::string::npos);
}

TEST_F(Mends, CloseReportsAFailedSaveAndTheOldFileStaysByteIdentical) {
    fs::path path = file("kept.xml");
    writeExisting(path);
    ::chmod(path.c_str(), 0666);
    ::chmod(folder.c_str(), 0555); // no new file can be made beside it
    // The file itself is writable but its folder is not, so a save that needs a new file beside
    // the old one must fail, and it must not fall back to writing in place.
    const std::string old = readBytes(path);

    // Root ignores these permission bits, so the steps run in a child without root rights. Test
    // assertions made in a child would not reach this process, so each step returns its own number
    // and 0 means that all passed.
    int failedStep = runUnprivileged([&] {
        Driver driver = makeDriver();
        if (driver->Open(u16(path).c_str(), 0, 0) != 1)
            return 1;
        if (driver->SetOptionItem(SECTION_OPTION1, 0, u"changed", 0) != 1)
            return 2;
        if (driver->SaveFile() != 0)
            return 3;
        // The failed save leaves the change pending, so Close tries again and has to report the
        // failure as well.
        if (driver->Close() != 0)
            return 4;
        return 0;
    });
    EXPECT_EQ(failedStep, 0);
    EXPECT_EQ(readBytes(path), old);
}

TEST_F(Mends, AWriteThatFailsHalfwayLeavesNeitherDamageNorATemporaryFile) {
    fs::path path = file("big.xml");
    writeExisting(path);
    const std::string old = readBytes(path);

    // The ignored signal and the size limit would stay in force for the whole process, so they are
    // set in a child that ends with this check.
    int failedStep = runInChild([&] {
        // Going over the file size limit raises this signal, which by default ends the process.
        // When it is ignored, the write returns an error that the driver can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        Driver driver = makeDriver();
        if (driver->Open(u16(path).c_str(), 0, 0) != 1)
            return 1;
        // 20000 units take 40000 bytes in UTF-16, well over the limit of 8192, so the save begins
        // normally and breaks off partway.
        std::u16string large(20000, u'x');
        if (driver->SetOptionItem(SECTION_OPTION1, 1, large.c_str(), 0) != 1)
            return 2;
        struct rlimit limit = {8192, 8192};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        return driver->Close() == 0 ? 0 : 4;
    });
    EXPECT_EQ(failedStep, 0);
    EXPECT_EQ(readBytes(path), old);
    // Only the original name may remain, so the partly written file has to be removed on the
    // failure path.
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"big.xml"});
}

TEST_F(Mends, AFileThatMayNotBeWrittenIsOpenedForReadingAndNeverRewritten) {
    fs::path path = file("URL.xml");
    writeExisting(path);
    ::chmod(path.c_str(), 0444);
    const std::string old = readBytes(path);

    // Root could write to a file of mode 0444, so the read-only case appears only in a child
    // without root rights.
    int failedStep = runUnprivileged([&] {
        Driver driver = makeDriver();
        if (driver->Open(u16(path).c_str(), 0, 0) != 1)
            return 1;
        bool found = false;
        if (optionValue(*driver, SECTION_OPTION1, 0, found) != u"kept" || !found)
            return 2;
        if (driver->Close() != 1)
            return 3; // nothing changed, nothing to save
        // The same object is opened a second time, now to follow a change that cannot be saved.
        if (driver->Open(u16(path).c_str(), 0, 0) != 1)
            return 4;
        if (driver->SetOptionItem(SECTION_OPTION1, 0, u"changed", 0) != 1)
            return 5; // changes stay in memory
        if (driver->SaveFile() != 0)
            return 6;
        if (driver->Close() != 0)
            return 7; // and cannot be saved
        return 0;
    });
    EXPECT_EQ(failedStep, 0);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"URL.xml"});
}

TEST_F(Mends, APathLongerThanTheFieldIsRefusedNotCut) {
    // Appending an empty name adds the separator, so this counts every unit in front of the file
    // name.
    const size_t prefix = u16(folder / "").size();
    // This also protects the subtraction below from wrapping: the prefix is at most 248 units, so
    // at least 260 - 248 - 4 = 8 letters remain.
    ASSERT_LT(prefix + 10, 259u) << "the temporary folder's path is too long for this test";
    // 260 units without the terminator: one more than the field holds.
    std::string longName(260 - prefix - 4, 'a');
    // With a prefix of 40 units, for example, the name gets 216 letters, and 40 + 216 + 4 for
    // ".xml" makes 260.
    fs::path tooLong = folder / (longName + ".xml");
    ASSERT_EQ(u16(tooLong).size(), 260u);
    Driver driver = makeDriver();
    EXPECT_EQ(driver->Open(u16(tooLong).c_str(), 0, 0), 0);
    EXPECT_TRUE(fs::is_empty(folder)) << "neither the long name nor the cut one was created";

    // One letter less gives 259 units, the longest path accepted. The same driver is used, so a
    // refused Open must not keep a later one from working.
    fs::path longest = folder / (longName.substr(1) + ".xml");
    ASSERT_EQ(u16(longest).size(), 259u);
    EXPECT_EQ(driver->Open(u16(longest).c_str(), 0, 0), 1);
    EXPECT_EQ(driver->Close(), 1);
    EXPECT_TRUE(fs::exists(longest));

    // A high surrogate followed by "." is half a pair and has no valid UTF-8 form, so no file name
    // can stand for it exactly.
    std::u16string unpaired = u16(folder / "x") + u'\xD800' + u".xml";
    EXPECT_EQ(driver->Open(unpaired.c_str(), 0, 0), 0) << "not replaced by another character";
    EXPECT_EQ(driver->Open(u"", 0, 0), 0);
    EXPECT_EQ(driver->Open(nullptr, 0, 0), 0);
}

TEST_F(Mends, WhatIsNotASettingsFileIsRefusedAndLeftAlone) {
    struct Row {
        const char *name;
        std::string bytes;
    };
    // The last row is split into two literals because the digit 1 would otherwise be read as part
    // of the hexadecimal escape before it.
    const Row rows[] = {
        {"unclosed.xml", "<VQXML><Main>"},
        {"empty.xml", ""},
        {"text.xml", "just words"},
        {"bom-only.xml", "\xFF\xFE"},
        {"bad-utf8.xml", "<VQXML><\xA5\xA5"
                         "1Window/></VQXML>"},
    };
    for (const Row &row : rows) {
        writeBytes(file(row.name), row.bytes);
        Driver driver = makeDriver();
        EXPECT_EQ(driver->Open(u16(file(row.name)).c_str(), 0, 0), 0) << row.name;
        // A refused file must keep its bytes. The empty one in particular must not be filled with
        // the skeleton that a missing file receives.
        EXPECT_EQ(readBytes(file(row.name)), row.bytes) << row.name;
    }
    Driver driver = makeDriver();
    fs::create_directory(file("folder.xml"));
    EXPECT_EQ(driver->Open(u16(file("folder.xml")).c_str(), 0, 0), 0);
    // Opening a pipe for reading normally blocks until a writer appears, and here none ever does,
    // so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(file("pipe.xml").c_str(), 0600), 0);
    EXPECT_EQ(driver->Open(u16(file("pipe.xml")).c_str(), 0, 0), 0) << "and does not wait for a writer";
    // The parent folder does not exist, and Open is expected to fail rather than create it.
    EXPECT_EQ(driver->Open(u16(file("missing") / "x.xml").c_str(), 0, 0), 0);
}

TEST_F(Mends, TheSelfTestWorksInAPrivateFolderAndCleansUp) {
    fs::path temporary = file("tmp");
    fs::create_directory(temporary);
    const char *previous = std::getenv("TMPDIR");
    // Copied because the setenv below may invalidate the pointer returned by getenv.
    std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", temporary.c_str(), 1);
    // The global qualifier is needed: inside a fixture, plain Test would name the testing::Test
    // base class.
    int result = ::Test();
    // The variable is restored before the results are checked. Later tests take their temporary
    // folder from it, and this one is deleted at the end of the test. A variable that was unset is
    // removed again, since an empty value is not the same as none.
    if (previous)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(fs::is_empty(temporary));
    // On a POSIX system this is an ordinary file name in the current directory, backslash
    // included, so the check looks for a stray file there.
    EXPECT_FALSE(fs::exists("c:\\5.xml"));
}

TEST(Exports, ReleaseRefusesNull) {
    EXPECT_EQ(ReleaseTarnwickInterface(nullptr), 0);
}
