// Tindrel run as a program against a temporary data folder, and InstallCertificate called directly.
#include "Tindrel/CertInstaller.h"
#include "tests/companions/CompanionRun.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace companions;

namespace {

// The tests search the standard error output for these texts, so they have to match the messages
// letter for letter.
const std::string kOpenFailed = "Error opening a trusted publisher store.";
const std::string kDecodeFailed = "Certificate can not be create from blob.";
const std::string kAddFailed = "Certificate not added to the trusted publisher store.";

std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is closed and complete when the statement ends, before a
// program that reads it is started.
void writeFile(const fs::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::string &publisherCertificate() {
    static const std::string der = readFile(QUORVEX_PUBLISHER_DER);
    return der;
}

// The store's file name for the certificate, computed here from the DER bytes themselves.
std::string thumbprintFileName() {
    // SHA-1 gives 20 bytes, so the name has 40 upper-case hex digits, the high half of each byte
    // first: 0xA7 becomes A7.
    unsigned char digest[SHA_DIGEST_LENGTH];
    const auto &der = publisherCertificate();
    SHA1(reinterpret_cast<const unsigned char *>(der.data()), der.size(), digest);
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (unsigned char byte : digest) {
        name += kHex[byte >> 4];
        name += kHex[byte & 0x0F];
    }
    return name;
}

fs::path storeFolder(const fs::path &dataHome) {
    return dataHome / "pki" / "TrustedPublisher";
}

// Dropping the display variables takes away the usual way to an X11 or Wayland display; the tests
// read the messages from standard error.
ProgramRun runInstaller(const std::string &program, const fs::path &dataHome) {
    return runProgram(
        binaryFolder() + "/" + program,
        {{"XDG_DATA_HOME", dataHome.string()}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
}

// A store folder that does not exist gives an empty list: with the error code passed in, the
// iterator becomes the end iterator instead of throwing.
std::vector<fs::path> storeEntries(const fs::path &dataHome) {
    std::vector<fs::path> entries;
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator(storeFolder(dataHome), ignored))
        entries.push_back(entry.path());
    return entries;
}

struct StoreCase {
    const char *name;
    // Runs before the program, in a data folder where nothing exists yet, so it has to create the
    // folders it needs.
    std::function<void(const fs::path &store, const fs::path &certificateFile)> prepare;
    std::string warning; // empty: nothing on standard error
    bool certificateStored;
};

} // namespace

TEST(CertInstaller, InstallsIntoTheStoreOrSaysWhichStepFailed) {
    const StoreCase cases[] = {
        {"empty data folder", [](auto &, auto &) {}, "", true},
        {"damaged file of the thumbprint's name",
         [](const fs::path &store, const fs::path &file) {
             // A file of the right name is not enough to count as installed: the run has to
             // replace the damaged bytes with the certificate.
             fs::create_directories(store);
             writeFile(file, "damaged");
         },
         "", true},
        {"store path taken by a plain file",
         [](const fs::path &store, auto &) {
             fs::create_directories(store.parent_path());
             writeFile(store, "not a folder");
         },
         kOpenFailed, false},
        {"thumbprint name taken by a directory",
         [](const fs::path &, const fs::path &file) { fs::create_directories(file); }, kAddFailed, false},
        {"thumbprint name taken by a link",
         [](const fs::path &store, const fs::path &file) {
             fs::create_directories(store);
             writeFile(store.parent_path() / "elsewhere", "untouched");
             fs::create_symlink(store.parent_path() / "elsewhere", file);
         },
         kAddFailed, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder home;
        const fs::path certificateFile = storeFolder(home.path()) / thumbprintFileName();
        c.prepare(storeFolder(home.path()), certificateFile);

        const ProgramRun run = runInstaller("Tindrel", home.path());

        // The exit code is 0 even when a step fails, so only standard error and the store tell the
        // cases apart.
        EXPECT_EQ(run.exitCode, 0);
        if (c.warning.empty()) {
            EXPECT_EQ(run.standardError, "");
        } else {
            EXPECT_NE(run.standardError.find(c.warning), std::string::npos) << run.standardError;
        }
        // symlink_status does not follow links. With status the link case would look like a
        // regular file, since its target is one.
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(certificateFile)), c.certificateStored);
        if (c.certificateStored) {
            EXPECT_EQ(readFile(certificateFile), publisherCertificate());
            EXPECT_EQ(storeEntries(home.path()).size(), 1u) << "no temporary file left behind";
            EXPECT_EQ(fs::status(certificateFile).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
        }
    }
}

// An unchanged inode shows that the file was not replaced by a new one, and an unchanged time,
// down to the nanosecond, that it was not written again.
TEST(CertInstaller, SecondRunChangesNothing) {
    TemporaryFolder home;
    ASSERT_EQ(runInstaller("Tindrel", home.path()).exitCode, 0);
    const fs::path file = storeFolder(home.path()) / thumbprintFileName();
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    const ProgramRun again = runInstaller("Tindrel", home.path());

    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.standardError, "");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Both the store folder and its parent pki are created by the run, and both have to end up as
// 0700.
TEST(CertInstaller, StoreFoldersAreCreatedPrivate) {
    TemporaryFolder home;
    ASSERT_EQ(runInstaller("Tindrel", home.path()).exitCode, 0);
    for (const fs::path &folder : {home.path() / fs::path("pki"), storeFolder(home.path())})
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
}

// The XDG rules ignore a relative XDG_DATA_HOME, which leaves .local/share under HOME. HOME points
// to the temporary folder, so the fallback does not reach the user's own store.
TEST(CertInstaller, RelativeDataHomeFallsBackToTheHomeFolder) {
    TemporaryFolder home;
    const ProgramRun run = runProgram(binaryFolder() + "/Tindrel", {{"XDG_DATA_HOME", "relative/share"},
                                                                    {"HOME", home.path()},
                                                                    {"DISPLAY", std::nullopt},
                                                                    {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(fs::exists(storeFolder(fs::path(home.path()) / ".local" / "share") / thumbprintFileName()));
}

TEST(CertInstaller, ProgramCarryingSomethingElseSaysSoAndStoresNothing) {
    TemporaryFolder home;
    const ProgramRun run = runInstaller("Tindrel_not_a_certificate", home.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.standardError.find(kDecodeFailed), std::string::npos) << run.standardError;
    EXPECT_TRUE(storeEntries(home.path()).empty());
}

// InstallCertificate runs inside the test process here, so the environment is changed for the
// process itself and stays so after the test. The other tests set these variables for each child
// and do not depend on that. Unlike the program's exit code, the result tells success, 1, from
// refusal, 0.
TEST(CertInstaller, GarbageAndTrailingBytesAreRefused) {
    TemporaryFolder home;
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::string garbage = "\x30\x82\x01\x00 no certificate here";
    // A valid certificate with one byte after it: decoding has to use up the whole input, not just
    // find a certificate at its start.
    const std::string trailing = publisherCertificate() + "x";
    for (const std::string *bytes : {&garbage, &trailing}) {
        // GoogleTest allows one capture of a stream at a time, so each has to be fetched before
        // the next pass starts another.
        testing::internal::CaptureStderr();
        const int result = InstallCertificate(reinterpret_cast<const unsigned char *>(bytes->data()), bytes->size());
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0);
        EXPECT_NE(error.find(kDecodeFailed), std::string::npos) << error;
    }
    EXPECT_TRUE(storeEntries(home.path()).empty());

    // The same certificate without the extra byte goes in, so the refusal came from the input and
    // not from the folder.
    const auto &der = publisherCertificate();
    EXPECT_EQ(InstallCertificate(reinterpret_cast<const unsigned char *>(der.data()), der.size()), 1);
    EXPECT_EQ(storeEntries(home.path()).size(), 1u);
}
