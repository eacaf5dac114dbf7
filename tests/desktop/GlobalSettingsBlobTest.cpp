// The main frame's settings blob: its bytes at the documented offsets, and which stored values
// a restore takes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quorvex/shell/desktop/GlobalSettingsBlob.h"

namespace {

// Checks how BuildGlobalSettingsBlob lays out the settings and what RestoreGlobalSettingsBlob
// accepts of them. A blob is a run of entries, each a 4-byte tag, a 4-byte length and the data.
// sampleState supplies recognisable values, and fullBlob writes the same entries independently so
// that a test can drop, repeat or resize one. The restore works in tiers: without general settings
// of the exact size nothing is taken, without complete geometry only the general settings are, and
// a font or colour of the wrong size is merely skipped.
GlobalSettingsState sampleState() {
    GlobalSettingsState state{};
    state.general = DefaultGeneralSettings();
    state.general.maxQuantity = 77;
    state.general.padding1 = 0x11223344; // padding words come back too
    state.placement = {-10, 20, 800, 600, SW_SHOWNORMAL};
    state.gridFont.lfHeight = -12;
    // 10 bytes are four UTF-16 letters and the ending zero; state{} has zeroed the rest, which the
    // byte comparisons rely on.
    std::memcpy(state.gridFont.lfFaceName, u"Grid", 10);
    state.tickerFont.lfHeight = -16;
    std::memcpy(state.tickerFont.lfFaceName, u"Ticker", 14);
    // A different value per colour, 0x010203 and then 0x020406, so that swapped entries show up.
    for (int i = 0; i < kDisplayColourCount; ++i)
        state.colours[i] = 0x010203u * static_cast<uint32_t>(i + 1);
    return state;
}

uint32_t u32At(const std::vector<uint8_t> &blob, size_t offset) {
    // The lowest byte comes first, so 20 03 00 00 reads as 800.
    return uint32_t(blob[offset]) | uint32_t(blob[offset + 1]) << 8 | uint32_t(blob[offset + 2]) << 16 |
           uint32_t(blob[offset + 3]) << 24;
}

// Builds a blob entry by entry, so a test can leave one out or give it another size.
struct BlobBuilder {
    std::vector<uint8_t> bytes;
    // Appends without checking the tag, so the same tag can occur twice or with a size that does
    // not fit it.
    BlobBuilder &add(uint32_t tag, const void *data, uint32_t length) {
        for (uint32_t v : {tag, length})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        const auto *p = static_cast<const uint8_t *>(data);
        bytes.insert(bytes.end(), p, p + length);
        return *this;
    }
    template <class T> BlobBuilder &add(uint32_t tag, const T &value) { return add(tag, &value, sizeof(T)); }
};

// No entry has tag 0, so the default leaves nothing out. The order of the puts matters, since one
// test compares the result with the built blob byte for byte.
BlobBuilder fullBlob(const GlobalSettingsState &s, uint32_t skipTag = 0) {
    BlobBuilder b;
    auto put = [&](uint32_t tag, const auto &value) {
        if (tag != skipTag)
            b.add(tag, value);
    };
    put(1000, s.general);
    put(2, s.placement.left);
    put(3, s.placement.top);
    put(4, s.placement.width);
    put(5, s.placement.height);
    put(7, s.placement.showCommand);
    put(1001, s.gridFont);
    put(1002, s.tickerFont);
    for (int i = 0; i < kDisplayColourCount; ++i)
        put(1003 + i, s.colours[i]);
    return b;
}

TEST(GlobalSettingsBlob, EntriesSitAtTheirOffsetsInOrder) {
    const GlobalSettingsState state = sampleState();
    const std::vector<uint8_t> blob = BuildGlobalSettingsBlob(state);
    struct Entry {
        size_t offset;
        uint32_t tag;
        uint32_t length;
    };
    // Each offset is the one before plus 8 and the previous length: 0 + 8 + 216 = 224, 224 + 8 + 4
    // = 236, 284 + 8 + 92 = 384. The last entry ends at 544 + 8 + 4 = 556.
    const Entry entries[] = {
        {0, 1000, 216}, {224, 2, 4},     {236, 3, 4},     {248, 4, 4},    {260, 5, 4},
        {272, 7, 4},    {284, 1001, 92}, {384, 1002, 92}, {484, 1003, 4}, {496, 1004, 4},
        {508, 1005, 4}, {520, 1006, 4},  {532, 1007, 4},  {544, 1008, 4},
    };
    ASSERT_EQ(blob.size(), 556u);
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.tag);
        EXPECT_EQ(u32At(blob, e.offset), e.tag);
        EXPECT_EQ(u32At(blob, e.offset + 4), e.length);
    }
    EXPECT_EQ(std::memcmp(&blob[8], &state.general, 216), 0);
    // Data starts 8 bytes into its entry, so left is at 224 + 8, width at 248 + 8 and the show
    // command at 272 + 8.
    EXPECT_EQ(u32At(blob, 232), static_cast<uint32_t>(-10));
    EXPECT_EQ(u32At(blob, 256), 800u);
    EXPECT_EQ(u32At(blob, 280), 1u);
    EXPECT_EQ(std::memcmp(&blob[292], &state.gridFont, 92), 0);
    EXPECT_EQ(u32At(blob, 552), state.colours[5]);
    EXPECT_EQ(blob, fullBlob(state).bytes);
}

