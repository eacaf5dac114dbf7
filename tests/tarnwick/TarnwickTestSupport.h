// Shared pieces of the settings library tests: a private folder per test, an object that is
// released through the library, a message box that records, file helpers, and running a check
// as an unprivileged user (root may write any file, so permission cases need another user).
#pragma once

#include "Module/Tarnwick/TarnwickDriver.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick_test {

struct Release {
    void operator()(CTarnwickDriver *driver) const { ReleaseTarnwickInterface(driver); }
};
using Driver = std::unique_ptr<CTarnwickDriver, Release>;

Driver makeDriver();

class RecordingMessageBox : public tarnwick::MessageBoxSink {
public:
    void ShowMessageBox(std::u16string_view text, std::u16string_view caption) override {
        shown.push_back({std::u16string(text), std::u16string(caption)});
    }
    struct Shown {
        std::u16string text;
        std::u16string caption;
    };
    std::vector<Shown> shown;
};

std::u16string u16(const std::filesystem::path &path);
std::string readBytes(const std::filesystem::path &path);
void writeBytes(const std::filesystem::path &path, const std::string &bytes);
// A settings file as a person would write it: UTF-16LE with a byte order mark.
void writeXml(const std::filesystem::path &path, const std::string &utf8Xml);
// The text of a saved file (UTF-16LE after its byte order mark) as UTF-8.
std::string fileText(const std::filesystem::path &path);
std::string hex(const std::string &bytes);

// Runs `check` in a child process, as user "nobody" when the tests run as root. The child's
// exit code is the check's result: 0 passed, anything else the number of the failed step.
int runUnprivileged(const std::function<int()> &check);
// The same in a child process of the same user, for checks that change process limits.
int runInChild(const std::function<int()> &check);

// Every test gets a fresh folder that an unprivileged child may enter.
class TarnwickFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path file(const std::string &name) const { return folder / name; }
    // Opens the file with a new object, failing the test when it does not open.
    Driver openFile(const std::filesystem::path &path);

    std::filesystem::path folder;
};

// Reads an option item's value whole; nullopt-like empty result flag in `found`.
std::u16string optionValue(CTarnwickDriver &driver, XmlSettingsSection section, int32_t index, bool &found);

} // namespace tarnwick_test
