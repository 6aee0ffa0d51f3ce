// What only POSIX systems have: file times to the nanosecond and file systems
// that keep whole seconds, links and permissions, pipes and devices, process
// numbers, other users, and mounts.

#include "savevariants.h"
#include "settingschecks.h"
#include "tests/support/child.h"

#include "settings/profilefile.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <thread>

using namespace settings;
using namespace settingschecks;
using files::TempFolder;

namespace {

// Between two keys the text read is used again only while the file on disk
// is the one it came from: a change made meanwhile by anyone else is kept.
void keptTextFollowsTheFileOnDisk()
{
    enum class Change { Replaced, Rewritten, Grown };
    struct Row {
        const char *name;
        Change change;
    };
    // clang-format off
    const Row rows[] = {
        {"replaced by another file of the same size and time", Change::Replaced},
        {"rewritten where it is, same size, another time", Change::Rewritten},
        {"grown", Change::Grown},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        CHECK(files::writeBytes(path, "[A]\r\nK=1\r\n"));
        ProfileFile file(path);
        file.writeString("A", "K", "2");
        CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=2\r\n"));

        struct stat written {};
        CHECK_EQ(::stat(path.c_str(), &written), 0);
        if (row.change == Change::Grown) {
            CHECK(files::writeBytes(path, "[A]\r\nK=2\r\nX=9\r\n"));
        } else if (row.change == Change::Rewritten) {
            CHECK(files::writeBytes(path, "[A]\r\nX=9\r\n"));
            const timespec times[2] = {written.st_atim, {written.st_mtim.tv_sec + 1, written.st_mtim.tv_nsec}};
            CHECK_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        } else {
            const fs::path other = folder / "other.dat";
            CHECK(files::writeBytes(other, "[A]\r\nX=9\r\n"));
            const timespec times[2] = {written.st_atim, written.st_mtim};
            CHECK_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
            CHECK_EQ(::rename(other.c_str(), path.c_str()), 0);
        }

        file.writeString("A", "L", "3");
        const std::string expected =
            row.change == Change::Grown ? "[A]\r\nK=2\r\nX=9\r\nL=3\r\n" : "[A]\r\nX=9\r\nL=3\r\n";
        CHECK_EQ(files::readBytes(path), std::optional(expected));
        CHECK_EQ(file.readString("A", "X"), std::optional<std::string>("9"));
    });
}

// Unmounts, when it goes, what was mounted on a folder.
struct Mounted {
    fs::path where;
    ~Mounted()
    {
        if (!where.empty())
            ::umount2(where.c_str(), MNT_DETACH);
    }
};

