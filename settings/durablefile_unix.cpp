#include "settings/durablefile.h"
#include "settings/nativefile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace settings::durable {

namespace fs = std::filesystem;

// File times count nanoseconds.
const std::int64_t kTimeStepsPerSecond = 1000000000;

namespace {

int fd(const NativeFile &file)
{
    return static_cast<int>(file.get());
}

Identity identityFrom(const struct stat &status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// Room for size bytes of a file's text, and kGrowthRoom more. A large text
// is asked for in huge pages where the system has them: a few faults in
// place of one for every 4 kB page when it is filled, and as few to give
// back when it goes.
void makeRoom(std::string &bytes, std::size_t size)
{
    bytes = std::string();
    bytes.reserve(size + kGrowthRoom);
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    if (size >= 2 * kHugePage) {
        const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
        const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
        if (last > first)
            ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    }
#endif
    bytes.assign(size, '\0');
}

// The replacement takes over the old file's owner, group and permissions, so
// that saving never widens or narrows who may read the settings. Only root
// may hand a file to another user; a member of the file's group may give it
// that group. False when either cannot be kept: the file is then written in
// place instead.
bool keepOwnerAndMode(int file, const TargetState &original)
{
    const auto owner = static_cast<uid_t>(original.owner);
    const auto group = static_cast<gid_t>(original.group);
    struct stat status {};
    if (::fstat(file, &status) != 0)
        return false;
    if (status.st_uid != owner || status.st_gid != group) {
        if (::fchown(file, owner, group) != 0 && status.st_uid == owner)
            ::fchown(file, static_cast<uid_t>(-1), group);
        if (::fstat(file, &status) != 0 || status.st_uid != owner || status.st_gid != group)
            return false;
    }
    return ::fchmod(file, original.mode & 07777) == 0;
}

}  // namespace

std::int64_t clockNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kTimeStepsPerSecond + now.tv_nsec;
}

bool NativeFile::close()
{
    const std::intptr_t handle = std::exchange(handle_, -1);
    return handle < 0 || ::close(static_cast<int>(handle)) == 0;
}

bool writeAll(const NativeFile &file, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(fd(file), content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::optional<Identity> identityOf(const NativeFile &file)
{
    struct stat status {};
    return ::fstat(fd(file), &status) == 0 ? std::optional(identityFrom(status)) : std::nullopt;
}

// A folder that may be written but not read cannot be opened for the flush;
// the rename stands all the same, and is as durable as the file system
// makes it.
void flushFolder(const fs::path &folder)
{
    const NativeFile opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.isOpen())
        ::fsync(fd(opened));
}

std::optional<Identity> readRegularFile(const fs::path &file, std::string &bytes, const Arrived &arrived)
{
    // Opened without waiting, so that a pipe named like the file never
    // blocks the program; anything but a regular file is then left unread.
    const NativeFile opened(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!opened.isOpen() || ::fstat(fd(opened), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto readInto = [&opened](char *data, std::size_t size) -> std::ptrdiff_t {
        ssize_t count = 0;
        do
            count = ::read(fd(opened), data, size);
        while (count < 0 && errno == EINTR);
        return count;
    };
    makeRoom(bytes, static_cast<std::size_t>(status.st_size));
    if (!readOpened(bytes, readInto, arrived))
        return std::nullopt;
    return identityFrom(status);
}

std::optional<Identity> identityOfFile(const fs::path &file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return identityFrom(status);
}

// Done for every key of a save, so in as few calls as it takes: a file that
// is no link is looked at once.
TargetState inspectTarget(const fs::path &file, std::optional<WriteCheck> &lastCheck)
{
    TargetState state;
    state.target = file;
    struct stat status {};
    int found = ::lstat(file.c_str(), &status);
    if (found == 0 && S_ISLNK(status.st_mode)) {
        state.target = linkTarget(file);
        found = ::stat(state.target.c_str(), &status);
    }
    if (found != 0) {
        // A missing folder is found out when the replacement is created in it.
        state.ok = errno == ENOENT || errno == ENOTDIR;
        return state;
    }
    state.exists = true;
    state.owner = status.st_uid;
    state.group = status.st_gid;
    state.mode = status.st_mode;
    state.identity = identityFrom(status);
    // Write permission is checked from the bits themselves as well, since
    // root may write anything: a file the user made read-only stays as it is.
    const bool readOnly = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (!S_ISREG(status.st_mode) || readOnly)
        return state;
    const std::int64_t changed = static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    if (!lastCheck || lastCheck->identity != *state.identity || lastCheck->mode != status.st_mode ||
        lastCheck->changed != changed)
        lastCheck = WriteCheck{*state.identity, status.st_mode, changed, ::access(state.target.c_str(), W_OK) == 0};
    state.ok = lastCheck->writable;
    return state;
}

// A leftover is removed only when its process is gone, and when nobody holds
// the lock that a save keeps on its temporary file until it is renamed: a
// process number means nothing across PID namespaces, a lock does.
void removeLeftovers(const fs::path &target)
{
    const std::string prefix = "." + target.filename().string() + ".tmp";
    DIR *folder = ::opendir(folderOf(target).c_str());
    if (!folder)
        return;
    const int folderFd = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        const std::optional<std::uint64_t> process =
            leftoverProcess(std::string_view(entry->d_name), std::string_view(prefix));
        if (!process || *process > 0x7FFFFFFFu || static_cast<pid_t>(*process) == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(*process), 0) == 0 || errno != ESRCH)
            continue;  // it runs, maybe as another user
        const NativeFile leftover(
            ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat status {};
        if (leftover.isOpen() && ::fstat(fd(leftover), &status) == 0 && S_ISREG(status.st_mode) &&
            ::flock(fd(leftover), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderFd, entry->d_name, 0);
    }
    ::closedir(folder);
}

// Any replacement that cannot be made, cannot keep the old file's owner and
// group, or cannot take the old file's place (a sticky folder, a file that
// is a mount point) leaves the file to be written in place.
Outcome replaceAtomically(const fs::path &file, const NewContent &content, const TargetState &target,
                          std::optional<Identity> &identity)
{
    const fs::path folder = folderOf(file);
    const std::string stem = "." + file.filename().string() + ".tmp" + std::to_string(::getpid()) + "-";
    fs::path temporary;
    int created = -1;
    // O_EXCL with 0666 lets the umask decide a new file's permissions, as for
    // any file the program creates; a leftover from a crash is stepped over.
    for (int attempt = 0; attempt < 100 && created < 0; ++attempt) {
        temporary = folder / (stem + std::to_string(attempt));
        created = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (created < 0) {
            if (errno != EEXIST)
                return Outcome::NotReplaced;
            continue;
        }
        // The lock keeps another save's clean-up away from this file until
        // it is renamed; one that took the file first has removed it, and
        // the next name is used. A file system without locks goes without.
        struct stat status {};
        if ((::flock(created, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
            (::fstat(created, &status) == 0 && status.st_nlink == 0)) {
            ::close(created);
            created = -1;
        }
    }
    NativeFile replacement(created);
    if (!replacement.isOpen())
        return Outcome::NotReplaced;
    bool ok = (!target.exists || keepOwnerAndMode(created, target)) && writeAll(replacement, content.before) &&
              writeAll(replacement, content.changed) && writeAll(replacement, content.after) && ::fsync(created) == 0;
    if (ok)
        ok = ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return Outcome::NotReplaced;
    }
    if (const std::optional<Identity> written = identityOf(replacement))
        identity = written;
    replacement.close();
    flushFolder(folder);
    return Outcome::Written;
}

}  // namespace settings::durable
