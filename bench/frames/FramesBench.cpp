// Throughput of the frame codec (an order request of 448 bytes out with the session key, a reply
// of the same size in with the shared key) and of the order-condition text. Run by hand.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Quorvex/session/FrameCodec.h"
#include "Quorvex/session/OrderCondition.h"
#include "platform/Kelvara/ServerFrames.h"
#include "tests/frames/TestKeys.h"

namespace {

// Holds both ends of one connection: the codec and the broker's keys come from the same key
// material, so a frame sealed with the broker's keys can be opened by the codec.
struct KeyedCodec {
    CFrameCodec codec;
    kelvara::SessionKeys broker;
    KeyedCodec() {
        frames_test::testKeys();
        uint8_t material[KELVARA_KEY_MATERIAL_SIZE];
        codec.CreateContext();
        // The shared key has to be made before the broker derives its keys, because this call is
        // what fills the material.
        codec.CreateSharedKey(material, sizeof(material));
        broker.derive(material, sizeof(material));
    }
};

// Built on the first call and then shared by both benchmarks, which call it before their loops, so
// key setup stays out of the timings.
KeyedCodec &keyed() {
    static KeyedCodec made;
    return made;
}

std::vector<uint8_t> orderRecord() {
    // The buffer is longer than the record to leave room for padding, while the length written at
    // offset 4 still says 448.
    std::vector<uint8_t> record(448 + kFramePaddingRoom, 0x5A);
    const uint32_t length = 448;
    std::memcpy(record.data() + 4, &length, 4);
    return record;
}

void BuildFrame(benchmark::State &state) {
    CFrameCodec &codec = keyed().codec;
    std::vector<uint8_t> record = orderRecord();
    const uint32_t mode = uint32_t(state.range(0));
    for (auto _ : state) {
        uint8_t *frame = nullptr;
        uint32_t size = 0;
        codec.BuildFrame(record.data(), uint32_t(record.size()), mode, &frame, &size);
        // Freeing belongs to the measured cost, since every pass gets a new frame.
        CryptoFree(frame);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 448);
}
BENCHMARK(BuildFrame)->Arg(FRAME_PLAIN)->Arg(FRAME_SESSIONKEY);

void DecodeFrame(benchmark::State &state) {
    KeyedCodec &k = keyed();
    std::vector<uint8_t> record = orderRecord();
    record.resize(448);
    std::vector<uint8_t> frame;
    // Sealed once ahead of the loop, so only the decoding is timed.
    kelvara::buildServerFrame(uint32_t(state.range(0)), record.data(), record.size(), &k.broker, nullptr, frame);
    for (auto _ : state) {
        tagDECODEDFRAME *decoded = nullptr;
        k.codec.DecodeFrame(frame.data(), uint32_t(frame.size()), &decoded);
        CryptoFree(decoded);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 448);
}
BENCHMARK(DecodeFrame)->Arg(FRAME_PLAIN)->Arg(FRAME_SESSIONKEY);

void ConditionTextRoundTrip(benchmark::State &state) {
    tagORDERCONDITION block{};
    block.letter = 'B';
    block.number1 = 1;
    block.amount1 = 1.5;
    block.amount2 = 2.75;
    block.amount3 = 4;
    block.flag = 1;
    char text[132];
    for (auto _ : state) {
        RecordToText(block, text);
        TextToRecord(text, block);
        benchmark::DoNotOptimize(block);
    }
}
BENCHMARK(ConditionTextRoundTrip);

} // namespace

BENCHMARK_MAIN();
