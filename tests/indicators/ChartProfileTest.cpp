// The chart profile: its file byte for byte, version gates, damaged files, the shown-indicator
// lists, and the parameter set storing the file when defaults are loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Quorvex/series/StProfile.h"
#include "platform/core/Paths.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, so a missing file shows up as a failed
// comparison.
std::vector<uint8_t> readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> serialized(const CStProfile &profile) {
    platform::ByteWriter out;
    profile.Serialize(out);
    return out.take();
}

// Only the scheme part of the profile, in archive form, so one comparison covers the selected
// index, the names and the colours.
std::vector<uint8_t> schemesOf(const CStProfile &profile) {
    platform::ByteWriter out;
    profile.colorClasses.Write(out);
    return out.take();
}

// A profile file by fields: the settings 1..11 and the version; the schemes are the built-ins.
std::vector<uint8_t> fileWith(uint32_t version, const std::vector<int32_t> &settings) {
    platform::ByteWriter out;
    // Six 16-bit units take 12 bytes, which puts the version at offset 12 and the scheme list at
    // offset 16.
    for (char16_t c : std::u16string_view(u"MGCDPF"))
        out.u16(c);
    out.u32(version);
    CColorClassContainer schemes;
    schemes.SetDefaultColorClasses();
    schemes.Write(out);
    // The settings carry no count of their own. The version tells the reader how many follow, so a
    // caller must pass as many as that version holds.
    for (int32_t s : settings)
        out.i32(s);
    return out.take();
}

std::vector<uint8_t> builtInSchemes() {
    CColorClassContainer schemes;
    schemes.SetDefaultColorClasses();
    platform::ByteWriter out;
    schemes.Write(out);
    return out.take();
}

// Each test works in a folder named after itself, so the tests do not see each other's profile
// file. XDG_DATA_HOME must be set before SetUp runs, since getenv returns null otherwise, and it
// should be a fresh folder, because several tests count on finding no file.
class ChartProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            fs::path(std::getenv("XDG_DATA_HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
        // Store() writes to workDirectory, while Load() is given its folder as an argument; both
        // have to name the same place.
        profile.workDirectory = folder;
    }
    fs::path file() const { return folder / "zarovAro.dat"; }

    fs::path folder;
    CStProfile profile;
};

} // namespace

TEST_F(ChartProfileFile, DefaultFileMatchesTheExpectedBytes) {
    profile.Load(folder); // no file yet: the built-in schemes
    ASSERT_EQ(profile.Store(), 1);
    const std::vector<uint8_t> expected = readFile(fs::path(INDICATOR_DATA_DIR) / "default-profile.dat");
    // 24 bytes of magic, version, selected index and scheme count; 172 for the first scheme (4 for
    // marker and length, 14 for the name, 2 for the colour count, 152 for 38 colours); 3 x 168 for
    // the others, whose names have five characters; and 44 for eleven settings: 24 + 172 + 504 +
    // 44 = 744.
    ASSERT_EQ(expected.size(), 744u);
    EXPECT_EQ(readFile(file()), expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1); // no temporary left
    // The layout's landmarks, at their offsets.
    EXPECT_EQ(expected[0], 'M');
    // Characters are stored as 16-bit units with the low byte first, so 'M' is followed by a zero.
    // The version has the same byte order: 0x30 at offset 12 is its lowest byte and 0x20 at offset
    // 15 its highest.
    EXPECT_EQ(expected[1], 0);
    EXPECT_EQ(expected[12], 0x30);
    EXPECT_EQ(expected[15], 0x20);
    EXPECT_EQ(expected[16], 1); // selected
    EXPECT_EQ(expected[20], 4); // count
    EXPECT_EQ(expected[24], 0xFF);
    EXPECT_EQ(expected[27], 7);  // "传统式配色方案" has seven characters
    EXPECT_EQ(expected[42], 38); // colours
}

TEST_F(ChartProfileFile, MissingFileLeavesTheBuiltInSchemes) {
    profile.Load(folder);
    EXPECT_EQ(schemesOf(profile), builtInSchemes());
    EXPECT_EQ(profile.colorClasses.selected, 1);
    // Zero means that no version was read from a file.
    EXPECT_EQ(profile.fileVersion, 0u);
}

