// Loads a desktop file of arbitrary bytes and hands every item to a restorer that reads the main
// frame's settings and the window states the way the frames do. Nothing may crash, and a load
// never writes the file it reads.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Quorvex/shell/desktop/DesktopFile.h"
#include "Quorvex/shell/desktop/GlobalSettingsBlob.h"
#include "Quorvex/shell/core/TagValueStore.h"
#include "fuzz/FuzzWorkFile.h"

namespace fs = std::filesystem;

namespace {

const fs::path &workFile() {
    static const fs::path file = makeFuzzWorkFile("desktop-fuzz", "wndData.xml");
    return file;
}

class ReadingRestorer : public IDesktopRestorer {
public:
    void RestoreGlobalSettings(const uint8_t *blob, size_t size) override {
        GlobalSettingsState state{};
        RestoreGlobalSettingsBlob(blob, size, state);
        if (state.gridFont.lfFaceName[31] != 0 || state.tickerFont.lfFaceName[31] != 0)
            std::abort(); // a face name always ends in a zero
    }
    bool HasAccountControl() const override { return flip = !flip; }
    void RestoreWindow(uint32_t, const CTagValueStore &state) override {
        int32_t value = 0;
        for (uint32_t tag : {2u, 3u, 4u, 5u, 6u, 7u, 101u, 500u})
            FindExact(state, tag, value);
        char16_t code[32];
        for (uint32_t tag : {100u, 200u, 300u})
            FindText(state, tag, code);
        uint8_t view[64];
        state.Find(400, view, sizeof view);
    }

private:
    mutable bool flip = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const fs::path &file = workFile();
    const std::string input(reinterpret_cast<const char *>(data), size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    ReadingRestorer restorer;
    ReadDesktopFile(file, restorer);
    std::ifstream in(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (after != input)
        std::abort();
    return 0;
}
