#pragma once

// Another program run by a POSIX check: as another user through setpriv, in
// a mount namespace of its own, or killed halfway through a save. What it
// writes to standard error is kept for the failure message; what it writes
// to standard output is dropped.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <vector>

extern char **environ;

namespace child {

// A running program, found on PATH; it is killed if still running when this
// goes.
class Child {
public:
    // Starts command[0] with the rest as its arguments and the environment
    // of this process, changed by extra.
    explicit Child(const std::vector<std::string> &command, const std::map<std::string, std::string> &extra = {})
    {
        std::vector<std::string> environment;
        for (char **entry = environ; *entry; ++entry) {
            const std::string text(*entry);
            if (!extra.contains(text.substr(0, text.find('='))))
                environment.push_back(text);
        }
        for (const auto &[name, value] : extra)
            environment.push_back(name + "=" + value);

        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const std::vector<char *> argv = pointers(command), envp = pointers(environment);
        const bool started =
            ::posix_spawnp(&pid_, command[0].c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (started) {
            errors_ = pipeEnds[0];
        } else {
            ::close(pipeEnds[0]);
            pid_ = -1;
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (errors_ >= 0)
            ::close(errors_);
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    void kill() const
    {
        if (pid_ > 0)
            ::kill(pid_, SIGKILL);
    }

    // Waits for the program to end, at most the given time; true when it
    // ended. Its exit code is then exitCode(), -1 when a signal ended it.
    bool finish(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        if (pid_ <= 0)
            return exitCode_ != kNotEnded;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Standard error closes when the program ends, or when it hands it on.
        char buffer[4096];
        while (errors_ >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd watched{errors_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) == 0)
                return false;
            const ssize_t count = ::read(errors_, buffer, sizeof buffer);
            if (count > 0) {
                errorText_.append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                ::close(errors_);
                errors_ = -1;
            }
        }
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            ::usleep(1000);
        }
        pid_ = -1;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }

    int exitCode() const { return exitCode_; }

    // What the program wrote to standard error, without the line break at its end.
    std::string errors() const
    {
        std::string text = errorText_;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }

private:
    static constexpr int kNotEnded = -2;

    static std::vector<char *> pointers(const std::vector<std::string> &texts)
    {
        std::vector<char *> result;
        for (const std::string &text : texts)
            result.push_back(const_cast<char *>(text.c_str()));
        result.push_back(nullptr);
        return result;
    }

    pid_t pid_ = -1;
    int errors_ = -1;
    int exitCode_ = kNotEnded;
    std::string errorText_;
};

// Runs a program to its end; its exit code, -1 when it could not start or
// did not end within the time.
inline int run(const std::vector<std::string> &command, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    Child program(command);
    return program.finish(timeout) ? program.exitCode() : -1;
}

}  // namespace child
