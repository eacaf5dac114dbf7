// Sounds played asynchronously from the program folder by full path, behind an interface:
// libcanberra when the build has it (a machine without a sound server stays silent); tests
// record the file names.
#pragma once

#include <string>
#include <vector>

namespace platform::ui {

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // `fileName` is a bare name in the program folder ("Confirm.WAV"); returns at once.
    virtual void play(const std::string &fileName) = 0;
};

class RecordingSoundPlayer : public ISoundPlayer {
public:
    void play(const std::string &fileName) override { played.push_back(fileName); }
    std::vector<std::string> played;
};

// The program's player (the desktop's event-sound library when present, else silence).
ISoundPlayer &soundPlayer();
void setSoundPlayer(ISoundPlayer *player);

// A bare name (no folder part) is all a caller may pass: anything else is refused.
bool isBareSoundName(const std::string &fileName);

} // namespace platform::ui
