#include "session/configlocation.h"

#include "settings/error.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace session {

namespace {

// A variable that is set, not empty and a full path; the base directory
// rules have a relative one ignored, as if it were not set.
const char *fullPath(const char *value)
{
    return value && value[0] == '/' ? value : nullptr;
}

// HOME, or the home folder the user database gives when HOME is not set, as
// it is not under some service managers.
std::filesystem::path homeFolder()
{
    if (const char *home = fullPath(std::getenv("HOME")))
        return home;
    if (const passwd *user = ::getpwuid(::getuid()); user && fullPath(user->pw_dir))
        return user->pw_dir;
    throw settings::Error("Unable to find the home folder, under which config.dat is kept");
}

}  // namespace

std::filesystem::path configDatPath()
{
    // The variables' bytes as they are: a folder name need not be UTF-8.
    const char *configHome = fullPath(std::getenv("XDG_CONFIG_HOME"));
    const std::filesystem::path base = configHome ? std::filesystem::path(configHome) : homeFolder() / ".config";
    return base / "velmora-downloader" / "config.dat";
}

settings::ProfileFile::MissingFolder configDatFolder()
{
    return settings::ProfileFile::MissingFolder::Made;
}

std::filesystem::path userFilesFolder(const std::filesystem::path &fileInUse)
{
    try {
        if (fileInUse == configDatPath())
            return homeFolder();
    } catch (const settings::Error &) {
        // No home folder to tell: the file's own folder, as for any other.
    }
    return fileInUse.parent_path();
}

}  // namespace session
