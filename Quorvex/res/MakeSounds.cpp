// Writes the program's four notice sounds as small WAV files (16-bit mono PCM, 22,050 Hz): a
// short tone pattern each, so the build needs no binary files. Usage: MakeSounds <folder>.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each sound is a list of tones that render turns into samples and writeWav stores behind a WAV
// header. This rate sets both the length and pitch of the samples and the rate written to the
// header, so the two cannot drift apart. The folder must already exist, since opening a file does
// not create it.
constexpr uint32_t kRate = 22050;

struct Tone {
    double hertz; // 0 = silence
    double seconds;
};

struct Sound {
    const char *name;
    std::vector<Tone> tones;
};

// WAV numbers are little-endian, so the low byte goes first whatever the host's byte order: 0x1234
// is written as 34 12.
void put16(std::ofstream &out, uint16_t v) {
    out.put(char(v & 0xFF)).put(char(v >> 8));
}
void put32(std::ofstream &out, uint32_t v) {
    put16(out, uint16_t(v & 0xFFFF));
    put16(out, uint16_t(v >> 16));
}

std::vector<int16_t> render(const std::vector<Tone> &tones) {
    std::vector<int16_t> samples;
    for (const Tone &tone : tones) {
        // A tone of 0.20 s gives 4410 samples. Silence takes the same path with value 0, so it
        // keeps its length.
        const auto count = static_cast<size_t>(tone.seconds * kRate);
        for (size_t i = 0; i < count; ++i) {
            // A soft fade at both ends avoids clicks.
            const double fade = std::fmin(1.0, std::fmin(i, count - i) / 200.0);
            // The factor 0.4 holds the peak near 13106 of 32767. The phase starts at zero for each
            // tone, and the fade hides the jump between neighbours.
            const double value = tone.hertz > 0 ? std::sin(2 * M_PI * tone.hertz * i / kRate) * 0.4 * fade : 0.0;
            samples.push_back(static_cast<int16_t>(value * 32767));
        }
    }
    return samples;
}

bool writeWav(const std::string &path, const std::vector<int16_t> &samples) {
    std::ofstream out(path, std::ios::binary);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 bytes of remaining header plus the samples.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    // Bytes per second, then below it bytes per frame and bits per sample; all three follow from
    // mono 16-bit and must change together.
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
    // A stream that failed to open stays failed through every write, so one test here covers that
    // as well.
    return bool(out);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeSounds <folder>\n");
        return 2;
    }
    const Sound sounds[] = {
        {"Confirm.WAV", {{880, 0.12}, {0, 0.05}, {880, 0.12}}},
        {"Accepted.wav", {{660, 0.10}, {990, 0.15}}},
        {"Error.wav", {{330, 0.20}, {0, 0.05}, {220, 0.30}}},
        {"trade.wav", {{784, 0.08}, {1047, 0.08}, {1319, 0.16}}},
    };
    for (const Sound &sound : sounds)
        if (!writeWav(std::string(argv[1]) + "/" + sound.name, render(sound.tones)))
            return 1;
    return 0;
}
