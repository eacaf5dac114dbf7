// Login profiles in the profile store: overwrite by name, append a new name, the last used name,
// what a damaged store gives back, the file text QSettings reads back, and saves on a nearly full
// disk or killed halfway.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>

#include "Quorvex/shell/desktop/LoginProfiles.h"
#include "Quorvex/shell/desktop/SettingsIniText.h"
#include "platform/core/Utf16.h"
#include "tests/desktop/DesktopTestSupport.h"
#include "tests/platform/SmallFilesystem.h"

namespace fs = std::filesystem;
using namespace desktop_test;

namespace {

// Runs the profile store through QSettings on a real INI file and compares what was saved with
// what is read back. load and store open a new QSettings each time, and several tests put their
// own in a block so that it is gone before the file is read again. PROFILE holds the count and the
// last used name, with one numbered subgroup per profile. The last tests fill a store with 200
// profiles and check that a save that fails or is killed leaves a complete file.
class LoginProfilesTest : public UserFolderTest {
protected:
    QString iniPath() const { return QString::fromStdString((root / "profiles.ini").string()); }
    // Saves each profile as the login dialog does: the stored list read first.
    void store(const std::vector<tagLOGINPROFILE> &profiles) {
        for (const tagLOGINPROFILE &p : profiles) {
            std::vector<tagLOGINPROFILE> stored = load();
            QSettings s(iniPath(), QSettings::IniFormat);
            SaveLoginProfiles(s, p, stored);
        }
    }
    // last may stay null when only the list is wanted.
    std::vector<tagLOGINPROFILE> load(std::u16string *last = nullptr) {
        QSettings s(iniPath(), QSettings::IniFormat);
        std::vector<tagLOGINPROFILE> profiles;
        LoadLoginProfiles(s, last, &profiles);
        return profiles;
    }
};

std::u16string nameOf(const tagLOGINPROFILE &p) {
    return std::u16string(platform::fieldView(p.ProfileName));
}
std::u16string userOf(const tagLOGINPROFILE &p) {
    return std::u16string(platform::fieldView(p.UserName));
}

TEST_F(LoginProfilesTest, NewNameAppendsAndExistingNameOverwrites) {
    store({MakeLoginProfile(u"home", u"alice", u"a.test"), MakeLoginProfile(u"office", u"bob", u"b.test")});
    std::u16string last;
    std::vector<tagLOGINPROFILE> profiles = load(&last);
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(last, u"office");

    {
        QSettings s(iniPath(), QSettings::IniFormat);
        SaveLoginProfiles(s, MakeLoginProfile(u"home", u"carol", u"c.test"), profiles);
    }
    profiles = load(&last);
    ASSERT_EQ(profiles.size(), 2u);
    // An overwritten profile keeps its place, so home stays at index 0, while the last used name
    // moves to it.
    EXPECT_EQ(nameOf(profiles[0]), u"home");
    EXPECT_EQ(userOf(profiles[0]), u"carol");
    EXPECT_EQ(nameOf(profiles[1]), u"office");
    EXPECT_EQ(last, u"home");

    {
        QSettings s(iniPath(), QSettings::IniFormat);
        SaveLoginProfiles(s, MakeLoginProfile(u"Home", u"dave", u"d.test"), profiles);
    }
    profiles = load(&last);
    ASSERT_EQ(profiles.size(), 3u); // names compare exactly: "Home" is not "home"
    EXPECT_EQ(userOf(profiles[2]), u"dave");
}

TEST_F(LoginProfilesTest, StoreKeepsTheKnownSectionsAndEntries) {
    store({MakeLoginProfile(u"home", u"alice", u"a.test")});
    QSettings s(iniPath(), QSettings::IniFormat);
    // Reads the raw keys instead of calling LoadLoginProfiles, so that a key renamed in both the
    // save and the load would still be noticed.
    EXPECT_EQ(s.value("PROFILE/Count").toInt(), 1);
    EXPECT_EQ(s.value("PROFILE/ProfileName").toString(), "home");
    EXPECT_EQ(s.value("PROFILE/PROFILE0/UserName").toString(), "alice");
    EXPECT_EQ(s.value("PROFILE/PROFILE0/Address").toString(), "a.test");
}

TEST_F(LoginProfilesTest, EmptyNameWritesOnlyTheLastUsedName) {
    store({MakeLoginProfile(u"home", u"alice", u"a.test")});
    {
        QSettings s(iniPath(), QSettings::IniFormat);
        SaveLastProfileName(s, u"");
    }
    // The x shows that load really assigns the empty name and does not just leave the variable
    // alone.
    std::u16string last = u"x";
    EXPECT_EQ(load(&last).size(), 1u);
    EXPECT_EQ(last, u"");
}

TEST_F(LoginProfilesTest, StoredCountIsClamped) {
    struct Case {
        const char *count;
        uint32_t expected;
    };
    // No PROFILE0 or PROFILE1 group exists here, so the count 2 alone yields two profiles. The
    // last text does not fit in 32 bits and has to end at the limit, not wrap round.
    const Case cases[] = {{"0", 0}, {"-5", 0}, {"abc", 0}, {"2", 2}, {"99999999999", kMaxLoginProfiles}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        QSettings s(iniPath(), QSettings::IniFormat);
        s.setValue("PROFILE/Count", QString::fromLatin1(c.count));
        std::vector<tagLOGINPROFILE> profiles;
        EXPECT_EQ(LoadLoginProfiles(s, nullptr, &profiles), c.expected);
        EXPECT_EQ(profiles.size(), c.expected);
    }
}

TEST_F(LoginProfilesTest, LongTextsAreCutToTheirFields) {
    {
        QSettings s(iniPath(), QSettings::IniFormat);
        s.setValue("PROFILE/Count", 1);
        // Every text is longer than its field, the last used name included: 40 units come back as
        // 15 or 19, and 300 as 99.
        s.setValue("PROFILE/ProfileName", QString(40, 'n'));
        s.setValue("PROFILE/PROFILE0/ProfileName", QString(40, 'p'));
        s.setValue("PROFILE/PROFILE0/UserName", QString(40, 'u'));
        s.setValue("PROFILE/PROFILE0/Address", QString(300, 'a'));
    }
    std::u16string last;
    const std::vector<tagLOGINPROFILE> profiles = load(&last);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(last, std::u16string(15, u'n'));
    EXPECT_EQ(nameOf(profiles[0]), std::u16string(15, u'p'));
    EXPECT_EQ(userOf(profiles[0]), std::u16string(19, u'u'));
    EXPECT_EQ(platform::fieldView(profiles[0].Address).size(), 99u);
}

TEST_F(LoginProfilesTest, ProgramStoreLivesInTheUserConfigFolder) {
    // These Qt settings apply to the whole process, so they stay in force for tests that run later
    // in it. They must come before the save, whose overload without a QSettings argument depends
    // on them for the file's place.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString((root / "config" / "Quorvex").string()));
    QCoreApplication::setOrganizationName("Local AppWizard-Generated Applications");
    QCoreApplication::setApplicationName("Quorvex");
    std::vector<tagLOGINPROFILE> none;
    SaveLoginProfiles(MakeLoginProfile(u"p", u"u", u"a"), none);
    std::u16string last;
    EXPECT_EQ(LoadLoginProfiles(&last, nullptr), 1u);
    EXPECT_EQ(last, u"p");
    EXPECT_TRUE(fs::exists(root / "config" / "Quorvex" / "Local AppWizard-Generated Applications" / "Quorvex.ini"));
}

// Every value comes back from the file as the text it was, whatever it holds.
TEST_F(LoginProfilesTest, TheFileTextReadsBackThroughTheStore) {
    // The texts hold what the INI format would otherwise read differently: a bare comma makes a
    // list, a semicolon starts a comment, outer spaces are trimmed and a leading @ marks a typed
    // value. Character 1 is followed by 1f because a hex escape takes in any hex digits that come
    // after it.
    const QString values[] = {
        "plain",  "a,b",      "a;b",        "k=v",        "\"quoted\"", "back\\slash", " lead",
        "trail ", "@at",      "@Variant(x", "@Invalid()", "tab\there",  "line\nnext",  QString(QChar(1)) + "1f",
        "",       "中文地址", "ü and €"};
    SettingsEntries entries;
    for (size_t i = 0; i < std::size(values); ++i)
        entries.insert(QStringLiteral("PROFILE/PROFILE%1/Address").arg(i), values[i]);
    // QSettings keeps keys without a section under General in the file, so a real section of that
    // name has to be told apart from them.
    entries.insert("General/x", "in a section named General");
    entries.insert("no section", "top");
    entries.insert("PROFILE/odd key/ü", "key escapes");
    entries.insert("PROFILE/list", QStringList{"x", "y,z"});
    {
        QSettings s(iniPath(), QSettings::IniFormat);
        ASSERT_TRUE(SaveSettingsEntries(s, entries));
    }
    QSettings s(iniPath(), QSettings::IniFormat);
    // An equal number of keys shows that none was lost and that no value spilled over into extra
    // keys.
    EXPECT_EQ(s.allKeys().size(), entries.size());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        EXPECT_EQ(s.value(it.key()), it.value()) << it.key().toStdString();
}

// The profile list of a long-time user, then one more login with a new profile.
constexpr int kStoredProfiles = 200;
// Returns 0 on success and 1 on failure, the form runNearlyFull takes for its first step.
int storeProfiles(const fs::path &file) {
    SettingsEntries entries;
    for (int n = 0; n < kStoredProfiles; ++n) {
        const QString group = QStringLiteral("PROFILE/PROFILE%1/").arg(n);
        entries.insert(group + "ProfileName", QStringLiteral("profile%1").arg(n));
        entries.insert(group + "UserName", "TRADER");
        entries.insert(group + "Address", "10.0.0.1");
    }
    entries.insert("PROFILE/Count", QString::number(kStoredProfiles));
    entries.insert("PROFILE/ProfileName", "profile199");
    QSettings s(QString::fromStdString(file.string()), QSettings::IniFormat);
    return SaveSettingsEntries(s, entries) ? 0 : 1;
}

TEST(LoginProfilesNearlyFull, AFailedSaveLeavesTheOldFileByteForByte) {
    // At most three blocks of 4096 bytes are free, less than the whole file needs, so writing can
    // get a different distance before the space runs out.
    const size_t sizes[] = {0, 4096, 8192, 12288};
    for (size_t freeBytes : sizes) {
        SCOPED_TRACE(freeBytes);
        // The number returned names the check that failed; 0 means that all of them held.
        const int failedStep = test_support::runNearlyFull(
            freeBytes, [](const fs::path &folder) { return storeProfiles(folder / "Quorvex.ini"); },
            [](const fs::path &folder) {
                const fs::path file = folder / "Quorvex.ini";
                const std::string old = test_support::fileBytes(file);
                if (old.size() <= 12288)
                    return 10; // the table's sizes must be too small for the file
                {
                    QSettings s(QString::fromStdString(file.string()), QSettings::IniFormat);
                    std::vector<tagLOGINPROFILE> profiles;
                    LoadLoginProfiles(s, nullptr, &profiles);
                    // Both saves must report failure here, so a save that claims success ends the
                    // run with its own number.
                    if (SaveLoginProfiles(s, MakeLoginProfile(u"new", u"ADMIN", u"10.0.0.2"), profiles))
                        return 11;
                    if (SaveLastProfileName(s, u"profile1"))
                        return 12;
                }
                if (test_support::fileBytes(file) != old)
                    return 13;
                QSettings s(QString::fromStdString(file.string()), QSettings::IniFormat);
                std::u16string last;
                // The old file must also still load the normal way, with all 200 profiles and the
                // last used name untouched by the two attempts.
                return LoadLoginProfiles(s, &last, nullptr) == kStoredProfiles && last == u"profile199" ? 0 : 14;
            });
        EXPECT_EQ(failedStep, 0);
    }
}

TEST_F(LoginProfilesTest, AKilledSaveLeavesTheOldOrTheNewFile) {
    const fs::path file = root / "profiles.ini";
    ASSERT_EQ(storeProfiles(file), 0);
    // The names differ in length and so do the two files, which makes a half-written one easier to
    // tell from both.
    const std::u16string names[] = {u"profile7", u"profile123"};
    std::string contents[2];
    // Saves each name once to learn the two valid contents; the file then holds the second.
    for (int i = 0; i < 2; ++i) {
        QSettings s(iniPath(), QSettings::IniFormat);
        ASSERT_TRUE(SaveLastProfileName(s, names[i]));
        contents[i] = test_support::fileBytes(file);
    }
    test_support::killDuringSaves(
        [&](unsigned round) {
            QSettings s(iniPath(), QSettings::IniFormat);
            SaveLastProfileName(s, names[round % 2]);
        },
        20,
        [&](int kill) {
            const std::string now = test_support::fileBytes(file);
            EXPECT_TRUE(now == contents[0] || now == contents[1]) << "kill " << kill;
        });
    // The next save, at once, removes whatever the killed ones left.
    {
        QSettings s(iniPath(), QSettings::IniFormat);
        ASSERT_TRUE(SaveLastProfileName(s, names[0]));
    }
    // rfind from position 0 can match only at the start of the name, so a result of 0 means a
    // leftover work file.
    for (const auto &entry : fs::directory_iterator(root))
        EXPECT_NE(entry.path().filename().string().rfind(".profiles.ini.", 0), 0u) << entry.path();
}

} // namespace
