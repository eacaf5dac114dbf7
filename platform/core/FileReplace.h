// Writing a whole file so that a failure leaves nothing half written: the bytes go to a
// temporary file beside the target, which is synced and then renamed over it. An existing
// target keeps its permissions; a new one gets the usual 0666 less the umask.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// True when the target holds exactly `bytes`; otherwise the target is as it was, no temporary
// file is left, and `error` is the system error number.
bool replaceFile(const std::filesystem::path &target, std::string_view bytes, int &error);

} // namespace platform
