// Login profiles in the profile store. Every value read is cut to its field; "Count" is clamped
// so a damaged store cannot ask for an unbounded list.
#include "Quorvex/shell/LoginProfiles.h"

#include <QSettings>
#include <QString>
#include <algorithm>
#include <cstring>

#include "platform/core/Utf16.h"

namespace {

// Keeps numbered login profiles, their count and the last used profile name in a QSettings store.
// Loading reads the count first and then that many groups, from PROFILE0 up; saving rewrites the
// groups, puts the current profile over its namesakes or after the last one, and then stores the
// count. Text passes between QString and the fixed char16_t fields of tagLOGINPROFILE on the way.
// The overloads without a settings argument open a default QSettings and forward to those that
// take one.
const QString kCountKey = QStringLiteral("PROFILE/Count");
const QString kLastNameKey = QStringLiteral("PROFILE/ProfileName");

QString profileGroup(uint32_t n) {
    return QStringLiteral("PROFILE/PROFILE%1").arg(n);
}

// The view points into the buffer of `text`, so it is valid only while that string lives
// unchanged; readField holds its string in a local for this reason.
std::u16string_view toView(const QString &text) {
    return std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<size_t>(text.size()));
}

QString toQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A missing key reads as empty text. N is deduced from the array, so a field must be passed as an
// array and not as a pointer.
template <size_t N> void readField(QSettings &settings, const QString &key, char16_t (&field)[N]) {
    const QString text = settings.value(key, QString()).toString();
    platform::copyField(field, toView(text));
}

tagLOGINPROFILE readProfile(QSettings &settings, uint32_t n) {
    tagLOGINPROFILE profile{};
    // beginGroup prefixes each key until endGroup. The pair must stay balanced, or later keys such
    // as the count would land inside this profile's group.
    settings.beginGroup(profileGroup(n));
    readField(settings, QStringLiteral("ProfileName"), profile.ProfileName);
    readField(settings, QStringLiteral("UserName"), profile.UserName);
    readField(settings, QStringLiteral("Address"), profile.Address);
    settings.endGroup();
    return profile;
}

void writeProfile(QSettings &settings, uint32_t n, const tagLOGINPROFILE &profile) {
    settings.beginGroup(profileGroup(n));
    settings.setValue(QStringLiteral("ProfileName"), toQString(platform::fieldView(profile.ProfileName)));
    settings.setValue(QStringLiteral("UserName"), toQString(platform::fieldView(profile.UserName)));
    settings.setValue(QStringLiteral("Address"), toQString(platform::fieldView(profile.Address)));
    settings.endGroup();
}

uint32_t storedCount(QSettings &settings) {
    bool ok = false;
    // Read as signed 64 bits, so that -1 is seen as negative and gives 0, and 5000000000 is
    // clamped instead of being cut to 32 bits.
    const qlonglong count = settings.value(kCountKey, 0).toLongLong(&ok);
    if (!ok || count <= 0)
        return 0;
    return static_cast<uint32_t>(std::min<qlonglong>(count, kMaxLoginProfiles));
}

} // namespace

tagLOGINPROFILE MakeLoginProfile(std::u16string_view name, std::u16string_view userName, std::u16string_view address) {
    tagLOGINPROFILE profile{};
    platform::copyField(profile.ProfileName, name);
    platform::copyField(profile.UserName, userName);
    platform::copyField(profile.Address, address);
    return profile;
}

// Either pointer may be null to skip that part; the count is returned in any case. The vector's
// old contents are replaced.
uint32_t LoadLoginProfiles(QSettings &settings, std::u16string *lastProfileName,
                           std::vector<tagLOGINPROFILE> *profiles) {
    const uint32_t count = storedCount(settings);
    if (lastProfileName) {
        // Sized like the ProfileName field, so the last name is cut at the same length as the
        // names in the profiles.
        char16_t name[std::size(tagLOGINPROFILE{}.ProfileName)] = {};
        readField(settings, kLastNameKey, name);
        *lastProfileName = std::u16string(platform::fieldView(name));
    }
    if (profiles) {
        profiles->clear();
        profiles->reserve(count);
        for (uint32_t n = 0; n < count; ++n)
            profiles->push_back(readProfile(settings, n));
    }
    return count;
}

void SaveLoginProfiles(QSettings &settings, const tagLOGINPROFILE &current, std::vector<tagLOGINPROFILE> &profiles) {
    const std::u16string_view name = platform::fieldView(current.ProfileName);
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(profiles.size(), kMaxLoginProfiles));
    bool replaced = false;
    for (uint32_t n = 0; n < count; ++n) {
        // The match is exact, case included, and the loop goes on after it: each profile of this
        // name gets the current data, in the caller's vector as well as in the store.
        if (platform::fieldView(profiles[n].ProfileName) == name) {
            profiles[n] = current;
            replaced = true;
        }
        writeProfile(settings, n, profiles[n]);
    }
    settings.setValue(kLastNameKey, toQString(name));
    if (replaced) {
        settings.setValue(kCountKey, count);
    } else {
        writeProfile(settings, count, current);
        settings.setValue(kCountKey, count + 1);
    }
    // Writes the changes out now instead of leaving it to the event loop or the destructor.
    settings.sync();
}

void SaveLastProfileName(QSettings &settings, std::u16string_view name) {
    settings.setValue(kLastNameKey, toQString(name));
    settings.sync();
}

uint32_t LoadLoginProfiles(std::u16string *lastProfileName, std::vector<tagLOGINPROFILE> *profiles) {
    // A default QSettings finds its place by the application's organisation and application names,
    // so these must be set before the call.
    QSettings settings;
    return LoadLoginProfiles(settings, lastProfileName, profiles);
}

void SaveLoginProfiles(const tagLOGINPROFILE &current, std::vector<tagLOGINPROFILE> &profiles) {
    QSettings settings;
    SaveLoginProfiles(settings, current, profiles);
}

void SaveLastProfileName(std::u16string_view name) {
    QSettings settings;
    SaveLastProfileName(settings, name);
}
