#include "settings/profilefile.h"

#include "settings/codepage.h"
#include "settings/error.h"
#include "settings/location.h"
#include "text/ascii.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace settings {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kLineBreak = "\r\n";

// The INI rules take space and tab for blanks, nothing else.
constexpr bool isBlank(char c)
{
    return ascii::isSpaceOrTab(c);
}

std::string_view trimBlanks(std::string_view text)
{
    return ascii::trimmed(text, isBlank);
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii::lower(a[i]) != ascii::lower(b[i]))
            return false;
    }
    return true;
}

std::string_view unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

struct Line {
    enum class Kind { Other, Section, Key };

    std::size_t begin = 0;       // first byte of the line
    std::size_t contentEnd = 0;  // first byte of its line break
    std::size_t end = 0;         // first byte of the next line
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, blanks dropped
    std::string_view value;  // a key's value, blanks dropped, quotes kept
};

Line classify(std::string_view text, std::size_t begin, std::size_t contentEnd, std::size_t end)
{
    Line line{begin, contentEnd, end, Line::Kind::Other, {}, {}};
    const std::string_view content = trimBlanks(text.substr(begin, contentEnd - begin));
    if (content.empty() || content.front() == ';')
        return line;
    if (content.front() == '[') {
        const std::string_view inside = content.substr(1);
        line.kind = Line::Kind::Section;
        line.name = trimBlanks(inside.substr(0, inside.find(']')));
        return line;
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos)
        return line;
    line.kind = Line::Kind::Key;
    line.name = trimBlanks(content.substr(0, equals));
    line.value = trimBlanks(content.substr(equals + 1));
    return line;
}

// The lines of a text in turn, from a line's first byte on. Lines end with
// CR LF, LF or CR; the last one may have no break at all. The next CR and
// the next LF are each looked for once and kept until passed, so that a
// text costs one pass over its bytes whichever breaks it uses.
class LineCursor {
public:
    LineCursor(std::string_view text, std::size_t begin)
        : text_(text), position_(begin), nextCr_(find('\r', begin)), nextLf_(find('\n', begin))
    {
    }

    // The next line's bounds; false at the end of the text.
    bool next(std::size_t &begin, std::size_t &contentEnd, std::size_t &end)
    {
        if (position_ >= text_.size())
            return false;
        if (nextCr_ < position_)
            nextCr_ = find('\r', position_);
        if (nextLf_ < position_)
            nextLf_ = find('\n', position_);
        begin = position_;
        contentEnd = std::min(nextCr_, nextLf_);
        if (contentEnd == text_.size())
            end = contentEnd;
        else if (contentEnd == nextCr_ && nextLf_ == contentEnd + 1 && nextLf_ < text_.size())
            end = contentEnd + 2;
        else
            end = contentEnd + 1;
        position_ = end;
        return true;
    }

    std::optional<Line> next()
    {
        std::size_t begin = 0, contentEnd = 0, end = 0;
        if (!next(begin, contentEnd, end))
            return std::nullopt;
        return classify(text_, begin, contentEnd, end);
    }

private:
    std::size_t find(char c, std::size_t from) const
    {
        if (from >= text_.size())
            return text_.size();
        const void *at = std::memchr(text_.data() + from, c, text_.size() - from);
        return at ? static_cast<std::size_t>(static_cast<const char *>(at) - text_.data()) : text_.size();
    }

    std::string_view text_;
    std::size_t position_;
    std::size_t nextCr_;
    std::size_t nextLf_;
};

// Who a file on disk is and what state it is in: a file replaced by another
// or changed since differs in one of these.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;

    bool operator==(const Identity &) const = default;
};

// Told of each piece of a file as it is read, by where it begins and ends,
// so that the piece is looked at while it is still in the processor's cache.
using Arrived = std::function<void(std::size_t from, std::size_t to)>;

// Pieces small enough to stay in the cache between reading and looking.
constexpr std::size_t kPiece = 1 << 18;

// A replacement goes into the target's own folder so that the final rename
// never crosses file systems.
fs::path folderOf(const fs::path &file)
{
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The new text of the file in three parts: the bytes before the change, the
// changed bytes, and the bytes after it.
struct NewContent {
    std::string_view before;
    std::string_view changed;
    std::string_view after;

    std::size_t size() const { return before.size() + changed.size() + after.size(); }
};

enum class Outcome { Written, NotReplaced, Failed };

// The folder of the program's own in the user's cache folder.
constexpr std::string_view kProgramFolder = "velmora-downloader";

// "<name>.tmp<PID>-<n>" (with a leading dot on POSIX systems): the process
// that made a temporary file of a save; nothing for any other name.
template <typename Char>
std::optional<std::uint64_t> leftoverProcess(std::basic_string_view<Char> name, std::basic_string_view<Char> prefix)
{
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    name.remove_prefix(prefix.size());
    std::uint64_t process = 0;
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9' && digits < 10)
        process = process * 10 + static_cast<std::uint64_t>(name[digits++] - '0');
    if (digits == 0 || process == 0 || digits + 1 >= name.size() || name[digits] != '-')
        return std::nullopt;
    for (std::size_t i = digits + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
    }
    return process;
}

// Where a link named file leads, link after link as the system follows them;
// the file itself when it is no link. The place need not exist yet.
fs::path linkTarget(fs::path file)
{
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(file, error)) || error)
            return file;
        const fs::path next = fs::read_symlink(file, error);
        if (error)
            return file;
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file;  // a loop of links, which the write then fails on
}

// Whether the last file looked at could be written, and what it was then:
// while none of it changes, the answer stands.
struct WriteCheck {
    Identity identity;
    std::uint64_t mode = 0;
    std::int64_t changed = 0;
    bool writable = false;
};

#ifdef _WIN32

