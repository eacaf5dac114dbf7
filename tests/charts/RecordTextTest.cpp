// The record texts the table and the clipboard share, and the bitmap file's bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Quorvex/charts/BmpFile.h"
#include "Quorvex/charts/RecordText.h"
#include "tests/charts/BarFixtures.h"

namespace {

// Minute keys name calendar fields of UTC+8; the machine's zone is set to it while a test runs.
class InChinaTime : public testing::Test {
protected:
    // Setting TZ alone is not enough: tzset makes the C library read it again, so the pair has to
    // stay together and in this order. Without a fixed zone the expected "09:31" would depend on
    // the machine.
    void SetUp() override {
        if (const char *zone = std::getenv("TZ"))
            m_restore = zone;
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
    void TearDown() override {
        // An empty m_restore stands for a machine that had no TZ, so the variable is removed;
        // setting it to "" would select UTC instead of the system's default zone.
        if (m_restore.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_restore.c_str(), 1);
        tzset();
    }

private:
    std::string m_restore;
};

// The value is above the signed 32-bit maximum of 2147483647, hence the unsigned suffix. In this
// form 2032 is the last whole year that fits in 32 bits.
constexpr uint32_t kMarch14At0931 = 3603140931u; // (2026 - 1990) * 100000000 + 03140931

// The key comes first here but last in the fixture's bar, and the volume is set afterwards because
// that call does not take it.
tagKLINEDATA bar(uint32_t key, float open, float high, float low, float close, float volume) {
    tagKLINEDATA b = charttest::bar(open, high, low, close, key);
    b.volume = volume;
    return b;
}

// Each line is returned without its "\r\n". For "a\r\nb\r\n" the ends are found at 1 and 4, giving
// "a" and "b" and leaving from at 6, the text's size. A tail without a line end is not returned
// but fails the check below; an empty text gives no lines and passes.
std::vector<std::u16string> linesOf(const std::u16string &text) {
    std::vector<std::u16string> lines;
    size_t from = 0;
    for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    EXPECT_EQ(from, text.size()) << "the text ends with a line end";
    return lines;
}

} // namespace

// The prices are exact in a float, so three decimals compare exactly. The volume is padded on the
// left to ten characters. In the clipboard the fields are joined by tabs, and the two lines end
// differently: the titles with a tab, the record with a space.
TEST_F(InChinaTime, RecordFieldsAndTheClipboardLine) {
    const tagKLINEDATA example = bar(kMarch14At0931, 3056.5f, 3060, 3050, 3058, 1200);
    const auto fields = recordtext::RecordFields(example);
    EXPECT_EQ(fields[0], u"3056.500");
    EXPECT_EQ(fields[4], u"      1200");
    EXPECT_EQ(fields[5], u"03/14/09:31");

    CKData series;
    series.Add(example);
    const std::vector<std::u16string> lines = linesOf(recordtext::RecordsClipboardText(series));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"开盘\t最高\t最低\t收盘\t成交量\t日期\t");
    EXPECT_EQ(lines[1], u"3056.500\t3060.000\t3050.000\t3058.000\t      1200\t03/14/09:31 ");
}

TEST_F(InChinaTime, TheClipboardListsAtMost3000BarsFromTheFirst) {
    CKData series;
    for (int i = 0; i < 3500; ++i)
        series.Add(bar(kMarch14At0931, static_cast<float>(i), 1, 1, 1, 1));
    const std::vector<std::u16string> lines = linesOf(recordtext::RecordsClipboardText(series));
    ASSERT_EQ(lines.size(), 3001u);
    EXPECT_EQ(lines[1].substr(0, 6), u"0.000\t");
    EXPECT_EQ(lines[3000].substr(0, 9), u"2999.000\t");

    EXPECT_EQ(linesOf(recordtext::RecordsClipboardText(CKData())).size(), 1u); // the titles alone
}

TEST(BmpFile, BitsFollowTheDisplayDepth) {
    // The pairs sit on both sides of each step: up to 1 gives 1, up to 4 gives 4, up to 8 gives 8,
    // and deeper displays give 24. Depth 16 must not come back as 16, because Encode returns
    // nothing for that bit count.
    const struct {
        int depth, bits;
    } cases[] = {{0, 1}, {1, 1}, {2, 4}, {4, 4}, {5, 8}, {8, 8}, {15, 24}, {16, 24}, {24, 24}, {32, 24}};
    for (const auto &c : cases)
        EXPECT_EQ(bmpfile::BitsForDepth(c.depth), c.bits) << c.depth;
}

// Three pixels over three: red, green, blue on top, white, black, grey below.
const uint32_t kFixture[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};

// The expected 14-byte file header and 40-byte info header of a 3 by 2 picture, low byte first.
// The size gets three bytes and the offset two, enough for the fixtures here: 1086 is written as
// 0x3E, 0x04, 0. The positive height means the rows are stored from the bottom up.
std::vector<uint8_t> headers(uint32_t size, uint32_t offset, uint8_t bits) {
    std::vector<uint8_t> bytes = {'B',
                                  'M',
                                  uint8_t(size),
                                  uint8_t(size >> 8),
                                  uint8_t(size >> 16),
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  uint8_t(offset),
                                  uint8_t(offset >> 8),
                                  0,
                                  0,
                                  40,
                                  0,
                                  0,
                                  0,
                                  3,
                                  0,
                                  0,
                                  0,
                                  2,
                                  0,
                                  0,
                                  0,
                                  1,
                                  0,
                                  bits,
                                  0};
    // The bytes from 30 on, starting with the compression field, are expected to be zero.
    bytes.resize(54, 0);
    return bytes;
}

