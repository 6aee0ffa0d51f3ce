#include "settingschecks.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

void settingschecks::whileUnreadable(const fs::path &path, const std::function<void()> &action)
{
    CHECK_EQ(::chmod(path.c_str(), 0200), 0);
    // Root reads any file: the load runs as nobody, to whom the folder is closed too.
    const passwd *nobody = ::getpwnam("nobody");
    const bool root = ::geteuid() == 0;
    CHECK(!root || nobody);
    if (root)
        CHECK_EQ(::seteuid(nobody->pw_uid), 0);
    action();
    if (root)
        CHECK_EQ(::seteuid(0), 0);
    CHECK_EQ(::chmod(path.c_str(), 0644), 0);
}