struct TargetState {
    fs::path target;  // where the file really is, links followed
    bool ok = false;  // false: the target must not be replaced
    bool exists = false;
    DWORD attributes = 0;
    std::optional<Identity> identity;
};

Identity identityFrom(const BY_HANDLE_FILE_INFORMATION &information)
{
    Identity identity;
    identity.device = information.dwVolumeSerialNumber;
    identity.file = (std::uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity.size = (std::uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    identity.modified = static_cast<std::int64_t>((std::uint64_t(information.ftLastWriteTime.dwHighDateTime) << 32) |
                                                  information.ftLastWriteTime.dwLowDateTime);
    return identity;
}

// File times count 100 ns steps.
constexpr std::int64_t kTimeStepsPerSecond = 10000000;

// Now, as a file time.
std::int64_t clockNow()
{
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return static_cast<std::int64_t>((std::uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

std::optional<Identity> identityOf(const fs::path &file)
{
    const HANDLE handle = CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    return known ? std::optional(identityFrom(information)) : std::nullopt;
}

// The whole file into bytes, and who it is; nothing when it is not a regular
// file or cannot be read.
std::optional<Identity> readRegularFile(const fs::path &file, std::string &bytes, const Arrived &arrived)
{
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<Identity> result;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) &&
        !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const Identity identity = identityFrom(information);
        bool ok = true;
        const auto readInto = [&](char *data, std::size_t size) {
            DWORD count = 0;
            ok = ReadFile(handle, data, static_cast<DWORD>(size), &count, nullptr);
            return ok ? static_cast<std::size_t>(count) : 0;
        };
        bytes.assign(static_cast<std::size_t>(identity.size), '\0');
        std::size_t got = 0, count = 1;
        while (got < bytes.size() && (count = readInto(bytes.data() + got, std::min(bytes.size() - got, kPiece))) > 0) {
            arrived(got, got + count);
            got += count;
        }
        bytes.resize(got);
        // Whatever the file holds beyond the size it had when opened.
        std::vector<char> block(1 << 16);
        while (ok && count > 0 && (count = readInto(block.data(), block.size())) > 0) {
            bytes.append(block.data(), count);
            arrived(got, bytes.size());
            got = bytes.size();
        }
        if (ok)
            result = identity;
    }
    CloseHandle(handle);
    return result;
}

TargetState inspectTarget(const fs::path &file, std::optional<WriteCheck> &)
{
    const fs::path target = linkTarget(file);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return {target, error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND, false, 0, std::nullopt};
    }
    // The user marks config.dat read-only to keep it; replacing it would not
    // be stopped by Windows, so it is stopped here.
    const bool replaceable = !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    return {target, replaceable, true, attributes, identityOf(target)};
}

bool writeAll(HANDLE handle, std::string_view content)
{
    while (!content.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(handle, content.data(), chunk, &written, nullptr) || written == 0)
            return false;
        content.remove_prefix(written);
    }
    return true;
}

bool processRuns(DWORD process)
{
    const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    if (!handle)
        return GetLastError() != ERROR_INVALID_PARAMETER;  // one that may not be looked at still runs
    const bool runs = WaitForSingleObject(handle, 0) != WAIT_OBJECT_0;
    CloseHandle(handle);
    return runs;
}

// A save that is writing its temporary file holds it open without sharing,
// so the exclusive open here fails for it; between closing the file and
// renaming it, its process is still running.
void removeLeftovers(const fs::path &target)
{
    const fs::path folder = folderOf(target);
    const std::wstring prefix = target.filename().wstring() + L".tmp";
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder / (prefix + L"*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::optional<std::uint64_t> process =
            leftoverProcess(std::wstring_view(found.cFileName), std::wstring_view(prefix));
        if (!process || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || *process > 0xFFFFFFFFu ||
            *process == GetCurrentProcessId() || processRuns(static_cast<DWORD>(*process)))
            continue;
        const HANDLE file = CreateFileW((folder / found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

Outcome replaceAtomically(const fs::path &file, const NewContent &content, const TargetState &target,
                          std::optional<Identity> &identity)
{
    const fs::path folder = folderOf(file);
    const std::wstring stem = file.filename().wstring() + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-";
    fs::path temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder / (stem + std::to_wstring(attempt));
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_ACCESS_DENIED)
                return Outcome::NotReplaced;
            if (error != ERROR_FILE_EXISTS)
                return Outcome::Failed;
        }
    }
    if (handle == INVALID_HANDLE_VALUE)
        return Outcome::Failed;
    bool ok = writeAll(handle, content.before) && writeAll(handle, content.changed) &&
              writeAll(handle, content.after) && FlushFileBuffers(handle);
    ok = CloseHandle(handle) && ok;
    if (ok && target.exists)
        ok = SetFileAttributesW(temporary.c_str(), target.attributes) != 0;
    if (ok)
        ok = MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return Outcome::Failed;
    }
    identity = identityOf(file);
    return Outcome::Written;
}

// A handle closed with its owner.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle &&other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { close(); }
    HANDLE get() const { return handle_; }
    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes now, for the caller to see whether that failed.
    bool close()
    {
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return handle == INVALID_HANDLE_VALUE || CloseHandle(handle);
    }

private:
    HANDLE handle_;
};

OVERLAPPED at(std::uint64_t offset)
{
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}

bool readFileAt(HANDLE handle, std::uint64_t offset, std::uint64_t size, std::string &bytes)
{
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        OVERLAPPED place = at(offset + got);
        DWORD count = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
        if (!ReadFile(handle, bytes.data() + got, chunk, &count, &place) || count == 0)
            return false;
        got += count;
    }
    return true;
}

// config.dat opened for reading and writing in place; other programs may
// still read it meanwhile, as they could before.
class OpenFile {
public:
    explicit OpenFile(const fs::path &file)
        : handle_(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        BY_HANDLE_FILE_INFORMATION information{};
        if (handle_.isOpen() &&
            (GetFileType(handle_.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle_.get(), &information) ||
             (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)))
            handle_.close();
    }

