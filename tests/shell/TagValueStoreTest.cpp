// Window-state blobs: the documented 26-byte layout, first entry wins, and stored blobs that are
// cut short or claim huge lengths are read without touching a byte past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quorvex/shell/core/TagValueStore.h"

namespace {

// Copies the written bytes out by pointer and size, so a failed comparison prints whole vectors
// instead of two addresses.
std::vector<uint8_t> bytesOf(const CTagValueStore &store) {
    return std::vector<uint8_t>(store.WriteBlob(), store.WriteBlob() + store.WriteSize());
}

// Appends the low byte first, so the blob is little-endian on any host: 5 becomes 05 00 00 00.
void putU32(std::vector<uint8_t> &blob, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        blob.push_back(uint8_t(v >> (8 * i)));
}

// The blob of the documented example: tag 2 with 4 bytes, then tag 100 with "AB" and its zero.
std::vector<uint8_t> exampleBlob() {
    // Each entry is a 4-byte tag, a 4-byte length and the value, with no padding between entries:
    // 8 + 4 for tag 2, then 8 + 6 for tag 100 (0x64), 26 bytes in total.
    return {0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x64,
            0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42, 0x00, 0x00, 0x00};
}

// Callers may pass a temporary vector that is gone before the returned store is searched, so the
// tests need a store whose read side does not depend on the caller's bytes.
CTagValueStore readerOf(const std::vector<uint8_t> &blob) {
    CTagValueStore store;
    store.SetReadBlob(blob.data(), blob.size());
    return store;
}

} // namespace

TEST(TagValueStore, AddBuildsTheDocumentedTwentySixBytes) {
    CTagValueStore store;
    const uint8_t value[4] = {0x11, 0x22, 0x33, 0x44};
    // The comparison with the example blob holds only while WST_TOP - 1 is 2 and WST_PRODUCT_CODE
    // is 100, so this test also pins those tag numbers.
    EXPECT_EQ(store.Add(WST_TOP - 1, value, 4), 1);
    // Sizes are in bytes, not characters: two 2-byte units and the 2-byte terminator make 6.
    EXPECT_EQ(store.Add(WST_PRODUCT_CODE, u"AB", 6), 1);
    EXPECT_EQ(store.WriteSize(), 26u);
    EXPECT_EQ(bytesOf(store), exampleBlob());
}

TEST(TagValueStore, FindCopiesOnlyWhenTheValueFits) {
    struct Row {
        uint32_t tag;
        uint32_t capacity;
        uint32_t expected;
        bool copied;
    };
    // Find returns the stored length whether or not it copied. Tag 100 holds 6 bytes, so capacity
    // 4 gives 6 with nothing copied, capacity 6 is an exact fit, and capacity 0 only asks for the
    // size. Tag 7 is absent and gives 0.
    const Row rows[] = {
        {100, 4, 6, false}, {100, 6, 6, true}, {100, 64, 6, true},
        {2, 4, 4, true},    {7, 4, 0, false},  {100, 0, 6, false},
    };
    const CTagValueStore store = readerOf(exampleBlob());
    for (const Row &row : rows) {
        uint8_t out[64];
        // The two stored values begin with 0x11 and 0x41, so a first byte that is still 0xEE
        // proves that nothing was copied.
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(store.Find(row.tag, out, row.capacity), row.expected) << row.tag << "/" << row.capacity;
        EXPECT_EQ(out[0] != 0xEE, row.copied) << row.tag << "/" << row.capacity;
    }
}

TEST(TagValueStore, FirstEntryOfATagWins) {
    CTagValueStore writer;
    const int32_t first = 7, second = 9;
    writer.Add(WST_LEFT, &first, 4);
    // Adding a tag again does not replace the earlier value: the reader must get 7, not 9.
    writer.Add(WST_LEFT, &second, 4);
    CTagValueStore reader;
    reader.SetReadBlob(writer.WriteBlob(), writer.WriteSize());
    int32_t value = 0;
    EXPECT_TRUE(FindExact(reader, WST_LEFT, value));
    EXPECT_EQ(value, 7);
}

TEST(TagValueStore, NoReadBlobFindsNothing) {
    CTagValueStore store;
    uint32_t out = 0;
    EXPECT_EQ(store.Find(WST_LEFT, &out, 4), 0u);
}

