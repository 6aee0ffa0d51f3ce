#include "settings/profilefile.h"

#include "settings/integer.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace settings {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kLineBreak = "\r\n";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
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

// Hands each line to visit in turn, until visit returns false. Lines end
// with CR LF, LF or CR; the last one may have no break at all.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit)
{
    // A byte-order mark is not part of the first line, so that a section
    // header right after it is still recognised.
    std::size_t begin = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (begin < text.size()) {
        std::size_t contentEnd = text.find_first_of("\r\n", begin);
        std::size_t end;
        if (contentEnd == std::string_view::npos) {
            contentEnd = end = text.size();
        } else if (text[contentEnd] == '\r' && contentEnd + 1 < text.size() && text[contentEnd + 1] == '\n') {
            end = contentEnd + 2;
        } else {
            end = contentEnd + 1;
        }
        if (!visit(classify(text, begin, contentEnd, end)))
            return;
        begin = end;
    }
}

std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    forEachLine(text, [&lines](const Line &line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

// Only the first copy of a section counts, for reading and for writing alike.
std::size_t findSection(const std::vector<Line> &lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Kind::Section && sameName(lines[i].name, section))
            return i;
    }
    return lines.size();
}

// The text of the whole file after setting key in section; nothing when the
// key already reads as that value.
std::optional<std::string> withValue(std::string_view text, std::string_view section, std::string_view key,
                                     std::string_view value)
{
    // The lines are looked at only up to the end of the section, so that
    // whatever follows it costs nothing however long it is.
    bool inSection = false;
    std::optional<Line> found;
    Line before;  // the section's last key line, or the section line itself
    forEachLine(text, [&](const Line &line) {
        if (!inSection) {
            inSection = line.kind == Line::Kind::Section && sameName(line.name, section);
            before = line;
            return true;
        }
        if (line.kind == Line::Kind::Section)
            return false;
        if (line.kind == Line::Kind::Key) {
            if (sameName(line.name, key)) {
                found = line;
                return false;
            }
            before = line;
        }
        return true;
    });

    if (!inSection) {
        std::string result(text);
        const bool endsInBreak = result.empty() || result.back() == '\n' || result.back() == '\r' ||
                                 std::string_view(result) == kUtf8Bom;
        if (!endsInBreak)
            result += kLineBreak;
        result.append("[").append(section).append("]").append(kLineBreak);
        result.append(key).append("=").append(value).append(kLineBreak);
        return result;
    }

    if (found) {
        // An unchanged value costs no write, and the line keeps its own
        // spelling, quotes that keep blanks at its ends included.
        if (unquote(found->value) == value)
            return std::nullopt;
        std::string result(text.substr(0, found->begin));
        result.append(found->name).append("=").append(value);
        result.append(text.substr(found->contentEnd));
        return result;
    }

    std::string result(text.substr(0, before.end));
    if (before.contentEnd == before.end)
        result += kLineBreak;  // the file's last line had no break of its own
    result.append(key).append("=").append(value).append(kLineBreak);
    result.append(text.substr(before.end));
    return result;
}

std::optional<std::string> readWholeFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // In large blocks into room made once, since a save reads the file again
    // for every key it writes.
    std::string text;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (!error)
        text.reserve(static_cast<std::size_t>(size));
    std::vector<char> block(1 << 16);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
        text.append(block.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    return text;
}

// A replacement goes into the target's own folder so that the final rename
// never crosses file systems.
fs::path folderOf(const fs::path &file)
{
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

#ifdef _WIN32

struct TargetState {
    bool ok = false;      // false: the target must not be replaced
    bool exists = false;
    DWORD attributes = 0;
};

TargetState inspectTarget(const fs::path &file)
{
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return {error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND, false, 0};
    }
    // The user marks config.dat read-only to keep it; replacing it would not
    // be stopped by Windows, so it is stopped here.
    const bool replaceable = !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    return {replaceable, true, attributes};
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

bool replaceAtomically(const fs::path &file, std::string_view content, const TargetState &target)
{
    const fs::path folder = folderOf(file);
    const std::wstring stem = file.filename().wstring() + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-";
    fs::path temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder / (stem + std::to_wstring(attempt));
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool ok = writeAll(handle, content) && FlushFileBuffers(handle);
    ok = CloseHandle(handle) && ok;
    if (ok && target.exists)
        ok = SetFileAttributesW(temporary.c_str(), target.attributes) != 0;
    if (ok)
        ok = MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok)
        DeleteFileW(temporary.c_str());
    return ok;
}

