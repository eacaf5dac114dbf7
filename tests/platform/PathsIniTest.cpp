/*
 * Checks where program and user files are looked for, and how ini text is parsed, saved and
 * listed. The tests that write to disk use the temporary folder, with the process number in the
 * name so that parallel runs stay apart.
 */
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

TEST(Paths, ProgramFolderIsTheExecutablesFolder) {
    EXPECT_TRUE(fs::exists(programFolder() / "platform_core_tests"));
    EXPECT_EQ(programFile("x.dat"), programFolder() / "x.dat");
}

TEST(Paths, UserDataFolderFollowsXdgAndIsCreated) {
    fs::path root = fs::temp_directory_path() / ("quorvex-paths-" + std::to_string(::getpid()));
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    fs::path folder = userDataFolder();
    EXPECT_EQ(folder, root / "Quorvex");
    EXPECT_TRUE(fs::is_directory(folder));
    // A file absent from the user folder resolves to the program folder; once it exists in the
    // user folder, that one wins.
    EXPECT_EQ(userOrProgramFile("missing.xml"), programFolder() / "missing.xml");
    std::ofstream(folder / "here.xml") << "x";
    EXPECT_EQ(userOrProgramFile("here.xml"), folder / "here.xml");
    fs::remove_all(root);
    ::unsetenv("XDG_DATA_HOME");
}

TEST(IniFile, ParsesSectionsKeysAndCommentsWithoutCase) {
    IniFile ini;
    // The input mixes a byte order mark, a comment, both line endings and a UTF-8 value.
    ASSERT_TRUE(ini.parse("\xEF\xBB\xBF; comment\n[USEDEFMSG]\nMsgCount = 2\r\nMsg1=hello\nmsg2=期货\n"));
    EXPECT_EQ(ini.intValue("usedefmsg", "MSGCOUNT", 0), 2);
    EXPECT_EQ(ini.value("USEDEFMSG", "Msg2", ""), "期货");
    EXPECT_EQ(ini.intValue("USEDEFMSG", "Msg1", -1), -1) << "not a number";
    EXPECT_FALSE(ini.value("NONE", "x").has_value());
}

TEST(IniFile, RefusesOversizedInputAndKeepsWhatItHad) {
    IniFile ini;
    ASSERT_TRUE(ini.parse("[a]\nk=v\n"));
    // One line beyond the limit rejects the whole text, and the earlier value of k survives.
    EXPECT_FALSE(ini.parse("[a]\nk=" + std::string(IniFile::kMaxLineBytes + 1, 'x')));
    EXPECT_EQ(ini.value("a", "k", ""), "v");
}

TEST(IniFile, SaveAndLoadRoundTrip) {
    fs::path file = fs::temp_directory_path() / ("quorvex-ini-" + std::to_string(::getpid()) + ".ini");
    IniFile out;
    out.setValue("S", "Count", "3");
    ASSERT_TRUE(out.save(file));
    IniFile in;
    ASSERT_TRUE(in.load(file));
    EXPECT_EQ(in.intValue("S", "Count", 0), 3);
    fs::remove(file);
}

TEST(IniFile, ListsSectionsInFileOrderWithTheirEntries) {
    IniFile ini;
    // The second zeta differs only in case, so its entry joins the first section, which keeps its
    // spelling and place.
    ASSERT_TRUE(ini.parse("[zeta]\na=1\n[alpha]\nb=2\nc=3\n[ZETA]\nd=4\n"));
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"zeta", "alpha"}));
    auto zeta = ini.entries("zeta");
    ASSERT_EQ(zeta.size(), 2u);
    EXPECT_EQ(zeta[1].first, "d");
    EXPECT_TRUE(ini.entries("none").empty());
}
