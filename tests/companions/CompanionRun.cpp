/*
 * Starts companion programs as child processes for the tests and cleans up after them. runProgram
 * waits for the child and hands back its exit code and its standard error, which passes through a
 * file in a scratch folder. startProgram only returns the pid, and stopProgram ends such a child.
 * Both ways of starting copy the test's own environment and go through spawn.
 */
#include "tests/companions/CompanionRun.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace companions {
namespace {

// The first loop skips every name found in changes, and the second adds back only those with a
// value, so a name without one is removed from the child's environment.
std::vector<std::string> changedEnvironment(const EnvironmentChanges &changes) {
    std::vector<std::string> result;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!changes.contains(text.substr(0, text.find('='))))
            result.push_back(text);
    }
    for (const auto &[name, value] : changes)
        if (value)
            result.push_back(name + "=" + *value);
    return result;
}

// The pointers refer into texts, so it must outlive the result and stay unchanged. The closing
// null marks the end of the list for posix_spawn.
std::vector<char *> pointers(std::vector<std::string> &texts) {
    std::vector<char *> result;
    for (auto &text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// A signal can interrupt waitpid, hence the retry on EINTR. A child ended by a signal gives -1, as
// does a failed wait.
int waitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t spawn(const std::string &path, std::vector<std::string> arguments, std::vector<std::string> environment,
            const std::string &errorFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    arguments.insert(arguments.begin(), path);
    auto argv = pointers(arguments);
    auto envp = pointers(environment);
    pid_t pid = -1;
    // posix_spawn returns once the child has executed the program, so its /proc entry shows it.
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

std::string binaryFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

ProgramRun runProgram(const std::string &path, const EnvironmentChanges &changes) {
    TemporaryFolder scratch;
    const std::string errorFile = scratch.path() + "/stderr";
    ProgramRun run;
    const pid_t pid = spawn(path, {}, changedEnvironment(changes), errorFile);
    if (pid < 0)
        return run;
    run.exitCode = waitForExit(pid);
    std::ifstream error(errorFile);
    std::ostringstream text;
    text << error.rdbuf();
    run.standardError = text.str();
    return run;
}

pid_t startProgram(const std::string &path, const std::vector<std::string> &arguments) {
    return spawn(path, arguments, changedEnvironment({}), {});
}

void stopProgram(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    // SIGKILL alone would leave a zombie; the wait reaps the child.
    waitForExit(pid);
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "companions.XXXXXX").string();
    if (mkdtemp(pattern.data()))
        path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    if (path_.empty())
        return;
    std::error_code ignored;
    // Gives the owner full rights to the top folder again, as a folder without them could not be
    // emptied.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

} // namespace companions
