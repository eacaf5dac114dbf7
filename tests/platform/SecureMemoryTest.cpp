// Secure memory: every block, small or large, lies in pages that core dumps leave out (and that
// a forked child gets zeroed); a text in it survives copies and growth and is wiped when cleared.
#include "platform/core/SecureMemory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The VmFlags of the mapping that holds `address`, from /proc/self/smaps.
std::string mappingFlags(const void *address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-' && line.find(' ') != std::string::npos) {
            inside = start <= at && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

TEST(SecureMemory, BlocksOfEverySizeLieInPagesLeftOutOfCoreDumps) {
    for (size_t bytes : {size_t(1), size_t(40), size_t(1024), size_t(1025), size_t(100000)}) {
        SCOPED_TRACE(bytes);
        void *block = platform::allocateSecure(bytes);
        const std::string flags = mappingFlags(block);
        EXPECT_NE(flags.find(" dd"), std::string::npos) << flags;
        EXPECT_EQ(static_cast<unsigned char *>(block)[bytes - 1], 0);
        platform::releaseSecure(block, bytes);
    }
}

TEST(SecureMemory, ASecretTextKeepsItsUnitsInSecureMemoryThroughCopiesAndGrowth) {
    platform::SecretText text(u"first");
    for (int i = 0; i < 600; ++i)
        text.append(u'x'); // grows past a small block into pages of its own
    platform::SecretText copy = text;
    EXPECT_EQ(copy.view(), text.view());
    EXPECT_NE(mappingFlags(copy.view().data()).find(" dd"), std::string::npos);
    const char16_t *units = text.view().data();
    text.clear();
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(units[0], u'\0'); // wiped where it was (the buffer stays with the text)
    copy.assign(u"short");
    EXPECT_EQ(copy, std::u16string_view(u"short"));
    EXPECT_NE(mappingFlags(copy.view().data()).find(" dd"), std::string::npos);
}

} // namespace
