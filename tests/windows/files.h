#pragma once

// Real files in a temporary folder for the settings checks, handled with the
// standard library and the system's own calls rather than the code under
// test.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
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
#include <sys/stat.h>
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

// A new folder under the system's temporary folder, removed with everything
// in it, read-only files included.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device random;
        const fs::path base = fs::temp_directory_path();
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
