// Asynchronous sounds from the program folder.
#include "platform/ui/Sounds.h"

#include <mutex>

#include "platform/core/DebugTrace.h"
#include "platform/core/Paths.h"

#ifdef QUORVEX_HAVE_CANBERRA
#include <canberra.h>
#endif

namespace platform::ui {

namespace {

class DesktopSoundPlayer : public ISoundPlayer {
public:
    // The context exists only once a play has created it.
    ~DesktopSoundPlayer() override {
#ifdef QUORVEX_HAVE_CANBERRA
        if (context_ != nullptr)
            ca_context_destroy(context_);
#endif
    }

    void play(const std::string &fileName) override {
        // Checked before the name is joined to the program folder, so "../x.wav" is dropped
        // without a sound or a trace.
        if (!isBareSoundName(fileName))
            return;
        const std::string path = platform::programFile(fileName).string();
#ifdef QUORVEX_HAVE_CANBERRA
        // Held over creation and playing, so two threads making the first call cannot each create
        // a context.
        std::lock_guard lock(mutex_);
        // Created at the first sound. After a failure the pointer is null again, so the next call
        // retries.
        if (context_ == nullptr && ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            return;
        }
        // Playback runs on the library's own thread; a missing server is silence.
        const int rc = ca_context_play(context_, 0, CA_PROP_MEDIA_FILENAME, path.c_str(), nullptr);
        if (rc != CA_SUCCESS)
            DebugTrace("**sound %s: %s", fileName.c_str(), ca_strerror(rc));
#else
        DebugTrace("--sound %s (no sound library)", path.c_str());
#endif
    }

private:
#ifdef QUORVEX_HAVE_CANBERRA
    std::mutex mutex_;
    ca_context *context_ = nullptr;
#endif
};

DesktopSoundPlayer &desktopPlayer() {
    static DesktopSoundPlayer player;
    return player;
}

ISoundPlayer *g_player = nullptr;

} // namespace

// A player that was set wins; the desktop one is not even built until it is needed.
ISoundPlayer &soundPlayer() {
    return g_player ? *g_player : desktopPlayer();
}
// The pointer is not owned: the player must outlive its use here. Null brings the desktop player
// back.
void setSoundPlayer(ISoundPlayer *player) {
    g_player = player;
}

// "." and ".." contain no slash yet name folders, so they are refused separately.
bool isBareSoundName(const std::string &fileName) {
    return !fileName.empty() && fileName.find('/') == std::string::npos && fileName != "." && fileName != "..";
}

} // namespace platform::ui
