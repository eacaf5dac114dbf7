// The shared parts of a window-state record: the layout-only record byte for byte, the
// all-or-nothing reading of the placement, the product-code texts that are taken and those that
// count as missing, and the frame and title tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/core/WindowStateRecord.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/FrameTable.h"
#include "Quorvex/windows/grid/GridFocus.h"
#include "Quorvex/windows/WindowTitles.h"

namespace {

// Copies the written entries out into a vector, so a test can compare them as a value or hand them
// to a reading store.
std::vector<uint8_t> blobOf(const CTagValueStore &store) {
    return std::vector<uint8_t>(store.WriteBlob(), store.WriteBlob() + store.WriteSize());
}

CTagValueStore readStore(const std::vector<uint8_t> &blob) {
    CTagValueStore store;
    store.SetReadBlob(blob.data(), blob.size());
    return store;
}

// Appends one entry as tag, length and value. Tag 2 with le32(10) gives 02 00 00 00, 04 00 00 00,
// 0A 00 00 00. Nothing is checked or merged, which lets the tests build records with repeated
// tags, wrong lengths or unterminated texts.
void addEntry(std::vector<uint8_t> &blob, uint32_t tag, const std::vector<uint8_t> &bytes) {
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    // Shifting by 0, 8, 16 and 24 puts the lowest byte first whatever the byte order of the
    // machine running the test.
    for (uint32_t word : {tag, length})
        for (int shift = 0; shift < 32; shift += 8)
            blob.push_back(static_cast<uint8_t>(word >> shift));
    blob.insert(blob.end(), bytes.begin(), bytes.end());
}

// The narrowing casts keep the low eight bits of each shifted value: 300 (0x012C) becomes 2C 01 00
// 00.
std::vector<uint8_t> le32(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// Pins the written form itself. Reading accepts the entries in any order, so a round trip would
// not notice a changed order; comparing the whole blob does.
TEST(WindowStateRecord, LayoutOnlyRecordHasTagsTwoToFiveThenSevenLittleEndian) {
    CTagValueStore store;
    // The negative left shows that the sign survives as two's complement, and 0x0102 has two
    // different bytes, so a swapped byte order cannot pass unseen.
    WriteFramePlacement(store, FramePlacement{-3, 0x0102, 640, 480, SW_SHOWMAXIMIZED});
    const std::vector<uint8_t> expected = {
        0x02, 0, 0, 0, 4, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, // left -3
        0x03, 0, 0, 0, 4, 0, 0, 0, 0x02, 0x01, 0,    0,    // top 258
        0x04, 0, 0, 0, 4, 0, 0, 0, 0x80, 0x02, 0,    0,    // width 640
        0x05, 0, 0, 0, 4, 0, 0, 0, 0xE0, 0x01, 0,    0,    // height 480
        0x07, 0, 0, 0, 4, 0, 0, 0, 0x03, 0,    0,    0,    // show command: maximised
    };
    EXPECT_EQ(blobOf(store), expected);
}

// The first half gives the entries out of order with a second left of 99 that must lose to the
// earlier 10. The second half spoils one required entry at a time and expects the caller's
// placement to stay as it was.
TEST(WindowStateRecord, PlacementIsReadWholeInAnyOrderOrNotAtAll) {
    // The order of entries carries no meaning; the first entry of a tag wins.
    std::vector<uint8_t> blob;
    addEntry(blob, WST_SHOW_STATE, le32(SW_SHOWMINIMIZED));
    addEntry(blob, WST_HEIGHT, le32(90));
    addEntry(blob, WST_LEFT, le32(10));
    addEntry(blob, WST_LEFT, le32(99));
    addEntry(blob, WST_TOP, le32(20));
    addEntry(blob, WST_WIDTH, le32(300));
    FramePlacement placement;
    ASSERT_TRUE(ReadFramePlacement(readStore(blob), placement));
    EXPECT_EQ(placement.left, 10);
    EXPECT_EQ(placement.top, 20);
    EXPECT_EQ(placement.width, 300);
    EXPECT_EQ(placement.height, 90);
    EXPECT_EQ(placement.showCommand, SW_SHOWMINIMIZED);

    // Each required tag missing, or at a length other than 4: nothing is taken.
    for (uint32_t dropped : {WST_LEFT, WST_TOP, WST_WIDTH, WST_HEIGHT, WST_SHOW_STATE}) {
        // With false the dropped tag is left out altogether; with true it is present but holds two
        // bytes. Five tags in two ways make ten broken records.
        for (bool shortValue : {false, true}) {
            std::vector<uint8_t> partial;
            for (uint32_t tag : {WST_LEFT, WST_TOP, WST_WIDTH, WST_HEIGHT, WST_SHOW_STATE})
                if (tag != dropped)
                    addEntry(partial, tag, le32(7));
                else if (shortValue)
                    addEntry(partial, tag, {7, 0});
            // The starting values 1 to 5 all differ from the 7 in the good entries, so a field
            // filled in before the fault was found would show up below.
            FramePlacement untouched{1, 2, 3, 4, 5};
            EXPECT_FALSE(ReadFramePlacement(readStore(partial), untouched)) << dropped;
            EXPECT_EQ(untouched.left, 1);
            EXPECT_EQ(untouched.showCommand, 5u);
        }
    }
}

// The two coordinates are clamped separately and the far edge moves with the origin: left -40 with
// width 300 becomes left 0 with width 300, not the 260 that lay right of zero.
TEST(WindowStateRecord, NegativeOriginIsClampedToZeroAndTheSizeKept) {
    const FramePlacement clamped = ClampFrameOrigin({-40, -1, 300, 200, SW_SHOWNORMAL});
    EXPECT_EQ(clamped.left, 0);
    EXPECT_EQ(clamped.top, 0);
    EXPECT_EQ(clamped.width, 300);
    EXPECT_EQ(clamped.height, 200);
    EXPECT_EQ(ClampFrameOrigin({0, 5, 1, 1, 1}).top, 5);
}

// The texts are UTF-16 with the low byte first and must end in a zero unit. An entry holding just
// that zero is a valid empty code, while an entry of no bytes counts as missing.
TEST(WindowStateRecord, ProductCodeTextsAreTakenOnlyWhenWholeAndTerminated) {
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        bool taken;
    };
    // Both bytes of a unit are 'A', so 100 bytes are 50 units of 0x4141; clearing the last two
    // bytes turns the fiftieth into the terminator.
    std::vector<uint8_t> fifty(100, 'A');
    fifty[98] = fifty[99] = 0; // 49 characters and the zero: the longest taken
    // 102 bytes, an even length and properly terminated, so the size limit is the one rule this
    // text breaks.
    std::vector<uint8_t> tooLong(102, 'A');
    tooLong[100] = tooLong[101] = 0;
    const Case cases[] = {
        {"code", {'H', 0, 'S', 0, 'I', 0, 0, 0}, true},
        {"empty code", {0, 0}, true},
        {"longest", fifty, true},
        {"no terminator", {'H', 0, 'S', 0}, false},
        {"odd length", {'H', 0, 0}, false},
        {"zero length", {}, false},
        {"past 100 bytes", tooLong, false},
    };
    // The three tags go through the same cases, because the rules for a code do not depend on
    // which one is read.
    for (uint32_t tag : {WST_PRODUCT_CODE, WST_ORDER_PRODUCT_CODE, WST_TICKER_PRODUCT_CODE})
        for (const Case &c : cases) {
            std::vector<uint8_t> blob;
            addEntry(blob, tag, c.bytes);
            StateProductCode code;
            // A mark that a refused text must leave in place: the reader may not touch the
            // caller's code before it has accepted the entry.
            code.code[0] = u'X';
            EXPECT_EQ(ReadStateProductCode(readStore(blob), tag, code), c.taken) << c.name;
            if (!c.taken) {
                EXPECT_EQ(code.code[0], u'X') << c.name;
            }
        }
}

TEST(WindowStateRecord, WrittenCodesReadBackAndOverlongOnesAreCut) {
    CTagValueStore store;
    WriteStateProductCode(store, WST_PRODUCT_CODE, u"HSIZ6");
    // 80 characters are more than a code holds. The writer cuts them to 49 and the terminator,
    // exactly the longest text the reader takes; without the cut the code would be lost on
    // reading.
    WriteStateProductCode(store, WST_TICKER_PRODUCT_CODE, std::u16string(80, u'Q'));
    const CTagValueStore read = readStore(blobOf(store));
    StateProductCode code;
    ASSERT_TRUE(ReadStateProductCode(read, WST_PRODUCT_CODE, code));
    EXPECT_EQ(std::u16string(code.code), u"HSIZ6");
    ASSERT_TRUE(ReadStateProductCode(read, WST_TICKER_PRODUCT_CODE, code));
    EXPECT_EQ(std::u16string(code.code), std::u16string(49, u'Q'));
}

TEST(FrameTable, RowsGiveSizesFixedFramesButtonsAndHelpPages) {
    // Expected values of one table row. The button pairs are bitmap and toggle, in the order of
    // the table, and a null help means that the frame has no help page.
    struct Row {
        uint32_t type;
        int32_t width, height, fixed;
        std::vector<std::pair<uint32_t, int32_t>> buttons;
        const char16_t *help;
    };
    const Row rows[] = {
        {WT_MARKETPRICE, 0, 0, 0, {{141, 0}, {148, 1}}, u"Market Price Window.htm"},
        {WT_PRICEDEPTH, 900, 100, 0, {{141, 0}, {143, 0}, {148, 0}, {181, 0}}, u"Price Depth Window.htm"},
        {WT_ORDER, 375, 260, 1, {{141, 0}}, u"Order Entry Window.htm"},
        {WT_QUICKORDER, 320, 250, 1, {{141, 0}, {143, 0}, {148, 1}}, u"Quick Order Window.htm"},
        {WT_TRADESTATISTICS, 0, 200, 0, {{141, 0}}, u"Trade Statistics Window.htm"},
        {WT_CONNECTIONSTATUS, 400, 200, 0, {{141, 0}, {184, 0}}, u"Connection Status Window.htm"},
        {WT_CLOCK, 350, 100, 0, {}, nullptr},
        {WT_CHECKBANKTRANSFER, 640, 480, 0, {}, nullptr},
        // The chart windows: 600 x 500 with help and product buttons.
        {WT_SIMPLEGRAPH, 600, 500, 0, {{141, 0}, {143, 0}}, u"Intraday Chart Window.htm"},
        {WT_TICKGRAPH, 600, 500, 0, {{141, 0}, {143, 0}}, u"Ticker Chart Window.htm"},
        {WT_GRAPH, 600, 500, 0, {{141, 0}, {143, 0}}, u"Intraday Chart Professional Window.htm"},
    };
    for (const Row &row : rows) {
        const tagFRAMESHAPE *shape = FindFrameShape(row.type);
        ASSERT_NE(shape, nullptr) << row.type;
        EXPECT_EQ(shape->width, row.width) << row.type;
        EXPECT_EQ(shape->height, row.height) << row.type;
        EXPECT_EQ(shape->fixedFrame, row.fixed) << row.type;
        // Stops the test when the counts differ, since the loop below indexes the table's buttons
        // by the expected count.
        ASSERT_EQ(shape->buttonCount, row.buttons.size()) << row.type;
        for (size_t n = 0; n < row.buttons.size(); ++n) {
            EXPECT_EQ(shape->buttons[n].bitmap, row.buttons[n].first) << row.type << " button " << n + 1;
            EXPECT_EQ(shape->buttons[n].toggle, row.buttons[n].second) << row.type << " button " << n + 1;
        }
        EXPECT_EQ(shape->helpPage == nullptr, row.help == nullptr) << row.type;
        if (row.help) {
            EXPECT_EQ(std::u16string(shape->helpPage), row.help) << row.type;
        }
    }
    // Eleven rows are compared above; the total makes an added or removed row fail here too. A
    // type without a row gives null, which callers have to check for.
    EXPECT_EQ(FrameShapes().size(), 17u);
    EXPECT_EQ(FindFrameShape(WT_GLOBALSETTINGS), nullptr);
}

// The row's form decides how the title is built. For the order, market price and ticker windows a
// detail follows the name after " - ", and with an empty detail the separator goes as well; the
// clock's form ignores the detail.
TEST(WindowTitles, FormsJoinTheNameAndTheDetail) {
    struct Case {
        uint32_t type;
        std::u16string detail;
        std::u16string title;
    };
    const Case cases[] = {
        {WT_ORDER, u"HSIZ6", u"Enter Order - HSIZ6"},
        {WT_MARKETPRICE, u"List 1", u"Enter Order - List 1"},
        {WT_TICKER, u"", u"Enter Order"},
        {WT_TICKER, u"HSIZ6", u"Enter Order - HSIZ6"},
        {WT_LONGPRICEDEPTH, u"", u"Enter Order"},
        {WT_CLOCK, u"ignored", u"Enter Order"},
    };
    for (const Case &c : cases) {
        const tagWINDOWTITLE *row = FindWindowTitle(c.type);
        ASSERT_NE(row, nullptr) << c.type;
        EXPECT_EQ(ComposeWindowTitle(row->form, u"Enter Order", c.detail), c.title) << c.type;
    }
    EXPECT_EQ(FindWindowTitle(WT_CHECKBANKTRANSFER)->nameId, 6017u);
    EXPECT_EQ(FindWindowTitle(WT_LONGPRICEDEPTH)->nameId, 8018u);
    EXPECT_EQ(FindWindowTitle(WT_MARGINCHECK), nullptr); // a string of the language module instead
}

// Focus rows count from 1 and entries from 0, so row 3 of 3 is entry 2. Row 0, negative rows, rows
// past the end and any row of an empty list give no entry.
TEST(GridFocus, FocusRowsStandForEntriesOnlyInsideTheList) {
    struct Case {
        int row;
        size_t entries;
        std::optional<size_t> entry;
    };
    const Case cases[] = {
        {1, 3, 0}, {3, 3, 2}, {4, 3, std::nullopt}, {0, 3, std::nullopt}, {-1, 3, std::nullopt}, {1, 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EntryOfFocusRow(c.row, c.entries), c.entry) << c.row << " of " << c.entries;
}

} // namespace
