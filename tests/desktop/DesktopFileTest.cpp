// The desktop file: what a save writes, what a load hands on, where a load stops, and that a
// failed save leaves the old file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvex/shell/core/Base64.h"
#include "Quorvex/shell/desktop/DataFilePaths.h"
#include "Quorvex/shell/desktop/DesktopFile.h"
#include "Quorvex/shell/desktop/SettingsFileAccess.h"
#include "Quorvex/shell/desktop/SettingsItems.h"
#include "Quorvex/shell/core/WindowType.h"
#include "tests/desktop/DesktopTestSupport.h"

namespace fs = std::filesystem;
using namespace desktop_test;

namespace {

std::vector<uint8_t> bytes(std::initializer_list<uint8_t> list) {
    return std::vector<uint8_t>(list);
}

// A window-state blob with one 4-byte entry carrying `marker`.
std::vector<uint8_t> stateBlob(uint8_t marker) {
    // Two little-endian 32-bit numbers, 2 and the length 4, come before the four payload bytes.
    // The 12 bytes make 16 Base64 characters without padding: marker 1 gives AgAAAAQAAAABAAAA, and
    // marker 3 changes only the one B to D.
    return bytes({2, 0, 0, 0, 4, 0, 0, 0, marker, 0, 0, 0});
}

// One restore call as the recorder saw it, with its own copy of the bytes so that it can be
// compared after the load has ended.
struct Restored {
    uint32_t type;
    std::vector<uint8_t> blob;
};

// Stands in for the application during a load. Settings and windows go into one common list, so a
// test can check the order between them as well as their contents.
class RecordingRestorer : public IDesktopRestorer {
public:
    void RestoreGlobalSettings(const uint8_t *blob, size_t size) override {
        // The settings call carries no type, so the recorder fills in the one that the file uses
        // for this item.
        restored.push_back({WT_GLOBALSETTINGS, std::vector<uint8_t>(blob, blob + size)});
    }
    bool HasAccountControl() const override { return accountControl; }
    void RestoreWindow(uint32_t type, const CTagValueStore &state) override {
        const uint8_t *blob = state.ReadBlob();
        restored.push_back({type, std::vector<uint8_t>(blob, blob + state.ReadSize())});
    }
    std::vector<uint32_t> types() const {
        std::vector<uint32_t> out;
        for (const Restored &r : restored)
            out.push_back(r.type);
        return out;
    }
    // Tests set this to false to play a user without account control before they start the load.
    bool accountControl = true;
    std::vector<Restored> restored;
};

struct Item {
    std::u16string type;
    std::u16string value;
};

// Reads the saved items back through the settings file access rather than through ReadDesktopFile,
// so the save tests do not depend on the load being right.
std::vector<Item> itemsOf(const fs::path &path) {
    std::vector<Item> items;
    desktop::SettingsFileAccess file;
    EXPECT_TRUE(file.OpenExisting(path));
    // There is no count to ask for: the loop ends at the first index that cannot be read. Items
    // behind a gap are therefore not returned, and a size check on the result also proves that the
    // indexes are consecutive.
    for (int32_t i = 0;; ++i) {
        Item item;
        if (!desktop::ReadWindowItem(file.Driver(), SECTION_MAIN, i, 1024, 1 << 20, item.type, item.value))
            break;
        items.push_back(item);
    }
    return items;
}

// One "Window" item of a hand-written desktop file.
std::string windowXml(int index, const std::string &type, const std::string &value) {
    // The value is inserted as it stands, so tests can pass text that is not Base64, but not
    // markup characters.
    return "<Window><Index>" + std::to_string(index) + "</Index><Type>" + type + "</Type><Value>" + value +
           "</Value></Window>";
}

std::string desktopXml(const std::string &windows) {
    return "<?xml version=\"1.0\"?>\r\n<VQXML><Main>" + windows + "</Main></VQXML>";
}

// Gives each test a target and a work path in its own user folder. A save builds the new file at
// the work path, which must be gone afterwards whether the save succeeded or failed.
class DesktopFileTest : public UserFolderTest {
protected:
    fs::path target() const { return dataFile("wndData.xml"); }
    fs::path work() const { return dataFile("tempData.xml"); }
    int save(const std::vector<DesktopWindowState> &windows) {
        return WriteDesktopFile(target(), work(), settings, windows);
    }
    void SetUp() override {
        UserFolderTest::SetUp();
        GetUserDataFilePath("wndData.xml"); // makes the folder
    }

