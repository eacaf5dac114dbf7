// The crypto library's call contracts: what it exports, what it checks at set-up, the constants it
// takes, and that every buffer it hands back comes from the caller's allocator.
#include "platform/Kelvara/Kelvara.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

#include "Quorvex/session/Frame.h"
#include "platform/Kelvara/KelvaraServer.h"
#include "platform/core/Paths.h"
#include "platform/core/Utf16.h"
#include "tests/frames/TestKeys.h"

namespace {

using frames_test::testKeys;
namespace fs = std::filesystem;

// The caller's heap, counted, so the tests see who allocated what.
std::atomic<int> liveBuffers{0};
// The count rises before malloc and whatever it returns, so each call has to be matched by one
// countingFree on a non-null pointer.
void *countingAlloc(uint32_t size) {
    ++liveBuffers;
    return std::malloc(size);
}
// Null is passed on to free, which accepts it, but is not counted; otherwise releasing a buffer
// that was never handed out would push the count below zero.
void countingFree(void *buffer) {
    if (buffer)
        --liveBuffers;
    std::free(buffer);
}
void *failingAlloc(uint32_t) {
    return nullptr;
}

// The defaults make a block that set-up accepts, so a test changes only the field it is about.
// CryptoFree stays countingFree even when alloc is failingAlloc; that allocator hands out nothing,
// so the count still ends at zero.
tagCRYPTOSETUP setupBlock(std::u16string_view initString = kKelvaraInitString, CryptoAllocProc alloc = countingAlloc) {
    tagCRYPTOSETUP setup{};
    platform::copyField(setup.initString, initString);
    setup.CryptoAlloc = alloc;
    setup.CryptoFree = countingFree;
    return setup;
}

class KelvaraTest : public ::testing::Test {
protected:
    // The count is reset for each test so that a leak in one does not also fail the next. A failed
    // assertion here keeps the test body from running with a null context.
    void SetUp() override {
        testKeys();
        liveBuffers = 0;
        ASSERT_EQ(CryptoCreateContext(&ctx), KELVARA_OK);
        ASSERT_NE(ctx, nullptr);
    }
    // Keys go before the context because destroying a key takes the context as an argument. Tests
    // that never call makeKeys pass null keys here. The count is read last, after everything that
    // could still release a buffer.
    void TearDown() override {
        CryptoDestroyKey(ctx, shared);
        CryptoDestroyKey(ctx, session);
        CryptoDestroyContext(ctx);
        EXPECT_EQ(liveBuffers.load(), 0) << "every buffer handed out was released by the caller";
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so later failures in
    // the same test may just follow from this one.
    void init() {
        tagCRYPTOSETUP setup = setupBlock();
        ASSERT_EQ(CryptoInitContext(ctx, &setup), KELVARA_OK);
    }
    // Needs init() first, since key material is refused before set-up. The caller gets the raw
    // material back so that it can derive the broker's side from the same 256 bytes.
    void makeKeys(std::vector<uint8_t> &material) {
        uint8_t *out = nullptr;
        ASSERT_EQ(CryptoGenerateKeyMaterial(ctx, &out, 256), KELVARA_OK);
        ASSERT_NE(out, nullptr);
        // The bytes are copied out before the buffer is released; everything after this line uses
        // the copy.
        material.assign(out, out + 256);
        countingFree(out);
        ASSERT_EQ(CryptoCreateKey(ctx, 20, 8, material.data(), 256, &shared), KELVARA_OK);
        ASSERT_EQ(CryptoDeriveSessionKey(ctx, shared, &session), KELVARA_OK);
        ASSERT_NE(session, nullptr);
    }

    CryptoContextHandle ctx = nullptr;
    // In these tests session seals what goes to the broker and shared opens what comes from it.
    // The two are not interchangeable.
    CryptoKeyHandle shared = nullptr;
    CryptoKeyHandle session = nullptr;
};

TEST(KelvaraLibrary, ExportsItsThirteenCallsAndNothingElse) {
    // RTLD_NOW resolves the library's undefined functions at load, so a missing dependency fails
    // here and not at some later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
    // afterwards.
    void *library = dlopen(platform::programFile("libKelvara.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const char *calls[] = {"CryptoCreateContext",       "CryptoDestroyContext",   "CryptoInitContext",
                           "CryptoGenerateKeyMaterial", "CryptoCreateKey",        "CryptoDestroyKey",
                           "CryptoPublicEncrypt",       "CryptoPublicDecrypt",    "CryptoDecodeProof",
                           "CryptoSymmetricEncrypt",    "CryptoSymmetricDecrypt", "CryptoPaddingSize",
                           "CryptoDeriveSessionKey"};
    // The lookup uses plain, unmangled names, so a call that lost its C linkage would fail here
    // even though it still existed.
    for (const char *name : calls)
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // kelvara::detail::randomBytes(unsigned char*, unsigned long): inside, never exported.
    EXPECT_EQ(dlsym(library, "_ZN7kelvara6detail11randomBytesEPhm"), nullptr);
    dlclose(library);
}

// One context goes through all the refusals. They must leave it not set up, which the
// KELVARA_E_STATE check shows, yet still usable, which the closing init() shows.
TEST_F(KelvaraTest, InitChecksTheLabelAndTheAllocator) {
    tagCRYPTOSETUP wrongLabel = setupBlock(u"00000000000000000000000000000000");
    EXPECT_EQ(CryptoInitContext(ctx, &wrongLabel), KELVARA_E_PARAMETER);
    tagCRYPTOSETUP noAllocator = setupBlock();
    noAllocator.CryptoAlloc = nullptr;
    EXPECT_EQ(CryptoInitContext(ctx, &noAllocator), KELVARA_E_PARAMETER);
    EXPECT_EQ(CryptoInitContext(ctx, nullptr), KELVARA_E_PARAMETER);
    uint8_t *out = nullptr;
    EXPECT_EQ(CryptoGenerateKeyMaterial(ctx, &out, 256), KELVARA_E_STATE) << "nothing works before set-up";
    init();
}

// The same context and block are tried three times while only the file under XDG_DATA_HOME
// changes. The key file is therefore looked up again at each set-up, and a failed try does not
// spoil the next one.
TEST_F(KelvaraTest, InitNeedsAUsableBrokerKeyFile) {
    fs::path root = testKeys().root / "elsewhere";
    fs::create_directories(root / "Quorvex");
    frames_test::ScopedEnv env("XDG_DATA_HOME", root.string());
    tagCRYPTOSETUP setup = setupBlock();

    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // CryptoInitContext looks for the file.
    std::ofstream(root / "Quorvex" / "Kelvara.pem")
        << "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n";
    EXPECT_EQ(CryptoInitContext(ctx, &setup), KELVARA_E_PUBLICKEY);

    // A private key in the public key's place is not read as one either.
    fs::copy_file(testKeys().privatePem, root / "Quorvex" / "Kelvara.pem", fs::copy_options::overwrite_existing);
    EXPECT_EQ(CryptoInitContext(ctx, &setup), KELVARA_E_PUBLICKEY);

    // The file is already there from the step before, and copy_file would throw without
    // overwrite_existing.
    fs::copy_file(testKeys().publicPem, root / "Quorvex" / "Kelvara.pem", fs::copy_options::overwrite_existing);
    EXPECT_EQ(CryptoInitContext(ctx, &setup), KELVARA_OK);
}

// Valid keys are made first, so that each refusal comes from the one wrong argument: 21 where
// makeKeys passes 20, or 9 where it passes 8.
TEST_F(KelvaraTest, CallsRefuseConstantsTheyDoNotKnow) {
    init();
    std::vector<uint8_t> material;
    makeKeys(material);
    const uint8_t in[32] = {1, 2, 3};
    uint8_t *out = nullptr;
    uint32_t outSize = 0;
    uint32_t length = 20, pad = 0;
    CryptoKeyHandle key = nullptr;
    EXPECT_EQ(CryptoCreateKey(ctx, 21, 8, material.data(), 256, &key), KELVARA_E_PARAMETER);
    EXPECT_EQ(CryptoCreateKey(ctx, 20, 9, material.data(), 256, &key), KELVARA_E_PARAMETER);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(CryptoPublicEncrypt(ctx, 87, in, sizeof(in), &out, &outSize), KELVARA_E_PARAMETER);
    EXPECT_EQ(CryptoPublicDecrypt(ctx, 87, in, sizeof(in), &out, &outSize), KELVARA_E_PARAMETER);
    EXPECT_EQ(CryptoSymmetricEncrypt(ctx, session, 2, 1, in, sizeof(in), &out, &outSize), KELVARA_E_PARAMETER);
    EXPECT_EQ(CryptoSymmetricDecrypt(ctx, shared, 1, 2, in, sizeof(in), &out, &outSize), KELVARA_E_PARAMETER);
    EXPECT_EQ(CryptoDecodeProof(ctx, 1, in, sizeof(in), &out, &outSize), KELVARA_E_PARAMETER);
    EXPECT_EQ(CryptoPaddingSize(ctx, 1, &length, &pad), KELVARA_E_PARAMETER);
    // The refused calls share one out pointer that started as null, so a buffer left behind by the
    // last of them would show here, and an unreleased one in TearDown's count.
    EXPECT_EQ(out, nullptr);
    // A context handle passed where a key belongs is no key.
    EXPECT_EQ(CryptoSymmetricEncrypt(ctx, reinterpret_cast<CryptoKeyHandle>(ctx), 1, 1, in, sizeof(in), &out, &outSize),
              KELVARA_E_PARAMETER);
}

TEST_F(KelvaraTest, PaddingRoundsUpToSixteen) {
    init();
    struct Case {
        uint32_t length, pad;
    };
    // 116 needs 12 to reach 128 and 17 needs 15 to reach 32. Exact multiples such as 16 and 128
    // get 0, not a whole extra block.
    for (Case c : {Case{116, 12}, Case{128, 0}, Case{1, 15}, Case{16, 0}, Case{17, 15}}) {
        // pad starts at 99, which is no valid answer, so a call that failed to write it would be
        // noticed.
        uint32_t length = c.length, pad = 99;
        CryptoPaddingSize(ctx, 0, &length, &pad);
        EXPECT_EQ(pad, c.pad) << c.length;
        EXPECT_EQ(length, c.length + c.pad) << "the length is rounded up in place";
        EXPECT_EQ(kelvara::paddingSize(c.length), c.pad);
    }
}

// Both ends derive from the same material. The client seals with session and the broker opens with
// openFromClient; the broker seals with sealToClient and the client opens with shared.
TEST_F(KelvaraTest, SymmetricKeysWorkOneWayEachAndNeverRepeatANonce) {
    init();
    std::vector<uint8_t> material;
    makeKeys(material);
    kelvara::SessionKeys broker;
    ASSERT_TRUE(broker.derive(material.data(), material.size()));
    const uint8_t record[48] = {9, 8, 7, 6, 5};

    uint8_t *a = nullptr, *b = nullptr, *plain = nullptr;
    uint32_t aSize = 0, bSize = 0, plainSize = 0;
    ASSERT_EQ(CryptoSymmetricEncrypt(ctx, session, 1, 1, record, sizeof(record), &a, &aSize), KELVARA_OK);
    ASSERT_EQ(CryptoSymmetricEncrypt(ctx, session, 1, 1, record, sizeof(record), &b, &bSize), KELVARA_OK);
    // Sealing adds 28 bytes, so the 48-byte record becomes 76. The nonce is the first 12 of them,
    // which is why the next check compares only that many.
    ASSERT_EQ(aSize, sizeof(record) + 28);
    EXPECT_NE(std::memcmp(a, b, 12), 0) << "fresh nonce each time";
    std::vector<uint8_t> opened;
    EXPECT_TRUE(broker.openFromClient(a, aSize, opened));
    EXPECT_EQ(opened, std::vector<uint8_t>(record, record + sizeof(record)));
    EXPECT_EQ(CryptoSymmetricDecrypt(ctx, shared, 1, 1, a, aSize, &plain, &plainSize), KELVARA_E_VERIFY)
        << "the shared key does not open what the session key sealed";
    countingFree(a);
    countingFree(b);

    // This buffer is a vector owned by the test and does not touch the count; only plain, which
    // the library allocates, has to go through countingFree.
    std::vector<uint8_t> fromBroker = broker.sealToClient(record, sizeof(record));
    ASSERT_EQ(
        CryptoSymmetricDecrypt(ctx, shared, 1, 1, fromBroker.data(), uint32_t(fromBroker.size()), &plain, &plainSize),
        KELVARA_OK);
    EXPECT_EQ(plainSize, sizeof(record));
    EXPECT_EQ(std::memcmp(plain, record, sizeof(record)), 0);
    countingFree(plain);
}

TEST_F(KelvaraTest, ProofTextIsZeroTerminatedInItsBuffer) {
    init();
    std::vector<uint8_t> proof = testKeys().broker->makeProof(u"abc");
    uint8_t *out = nullptr;
    uint32_t outSize = 0;
    ASSERT_EQ(CryptoDecodeProof(ctx, 0, proof.data(), uint32_t(proof.size()), &out, &outSize), KELVARA_OK);
    // The size is in bytes and leaves out the terminator: three UTF-16 units make 6. The test then
    // copies 8, and the string ends at "abc" only if the last two bytes are zero.
    ASSERT_EQ(outSize, 6u);
    char16_t text[4];
    std::memcpy(text, out, 8);
    EXPECT_EQ(std::u16string(text), u"abc");
    countingFree(out);
    // One missing byte is enough for refusal. out still holds the address released above, so the
    // null check proves that a failing call clears it.
    proof.resize(proof.size() - 1);
    EXPECT_EQ(CryptoDecodeProof(ctx, 0, proof.data(), uint32_t(proof.size()), &out, &outSize), KELVARA_E_VERIFY);
    EXPECT_EQ(out, nullptr);
}

// Set-up accepts this allocator because it is present; the failure appears only when a call first
// needs a buffer.
TEST_F(KelvaraTest, AnAllocatorThatGivesNothingFailsTheCall) {
    tagCRYPTOSETUP setup = setupBlock(kKelvaraInitString, failingAlloc);
    ASSERT_EQ(CryptoInitContext(ctx, &setup), KELVARA_OK);
    // out starts as a non-null dummy and outSize as 7, so null and 0 afterwards can only have been
    // written by the failing calls.
    uint8_t *out = reinterpret_cast<uint8_t *>(1);
    EXPECT_EQ(CryptoGenerateKeyMaterial(ctx, &out, 256), KELVARA_E_MEMORY);
    EXPECT_EQ(out, nullptr);
    uint32_t outSize = 7;
    const uint8_t in[8] = {};
    EXPECT_EQ(CryptoPublicEncrypt(ctx, 88, in, sizeof(in), &out, &outSize), KELVARA_E_MEMORY);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(outSize, 0u);
}

} // namespace
