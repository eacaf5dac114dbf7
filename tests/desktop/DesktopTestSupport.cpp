// Test helpers for the desktop and settings files.
#include "tests/desktop/DesktopTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/core/Utf16.h"

namespace fs = std::filesystem;

namespace desktop_test {

// Gives tests byte-exact file helpers, a private per-user folder and a driver wrapper that fails
// on request. SetUp points the XDG variables at a fresh folder, dataFile names files inside it and
// TearDown deletes it. FailingProvider hands out wrappers that forward to a real driver and read
// the provider's flags at call time, so a test may flip a flag after Get, and the provider must
// outlive its drivers.
std::string readBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeXml(const fs::path &path, const std::string &utf8Xml) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : platform::fromUtf8(utf8Xml)) {
        // Low byte first, to match the FF FE mark: 'A' (0x0041) is stored as 41 00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    writeBytes(path, bytes);
}

void UserFolderTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "desktop-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the folder's name is known only afterwards
    // and root is taken from pattern.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    fs::create_directories(root / "data" / "Quorvex");
}

void UserFolderTest::TearDown() {
    // With an error code remove_all reports instead of throwing, so a failed clean-up does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(root, ec);
}

fs::path UserFolderTest::dataFile(const std::string &name) const {
    return root / "data" / "Quorvex" / name;
}

namespace {

// Forwards to a real object, failing what the provider asks for.
class FailingDriver final : public CTarnwickDriver {
public:
    FailingDriver(CTarnwickDriver *real, const FailingProvider &provider) : real_(real), provider_(provider) {}
    ~FailingDriver() override { ReleaseTarnwickInterface(real_); }

    int Open(const char16_t *path, int a, int b) override {
        // The sink is held by this wrapper, so the real object has to be given it before it opens
        // the file.
        real_->SetMessageBoxSink(messageBoxSink_);
        return provider_.failOpen ? 0 : real_->Open(path, a, b);
    }
    int Close() override {
        // A failed save: the object is released with its changes unsaved.
        return provider_.failClose ? 0 : real_->Close();
    }
    int GetOptionItem(XmlSettingsSection s, int32_t i, char16_t *v, uint32_t *n) override {
        return real_->GetOptionItem(s, i, v, n);
    }
    int GetAttributeValue(const char16_t *e, char16_t *v, uint32_t *n, const char16_t *a) override {
        return real_->GetAttributeValue(e, v, n, a);
    }
    int GetWindowItem(XmlSettingsSection s, int32_t i, char16_t *t, uint32_t *tn, char16_t *v, uint32_t *vn) override {
        return real_->GetWindowItem(s, i, t, tn, v, vn);
    }
    int SetOptionItem(XmlSettingsSection s, int32_t i, const char16_t *v, int u) override {
        return real_->SetOptionItem(s, i, v, u);
    }
    int SetWindowItem(XmlSettingsSection s, int32_t i, const char16_t *t, const char16_t *v) override {
        // A negative index switches this off. With 2, items 0 and 1 are forwarded, while 2 and
        // later return 0 without reaching the real object.
        if (provider_.failSetFromIndex >= 0 && i >= provider_.failSetFromIndex)
            return 0;
        return real_->SetWindowItem(s, i, t, v);
    }
    int DeleteOptionItem(XmlSettingsSection s, int32_t i) override { return real_->DeleteOptionItem(s, i); }
    int ClearOptionItems(XmlSettingsSection s) override { return real_->ClearOptionItems(s); }
    // Shares its flag with Close, so both ways of saving fail together.
    int SaveFile() override { return provider_.failClose ? 0 : real_->SaveFile(); }
    int ReservedA(int a, int b) override { return real_->ReservedA(a, b); }
    int ReservedB() override { return real_->ReservedB(); }

private:
    CTarnwickDriver *real_;
    const FailingProvider &provider_;
};

} // namespace

CTarnwickDriver *FailingProvider::Get() {
    return new FailingDriver(GetTarnwickInterface(), *this);
}

void FailingProvider::Release(CTarnwickDriver *driver) {
    // The cast holds because Get creates nothing but FailingDriver objects; the destructor gives
    // the real one back.
    delete static_cast<FailingDriver *>(driver);
}

} // namespace desktop_test
