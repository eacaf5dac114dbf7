/*
 * Gives each test a temporary folder, drivers to open files in it, and ways to write and inspect
 * those files without going through the driver. Text crosses between UTF-8 in the tests and
 * UTF-16LE on disk, so writeXml and fileText mirror each other. Checks that need other rights or
 * process limits run in a forked child and report through its exit status. SetUp must have made
 * the folder before a test builds paths in it, and TearDown deletes it with everything inside.
 */
#include "tests/tarnwick/TarnwickTestSupport.h"

#include "platform/core/Utf16.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tarnwick_test {

Driver makeDriver() {
    return Driver(GetTarnwickInterface());
}

std::u16string u16(const fs::path &path) {
    return platform::fromUtf8(path.string());
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeXml(const fs::path &path, const std::string &utf8Xml) {
    std::u16string text = platform::fromUtf8(utf8Xml);
    std::string bytes("\xFF\xFE", 2);
    for (char16_t unit : text) {
        // Low byte first: the unit 0x671F is stored as 1F 67.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    writeBytes(path, bytes);
}

std::string fileText(const fs::path &path) {
    std::string bytes = readBytes(path);
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0)
        return "(no UTF-16LE byte order mark)";
    std::u16string text;
    // The casts to an unsigned byte keep values from 0x80 up from being sign-extended into the
    // other half. An odd last byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return platform::toUtf8(text);
}

std::string hex(const std::string &bytes) {
    std::string out;
    char cell[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%02X", static_cast<uint8_t>(bytes[i]));
        if (i)
            out += ' ';
        out += cell;
    }
    return out;
}

namespace {

int runChild(const std::function<int()> &check, bool dropRoot) {
    // Unflushed output would be copied into the child and could then be printed twice.
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group is changed first because a process that has given up root may no longer change
        // it. A process that is not root runs the check as it is. The child leaves by _exit, so it
        // never goes on to run the parent's remaining tests or exit handlers.
        if (dropRoot && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    // A normal exit returns the check's number, 100 means the rights could not be dropped, and a
    // signal gives 200 plus its number, so 9 becomes 209. Exit statuses keep only 8 bits, so
    // checks should return small numbers.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

} // namespace

int runUnprivileged(const std::function<int()> &check) {
    return runChild(check, true);
}

int runInChild(const std::function<int()> &check) {
    return runChild(check, false);
}

void TarnwickFileTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-tests-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards. The
    // folder starts private to its owner and is then opened for reading, so that a child without
    // root rights can enter it.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    ::chmod(folder.c_str(), 0755);
}

void TarnwickFileTest::TearDown() {
    std::error_code ec;
    // A test may have made the folder read-only, which would stop its contents from being deleted.
    // Errors go to ec, so cleaning up does not throw.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder, ec);
}

// A failed Open is recorded but does not stop the test, and the driver is returned all the same.
Driver TarnwickFileTest::openFile(const fs::path &path) {
    Driver driver = makeDriver();
    EXPECT_NE(driver, nullptr);
    if (driver) {
        EXPECT_EQ(driver->Open(u16(path).c_str(), 0, 0), 1) << path;
    }
    return driver;
}

// Asks for the size, then copies. found is true only if both calls succeed, which separates an
// empty value from a missing item: for an empty one the second call passes size 0, merely asks
// again and still returns 1.
std::u16string optionValue(CTarnwickDriver &driver, XmlSettingsSection section, int32_t index, bool &found) {
    uint32_t size = 0;
    found = false;
    if (!driver.GetOptionItem(section, index, nullptr, &size))
        return {};
    std::u16string value(size / 2, u'\0');
    found = driver.GetOptionItem(section, index, value.data(), &size) == 1;
    return value;
}

} // namespace tarnwick_test