    // Same layout as stateBlob: the number 1000 (0xE8 + 3 * 256), the length 1 and one payload
    // byte. The 9 bytes encode to 6AMAAAEAAABa, the text the tests below use for the settings
    // item.
    std::vector<uint8_t> settings = bytes({0xE8, 3, 0, 0, 1, 0, 0, 0, 0x5A});
};

TEST_F(DesktopFileTest, SavesSettingsThenEveryKeptWindowInTableOrder) {
    // A clock (16) and an HTML window (19) between saving windows are left out.
    const std::vector<DesktopWindowState> windows = {
        {WT_MARKETPRICE, stateBlob(1)}, {WT_CLOCK, stateBlob(2)},       {WT_ORDER, stateBlob(3)},
        {WT_HTML, stateBlob(4)},        {WT_MARGINCHECK, stateBlob(5)},
    };
    ASSERT_EQ(save(windows), 1);
    const std::vector<Item> items = itemsOf(target());
    // One settings item and the three windows that are kept, out of five passed in.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].type, u"21");
    EXPECT_EQ(items[0].value, u"6AMAAAEAAABa");
    EXPECT_EQ(items[1].type, u"0");
    EXPECT_EQ(items[1].value, u"AgAAAAQAAAABAAAA");
    EXPECT_EQ(items[2].type, u"4");
    EXPECT_EQ(items[2].value, u"AgAAAAQAAAADAAAA");
    EXPECT_EQ(items[3].type, u"18");
    EXPECT_EQ(items[3].value, u"AgAAAAQAAAAFAAAA");
    EXPECT_FALSE(fs::exists(work()));
}

// The ticker has no state and gets no index, so the account window directly follows the settings
// as item 1. An index left unused would end a later load at that point.
TEST_F(DesktopFileTest, WindowWithEmptyStateIsLeftOutWithoutGap) {
    ASSERT_EQ(save({{WT_TICKER, {}}, {WT_ACCOUNTINFO, stateBlob(7)}}), 1);
    const std::vector<Item> items = itemsOf(target());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].type, u"11");
}

TEST_F(DesktopFileTest, NoWindowOpenSavesSettingsOnly) {
    ASSERT_EQ(save({}), 1);
    EXPECT_EQ(itemsOf(target()).size(), 1u);
}

TEST_F(DesktopFileTest, RestoresInSavedOrderWithAccountControl) {
    ASSERT_EQ(save({{WT_MARKETPRICE, stateBlob(1)},
                    {WT_CLOCK, stateBlob(2)},
                    {WT_ORDER, stateBlob(3)},
                    {WT_HTML, stateBlob(4)},
                    {WT_MARGINCHECK, stateBlob(5)}}),
              1);
    RecordingRestorer restorer;
    const DesktopLoadResult result = ReadDesktopFile(target(), restorer);
    EXPECT_TRUE(result.opened);
    // The count includes the settings item: one plus three windows.
    EXPECT_EQ(result.itemsRead, 4u);
    EXPECT_FALSE(result.stoppedAtBad);
    EXPECT_EQ(restorer.types(), (std::vector<uint32_t>{WT_GLOBALSETTINGS, WT_MARKETPRICE, WT_ORDER, WT_MARGINCHECK}));
    EXPECT_EQ(restorer.restored[0].blob, settings);
    EXPECT_EQ(restorer.restored[3].blob, stateBlob(5));
}

// The margin check window is in the file but not handed on. Skipping it must not end the load, so
// the ticker saved after it still arrives.
TEST_F(DesktopFileTest, MarginCheckIsSkippedWithoutAccountControlAndLaterWindowsStillCome) {
    ASSERT_EQ(save({{WT_MARGINCHECK, stateBlob(5)}, {WT_TICKER, stateBlob(6)}}), 1);
    RecordingRestorer restorer;
    restorer.accountControl = false;
    ReadDesktopFile(target(), restorer);
    EXPECT_EQ(restorer.types(), (std::vector<uint32_t>{WT_GLOBALSETTINGS, WT_TICKER}));
}

