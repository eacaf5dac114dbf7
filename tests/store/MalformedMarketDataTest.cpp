// Market data that does not hold what it says is dropped whole, without a crash.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace storetest;

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The function gets a store that already knows IF01.
struct Case {
    const char *name;
    std::function<void(CTradingDataStore &)> apply;
};

// Overwrites the four-byte length at offset 52, so the data needs at least 56 bytes. It works on
// its own copy, and the rest of the data stays well formed.
std::vector<uint8_t> withLength(std::vector<uint8_t> data, uint32_t length) {
    std::memcpy(data.data() + 52, &length, 4);
    return data;
}

// Holds no state: the test body builds a new Harness for each case, so nothing one case leaves
// behind can reach the next.
class MalformedMarketData : public ::testing::TestWithParam<Case> {};

TEST_P(MalformedMarketData, IsDroppedWithoutACrash) {
    Harness h;
    // The product is known, so a case can't pass merely because its code is unknown to the store.
    h.store.AddProduct(u"IF01");
    // Drops whatever adding the product recorded, so the last check sees only what the malformed
    // data caused.
    h.rec.clear();
    GetParam().apply(h.store);
    // All three containers are checked in each case, whichever one the data was meant for, so a
    // half-applied body is noticed too.
    EXPECT_TRUE(h.store.chartSeries.empty());
    EXPECT_TRUE(h.store.broadcastMessages.empty());
    EXPECT_TRUE(h.store.depthBooks.empty());
    // Nothing may be recorded either: dropped data must not make a window refresh.
    EXPECT_TRUE(h.rec.lines().empty());
}

// Well-formed data for two points. Most of the minute data cases start from it and spoil one
// thing, so each shows one reason for dropping.
const std::vector<Tick> kTwo = {{20261217, 93000, 1.0, 1}, {20261217, 93100, 2.0, 1}};

INSTANTIATE_TEST_SUITE_P(Cases, MalformedMarketData,
                         ::testing::Values(Case{"LengthPastTheData",
                                                [](CTradingDataStore &s) {
                                                    auto d = minuteData(kTwo);
                                                    // The whole buffer's size as the length is too much,
                                                    // since the header comes before the compressed
                                                    // bytes: the range would end past the buffer by the
                                                    // size of the header.
                                                    d = withLength(d, static_cast<uint32_t>(d.size()));
                                                    s.ApplyMinuteData(u"IF01", d.data(), d.size(), 2);
                                                }},
                                           Case{"LengthNearFourGigabytes",
                                                [](CTradingDataStore &s) {
                                                    // A length that wraps if an offset is added in 32
                                                    // bits: 0xFFFFFFF0 + 56 gives 40, which would look
                                                    // as if it fitted.
                                                    auto d = withLength(minuteData(kTwo), 0xFFFFFFF0u);
                                                    s.ApplyMinuteData(u"IF01", d.data(), d.size(), 2);
                                                }},
                                           Case{"ShortInflate",
                                                [](CTradingDataStore &s) {
                                                    auto d = minuteData(kTwo);
                                                    s.ApplyMinuteData(u"IF01", d.data(), d.size(),
                                                                      3); // says three points, holds two
                                                }},
                                           Case{"LongInflate",
                                                [](CTradingDataStore &s) {
                                                    // One point stated, two held. The surplus isn't cut
                                                    // off as in an administrator's directory; the whole
                                                    // series is dropped.
                                                    auto d = minuteData(kTwo);
                                                    s.ApplyMinuteData(u"IF01", d.data(), d.size(), 1);
                                                }},
                                           Case{"HugePointCount",
                                                [](CTradingDataStore &s) {
                                                    // The count times the size of a point doesn't fit in
                                                    // 32 bits, so a size computed there would come out
                                                    // far too small.
                                                    auto d = minuteData(kTwo);
                                                    s.ApplyMinuteData(u"IF01", d.data(), d.size(), 0xFFFFFFFFu);
                                                }},
                                           Case{"NoHeader",
                                                [](CTradingDataStore &s) {
                                                    // Forty bytes end before the length field at 52 can
                                                    // be read.
                                                    Buf b(40);
                                                    s.ApplyMinuteData(u"IF01", b.data(), b.size(), 2);
                                                }},
                                           Case{"CorruptCompressedBytes",
                                                [](CTradingDataStore &s) {
                                                    auto d = minuteData(kTwo);
                                                    // Length and point count stay right, and XOR with a
                                                    // value other than zero changes each byte from 60
                                                    // on, so the fault lies in the compressed bytes
                                                    // alone.
                                                    for (size_t i = 60; i < d.size(); ++i)
                                                        d[i] ^= 0x5A;
                                                    s.ApplyMinuteData(u"IF01", d.data(), d.size(), 2);
                                                }},
                                           Case{"ShortBroadcast",
                                                [](CTradingDataStore &s) {
                                                    // The two-byte prefix says ten bytes of text, but
                                                    // only three follow.
                                                    Buf b(2 + 3);
                                                    b.u16(0, 10).text8(2, "abc");
                                                    s.AddBroadcastMessage(b.data(), b.size());
                                                }},
                                           Case{"BroadcastWithoutLength",
                                                [](CTradingDataStore &s) {
                                                    // A single byte can't hold the two-byte length
                                                    // prefix.
                                                    const uint8_t one = 5;
                                                    s.AddBroadcastMessage(&one, 1);
                                                }},
                                           Case{"ShortDepth",
                                                [](CTradingDataStore &s) {
                                                    Buf b(100);
                                                    s.ApplyDepthBook(u"IF01", b.data(), b.size());
                                                }},
                                           Case{"ShortQuote",
                                                [](CTradingDataStore &s) {
                                                    // The reader has to refuse 150 bytes; ApplyQuote
                                                    // runs only on a record that it accepted.
                                                    Buf b(150);
                                                    tagPRODUCTRECORD r;
                                                    if (store::readQuoteData(u"IF01", b.data(), b.size(), r))
                                                        s.ApplyQuote(r);
                                                }},
                                           Case{"NullData",
                                                [](CTradingDataStore &s) {
                                                    // The sizes are not zero, so a check of the size
                                                    // alone would let these null pointers through.
                                                    s.ApplyMinuteData(u"IF01", nullptr, 100, 2);
                                                    s.ApplyDepthBook(u"IF01", nullptr, 104);
                                                    s.AddBroadcastMessage(nullptr, 10);
                                                }}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MalformedMarketDataNoDecompressor, MinuteDataIsDropped) {
    // A bare store without the Harness, so nothing has given it a decompressor.
    CTradingDataStore s;
    auto d = minuteData(kTwo);
    // Data and point count are both correct here, so the missing decompressor is what makes the
    // store drop them, again without a crash.
    s.ApplyMinuteData(u"IF01", d.data(), d.size(), 2);
    EXPECT_TRUE(s.chartSeries.empty());
}

} // namespace
