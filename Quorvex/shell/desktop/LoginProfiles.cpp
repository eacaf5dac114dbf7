// Login profiles in the profile store. Every value read is cut to its field; "Count" is clamped
// so a damaged store cannot ask for an unbounded list. Saves write the store's whole file anew
// through a temporary file, never through QSettings::sync, which on a full disk can leave a cut
// file and report nothing.
#include "Quorvex/shell/desktop/LoginProfiles.h"

#include <QSettings>
#include <QString>
#include <algorithm>
#include <cstring>

#include "Quorvex/shell/desktop/SettingsIniText.h"
#include "platform/core/Utf16.h"

namespace {

const QString kCountKey = QStringLiteral("PROFILE/Count");
const QString kLastNameKey = QStringLiteral("PROFILE/ProfileName");

QString profileGroup(uint32_t n) {
    return QStringLiteral("PROFILE/PROFILE%1").arg(n);
}

// The view borrows the string's storage, so the QString must outlive it; never pass a temporary
// and keep the result.
std::u16string_view toView(const QString &text) {
    return std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<size_t>(text.size()));
}

QString toQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A missing key reads as empty text and so gives an empty field. N comes from the array itself,
// which ties the cut to the field's declared size.
template <size_t N> void readField(QSettings &settings, const QString &key, char16_t (&field)[N]) {
    const QString text = settings.value(key, QString()).toString();
    platform::copyField(field, toView(text));
}

tagLOGINPROFILE readProfile(QSettings &settings, uint32_t n) {
    tagLOGINPROFILE profile{};
    // Puts the group in front of the keys below, so for n = 3 the name is read from
    // "PROFILE/PROFILE3/ProfileName". Without the matching endGroup the next profile would be
    // looked for inside this one.
    settings.beginGroup(profileGroup(n));
    readField(settings, QStringLiteral("ProfileName"), profile.ProfileName);
    readField(settings, QStringLiteral("UserName"), profile.UserName);
    readField(settings, QStringLiteral("Address"), profile.Address);
    settings.endGroup();
    return profile;
}

void putProfile(SettingsEntries &entries, uint32_t n, const tagLOGINPROFILE &profile) {
    // Spells out the same full keys that readProfile reaches through beginGroup; the two must
    // change together. Inserting replaces the value an existing key had in the snapshot.
    const QString group = profileGroup(n) + u'/';
    entries.insert(group + QStringLiteral("ProfileName"), toQString(platform::fieldView(profile.ProfileName)));
    entries.insert(group + QStringLiteral("UserName"), toQString(platform::fieldView(profile.UserName)));
    entries.insert(group + QStringLiteral("Address"), toQString(platform::fieldView(profile.Address)));
}

uint32_t storedCount(QSettings &settings) {
    bool ok = false;
    // Read as 64 bits so that a huge number is clamped and not wrapped: 5000000000 gives 1000,
    // while -5 and "abc" both give 0.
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

uint32_t LoadLoginProfiles(QSettings &settings, std::u16string *lastProfileName,
                           std::vector<tagLOGINPROFILE> *profiles) {
    const uint32_t count = storedCount(settings);
    if (lastProfileName) {
        // As large as a profile's own name field, so the last used name is cut just as the stored
        // names are and can still be matched with them.
        char16_t name[std::size(tagLOGINPROFILE{}.ProfileName)] = {};
        readField(settings, kLastNameKey, name);
        *lastProfileName = std::u16string(platform::fieldView(name));
    }
    if (profiles) {
        profiles->clear();
        profiles->reserve(count);
        // Numbers without stored keys give profiles with empty fields and are not skipped, so the
        // list's index stays the profile's number.
        for (uint32_t n = 0; n < count; ++n)
            profiles->push_back(readProfile(settings, n));
    }
    return count;
}

bool SaveLoginProfiles(QSettings &settings, const tagLOGINPROFILE &current, std::vector<tagLOGINPROFILE> &profiles,
                       int *error) {
    const std::u16string_view name = platform::fieldView(current.ProfileName);
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(profiles.size(), kMaxLoginProfiles));
    // The save writes the whole file anew, so keys that have nothing to do with profiles must be
    // carried over from the snapshot or they would be lost.
    SettingsEntries entries = SettingsSnapshot(settings);
    bool replaced = false;
    for (uint32_t n = 0; n < count; ++n) {
        // There is no early exit: the remaining profiles must be written too, and a second entry
        // of the same name is replaced as well. The caller's list is changed here, before the
        // save, and keeps the change if the save fails.
        if (platform::fieldView(profiles[n].ProfileName) == name) {
            profiles[n] = current;
            replaced = true;
        }
        putProfile(entries, n, profiles[n]);
    }
    entries.insert(kLastNameKey, toQString(name));
    // Profiles are numbered from 0, so `count` is the next free number. With three stored, a new
    // one becomes PROFILE3 and "Count" 4; a replaced one leaves "Count" at 3. The new profile is
    // not added to the caller's list.
    if (!replaced)
        putProfile(entries, count, current);
    entries.insert(kCountKey, QString::number(replaced ? count : count + 1));
    return SaveSettingsEntries(settings, entries, error);
}

bool SaveLastProfileName(QSettings &settings, std::u16string_view name, int *error) {
    SettingsEntries entries = SettingsSnapshot(settings);
    entries.insert(kLastNameKey, toQString(name));
    return SaveSettingsEntries(settings, entries, error);
}

uint32_t LoadLoginProfiles(std::u16string *lastProfileName, std::vector<tagLOGINPROFILE> *profiles) {
    // A default QSettings finds its file by the organisation and application names set on
    // QCoreApplication, so these must be set before this is called.
    QSettings settings;
    return LoadLoginProfiles(settings, lastProfileName, profiles);
}

bool SaveLoginProfiles(const tagLOGINPROFILE &current, std::vector<tagLOGINPROFILE> &profiles, int *error) {
    QSettings settings;
    return SaveLoginProfiles(settings, current, profiles, error);
}

bool SaveLastProfileName(std::u16string_view name, int *error) {
    QSettings settings;
    return SaveLastProfileName(settings, name, error);
}
