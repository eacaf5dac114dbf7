// Saving through a temporary file: the content, the permissions and a link stay right; a save on
// a nearly full filesystem fails and leaves the old file byte for byte; a kill in the middle
// leaves the old or the new file, and the next save removes what the killed one left at once;
// a running writer's temporary is never touched.
#include "platform/core/ReplaceFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/platform/SmallFilesystem.h"

namespace fs = std::filesystem;
using test_support::fileBytes;

namespace {

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "replace-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void touch(const std::string &name, std::chrono::seconds age) {
        std::ofstream(folder / name) << "left";
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - age);
    }
    fs::path folder;
};

TEST_F(ReplaceFileTest, WritesTheContentKeepsPermissionsAndFollowsALink) {
    const fs::path target = folder / "data.xml";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    fs::create_symlink("data.xml", folder / "link.xml");
    ASSERT_TRUE(platform::replaceFile(folder / "link.xml", "new content"));
    EXPECT_EQ(fileBytes(target), "new content");
    EXPECT_TRUE(fs::is_symlink(folder / "link.xml"));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"data.xml", "link.xml"}));
}

TEST_F(ReplaceFileTest, ASaveClearsOnlyItsOwnStaleTemporaries) {
    const auto old = std::chrono::seconds(120);
    touch(".data.xml.abc123", old);                     // an interrupted save of this target: goes
    touch(".data.xml.def456", std::chrono::seconds(0)); // maybe a save under way: stays
    touch(".data.xml.toolong1", old);                   // not the pattern: stays
    touch(".other.xml.abc123", old);                    // another target's: stays
    touch("data.xml.abc123", old);                      // not hidden: stays
    ASSERT_TRUE(platform::replaceFile(folder / "data.xml", "x"));
    EXPECT_EQ(entries(), (std::vector<std::string>{".data.xml.def456", ".data.xml.toolong1", ".other.xml.abc123",
                                                   "data.xml", "data.xml.abc123"}));
}

// A temporary of `target` made by a child process that has ended (and was reaped) by now.
std::string temporaryOfEndedProcess(const fs::path &target) {
    int ready[2];
    if (::pipe(ready) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        std::string path;
        const int fd = platform::createTemporaryFile(target, path);
        const bool made = fd >= 0 && ::write(ready[1], path.data(), path.size()) == ssize_t(path.size());
        ::_exit(made ? 0 : 1);
    }
    ::close(ready[1]);
    char name[4096];
    const ssize_t n = ::read(ready[0], name, sizeof name);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return n > 0 ? fs::path(std::string(name, size_t(n))).filename().string() : std::string();
}

TEST_F(ReplaceFileTest, ASaveRemovesTheTemporariesOfEndedWritersAtOnce) {
    const fs::path target = folder / "data.xml";
    const std::string ended = temporaryOfEndedProcess(target);
    ASSERT_FALSE(ended.empty());
    std::string own;
    const int ownFd = platform::createTemporaryFile(target, own);
    ASSERT_GE(ownFd, 0);
    ::close(ownFd);
    own = fs::path(own).filename().string();
    // The own process id with another start time: a process that once had this id.
    const size_t dash = own.find('-');
    const std::string reused = own.substr(0, dash + 1) + "1" + own.substr(dash + 1);
    std::ofstream(folder / reused) << "left";
    // "<pid>-<start>" of no number: not a temporary of this target.
    touch(".data.xml.12x-4.abcdef", std::chrono::seconds(0));
    ASSERT_TRUE(platform::replaceFile(target, "x"));
    std::vector<std::string> expected{".data.xml.12x-4.abcdef", own, "data.xml"};
    std::sort(expected.begin(), expected.end()); // where the own name sorts depends on the process id
    EXPECT_EQ(entries(), expected);
}

TEST_F(ReplaceFileTest, ARunningWritersTemporaryStays) {
    const fs::path target = folder / "data";
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // Halfway through a save of its own: the temporary is made and partly written.
        std::string path;
        const int fd = platform::createTemporaryFile(target, path);
        const bool made = fd >= 0 && ::write(fd, "part", 4) == 4 && ::write(ready[1], "r", 1) == 1;
        char byte;
        while (made && ::read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(made ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_TRUE(platform::replaceFile(target, "saved while another writer works"));
    const std::vector<std::string> during = entries();
    ::close(release[1]);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::close(ready[0]);
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0].rfind(".data." + std::to_string(writer) + "-", 0), 0u) << during[0];
    EXPECT_EQ(fileBytes(folder / during[0]), "part");
    ASSERT_TRUE(platform::replaceFile(target, "saved after it ended"));
    EXPECT_EQ(entries(), std::vector<std::string>{"data"});
}

TEST_F(ReplaceFileTest, AFailedSaveReportsItsErrorAndLeavesNoTemporary) {
    int error = 0;
    EXPECT_FALSE(platform::replaceFile(folder / "missing" / "data.xml", "x", &error));
    EXPECT_EQ(error, ENOENT);
    fs::create_directory(folder / "data.xml"); // a folder cannot be replaced by a file
    EXPECT_FALSE(platform::replaceFile(folder / "data.xml", "x", &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(entries(), std::vector<std::string>{"data.xml"});
}

TEST(ReplaceFileNearlyFull, TheOldFileStaysByteForByte) {
    const std::string old(9000, 'o');
    const std::string bigger(20000, 'n');
    struct Case {
        size_t freeBytes;
        bool fits;
    };
    const Case cases[] = {{0, false}, {4096, false}, {12288, false}, {16384, false}, {24576, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.freeBytes);
        const int failedStep = test_support::runNearlyFull(
            c.freeBytes, [&](const fs::path &folder) { return platform::replaceFile(folder / "data", old) ? 0 : 1; },
            [&](const fs::path &folder) {
                int error = 0;
                const bool saved = platform::replaceFile(folder / "data", bigger, &error);
                if (saved != c.fits)
                    return 2;
                if (!saved && error != ENOSPC && error != EFBIG)
                    return 3;
                if (fileBytes(folder / "data") != (saved ? bigger : old))
                    return 4;
                for (const auto &entry : fs::directory_iterator(folder))
                    if (entry.path().filename().string().rfind(".data.", 0) == 0)
                        return 5; // a temporary left behind
                return 0;
            });
        EXPECT_EQ(failedStep, 0);
    }
}

TEST_F(ReplaceFileTest, AKilledSaveLeavesTheOldOrTheNewFile) {
    const fs::path target = folder / "data";
    const std::string contents[] = {std::string(300000, 'a'), std::string(200000, 'b')};
    ASSERT_TRUE(platform::replaceFile(target, contents[0]));
    test_support::killDuringSaves([&](unsigned round) { platform::replaceFile(target, contents[round % 2]); }, 20,
                                  [&](int kill) {
                                      const std::string now = fileBytes(target);
                                      EXPECT_TRUE(now == contents[0] || now == contents[1]) << "kill " << kill;
                                      // The next save, at once, leaves nothing of the killed one.
                                      ASSERT_TRUE(platform::replaceFile(target, contents[kill % 2]));
                                      EXPECT_EQ(entries(), std::vector<std::string>{"data"}) << "kill " << kill;
                                  });
}

} // namespace