// A file system that keeps whole seconds gives a change of the same size,
// made within the second of the last read or write, the time the file had:
// the text in hand is read again all the same, and the change is kept.
// ext4 made with 128-byte inodes keeps whole seconds; it is made in an image
// and mounted in a mount namespace of this test's own.
void changeWithinTheTimesResolution()
{
    enum class FileSystem { WholeSecondsSet, Ext4 };
    struct Row {
        const char *name;
        FileSystem fileSystem;
        bool afterWrite;  // the change follows a key written, else the read
    };
    // clang-format off
    const Row rows[] = {
        {"after the read, times set to whole seconds", FileSystem::WholeSecondsSet, false},
        {"after the read, ext4 with 128-byte inodes", FileSystem::Ext4, false},
        {"after a key written, ext4 with 128-byte inodes", FileSystem::Ext4, true},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        fs::path where = folder.path();
        Mounted mounted;
        if (row.fileSystem == FileSystem::Ext4) {
            if (::geteuid() != 0)
                check::skip("mounting a file system needs root");
            static const bool ownNamespace =
                ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
            if (!ownNamespace)
                check::skip("no mount namespace of the test's own");
            const fs::path image = folder / "ext4.img";
            CHECK(files::writeBytes(image, ""));
            fs::resize_file(image, 8 * 1024 * 1024);
            fs::create_directory(folder / "mounted");
            if (child::run({"mkfs.ext4", "-q", "-F", "-I", "128", image.native()}) != 0)
                check::skip("mkfs.ext4 could not make the file system");
            if (child::run({"mount", "-o", "loop", image.native(), (folder / "mounted").native()}) != 0)
                check::skip("the image could not be mounted through a loop device");
            where = folder / "mounted";
            mounted.where = where;
        }
        const fs::path path = where / "config.dat";

        // All that follows falls within one second.
        timespec now{};
        CHECK_EQ(::clock_gettime(CLOCK_REALTIME, &now), 0);
        std::this_thread::sleep_for(std::chrono::nanoseconds(1000000000 - now.tv_nsec) + std::chrono::milliseconds(20));
        CHECK_EQ(::clock_gettime(CLOCK_REALTIME, &now), 0);
        CHECK(files::writeBytes(path, "[A]\r\nK=1\r\nX=1\r\n"));
        const timespec wholeSecond[2] = {{now.tv_sec, 0}, {now.tv_sec, 0}};
        if (row.fileSystem == FileSystem::WholeSecondsSet)
            CHECK_EQ(::utimensat(AT_FDCWD, path.c_str(), wholeSecond, 0), 0);

        ProfileFile file(path);
        std::string expected = "[A]\r\nK=1\r\nX=9\r\nL=3\r\n";
        if (row.afterWrite) {
            file.writeString("A", "K", "2");
            replaceOnce(expected, "K=1", "K=2");
        }
        struct stat before {};
        CHECK_EQ(::stat(path.c_str(), &before), 0);
        CHECK_EQ(before.st_mtim.tv_nsec, 0L);

        // Another program changes the file where it is, to the same size.
        std::string changed = files::readBytes(path).value_or("");
        replaceOnce(changed, "X=1", "X=9");
        CHECK(files::writeBytes(path, changed));
        if (row.fileSystem == FileSystem::WholeSecondsSet)
            CHECK_EQ(::utimensat(AT_FDCWD, path.c_str(), wholeSecond, 0), 0);
        struct stat after {};
        CHECK_EQ(::stat(path.c_str(), &after), 0);
        CHECK_EQ(after.st_ino, before.st_ino);
        CHECK_EQ(after.st_size, before.st_size);
        CHECK_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        CHECK_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

        file.writeString("A", "L", "3");
        CHECK_EQ(files::readBytes(path), std::optional(expected));
        CHECK_EQ(file.readString("A", "X"), std::optional<std::string>("9"));
    });
}

// A file reached through a link is written where it really is, created there
// when it is not there yet, and the link stays; the file keeps its permissions.
// A key removed through a link goes the same way, and one that is not there
// makes no file.
void writeKeepsPermissionsAndLinks()
{
    struct Row {
        const char *name;
        bool exists;
        const char *linkTarget;  // as the link holds it
        const char *realFile;    // where the file really is, under the folder
        bool removes = false;    // removes key K, else sets it to 2
    };
    // clang-format off
    const Row rows[] = {
        {"link to a file", true, "real.dat", "real.dat"},
        {"link to a file not there yet", false, "real.dat", "real.dat"},
        {"link to a link to a file not there yet", false, "second.lnk", "real.dat"},
        {"link to a file not there yet in another folder", false, "elsewhere/real.dat", "elsewhere/real.dat"},
        {"key removed through a link to a link", true, "second.lnk", "real.dat", true},
        {"key removed through a link to a file not there yet", false, "real.dat", "real.dat", true},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        fs::create_directory(folder / "elsewhere");
        const fs::path real = folder / row.realFile;
        const fs::path link = folder / "config.dat";
        if (row.exists) {
            CHECK(files::writeBytes(real, "[A]\r\nK=1\r\n"));
            CHECK_EQ(::chmod(real.c_str(), 0640), 0);
        }
        CHECK_EQ(::symlink(row.linkTarget, link.c_str()), 0);
        if (std::string_view(row.linkTarget) == "second.lnk")
            CHECK_EQ(::symlink("real.dat", (folder / "second.lnk").c_str()), 0);
        const std::vector<std::u16string> entries = files::entries(folder.path());

        if (row.removes)
            ProfileFile(link).removeKey("A", "K");
        else
            ProfileFile(link).writeString("A", "K", "2");

        CHECK(fs::is_symlink(link));
        if (std::string_view(row.linkTarget) == "second.lnk")
            CHECK(fs::is_symlink(folder / "second.lnk"));
        std::optional<std::string> expectedText = row.removes ? "[A]\r\n" : "[A]\r\nK=2\r\n";
        if (row.removes && !row.exists)
            expectedText = std::nullopt;
        CHECK_EQ(files::readBytes(real), expectedText);
        if (row.exists) {
            struct stat status {};
            CHECK_EQ(::stat(real.c_str(), &status), 0);
            CHECK_EQ(status.st_mode & 07777, mode_t(0640));
        }
        const bool elsewhere = std::string_view(row.realFile).find('/') != std::string_view::npos;
        std::vector<std::u16string> expected = entries;
        if (!row.exists && !elsewhere && !row.removes)
            expected.push_back(fs::path(row.realFile).u16string());
        std::sort(expected.begin(), expected.end());
        CHECK_EQ(files::entries(folder.path()), expected);
        CHECK_EQ(files::entries(folder / "elsewhere"),
                 elsewhere ? std::vector<std::u16string>{u"real.dat"} : std::vector<std::u16string>{});
    });
}

