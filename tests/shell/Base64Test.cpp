// The Base64 coder of window-state blobs: the RFC 4648 vectors, white space, the page growth
// and the cap of the page buffer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quorvex/shell/core/Base64.h"

namespace {

// Checks the Base64 coder through the page buffer it writes into. The encode and decode helpers
// each make a fresh buffer, run one call and copy the result out before the buffer is released, so
// the text tests compare plain strings. The tests on page growth, the cap and appending hold the
// buffer themselves, because they read its counts or need it across two calls.
struct BufferDeleter {
    void operator()(PageBuffer *b) const { ReleasePageBuffer(b); }
};
using Buffer = std::unique_ptr<PageBuffer, BufferDeleter>;

Buffer newBuffer(size_t maxPages = kPageBufferMaxPages) {
    return Buffer(CreatePageBuffer(maxPages));
}

std::string encode(const std::string &in) {
    Buffer buffer = newBuffer();
    const char *text = Base64Encode(in.data(), buffer.get(), uint32_t(in.size()));
    return text ? std::string(text) : std::string("<null>");
}

// Takes the length from written, not from a zero byte, since decoded data may hold zeros; the
// buffer is fresh, so written counts this call alone. A null result becomes "<null>", which keeps
// a refusal apart from an empty result.
std::string decode(const std::string &text) {
    Buffer buffer = newBuffer();
    const uint8_t *bytes = Base64Decode(buffer.get(), text.data(), uint32_t(text.size()));
    return bytes ? std::string(reinterpret_cast<const char *>(bytes), buffer->written) : std::string("<null>");
}

} // namespace

TEST(Base64, RfcVectorsRoundTrip) {
    struct Row {
        const char *plain;
        const char *text;
    };
    const Row rows[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"},
                        {"abc", "YWJj"},
                        {"ab", "YWI="},
                        {"a", "YQ=="}};
    for (const Row &row : rows) {
        EXPECT_EQ(encode(row.plain), row.text);
        EXPECT_EQ(decode(row.text), row.plain);
    }
}

TEST(Base64, DecodeSkipsCharactersOutsideTheAlphabet) {
    struct Row {
        const char *text;
        const char *plain;
    };
    const Row rows[] = {{"YW Jj", "abc"}, {"Zm9v\r\nYmFy", "foobar"}, {"\tZm9v YmE=", "fooba"}, {"Y*W-J.j", "abc"}};
    for (const Row &row : rows)
        EXPECT_EQ(decode(row.text), row.plain) << row.text;
}

TEST(Base64, DecodeStopsAtTheFirstPadding) {
    EXPECT_EQ(decode("YWI=YWJj"), "ab");
    EXPECT_EQ(decode("=YWJj"), "");
}

TEST(Base64, LoneLastCharacterCarriesNoByte) {
    // The first four characters give "abc"; the Z left over holds six bits, less than a byte, and
    // is dropped.
    EXPECT_EQ(decode("YWJjZ"), "abc");
    EXPECT_EQ(decode("Z"), "");
}

TEST(Base64, AllByteValuesRoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(char(i));
    EXPECT_EQ(decode(encode(all)), all);
}

TEST(Base64, FiveThousandBytesGiveSixThousandSixHundredSixtyEightCharacters) {
    Buffer buffer = newBuffer();
    const std::vector<uint8_t> input(5000, 0x5A);
    const char *text = Base64Encode(input.data(), buffer.get(), 5000);
    ASSERT_NE(text, nullptr);
    // 5,000 bytes make 1,666 full groups of three and one partly filled: 1,667 groups of four
    // characters. The closing zero is not counted in written.
    EXPECT_EQ(std::string(text).size(), 6668u);
    EXPECT_EQ(buffer->written, 6668u);
    // The text and its zero fill whole pages from the start: two of 4,096 bytes.
    EXPECT_EQ(buffer->committedPages, (6669 + buffer->pageSize - 1) / buffer->pageSize);
}

TEST(Base64, TextEndingAtAPageEndStillGetsItsZero) {
    Buffer buffer = newBuffer();
    const size_t page = buffer->pageSize;
    const std::vector<uint8_t> input(page / 4 * 3, 1); // exactly one page of text
    const char *text = Base64Encode(input.data(), buffer.get(), uint32_t(input.size()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(buffer->committedPages, 2u);
    EXPECT_EQ(text[page], '\0');
}

TEST(Base64, OverTheCapIsRefused) {
    Buffer buffer = newBuffer(2);
    const size_t page = buffer->pageSize;
    // With 4,096-byte pages this is 6,141 bytes, which give 8,188 characters plus the zero: 8,189
    // of 8,192.
    const std::vector<uint8_t> fits(page / 4 * 3 * 2 - 3, 1);
    EXPECT_NE(Base64Encode(fits.data(), buffer.get(), uint32_t(fits.size())), nullptr);
    Buffer small = newBuffer(2);
    const std::vector<uint8_t> tooMuch(page / 4 * 3 * 2, 1); // the zero byte would need a third page
    EXPECT_EQ(Base64Encode(tooMuch.data(), small.get(), uint32_t(tooMuch.size())), nullptr);
    EXPECT_EQ(small->written, 0u);
    Buffer decodeBuffer = newBuffer(1);
    // Decoding obeys the cap too: with 4,096-byte pages, 8,192 characters stand for 6,144 bytes,
    // more than the one page allowed.
    const std::string longText(page * 2, 'A');
    EXPECT_EQ(Base64Decode(decodeBuffer.get(), longText.data(), uint32_t(longText.size())), nullptr);
}

TEST(Base64, TheDefaultCapIsTenThousandPages) {
    Buffer buffer = newBuffer();
    EXPECT_EQ(buffer->maxPages, 10000u);
}

TEST(Base64, EncodingAppendsAtTheWrittenPosition) {
    Buffer buffer = newBuffer();
    Base64Encode("ab", buffer.get(), 2);
    // The returned pointer is the start of the buffer, not of the new text, and the second call
    // writes over the first one's zero.
    const char *text = Base64Encode("abc", buffer.get(), 3);
    EXPECT_EQ(std::string(text), "YWI=YWJj");
}
