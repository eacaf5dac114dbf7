// Ostinel against a small fixture process tree, and as a program against real processes.
#include "Ostinel/InstanceDetector.h"
#include "tests/companions/CompanionRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace fs = std::filesystem;
using namespace companions;

namespace {

// One entry of a fixture tree: a folder with an `exe` link to target, or an `exe` that is a plain
// file when target is empty.
struct ProcessEntry {
    std::string folder;
    std::string target;
};

void buildTree(const fs::path &root, const std::vector<ProcessEntry> &entries) {
    for (const auto &entry : entries) {
        fs::create_directories(root / entry.folder);
        if (entry.target.empty())
            std::ofstream(root / entry.folder / "exe") << "not a link";
        else
            fs::create_symlink(entry.target, root / entry.folder / "exe");
    }
}

} // namespace

TEST(InstanceDetector, FindsTheProgramByTheFileNameOfItsExecutable) {
    struct Case {
        const char *name;
        std::vector<ProcessEntry> tree;
        int expected;
    };
    const Case cases[] = {
        {"empty tree", {}, 0},
        {"running", {{"1", "/sbin/init"}, {"4242", "/opt/quorvex/Quorvex"}}, 1},
        {"replaced on disk while running", {{"17", "/opt/quorvex/Quorvex (deleted)"}}, 1},
        {"unreadable entry skipped", {{"5", ""}, {"6", "/opt/quorvex/Quorvex"}}, 1},
        {"only an unreadable entry", {{"5", ""}}, 0},
        {"non-numeric entries ignored", {{"self", "/opt/quorvex/Quorvex"}, {"12a", "/opt/quorvex/Quorvex"}}, 0},
        {"other case", {{"7", "/opt/QUORVEX"}, {"8", "/opt/quorvex"}}, 0},
        {"longer names", {{"9", "/opt/Quorvex.exe"}, {"10", "/opt/Quorvex2"}, {"11", "/opt/xQuorvex"}}, 0},
        {"folder of that name", {{"12", "/opt/Quorvex/bin/run"}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder root;
        buildTree(root.path(), c.tree);
        EXPECT_EQ(FindProcessByName(u"Quorvex", root.path()), c.expected);
    }
}

TEST(InstanceDetector, MissingTreeFindsNothing) {
    TemporaryFolder root;
    EXPECT_EQ(FindProcessByName(u"Quorvex", root.path() + "/missing"), 0);
}

namespace {

// Whether a program named Quorvex that is not one of this test's runs (a demo, a screenshot run).
bool mainProgramRuns() {
    return FindProcessByName(u"Quorvex") != 0;
}

// Ostinel's answer when nothing else named Quorvex ran around it; nullopt when something did, so a
// program started or ended by someone else never decides the test.
std::optional<int> detectorAnswerAlone() {
    if (mainProgramRuns())
        return std::nullopt;
    const int answer = runProgram(binaryFolder() + "/Ostinel", {}).exitCode;
    if (mainProgramRuns())
        return std::nullopt;
    return answer;
}

} // namespace

TEST(InstanceDetector, ProgramAnswersForRealProcesses) {
    struct Case {
        const char *copyName;
        int expected;
    };
    const Case cases[] = {{"Quorvex", 1},     {"QUORVEX", 0},  {"quorvex", 0},
                          {"Quorvex.exe", 0}, {"Quorvex2", 0}, {"xQuorvex", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.copyName);
        TemporaryFolder folder;
        const std::string copy = folder.path() + "/" + c.copyName;
        fs::copy_file("/bin/sleep", copy);
        fs::permissions(copy, fs::perms::owner_all);

        const pid_t pid = startProgram(copy, {"60"});
        ASSERT_GT(pid, 0);
        if (c.expected == 1) {
            EXPECT_EQ(runProgram(binaryFolder() + "/Ostinel", {}).exitCode, 1);
        } else if (const auto answer = detectorAnswerAlone()) {
            EXPECT_EQ(*answer, 0);
        }
        stopProgram(pid);
        if (const auto answer = detectorAnswerAlone()) {
            EXPECT_EQ(*answer, 0) << "once it has ended";
        }
    }
}
