// "AddressData.xml": the login server address and the user name of the last successful login,
// written to the per-user data folder and read from there or else from the program's folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The most bytes read back of each text.
inline constexpr uint32_t kAddressDataAddressBytes = 256;
inline constexpr uint32_t kAddressDataUserNameBytes = 50;

// Replaces the user data folder's file with a new one of the two items; 1 when it was saved.
// A save that fails leaves the old file as it was, is traced, and puts the system's reason (an
// errno value) into `error` when given.
int SaveAddressData(std::u16string_view address, std::u16string_view userName, int *error = nullptr);
// The file that SaveAddressData writes.
std::filesystem::path AddressFilePath();
// 1 when both items were read (each within its size); the outputs change only then.
int LoadAddressData(std::u16string &address, std::u16string &userName);

namespace desktop {
// The same on a named file.
int SaveAddressDataTo(const std::filesystem::path &path, std::u16string_view address, std::u16string_view userName,
                      int *error = nullptr);
int LoadAddressDataFrom(const std::filesystem::path &path, std::u16string &address, std::u16string &userName);
} // namespace desktop
