// Login profiles in the profile store: overwrite by name, append a new name, the last used name,
// and what a damaged store gives back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>

#include "Quorvex/shell/LoginProfiles.h"
#include "platform/core/Utf16.h"
#include "tests/desktop/DesktopTestSupport.h"

namespace fs = std::filesystem;
using namespace desktop_test;

namespace {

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
    std::u16string last = u"x";
    EXPECT_EQ(load(&last).size(), 1u);
    EXPECT_EQ(last, u"");
}

TEST_F(LoginProfilesTest, StoredCountIsClamped) {
    struct Case {
        const char *count;
        uint32_t expected;
    };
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

} // namespace
