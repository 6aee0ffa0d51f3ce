#pragma once

// The inside of the durable-file layer (settings/durablefile.h): open files
// of the system's own, the file written in place and its rollback copy, each
// made by the system's own calls in the <name>_<system>.cpp the build picks,
// and the helpers the systems share.

#include "settings/durablefile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace settings::durable {

// The folder of the program's own in the user's cache folder.
inline constexpr std::string_view kProgramFolder = "velmora-downloader";

// The path with every link and "." or ".." resolved, as bytes: how a
// rollback copy names the file it was made for.
std::string resolvedPathBytes(const std::filesystem::path &file);

// A file descriptor, or a HANDLE on Windows, closed with its owner; -1 (on
// Windows INVALID_HANDLE_VALUE) when none is open.
class NativeFile {
public:
    NativeFile() = default;
    explicit NativeFile(std::intptr_t handle) : handle_(handle) {}
    NativeFile(NativeFile &&other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    NativeFile(const NativeFile &) = delete;
    NativeFile &operator=(const NativeFile &) = delete;
    NativeFile &operator=(NativeFile &&other) noexcept
    {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, -1);
        }
        return *this;
    }
    ~NativeFile() { close(); }

    std::intptr_t get() const { return handle_; }
    bool isOpen() const { return handle_ != -1; }
    // Closes now, for the caller to see whether that failed.
    bool close();

private:
    std::intptr_t handle_ = -1;
};

// All of content written at the file's position.
bool writeAll(const NativeFile &file, std::string_view content);

// Who the open file is.
std::optional<Identity> identityOf(const NativeFile &file);

// Makes a new or renamed name in folder durable. On Linux a rename is
// durable only once its folder is flushed too; Windows keeps names with the
// file's own flush, and there this does nothing.
void flushFolder(const std::filesystem::path &folder);

// Reads an open file into bytes, sized beforehand to the file's size when
// opened: that much in pieces, each handed to arrived, then whatever the file
// holds beyond. readInto(data, size) returns the count read, 0 at the end,
// below 0 on a failure. False on a failure.
bool readOpened(std::string &bytes, const std::function<std::ptrdiff_t(char *, std::size_t)> &readInto,
                const Arrived &arrived);

// A replacement goes into the target's own folder so that the final rename
// never crosses file systems.
std::filesystem::path folderOf(const std::filesystem::path &file);

// Where a link named file leads, link after link as the system follows them;
// the file itself when it is no link. The place need not exist yet.
std::filesystem::path linkTarget(std::filesystem::path file);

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

// The path as bytes, UTF-8 on Windows, for the rollback copy.
std::string pathBytes(const std::filesystem::path &file);

// config.dat opened for reading and writing in place; only a regular file
// opens. On Windows other programs may still read it meanwhile, as they
// could before.
class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path &file);

    bool isOpen() const { return file_.isOpen(); }
    std::optional<Identity> identity() const { return identityOf(file_); }
    bool readAt(std::uint64_t offset, std::uint64_t size, std::string &bytes) const;
    bool writeAt(std::uint64_t offset, std::string_view bytes);
    bool setLength(std::uint64_t length);
    // Disk space for the file to grow from length from to length, taken
    // before any of its bytes change; its size stays as it is.
    bool reserve(std::uint64_t from, std::uint64_t length);
    bool flush();
    bool close() { return file_.close(); }

private:
    NativeFile file_;
};

// Hands use the folders where a rollback copy may go, in the order they are
// tried, until it returns true: each one its user may write wherever
// config.dat is, the user's cache folder first. With make, each is made
// when it is reached and missing; only folders that are there are handed.
void forEachJournalFolder(bool make, const std::function<bool(const std::filesystem::path &)> &use);

// A rollback copy, held for as long as its write in place runs (locked on
// POSIX systems, open without sharing on Windows), so that a load by another
// process of the user's never rolls back a write that still goes on; a
// killed process lets go of it with its end.
class Journal {
public:
    Journal() = default;
    // A new copy, empty; none when one is there with something in it
    // already, which is left for its rollback.
    static Journal create(const std::filesystem::path &path);
    // The copy there, unless a running save holds it.
    static Journal open(const std::filesystem::path &path);

    bool isOpen() const { return file_.isOpen(); }
    std::optional<std::uint64_t> size() const;
    bool readAt(std::uint64_t offset, std::uint64_t size, std::string &bytes) const;
    // The pieces written one after the other and flushed, with the name in
    // the folder.
    bool write(std::initializer_list<std::string_view> pieces);
    void remove();

private:
    Journal(std::filesystem::path path, NativeFile file) : path_(std::move(path)), file_(std::move(file)) {}

    std::filesystem::path path_;
    NativeFile file_;
};

}  // namespace settings::durable
