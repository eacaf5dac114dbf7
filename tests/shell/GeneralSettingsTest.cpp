// The general settings block as the desktop file stores it: the defaults, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quorvex/shell/core/GeneralSettings.h"

namespace {

// Pins the memory layout of the settings block by comparing raw bytes. The expected image is built
// by hand from offsets, not from the struct, so a moved field, a changed default or a different
// size shows up as a mismatch. The last test sends a patterned block through the struct and back.
void putI32(std::vector<uint8_t> &b, size_t offset, int32_t v) {
    std::memcpy(b.data() + offset, &v, 4);
}

// The documented defaults, written at their documented offsets.
std::vector<uint8_t> expectedDefaults() {
    // Bytes not written below are expected to be zero, padding included.
    std::vector<uint8_t> b(216, 0);
    const struct {
        size_t offset;
        int32_t value;
    } numbers[] = {{4, 60},  {8, 1},   {12, 1}, {16, 1},   {20, 1},         {24, 1},    {28, 1},
                   {32, 1},  {36, 1},  {40, 1}, {60, 1},   {72, 1},         {76, 5},    {80, 50},
                   {84, 50}, {92, 60}, {96, 1}, {108, 20}, {112, 0x80FFFF}, {120, -21}, {136, 400}};
    for (const auto &n : numbers)
        putI32(b, n.offset, n.value);
    const double deviation = 0.1;
    std::memcpy(b.data() + 48, &deviation, 8);
    b[120 + 23] = 134; // character set
    b[120 + 24] = 3;   // output precision
    b[120 + 25] = 2;   // clip precision
    b[120 + 26] = 1;   // quality
    b[120 + 27] = 2;   // pitch and family
    const char16_t face[] = u"SimSun";
    // The copy includes the closing zero: seven units, 14 bytes, from offset 148.
    std::memcpy(b.data() + 120 + 28, face, sizeof face);
    return b;
}

} // namespace

TEST(GeneralSettings, DefaultsMatchTheStoredLayoutByteForByte) {
    const tagGENERALSETTINGS s = DefaultGeneralSettings();
    std::vector<uint8_t> bytes(sizeof s);
    std::memcpy(bytes.data(), &s, sizeof s);
    EXPECT_EQ(bytes, expectedDefaults());
}

TEST(GeneralSettings, DefaultsActOnDoubleClickOnlyAndImposeNoLimits) {
    const tagGENERALSETTINGS s = DefaultGeneralSettings();
    EXPECT_NE(s.singleClickChoice, 0);
    EXPECT_EQ(s.doubleClickChoice, 0);
    EXPECT_EQ(s.maxQuantity, 0);
    EXPECT_EQ(s.maxAmount, 0);
}

TEST(GeneralSettings, AStoredBlockComesBackWithItsPadding) {
    std::vector<uint8_t> stored(216);
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = uint8_t(i * 7 + 1);
    tagGENERALSETTINGS s = DefaultGeneralSettings();
    std::memcpy(&s, stored.data(), sizeof s);
    std::vector<uint8_t> back(sizeof s);
    std::memcpy(back.data(), &s, sizeof s);
    EXPECT_EQ(back, stored);
}