// Only a regular file is read: a pipe would block the program for ever and
// a device never ends. Nothing is read from them and nothing written to them.
void otherThanRegularFilesAreNotRead()
{
    enum class Kind { Pipe, Device, Folder };
    struct Row {
        const char *name;
        Kind kind;
    };
    // clang-format off
    const Row rows[] = {
        {"a named pipe", Kind::Pipe},
        {"a link to /dev/zero", Kind::Device},
        {"a folder", Kind::Folder},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        if (row.kind == Kind::Pipe)
            CHECK_EQ(::mkfifo(path.c_str(), 0666), 0);
        else if (row.kind == Kind::Device)
            CHECK_EQ(::symlink("/dev/zero", path.c_str()), 0);
        else
            CHECK(fs::create_directory(path));

        ProfileFile file(path);
        CHECK_EQ(file.readString("A", "K"), std::optional<std::string>());
        CHECK_EQ(writeError([&] { file.writeString("A", "K", "1"); }),
                 std::optional("Unable to write to " + files::utf8(path)));
        CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
        struct stat status {};
        CHECK_EQ(::lstat(path.c_str(), &status), 0);
        CHECK(row.kind != Kind::Pipe || S_ISFIFO(status.st_mode));
        CHECK(row.kind != Kind::Device || S_ISLNK(status.st_mode));
    });
}

// A save removes only the temporary files that killed saves of this very
// config.dat left, named as a save names them, and never one of a save whose
// process still runs.
void leftoverTemporaryFilesByName()
{
    struct Row {
        const char *name;
        bool running;
        const char *prefix;  // then the process number
        const char *suffix;
        bool removed;
    };
    // clang-format off
    const Row rows[] = {
        {"of a save whose process still runs", true, ".config.dat.tmp", "-0", false},
        {"of another file", false, ".config.bak.tmp", "-0", false},
        {"without the leading dot", false, "config.dat.tmp", "-0", false},
        {"without a number after the process", false, ".config.dat.tmp", "-", false},
        {"with letters for the process", false, ".config.dat.tmpx", "-0", false},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        child::Child other({"sleep", "30"});
        CHECK(other.started());
        const pid_t otherPid = other.pid();
        if (!row.running) {
            other.kill();
            CHECK(other.finish());
        }

        TempFolder folder;
        const fs::path path = folder / "config.dat";
        CHECK(files::writeBytes(path, "[A]\r\nK=1\r\n"));
        const std::string leftover = row.prefix + std::to_string(otherPid) + row.suffix;
        CHECK(files::writeBytes(folder / leftover, "[A]\r\nK=0\r\n"));

        ProfileFile(path).writeString("A", "K", "2");

        CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=2\r\n"));
        std::vector<std::u16string> expected{u"config.dat"};
        if (!row.removed)
            expected.push_back(fs::path(leftover).u16string());
        std::sort(expected.begin(), expected.end());
        CHECK_EQ(files::entries(folder.path()), expected);
    });
}