#else

struct TargetState {
    bool ok = false;  // false: the target must not be replaced
    bool exists = false;
    struct stat status {};
};

TargetState inspectTarget(const fs::path &file)
{
    TargetState state;
    if (::stat(file.c_str(), &state.status) != 0) {
        // A missing folder is found out when the replacement is created in it.
        state.ok = errno == ENOENT || errno == ENOTDIR;
        return state;
    }
    state.exists = true;
    // Write permission is checked from the bits themselves as well, since
    // root may write anything: a file the user made read-only stays as it is.
    const bool readOnly = (state.status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    state.ok = S_ISREG(state.status.st_mode) && !readOnly && ::access(file.c_str(), W_OK) == 0;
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

// The replacement takes over the old file's owner and permissions, so that
// saving never widens or narrows who may read the settings.
bool keepOwnerAndMode(int fd, const struct stat &original)
{
    if (::fchown(fd, original.st_uid, original.st_gid) != 0) {
        // Only root may hand a file to someone else; anyone else keeps it as
        // their own, as a direct write by them would have too.
    }
    return ::fchmod(fd, original.st_mode & 07777) == 0;
}

// On Linux a rename is durable only once its folder is flushed too.
bool syncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot flush a folder and say so with EINVAL; their
    // renames are as durable as they get.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

bool replaceAtomically(const fs::path &file, std::string_view content, const TargetState &target)
{
    const fs::path folder = folderOf(file);
    const std::string stem = "." + file.filename().string() + ".tmp" + std::to_string(::getpid()) + "-";
    fs::path temporary;
    int fd = -1;
    // O_EXCL with 0666 lets the umask decide a new file's permissions, as for
    // any file the program creates; a leftover from a crash is stepped over.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder / (stem + std::to_string(attempt));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, content) && (!target.exists || keepOwnerAndMode(fd, target.status)) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    return syncFolder(folder);
}

#endif

}  // namespace

struct ProfileFile::Lines {
    std::vector<Line> items;
};

ProfileFile::ProfileFile(const fs::path &file)
{
    std::error_code error;
    file_ = fs::absolute(file, error);
    if (error)
        file_ = file;
    // Windows accepts "/" but spells its paths with "\", and so does the
    // failure message; elsewhere this changes nothing.
    file_.make_preferred();
    text_ = readWholeFile(file_).value_or(std::string());
}

ProfileFile::~ProfileFile() = default;

std::optional<std::string> ProfileFile::readString(std::string_view section, std::string_view key) const
{
    if (!lines_)
        lines_ = std::make_unique<Lines>(Lines{splitLines(text_)});
    const std::vector<Line> &lines = lines_->items;
    for (std::size_t i = findSection(lines, section) + 1;
         i < lines.size() && lines[i].kind != Line::Kind::Section; ++i) {
        if (lines[i].kind == Line::Kind::Key && sameName(lines[i].name, key))
            return std::string(unquote(lines[i].value).substr(0, kMaxValueLength));
    }
    return std::nullopt;
}

void ProfileFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    // Messages are UTF-8 on every system, whatever the path's native encoding.
    const auto failure = [this] {
        const std::u8string path = file_.u8string();
        return Error("Unable to write to " + std::string(path.begin(), path.end()));
    };

    // A settings file reached through a link is replaced where it really
    // lives, so that the link stays.
    fs::path target = file_;
    std::error_code error;
    if (fs::is_symlink(file_, error)) {
        const fs::path resolved = fs::canonical(file_, error);
        if (!error)
            target = resolved;
    }

    const TargetState state = inspectTarget(target);
    if (!state.ok)
        throw failure();
    // The file is read again for every key, so a change made to it since the
    // last key by anyone else is kept; it is small and this costs little
    // beside the flush.
    std::string current;
    if (state.exists) {
        std::optional<std::string> text = readWholeFile(target);
        if (!text)
            throw failure();
        current = std::move(*text);
    }

    value = value.substr(0, value.find_first_of("\r\n"));
    std::optional<std::string> updated = withValue(current, section, key, value);
    if (updated && !replaceAtomically(target, *updated, state))
        throw failure();
    text_ = updated ? std::move(*updated) : std::move(current);
    lines_.reset();
}

}  // namespace settings