TEST_F(ChartProfileFile, WrittenProfileReadsBackEqual) {
    profile.Load(folder);
    CColorClass own(u"mine");
    own.SetDefaultColors();
    own.colors[15] = 0x010203;
    // AddUnique returns the index of the new scheme, here 4 after the four built-ins, so the
    // colour lookup at the end of the test goes through "mine".
    profile.colorClasses.selected = profile.colorClasses.AddUnique(own);
    profile.settings = {1, 2, 3, 4, 5, 6, 7};
    profile.setting8 = 8;
    profile.setting9 = 9;
    profile.setting10 = 10;
    // Loading forces setting 11 to 60, so any other value here would not come back equal.
    profile.setting11 = 60;
    ASSERT_EQ(profile.Store(), 1);
    CStProfile back;
    back.Load(folder);
    EXPECT_EQ(serialized(back), serialized(profile));
    EXPECT_EQ(back.fileVersion, stprofile::kVersion);
    EXPECT_EQ(back.colorClasses.GetSchemeColor(15), 0x010203u);
}

// Setting 10 is in the file from version 0x20040710 on and setting 11 from 0x20040803 on. The
// 0x20040701 case has nine settings, so setting 10 keeps its default of 1; the later cases take 33
// or 34 from the file. The stored 45 for setting 11 is read past but never kept.
TEST_F(ChartProfileFile, VersionGatesOfSettings10And11) {
    struct Case {
        uint32_t version;
        std::vector<int32_t> settings;
        int32_t setting10, setting11;
    };
    const Case cases[] = {
        {0x20040701, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, 60},
        {0x20040710, {1, 2, 3, 4, 5, 6, 7, 8, 9, 33}, 33, 60},
        {0x20040803, {1, 2, 3, 4, 5, 6, 7, 8, 9, 33, 45}, 33, 60},
        {0x20050630, {1, 2, 3, 4, 5, 6, 7, 8, 9, 34, 45}, 34, 60},
    };
    for (const Case &c : cases) {
        writeFile(file(), fileWith(c.version, c.settings));
        CStProfile loaded;
        loaded.setting11 = 12; // only a file that holds setting 11 forces it to 60
        loaded.Load(folder);
        EXPECT_EQ(loaded.fileVersion, c.version);
        EXPECT_EQ(loaded.settings[6], 7);
        EXPECT_EQ(loaded.setting9, 9);
        EXPECT_EQ(loaded.setting10, c.setting10) << std::hex << c.version;
        EXPECT_EQ(loaded.setting11, c.version >= 0x20040803 ? 60 : 12) << std::hex << c.version;
    }
}