    bool isOpen() const { return handle_.isOpen(); }

    std::optional<Identity> identity() const
    {
        BY_HANDLE_FILE_INFORMATION information{};
        return GetFileInformationByHandle(handle_.get(), &information) ? std::optional(identityFrom(information))
                                                                        : std::nullopt;
    }

    bool readAt(std::uint64_t offset, std::uint64_t size, std::string &bytes) const
    {
        return readFileAt(handle_.get(), offset, size, bytes);
    }

    bool writeAt(std::uint64_t offset, std::string_view bytes)
    {
        while (!bytes.empty()) {
            OVERLAPPED place = at(offset);
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
            if (!WriteFile(handle_.get(), bytes.data(), chunk, &written, &place) || written == 0)
                return false;
            bytes.remove_prefix(written);
            offset += written;
        }
        return true;
    }

    bool setLength(std::uint64_t length)
    {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
        return SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end);
    }

    // Disk space for the file to grow to length, taken before any of its
    // bytes change; its size stays as it is.
    bool reserve(std::uint64_t, std::uint64_t length)
    {
        FILE_ALLOCATION_INFO allocation{};
        allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
        if (SetFileInformationByHandle(handle_.get(), FileAllocationInfo, &allocation, sizeof allocation))
            return true;
        // Where the allocation cannot be set apart from the size, the file is
        // made longer instead; a rollback makes it as short as it was.
        const DWORD error = GetLastError();
        return error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL && setLength(length);
    }

    bool flush() { return FlushFileBuffers(handle_.get()); }
    bool close() { return handle_.close(); }

private:
    Handle handle_;
};

