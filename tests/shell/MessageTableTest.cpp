// The program's own message table: three languages looked up by message id, the traditional
// texts their own (not a placeholder), and no line breaks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Quorvex/res/MessageTable.h"
#include "Quorvex/shell/core/ProgramText.h"

// Checks the message table from two sides: by lookup, with a language and an id offset by
// kMessageIdBase, and by walking the raw entries. The lookups cover hits, misses and the grid's
// column titles; the walks check order, completeness and the variety of the traditional texts. The
// last test is apart from the table and checks the path built for a file beside the program.
TEST(MessageTable, TextsByLanguageAndId) {
    struct Row {
        uint32_t language;
        uint32_t number;
        std::u16string text;
    };
    const Row rows[] = {
        {2052, 6000, u"价格资讯"},         {1033, 6000, u"Market Price"}, {1028, 6000, u"價格資訊"},
        {2052, 10000, u"*代码"},           {1033, 10000, u"*ID"},         {1028, 10000, u"*代碼"},
        {1033, 8018, u"Long Price Depth"}, {1033, 10203, u"Bull & Bear"}, {1028, 11099, u"買賣指示"},
    };
    for (const Row &row : rows) {
        // Starting from junk shows that a miss empties the string and does not just leave it
        // alone.
        std::u16string out = u"junk";
        EXPECT_EQ(LoadMessageTableString(row.language, kMessageIdBase + row.number, out), row.text.size());
        EXPECT_EQ(out, row.text) << row.language << "/" << row.number;
    }
}

TEST(MessageTable, MissingIdsAndLanguagesGiveNothing) {
    struct Row {
        uint32_t language;
        uint32_t messageId;
    };
    // In order: a number without an entry, a number passed without the base, a language the table
    // lacks, and the largest possible id.
    const Row rows[] = {{2052, kMessageIdBase + 1}, {2052, 6000}, {1041, kMessageIdBase + 6000}, {2052, 0xFFFFFFFF}};
    for (const Row &row : rows) {
        std::u16string out = u"junk";
        EXPECT_EQ(LoadMessageTableString(row.language, row.messageId, out), 0u);
        EXPECT_TRUE(out.empty());
    }
}

TEST(MessageTable, TraditionalChineseIsNotOnePlaceholder) {
    size_t count = 0;
    const MessageTableEntry *entries = MessageTableEntries(count);
    std::set<std::u16string> distinct;
    for (size_t i = 0; i < count; ++i)
        distinct.insert(entries[i].traditional);
    EXPECT_GT(distinct.size(), count / 2);
    EXPECT_EQ(distinct.count(u"檔案"), 0u);
}

TEST(MessageTable, EntriesAreSortedCompleteAndSingleLine) {
    size_t count = 0;
    const MessageTableEntry *entries = MessageTableEntries(count);
    // An empty table would pass the loop below without a single check.
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            // Strictly less, so a duplicate number fails as well as a wrong order.
            EXPECT_LT(entries[i - 1].number, entries[i].number);
        }
        for (const char16_t *text : {entries[i].simplified, entries[i].english, entries[i].traditional}) {
            // Must be fatal: the next line builds a string from this pointer.
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::u16string(text).find_first_of(u"\r\n"), std::u16string::npos) << entries[i].number;
        }
    }
}

TEST(MessageTable, EveryColumnTitleOfTheMarketPriceGridExists) {
    for (uint32_t language : {2052u, 1033u, 1028u})
        for (uint32_t c = 0; c < 29; ++c) {
            std::u16string out;
            EXPECT_GT(LoadMessageTableString(language, kMessageIdBase + 10000 + c, out), 0u) << language << "/" << c;
        }
}

TEST(ProgramText, FilesLiveInTheProgramFolder) {
    const auto path = GetExeFolderFilePath("UserDefMsg.ini");
    // Only the form of the path is checked; the file need not exist.
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.filename(), "UserDefMsg.ini");
}
