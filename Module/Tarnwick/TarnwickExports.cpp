// The library's three exports. Objects are made and destroyed here, with the library's own
// heap, so a caller never frees one itself.
#include "Module/Tarnwick/Tarnwick.h"
#include "Module/Tarnwick/TarnwickDriver.h"
#include "platform/core/Utf16.h"

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#define TARNWICK_EXPORT __attribute__((visibility("default")))

namespace {

namespace fs = std::filesystem;

// A folder only this process uses, so the self-test never touches another file.
fs::path makePrivateFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "tarnwick-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return fs::path(pattern);
}

} // namespace

extern "C" TARNWICK_EXPORT CTarnwickDriver *GetTarnwickInterface() {
    return new (std::nothrow) CTarnwick;
}

extern "C" TARNWICK_EXPORT int ReleaseTarnwickInterface(CTarnwickDriver *driver) {
    if (!driver)
        return 0;
    delete driver;
    return 1;
}

// Writes window item 0 of the first two sections, asks for one that is not there, and cleans up.
extern "C" TARNWICK_EXPORT int Test() {
    fs::path folder = makePrivateFolder();
    if (folder.empty())
        return 0;
    CTarnwickDriver *driver = GetTarnwickInterface();
    int released = 0;
    if (driver) {
        std::u16string path = platform::fromUtf8((folder / "5.xml").string());
        driver->Open(path.c_str(), 0, 0);
        driver->SetWindowItem(SECTION_MAIN, 0, u"10", u"20");
        driver->SetWindowItem(SECTION_OTHER, 0, u"10", u"20");
        char16_t type[10] = {};
        char16_t value[10] = {};
        uint32_t typeSize = sizeof type;
        uint32_t valueSize = sizeof value;
        driver->GetWindowItem(SECTION_OPTION1, 0, type, &typeSize, value, &valueSize);
        driver->Close();
        released = ReleaseTarnwickInterface(driver);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return released;
}
