// Where the user's settings files live: the per-user data folder, else the program's folder
// for files that ship with the program as read-only defaults.
#pragma once

#include <filesystem>
#include <string_view>

// The file names of the desktop and settings files.
inline constexpr std::string_view kDesktopFileName = "wndData.xml";
inline constexpr std::string_view kDesktopWorkFileName = "tempData.xml";
inline constexpr std::string_view kAddressFileName = "AddressData.xml";
inline constexpr std::string_view kUrlFileName = "URL.xml";

// The name in the per-user data folder (created when missing); the program's folder when the
// platform gives no data folder.
std::filesystem::path GetUserDataFilePath(std::string_view name);
// GetUserDataFilePath when that file exists, else the program folder's file of that name.
std::filesystem::path ResolveDataFilePath(std::string_view name);
