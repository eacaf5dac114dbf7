// A scratch file for fuzz targets that need a real file: it lies in a folder of its own under the
// temporary folder, and the folder goes when the run ends, so fuzz runs and corpus replays (run
// with every test suite) leave nothing behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Makes the folder; call it once per program (keep the result).
inline std::filesystem::path makeFuzzWorkFile(const char *folderPrefix, const char *fileName) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / (std::string(folderPrefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    static std::string folder;
    folder = pattern;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    return fs::path(pattern) / fileName;
}
