// The administrator message dialog's rules without widgets: the counter and the short-message
// limits, the predefined list, the sender line, the addressee's widths, and message files byte by
// byte (what is written, what a file of any shape reads as, and files that cannot be read or
// written).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Quorvex/windows/admin/AdminMessageRules.h"
#include "Quorvex/windows/admin/MessageFile.h"

namespace {

namespace fs = std::filesystem;

std::u16string repeated(size_t count, char16_t unit) {
    return std::u16string(count, unit);
}

// `latin` plain characters with one Chinese character in front when `chinese` is set.
std::u16string messageOf(size_t length, bool chinese) {
    // The length is the total: the Chinese character replaces the first plain one instead of being
    // added, so messageOf(70, true) is one wide unit and 69 plain ones.
    std::u16string text = repeated(length, u'a');
    // An empty text has no first unit to overwrite, so a length of 0 stays empty whatever
    // `chinese` says.
    if (chinese && length > 0)
        text[0] = u'中';
    return text;
}

// The cases sit on both sides of each limit. A single wide character lowers the limit for the
// whole text from 160 to 70, so 71 units fit when all are plain and fail when one is wide. An
// empty text shows a bare "0" with no limit after it, and counts as fitting.
TEST(AdminMessageRules, CounterAndShortMessageLimits) {
    const struct {
        size_t length;
        bool chinese;
        const char16_t *counter;
        bool fits;
    } cases[] = {
        {0, false, u"0", true},          {1, false, u"1/160", true},   {1, true, u"1/70", true},
        {70, true, u"70/70", true},      {71, true, u"71/70", false},  {160, false, u"160/160", true},
        {161, false, u"161/160", false}, {71, false, u"71/160", true}, {100, true, u"100/70", false},
    };
    for (const auto &c : cases) {
        const std::u16string text = messageOf(c.length, c.chinese);
        const int wide = WideCharCount(text);
        // The count has to be exactly one here, since it selects the limit that the next two
        // checks depend on.
        EXPECT_EQ(wide, c.chinese && c.length > 0 ? 1 : 0);
        EXPECT_EQ(MessageCounterText(text.size(), wide), c.counter) << c.length;
        EXPECT_EQ(ShortMessageFits(text.size(), wide), c.fits) << c.length << " " << c.chinese;
    }
    // Code 256 is the first wide one; 255 is not.
    EXPECT_EQ(WideCharCount(u"\u00ff\u0100\u4e2d"), 2);
}

TEST(AdminMessageRules, PredefinedListAddsInFrontAndDeletesValidIndexesOnly) {
    std::vector<std::u16string> list = {u"old"};
    AddPredefinedMessage(list, u"same");
    AddPredefinedMessage(list, u"same");
    AddPredefinedMessage(list, u"newest");
    EXPECT_EQ(list, (std::vector<std::u16string>{u"newest", u"same", u"same", u"old"}));
    // -1 is what a combo box reports when no entry is selected, and 4 is the first index past the
    // four entries. Both must return false and leave the list alone, which the final comparison
    // confirms.
    EXPECT_FALSE(DeletePredefinedMessage(list, -1));
    EXPECT_FALSE(DeletePredefinedMessage(list, 4));
    // Deletion goes by position, not by text: index 1 removes one "same" and its duplicate stays.
    EXPECT_TRUE(DeletePredefinedMessage(list, 1));
    EXPECT_EQ(list, (std::vector<std::u16string>{u"newest", u"same", u"old"}));
}

TEST(AdminMessageRules, SenderLineExtensionAndAddresseeWidths) {
    EXPECT_EQ(SenderPrefixedText(u"ADMIN", u"margin call"), u"ADMIN:margin call");
    EXPECT_EQ(SenderPrefixedText(u"ADMIN", u""), u"ADMIN:");
    // The extension is added only when the last path component has none, so the dot in the folder
    // name "a.b" does not count and an existing ".txt" is kept. An empty path stays empty and does
    // not become a file named ".qx".
    const std::pair<const char *, const char *> names[] = {{"/tmp/note", "/tmp/note.qx"},
                                                           {"/tmp/note.qx", "/tmp/note.qx"},
                                                           {"/tmp/note.txt", "/tmp/note.txt"},
                                                           {"/tmp/a.b/note", "/tmp/a.b/note.qx"},
                                                           {"", ""}};
    for (const auto &[chosen, saved] : names)
        EXPECT_EQ(WithMessageFileExtension(chosen), fs::path(saved)) << chosen;
    // A 30-unit id is kept whole: cut to 19 units it would name another user.
    const std::u16string longId = u"C12345678901234567890123456789";
    const AdminAddressee kept = MakeAdminAddressee(longId, u"EAST", u"13800001001");
    EXPECT_EQ(kept.userId, longId);
    EXPECT_EQ(kept.group, u"EAST");
    EXPECT_EQ(kept.mobile, u"13800001001");
    // Overlong fields are shortened, not refused: 60 units become 49 for the user id and the
    // group, and 30 become 23 for the mobile number.
    const AdminAddressee cut = MakeAdminAddressee(repeated(60, u'u'), repeated(60, u'g'), repeated(30, u'9'));
    EXPECT_EQ(cut.userId.size(), 49u);
    EXPECT_EQ(cut.group.size(), 49u);
    EXPECT_EQ(cut.mobile.size(), 23u);
}

// For an empty vector data() may be null, so the "empty" case also covers a null pointer with size
// 0.
std::u16string readBytes(const std::vector<uint8_t> &bytes) {
    return ReadMessageFileText(bytes.data(), bytes.size());
}

// Little-endian units as bytes.
std::vector<uint8_t> unitsLE(const std::u16string &units) {
    std::vector<uint8_t> bytes;
    for (char16_t u : units) {
        // Low byte first by arithmetic, so the result does not depend on the host's byte order:
        // u'A' gives 41 00.
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    return bytes;
}

TEST(MessageFile, GoldenBytes) {
    const std::string bytes = MessageFileBytes(u"Hi 你\r\n");
    // Six units and a zero terminator make 14 bytes. 你 is U+4F60, stored as 60 4F, and the line
    // end stays 0D 00 0A 00 without translation.
    const std::vector<uint8_t> golden = {0x48, 0x00, 0x69, 0x00, 0x20, 0x00, 0x60,
                                         0x4F, 0x0D, 0x00, 0x0A, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), golden);
    EXPECT_EQ(MessageFileBytes(u""), std::string(2, '\0'));
    EXPECT_EQ(ReadMessageFileText(golden.data(), golden.size()), u"Hi 你\r\n");
}

TEST(MessageFile, ReadingIsBoundedWhateverTheFileHolds) {
    const std::u16string thousand = repeated(kMessageFileMaxUnits, u'x');
    // Texts with a zero inside are built with an explicit length, because the pointer constructor
    // would stop at the zero and the units after it would never reach the reader. In the odd-byte
    // case 41 00 forms "A" and the lone 42 is half a unit.
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        std::u16string text;
    } cases[] = {
        {"empty", {}, u""},
        {"one byte", {0x41}, u""},
        {"odd last byte dropped", {0x41, 0x00, 0x42}, u"A"},
        {"no terminator", unitsLE(u"AB"), u"AB"},
        {"ends at the first zero unit", unitsLE(std::u16string(u"AB\0CD", 5)), u"AB"},
        {"byte-order mark dropped", unitsLE(u"\uFEFFAB"), u"AB"},
        {"a later mark stays", unitsLE(u"A\uFEFF"), u"A\uFEFF"},
        {"a zero after the mark", unitsLE(std::u16string(u"\uFEFF\0A", 3)), u""},
        {"over 1,000 units: the first 1,000", unitsLE(thousand + u"yyy"), thousand},
        {"a zero beyond 2,000 bytes is never reached", unitsLE(thousand + std::u16string(1, u'\0')), thousand},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readBytes(c.bytes), c.text) << c.name;
}

