// The size rule of the gets: a size of 0 asks, a short buffer fails untouched, a large enough
// one receives the text's bytes without a terminator, and the size always ends as the text's.
#include "tests/tarnwick/TarnwickTestSupport.h"

#include <cstring>

using namespace tarnwick_test;

namespace {

// One call of a get and its expected outcome, with sizes in bytes. On success sizeOut is 6, the
// size of "abc", and on failure it equals sizeIn. The copied flag is separate from the result
// because a call that only asks succeeds without writing.
struct SizeCase {
    const char *name;
    uint32_t sizeIn;
    bool withBuffer;
    int result;
    uint32_t sizeOut;
    bool copied;
};

// The stored value is "abc": 6 bytes.
const SizeCase kSizeCases[] = {
    {"zero asks for the size", 0, true, 1, 6, false},
    {"room for one unit", 2, true, 0, 2, false},
    {"one unit short", 4, true, 0, 4, false},
    {"one byte short", 5, true, 0, 5, false},
    {"exact", 6, true, 1, 6, true},
    {"larger", 20, true, 1, 6, true},
    {"no buffer", 20, false, 1, 6, false},
};

// A fill other than zero tells an untouched unit from one that was cleared or terminated.
constexpr char16_t kFill = u'#';

} // namespace

class SizeRule : public TarnwickFileTest, public ::testing::WithParamInterface<SizeCase> {};

// Runs once for each row. The buffer holds 10 units, or 20 bytes, the largest size in the table,
// so no row claims more room than there is.
TEST_P(SizeRule, OptionValue) {
    const SizeCase &row = GetParam();
    Driver driver = openFile(file("size.xml"));
    ASSERT_EQ(driver->SetOptionItem(SECTION_OPTION1, 0, u"abc", 0), 1);
    char16_t buffer[10];
    std::fill(std::begin(buffer), std::end(buffer), kFill);
    uint32_t size = row.sizeIn;
    EXPECT_EQ(driver->GetOptionItem(SECTION_OPTION1, 0, row.withBuffer ? buffer : nullptr, &size), row.result);
    EXPECT_EQ(size, row.sizeOut);
    // The length is given explicitly because the copied text has no terminator. When nothing was
    // copied, the first three units must still be the fill.
    EXPECT_EQ(std::u16string(buffer, 3), row.copied ? u"abc" : u"###");
    EXPECT_EQ(buffer[3], kFill) << "nothing beyond the text";
}

// Applies the same rows to an attribute whose value is also "abc", so both gets are held to one
// table.
TEST_P(SizeRule, AttributeValue) {
    const SizeCase &row = GetParam();
    writeXml(file("attr.xml"), "<VQXML><Server host=\"abc\"/></VQXML>");
    Driver driver = openFile(file("attr.xml"));
    char16_t buffer[10];
    std::fill(std::begin(buffer), std::end(buffer), kFill);
    uint32_t size = row.sizeIn;
    EXPECT_EQ(driver->GetAttributeValue(u"Server", row.withBuffer ? buffer : nullptr, &size, u"host"), row.result);
    EXPECT_EQ(size, row.sizeOut);
    EXPECT_EQ(std::u16string(buffer, 3), row.copied ? u"abc" : u"###");
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeRule, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase> &info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ from each other. "exact" stays as it is and "one byte short"
                             // becomes "one_byte_short".
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

class WindowSizes : public TarnwickFileTest {};

TEST_F(WindowSizes, NullSizePointersFindNothing) {
    Driver driver = openFile(file("n.xml"));
    ASSERT_EQ(driver->SetWindowItem(SECTION_MAIN, 0, u"21", u"abc"), 1);
    uint32_t size = 0;
    EXPECT_EQ(driver->GetOptionItem(SECTION_OPTION1, 0, nullptr, nullptr), 0);
    // The window item exists, so the result of 0 here and on the next line comes from the one size
    // pointer left out, type first and then value.
    EXPECT_EQ(driver->GetWindowItem(SECTION_MAIN, 0, nullptr, nullptr, nullptr, &size), 0);
    EXPECT_EQ(driver->GetWindowItem(SECTION_MAIN, 0, nullptr, &size, nullptr, nullptr), 0);
    EXPECT_EQ(driver->GetAttributeValue(u"VQXML", nullptr, nullptr, u"a"), 0);
}

// The type is handled before the value. Its 4 bytes fit into 8 and are copied, then the value
// needs 6 and has only 4. A result of 0 therefore does not mean that both buffers are untouched.
TEST_F(WindowSizes, AShortValueBufferFailsAfterTheTypeWasCopied) {
    Driver driver = openFile(file("t.xml"));
    ASSERT_EQ(driver->SetWindowItem(SECTION_MAIN, 0, u"21", u"abc"), 1);
    char16_t type[4] = {};
    char16_t value[4] = {};
    uint32_t typeSize = sizeof type;
    uint32_t valueSize = 4;
    EXPECT_EQ(driver->GetWindowItem(SECTION_MAIN, 0, type, &typeSize, value, &valueSize), 0);
    EXPECT_EQ(std::u16string(type, 2), u"21");
    EXPECT_EQ(typeSize, 4u);
    EXPECT_EQ(value[0], u'\0');
    EXPECT_EQ(valueSize, 4u);
}

TEST_F(WindowSizes, AnItemWithoutValueLeavesTheValueSizeAlone) {
    writeXml(file("nv.xml"), "<VQXML><Main><Window><Index>0</Index><Type>21</Type></Window></Main></VQXML>");
    Driver driver = openFile(file("nv.xml"));
    uint32_t typeSize = 0;
    // An arbitrary marker that must survive. The call succeeds without setting this size, so a
    // caller has to initialise it, as readWindowItem does with 0.
    uint32_t valueSize = 77;
    EXPECT_EQ(driver->GetWindowItem(SECTION_MAIN, 0, nullptr, &typeSize, nullptr, &valueSize), 1);
    EXPECT_EQ(typeSize, 4u);
    EXPECT_EQ(valueSize, 77u);
}

TEST_F(WindowSizes, TheLastElementWithTheAttributeWins) {
    // The three S elements cover an early value, one without the attribute and a nested one. The
    // element without it is skipped and the search goes below the root's children, so "bbb" wins.
    writeXml(file("a.xml"), "<VQXML><S h=\"a\"/><S/><Deep><S h=\"bbb\"/></Deep></VQXML>");
    Driver driver = openFile(file("a.xml"));
    char16_t buffer[8] = {};
    uint32_t size = sizeof buffer;
    EXPECT_EQ(driver->GetAttributeValue(u"S", buffer, &size, u"h"), 1);
    EXPECT_EQ(std::u16string(buffer, size / 2), u"bbb");

    size = 0;
    EXPECT_EQ(driver->GetAttributeValue(u"S", nullptr, &size, u"h"), 1);
    EXPECT_EQ(size, 6u) << "the size of the value that wins";

    // A result of 1 does not prove that the attribute exists: with no match the size simply keeps
    // the 5 put in here.
    size = 5;
    EXPECT_EQ(driver->GetAttributeValue(u"S", buffer, &size, u"missing"), 1) << "no element carries it";
    EXPECT_EQ(size, 5u);
    // 4 bytes would hold the earlier "a" but not the 6 bytes of "bbb", so the call fails on the
    // winning value.
    size = 4;
    EXPECT_EQ(driver->GetAttributeValue(u"S", buffer, &size, u"h"), 0) << "the later value does not fit";
}
