// Sounds: only bare names in the program folder are played; the build ships the four files.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Paths.h"
#include "platform/ui/Sounds.h"

using namespace platform::ui;

// Sound names are checked for being bare file names, the shipped files are looked for in the
// program folder, and a recorder takes the player's place to show what would be played.
TEST(Sounds, OnlyBareNamesArePlayed) {
    EXPECT_TRUE(isBareSoundName("Confirm.WAV"));
    EXPECT_FALSE(isBareSoundName("../Confirm.WAV"));
    EXPECT_FALSE(isBareSoundName("/tmp/x.wav"));
    EXPECT_FALSE(isBareSoundName(""));
}

TEST(Sounds, TheFourNoticeSoundsSitInTheProgramFolder) {
    for (const char *name : {"Confirm.WAV", "Accepted.wav", "Error.wav", "trade.wav"})
        EXPECT_TRUE(std::filesystem::exists(platform::programFile(name))) << name;
}

TEST(Sounds, TheProgramsPlayerCanBeReplacedForTests) {
    RecordingSoundPlayer recorder;
    setSoundPlayer(&recorder);
    soundPlayer().play("trade.wav");
    // The recorder is a local, so it is taken out before the test ends.
    setSoundPlayer(nullptr);
    ASSERT_EQ(recorder.played.size(), 1u);
    EXPECT_EQ(recorder.played[0], "trade.wav");
}
