/*
 * Replaces a file as a whole: the new content goes into a temporary file in the same folder, is
 * flushed, and is then renamed over the old one. inspectTarget runs first and decides whether the
 * target may be replaced; the attributes it finds are what replaceAtomically puts on the new file.
 * Reading returns the bytes together with an Identity of volume, file index, size and write time.
 * The names replaceAtomically gives its temporary files carry the process number, by which
 * removeLeftovers tells those of ended processes from those still in use.
 */
#include "settings/durablefile.h"
#include "settings/nativefile.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <windows.h>

namespace settings::durable {

namespace fs = std::filesystem;

// File times count 100 ns steps.
const std::int64_t kTimeStepsPerSecond = 10000000;

namespace {

HANDLE handleOf(const NativeFile &file)
{
    return reinterpret_cast<HANDLE>(file.get());
}

NativeFile adopt(HANDLE handle)
{
    return NativeFile(reinterpret_cast<std::intptr_t>(handle));
}

// Windows gives each 64-bit number as two 32-bit halves. The high one is widened before the shift,
// since shifting a DWORD by 32 is undefined; a size with high 1 and low 5 is 4294967301.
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

std::optional<Identity> identityOfPath(const fs::path &file)
{
    // Asking for no access at all lets the file be looked at even while another process holds it
    // without sharing; the backup flag lets a folder be opened too.
    const NativeFile opened = adopt(CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return opened.isOpen() ? identityOf(opened) : std::nullopt;
}

// An ended process may still be found by its number while someone holds a handle to it, so opening
// it is not proof that it runs.
bool processRuns(DWORD process)
{
    const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    if (!handle)
        return GetLastError() != ERROR_INVALID_PARAMETER;  // one that may not be looked at still runs
    // A process handle is signalled once the process has ended, and a timeout of 0 only asks. A
    // failed wait counts as running, which keeps the file in doubt.
    const bool runs = WaitForSingleObject(handle, 0) != WAIT_OBJECT_0;
    CloseHandle(handle);
    return runs;
}

}  // namespace

// Counts from the same start and in the same steps as Identity::modified, so the two can be
// compared.
std::int64_t clockNow()
{
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return static_cast<std::int64_t>((std::uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

bool NativeFile::close()
{
    // The handle is taken out before it is closed, so a second close finds -1 and succeeds without
    // closing anything twice. INVALID_HANDLE_VALUE is -1 as well.
    const std::intptr_t handle = std::exchange(handle_, -1);
    return handle == -1 || CloseHandle(reinterpret_cast<HANDLE>(handle));
}

bool writeAll(const NativeFile &file, std::string_view content)
{
    while (!content.empty()) {
        // WriteFile takes a 32-bit count, so content goes out in pieces of at most 1 MiB: 2.5 MiB
        // takes three writes.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 20));
        DWORD written = 0;
        // A write that succeeds with 0 bytes counts as a failure, or the loop would never end.
        if (!WriteFile(handleOf(file), content.data(), chunk, &written, nullptr) || written == 0)
            return false;
        content.remove_prefix(written);
    }
    return true;
}

std::optional<Identity> identityOf(const NativeFile &file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(handleOf(file), &information) ? std::optional(identityFrom(information))
                                                                    : std::nullopt;
}

// Nothing is done for the folder here; the rename in replaceAtomically asks for write-through
// instead.
void flushFolder(const fs::path &) {}

std::optional<Identity> readRegularFile(const fs::path &file, std::string &bytes, const Arrived &arrived)
{
    // Full sharing, so that reading never keeps another program from writing, renaming or deleting
    // the file.
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const NativeFile opened =
        adopt(CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened.isOpen())
        return std::nullopt;
    const HANDLE handle = handleOf(opened);
    BY_HANDLE_FILE_INFORMATION information{};
    // Pipes, consoles and other devices can be opened by name too, but have no size to read up to.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // Taken before the bytes are read, so that a change of size or time during the read shows
    // against an identity taken later.
    const Identity identity = identityFrom(information);
    const auto readInto = [handle](char *data, std::size_t size) -> std::ptrdiff_t {
        DWORD count = 0;
        return ReadFile(handle, data, static_cast<DWORD>(size), &count, nullptr) ? static_cast<std::ptrdiff_t>(count)
                                                                                 : -1;
    };
    // The old content is dropped first, so that reserve() has nothing to copy. The room beyond the
    // size lets the string grow by kGrowthRoom bytes without moving.
    bytes = std::string();
    bytes.reserve(static_cast<std::size_t>(identity.size) + kGrowthRoom);
    bytes.assign(static_cast<std::size_t>(identity.size), '\0');
    return readOpened(bytes, readInto, arrived) ? std::optional(identity) : std::nullopt;
}

std::optional<Identity> identityOfFile(const fs::path &file)
{
    return identityOfPath(file);
}

TargetState inspectTarget(const fs::path &file, std::optional<WriteCheck> &)
{
    TargetState state;
    state.target = linkTarget(file);
    const DWORD attributes = GetFileAttributesW(state.target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A file or folder that does not exist yet is no obstacle to a save; any other error, such
        // as denied access, leaves ok false.
        const DWORD error = GetLastError();
        state.ok = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return state;
    }
    // The user marks config.dat read-only to keep it; replacing it would not
    // be stopped by Windows, so it is stopped here.
    state.ok = !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    state.exists = true;
    // Kept whole, so that a hidden file, for one, is still hidden after its replacement.
    state.mode = attributes;
    state.identity = identityOfPath(state.target);
    return state;
}

// A save that is writing its temporary file holds it open without sharing,
// so the exclusive open here fails for it; between closing the file and
// renaming it, its process is still running.
void removeLeftovers(const fs::path &target)
{
    const fs::path folder = folderOf(target);
    // For config.dat the search is for config.dat.tmp*, which matches names such as
    // config.dat.tmp1234-0.
    const std::wstring prefix = target.filename().wstring() + L".tmp";
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder / (prefix + L"*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::optional<std::uint64_t> process =
            leftoverProcess(std::wstring_view(found.cFileName), std::wstring_view(prefix));
        // A number over 32 bits is no process number, and the cast would ask about another
        // process: 4294967297 would become 1. This process's own files are left alone, as one may
        // be in use right now.
        if (!process || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || *process > 0xFFFFFFFFu ||
            *process == GetCurrentProcessId() || processRuns(static_cast<DWORD>(*process)))
            continue;
        // The file goes when this handle is closed. Opening the reparse point itself means that a
        // link of such a name is deleted, not what it leads to.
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
    NativeFile created;
    for (int attempt = 0; attempt < 100 && !created.isOpen(); ++attempt) {
        temporary = folder / (stem + std::to_wstring(attempt));
        // CREATE_NEW fails on a name that exists, so no file already there is written over; only
        // that error moves on to the next number.
        created = adopt(
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!created.isOpen()) {
            const DWORD error = GetLastError();
            // Reported apart from other failures: the folder takes no new file, and nothing has
            // been changed yet.
            if (error == ERROR_ACCESS_DENIED)
                return Outcome::NotReplaced;
            if (error != ERROR_FILE_EXISTS)
                return Outcome::Failed;
        }
    }
    if (!created.isOpen())
        return Outcome::Failed;
    // The data must be on the disk before the rename, or a power cut could leave the file's name
    // on incomplete content.
    bool ok = writeAll(created, content.before) && writeAll(created, content.changed) &&
              writeAll(created, content.after) && FlushFileBuffers(handleOf(created));
    // close() stands first so that it runs even after a failed write. While the handle is open
    // without sharing, the file can be neither renamed nor deleted.
    ok = created.close() && ok;
    if (ok && target.exists)
        ok = SetFileAttributesW(temporary.c_str(), target.mode) != 0;
    // The attributes are already set, so the file never appears under its name without them. Both
    // names lie in one folder, so this is a rename and not a copy.
    if (ok)
        ok = MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return Outcome::Failed;
    }
    // Read afresh, since the file now has the temporary file's index. It may come back empty, and
    // the save still counts as written.
    identity = identityOfPath(file);
    return Outcome::Written;
}

}  // namespace settings::durable
