// Login profiles: named pairs of user name and server address that the login dialog offers,
// kept in the program's profile store (an INI file of the per-user config folder) under
// "PROFILE": "Count", "ProfileName" (the last used) and "PROFILE\PROFILE<n>" for each profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QSettings;

struct tagLOGINPROFILE {
    char16_t ProfileName[16];
    char16_t UserName[20];
    char16_t Address[100];
};
static_assert(sizeof(tagLOGINPROFILE) == 272);
static_assert(offsetof(tagLOGINPROFILE, UserName) == 32);
static_assert(offsetof(tagLOGINPROFILE, Address) == 72);

// A stored "Count" outside 0 to this is taken as 0 or this.
inline constexpr uint32_t kMaxLoginProfiles = 1000;

// A profile from its three texts, each cut to its field.
tagLOGINPROFILE MakeLoginProfile(std::u16string_view name, std::u16string_view userName, std::u16string_view address);

// The number of stored profiles (clamped); fills `lastProfileName` and `profiles` (resized to
// that number) when given.
uint32_t LoadLoginProfiles(QSettings &settings, std::u16string *lastProfileName,
                           std::vector<tagLOGINPROFILE> *profiles);
// Writes the stored profiles back with `current` in place of the one of the same name (exact
// comparison), or appended when none has it; `current` becomes the last used profile. Every save
// replaces the whole file or, when it fails (a full disk), leaves it as it was and returns false
// with the system's reason (an errno value) in `error` when given.
bool SaveLoginProfiles(QSettings &settings, const tagLOGINPROFILE &current, std::vector<tagLOGINPROFILE> &profiles,
                       int *error = nullptr);
// Only the last used profile's name (empty after a login without a profile).
bool SaveLastProfileName(QSettings &settings, std::u16string_view name, int *error = nullptr);

// The same on the program's profile store.
uint32_t LoadLoginProfiles(std::u16string *lastProfileName, std::vector<tagLOGINPROFILE> *profiles);
bool SaveLoginProfiles(const tagLOGINPROFILE &current, std::vector<tagLOGINPROFILE> &profiles, int *error = nullptr);
bool SaveLastProfileName(std::u16string_view name, int *error = nullptr);
