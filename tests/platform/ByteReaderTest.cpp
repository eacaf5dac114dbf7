/*
 * Pins down the byte layout shared by ByteWriter and ByteReader and the reader's behaviour at the
 * end of its data. The written bytes are compared with a literal array before they are read back,
 * so a mistake made alike on both sides would still show. The other tests cover failed reads,
 * fixed-width text and readers limited to a part of the buffer.
 */
#include "platform/core/ByteReader.h"
#include "platform/core/ByteWriter.h"

#include <functional>
#include <gtest/gtest.h>

using platform::ByteReader;
using platform::ByteWriter;

TEST(ByteReader, ReadsLittleEndianScalarsWrittenByTheWriter) {
    ByteWriter w;
    w.u8(0x12);
    w.u16(0x3456);
    w.u32(0x789ABCDE);
    w.u64(0x0102030405060708ULL);
    w.i32(-5);
    w.f32(1.5f);
    w.f64(-2.25);
    // 31 bytes, lowest byte first, with no padding between values: -5 is FB FF FF FF and 1.5f is
    // 00 00 C0 3F.
    const std::vector<uint8_t> golden = {0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0x08, 0x07, 0x06, 0x05, 0x04,
                                         0x03, 0x02, 0x01, 0xFB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xC0};
    ASSERT_EQ(w.buffer(), golden);

    ByteReader r(golden.data(), golden.size());
    uint8_t a;
    uint16_t b;
    uint32_t c;
    uint64_t d;
    int32_t e;
    float f;
    double g;
    ASSERT_TRUE(r.u8(a) && r.u16(b) && r.u32(c) && r.u64(d) && r.i32(e) && r.f32(f) && r.f64(g));
    EXPECT_EQ(a, 0x12);
    EXPECT_EQ(b, 0x3456);
    EXPECT_EQ(c, 0x789ABCDEu);
    EXPECT_EQ(d, 0x0102030405060708ULL);
    EXPECT_EQ(e, -5);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(g, -2.25);
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, RefusesEveryReadPastTheEndAndLeavesOutputUntouched) {
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* name;
        size_t before; // bytes skipped first
        std::function<bool(ByteReader&)> read;
    };
    // Recognisable fill values, checked after the loop to show that the failed reads wrote
    // nothing.
    uint32_t u32 = 0xAAAAAAAA;
    uint64_t u64 = 0xAAAAAAAAAAAAAAAA;
    uint16_t u16 = 0xAAAA;
    char16_t text16[4] = {u'x', u'x', u'x', u'x'};
    char text8[8] = "xxxxxxx";
    uint8_t raw[8] = {};
    // Most rows miss by little: a u32 at offset 3 needs 7 bytes of 6. The huge skip starts at 1,
    // where adding SIZE_MAX would wrap round to 0 and look valid.
    const Case cases[] = {
        {"u32 at 3", 3, [&](ByteReader& r) { return r.u32(u32); }},
        {"u64 in 6", 0, [&](ByteReader& r) { return r.u64(u64); }},
        {"u16 at 5", 5, [&](ByteReader& r) { return r.u16(u16); }},
        {"text16 width 4 at 0", 0, [&](ByteReader& r) { return r.text16(text16, 4); }},
        {"text8 width 8", 0, [&](ByteReader& r) { return r.text8(text8, 8); }},
        {"bytes 7", 0, [&](ByteReader& r) { return r.bytes(raw, 7); }},
        {"skip huge", 1, [&](ByteReader& r) { return r.skip(SIZE_MAX); }},
        {"seek past end", 0, [&](ByteReader& r) { return r.seek(7); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader r(data, sizeof data);
        ASSERT_TRUE(r.skip(c.before));
        EXPECT_FALSE(c.read(r));
        EXPECT_FALSE(r.ok());
        uint8_t one = 0;
        // Bytes may still be left here, but the failure sticks until a new reader is made.
        EXPECT_FALSE(r.u8(one)) << "a failed reader stays failed";
    }
    EXPECT_EQ(u32, 0xAAAAAAAAu);
    EXPECT_EQ(u64, 0xAAAAAAAAAAAAAAAAULL);
    EXPECT_EQ(u16, 0xAAAA);
    EXPECT_EQ(text16[0], u'x');
    EXPECT_EQ(text8[0], 'x');
}

TEST(ByteReader, FixedTextFieldsStopAtTheirWidthAndTerminate) {
    ByteWriter w;
    w.text16(u"ABCDEFG", 4); // cut to three units
    w.bytes("HIJKLMNO", 8);  // no terminator inside the field
    ByteReader r(w.buffer().data(), w.size());
    char16_t wide[4];
    char narrow[8];
    ASSERT_TRUE(r.text16(wide, 4));
    // The field is full, so its eighth character gives way to the terminator.
    ASSERT_TRUE(r.text8(narrow, 8));
    EXPECT_EQ(std::u16string(wide), u"ABC");
    EXPECT_EQ(std::string(narrow), "HIJKLMN");
}

TEST(ByteReader, SubReaderCoversOnlyItsBytes) {
    const uint8_t data[] = {1, 0, 0, 0, 2, 0, 0, 0};
    ByteReader r(data, sizeof data);
    ByteReader part;
    ASSERT_TRUE(r.sub(4, part));
    uint32_t v = 0;
    EXPECT_TRUE(part.u32(v));
    EXPECT_EQ(v, 1u);
    // The part ends after 4 bytes. Its failure does not touch r, which continues behind the part.
    EXPECT_FALSE(part.u32(v));
    EXPECT_TRUE(r.u32(v));
    EXPECT_EQ(v, 2u);
    // Offset 5 would need bytes up to 9 of 8, while offset 4 ends exactly at the end.
    EXPECT_FALSE(platform::readAt(data, sizeof data, 5, v));
    EXPECT_TRUE(platform::readAt(data, sizeof data, 4, v));
}
