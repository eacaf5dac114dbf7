// Walks the numeric entries of the process tree and compares the file name of each one's executable
// link. The link is what the kernel ran; the short command name decides nothing, because a process
// can change it and it is cut at 15 characters.
#include "Ostinel/InstanceDetector.h"

#include <dirent.h>
#include <memory>
#include <unistd.h>

namespace {

// The main program's file name, kept 8-bit and widened before use.
const char kMainProgramName[] = "Quorvex";

// What the kernel appends to the link of an executable replaced on disk while it runs (an update);
// the program still runs, which is what the caller asks.
const std::string kDeletedSuffix = " (deleted)";

// Byte for byte, as the name is ASCII.
std::u16string widen(const std::string &text) {
    std::u16string wide;
    for (unsigned char c : text)
        wide += static_cast<char16_t>(c);
    return wide;
}

bool isProcessEntry(const char *name) {
    if (*name == '\0')
        return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

// The file name of a process's executable, or empty when its link cannot be read.
std::string executableName(const std::string &processFolder) {
    std::string target(4096, '\0');
    const ssize_t length = readlink((processFolder + "/exe").c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return {};
    target.resize(static_cast<std::size_t>(length));
    if (target.size() > kDeletedSuffix.size() && target.ends_with(kDeletedSuffix))
        target.resize(target.size() - kDeletedSuffix.size());
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? target : target.substr(slash + 1);
}

struct DirectoryClose {
    void operator()(DIR *dir) const { closedir(dir); }
};

} // namespace

int FindProcessByName(const std::u16string &name, const std::string &procRoot) {
    std::unique_ptr<DIR, DirectoryClose> tree(opendir(procRoot.c_str()));
    if (!tree)
        return 0;
    while (const dirent *entry = readdir(tree.get())) {
        if (!isProcessEntry(entry->d_name))
            continue;
        const std::string executable = executableName(procRoot + "/" + entry->d_name);
        if (!executable.empty() && widen(executable) == name)
            return 1;
    }
    return 0;
}

int InstanceDetectorMain() {
    return FindProcessByName(widen(kMainProgramName));
}
