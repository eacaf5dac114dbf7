// Small containers: growth rules, element lifetimes, the shared string and the archive form of
// a DWORD array (golden bytes, the 16/32-bit count switch, corrupt counts refused).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvex/series/ArchiveArray.h"
#include "Quorvex/series/ColorRefContainer.h"
#include "Quorvex/series/SPArray.h"
#include "Quorvex/series/SPDWordArray.h"
#include "Quorvex/series/SPWideString.h"
#include "Quorvex/series/TickItemArray.h"

namespace {

using DWordArray = CSPArray<uint32_t, uint32_t>;

// One growth step from an exactly filled array. A `growBy` of 0 leaves the step to be worked out
// from the size.
struct GrowthCase {
    int growBy;
    int size;     // filled first (exactly)
    int newSize;  // then asked for
    int capacity; // expected afterwards
};

TEST(SPArray, GrowthRule) {
    // The new capacity is the larger of the old capacity plus the step and the size asked for.
    // With a step of 3, going from 5 to 6 gives 5 + 3 = 8, while going from 5 to 20 gives 20.
    const GrowthCase cases[] = {
        {0, 9, 10, 13},           // step size / 8 clamped up to 4
        {0, 100, 101, 112},       // step 12
        {0, 10000, 10001, 11024}, // step clamped down to 1024
        {0, 9, 40, 40},           // a jump past the step grows exactly
        {3, 5, 20, 20},           {3, 5, 6, 8},
    };
    for (const GrowthCase &c : cases) {
        DWordArray a;
        a.SetSize(c.size, c.growBy);
        // The first sizing of an empty array allocates exactly what is asked, whatever the step.
        // The step given here is remembered, since the next SetSize passes none.
        ASSERT_EQ(a.GetCapacity(), c.size);
        a.SetSize(c.newSize);
        EXPECT_EQ(a.GetSize(), c.newSize);
        EXPECT_EQ(a.GetCapacity(), c.capacity) << c.growBy << " " << c.size << " " << c.newSize;
    }
}

// Shrinking to 1 leaves the 7 behind in the kept block, so an element that comes back into use
// must be zeroed again. RemoveAll, unlike a shrink, gives the block back.
TEST(SPArray, NewElementsAreZeroAndShrinkingKeepsTheBlock) {
    DWordArray a;
    a.SetSize(3);
    a[1] = 7;
    a.SetSize(1);
    EXPECT_EQ(a.GetCapacity(), 3);
    a.SetSize(3);
    EXPECT_EQ(a[1], 0u);
    a.RemoveAll();
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(SPArray, FreeExtraReallocatesToTheSize) {
    DWordArray a;
    a.SetSize(9);
    a.SetSize(10);
    // Going from 9 to 10 left a capacity of 13 by the growth rule; the three spare places are
    // given up here.
    a.FreeExtra();
    EXPECT_EQ(a.GetCapacity(), 10);
}

TEST(SPArray, AddAppendCopyInsertRemove) {
    DWordArray a, b;
    EXPECT_EQ(a.Add(1), 0);
    EXPECT_EQ(a.Add(2), 1);
    b.Add(8);
    b.Add(9);
    // Append returns the index of the first element it added, which is the old size, 2.
    EXPECT_EQ(a.Append(b), 2);
    a.InsertAt(1, 5, 2); // 1 5 5 2 8 9
    a.RemoveAt(4, 1);    // 1 5 5 2 9
    a.InsertArrayAt(0, &b);
    const std::vector<uint32_t> expected = {8, 9, 1, 5, 5, 2, 9};
    ASSERT_EQ(a.GetSize(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(a[i], expected[static_cast<size_t>(i)]);
    // Size 7 and index 9 give size 10; the skipped places 7 and 8 are filled with zeros.
    a.InsertAt(9, 4); // past the end: grows to index + 1
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a[7], 0u);
    EXPECT_EQ(a[9], 4u);
    a.Copy(b);
    EXPECT_EQ(a.GetSize(), 2);
    // Source and target are the same block, which may be replaced while growing. The result must
    // be 8 9 8 9, so both the count and the elements have to be taken from the state before the
    // call.
    a.Append(a); // its own elements
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[3], 9u);
    // Index 3 plus 5 elements reaches past size 4. The whole call is refused rather than cut down
    // to the one element that exists.
    a.RemoveAt(3, 5); // beyond the end: refused
    EXPECT_EQ(a.GetSize(), 4);
}

// The argument refers into the block that growth replaces, so Add must secure the value before it
// lets the old block go. Forty characters keep the text on the heap in the usual std::string
// implementations, which makes a stale read show up.
TEST(SPArray, AddOfItsOwnElementSurvivesGrowth) {
    CSPArray<std::string> a;
    a.Add(std::string(40, 'a'));
    for (int i = 0; i < 50; ++i)
        a.Add(a[0]);
    EXPECT_EQ(a[50], std::string(40, 'a'));
}

// Class elements are constructed, destroyed and moved, never copied bitwise.
struct Tracked {
    // Every constructor, copying and moving ones included, adds one and the destructor takes one
    // away; assignment leaves the count alone. The count therefore equals the living objects even
    // while elements move between blocks.
    static int alive;
    std::string text = "x";
    Tracked() { ++alive; }
    Tracked(const Tracked &o) : text(o.text) { ++alive; }
    Tracked(Tracked &&o) noexcept : text(std::move(o.text)) { ++alive; }
    Tracked &operator=(const Tracked &) = default;
    Tracked &operator=(Tracked &&) = default;
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

TEST(SPArray, ClassElementsLiveExactlyInTheUsedRange) {
    {
        CSPArray<Tracked> a;
        a.SetSize(5);
        EXPECT_EQ(Tracked::alive, 5);
        a[4].text = std::string(100, 'q');
        a.SetSize(40); // grows: moved into the new block
        EXPECT_EQ(Tracked::alive, 40);
        EXPECT_EQ(a[4].text, std::string(100, 'q'));
        // The block keeps its room for 40, but the 38 places past the size must hold no living
        // objects; spare capacity is raw memory.
        a.SetSize(2);
        EXPECT_EQ(Tracked::alive, 2);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(ColorRefContainer, IsADWordArrayOfColours) {
    CColorRefContainer colours;
    colours.Add(0x00FF0000u);
    CColorRefContainer copy(colours);
    EXPECT_EQ(copy.GetSize(), 1);
    EXPECT_EQ(copy[0], 0x00FF0000u);
}

// Unlike the general array there is no spare room: each step of one reallocates, and capacity
// equals size throughout.
TEST(SPDWordArray, GrowsExactlyOneAtATime) {
    CSPDWordArray a;
    for (int i = 1; i <= 20; ++i) {
        a.SetSize(i);
        a[i - 1] = static_cast<uint32_t>(i);
        EXPECT_EQ(a.GetCapacity(), i);
    }
}

// The first insertion works on an array with no block yet; the second has to shift the 7 up before
// writing the 3.
TEST(SPDWordArray, InsertAtFront) {
    CSPDWordArray a;
    a.InsertAtFront(7);
    ASSERT_EQ(a.GetSize(), 1);
    EXPECT_EQ(a[0], 7u);
    a.InsertAtFront(3);
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[0], 3u);
    EXPECT_EQ(a[1], 7u);
}

// Prices 0 to 4 go in and removing the first leaves 1 to 4. Setting index 6 then grows the size to
// 7, with indexes 4 and 5 zeroed. SetSize(0) also releases the block, which the capacity of 0
// shows.
TEST(TickItemArray, GrowsExactlyAndRemovesTheOldest) {
    CTickItemArray ticks;
    tagTICKITEM item{};
    for (int i = 0; i < 5; ++i) {
        item.price = static_cast<float>(i);
        ticks.Add(item);
        EXPECT_EQ(ticks.GetCapacity(), i + 1);
    }
    ticks.RemoveFirst();
    EXPECT_EQ(ticks.GetSize(), 4);
    EXPECT_EQ(ticks[0].price, 1.0f);
    ticks.SetAtGrow(6, item);
    EXPECT_EQ(ticks.GetSize(), 7);
    EXPECT_EQ(ticks[5].price, 0.0f);
    ticks.SetSize(0);
    EXPECT_EQ(ticks.GetCapacity(), 0);
    ticks.RemoveFirst(); // nothing to remove: no effect
    EXPECT_EQ(ticks.GetSize(), 0);
}

// Capacity equals size in this array, so each Add reallocates while its argument still refers into
// the old block. The last call does the same across a gap: 21 items grow to 31, and index 30 must
// still get 12.5.
TEST(TickItemArray, AppendingItsOwnItemsSurvivesGrowth) {
    CTickItemArray ticks;
    tagTICKITEM item{};
    item.price = 12.5f;
    ticks.Add(item);
    for (int i = 0; i < 20; ++i)
        ticks.Add(ticks[ticks.GetSize() - 1]);
    ticks.SetAtGrow(30, ticks[0]);
    ASSERT_EQ(ticks.GetSize(), 31);
    EXPECT_EQ(ticks[20].price, 12.5f);
    EXPECT_EQ(ticks[30].price, 12.5f);
}

// The static empty buffer carries the count -1, which marks it as shared by all empty strings and
// not counted. A string that already owns a buffer keeps it when it becomes empty; one without a
// buffer simply points at the static one.
TEST(SPWideString, EmptyStringsShareTheStaticBuffer) {
    CSPWideString a, b(u"");
    EXPECT_TRUE(a.SharesBufferWith(b));
    EXPECT_EQ(a.GetRefCount(), -1);
    CSPWideString c(u"text");
    const char16_t *own = c.GetString();
    c = a; // becomes empty without allocating: it keeps its own room
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.GetString(), own);
    CSPWideString d;
    d = a;
    EXPECT_TRUE(d.SharesBufferWith(a));
}

// Assignment shares the buffer and raises its count to 2. The first write through `b` gives it a
// buffer of its own, which leaves `a` unchanged and brings both counts to 1.
TEST(SPWideString, CopiesShareUntilOneIsWritten) {
    CSPWideString a(u"IF0901");
    CSPWideString b;
    b = a;
    EXPECT_TRUE(b.SharesBufferWith(a));
    EXPECT_EQ(a.GetRefCount(), 2);
    b.SetAt(0, u'X');
    EXPECT_FALSE(b.SharesBufferWith(a));
    EXPECT_EQ(a.View(), u"IF0901");
    EXPECT_EQ(b.View(), u"XF0901");
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(b.GetRefCount(), 1);
}

// While a buffer is locked, its owner may write to it directly, so another string must not share
// it and gets a copy of the text. After the unlock, assignment shares again.
TEST(SPWideString, LockedBuffersAreCopiedNotShared) {
    CSPWideString a(u"abc");
    a.LockBuffer();
    CSPWideString b;
    b = a;
    EXPECT_FALSE(b.SharesBufferWith(a));
    EXPECT_EQ(b.View(), u"abc");
    a.UnlockBuffer();
    CSPWideString c;
    c = a;
    EXPECT_TRUE(c.SharesBufferWith(a));
}

TEST(SPWideString, AssignmentFromItsOwnCharacters) {
    CSPWideString a(u"abcdef");
    // The second holder forces the next assignment to take a new buffer, and the source text sits
    // in the old one. That buffer must stay intact, as `shared` still reads it.
    CSPWideString shared = a;
    a = a.GetString() + 2; // the text lives in the buffer being replaced
    EXPECT_EQ(a.View(), u"cdef");
    EXPECT_EQ(shared.View(), u"abcdef");
    // Now `a` is the sole holder, so the text may be moved within one buffer; source and target
    // overlap, and the characters must survive that.
    a = a.GetString() + 1;
    EXPECT_EQ(a.View(), u"def");
}

TEST(SPWideString, BufferConcatenationAndGbk) {
    CSPWideString a(u"ab");
    // Asks for room for 10 characters and keeps the present "ab", so writing can go on at index 2.
    char16_t *buffer = a.GetBuffer(10);
    buffer[2] = u'c';
    // ReleaseBuffer is given no length and takes it from the terminator, so this zero has to be
    // written first.
    buffer[3] = 0;
    a.ReleaseBuffer();
    EXPECT_EQ(a.View(), u"abc");
    EXPECT_EQ((a + CSPWideString(u"d")).View(), u"abcd");
    // Joining two empty strings must give back the static buffer instead of allocating one.
    EXPECT_TRUE((CSPWideString() + CSPWideString()).SharesBufferWith(CSPWideString()));
    EXPECT_EQ(CSPWideString("\xb9\xc9\xd6\xb8").View(), u"股指"); // GBK
}

// One hundred copies plus the original make a count of 101. When the vector goes, each copy gives
// up its share once, so the original is left with exactly 1.
TEST(SPWideString, SharedAcrossReadingThreadsAndReleasedOnce) {
    CSPWideString a(u"shared");
    {
        std::vector<CSPWideString> copies(100, a);
        EXPECT_EQ(a.GetRefCount(), 101);
    }
    EXPECT_EQ(a.GetRefCount(), 1);
}

// ---- archive form ----

std::vector<uint8_t> archived(int count) {
    DWordArray a;
    a.SetSize(count);
    // Each element holds its own index, so checking the last one after reading back shows that
    // nothing was shifted or lost.
    for (int i = 0; i < count; ++i)
        a[i] = static_cast<uint32_t>(i);
    platform::ByteWriter w;
    series::archive::writeDWordArray(w, a);
    return w.take();
}

// The count comes first as 16 bits, low byte first: 02 00. Each element follows as four bytes in
// the same order, so 0x01020304 is written as 04 03 02 01.
TEST(ArchiveArray, GoldenBytesOfASmallArray) {
    DWordArray a;
    a.Add(0x00FF00FFu);
    a.Add(0x01020304u);
    platform::ByteWriter w;
    series::archive::writeDWordArray(w, a);
    const std::vector<uint8_t> expected = {0x02, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(w.buffer(), expected);
}

// `headerBytes` is 2 for a plain 16-bit count and 6 for the FF FF marker followed by a 32-bit
// count.
struct CountCase {
    int count;
    size_t headerBytes;
};

// 65535 is 0xFFFF, the marker itself, so it cannot be written as a short count; 65534 is the
// largest that can. The sizes are 2 + 4 * 65534 = 262138 bytes and 6 + 4 * 65535 = 262146.
TEST(ArchiveArray, CountSwitchesToThirtyTwoBitsAt65535) {
    const CountCase cases[] = {{0, 2}, {65534, 2}, {65535, 6}, {70000, 6}};
    for (const CountCase &c : cases) {
        const std::vector<uint8_t> bytes = archived(c.count);
        ASSERT_EQ(bytes.size(), c.headerBytes + 4u * static_cast<size_t>(c.count));
        if (c.headerBytes == 6) {
            EXPECT_EQ(bytes[0], 0xFF);
            EXPECT_EQ(bytes[1], 0xFF);
            EXPECT_EQ(bytes[2] | bytes[3] << 8 | bytes[4] << 16 | bytes[5] << 24, c.count);
        } else {
            EXPECT_EQ(bytes[0] | bytes[1] << 8, c.count);
        }
        DWordArray back;
        platform::ByteReader r(bytes.data(), bytes.size());
        ASSERT_TRUE(series::archive::readDWordArray(r, back));
        EXPECT_EQ(back.GetSize(), c.count);
        // An empty array has no last element to look at.
        if (c.count > 0) {
            EXPECT_EQ(back[c.count - 1], static_cast<uint32_t>(c.count - 1));
        }
        // The reader must stop exactly at the end of the array, since further data may follow it
        // in an archive.
        EXPECT_EQ(r.remaining(), 0u);
    }
}

struct CorruptCase {
    const char *what;
    std::vector<uint8_t> bytes;
};

TEST(ArchiveArray, ShortOrCorruptInputIsRefusedAndLeavesTheArray) {
    // Each count is larger than what the input can supply. A count of 2 needs 8 bytes where 4 are
    // left; the wide count 00 00 01 00 is 65536; FF FF FF FF read as a signed number is -1. A
    // reader must check the count before it resizes the array.
    const CorruptCase cases[] = {
        {"empty", {}},
        {"half a count", {0x01}},
        {"count beyond the data", {0x02, 0x00, 1, 2, 3, 4}},
        {"wide marker without its count", {0xFF, 0xFF, 0x01}},
        {"wide count beyond the data", {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 1, 2, 3, 4}},
        {"negative wide count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const CorruptCase &c : cases) {
        DWordArray a;
        // This element must survive each refusal: a failed read leaves the target as it was,
        // neither emptied nor partly filled.
        a.Add(42);
        platform::ByteReader r(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(series::archive::readDWordArray(r, a)) << c.what;
        ASSERT_EQ(a.GetSize(), 1) << c.what;
        EXPECT_EQ(a[0], 42u) << c.what;
    }
}

} // namespace
