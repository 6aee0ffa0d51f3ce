/*
 * Reads and writes files at given offsets through OpenFile, for changing a file in place, and
 * Journal, for the copy kept while such a write runs. Each wraps one NativeFile, and a file that
 * cannot be used shows as one that is not open, which has to be checked before anything else is
 * called. forEachJournalFolder offers the folders where a copy may lie, one after another, until
 * the caller accepts one. A journal is locked simply by being open, and is released when it is
 * closed.
 */
#include "settings/nativefile.h"

#include <algorithm>
#include <system_error>

#include <windows.h>

namespace settings::durable {

namespace fs = std::filesystem;

namespace {

HANDLE handleOf(const NativeFile &file)
{
    return reinterpret_cast<HANDLE>(file.get());
}

NativeFile adopt(HANDLE handle)
{
    return NativeFile(reinterpret_cast<std::intptr_t>(handle));
}

// A handle opened without FILE_FLAG_OVERLAPPED still works synchronously with this and takes its
// position from here. Offset 4294967301 is split into OffsetHigh 1 and Offset 5.
OVERLAPPED at(std::uint64_t offset)
{
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}

// Gives all size bytes or false; after false, bytes may hold a part followed by zeros.
bool readFileAt(HANDLE handle, std::uint64_t offset, std::uint64_t size, std::string &bytes)
{
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        OVERLAPPED place = at(offset + got);
        DWORD count = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
        // Reaching the end of the file too early ends up here, so a range beyond the end is a
        // failure and not a short read.
        if (!ReadFile(handle, bytes.data() + got, chunk, &count, &place) || count == 0)
            return false;
        got += count;
    }
    return true;
}

}  // namespace

std::string pathBytes(const fs::path &file)
{
    // UTF-8 whatever the system's code page is, which string() would depend on; the copy only
    // turns char8_t into char.
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

// The path as the file system holds it, in its own case and with links
// followed, so that the same file started as C:\Prog or c:\prog is named
// alike.
std::string resolvedPathBytes(const fs::path &file)
{
    // No access is asked for, so a file that is in use can be named too, and the backup flag does
    // the same for folders.
    const NativeFile opened = adopt(CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (opened.isOpen()) {
        std::wstring name(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(handleOf(opened), name.data(), static_cast<DWORD>(name.size()), 0);
        // When the buffer is too small the length returned counts the closing zero, otherwise it
        // does not. A path of 300 characters gives 301 first, then 300 in a buffer of 301, and the
        // name is cut to 300.
        if (length >= name.size()) {
            name.resize(length);
            length = GetFinalPathNameByHandleW(handleOf(opened), name.data(), static_cast<DWORD>(name.size()), 0);
        }
        if (length != 0 && length < name.size()) {
            name.resize(length);
            return pathBytes(fs::path(name));
        }
    }
    // Reached when the file cannot be opened or its name not read, as when it does not exist; at
    // worst the path is used as it was given.
    std::error_code error;
    const fs::path resolved = fs::canonical(file, error);
    return pathBytes(error ? file : resolved);
}

// Others may go on reading, but none can open the file to write, rename or delete it while this is
// open; the open fails if one is writing already.
OpenFile::OpenFile(const fs::path &file)
    : file_(adopt(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)))
{
    BY_HANDLE_FILE_INFORMATION information{};
    // Devices and folders are closed again, so that isOpen() alone tells whether there is a
    // regular file to work on.
    if (file_.isOpen() &&
        (GetFileType(handleOf(file_)) != FILE_TYPE_DISK || !GetFileInformationByHandle(handleOf(file_), &information) ||
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)))
        file_.close();
}

bool OpenFile::readAt(std::uint64_t offset, std::uint64_t size, std::string &bytes) const
{
    return readFileAt(handleOf(file_), offset, size, bytes);
}

// Writing past the end makes the file longer. After false, earlier pieces may already be in the
// file.
bool OpenFile::writeAt(std::uint64_t offset, std::string_view bytes)
{
    while (!bytes.empty()) {
        OVERLAPPED place = at(offset);
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!WriteFile(handleOf(file_), bytes.data(), chunk, &written, &place) || written == 0)
            return false;
        bytes.remove_prefix(written);
        offset += written;
    }
    return true;
}