TEST(GlobalSettingsBlob, RoundTripRestoresEveryByte) {
    const GlobalSettingsState saved = sampleState();
    const std::vector<uint8_t> blob = BuildGlobalSettingsBlob(saved);
    GlobalSettingsState restored{};
    ASSERT_EQ(RestoreGlobalSettingsBlob(blob.data(), blob.size(), restored), GlobalSettingsRestore::Everything);
    EXPECT_EQ(std::memcmp(&restored, &saved, sizeof saved), 0);
}

TEST(GlobalSettingsBlob, GeneralSettingsOfAnyOtherSizeIgnoreTheBlobWhole) {
    const GlobalSettingsState saved = sampleState();
    // The sizes include both neighbours of 216 and its double. The rest of the blob is valid each
    // time, so the general entry alone causes the refusal.
    for (uint32_t size : {0u, 4u, 215u, 217u, 432u}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> general(size, 0xAB);
        BlobBuilder b;
        b.add(1000, general.data(), size);
        const std::vector<uint8_t> rest = fullBlob(saved, 1000).bytes;
        b.bytes.insert(b.bytes.end(), rest.begin(), rest.end());
        GlobalSettingsState state{};
        EXPECT_EQ(RestoreGlobalSettingsBlob(b.bytes.data(), b.bytes.size(), state), GlobalSettingsRestore::Nothing);
        EXPECT_EQ(state.placement.width, 0);
        EXPECT_EQ(state.colours[0], 0u);
    }
}

TEST(GlobalSettingsBlob, MissingGeometryValueRestoresTheSettingsOnly) {
    const GlobalSettingsState saved = sampleState();
    for (uint32_t tag : {2u, 3u, 4u, 5u, 7u}) {
        SCOPED_TRACE(tag);
        // The blob still has its fonts and colours, yet they stay zero: one absent geometry value
        // holds back everything but the general settings.
        const BlobBuilder b = fullBlob(saved, tag);
        GlobalSettingsState state{};
        EXPECT_EQ(RestoreGlobalSettingsBlob(b.bytes.data(), b.bytes.size(), state),
                  GlobalSettingsRestore::SettingsOnly);
        EXPECT_EQ(state.general.maxQuantity, 77);
        EXPECT_EQ(state.placement.left, 0);
        EXPECT_EQ(state.gridFont.lfHeight, 0);
        EXPECT_EQ(state.colours[2], 0u);
    }
}

TEST(GlobalSettingsBlob, GeometryValueOfWrongSizeCountsAsMissing) {
    const GlobalSettingsState saved = sampleState();
    BlobBuilder b = fullBlob(saved, 4);
    // Eight bytes under tag 4 in place of four; the value 800 itself would be fine.
    const int64_t wide = 800;
    b.add(4, wide);
    GlobalSettingsState state{};
    EXPECT_EQ(RestoreGlobalSettingsBlob(b.bytes.data(), b.bytes.size(), state), GlobalSettingsRestore::SettingsOnly);
}

