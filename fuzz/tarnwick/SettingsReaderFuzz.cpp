// Opens a settings file of arbitrary bytes and reads, changes and saves its items. Whatever
// the file holds, the library must not crash, and a file it saved must open again.
#include "Module/Tarnwick/TarnwickDriver.h"
#include "fuzz/FuzzWorkFile.h"
#include "platform/core/Utf16.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// With a file open, only running out of memory makes a get or set show an error.
class FailingMessageBox : public tarnwick::MessageBoxSink {
public:
    void ShowMessageBox(std::u16string_view, std::u16string_view) override { std::abort(); }
};

struct Release {
    void operator()(CTarnwickDriver *driver) const { ReleaseTarnwickInterface(driver); }
};
using Driver = std::unique_ptr<CTarnwickDriver, Release>;

const fs::path &workFile() {
    static const fs::path file = makeFuzzWorkFile("tarnwick-fuzz", "settings.xml");
    return file;
}

void readItems(CTarnwickDriver &driver) {
    for (int section = 0; section < 5; ++section) {
        for (int32_t index = -1; index < 6; ++index) {
            uint32_t typeSize = 0;
            uint32_t valueSize = 0;
            auto s = XmlSettingsSection(section);
            if (driver.GetWindowItem(s, index, nullptr, &typeSize, nullptr, &valueSize)) {
                std::vector<char16_t> type(typeSize / 2 + 1);
                std::vector<char16_t> value(valueSize / 2 + 1);
                driver.GetWindowItem(s, index, type.data(), &typeSize, value.data(), &valueSize);
            }
            uint32_t size = 0;
            if (driver.GetOptionItem(s, index, nullptr, &size)) {
                std::vector<char16_t> value(size / 2 + 1);
                driver.GetOptionItem(s, index, value.data(), &size);
            }
        }
    }
    char16_t small[4];
    uint32_t size = sizeof small;
    driver.GetAttributeValue(u"Window", small, &size, u"Index");
}

void changeItems(CTarnwickDriver &driver) {
    driver.SetWindowItem(SECTION_MAIN, 0, u"21", u"QUJD");
    driver.SetWindowItem(SECTION_OTHER, 1, u"", u"<&>");
    driver.SetOptionItem(SECTION_OPTION1, 2, u"127.0.0.1", 0);
    driver.DeleteOptionItem(SECTION_OPTION2, 1);
    driver.ClearOptionItems(SECTION_OPTION2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const fs::path &file = workFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    const std::u16string path = platform::fromUtf8(file.string());
    FailingMessageBox box;
    Driver driver(GetTarnwickInterface());
    driver->SetMessageBoxSink(&box);
    if (driver->Open(path.c_str(), 0, 0) != 1)
        return 0;
    readItems(*driver);
    changeItems(*driver);
    if (driver->Close() != 1)
        std::abort(); // the folder is writable: a save must succeed
    if (driver->Open(path.c_str(), 0, 0) != 1)
        std::abort(); // what the library saved it must read again
    readItems(*driver);
    driver->Close();
    return 0;
}
