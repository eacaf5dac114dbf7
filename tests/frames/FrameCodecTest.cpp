// Frames built and decoded by the session's codec, checked byte by byte and against the broker's
// side of the crypto library.
#include "Quorvex/session/FrameCodec.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Kelvara/KelvaraServer.h"
#include "platform/Kelvara/ServerFrames.h"
#include "tests/frames/TestKeys.h"

namespace {

using frames_test::testKeys;

// Sends records through CFrameCodec and compares the result with literal bytes or with the
// broker's functions in kelvara. A frame has three 4-byte words, low byte first (the size less 4,
// a second length and the mode), and then the record, plain, under the session key or under the
// public key. The codec goes through CreateContext, then CreateSharedKey, then a first session-key
// frame, which makes the session key; Clear undoes all three. What the codec hands out is released
// with CryptoFree.
struct FreeWithCryptoFree {
    void operator()(void *p) const { CryptoFree(p); }
};
using OwnedFrame = std::unique_ptr<uint8_t, FreeWithCryptoFree>;
using OwnedDecoded = std::unique_ptr<tagDECODEDFRAME, FreeWithCryptoFree>;

// Reads byte by byte, so the offset needs no alignment and the host's byte order plays no part.
uint32_t u32At(const uint8_t *bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

// Overwrites in place, so the vector must already reach offset + 4 bytes.
void putU32(std::vector<uint8_t> &bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

// A request record laid out at the header's documented offsets: type at 0, error at 2, length at
// 4, sequence at 8, then a recognisable body; `room` spare bytes follow (filled with 0xEE).
std::vector<uint8_t> makeRecord(uint16_t type, uint32_t length, uint64_t sequence, uint32_t room = 0) {
    // length must be at least 16, because the header is written without a check; a test that wants
    // a smaller length word patches it afterwards.
    std::vector<uint8_t> record(length + room, 0xEE);
    record[0] = uint8_t(type);
    record[1] = uint8_t(type >> 8);
    record[2] = record[3] = 0;
    putU32(record, 4, length);
    for (int i = 0; i < 8; ++i)
        record[8 + i] = uint8_t(sequence >> (8 * i));
    // Neighbouring bytes differ (16 gives 115, 17 gives 122), so shifted data is noticed.
    for (uint32_t i = 16; i < length; ++i)
        record[i] = uint8_t(i * 7 + 3);
    return record;
}

struct Built {
    OwnedFrame frame;
    uint32_t size = 0;
    int result = 0;
};

// The whole vector counts as the buffer, spare room included, while the record's length word says
// how much of it is record. Session-key mode needs that room for its padding.
Built build(CFrameCodec &codec, std::vector<uint8_t> &record, uint32_t mode) {
    Built out;
    uint8_t *frame = reinterpret_cast<uint8_t *>(1); // must be cleared on failure
    out.result = codec.BuildFrame(record.data(), uint32_t(record.size()), mode, &frame, &out.size);
    out.frame.reset(frame);
    return out;
}

OwnedDecoded decode(CFrameCodec &codec, const std::vector<uint8_t> &frame, int *result = nullptr) {
    tagDECODEDFRAME *decoded = reinterpret_cast<tagDECODEDFRAME *>(1); // must be cleared on failure
    int ok = codec.DecodeFrame(frame.data(), uint32_t(frame.size()), &decoded);
    if (result)
        *result = ok;
    return OwnedDecoded(decoded);
}

class FrameCodecTest : public ::testing::Test {
public:
    void SetUp() override { testKeys(); }

    // A codec after the login's crypto set-up, and the broker's keys for the same material.
    void setUpKeys() {
        // An ASSERT in a helper leaves only the helper, so the calling test goes on after a
        // failure here.
        ASSERT_EQ(codec.CreateContext(), 1);
        uint8_t material[KELVARA_KEY_MATERIAL_SIZE];
        // CreateSharedKey fills material, and the broker derives its keys from the same bytes;
        // this is what makes both sides agree.
        ASSERT_EQ(codec.CreateSharedKey(material, sizeof(material)), 1);
        ASSERT_TRUE(serverKeys.derive(material, sizeof(material)));
    }

    std::vector<uint8_t> serverFrame(uint32_t mode, const std::vector<uint8_t> &record) {
        std::vector<uint8_t> frame;
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. Both
        // keys are passed whatever the mode, so a session-key frame needs setUpKeys first.
        EXPECT_TRUE(
            kelvara::buildServerFrame(mode, record.data(), record.size(), &serverKeys, testKeys().broker.get(), frame));
        return frame;
    }

    CFrameCodec codec;
    kelvara::SessionKeys serverKeys;
};

TEST_F(FrameCodecTest, PlainRecordOf116BytesMakesA128ByteFrame) {
    std::vector<uint8_t> record = makeRecord(0x0800, 116, 1);
    Built built = build(codec, record, FRAME_PLAIN);
    ASSERT_EQ(built.result, 1);
    ASSERT_EQ(built.size, 128u);
    const uint8_t *frame = built.frame.get();
    // 12 header bytes and 116 of record make 128. The first word leaves itself out, 128 - 4 = 124,
    // the second is the full size and the mode is 0.
    const uint8_t golden[12] = {124, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(frame, golden, sizeof(golden)), 0);
    EXPECT_EQ(std::memcmp(frame + 12, record.data(), 116), 0);
}

TEST_F(FrameCodecTest, PlainFramesNeedNoCryptoSetUp) {
    EXPECT_FALSE(codec.HasContext());
    std::vector<uint8_t> record = makeRecord(0, 40, 9);
    OwnedDecoded decoded = decode(codec, serverFrame(FRAME_PLAIN, record));
    ASSERT_TRUE(decoded);
    // The decoded size counts 8 bytes besides the record: 40 + 8 = 48.
    EXPECT_EQ(decoded->size, 48u);
    EXPECT_EQ(decoded->reserved, 0u);
    ASSERT_EQ(DecodedRecordSize(decoded.get()), 40u);
    EXPECT_EQ(std::memcmp(DecodedRecord(decoded.get()), record.data(), 40), 0);
}

TEST_F(FrameCodecTest, BuildRefusesWhatItCannotFrame) {
    struct Case {
        const char *name;
        uint32_t length;   // the record's length word
        uint32_t capacity; // the buffer the codec is given
        uint32_t mode;
    };
    // The 6-byte buffer ends inside the length word, which takes bytes 4 to 7. The mode 1 row has
    // 16 spare bytes, so that a lack of padding room cannot be the reason for its refusal.
    const Case cases[] = {
        {"length word 0", 0, 32, FRAME_PLAIN},
        {"length past the buffer", 64, 32, FRAME_PLAIN},
        {"buffer shorter than a length word", 16, 6, FRAME_PLAIN},
        {"mode 3", 32, 32, 3},
        {"mode 1 without a context", 32, 48, FRAME_SESSIONKEY},
        {"mode 2 without a context", 32, 32, FRAME_PUBLICKEY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // makeRecord cannot go below 16 bytes, so the length word and buffer size under test are
        // set afterwards.
        std::vector<uint8_t> record = makeRecord(0x8404, std::max<uint32_t>(c.length, 16), 1);
        putU32(record, 4, c.length);
        record.resize(c.capacity);
        Built built = build(codec, record, c.mode);
        EXPECT_EQ(built.result, 0);
        EXPECT_EQ(built.frame, nullptr);
        EXPECT_EQ(built.size, 0u);
    }
}

TEST_F(FrameCodecTest, SessionKeyModeNeedsTheSharedKey) {
    ASSERT_EQ(codec.CreateContext(), 1);
    // The room for padding is there, so only the missing shared key can cause the refusal.
    std::vector<uint8_t> record = makeRecord(0x8404, 116, 1, kFramePaddingRoom);
    EXPECT_EQ(build(codec, record, FRAME_SESSIONKEY).result, 0);
    EXPECT_FALSE(codec.HasSessionKey());
}

TEST_F(FrameCodecTest, SessionKeyRequestRoundTripsThroughTheBroker) {
    setUpKeys();
    std::vector<uint8_t> record = makeRecord(0x8404, 116, 7, kFramePaddingRoom);
    // Copied first, because the codec is given the caller's own writable buffer.
    const std::vector<uint8_t> original(record.begin(), record.begin() + 116);
    Built built = build(codec, record, FRAME_SESSIONKEY);
    ASSERT_EQ(built.result, 1);
    // 116 + 12 padding = 128 enciphered, plus the 12-byte nonce and 16-byte tag.
    const uint32_t n = 128 + 12 + 16;
    // 12 + 156 = 168 bytes in all, so the first word is 164 and the second 168.
    ASSERT_EQ(built.size, 12 + n);
    EXPECT_EQ(u32At(built.frame.get(), 0), 8 + n);
    EXPECT_EQ(u32At(built.frame.get(), 4), 12 + n);
    EXPECT_EQ(u32At(built.frame.get(), 8), uint32_t(FRAME_SESSIONKEY));
    EXPECT_EQ(u32At(record.data(), 4), 116u) << "the record keeps its own length word";

    uint32_t mode = 99;
    std::vector<uint8_t> opened;
    ASSERT_TRUE(kelvara::decodeClientFrame(built.frame.get(), built.size, &serverKeys, nullptr, mode, opened));
    EXPECT_EQ(mode, uint32_t(FRAME_SESSIONKEY));
    // The broker gets the padded 128 bytes; the length word 116 inside them tells where the record
    // ends. The room held 0xEE before, so the zeros checked below come from the build.
    ASSERT_EQ(opened.size(), 128u);
    EXPECT_EQ(std::vector<uint8_t>(opened.begin(), opened.begin() + 116), original);
    EXPECT_EQ(std::vector<uint8_t>(opened.begin() + 116, opened.end()), std::vector<uint8_t>(12, 0))
        << "padding bytes are zero";
}

TEST_F(FrameCodecTest, SessionKeyRecordWithoutRoomForPaddingIsRefused) {
    setUpKeys();
    // The next multiple of 16 after 116 is 128, so 12 padding bytes are needed, one more than the
    // 11 spare ones.
    std::vector<uint8_t> record = makeRecord(0x8404, 116, 7, 11); // needs 12
    EXPECT_EQ(build(codec, record, FRAME_SESSIONKEY).result, 0);
    std::vector<uint8_t> exact = makeRecord(0x8404, 128, 8); // a multiple of 16 needs none
    EXPECT_EQ(build(codec, exact, FRAME_SESSIONKEY).result, 1);
}

TEST_F(FrameCodecTest, PublicKeyRequestRoundTripsThroughTheBroker) {
    // No shared key is made, since this mode needs only the context.
    ASSERT_EQ(codec.CreateContext(), 1);
    std::vector<uint8_t> record = makeRecord(0x8001, 96, 3);
    Built built = build(codec, record, FRAME_PUBLICKEY);
    ASSERT_EQ(built.result, 1);
    EXPECT_EQ(u32At(built.frame.get(), 0), built.size - 4);
    EXPECT_EQ(u32At(built.frame.get(), 4), built.size);
    EXPECT_EQ(u32At(built.frame.get(), 8), uint32_t(FRAME_PUBLICKEY));
    uint32_t mode = 99;
    std::vector<uint8_t> opened;
    ASSERT_TRUE(
        kelvara::decodeClientFrame(built.frame.get(), built.size, nullptr, testKeys().broker.get(), mode, opened));
    EXPECT_EQ(mode, uint32_t(FRAME_PUBLICKEY));
    // Unlike in session-key mode no padding arrives: the opened bytes are exactly the 96 of the
    // record.
    EXPECT_EQ(opened, record);
    EXPECT_FALSE(
        kelvara::decodeClientFrame(built.frame.get(), built.size, nullptr, &frames_test::otherBroker(), mode, opened))
        << "only the broker's private key opens it";
}

TEST_F(FrameCodecTest, FirstSessionKeyBuildDerivesTheKeyAndLaterOnesReuseIt) {
    setUpKeys();
    EXPECT_FALSE(codec.HasSessionKey()) << "made on first use, not with the shared key";
    std::vector<uint8_t> record = makeRecord(0x8404, 116, 1, kFramePaddingRoom);
    ASSERT_EQ(build(codec, record, FRAME_SESSIONKEY).result, 1);
    CryptoKeyHandle first = codec.SessionKeyHandle();
    ASSERT_NE(first, nullptr);
    // The same record can be framed twice because a build leaves its length word at 116 and the
    // spare room in place.
    ASSERT_EQ(build(codec, record, FRAME_SESSIONKEY).result, 1);
    EXPECT_EQ(codec.SessionKeyHandle(), first);
}

TEST_F(FrameCodecTest, ClearDropsAllHandlesAndANewLoginDerivesAfresh) {
    setUpKeys();
    std::vector<uint8_t> record = makeRecord(0x8404, 116, 1, kFramePaddingRoom);
    ASSERT_EQ(build(codec, record, FRAME_SESSIONKEY).result, 1);

    codec.Clear();
    EXPECT_FALSE(codec.HasContext());
    EXPECT_FALSE(codec.HasSharedKey());
    EXPECT_FALSE(codec.HasSessionKey());
    EXPECT_EQ(build(codec, record, FRAME_SESSIONKEY).result, 0);

    ASSERT_EQ(codec.CreateContext(), 1);
    uint8_t material[KELVARA_KEY_MATERIAL_SIZE];
    ASSERT_EQ(codec.CreateSharedKey(material, sizeof(material)), 1);
    // A separate key set, so that serverKeys still holds the first login's keys for the last
    // check.
    kelvara::SessionKeys fresh;
    ASSERT_TRUE(fresh.derive(material, sizeof(material)));

    Built built = build(codec, record, FRAME_SESSIONKEY);
    ASSERT_EQ(built.result, 1);
    EXPECT_TRUE(codec.HasSessionKey());
    uint32_t mode = 0;
    std::vector<uint8_t> opened;
    EXPECT_TRUE(kelvara::decodeClientFrame(built.frame.get(), built.size, &fresh, nullptr, mode, opened));
    EXPECT_FALSE(kelvara::decodeClientFrame(built.frame.get(), built.size, &serverKeys, nullptr, mode, opened))
        << "the first login's keys no longer fit";
}

TEST_F(FrameCodecTest, ReceivedFramesOfEveryModeDecode) {
    setUpKeys();
    // 60 is no multiple of 16, yet exactly 60 bytes come back in each mode, and the decoded size
    // is 60 + 8 = 68.
    std::vector<uint8_t> record = makeRecord(0, 60, 42);
    for (uint32_t mode : {uint32_t(FRAME_PLAIN), uint32_t(FRAME_SESSIONKEY), uint32_t(FRAME_PUBLICKEY)}) {
        SCOPED_TRACE(mode);
        OwnedDecoded decoded = decode(codec, serverFrame(mode, record));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size, 68u);
        EXPECT_EQ(decoded->reserved, 0u);
        ASSERT_EQ(DecodedRecordSize(decoded.get()), 60u);
        EXPECT_EQ(std::memcmp(DecodedRecord(decoded.get()), record.data(), 60), 0);
    }
}

TEST_F(FrameCodecTest, DataShorterThanTheFrameDecodesTheSecondWordsWorth) {
    std::vector<uint8_t> record = makeRecord(0, 32, 1);
    std::vector<uint8_t> frame = serverFrame(FRAME_PLAIN, record);
    // The first word stays 40, which fits the 44 bytes delivered. The second now says 28, and less
    // the 8 bytes that are not record this leaves 20.
    putU32(frame, 4, 8 + 20);
    OwnedDecoded decoded = decode(codec, frame);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(DecodedRecordSize(decoded.get()), 20u);
    EXPECT_EQ(std::memcmp(DecodedRecord(decoded.get()), record.data(), 20), 0);
}

// Every frame here is refused without reading past its end (the sanitizers watch that).
TEST_F(FrameCodecTest, DecodeRefusesMalformedAndUnauthenticFrames) {
    // None leaves the codec cleared, ContextOnly adds the context and Keyed adds the shared key as
    // well.
    enum Setup { None, ContextOnly, Keyed };
    struct Case {
        const char *name;
        Setup setup;
        std::function<std::vector<uint8_t>(FrameCodecTest &)> make;
    };
    const std::vector<uint8_t> record = makeRecord(0, 32, 5);
    // Gives back a function and not a frame, since a keyed frame can be made only after its row's
    // set-up has filled serverKeys.
    auto plainWith = [record](size_t offset, uint32_t value) {
        return [record, offset, value](FrameCodecTest &t) {
            std::vector<uint8_t> frame = t.serverFrame(FRAME_PLAIN, record);
            putU32(frame, offset, value);
            return frame;
        };
    };
    auto tampered = [record](uint32_t mode, size_t fromEnd) {
        return [record, mode, fromEnd](FrameCodecTest &t) {
            std::vector<uint8_t> frame = t.serverFrame(mode, record);
            // Flips one bit, counted from the end, where 0 is the last byte. In mode 1 the last 16
            // bytes are the tag, so 20 falls in the enciphered part; in mode 2 an offset of 259
            // falls just before a 256-byte signature.
            frame[frame.size() - 1 - fromEnd] ^= 0x01;
            return frame;
        };
    };
    // The plain base frame is 12 + 32 = 44 bytes with 40 in its first word. Second words of 0, 1
    // and 8 leave no record, and 41 is larger than the first word. The rows with an unknown mode
    // run keyed, so missing keys cannot be why they are refused.
    const Case cases[] = {
        {"second word 0", None, plainWith(4, 0)},
        {"second word 1", None, plainWith(4, 1)},
        {"second word 8", None, plainWith(4, 8)},
        {"second word above the first", None, plainWith(4, 8 + 32 + 1)},
        {"second word 0xFFFFFFFF", None, plainWith(4, 0xFFFFFFFF)},
        {"first word not the delivered size - 4", None, plainWith(0, 8 + 32 + 1)},
        {"mode 3", Keyed, plainWith(8, 3)},
        {"mode 0xFFFFFFFF", Keyed, plainWith(8, 0xFFFFFFFF)},
        {"shorter than a header", None, [](FrameCodecTest &) { return std::vector<uint8_t>{4, 0, 0, 0, 12, 0, 0, 0}; }},
        {"mode 1 before the shared key", ContextOnly,
         [record](FrameCodecTest &) {
             // The frame is well formed under keys of its own, so the row turns on the codec
             // having no shared key.
             kelvara::SessionKeys keys;
             uint8_t material[KELVARA_KEY_MATERIAL_SIZE] = {1};
             keys.derive(material, sizeof(material));
             std::vector<uint8_t> frame;
             kelvara::buildServerFrame(FRAME_SESSIONKEY, record.data(), record.size(), &keys, nullptr, frame);
             return frame;
         }},
        {"mode 2 before the context", None,
         [record](FrameCodecTest &t) { return t.serverFrame(FRAME_PUBLICKEY, record); }},
        {"mode 1 with a tampered tag", Keyed, tampered(FRAME_SESSIONKEY, 0)},
        {"mode 1 with a tampered body", Keyed, tampered(FRAME_SESSIONKEY, 20)},
        {"mode 1 shorter than nonce and tag", Keyed,
         [](FrameCodecTest &) {
             // 20 bytes of data are fewer than the 12 of the nonce and 16 of the tag, 28 together,
             // although both length words agree with the data.
             std::vector<uint8_t> frame(12 + 20, 0);
             putU32(frame, 0, 8 + 20);
             putU32(frame, 4, 8 + 20);
             putU32(frame, 8, FRAME_SESSIONKEY);
             return frame;
         }},
        {"mode 2 with a tampered signature", Keyed, tampered(FRAME_PUBLICKEY, 0)},
        {"mode 2 with tampered data", Keyed, tampered(FRAME_PUBLICKEY, 256 + 3)},
        {"mode 2 signed by another key", Keyed,
         [record](FrameCodecTest &) {
             std::vector<uint8_t> frame;
             // The signature is intact and matches the data, but it comes from a key other than
             // the broker's.
             kelvara::buildServerFrame(FRAME_PUBLICKEY, record.data(), record.size(), nullptr,
                                       &frames_test::otherBroker(), frame);
             return frame;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameCodecTest &t = *this;
        // Drops whatever the row before set up, so that a None row really starts without keys.
        t.codec.Clear();
        if (c.setup == ContextOnly) {
            ASSERT_EQ(t.codec.CreateContext(), 1);
        } else if (c.setup == Keyed) {
            t.setUpKeys();
        }
        // The frame sits in a buffer of exactly its size, so any read past it is caught.
        std::vector<uint8_t> frame = c.make(t);
        std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size()]);
        std::memcpy(exact.get(), frame.data(), frame.size());
        tagDECODEDFRAME *decoded = reinterpret_cast<tagDECODEDFRAME *>(1);
        EXPECT_EQ(t.codec.DecodeFrame(exact.get(), uint32_t(frame.size()), &decoded), 0);
        EXPECT_EQ(decoded, nullptr);
    }
}

TEST_F(FrameCodecTest, IdentityProofGivesTheSignedUserId) {
    ASSERT_EQ(codec.CreateContext(), 1);
    std::vector<uint8_t> proof = testKeys().broker->makeProof(u"trader01");
    std::u16string text;
    ASSERT_EQ(codec.DecodeProof(proof.data(), uint32_t(proof.size()), text), 1);
    EXPECT_EQ(text, u"trader01");

    proof[6] ^= 0x20; // one letter changed
    EXPECT_EQ(codec.DecodeProof(proof.data(), uint32_t(proof.size()), text), 0);

    std::vector<uint8_t> foreign = frames_test::otherBroker().makeProof(u"trader01");
    EXPECT_EQ(codec.DecodeProof(foreign.data(), uint32_t(foreign.size()), text), 0);

    std::u16string id = u"trader01";
    // Signs the same 16 bytes of text with the right key, but as a frame. The refusal shows that
    // the two kinds of signature cannot stand in for each other.
    std::vector<uint8_t> frameSignature =
        testKeys().broker->signToClient(reinterpret_cast<const uint8_t *>(id.data()), id.size() * 2);
    EXPECT_EQ(codec.DecodeProof(frameSignature.data(), uint32_t(frameSignature.size()), text), 0)
        << "a signed frame is no proof";
}

TEST_F(FrameCodecTest, SharedKeyNeedsAContextAndFullMaterialBuffer) {
    uint8_t material[KELVARA_KEY_MATERIAL_SIZE];
    EXPECT_EQ(codec.CreateSharedKey(material, sizeof(material)), 0);
    ASSERT_EQ(codec.CreateContext(), 1);
    // 128 bytes are too few for the material. The refused call leaves no shared key behind and
    // does not stop the next one from succeeding.
    EXPECT_EQ(codec.CreateSharedKey(material, 128), 0);
    EXPECT_FALSE(codec.HasSharedKey());
    EXPECT_EQ(codec.CreateSharedKey(material, sizeof(material)), 1);
    EXPECT_TRUE(codec.HasSharedKey());
}

TEST_F(FrameCodecTest, ConcurrentRequestsShareOneSessionKey) {
    // No session key exists yet, so the threads compete to be the first to make it.
    setUpKeys();
    constexpr int kThreads = 4;
    constexpr int kFramesEach = 25;
    // One slot per thread, made before the threads start: none of them touches another's vector,
    // so no lock is needed.
    std::vector<std::vector<std::vector<uint8_t>>> frames(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFramesEach; ++i) {
                // Lengths 100 to 124 need different amounts of padding, and t * 1000 + i gives
                // each frame its own sequence.
                std::vector<uint8_t> record = makeRecord(0x8404, 100 + i, uint64_t(t * 1000 + i), kFramePaddingRoom);
                Built built = build(codec, record, FRAME_SESSIONKEY);
                // A failed build is not reported from the thread; it shows up as a missing frame
                // in the count after the join.
                if (built.result)
                    frames[t].emplace_back(built.frame.get(), built.frame.get() + built.size);
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(frames[t].size(), size_t(kFramesEach));
        for (const std::vector<uint8_t> &frame : frames[t]) {
            uint32_t mode = 0;
            std::vector<uint8_t> opened;
            EXPECT_TRUE(kelvara::decodeClientFrame(frame.data(), frame.size(), &serverKeys, nullptr, mode, opened));
        }
    }
}

} // namespace
