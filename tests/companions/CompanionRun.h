// Runs a companion program as an installer would, with a changed environment, and collects its exit
// code and what it wrote on standard error.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace companions {

struct ProgramRun {
    int exitCode = -1;
    std::string standardError;
};

// Variables mapped to nullopt are removed; the others set. The rest of the environment is kept.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// The folder of the test program, where the build puts the companion programs too.
std::string binaryFolder();

ProgramRun runProgram(const std::string &path, const EnvironmentChanges &changes);

// Starts path with the arguments and returns its pid once it has been executed (or -1).
pid_t startProgram(const std::string &path, const std::vector<std::string> &arguments);
void stopProgram(pid_t pid);

// A fresh folder under the system's temporary folder, removed with everything in it at destruction.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

} // namespace companions
