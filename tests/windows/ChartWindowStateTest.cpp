// The chart windows' window-state record: the saved bytes, and what a restore takes from a record
// that came back from the desktop file, the malformed forms included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/windows/charts/ChartWindowState.h"

namespace {

// Builds window-state records byte by byte and checks what ReadChartWindowState makes of them,
// along with the bytes WriteChartWindowState produces. A complete record is the base; helpers
// replace or drop one of its entries, lay the result out as a blob and pass it through a
// CTagValueStore. Values out of range are expected to be corrected, while a missing or misshapen
// entry must refuse the whole record and leave the caller's state as it was. The minimum frame of
// 120 by 60 is the lower bound for the restored sizes.
constexpr FrameMinimum kMinimum{120, 60};

// Shifting puts the low byte first whatever the byte order of the machine: 600 is 0x0258 and
// becomes 58 02 00 00.
std::vector<uint8_t> le32(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// Each unit takes two bytes, low byte first, and a zero unit ends the text, so "IF2406" gives 14
// bytes. Passing false leaves the ending out to make a malformed code.
std::vector<uint8_t> utf16(std::u16string_view text, bool terminated = true) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(uint8_t(unit));
        bytes.push_back(uint8_t(unit >> 8));
    }
    if (terminated)
        bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

struct Entry {
    uint32_t tag;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> blobOf(const std::vector<Entry> &entries) {
    std::vector<uint8_t> blob;
    for (const Entry &e : entries) {
        // The length word is taken from the actual bytes, so an entry of the wrong size still
        // leaves the following entries readable. The reader must then refuse it for its size and
        // not because the blob fell out of step.
        for (uint32_t word : {e.tag, static_cast<uint32_t>(e.bytes.size())}) {
            const std::vector<uint8_t> bytes = le32(word);
            blob.insert(blob.end(), bytes.begin(), bytes.end());
        }
        blob.insert(blob.end(), e.bytes.begin(), e.bytes.end());
    }
    return blob;
}

// A whole record of IF2406 at (10, 20), 600 x 500, locked, normal; `change` edits one entry.
std::vector<Entry> wholeRecord() {
    return {{WST_LEFT, le32(10)},        {WST_TOP, le32(20)},
            {WST_WIDTH, le32(600)},      {WST_HEIGHT, le32(500)},
            {WST_PRODUCT_LOCK, le32(1)}, {WST_PRODUCT_CODE, utf16(u"IF2406")},
            {WST_VIEW_OPTION, le32(0)},  {WST_SHOW_STATE, le32(SW_SHOWNORMAL)}};
}

bool read(const std::vector<Entry> &entries, ChartWindowState &out) {
    // The blob is declared before the store and lives until the function returns, so its bytes
    // stay valid for the whole read even if the store keeps only the pointer.
    const std::vector<uint8_t> blob = blobOf(entries);
    CTagValueStore store;
    store.SetReadBlob(blob.data(), blob.size());
    return ReadChartWindowState(store, kMinimum, out);
}

// The bytes are moved into the matching entry, which relies on each tag occurring once in the base
// record. A tag that is not there would leave the record unchanged.
std::vector<Entry> with(uint32_t tag, std::vector<uint8_t> bytes) {
    std::vector<Entry> entries = wholeRecord();
    for (Entry &e : entries)
        if (e.tag == tag)
            e.bytes = std::move(bytes);
    return entries;
}

std::vector<Entry> without(uint32_t tag) {
    std::vector<Entry> entries = wholeRecord();
    std::erase_if(entries, [tag](const Entry &e) { return e.tag == tag; });
    return entries;
}

TEST(ChartWindowState, SavedRecordHasTheEightEntriesInOrderByteForByte) {
    CTagValueStore store;
    WriteChartWindowState(store, FramePlacement{10, 20, 600, 500, SW_SHOWNORMAL}, 1, u"IF2406");
    // Each entry is a tag, a byte count and the value. Seven numbers take 12 bytes each and the
    // code takes 22, its count of 14 being six characters and a zero unit, for 106 bytes in all.
    // The order is part of the format checked here: tag 7 comes last, after 0x64 and 0x65.
    const std::vector<uint8_t> expected = {
        0x02, 0, 0, 0, 4,  0, 0, 0, 10,   0,    0,   0,                                       // left
        0x03, 0, 0, 0, 4,  0, 0, 0, 20,   0,    0,   0,                                       // top
        0x04, 0, 0, 0, 4,  0, 0, 0, 0x58, 0x02, 0,   0,                                       // width 600
        0x05, 0, 0, 0, 4,  0, 0, 0, 0xF4, 0x01, 0,   0,                                       // height 500
        0x06, 0, 0, 0, 4,  0, 0, 0, 1,    0,    0,   0,                                       // locked
        0x64, 0, 0, 0, 14, 0, 0, 0, 'I',  0,    'F', 0, '2', 0, '4', 0, '0', 0, '6', 0, 0, 0, // "IF2406"
        0x65, 0, 0, 0, 4,  0, 0, 0, 0,    0,    0,   0,                                       // tag 101: 0
        0x07, 0, 0, 0, 4,  0, 0, 0, 1,    0,    0,   0,                                       // normal
    };
    EXPECT_EQ(std::vector<uint8_t>(store.WriteBlob(), store.WriteBlob() + store.WriteSize()), expected);
}

TEST(ChartWindowState, FiftyCharacterCodeIsSavedWholeAndReadsBack) {
    const std::u16string code(50, u'A');
    CTagValueStore store;
    // The code passed in has 51 characters, one more than is kept, so the writer has to drop the
    // final B.
    WriteChartWindowState(store, FramePlacement{0, 0, 600, 500, SW_SHOWMAXIMIZED}, 0, code + u"B");
    CTagValueStore back;
    back.SetReadBlob(store.WriteBlob(), store.WriteSize());
    ChartWindowState state;
    ASSERT_TRUE(ReadChartWindowState(back, kMinimum, state));
    // The string is built up to the first zero unit, so this also requires a terminator directly
    // after the fiftieth character.
    EXPECT_EQ(std::u16string(state.code), code) << "cut to the field's 50 characters";
    EXPECT_EQ(state.placement.showCommand, SW_SHOWMAXIMIZED);
}

TEST(ChartWindowState, WholeRecordsAreTakenWithTheirValuesBroughtIntoRange) {
    struct Case {
        const char *what;
        std::vector<Entry> entries;
        FramePlacement placement;
        int32_t locked;
        std::u16string code;
    };
    // Positions are brought into 0 to 32767 and sizes into the minimum to 32767, so a width of -5
    // becomes 120. The height 0x80000000 must end at 60, which shows that it is read as signed;
    // read as unsigned it would end at 32767. Any lock flag other than 0 becomes 1, and a show
    // command other than normal, minimized or maximized becomes normal.
    const Case cases[] = {
        {"as saved", wholeRecord(), {10, 20, 600, 500, SW_SHOWNORMAL}, 1, u"IF2406"},
        {"negative left", with(WST_LEFT, le32(uint32_t(-40))), {0, 20, 600, 500, SW_SHOWNORMAL}, 1, u"IF2406"},
        {"negative top", with(WST_TOP, le32(uint32_t(-1))), {10, 0, 600, 500, SW_SHOWNORMAL}, 1, u"IF2406"},
        {"left beyond 32767", with(WST_LEFT, le32(0x7FFFFFFF)), {32767, 20, 600, 500, SW_SHOWNORMAL}, 1, u"IF2406"},
        {"top beyond 32767", with(WST_TOP, le32(40000)), {10, 32767, 600, 500, SW_SHOWNORMAL}, 1, u"IF2406"},
        {"width below the minimum",
         with(WST_WIDTH, le32(uint32_t(-5))),
         {10, 20, 120, 500, SW_SHOWNORMAL},
         1,
         u"IF2406"},
        {"height below the minimum", with(WST_HEIGHT, le32(3)), {10, 20, 600, 60, SW_SHOWNORMAL}, 1, u"IF2406"},
        {"width beyond 32767", with(WST_WIDTH, le32(1u << 30)), {10, 20, 32767, 500, SW_SHOWNORMAL}, 1, u"IF2406"},
        {"the most negative height",
         with(WST_HEIGHT, le32(0x80000000u)),
         {10, 20, 600, 60, SW_SHOWNORMAL},
         1,
         u"IF2406"},
        {"tag 101 of any value",
         with(WST_VIEW_OPTION, le32(0xDEADBEEF)),
         {10, 20, 600, 500, SW_SHOWNORMAL},
         1,
         u"IF2406"},
        {"unlocked", with(WST_PRODUCT_LOCK, le32(0)), {10, 20, 600, 500, SW_SHOWNORMAL}, 0, u"IF2406"},
        {"a lock flag of 7 is 1", with(WST_PRODUCT_LOCK, le32(7)), {10, 20, 600, 500, SW_SHOWNORMAL}, 1, u"IF2406"},
        {"a negative lock flag is 1",
         with(WST_PRODUCT_LOCK, le32(uint32_t(-1))),
         {10, 20, 600, 500, SW_SHOWNORMAL},
         1,
         u"IF2406"},
        {"minimized", with(WST_SHOW_STATE, le32(SW_SHOWMINIMIZED)), {10, 20, 600, 500, SW_SHOWMINIMIZED}, 1, u"IF2406"},
        {"maximized", with(WST_SHOW_STATE, le32(SW_SHOWMAXIMIZED)), {10, 20, 600, 500, SW_SHOWMAXIMIZED}, 1, u"IF2406"},
        {"hidden shows normally", with(WST_SHOW_STATE, le32(SW_HIDE)), {10, 20, 600, 500, SW_SHOWNORMAL}, 1, u"IF2406"},
        {"an unknown show command shows normally",
         with(WST_SHOW_STATE, le32(9)),
         {10, 20, 600, 500, SW_SHOWNORMAL},
         1,
         u"IF2406"},
        {"no product", with(WST_PRODUCT_CODE, utf16(u"")), {10, 20, 600, 500, SW_SHOWNORMAL}, 1, u""},
        {"a 50-character code",
         with(WST_PRODUCT_CODE, utf16(std::u16string(50, u'X'))),
         {10, 20, 600, 500, SW_SHOWNORMAL},
         1,
         std::u16string(50, u'X')},
    };
    for (const Case &c : cases) {
        // A new state for each row keeps values from an earlier record from hiding a field that
        // the read failed to fill.
        ChartWindowState state;
        ASSERT_TRUE(read(c.entries, state)) << c.what;
        EXPECT_EQ(state.placement.left, c.placement.left) << c.what;
        EXPECT_EQ(state.placement.top, c.placement.top) << c.what;
        EXPECT_EQ(state.placement.width, c.placement.width) << c.what;
        EXPECT_EQ(state.placement.height, c.placement.height) << c.what;
        EXPECT_EQ(state.placement.showCommand, c.placement.showCommand) << c.what;
        EXPECT_EQ(state.locked, c.locked) << c.what;
        EXPECT_EQ(std::u16string(state.code), c.code) << c.what;
    }
}

TEST(ChartWindowState, RecordLackingOrMalformingAnEntryIsNotTakenAtAll) {
    struct Case {
        const char *what;
        std::vector<Entry> entries;
    };
    std::vector<Case> cases;
    for (uint32_t tag : {WST_LEFT, WST_TOP, WST_WIDTH, WST_HEIGHT, WST_PRODUCT_LOCK, WST_PRODUCT_CODE, WST_VIEW_OPTION,
                         WST_SHOW_STATE})
        cases.push_back({"a missing tag", without(tag)});
    // The product code is left out because its length may vary; its own malformed forms follow
    // below. Seven tags with three wrong sizes give 21 cases.
    for (uint32_t tag : {WST_LEFT, WST_TOP, WST_WIDTH, WST_HEIGHT, WST_PRODUCT_LOCK, WST_VIEW_OPTION, WST_SHOW_STATE}) {
        cases.push_back({"a number of 2 bytes", with(tag, {1, 0})});
        // The first four bytes alone would be a valid 1, so a reader that took them and ignored
        // the rest would wrongly accept this entry.
        cases.push_back({"a number of 8 bytes", with(tag, {1, 0, 0, 0, 0, 0, 0, 0})});
        cases.push_back({"a number of 0 bytes", with(tag, {})});
    }
    // Five bytes hold two characters and half a unit, so the final zero byte does not count as a
    // terminator.
    cases.push_back({"a code of odd length", with(WST_PRODUCT_CODE, {'I', 0, 'F', 0, 0})});
    cases.push_back({"a code without its zero unit", with(WST_PRODUCT_CODE, utf16(u"IF2406", false))});
    cases.push_back({"a code of 0 bytes", with(WST_PRODUCT_CODE, {})});
    // Writing cuts a code of 51 characters to 50, but reading refuses one, although it is properly
    // terminated.
    cases.push_back({"a code of 51 characters", with(WST_PRODUCT_CODE, utf16(std::u16string(51, u'X')))});
    // The first unit is already zero, so this would pass for an empty code if the length of the
    // field were not checked.
    cases.push_back({"a code field too long for any code", with(WST_PRODUCT_CODE, std::vector<uint8_t>(4096, 0))});
    for (const Case &c : cases) {
        ChartWindowState state;
        // Neither marker can come from these records, whose lock flag would read as 0 or 1. With
        // the show state missing, a reader that filled the state entry by entry would already have
        // stored the lock and the code, so the markers survive only if the whole record is checked
        // first.
        state.locked = 42;
        state.code[0] = u'Q';
        EXPECT_FALSE(read(c.entries, state)) << c.what;
        EXPECT_EQ(state.locked, 42) << c.what << ": untouched";
        EXPECT_EQ(state.code[0], u'Q') << c.what << ": untouched";
    }
}

} // namespace