// Where config.dat cannot be replaced, or its replacement would change who
// may read it, the file is written in place when it opens for writing;
// its owner, group and permissions stay as they were either way. Runs a
// whole save as another user, which only root can set up.
void saveWhereTheFileCannotBeReplaced()
{
    enum class Place { Sticky, BindMount, GroupOtherOwner, GroupOwnFile, WriteOnlyFolder, NoCache };
    // Where the rollback copy of a write in place may go, past the cache
    // folder: the user's folder in /var/tmp (here a folder of the test's
    // own, mounted there for the save alone), and the runtime folder.
    enum class VarTmp { Writable, NoHome, Link, OthersFolder, Locked };
    enum class Copy { Cache, VarTmp, Runtime, Nowhere };
    struct Row {
        const char *name;
        Place place;
        bool saves;
        bool inPlace;
        VarTmp varTmp = VarTmp::Writable;
        bool runtime = false;  // XDG_RUNTIME_DIR names a folder of the user's
        Copy copy = Copy::Cache;
    };
    // clang-format off
    const Row rows[] = {
        {"another user's config.dat, writable for all, in a sticky shared folder", Place::Sticky, true, true},
        {"config.dat a bind mount", Place::BindMount, true, true},
        {"another group member's config.dat in a group-writable folder", Place::GroupOtherOwner, true, true},
        {"the user's config.dat in a group other than the user's own", Place::GroupOwnFile, true, false},
        {"a folder the user may write but not read", Place::WriteOnlyFolder, true, false},
        // The write in place needs a rollback copy: past a cache folder that
        // cannot be written, /var/tmp, then the runtime folder.
        {"no cache folder: the copy in /var/tmp", Place::NoCache, true, true, VarTmp::Writable, true, Copy::VarTmp},
        {"no home (HOME=/nonexistent): the copy in /var/tmp", Place::NoCache, true, true, VarTmp::NoHome, false,
         Copy::VarTmp},
        {"no cache folder, the name in /var/tmp a link: the runtime folder", Place::NoCache, true, true, VarTmp::Link,
         true, Copy::Runtime},
        {"no cache folder, the name in /var/tmp another user's folder, no runtime folder", Place::NoCache, false, true,
         VarTmp::OthersFolder, false, Copy::Nowhere},
        {"no cache folder, /var/tmp locked, no runtime folder", Place::NoCache, false, true, VarTmp::Locked, false,
         Copy::Nowhere},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        if (::geteuid() != 0)
            check::skip("saving as other users needs root");
        constexpr uid_t kUser = 4001, kOwner = 4002;
        constexpr gid_t kStaff = 4003;

        TempFolder root;
        CHECK_EQ(::chmod(root.path().c_str(), 0755), 0);
        const fs::path folder = root / "app", cache = root / "cache";
        fs::create_directories(folder);
        fs::create_directories(cache);
        const fs::path path = folder / "config.dat";
        settings::Save(path, savevariants::port(0), savevariants::config(0));
        const std::optional<std::string> before = files::readBytes(path);
        const auto own = [](const fs::path &file, uid_t user, gid_t group, mode_t mode) {
            return ::chown(file.c_str(), user, group) == 0 && ::chmod(file.c_str(), mode) == 0;
        };
        CHECK(own(cache, kUser, kUser, 0700));

        // Who saves: the user, in their own group and maybe the staff group,
        // or root; and under what.
        std::string groups = "--clear-groups";
        const fs::path source = root / "mounted.dat";
        std::vector<std::string> command;
        switch (row.place) {
        case Place::Sticky:
            CHECK(own(path, kOwner, kOwner, 0666));
            CHECK(own(folder, 0, 0, 01777));
            break;
        case Place::BindMount:
            // The mount lives in a namespace of the save's own; the file
            // mounted there is the one that is written.
            CHECK(files::writeBytes(source, *before));
            CHECK(files::writeBytes(path, "[COMPORT]\r\nPORT=7\r\n"));
            command = {"unshare",
                       "--mount",
                       "--",
                       "sh",
                       "-c",
                       "mount --bind \"$1\" \"$2\" && exec \"$0\" \"$2\" 1",
                       SAVE_CHILD_PATH,
                       source.native(),
                       path.native()};
            break;
        case Place::GroupOtherOwner:
        case Place::GroupOwnFile:
            CHECK(own(path, row.place == Place::GroupOwnFile ? kUser : kOwner, kStaff, 0660));
            CHECK(own(folder, 0, kStaff, 0770));
            groups = "--groups=" + std::to_string(kStaff);
            break;
        case Place::WriteOnlyFolder:
            CHECK(own(path, kUser, kUser, 0644));
            CHECK(own(folder, 0, 0, 0733));
            break;
        case Place::NoCache:
            CHECK(own(path, kUser, kUser, 0644));
            CHECK(own(folder, 0, 0, 0755));
            CHECK(own(cache, 0, 0, 0755));
            break;
        }
        if (command.empty()) {
            command = {"setpriv",
                       "--reuid=" + std::to_string(kUser),
                       "--regid=" + std::to_string(kUser),
                       groups,
                       "--",
                       SAVE_CHILD_PATH,
                       path.native(),
                       "1"};
        }
        // The save sees the test's folder as /var/tmp, in a mount namespace
        // of its own.
        const fs::path varTmp = root / "var-tmp", runtime = root / "runtime", lure = root / "lure";
        const fs::path ownFolder = varTmp / ("velmora-downloader-" + std::to_string(kUser));
        fs::create_directories(varTmp);
        fs::create_directories(runtime);
        fs::create_directories(lure);
        CHECK(own(varTmp, 0, 0, row.varTmp == VarTmp::Locked ? 0755 : 01777));
        CHECK(own(runtime, kUser, kUser, 0700));
        CHECK(own(lure, kUser, kUser, 0700));
        if (row.varTmp == VarTmp::Link)
            CHECK_EQ(::symlink(lure.c_str(), ownFolder.c_str()), 0);
        if (row.varTmp == VarTmp::OthersFolder) {
            fs::create_directory(ownFolder);
            CHECK(own(ownFolder, kOwner, kOwner, 0777));
        }
        command.insert(command.begin(), {"unshare", "--mount", "--", "sh", "-c",
                                         "mount --bind \"$0\" /var/tmp && exec \"$@\"", varTmp.native()});

        const fs::path written = row.place == Place::BindMount ? source : path;
        struct stat old {};
        CHECK_EQ(::stat(written.c_str(), &old), 0);
        // Held open, so that a file system that hands out freed numbers again
        // cannot give the old file's number to a replacement.
        const int heldOld = ::open(written.c_str(), O_RDONLY | O_CLOEXEC);
        CHECK(heldOld >= 0);
        const std::optional<std::string> mountPoint = files::readBytes(path);

        std::map<std::string, std::string> environment{{"XDG_CACHE_HOME", cache.native()},
                                                       {"XDG_RUNTIME_DIR", row.runtime ? runtime.native() : ""}};
        if (row.varTmp == VarTmp::NoHome)
            environment = {{"XDG_CACHE_HOME", ""}, {"HOME", "/nonexistent"}, {"XDG_RUNTIME_DIR", ""}};
        child::Child save(command, environment);
        CHECK(save.started());
        CHECK(save.finish());

        if (row.saves) {
            CHECK_MESSAGE(save.exitCode() == 0, save.errors());
            const settings::LoadedSettings loaded = settings::Load(written);
            CHECK(savevariants::fieldsInSaveOrder(loaded.portIndex, loaded.config) ==
                  savevariants::fieldsInSaveOrder(savevariants::port(1), savevariants::config(1)));
        } else {
            CHECK_EQ(save.exitCode(), 1);
            CHECK_EQ(save.errors(), "Unable to write to " + files::utf8(path));
            CHECK_EQ(files::readBytes(written), before);
        }
        struct stat now {};
        CHECK_EQ(::stat(written.c_str(), &now), 0);
        CHECK_EQ(now.st_uid, old.st_uid);
        CHECK_EQ(now.st_gid, old.st_gid);
        CHECK_EQ(now.st_mode, old.st_mode);
        ::close(heldOld);
        CHECK_EQ(now.st_ino == old.st_ino, row.inPlace);
        if (row.place == Place::BindMount)
            CHECK_EQ(files::readBytes(path), mountPoint);
        CHECK_EQ(files::entries(folder), kOnlyConfig);
        CHECK_EQ(entriesIfThere(cache / "velmora-downloader"), std::vector<std::u16string>{});
        // The copy went where it could, and is gone once the save is done;
        // a folder past the one that took it is not even made.
        struct stat made {};
        const bool inVarTmp = ::lstat(ownFolder.c_str(), &made) == 0 && S_ISDIR(made.st_mode) && made.st_uid == kUser;
        CHECK_EQ(inVarTmp, row.copy == Copy::VarTmp);
        if (inVarTmp) {
            CHECK_EQ(made.st_mode & 07777, mode_t(0700));
            CHECK_EQ(files::entries(ownFolder), std::vector<std::u16string>{});
        }
        CHECK_EQ(entriesIfThere(runtime / "velmora-downloader"), std::vector<std::u16string>{});
        CHECK_EQ(fs::is_directory(runtime / "velmora-downloader"), row.copy == Copy::Runtime);
        CHECK_EQ(files::entries(lure), std::vector<std::u16string>{});
        CHECK_EQ(fs::is_symlink(ownFolder), row.varTmp == VarTmp::Link);
    });
}

}  // namespace

std::vector<check::Test> settingschecks::platformTests()
{
    return {
        {"kept text follows the file on disk", keptTextFollowsTheFileOnDisk},
        {"a change within the times' resolution is read", changeWithinTheTimesResolution},
        {"links and permissions kept", writeKeepsPermissionsAndLinks},
        {"other than regular files are not read", otherThanRegularFilesAreNotRead},
        {"leftover temporary files by name", leftoverTemporaryFilesByName},
        {"save where the file cannot be replaced", saveWhereTheFileCannotBeReplaced},
    };
}