class MessageFiles : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("qx-message-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would make mkfifo fail and upset
        // the entry count in the failed-save test.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string contents(const fs::path &file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path folder_;
};

TEST_F(MessageFiles, SaveThenLoadAndFilesThatCannotBeRead) {
    // Starts at a value that success does not give, so the 0 checked below must have been written
    // by the save.
    int error = -1;
    ASSERT_TRUE(SaveMessageFile(folder_ / "note.qx", u"明天休市\r\nclosed", error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(contents(folder_ / "note.qx"), MessageFileBytes(u"明天休市\r\nclosed"));
    std::u16string text = u"before";
    ASSERT_TRUE(LoadMessageFile(folder_ / "note.qx", text));
    EXPECT_EQ(text, u"明天休市\r\nclosed");
    // A file longer than 2,000 bytes shows its first 1,000 units.
    std::ofstream(folder_ / "long.qx", std::ios::binary) << std::string(5000, 'a');
    ASSERT_TRUE(LoadMessageFile(folder_ / "long.qx", text));
    // Each pair of 'a' bytes (61 61) reads as the one unit U+6161; 5,000 bytes hold 2,500 units,
    // of which 1,000 are kept.
    EXPECT_EQ(text, repeated(kMessageFileMaxUnits, u'\u6161'));
    // Nothing changes for a missing file, a folder or a pipe.
    ASSERT_EQ(::mkfifo((folder_ / "pipe.qx").c_str(), 0600), 0);
    // Refilled after the long load so that a failed load which cleared or partly filled the text
    // would show.
    text = u"kept";
    // "." resolves to the test folder itself. The pipe has no writer, so a load that opened it in
    // the ordinary blocking way would hang here instead of returning false.
    for (const char *name : {"missing.qx", ".", "pipe.qx"}) {
        EXPECT_FALSE(LoadMessageFile(folder_ / name, text)) << name;
        EXPECT_EQ(text, u"kept") << name;
    }
}

TEST_F(MessageFiles, AFailedSaveGivesTheReasonAndLeavesWhatWasThere) {
    std::ofstream(folder_ / "plain.txt") << "x";
    fs::create_directories(folder_ / "taken.qx");
    // Three different obstacles, each with its own errno: the parent folder is missing, the parent
    // is a regular file, and the target name is already a folder.
    const std::pair<fs::path, int> cases[] = {
        {folder_ / "no-such-folder" / "note.qx", ENOENT},
        {folder_ / "plain.txt" / "note.qx", ENOTDIR},
        {folder_ / "taken.qx", EISDIR},
    };
    for (const auto &[file, expected] : cases) {
        int error = 0;
        EXPECT_FALSE(SaveMessageFile(file, u"x", error)) << file;
        EXPECT_EQ(error, expected) << file;
    }
    EXPECT_TRUE(fs::is_directory(folder_ / "taken.qx"));
    EXPECT_EQ(contents(folder_ / "plain.txt"), "x");
    // No temporary file is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(folder_))
        ++entries;
    // Only "plain.txt" and "taken.qx" may remain; the iterator does not descend into folders, so
    // this covers leftovers directly in the test folder.
    EXPECT_EQ(entries, 2u);
}

} // namespace
