// Shared pieces of the desktop and settings file tests: a private per-user folder per test,
// file helpers, and a settings provider whose objects fail where a test tells them to.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "Module/Tarnwick/TarnwickDriver.h"
#include "Quorvex/shell/desktop/SettingsFileAccess.h"

namespace desktop_test {

std::string readBytes(const std::filesystem::path &path);
void writeBytes(const std::filesystem::path &path, const std::string &bytes);
// A settings file as a person would write it: UTF-16LE with a byte order mark.
void writeXml(const std::filesystem::path &path, const std::string &utf8Xml);

// Every test gets fresh XDG data and config folders.
class UserFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path dataFile(const std::string &name) const;

    std::filesystem::path root;
};

// Wraps the library's objects; the flags make a chosen operation fail.
class FailingProvider : public desktop::SettingsProvider {
public:
    CTarnwickDriver *Get() override;
    void Release(CTarnwickDriver *driver) override;

    bool failClose = false;    // Close saves nothing and reports 0
    int failSetFromIndex = -1; // SetWindowItem of this index and later reports 0
    bool failOpen = false;     // Open reports 0
};

// Installs a provider for the test's lifetime.
class ProviderScope {
public:
    explicit ProviderScope(desktop::SettingsProvider *provider) : previous_(desktop::SetSettingsProvider(provider)) {}
    ~ProviderScope() { desktop::SetSettingsProvider(previous_); }

private:
    desktop::SettingsProvider *previous_;
};

} // namespace desktop_test