// The folder of the rollback copies of writes in place: the program's own in
// %LOCALAPPDATA%, which its user may write wherever config.dat is. Nothing
// when there is none, or when it is asked to be made and cannot be.
std::optional<fs::path> journalFolder(bool make)
{
    wchar_t local[MAX_PATH + 1];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return std::nullopt;
    const fs::path folder = fs::path(std::wstring(local, length)) / kProgramFolder;
    if (make)
        CreateDirectoryW(folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return folder;
}

// A rollback copy, held without sharing for as long as its write in place
// runs, so that a load by another process never rolls back a write that
// still goes on; a killed process's handle is closed with it.
class Journal {
public:
    // A new copy, empty; none when one is there with something in it
    // already, which is left for its rollback.
    static Journal create(const fs::path &path)
    {
        Journal journal(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER size{};
        if (journal.isOpen() && (!GetFileSizeEx(journal.handle_.get(), &size) || size.QuadPart != 0))
            journal.handle_.close();
        return journal;
    }

    // The copy there, unless a running save holds it.
    static Journal open(const fs::path &path)
    {
        return Journal(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    bool isOpen() const { return handle_.isOpen(); }

    std::optional<std::string> readAll() const
    {
        LARGE_INTEGER size{};
        std::string bytes;
        if (!GetFileSizeEx(handle_.get(), &size) || size.QuadPart > (LONGLONG(1) << 40) ||
            !readFileAt(handle_.get(), 0, static_cast<std::uint64_t>(size.QuadPart), bytes))
            return std::nullopt;
        return bytes;
    }

    // Written and flushed.
    bool write(std::string_view bytes) { return writeAll(handle_.get(), bytes) && FlushFileBuffers(handle_.get()); }

    void remove()
    {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &disposition, sizeof disposition);
        handle_.close();
    }

private:
    explicit Journal(HANDLE handle) : handle_(handle) {}

    Handle handle_;
};

std::string pathBytes(const fs::path &file)
{
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

std::optional<Identity> identityOfFile(const fs::path &file)
{
    return identityOf(file);
}

#else

struct TargetState {
    fs::path target;  // where the file really is, links followed
    bool ok = false;  // false: the target must not be replaced
    bool exists = false;
    struct stat status {};
    std::optional<Identity> identity;
};

// File times count nanoseconds.
constexpr std::int64_t kTimeStepsPerSecond = 1000000000;

// Now, as a file time.
std::int64_t clockNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kTimeStepsPerSecond + now.tv_nsec;
}

Identity identityFrom(const struct stat &status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(Descriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Closes now, for the caller to see whether that failed.
    bool close()
    {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Room for size bytes of a file's text. A large text is asked for in huge
// pages where the system has them: a few faults in place of one for every
// 4 kB page when it is filled, and as few to give back when it goes.
void makeRoom(std::string &bytes, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    if (size >= 2 * kHugePage) {
        bytes = std::string();
        bytes.reserve(size);
        const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
        const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
        if (last > first)
            ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    }
#endif
    bytes.assign(size, '\0');
}

// The whole file into bytes, and who it is; nothing when it is not a regular
// file or cannot be read.
std::optional<Identity> readRegularFile(const fs::path &file, std::string &bytes, const Arrived &arrived)
{
    // Opened without waiting, so that a pipe named like the file never
    // blocks the program; anything but a regular file is then left unread.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto readInto = [&fd](char *data, std::size_t size) {
        ssize_t count = 0;
        do
            count = ::read(fd.get(), data, size);
        while (count < 0 && errno == EINTR);
        return count;
    };
    makeRoom(bytes, static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    ssize_t count = 1;
    while (got < bytes.size() && (count = readInto(bytes.data() + got, std::min(bytes.size() - got, kPiece))) > 0) {
        arrived(got, got + static_cast<std::size_t>(count));
        got += static_cast<std::size_t>(count);
    }
    bytes.resize(got);
    // Whatever the file holds beyond the size it had when opened.
    std::vector<char> block(1 << 16);
    while (count > 0 && (count = readInto(block.data(), block.size())) > 0) {
        bytes.append(block.data(), static_cast<std::size_t>(count));
        arrived(got, bytes.size());
        got = bytes.size();
    }
    if (count < 0)
        return std::nullopt;
    return identityFrom(status);
}

// Done for every key of a save, so in as few calls as it takes: a file that
// is no link is looked at once.
TargetState inspectTarget(const fs::path &file, std::optional<WriteCheck> &lastCheck)
{
    TargetState state;
    state.target = file;
    int found = ::lstat(file.c_str(), &state.status);
    if (found == 0 && S_ISLNK(state.status.st_mode)) {
        state.target = linkTarget(file);
        found = ::stat(state.target.c_str(), &state.status);
    }
    if (found != 0) {
        // A missing folder is found out when the replacement is created in it.
        state.ok = errno == ENOENT || errno == ENOTDIR;
        return state;
    }
    state.exists = true;
    state.identity = identityFrom(state.status);
    // Write permission is checked from the bits themselves as well, since
    // root may write anything: a file the user made read-only stays as it is.
    const bool readOnly = (state.status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (!S_ISREG(state.status.st_mode) || readOnly)
        return state;
    const std::int64_t changed =
        static_cast<std::int64_t>(state.status.st_ctim.tv_sec) * 1000000000 + state.status.st_ctim.tv_nsec;
    if (!lastCheck || lastCheck->identity != *state.identity || lastCheck->mode != state.status.st_mode ||
        lastCheck->changed != changed)
        lastCheck = WriteCheck{*state.identity, state.status.st_mode, changed,
                               ::access(state.target.c_str(), W_OK) == 0};
    state.ok = lastCheck->writable;
    return state;
}

bool writeAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The replacement takes over the old file's owner, group and permissions, so
// that saving never widens or narrows who may read the settings. Only root
// may hand a file to another user; a member of the file's group may give it
// that group. False when either cannot be kept: the file is then written in
// place instead.
bool keepOwnerAndMode(int fd, const struct stat &original)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    if (status.st_uid != original.st_uid || status.st_gid != original.st_gid) {
        if (::fchown(fd, original.st_uid, original.st_gid) != 0 && status.st_uid == original.st_uid)
            ::fchown(fd, static_cast<uid_t>(-1), original.st_gid);
        if (::fstat(fd, &status) != 0 || status.st_uid != original.st_uid || status.st_gid != original.st_gid)
            return false;
    }
    return ::fchmod(fd, original.st_mode & 07777) == 0;
}

// On Linux a rename is durable only once its folder is flushed too. A folder
// that may be written but not read cannot be opened for that; the rename
// stands all the same, and is as durable as the file system makes it.
void syncFolder(const fs::path &folder)
{
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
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
        Descriptor fd(::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat status {};
        if (fd.get() >= 0 && ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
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
    Descriptor fd(created);
    if (fd.get() < 0)
        return Outcome::NotReplaced;
    bool ok = (!target.exists || keepOwnerAndMode(fd.get(), target.status)) && writeAll(fd.get(), content.before) &&
              writeAll(fd.get(), content.changed) && writeAll(fd.get(), content.after) && ::fsync(fd.get()) == 0;
    if (ok)
        ok = ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return Outcome::NotReplaced;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) == 0)
        identity = identityFrom(status);
    fd.close();
    syncFolder(folder);
    return Outcome::Written;
}

// config.dat opened for reading and writing in place.
class OpenFile {
public:
    explicit OpenFile(const fs::path &file) : fd_(::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
    {
        struct stat status {};
        if (fd_.get() >= 0 && (::fstat(fd_.get(), &status) != 0 || !S_ISREG(status.st_mode)))
            fd_.close();
    }

    bool isOpen() const { return fd_.get() >= 0; }

    std::optional<Identity> identity() const
    {
        struct stat status {};
        return ::fstat(fd_.get(), &status) == 0 ? std::optional(identityFrom(status)) : std::nullopt;
    }

    bool readAt(std::uint64_t offset, std::uint64_t size, std::string &bytes) const
    {
        bytes.assign(static_cast<std::size_t>(size), '\0');
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t count = ::pread(fd_.get(), bytes.data() + got, bytes.size() - got,
                                          static_cast<off_t>(offset + got));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return false;
            got += static_cast<std::size_t>(count);
        }
        return true;
    }

    bool writeAt(std::uint64_t offset, std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t count = ::pwrite(fd_.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(count));
            offset += static_cast<std::uint64_t>(count);
        }
        return true;
    }

    bool setLength(std::uint64_t length) { return ::ftruncate(fd_.get(), static_cast<off_t>(length)) == 0; }

    // Disk space for the file to grow to length, taken before any of its
    // bytes change; its size stays as it is.
    bool reserve(std::uint64_t from, std::uint64_t length)
    {
#ifdef FALLOC_FL_KEEP_SIZE
        if (::fallocate(fd_.get(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(length - from)) ==
            0)
            return true;
        if (errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
#endif
        // A file system that cannot reserve beyond the end has the file made
        // longer instead; a rollback makes it as short as it was.
        return ::posix_fallocate(fd_.get(), static_cast<off_t>(from), static_cast<off_t>(length - from)) == 0;
    }

    bool flush() { return ::fsync(fd_.get()) == 0; }
    bool close() { return fd_.close(); }

private:
    Descriptor fd_;
};

// The folder of the rollback copies of writes in place: the user's own cache
// folder, so that it can be written wherever config.dat is. Nothing when
// there is none, or when it is asked to be made and cannot be.
std::optional<fs::path> journalFolder(bool make)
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
            syncFolder(cache);
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return folder;
}

// A rollback copy, locked for as long as its write in place runs, so that a
// load by another process of the user's never rolls back a write that still
// goes on; a killed process's lock is gone with it.
class Journal {
public:
    // A new copy, empty; none when one is there with something in it
    // already, which is left for its rollback.
    static Journal create(const fs::path &path)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Journal journal(path, ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
            struct stat status {};
            if (journal.fd_.get() < 0 || ::flock(journal.fd_.get(), LOCK_EX) != 0 ||
                ::fstat(journal.fd_.get(), &status) != 0)
                return Journal(path, -1);
            if (status.st_nlink == 0)
                continue;  // removed by the save that held it
            if (status.st_size != 0)
                return Journal(path, -1);
            return journal;
        }
        return Journal(path, -1);
    }

    // The copy there, unless a running save holds it.
    static Journal open(const fs::path &path)
    {
        Journal journal(path, ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat status {};
        if (journal.fd_.get() >= 0 && (::flock(journal.fd_.get(), LOCK_EX | LOCK_NB) != 0 ||
                                       ::fstat(journal.fd_.get(), &status) != 0 || status.st_nlink == 0 ||
                                       !S_ISREG(status.st_mode)))
            journal.fd_.close();
        return journal;
    }

    bool isOpen() const { return fd_.get() >= 0; }

    std::optional<std::string> readAll() const
    {
        struct stat status {};
        if (::fstat(fd_.get(), &status) != 0 || status.st_size > (off_t(1) << 40))
            return std::nullopt;
        std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t count = ::pread(fd_.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return std::nullopt;
            got += static_cast<std::size_t>(count);
        }
        return bytes;
    }

    // Written and flushed, with its name in the folder.
    bool write(std::string_view bytes)
    {
        const bool ok = writeAll(fd_.get(), bytes) && ::fsync(fd_.get()) == 0;
        if (ok)
            syncFolder(path_.parent_path());
        return ok;
    }

    void remove()
    {
        ::unlink(path_.c_str());
        fd_.close();
    }

private:
    Journal(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}

    fs::path path_;
    Descriptor fd_;
};

std::string pathBytes(const fs::path &file)
{
    return file.native();
}

std::optional<Identity> identityOfFile(const fs::path &file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return identityFrom(status);
}

#endif

// A checksum of bytes, fed in pieces: the same bytes give the same value
// however they are cut.
class Checksum {
public:
    void add(std::string_view bytes)
    {
        std::size_t at = 0;
        for (; at < bytes.size() && filled_ != 0; ++at)
            addByte(bytes[at]);
        // Whole words at a time, each laid out as the bytes are in memory,
        // as addByte() lays them out.
        for (; at + 8 <= bytes.size(); at += 8) {
            std::memcpy(&word_, bytes.data() + at, 8);
            mix();
        }
        for (; at < bytes.size(); ++at)
            addByte(bytes[at]);
    }

    std::uint64_t value() const
    {
        Checksum last = *this;
        last.word_ ^= std::uint64_t(last.filled_) << 56;
        last.mix();
        return last.hash_ ^ (last.hash_ >> 31);
    }

private:
    void addByte(char byte)
    {
        std::memcpy(reinterpret_cast<char *>(&word_) + filled_, &byte, 1);
        if (++filled_ == 8)
            mix();
    }

    void mix()
    {
        hash_ = (hash_ ^ word_) * 0x9FB21C651E98DF25u;
        hash_ ^= hash_ >> 29;
        word_ = 0;
        filled_ = 0;
    }

    std::uint64_t hash_ = 0x6A09E667F3BCC909u;
    std::uint64_t word_ = 0;
    unsigned filled_ = 0;
};

std::uint64_t checksumOf(std::initializer_list<std::string_view> pieces)
{
    Checksum checksum;
    for (const std::string_view piece : pieces)
        checksum.add(piece);
    return checksum.value();
}

// What a write in place is about to overwrite, kept in the user's cache
// folder until the write is done: the file by its device and number, its
// old length, where the write begins and ends, checksums of the bytes
// before that place (which the write leaves alone) and of the bytes the
// write puts there, and the old bytes it overwrites or cuts off. A copy cut
// short fails its own checksum and is ignored: its write had not begun.
struct Rollback {
    static constexpr std::uint64_t kMark = 0x314B424C4F524D56u;  // "VMROLBK1"
    static constexpr std::size_t kFields = 10;

    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t oldLength = 0;
    std::uint64_t newLength = 0;
    std::uint64_t offset = 0;
    std::uint64_t writtenEnd = 0;
    std::uint64_t prefixChecksum = 0;
    std::uint64_t newChecksum = 0;
    std::string path;  // for whoever looks into the folder
    std::string oldBytes;

    std::string encode() const
    {
        const std::uint64_t fields[kFields] = {kMark,      device,         file,        oldLength,   newLength,
                                               offset,     writtenEnd,     prefixChecksum, newChecksum, path.size()};
        std::string bytes(reinterpret_cast<const char *>(fields), sizeof fields);
        bytes += path;
        bytes += oldBytes;
        const std::uint64_t checksum = checksumOf({bytes});
        bytes.append(reinterpret_cast<const char *>(&checksum), sizeof checksum);
        return bytes;
    }

    static std::optional<Rollback> decode(std::string_view bytes)
    {
        std::uint64_t fields[kFields] = {};
        std::uint64_t checksum = 0;
        if (bytes.size() < sizeof fields + sizeof checksum)
            return std::nullopt;
        std::memcpy(fields, bytes.data(), sizeof fields);
        std::memcpy(&checksum, bytes.data() + bytes.size() - sizeof checksum, sizeof checksum);
        const std::string_view body = bytes.substr(0, bytes.size() - sizeof checksum);
        if (fields[0] != kMark || checksumOf({body}) != checksum || fields[9] > body.size() - sizeof fields)
            return std::nullopt;
        Rollback record;
        record.device = fields[1];
        record.file = fields[2];
        record.oldLength = fields[3];
        record.newLength = fields[4];
        record.offset = fields[5];
        record.writtenEnd = fields[6];
        record.prefixChecksum = fields[7];
        record.newChecksum = fields[8];
        record.path = body.substr(sizeof fields, fields[9]);
        record.oldBytes = body.substr(sizeof fields + fields[9]);
        if (record.offset > record.oldLength || record.offset > record.writtenEnd ||
            record.writtenEnd > record.newLength || record.offset + record.oldBytes.size() > record.oldLength)
            return std::nullopt;
        return record;
    }
};

// One copy for each file, named by its device and number.
fs::path journalPath(const fs::path &folder, const Identity &identity)
{
    char name[64];
    std::snprintf(name, sizeof name, "rollback-%llx-%llx", static_cast<unsigned long long>(identity.device),
                  static_cast<unsigned long long>(identity.file));
    return folder / name;
}

// A write in place that a killed process or a power cut left unfinished is
// undone: the old bytes go back and the file gets its old length. A copy
// whose write finished, or whose file has been changed by anyone since, is
// only removed. True when the file was changed.
bool rollBackUnfinishedWrite(const fs::path &file, const Identity &identity)
{
    const std::optional<fs::path> folder = journalFolder(false);
    if (!folder)
        return false;
    Journal journal = Journal::open(journalPath(*folder, identity));
    if (!journal.isOpen())
        return false;
    const std::optional<std::string> bytes = journal.readAll();
    if (!bytes)
        return false;
    const std::optional<Rollback> record = Rollback::decode(*bytes);
    if (!record || record->device != identity.device || record->file != identity.file) {
        journal.remove();
        return false;
    }
    OpenFile target(file);
    const std::optional<Identity> now = target.isOpen() ? target.identity() : std::nullopt;
    if (!now || now->device != record->device || now->file != record->file)
        return false;  // kept for a load that may write the file

    std::string piece;
    const bool finished = now->size == record->newLength &&
                          target.readAt(record->offset, record->writtenEnd - record->offset, piece) &&
                          checksumOf({piece}) == record->newChecksum;
    const bool ours = now->size >= std::min(record->oldLength, record->newLength) &&
                      now->size <= std::max(record->oldLength, record->newLength) &&
                      target.readAt(0, record->offset, piece) && checksumOf({piece}) == record->prefixChecksum;
    if (finished || !ours) {
        journal.remove();
        return false;
    }
    if (target.writeAt(record->offset, record->oldBytes) && target.setLength(record->oldLength) && target.flush())
        journal.remove();
    return true;
}

// Writes the new text over the old one in the file itself, which keeps who
// owns it and who may read it. What the write overwrites is first kept in a
// flushed rollback copy, and the space a longer text needs is taken before
// the first old byte changes: a full disk stops the write before anything
// changed, and a write cut short is undone at the next load or save. Without
// a rollback copy nothing is written.
bool writeInPlace(const fs::path &file, const NewContent &content, std::optional<Identity> &identity)
{
    OpenFile target(file);
    const std::optional<Identity> old = target.isOpen() ? target.identity() : std::nullopt;
    if (!old || content.before.size() > old->size)
        return false;
    Rollback record;
    record.device = old->device;
    record.file = old->file;
    record.oldLength = old->size;
    record.newLength = content.size();
    record.offset = content.before.size();
    // A text as long as the old one differs only in the changed bytes.
    const bool sameLength = record.newLength == record.oldLength;
    const std::string_view after = sameLength ? std::string_view() : content.after;
    record.writtenEnd = record.offset + content.changed.size() + after.size();
    record.prefixChecksum = checksumOf({content.before});
    record.newChecksum = checksumOf({content.changed, after});
    record.path = pathBytes(file);
    if (!target.readAt(record.offset, (sameLength ? record.writtenEnd : record.oldLength) - record.offset,
                       record.oldBytes))
        return false;

    const std::optional<fs::path> folder = journalFolder(true);
    Journal journal = Journal::create(folder ? journalPath(*folder, *old) : fs::path());
    if (!journal.isOpen() || !journal.write(record.encode())) {
        if (journal.isOpen())
            journal.remove();
        return false;
    }
    // Reserved once the copy is there, since a file system that cannot
    // reserve space beyond the end makes the file longer for it.
    if (record.newLength > record.oldLength && !target.reserve(record.oldLength, record.newLength)) {
        if (target.setLength(record.oldLength) && target.flush())
            journal.remove();
        return false;
    }

    const bool ok = target.writeAt(record.offset, content.changed) &&
                    target.writeAt(record.offset + content.changed.size(), after) &&
                    (sameLength || target.setLength(record.newLength)) && target.flush();
    if (!ok) {
        // Undone at once where it can be; otherwise by the next load or save.
        if (target.writeAt(record.offset, record.oldBytes) && target.setLength(record.oldLength) && target.flush())
            journal.remove();
        return false;
    }
    journal.remove();
    identity = target.identity();
    return target.close();
}

std::string toUtf16(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char byte : text) {
        const char16_t unit = unicodeOf(static_cast<unsigned char>(byte));
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace

// The text of the file, with where its sections start. A file in UTF-16 is
// kept as it is, beside its text in the program's code page, one byte for
// each UTF-16 unit, so that a line's place in the one gives its place in the
// other and the lines the program does not change keep every character.
struct ProfileFile::Content {
    std::string text;
    bool utf16 = false;
    std::string raw;  // the UTF-16 file's own bytes
    // Where each section line begins in text, in order; 8 bytes a section
    // whatever the file's other lines, so that memory follows the file's
    // size, and held in blocks, so that it grows without being copied.
    std::deque<std::size_t> sections;
    // The file on disk that text stands for; nothing when there was none.
    std::optional<Identity> identity;
    // A moment, as a file time, no later than the one at which identity was
    // taken from the file.
    std::int64_t seenAt = 0;
    // Sections looked up so far, by name in lower case, with their place in
    // sections (sections.size() when missing): a load or save asks for a few
    // sections many times, and a file may hold very many.
    std::vector<std::pair<std::string, std::size_t>> looked;
    std::optional<WriteCheck> lastCheck;

    // The file read, its section lines found on the way; nothing when it is
    // not a regular file or cannot be read.
    static std::optional<Content> read(const fs::path &file)
    {
        Content content;
        std::string &text = content.text;
        // Whether the text started with the UTF-8 mark when the first piece
        // came; looked at again once all of it is there.
        std::optional<bool> marked;
        content.seenAt = clockNow();
        const std::optional<Identity> identity = readRegularFile(file, text, [&](std::size_t from, std::size_t to) {
            if (!marked && to >= kUtf8Bom.size())
                marked = std::string_view(text).starts_with(kUtf8Bom);
            content.findSections(from, to, marked.value_or(false) ? kUtf8Bom.size() : 0);
        });
        if (!identity)
            return std::nullopt;
        if (std::string_view(text).starts_with(kUtf16LeBom)) {
            content.utf16 = true;
            content.raw = std::move(text);
            const std::string &raw = content.raw;
            const std::size_t units = (raw.size() - kUtf16LeBom.size()) / 2;
            text.assign(units, '\0');
            for (std::size_t i = 0; i < units; ++i) {
                const std::size_t at = kUtf16LeBom.size() + 2 * i;
                const auto unit = static_cast<char16_t>(static_cast<unsigned char>(raw[at]) |
                                                        static_cast<unsigned char>(raw[at + 1]) << 8);
                text[i] = static_cast<char>(byteOf(unit).value_or('?'));
            }
            content.sections.clear();
            content.findSections(0, text.size(), 0);
        } else if (marked.value_or(false) != std::string_view(text).starts_with(kUtf8Bom)) {
            content.sections.clear();
            content.findSections(0, text.size(), kUtf8Bom.size());
        }
        content.identity = identity;
        return content;
    }

    // Whether a change made to the file since it was seen would show in its
    // modification time. A time of whole seconds comes from a file system
    // that keeps no finer ones (FAT keeps every other second, on Linux too):
    // a change made within that step of the time keeps the time the file
    // had. Seen later than the step, and a second more for the clocks that
    // stamp the files, any change gives the file a later time.
    bool timeTells() const
    {
        constexpr std::int64_t kCoarseStep = 2 * kTimeStepsPerSecond;
        constexpr std::int64_t kClockMargin = kTimeStepsPerSecond;
        return !identity || identity->modified % kTimeStepsPerSecond != 0 ||
               seenAt >= identity->modified + kCoarseStep + kClockMargin;
    }

    // Adds the section lines whose brackets lie between from and to; first
    // is where the first line begins, after a byte-order mark. A section
    // line is a "[" with nothing but blanks before it on its line. Only the
    // brackets are looked at, so that a long log costs no more than a search
    // through it.
    void findSections(std::size_t from, std::size_t to, std::size_t first)
    {
        const char *const data = text.data();
        std::size_t at = std::max(from, first);
        while (at < to) {
            const void *found = std::memchr(data + at, '[', to - at);
            if (!found)
                break;
            const auto bracket = static_cast<std::size_t>(static_cast<const char *>(found) - data);
            std::size_t begin = bracket;
            while (begin > first && isBlank(data[begin - 1]))
                --begin;
            if (begin == first || data[begin - 1] == '\r' || data[begin - 1] == '\n')
                sections.push_back(begin);
            at = bracket + 1;
        }
    }

    // Where a place in text is in the file's bytes.
    std::size_t fileOffset(std::size_t at) const { return utf16 ? kUtf16LeBom.size() + 2 * at : at; }

    // The first section of that name, as its place in sections; sections.size() when there is none.
    std::size_t findSection(std::string_view name)
    {
        const std::string lowered = ascii::lowerCase(name);
        for (const auto &[seen, index] : looked) {
            if (seen == lowered)
                return index;
        }
        // A section name never holds these, nor blanks at its ends.
        const bool possible = name.find_first_of("]\r\n") == std::string_view::npos &&
                              (name.empty() || (!isBlank(name.front()) && !isBlank(name.back())));
        std::size_t index = 0;
        while (possible && index < sections.size() && !isSectionNamed(sections[index], lowered))
            ++index;
        if (!possible)
            index = sections.size();
        looked.emplace_back(lowered, index);
        return index;
    }

    // Whether the section line at begin has the name, given in lower case, as
    // classify() reads it; found without reading further into the line than
    // the name, since a file may hold very many section lines.
    bool isSectionNamed(std::size_t begin, std::string_view lowered) const
    {
        const char *at = text.data() + begin;
        const char *const end = text.data() + text.size();
        while (isBlank(*at))
            ++at;
        ++at;  // the bracket
        while (at < end && isBlank(*at))
            ++at;
        for (const char c : lowered) {
            if (at == end || ascii::lower(*at) != c)
                return false;
            ++at;
        }
        while (at < end && isBlank(*at))
            ++at;
        return at == end || *at == ']' || *at == '\r' || *at == '\n';
    }

    // The lines of section index, its own line first.
    LineCursor sectionLines(std::size_t index) const
    {
        const std::size_t end = index + 1 < sections.size() ? sections[index + 1] : text.size();
        return LineCursor(std::string_view(text).substr(0, end), sections[index]);
    }
};

namespace {

// One change to the text: bytes begin to end become replacement.
struct Edit {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string replacement;
    std::optional<std::size_t> newSection;  // where a section line it adds begins, once made
};

}  // namespace

ProfileFile::ProfileFile(const fs::path &file)
{
    std::error_code error;
    file_ = fs::absolute(file, error);
    if (error)
        file_ = file;
    // Windows accepts "/" but spells its paths with "\", and so does the
    // failure message; elsewhere this changes nothing.
    file_.make_preferred();
    content_ = std::make_unique<Content>();
    if (const std::optional<Identity> identity = identityOfFile(file_))
        rollBackUnfinishedWrite(file_, *identity);
    // A file too large for the memory at hand reads as one that cannot be
    // read, and a save then leaves it alone.
    bool read = false;
    try {
        if (std::optional<Content> text = Content::read(file_)) {
            *content_ = std::move(*text);
            read = true;
        }
    } catch (const std::bad_alloc &) {
        *content_ = Content();
    } catch (const std::length_error &) {
        *content_ = Content();
    }
    // Only a file known to be missing holds nothing; one that could not be
    // looked at may be there.
    readFailed_ = !read && fs::status(file_, error).type() != fs::file_type::not_found;
}

ProfileFile::~ProfileFile() = default;

std::optional<std::string> ProfileFile::readString(std::string_view section, std::string_view key) const
{
    const std::size_t index = content_->findSection(section);
    if (index == content_->sections.size())
        return std::nullopt;
    LineCursor lines = content_->sectionLines(index);
    lines.next();  // the section's own line
    while (const std::optional<Line> line = lines.next()) {
        if (line->kind == Line::Kind::Key && sameName(line->name, key))
            return std::string(unquote(line->value).substr(0, kMaxValueLength));
    }
    return std::nullopt;
}

void ProfileFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    try {
        write(section, key, value);
    } catch (const std::bad_alloc &) {
        // Whether the key reached the file or not, the text in hand is not
        // known to match it any more: the next key reads the file again.
        *content_ = Content();
        throw Error("Unable to write to " + displayPath(file_));
    }
}

void ProfileFile::write(std::string_view section, std::string_view key, std::string_view value)
{
    // Messages are UTF-8 on every system, whatever the path's native encoding.
    const auto failure = [this] { return Error("Unable to write to " + displayPath(file_)); };

    // A settings file reached through a link is written where it really
    // lives, so that the link stays.
    TargetState state = inspectTarget(file_, content_->lastCheck);
    // A write in place cut short, by this process or another of the user's,
    // is undone before the file is read or written again.
    if (state.identity && rollBackUnfinishedWrite(state.target, *state.identity))
        state = inspectTarget(file_, content_->lastCheck);
    if (!state.ok)
        throw failure();
    const fs::path &target = state.target;
    if (!leftoversRemoved_) {
        removeLeftovers(target);
        leftoversRemoved_ = true;
    }

    // The text in hand stands for the file while the file is the one it came
    // from, and its time would show a change; a change made to it by anyone
    // else is read, and kept.
    Content &content = *content_;
    if (!state.exists) {
        content = Content();
    } else if (!state.identity || content.identity != state.identity || !content.timeTells()) {
        std::optional<Content> read = Content::read(target);
        if (!read)
            throw failure();
        content = std::move(*read);
    }

    value = value.substr(0, value.find_first_of("\r\n"));
    const std::string &text = content.text;
    Edit edit;
    const std::size_t index = content.findSection(section);
    if (index == content.sections.size()) {
        const bool endsInBreak = text.empty() || text.back() == '\n' || text.back() == '\r' ||
                                 (!content.utf16 && text == kUtf8Bom);
        edit.begin = edit.end = text.size();
        if (!endsInBreak)
            edit.replacement += kLineBreak;
        edit.newSection = text.size() + edit.replacement.size();
        edit.replacement.append("[").append(section).append("]").append(kLineBreak);
        edit.replacement.append(key).append("=").append(value).append(kLineBreak);
    } else {
        LineCursor lines = content.sectionLines(index);
        Line before = *lines.next();  // the section's last key line, or the section line itself
        std::optional<Line> found;
        while (const std::optional<Line> line = lines.next()) {
            if (line->kind != Line::Kind::Key)
                continue;
            if (sameName(line->name, key)) {
                found = line;
                break;
            }
            before = *line;
        }
        if (found) {
            // An unchanged value costs no write, and the line keeps its own
            // spelling, quotes that keep blanks at its ends included.
            if (unquote(found->value) == value)
                return;
            edit.begin = found->begin;
            edit.end = found->contentEnd;
            edit.replacement.append(found->name).append("=").append(value);
        } else {
            edit.begin = edit.end = before.end;
            if (before.contentEnd == before.end)
                edit.replacement += kLineBreak;  // the file's last line had no break of its own
            edit.replacement.append(key).append("=").append(value).append(kLineBreak);
        }
    }

    // The new file is the old one's bytes around the changed ones, in the
    // file's own encoding.
    const std::string changed = content.utf16 ? toUtf16(edit.replacement) : edit.replacement;
    const std::string_view bytes = content.utf16 ? std::string_view(content.raw) : std::string_view(text);
    const NewContent updated{bytes.substr(0, content.fileOffset(edit.begin)), changed,
                             bytes.substr(content.fileOffset(edit.end))};
    const std::int64_t writing = clockNow();
    std::optional<Identity> written;
    Outcome outcome = replaceAtomically(target, updated, state, written);
    // The file cannot be replaced, or its replacement would change who may
    // read it: as the Windows profile functions do, the file itself is
    // written in place when it may be, which an administrator allows by
    // making it writable for all.
    if (outcome == Outcome::NotReplaced && state.exists)
        outcome = writeInPlace(target, updated, written) ? Outcome::Written : Outcome::Failed;
    if (outcome != Outcome::Written)
        throw failure();

    const std::size_t removed = edit.end - edit.begin;
    if (content.utf16)
        content.raw.replace(content.fileOffset(edit.begin), 2 * removed, changed);
    content.text.replace(edit.begin, removed, edit.replacement);
    for (std::size_t &at : content.sections) {
        if (at >= edit.end)
            at = at - removed + edit.replacement.size();
    }
    if (edit.newSection) {
        content.sections.push_back(*edit.newSection);
        content.looked.clear();
    }
    content.identity = written;
    content.seenAt = writing;
}

}  // namespace settings
