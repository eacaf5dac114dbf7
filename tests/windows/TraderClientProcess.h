// The second client of the administration end-to-end tests, logged in as TRADER.
#pragma once

#include <QString>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace windows_test {

// The second client logged in as TRADER runs in a process of its own (the socket engine serves
// one session per process) and tells what reached its store, one line each. It is started with
// posix_spawn rather than QProcess: Qt starts children with a clone that shares this process's
// memory, and the intercepted calls the child makes there upset the thread checker's records of
// this process (it then reported races between accesses made under the same lock).
class TraderClient {
public:
    ~TraderClient() {
        ::close(input_); // it ends when its input closes
        ::close(output_);
        if (pid_ < 0)
            return;
        int status = 0;
        bool ended = false;
        for (int waited = 0; waited < 1000 && !ended; ++waited) {
            ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
            if (!ended)
                ::usleep(10000);
        }
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    void start(const std::string &address) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string path = LOGIN_BIN_DIR "/account_admin_trader_client";
        std::vector<char *> argv{const_cast<char *>(path.c_str()), const_cast<char *>(address.c_str()), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
        ::fcntl(output_, F_SETFL, O_NONBLOCK);
    }
    // Whether it has said this line.
    bool said(const QString &line) {
        char buffer[4096];
        ssize_t got = 0;
        while (output_ >= 0 && (got = ::read(output_, buffer, sizeof buffer)) > 0)
            said_.append(buffer, static_cast<size_t>(got));
        return QString::fromStdString(said_).split(u'\n').contains(line);
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string said_;
};

} // namespace windows_test
