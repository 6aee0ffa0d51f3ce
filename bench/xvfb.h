#pragma once

// Xvfb on a display number it chooses itself, for as long as its owner runs;
// shared by the benchmarks that time a window on a private X server.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char **environ;

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;
    ~XvfbServer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The display's name, or nothing when the server did not start.
    std::optional<std::string> start()
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return std::nullopt;
        const std::string fd = std::to_string(channel[1]);
        std::vector<std::string> arguments{"Xvfb", "-displayfd", fd,          "-screen", "0",   "1280x1024x24",
                                           "-dpi", "96",         "-nolisten", "tcp",     "-ac", "-noreset"};
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, channel[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int failed = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(channel[1]);
        if (failed) {
            pid_ = 0;
            ::close(channel[0]);
            return std::nullopt;
        }
        std::string number;
        char c = 0;
        while (::read(channel[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(channel[0]);
        if (number.empty())
            return std::nullopt;
        return ":" + number;
    }

private:
    pid_t pid_ = 0;
};
