#pragma once

// Real files in a temporary folder for the checks of the Qt-free core,
// handled with the standard library and the system's own calls rather than
// the code under test; the same on Linux and, cross-built, under Wine.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;
#endif

namespace files {

namespace fs = std::filesystem;

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// A path as the failure message spells it: UTF-8.
inline std::string utf8(const fs::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::optional<std::string> readBytes(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool writeBytes(const fs::path &file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

// Every name in a folder, hidden files included, sorted: a leftover
// temporary file shows up here. Names are UTF-16, which on Windows is how
// the file system itself holds them.
inline std::vector<std::u16string> entries(const fs::path &folder)
{
    std::vector<std::u16string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().u16string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the user does with the file's properties on Windows and with chmod a-w
// elsewhere.
inline bool setReadOnly(const fs::path &file, bool readOnly)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD changed = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
    return SetFileAttributesW(file.c_str(), changed) != 0;
#else
    return ::chmod(file.c_str(), readOnly ? 0444 : 0644) == 0;
#endif
}

// Text as the bytes of a file that Windows Notepad saved as "Unicode": the
// UTF-16 LE byte-order mark, then each unit low byte first.
inline std::string utf16File(std::u16string_view text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Which file a path names, by its volume and its number there: a file
// written in place keeps it, a file replaced by another does not.
inline std::optional<std::pair<std::uint64_t, std::uint64_t>> fileIdentity(const fs::path &file)
{
#ifdef _WIN32
    const HANDLE handle = CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    const std::uint64_t index = (std::uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return std::pair<std::uint64_t, std::uint64_t>(information.dwVolumeSerialNumber, index);
#else
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>(status.st_dev, status.st_ino);
#endif
}

// The number of this process, as a save names its temporary file after it.
inline std::uint64_t currentProcess()
{
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<std::uint64_t>(::getpid());
#endif
}

// A file of this process's own, held the way a save holds its temporary file
// while writing it: open without sharing on Windows, locked elsewhere.
class HeldFile {
public:
    explicit HeldFile(const fs::path &file)
    {
#ifdef _WIN32
        handle_ = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        held_ = handle_ != INVALID_HANDLE_VALUE;
#else
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
#endif
    }
    ~HeldFile()
    {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
#else
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    bool held() const
    {
        return held_;
    }

private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool held_ = false;
};

// A program run to its end: its process number, now free, and its exit code.
struct Run {
    std::uint64_t process = 0;
    int exitCode = -1;
};

inline std::optional<Run> runProgram(const fs::path &program, const std::string &argument)
{
#ifdef _WIN32
    std::wstring commandLine = L"\"" + program.wstring() + L"\" " + std::wstring(argument.begin(), argument.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return std::nullopt;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return Run{process.dwProcessId, static_cast<int>(code)};
#else
    std::string path = program.native();
    std::string copy = argument;
    char *arguments[] = {path.data(), copy.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return std::nullopt;
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return std::nullopt;
    return Run{static_cast<std::uint64_t>(child), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
#endif
}

// Where the program keeps the rollback copies of its writes in place: the
// user's %LOCALAPPDATA% on Windows, $XDG_CACHE_HOME elsewhere, each with a
// folder of the program's own in it. Set for this process and the programs
// it starts; an empty path takes it away.
inline void setCacheFolder(const fs::path &folder)
{
#ifdef _WIN32
    SetEnvironmentVariableW(L"LOCALAPPDATA", folder.empty() ? nullptr : folder.c_str());
#else
    if (folder.empty())
        ::unsetenv("XDG_CACHE_HOME");
    else
        ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
#endif
}

// Starts a program, lets it run for a while and kills it, as a power cut or
// the task manager would; true when it was still running then.
inline bool killAfter(const fs::path &program, const std::vector<std::string> &arguments, int milliseconds)
{
#ifdef _WIN32
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    for (const std::string &argument : arguments)
        commandLine += L" \"" + fs::path(argument).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    const bool running = WaitForSingleObject(process.hProcess, static_cast<DWORD>(milliseconds)) == WAIT_TIMEOUT;
    TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return running;
#else
    std::vector<std::string> copies{program.native()};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &copy : copies)
        argv.push_back(copy.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, copies[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
    int status = 0;
    const bool running = ::waitpid(child, &status, WNOHANG) == 0;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return running;
#endif
}

// Whether a new file can be created in the folder now.
inline bool canCreateIn(const fs::path &folder)
{
    const fs::path probe = folder / "probe";
#ifdef _WIN32
    const HANDLE handle =
        CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
#else
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
#endif
}

#ifdef _WIN32
// Wine runs Windows programs on Linux and keeps files' permissions as Unix
// permissions, which the Windows access lists do not change.
inline bool underWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

inline bool setAccessList(const fs::path &path, const wchar_t *descriptor)
{
    PSECURITY_DESCRIPTOR security = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor, SDDL_REVISION_1, &security, nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    const bool ok = GetSecurityDescriptorDacl(security, &present, &list, &defaulted) &&
                    SetNamedSecurityInfoW(const_cast<wchar_t *>(path.c_str()), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, list, nullptr) == ERROR_SUCCESS;
    LocalFree(security);
    return ok;
}
#endif

// Takes away, or gives back, the right to create files in a folder, while
// the files in it stay as writable as they were. Whether creating is then
// refused is for the caller to try: root may create files anyway.
inline void lockFolder(const fs::path &folder, bool locked)
{
#ifdef _WIN32
    if (underWine()) {
        using UnixName = char *(CDECL *)(LPCWSTR);
        const auto unixName = reinterpret_cast<UnixName>(
            reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        char *name = unixName ? unixName(folder.c_str()) : nullptr;
        if (!name)
            return;
        const std::string unixPath(name);
        HeapFree(GetProcessHeap(), 0, name);
        // Wine starts a Linux program like a Windows one, but does not let
        // its end be waited for: its effect is waited for instead, for as
        // long as a program takes to start at most. Wine shows a folder
        // without write permission as read-only.
        std::wstring commandLine = locked ? L"/bin/chmod 555 \"" : L"/bin/chmod 755 \"";
        commandLine += std::wstring(unixPath.begin(), unixPath.end()) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            return;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        const auto readOnly = [&folder] {
            const DWORD attributes = GetFileAttributesW(folder.c_str());
            return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
        };
        for (int wait = 0; wait < 300 && readOnly() != locked; ++wait)
            Sleep(10);
        return;
    }
    if (locked) {
        // Each file keeps a list of its own, so that the folder's new one,
        // which lets everyone only read and list it, does not reach them.
        for (const fs::directory_entry &entry : fs::directory_iterator(folder))
            setAccessList(entry.path(), L"D:P(A;;FA;;;WD)");
        setAccessList(folder, L"D:P(A;;0x1200a9;;;WD)");
    } else {
        setAccessList(folder, L"D:P(A;OICI;FA;;;WD)");
    }
#else
    ::chmod(folder.c_str(), locked ? 0555 : 0755);
#endif
}

// A folder in memory where the system has one (/dev/shm, which Wine shows as
// Z:\dev\shm), where a flush costs nothing; the temporary folder otherwise.
inline fs::path memoryFolder()
{
#ifdef _WIN32
    const fs::path memory = underWine() ? fs::path(L"Z:\\dev\\shm") : fs::path();
#else
    const fs::path memory = "/dev/shm";
#endif
    std::error_code error;
    return !memory.empty() && fs::is_directory(memory, error) ? memory : fs::temp_directory_path();
}

// A new folder under the system's temporary folder, or another, removed with
// everything in it, read-only files included.
class TempFolder {
public:
    explicit TempFolder(const fs::path &base = fs::temp_directory_path())
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const fs::path candidate = base / ("velmora-check-" + std::to_string(random()));
            if (fs::create_directory(candidate))
                path_ = candidate;
        }
        if (path_.empty())
            throw std::runtime_error("no temporary folder could be made");
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    ~TempFolder()
    {
        std::error_code error;
        for (fs::recursive_directory_iterator it(path_, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error))
                setReadOnly(it->path(), false);
        }
        fs::remove_all(path_, error);
    }

    const fs::path &path() const { return path_; }
    fs::path operator/(const fs::path &name) const { return path_ / name; }

private:
    fs::path path_;
};

}  // namespace files