// The version is recorded even when it is too new, but neither the schemes nor the settings
// change. The 99 set beforehand shows that the old settings are kept rather than reset to their
// defaults.
TEST_F(ChartProfileFile, NewerVersionStopsAfterTheVersion) {
    std::vector<uint8_t> bytes = fileWith(0x20060101, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    bytes[16] = 3; // a selected index the reading never gets to
    writeFile(file(), bytes);
    profile.settings[0] = 99;
    profile.Load(folder);
    EXPECT_EQ(profile.fileVersion, 0x20060101u);
    EXPECT_EQ(schemesOf(profile), builtInSchemes());
    EXPECT_EQ(profile.settings[0], 99);
}

TEST_F(ChartProfileFile, WrongMagicEmptyAndOversizedFilesAreNotRead) {
    std::vector<uint8_t> wrongMagic = fileWith(0x20050630, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // Offset 2 is the low byte of the second magic character, so this turns the G into an H.
    wrongMagic[2] = 'H';
    std::vector<uint8_t> oversized = fileWith(0x20050630, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // The limit is 524288 bytes (512 KiB): one byte more is refused, exactly that many is
    // accepted. Both are a valid file padded with zeros, so size is the only difference, and the
    // accepted one also shows that bytes after the last setting do no harm.
    oversized.resize(524289, 0);
    std::vector<uint8_t> largestAccepted = oversized;
    largestAccepted.resize(524288);
    const std::vector<uint8_t> cases[] = {wrongMagic, {}, oversized};
    for (const auto &bytes : cases) {
        writeFile(file(), bytes);
        CStProfile loaded;
        loaded.Load(folder);
        // A new profile has -1 in settings[0] and the file holds 1, so this value tells whether
        // the settings were taken over.
        EXPECT_EQ(loaded.settings[0], -1);
        EXPECT_EQ(schemesOf(loaded), builtInSchemes());
    }
    writeFile(file(), largestAccepted);
    CStProfile loaded;
    loaded.Load(folder);
    EXPECT_EQ(loaded.settings[0], 1);
}

TEST_F(ChartProfileFile, EveryPrefixOfAValidFileLoadsSafelyAndKeepsTheBuiltIns) {
    profile.Load(folder);
    CColorClass own(u"mine");
    own.SetDefaultColors();
    profile.colorClasses.AddUnique(own);
    profile.settings[0] = 5;
    const std::vector<uint8_t> whole = serialized(profile);
    // The parts are taken over together or not at all. A prefix that ends just before the settings
    // already holds the complete scheme list with "mine" in it, yet the built-ins must stay.
    for (size_t length = 0; length < whole.size(); ++length) {
        CStProfile loaded;
        loaded.LoadFromBytes(whole.data(), length);
        ASSERT_EQ(schemesOf(loaded), builtInSchemes()) << length;
        ASSERT_EQ(loaded.settings[0], -1) << length;
    }
    CStProfile loaded;
    loaded.LoadFromBytes(whole.data(), whole.size());
    EXPECT_EQ(serialized(loaded), whole);
}

// The offsets follow from the layout: the scheme count is at 20, the first name's length at 27
// after its three marker bytes, and the first colour count at 42 after seven 16-bit characters.
// They hold only while the first built-in name has seven characters.
TEST_F(ChartProfileFile, CorruptCountsLoadSafely) {
    const std::vector<uint8_t> valid = fileWith(0x20050630, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    struct Case {
        const char *name;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Not every bad count runs past the end at once. A name of 250 characters takes 500 bytes and
    // ends at offset 528 of 744, so the reader goes on from the middle of later colour data. A
    // scheme count of 5 makes it take the settings, which start at offset 700, for a fifth scheme.
    const Case cases[] = {
        {"scheme count 0x7FFFFFFF", 20, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"scheme count 0xFFFFFFFF", 20, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"scheme count 5", 20, {5, 0, 0, 0}},
        {"name length 0xFFFFFFFF", 27, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"name length 250", 27, {250}},
        {"colour count 0xFFFF then huge", 42, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"colour count 1000", 42, {0xE8, 0x03}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = valid;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
        CStProfile loaded;
        loaded.LoadFromBytes(bytes.data(), bytes.size());
        EXPECT_EQ(schemesOf(loaded), builtInSchemes()) << c.name;
        EXPECT_EQ(loaded.settings[0], -1) << c.name;
    }
}

// Store() returns 0 when its folder does not exist, and it does not create the folder.
TEST_F(ChartProfileFile, StoreIntoAMissingFolderWritesNothingAndKeepsTheOldFile) {
    profile.Load(folder);
    ASSERT_EQ(profile.Store(), 1);
    const std::vector<uint8_t> before = readFile(file());
    profile.workDirectory = folder / "missing";
    profile.settings[0] = 42;
    EXPECT_EQ(profile.Store(), 0);
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_EQ(readFile(file()), before);
}

TEST_F(ChartProfileFile, LoadAllDefaultsRewritesTheProfileFile) {
    const fs::path shared = CStProfile::ProfilePath(GetStProfile().GetWorkDirectory());
    EXPECT_EQ(shared, platform::userDataFolder() / "zarovAro.dat");
    // Removing the file first proves that the call creates it; the three bytes written later prove
    // that a second call replaces what is there.
    fs::remove(shared);
    CTechniqueParamSet set;
    set.LoadAllDefaults();
    ASSERT_TRUE(fs::exists(shared));
    writeFile(shared, {1, 2, 3});
    set.LoadAllDefaults(); // even when no parameter changed
    EXPECT_EQ(readFile(shared), serialized(GetStProfile()));
}

namespace {

std::vector<uint32_t> values(CSPDWordArray &list) {
    return stprofile::listValues(list);
}

} // namespace

TEST(ChartProfileLists, DefaultsAndCleanUp) {
    // The first call of each getter fills in the defaults, and later calls clean the list. {11, 3,
    // 8, 11} becomes {11, 8}: the 3 and the repeated 11 go, and the order of the rest is kept.
    CStProfile profile;
    EXPECT_EQ(values(profile.GetSubChartTechs()), (std::vector<uint32_t>{11, 8}));
    EXPECT_EQ(values(profile.GetMainChartTechs()), (std::vector<uint32_t>{1}));
    EXPECT_EQ(profile.allTechs.GetSize(), 53);
    stprofile::setList(profile.subChartTechs, {11, 3, 8, 11});
    stprofile::setList(profile.mainChartTechs, {1, 9, 1});
    EXPECT_EQ(values(profile.GetSubChartTechs()), (std::vector<uint32_t>{11, 8}));
    EXPECT_EQ(values(profile.GetMainChartTechs()), (std::vector<uint32_t>{1}));
    // Emptied by the user after the first call: no defaults come back.
    stprofile::setList(profile.subChartTechs, {});
    EXPECT_TRUE(values(profile.GetSubChartTechs()).empty());
    EXPECT_EQ(profile.IsTechShown(1), 1);
    // Pane 11 counts as hidden now that its list is empty, while 1 is still in the main chart
    // list.
    EXPECT_EQ(profile.IsTechShown(11), 0);
}

// The id alone decides which list changes: 1, 2, 3 and 5 are overlays on the main chart, while 8,
// 11 and 26 are panes below it. The untouched list is compared too.
TEST(ChartProfileLists, ToggleAndSwitch) {
    struct Case {
        const char *name;
        std::vector<uint32_t> main, sub;
        bool toggle; // else switch
        uint32_t id;
        std::vector<uint32_t> mainAfter, subAfter;
    };
    const Case cases[] = {
        {"toggle adds an overlay at the front", {1}, {11, 8}, true, 2, {2, 1}, {11, 8}},
        {"toggle removes a shown overlay", {2, 1}, {11, 8}, true, 2, {1}, {11, 8}},
        {"toggle appends a pane", {1}, {11, 8}, true, 26, {1}, {11, 8, 26}},
        {"toggle removes a pane", {1}, {11, 8}, true, 11, {1}, {8}},
        {"switch replaces the last pane", {1}, {11, 8}, false, 26, {1}, {11, 26}},
        {"switch appends to a single pane", {1}, {11}, false, 26, {1}, {11, 26}},
        {"switch moves a shown pane to the end", {1}, {11, 26, 8}, false, 26, {1}, {11, 8, 26}},
        {"switch replaces the first overlay", {1, 3}, {11}, false, 2, {2, 3}, {11}},
        {"switch moves a shown overlay to the end", {1, 3}, {11}, false, 1, {3, 1}, {11}},
        {"switch into an empty overlay list", {}, {11}, false, 5, {5}, {11}},
    };
    for (const Case &c : cases) {
        CStProfile profile;
        // Both getters run once before the lists are set, so that the default filling is over and
        // cannot refill the list that a case leaves empty.
        profile.GetSubChartTechs();
        profile.GetMainChartTechs();
        stprofile::setList(profile.mainChartTechs, c.main);
        stprofile::setList(profile.subChartTechs, c.sub);
        if (c.toggle)
            profile.ToggleTech(c.id);
        else
            profile.SwitchTech(c.id);
        // The members are read directly, because the getters would clean the lists and could hide
        // a wrong result.
        EXPECT_EQ(values(profile.mainChartTechs), c.mainAfter) << c.name;
        EXPECT_EQ(values(profile.subChartTechs), c.subAfter) << c.name;
    }
}
