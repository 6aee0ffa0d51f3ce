#include "settings/nativefile.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings::durable {

namespace fs = std::filesystem;

namespace {

int fd(const NativeFile &file)
{
    return static_cast<int>(file.get());
}

bool readFileAt(int file, std::uint64_t offset, std::uint64_t size, std::string &bytes)
{
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t count = ::pread(file, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        got += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

std::string pathBytes(const fs::path &file)
{
    return file.native();
}

std::string resolvedPathBytes(const fs::path &file)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(file, error);
    return pathBytes(error ? file : resolved);
}

OpenFile::OpenFile(const fs::path &file) : file_(::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
{
    struct stat status {};
    if (file_.isOpen() && (::fstat(fd(file_), &status) != 0 || !S_ISREG(status.st_mode)))
        file_.close();
}

bool OpenFile::readAt(std::uint64_t offset, std::uint64_t size, std::string &bytes) const
{
    return readFileAt(fd(file_), offset, size, bytes);
}

bool OpenFile::writeAt(std::uint64_t offset, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::pwrite(fd(file_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
        offset += static_cast<std::uint64_t>(count);
    }
    return true;
}

bool OpenFile::setLength(std::uint64_t length)
{
    return ::ftruncate(fd(file_), static_cast<off_t>(length)) == 0;
}

bool OpenFile::reserve(std::uint64_t from, std::uint64_t length)
{
#ifdef FALLOC_FL_KEEP_SIZE
    if (::fallocate(fd(file_), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(length - from)) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
#endif
    // A file system that cannot reserve beyond the end has the file made
    // longer instead; a rollback makes it as short as it was.
    return ::posix_fallocate(fd(file_), static_cast<off_t>(from), static_cast<off_t>(length - from)) == 0;
}

bool OpenFile::flush()
{
    return ::fsync(fd(file_)) == 0;
}

namespace {

// The user's own cache folder, so that it can be written wherever config.dat
// is.
std::optional<fs::path> cacheFolder(bool make)
{
    fs::path cache;
    if (const char *set = std::getenv("XDG_CACHE_HOME"); set && set[0] == '/') {
        cache = set;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd *user = ::getpwuid(::getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (!home || home[0] != '/')
            return std::nullopt;
        cache = fs::path(home) / ".cache";
    }
    const fs::path folder = cache / kProgramFolder;
    if (make) {
        ::mkdir(cache.c_str(), 0700);
        if (::mkdir(folder.c_str(), 0700) == 0)
            flushFolder(cache);
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return folder;
}

// A folder of the user's own in /var/tmp, which outlives a restart and which
// system accounts without a home may write. Anyone may make a name there, so
// it is used only when it is a real folder that this user owns: never a link,
// nor another user's folder laid in wait.
std::optional<fs::path> sharedTemporaryFolder(bool make)
{
    const fs::path folder = "/var/tmp/" + std::string(kProgramFolder) + "-" + std::to_string(::getuid());
    if (make && ::mkdir(folder.c_str(), 0700) == 0)
        flushFolder(folder.parent_path());
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
        return std::nullopt;
    return folder;
}

// The user's runtime folder, which is the user's alone but is gone at a
// restart: the last place, since a copy there does not outlive a power cut.
std::optional<fs::path> runtimeFolder(bool make)
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return std::nullopt;
    const fs::path folder = fs::path(runtime) / kProgramFolder;
    if (make)
        ::mkdir(folder.c_str(), 0700);
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return folder;
}

}  // namespace

void forEachJournalFolder(bool make, const std::function<bool(const fs::path &)> &use)
{
    for (const auto place : {cacheFolder, sharedTemporaryFolder, runtimeFolder}) {
        const std::optional<fs::path> folder = place(make);
        if (folder && use(*folder))
            return;
    }
}

// The copy is locked while its write runs; a killed process's lock is gone
// with it.
Journal Journal::create(const fs::path &path)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        Journal journal(path, NativeFile(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)));
        struct stat status {};
        if (!journal.isOpen() || ::flock(fd(journal.file_), LOCK_EX) != 0 || ::fstat(fd(journal.file_), &status) != 0)
            return Journal(path, NativeFile());
        if (status.st_nlink == 0)
            continue;  // removed by the save that held it
        if (status.st_size != 0)
            return Journal(path, NativeFile());
        return journal;
    }
    return Journal(path, NativeFile());
}

Journal Journal::open(const fs::path &path)
{
    Journal journal(path, NativeFile(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)));
    struct stat status {};
    if (journal.isOpen() &&
        (::flock(fd(journal.file_), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd(journal.file_), &status) != 0 ||
         status.st_nlink == 0 || !S_ISREG(status.st_mode)))
        journal.file_.close();
    return journal;
}

std::optional<std::uint64_t> Journal::size() const
{
    struct stat status {};
    if (::fstat(fd(file_), &status) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

bool Journal::readAt(std::uint64_t offset, std::uint64_t size, std::string &bytes) const
{
    return readFileAt(fd(file_), offset, size, bytes);
}

bool Journal::write(std::initializer_list<std::string_view> pieces)
{
    for (const std::string_view piece : pieces) {
        if (!writeAll(file_, piece))
            return false;
    }
    if (::fsync(fd(file_)) != 0)
        return false;
    flushFolder(path_.parent_path());
    return true;
}

void Journal::remove()
{
    ::unlink(path_.c_str());
    file_.close();
}

}  // namespace settings::durable
