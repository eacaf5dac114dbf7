// "URL.xml": the address the login dialog's FAQ button opens. The program only reads it, from
// the per-user data folder or else the program's folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

inline constexpr uint32_t kUrlSettingBytes = 1024;

// 1 when the address was read (at most 1,024 bytes); `address` changes only then.
int LoadUrlSetting(std::u16string &address);

namespace desktop {
int LoadUrlSettingFrom(const std::filesystem::path &path, std::u16string &address);
} // namespace desktop