TEST(GlobalSettingsBlob, FontsAndColoursAreTakenOnlyAtTheirExactSizes) {
    const GlobalSettingsState saved = sampleState();
    const std::vector<uint8_t> shortFont(60, 0x41);
    const uint16_t half = 0x1234;
    BlobBuilder b = fullBlob(saved, 1005);
    b.add(1001, shortFont.data(), 60);
    b.add(1005, half);
    GlobalSettingsState state{};
    // These starting values tell an untouched field from one that was overwritten with zero.
    state.gridFont.lfHeight = -99;
    state.colours[2] = 0xABCDEF;
    ASSERT_EQ(RestoreGlobalSettingsBlob(b.bytes.data(), b.bytes.size(), state), GlobalSettingsRestore::Everything);
    EXPECT_EQ(state.gridFont.lfHeight, -12); // the first grid font entry has the right size
    EXPECT_EQ(state.colours[2], 0xABCDEFu);  // the only 1005 entry is 2 bytes
    EXPECT_EQ(state.colours[1], saved.colours[1]);

    BlobBuilder onlyShort = fullBlob(saved, 1001);
    // Now the 60-byte entry is the only one for the grid font, so -99 stays while the ticker font
    // is still restored.
    onlyShort.add(1001, shortFont.data(), 60);
    GlobalSettingsState second{};
    second.gridFont.lfHeight = -99;
    RestoreGlobalSettingsBlob(onlyShort.bytes.data(), onlyShort.bytes.size(), second);
    EXPECT_EQ(second.gridFont.lfHeight, -99);
    EXPECT_EQ(second.tickerFont.lfHeight, -16);
}

TEST(GlobalSettingsBlob, FaceNameWithoutZeroIsCutToEndInOne) {
    GlobalSettingsState saved = sampleState();
    // Fills all 32 units and leaves no ending zero. After the round trip unit 31 is zero and unit
    // 30 keeps its letter.
    for (char16_t &unit : saved.tickerFont.lfFaceName)
        unit = u'W';
    const std::vector<uint8_t> blob = BuildGlobalSettingsBlob(saved);
    GlobalSettingsState state{};
    ASSERT_EQ(RestoreGlobalSettingsBlob(blob.data(), blob.size(), state), GlobalSettingsRestore::Everything);
    EXPECT_EQ(state.tickerFont.lfFaceName[31], 0);
    EXPECT_EQ(state.tickerFont.lfFaceName[30], u'W');
}

TEST(GlobalSettingsBlob, MinimisedFrameComesBackMaximised) {
    struct Case {
        uint32_t saved;
        uint32_t restored;
    };
    // The maximised and normal cases show that other show commands come back as they were saved.
    for (const Case c : {Case{SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED}, Case{SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED},
                         Case{SW_SHOWNORMAL, SW_SHOWNORMAL}}) {
        GlobalSettingsState saved = sampleState();
        saved.placement.showCommand = c.saved;
        const std::vector<uint8_t> blob = BuildGlobalSettingsBlob(saved);
        GlobalSettingsState state{};
        RestoreGlobalSettingsBlob(blob.data(), blob.size(), state);
        EXPECT_EQ(state.placement.showCommand, c.restored);
    }
}

TEST(GlobalSettingsBlob, TruncatedBlobReadsOnlyWhatFits) {
    const std::vector<uint8_t> blob = BuildGlobalSettingsBlob(sampleState());
    struct Case {
        size_t size;
        GlobalSettingsRestore result;
    };
    // 7 bytes are too few for a tag and a length, and 223 lacks the last byte of the general
    // entry. 284 is where the show command, the last geometry value, ends, so one byte less gives
    // SettingsOnly. At 555 only the last colour is cut, which does not lower the result.
    const Case cases[] = {
        {0, GlobalSettingsRestore::Nothing},
        {7, GlobalSettingsRestore::Nothing},
        {223, GlobalSettingsRestore::Nothing},
        {224, GlobalSettingsRestore::SettingsOnly},
        {283, GlobalSettingsRestore::SettingsOnly},
        {284, GlobalSettingsRestore::Everything},
        {blob.size() - 1, GlobalSettingsRestore::Everything},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        GlobalSettingsState state{};
        EXPECT_EQ(RestoreGlobalSettingsBlob(blob.data(), c.size, state), c.result);
    }
}

} // namespace
