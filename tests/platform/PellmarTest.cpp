/*
 * Loads the built library at run time and checks its one entry point against data packed by the
 * system's zlib. Each test gets its own handle from SetUp, and TearDown closes it.
 */
#include "platform/Pellmar/Pellmar.h"
#include "platform/core/Paths.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

// The program loads the library by full path from its own folder; so does the test.
class PellmarTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle = dlopen(platform::programFile("libPellmar.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        uncompressProc = reinterpret_cast<DoUncompressProc>(dlsym(handle, "DoUncompress"));
        ASSERT_NE(uncompressProc, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp has failed, and the handle may then be null.
        if (handle)
            dlclose(handle);
    }
    void* handle = nullptr;
    DoUncompressProc uncompressProc = nullptr;
};

TEST_F(PellmarTest, InflatesWhatTheSystemZlibCompressed) {
    std::vector<unsigned char> plain(24 * 100);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<unsigned char>(i * 7);
    uLongf packedLen = compressBound(plain.size());
    std::vector<unsigned char> packed(packedLen);
    ASSERT_EQ(compress(packed.data(), &packedLen, plain.data(), plain.size()), Z_OK);

    std::vector<unsigned char> out(plain.size());
    // Works in both directions: the buffer's capacity goes in and the number of bytes written
    // comes out.
    unsigned long outLen = out.size();
    EXPECT_EQ(uncompressProc(out.data(), &outLen, packed.data(), packedLen), 0);
    EXPECT_EQ(outLen, plain.size());
    EXPECT_EQ(out, plain);

    // Half the needed room must be reported as Z_BUF_ERROR.
    unsigned long small = plain.size() / 2;
    EXPECT_EQ(uncompressProc(out.data(), &small, packed.data(), packedLen), Z_BUF_ERROR);
    EXPECT_NE(uncompressProc(out.data(), &outLen, packed.data(), packedLen / 2), 0) << "truncated input";
}

TEST_F(PellmarTest, ExportsOnlyDoUncompress) {
    // dlsym also searches the library's own dependencies (zlib): what it finds must not be ours.
    void* found = dlsym(handle, "uncompress");
    Dl_info info{};
    // Finding nothing is fine too; a symbol that is found must belong to another library.
    if (found && dladdr(found, &info)) {
        EXPECT_EQ(std::string(info.dli_fname).find("libPellmar"), std::string::npos);
    }
}
