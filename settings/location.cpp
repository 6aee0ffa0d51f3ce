#include "settings/location.h"

#include "settings/codepage.h"
#include "settings/error.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace settings {

namespace {

const char *const kNotFound = "Unable to find the folder of the program, where config.dat is kept";

}  // namespace

std::filesystem::path executablePath()
{
#ifdef _WIN32
    // A path longer than the buffer comes back cut short, so the buffer grows
    // until the whole path fits; Windows paths end at 32767 characters.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            throw Error(kNotFound);
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path);
        }
        if (path.size() > 65536)
            throw Error(kNotFound);
        path.resize(path.size() * 2);
    }
#elif defined(__linux__)
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length <= 0)
            throw Error(kNotFound);
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            // The kernel names a path it cannot reach from here, such as one
            // outside a changed root, in another form than a full path.
            if (path.front() != '/')
                throw Error(kNotFound);
            return std::filesystem::path(path);
        }
        if (path.size() > 65536)
            throw Error(kNotFound);
        path.resize(path.size() * 2);
    }
#else
    throw Error(kNotFound);
#endif
}

std::filesystem::path settingsFilePath()
{
    return executablePath().parent_path() / "config.dat";
}

std::string displayPath(const std::filesystem::path &path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return displayText(path.native());
#endif
}

}  // namespace settings