TEST_F(DesktopFileTest, LoadingStopsAtFirstItemThatDoesNotDecodeKeepingEarlierOnes) {
    struct Case {
        const char *name;
        std::string badValue;
    };
    // Each value yields no usable bytes. A single Base64 character, for instance, carries 6 bits,
    // which is less than one byte.
    const Case cases[] = {
        {"no Base64 characters", "!!!!"},
        {"empty value", ""},
        {"text outside 7 bits", "AgAAAA\xC3\xA9"},
        {"one character only", "Q"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Items 0 and 1 are good, item 2 is the bad one, and item 3 is good again but must never
        // be reached. The bad item is not counted, so itemsRead is 2.
        writeXml(target(), desktopXml(windowXml(0, "21", "6AMAAAEAAABa") + windowXml(1, "0", "AgAAAAQAAAABAAAA") +
                                      windowXml(2, "4", c.badValue) + windowXml(3, "6", "AgAAAAQAAAADAAAA")));
        RecordingRestorer restorer;
        const DesktopLoadResult result = ReadDesktopFile(target(), restorer);
        EXPECT_TRUE(result.stoppedAtBad);
        EXPECT_EQ(result.itemsRead, 2u);
        EXPECT_EQ(restorer.types(), (std::vector<uint32_t>{WT_GLOBALSETTINGS, WT_MARKETPRICE}));
    }
}

// Index 1 is absent, so the load ends after the settings although index 2 holds a good window. A
// gap counts as the normal end of the list, which is why stoppedAtBad stays false.
TEST_F(DesktopFileTest, LoadingStopsAtMissingIndex) {
    writeXml(target(), desktopXml(windowXml(0, "21", "6AMAAAEAAABa") + windowXml(2, "0", "AgAAAAQAAAABAAAA")));
    RecordingRestorer restorer;
    const DesktopLoadResult result = ReadDesktopFile(target(), restorer);
    EXPECT_FALSE(result.stoppedAtBad);
    EXPECT_EQ(restorer.types(), (std::vector<uint32_t>{WT_GLOBALSETTINGS}));
}

// A type that cannot be used is no reason to stop, unlike a value that does not decode. All seven
// values are valid Base64, so only the types can cause a skip; 99999999999 does not even fit into
// 32 bits. Seven items are read and only the last, type 9, is restored.
TEST_F(DesktopFileTest, UnknownAndMalformedTypesAreSkippedAndLoadingGoesOn) {
    writeXml(target(),
             desktopXml(windowXml(0, "15", "AgAAAAQAAAABAAAA") + windowXml(1, "abc", "AgAAAAQAAAABAAAA") +
                        windowXml(2, "-1", "AgAAAAQAAAABAAAA") + windowXml(3, "99999999999", "AA==") +
                        windowXml(4, "", "AA==") + windowXml(5, "12", "AA==") + windowXml(6, "9", "AgAAAAQAAAABAAAA")));
    RecordingRestorer restorer;
    const DesktopLoadResult result = ReadDesktopFile(target(), restorer);
    EXPECT_EQ(result.itemsRead, 7u);
    EXPECT_EQ(restorer.types(), (std::vector<uint32_t>{WT_TICKGRAPH}));
}

TEST_F(DesktopFileTest, MissingFileIsNotCreatedByALoad) {
    RecordingRestorer restorer;
    EXPECT_FALSE(ReadDesktopFile(target(), restorer).opened);
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_TRUE(restorer.restored.empty());
}

TEST_F(DesktopFileTest, UnreadableFileRestoresNothing) {
    writeBytes(target(), "not a settings file");
    RecordingRestorer restorer;
    EXPECT_FALSE(ReadDesktopFile(target(), restorer).opened);
    // A load that cannot parse the file must not repair or empty it either.
    EXPECT_EQ(readBytes(target()), "not a settings file");
}

// Every way a save can fail leaves the old desktop file byte for byte.
TEST_F(DesktopFileTest, FailedSaveLeavesOldFileByteIdentical) {
    ASSERT_EQ(save({{WT_MARKETPRICE, stateBlob(1)}}), 1);
    const std::string before = readBytes(target());
    struct Case {
        const char *name;
        bool failClose;
        int failSetFromIndex;
        bool failOpen;
    };
    // The save below writes the settings as item 0, the order window as item 1 and the ticker as
    // item 2. Index 2 therefore fails with two items already written, index 0 fails on the very
    // first one, and -1 lets every item through.
    const Case cases[] = {
        {"the save on close fails", true, -1, false},
        {"a window item cannot be written", false, 2, false},
        {"the settings item cannot be written", false, 0, false},
        {"the work file does not open", false, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FailingProvider provider;
        provider.failClose = c.failClose;
        provider.failSetFromIndex = c.failSetFromIndex;
        provider.failOpen = c.failOpen;
        // Only the failing save runs under this provider; the good file above was written without
        // it.
        ProviderScope scope(&provider);
        EXPECT_EQ(save({{WT_ORDER, stateBlob(3)}, {WT_TICKER, stateBlob(4)}}), 0);
        EXPECT_EQ(readBytes(target()), before);
        EXPECT_FALSE(fs::exists(work()));
    }
}

// A desktop file has to begin with the settings, so without them the save is refused even though a
// window could be written, and the old file stays.
TEST_F(DesktopFileTest, EmptySettingsBlobSavesNothing) {
    ASSERT_EQ(save({{WT_MARKETPRICE, stateBlob(1)}}), 1);
    const std::string before = readBytes(target());
    settings.clear();
    EXPECT_EQ(save({{WT_ORDER, stateBlob(3)}}), 0);
    EXPECT_EQ(readBytes(target()), before);
}

TEST_F(DesktopFileTest, SaveToAChosenPathElsewhereReplacesIt) {
    const fs::path chosen = root / "chosen" / "my desktop.xml";
    fs::create_directories(chosen.parent_path());
    // The old content is not a settings file, so the save must replace it without needing to read
    // it.
    writeBytes(chosen, "old");
    ASSERT_EQ(WriteDesktopFile(chosen, work(), settings, {{WT_ORDER, stateBlob(3)}}), 1);
    EXPECT_EQ(itemsOf(chosen).size(), 2u);
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(DesktopFileTest, TargetThatIsAFolderIsNotReplaced) {
    const fs::path folder = root / "folder.xml";
    // The folder is not empty, so losing its contents would be noticed. The work file must be
    // removed here too, although the failure comes from the target and not from writing.
    fs::create_directories(folder / "inside");
    EXPECT_EQ(WriteDesktopFile(folder, work(), settings, {}), 0);
    EXPECT_TRUE(fs::exists(folder / "inside"));
    EXPECT_FALSE(fs::exists(work()));
}

} // namespace