TEST(TagValueStore, DamagedBlobsEndTheWalkInsideTheirBytes) {
    struct Row {
        const char *name;
        std::vector<uint8_t> blob;
        uint32_t tag;
        uint32_t expected;
    };
    std::vector<uint8_t> hugeLength;
    putU32(hugeLength, 5);
    // The value starts at offset 8, and 8 + 0xFFFFFFF8 is 0x100000000, which is 0 in 32 bits.
    putU32(hugeLength, 0xFFFFFFF8u); // would wrap a 32-bit offset back to the start
    hugeLength.insert(hugeLength.end(), {1, 2, 3, 4});
    std::vector<uint8_t> hugeThenTarget = hugeLength;
    // A well-formed entry for tag 2 follows the broken one. It must still not be found, because
    // the walk has to end at the length that runs past the blob.
    putU32(hugeThenTarget, 2);
    putU32(hugeThenTarget, 4);
    hugeThenTarget.insert(hugeThenTarget.end(), {9, 9, 9, 9});
    // The head promises 5 bytes but only 4 follow, the smallest possible overrun.
    std::vector<uint8_t> longerThanLeft;
    putU32(longerThanLeft, 2);
    putU32(longerThanLeft, 5);
    longerThanLeft.insert(longerThanLeft.end(), {1, 2, 3, 4});
    const std::vector<uint8_t> example = exampleBlob();
    // The last two rows cut the good example: 15 bytes keep the 12 of the first entry and 3 of the
    // second tag, and dropping one byte leaves 5 of the 6 value bytes.
    const Row rows[] = {
        {"head cut after the tag", {0x02, 0x00, 0x00, 0x00}, 2, 0},
        {"head cut inside the length", {0x02, 0x00, 0x00, 0x00, 0x04, 0x00}, 2, 0},
        {"value longer than the blob", longerThanLeft, 2, 0},
        {"huge length before the entry", hugeThenTarget, 2, 0},
        {"huge length on the entry", hugeLength, 5, 0},
        {"second head cut short", std::vector<uint8_t>(example.begin(), example.begin() + 15), 100, 0},
        {"second value cut short", std::vector<uint8_t>(example.begin(), example.end() - 1), 100, 0},
    };
    for (const Row &row : rows) {
        const CTagValueStore store = readerOf(row.blob);
        uint8_t out[8] = {};
        // A value that is merely too big for the buffer would still report its length, so 0 here
        // means the entry was not accepted at all.
        EXPECT_EQ(store.Find(row.tag, out, sizeof out), row.expected) << row.name;
    }
}

TEST(TagValueStore, RestorersTakeOnlyExactNumbers) {
    CTagValueStore writer;
    const uint16_t shortValue = 3;
    const uint64_t longValue = 0x1122334455667788ull;
    writer.Add(WST_LEFT, &shortValue, 2);
    writer.Add(WST_TOP, &longValue, 8);
    CTagValueStore reader;
    reader.SetReadBlob(writer.WriteBlob(), writer.WriteSize());
    int32_t left = -1, top = -1;
    // A 2-byte or an 8-byte value is neither widened nor truncated into the 4-byte field. The size
    // must match, and on refusal the target keeps its -1.
    EXPECT_FALSE(FindExact(reader, WST_LEFT, left));
    EXPECT_FALSE(FindExact(reader, WST_TOP, top));
    EXPECT_EQ(left, -1);
    EXPECT_EQ(top, -1);
}

TEST(TagValueStore, RestorersTakeOnlyTerminatedTexts) {
    struct Row {
        const char *name;
        std::vector<uint8_t> value;
        bool taken;
    };
    // The last row is 20 zero bytes, or 10 units against a field of 8. It is even and ends in a
    // zero, so only its length can cause the refusal.
    const Row rows[] = {
        {"terminated", {'C', 0, 'U', 0, 0, 0}, true},
        {"odd length", {'C', 0, 'U', 0, 0}, false},
        {"no terminator", {'C', 0, 'U', 0}, false},
        {"empty value", {}, false},
        {"too long for the field", std::vector<uint8_t>(20, 0), false},
    };
    for (const Row &row : rows) {
        CTagValueStore writer;
        writer.Add(WST_PRODUCT_CODE, row.value.data(), uint32_t(row.value.size()));
        CTagValueStore reader;
        reader.SetReadBlob(writer.WriteBlob(), writer.WriteSize());
        // The old text shows that a refused value leaves the field as it was, without clearing or
        // half filling it.
        char16_t code[8] = u"OLD";
        EXPECT_EQ(FindText(reader, WST_PRODUCT_CODE, code), row.taken) << row.name;
        EXPECT_EQ(std::u16string(code), row.taken ? u"CU" : u"OLD") << row.name;
    }
}

TEST(TagValueStore, AddRefusesASizePastThirtyTwoBits) {
    CTagValueStore store;
    const uint8_t byte = 1;
    EXPECT_EQ(store.Add(WST_LEFT, &byte, 1), 1);
    // The 9 bytes already written plus an 8-byte head and this size do not fit in 32 bits. Only
    // one byte is readable at the pointer, so the refusal must come before any copying, and the
    // size stays at 8 + 1 = 9.
    EXPECT_EQ(store.Add(WST_TOP, &byte, 0xFFFFFFF8u), 0);
    EXPECT_EQ(store.WriteSize(), 9u);
}

TEST(TagValueStore, ClearFreesBothBlobs) {
    CTagValueStore store = readerOf(exampleBlob());
    // Fills the write side as well, so that Clear has both a read blob and a write blob to drop.
    store.Add(WST_LEFT, "abcd", 4);
    store.Clear();
    EXPECT_EQ(store.WriteSize(), 0u);
    EXPECT_EQ(store.ReadSize(), 0u);
    EXPECT_EQ(store.WriteBlob(), nullptr);
    // With a null buffer and capacity 0 this is a pure size query, and it would return 6 if the
    // read blob were still there.
    EXPECT_EQ(store.Find(100, nullptr, 0), 0u);
}