// Cuts the file or makes it longer, and leaves the handle's file pointer where it is.
bool OpenFile::setLength(std::uint64_t length)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    return SetFileInformationByHandle(handleOf(file_), FileEndOfFileInfo, &end, sizeof end);
}

// Windows sets the allocation for the file as a whole, so length is the total and the start is not
// needed. It must not be below the file's size, since a smaller allocation cuts the file.
bool OpenFile::reserve(std::uint64_t, std::uint64_t length)
{
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
    if (SetFileInformationByHandle(handleOf(file_), FileAllocationInfo, &allocation, sizeof allocation))
        return true;
    // Where the allocation cannot be set apart from the size, the file is
    // made longer instead; a rollback makes it as short as it was.
    const DWORD error = GetLastError();
    // A full disk is final; only other errors are worth the second way.
    return error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL && setLength(length);
}

bool OpenFile::flush()
{
    return FlushFileBuffers(handleOf(file_));
}

namespace {

// The program's own folder in the folder an environment variable names.
std::optional<fs::path> programFolderIn(const wchar_t *variable, bool make)
{
    wchar_t named[MAX_PATH + 1];
    const DWORD length = GetEnvironmentVariableW(variable, named, MAX_PATH + 1);
    // 0 means that the variable is missing or empty, and more than MAX_PATH that its value did not
    // fit.
    if (length == 0 || length > MAX_PATH)
        return std::nullopt;
    const fs::path folder = fs::path(std::wstring(named, length)) / kProgramFolder;
    // The result is not looked at, since this fails for a folder that exists as well; the
    // attributes below decide.
    if (make)
        CreateDirectoryW(folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return folder;
}

}  // namespace

// The program's own folder in %LOCALAPPDATA%, which its user may write
// wherever config.dat is, else in the user's %TEMP%.
void forEachJournalFolder(bool make, const std::function<bool(const fs::path &)> &use)
{
    for (const wchar_t *variable : {L"LOCALAPPDATA", L"TEMP"}) {
        const std::optional<fs::path> folder = programFolderIn(variable, make);
        // When use returns false for a folder, the next one is tried.
        if (folder && use(*folder))
            return;
    }
}

// The copy is held open without sharing while its write runs; a killed
// process's handle is closed with it.
Journal Journal::create(const fs::path &path)
{
    // Opens a copy that is there or makes an empty one; if another process holds it, this fails at
    // once and does not wait. remove() needs the DELETE access.
    Journal journal(path, adopt(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
    LARGE_INTEGER size{};
    // A file with content is a copy that an earlier write left behind, so it is closed untouched.
    if (journal.isOpen() && (!GetFileSizeEx(handleOf(journal.file_), &size) || size.QuadPart != 0))
        journal.file_.close();
    return journal;
}

// Not open when there is no copy, or when the write it belongs to still runs.
Journal Journal::open(const fs::path &path)
{
    return Journal(path, adopt(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

std::optional<std::uint64_t> Journal::size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handleOf(file_), &size))
        return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool Journal::readAt(std::uint64_t offset, std::uint64_t size, std::string &bytes) const
{
    return readFileAt(handleOf(file_), offset, size, bytes);
}

// The pieces follow one another from the handle's file pointer, which is at 0 after create(). True
// means that all of them have been flushed, so the file they protect must not be changed before
// that.
bool Journal::write(std::initializer_list<std::string_view> pieces)
{
    for (const std::string_view piece : pieces) {
        if (!writeAll(file_, piece))
            return false;
    }
    return FlushFileBuffers(handleOf(file_));
}

void Journal::remove()
{
    // Deletes through the handle and not by name: the file is marked here and goes when it is
    // closed, so no other process can take hold of it in between.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(handleOf(file_), FileDispositionInfo, &disposition, sizeof disposition);
    file_.close();
}

}  // namespace settings::durable