// A row is 3 * 3 = 9 bytes, padded to 12 because BMP rows end on a multiple of four; 54 + 2 * 12 =
// 78.
TEST(BmpFile, FixtureAt24Bits) {
    std::vector<uint8_t> expected = headers(78, 54, 24);
    const std::vector<uint8_t> rows = {
        0xFF, 0xFF, 0xFF, 0, 0,    0, 0x80, 0x80, 0x80, 0, 0, 0,  // bottom row first
        0,    0,    0xFF, 0, 0xFF, 0, 0xFF, 0,    0,    0, 0, 0}; // blue, green, red bytes
    expected.insert(expected.end(), rows.begin(), rows.end());
    EXPECT_EQ(bmpfile::Encode(kFixture, 3, 2, 3, 24), expected);
}

TEST(BmpFile, FixtureAt8BitsWithItsColourTable) {
    const std::vector<uint8_t> file = bmpfile::Encode(kFixture, 3, 2, 3, 8);
    // 54 bytes of headers, 256 colours of 4 bytes and two rows of 3 pixels padded to 4: 54 + 1024
    // + 8 = 1086, with the pixels from 1078.
    ASSERT_EQ(file.size(), 1086u);
    const std::vector<uint8_t> head(file.begin(), file.begin() + 54);
    EXPECT_EQ(head, headers(1086, 1078, 8));
    const auto entry = [&](int i) {
        return std::vector<uint8_t>(file.begin() + 54 + 4 * i, file.begin() + 58 + 4 * i);
    };
    EXPECT_EQ(entry(0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(entry(1), (std::vector<uint8_t>{0, 0, 0x80, 0})); // blue, green, red, 0
    EXPECT_EQ(entry(9), (std::vector<uint8_t>{0, 0, 0xFF, 0}));
    EXPECT_EQ(entry(255), (std::vector<uint8_t>{238, 238, 238, 0}));
    const std::vector<uint8_t> rows(file.begin() + 1078, file.end());
    // Colour table indices, bottom row first: white 15, black 0, grey 8 and a padding byte, then
    // red 9, green 10, blue 12 and padding. Index 9 is the red entry checked above.
    EXPECT_EQ(rows, (std::vector<uint8_t>{15, 0, 8, 0, 9, 10, 12, 0}));
}

TEST(BmpFile, FewerBitsPackPixelsFromTheHighBits) {
    const std::vector<uint8_t> four = bmpfile::Encode(kFixture, 3, 2, 3, 4);
    // 16 colours take 64 bytes, and a row of three half bytes fills two bytes, padded to four. The
    // indices are those of the 8-bit file, the left pixel in the high half: white and black make
    // 0xF0.
    ASSERT_EQ(four.size(), 54u + 64 + 8);
    EXPECT_EQ(four[10], 54 + 64);
    EXPECT_EQ((std::vector<uint8_t>(four.end() - 8, four.end())),
              (std::vector<uint8_t>{0xF0, 0x80, 0, 0, 0x9A, 0xC0, 0, 0}));
    const std::vector<uint8_t> one = bmpfile::Encode(kFixture, 3, 2, 3, 1);
    ASSERT_EQ(one.size(), 54u + 8 + 8);
    // 0xA0 is binary 1010 0000: white 1, black 0, grey 1. In the row above, red, green and blue
    // all become 0.
    EXPECT_EQ((std::vector<uint8_t>(one.end() - 8, one.end())), (std::vector<uint8_t>{0xA0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(BmpFile, AChart700By480) {
    std::vector<uint32_t> pixels(700 * 480, 0xCED4D7);
    const std::vector<uint8_t> file = bmpfile::Encode(pixels.data(), 700, 480, 700, 24);
    // 700 * 3 = 2100 is already a multiple of four, so no padding is added: 2100 * 480 + 54 =
    // 1008054.
    ASSERT_EQ(file.size(), 1008054u);
    const auto word = [&](size_t at) {
        // The top byte is made unsigned before the shift; as a promoted int, a value of 0x80 or
        // more would be shifted into the sign bit.
        return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24;
    };
    EXPECT_EQ(word(2), 1008054u);
    EXPECT_EQ(word(10), 54u);
    EXPECT_EQ(word(18), 700u);
    EXPECT_EQ(word(22), 480u);
    EXPECT_EQ(bmpfile::Encode(pixels.data(), 700, 480, 700, 8).size(), 1078u + 700 * 480);
    EXPECT_EQ(bmpfile::ImageBytes(8, 700, 480), 700 * 480);

    // Null pixels, a zero width and a bit count of 16 each give an empty vector, which is how a
    // caller sees that there is no file.
    EXPECT_TRUE(bmpfile::Encode(nullptr, 1, 1, 1, 24).empty());
    EXPECT_TRUE(bmpfile::Encode(pixels.data(), 0, 480, 700, 24).empty());
    EXPECT_TRUE(bmpfile::Encode(pixels.data(), 700, 480, 700, 16).empty());
}
