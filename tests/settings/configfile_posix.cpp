/*
 * Runs an action under a condition set through the operating system: a file without read
 * permission, or little address space left. The first changes the calling process's effective user
 * when it is root, and restores it afterwards. The second forks, so the limit stays in the child,
 * and the outcome returns through a pipe.
 */
#include "settingschecks.h"

#include <fstream>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SETTINGS_CHECKS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SETTINGS_CHECKS_SANITIZED 1
#endif
#endif

void settingschecks::whileUnreadable(const fs::path &path, const std::function<void()> &action)
{
    CHECK_EQ(::chmod(path.c_str(), 0200), 0);
    // Root reads any file: the load runs as nobody, to whom the folder is closed too.
    const passwd *nobody = ::getpwnam("nobody");
    const bool root = ::geteuid() == 0;
    CHECK(!root || nobody);
    if (root)
        CHECK_EQ(::seteuid(nobody->pw_uid), 0);
    action();
    if (root)
        CHECK_EQ(::seteuid(0), 0);
    CHECK_EQ(::chmod(path.c_str(), 0644), 0);
}

std::optional<std::string> settingschecks::errorWithMemoryBelow(std::uint64_t extra,
                                                                const std::function<void()> &action)
{
#ifdef SETTINGS_CHECKS_SANITIZED
    check::skip("the sanitizers reserve more address space than the limit leaves");
#endif
    std::uint64_t pages = 0;
    // The first field of statm is the total size in pages: 5000 pages of 4096 bytes give a limit
    // of 20480000 bytes plus extra.
    std::ifstream("/proc/self/statm") >> pages;
    CHECK(pages > 0);
    int channel[2];
    CHECK_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    CHECK(child >= 0);
    if (child == 0) {
        ::close(channel[0]);
        const rlimit limit{pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + extra, RLIM_INFINITY};
        // One-byte marks keep the outcomes apart from an error text: \x01 for no error, \x02 for a
        // limit that could not be set.
        std::string message = "\x01";  // no error
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            message = "\x02";
        else if (const std::optional<std::string> error = writeError(action))
            message = *error;
        const ssize_t written = ::write(channel[1], message.data(), message.size());
        ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string message;
    char piece[512];
    // Reads until the child's end closes, and before waitpid, so a long message cannot leave the
    // child blocked on a full pipe.
    for (ssize_t count; (count = ::read(channel[0], piece, sizeof piece)) > 0;)
        message.append(piece, static_cast<std::size_t>(count));
    ::close(channel[0]);
    int status = 0;
    CHECK_EQ(::waitpid(child, &status, 0), child);
    CHECK_MESSAGE(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                  "the child ended with status " + std::to_string(status));
    CHECK(message != "\x02");
    if (message == "\x01")
        return std::nullopt;
    return message;
}
