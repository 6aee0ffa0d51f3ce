// A save killed at any moment, or stopped by a full disk, must leave
// config.dat whole: every key holds its value from before the save or from
// after it, and the keys already saved are exactly the first ones the save
// writes. That holds whether the file is replaced or, where the folder
// refuses the replacement, written in place; what a killed save leaves
// behind (a temporary file, a rollback copy) is dealt with by the next load
// or save.

#include "savevariants.h"
#include "settingschecks.h"
#include "tests/support/child.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

using namespace settingschecks;
using files::TempFolder;

namespace {

std::vector<std::string> fieldsOf(int variant)
{
    return savevariants::fieldsInSaveOrder(savevariants::port(variant), savevariants::config(variant));
}

std::vector<std::string> fieldsIn(const fs::path &file)
{
    const settings::LoadedSettings loaded = settings::Load(file);
    return savevariants::fieldsInSaveOrder(loaded.portIndex, loaded.config);
}

// The save of the first variant, in its own folder.
std::string savedText(const fs::path &folder)
{
    const fs::path file = folder / "variant0.dat";
    settings::Save(file, savevariants::port(0), savevariants::config(0));
    const std::string text = files::readBytes(file).value_or("");
    fs::remove(file);
    return text;
}

// Every key line spelled "KEY = VALUE": a save writes "KEY=VALUE", two bytes
// shorter than that with the same value, so that each key it writes moves
// everything after it.
std::string spelledWithBlanks(const std::string &text)
{
    std::string spelled;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && equals > 0)
            line.replace(equals, 1, " = ");
        spelled += line;
        start = end;
    }
    return spelled;
}

// Lines of a log kept at the end of the file, with no key among them.
std::string logOf(std::size_t size)
{
    std::string log = "[LOG]\r\n";
    for (int line = 0; log.size() < size; ++line)
        log += "2013-07-08 12:00:00 frame " + std::to_string(line) + " acknowledged\r\n";
    return log;
}

// The save of the second variant into file, by a program of its own. The
// folder of a write in place refuses new files; root may create files
// anywhere, so a child of root's runs without that right.
std::vector<std::string> saveCommand(const fs::path &file, bool inPlace)
{
    std::vector<std::string> command{SAVE_CHILD_PATH, file.native(), "1"};
    if (inPlace && ::geteuid() == 0)
        command.insert(command.begin(), {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"});
    return command;
}

ino_t inodeOf(const fs::path &file)
{
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

void lockFolder(const fs::path &file, bool locked)
{
    ::chmod(file.parent_path().c_str(), locked ? 0555 : 0755);
}

// How many keys of the save the file holds, once it was found to hold for
// each key its old or its new value, the new ones first; -1 otherwise.
int savedKeys(const std::vector<std::string> &fields, const std::vector<std::string> &oldFields,
              const std::vector<std::string> &newFields, std::string &why)
{
    if (fields.size() != oldFields.size()) {
        why = std::to_string(fields.size()) + " keys instead of " + std::to_string(oldFields.size());
        return -1;
    }
    std::size_t saved = 0;
    while (saved < fields.size() && fields[saved] == newFields[saved])
        ++saved;
    for (std::size_t i = saved; i < fields.size(); ++i) {
        if (fields[i] != oldFields[i]) {
            why = "key " + std::to_string(i) + " of " + std::to_string(fields.size()) + " reads \"" + fields[i] + "\"";
            return -1;
        }
    }
    return static_cast<int>(saved);
}

void killedSaveLeavesWholeFile()
{
    struct Row {
        const char *name;
        bool inPlace;
        int kills;
    };
    // clang-format off
    const Row rows[] = {
        {"replacing the file", false, 200},
        // Each key moves a log of 1 MB that follows the settings.
        {"writing in place", true, 100},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        // A killed process leaves the same file on any file system; memory
        // keeps the flushes cheap, so that many kills fit in the test.
        TempFolder folder(files::memoryFolder());

        // The file before the save: a whole save of the first variant;
        // written in place, each key line spelled so that a save moves the rest.
        const std::string tail = row.inPlace ? logOf(1024 * 1024) : std::string();
        const std::string beforeText =
            row.inPlace ? spelledWithBlanks(savedText(folder.path())) + tail : savedText(folder.path());
        const std::vector<std::string> oldFields = fieldsOf(0);
        const std::vector<std::string> newFields = fieldsOf(1);

        // How long a whole save takes in the child, process start included,
        // so that the kills spread over all of it.
        std::vector<std::int64_t> wholeRuns;
        for (int run = 0; run < 3; ++run) {
            const fs::path file = folder / ("whole" + std::to_string(run)) / "config.dat";
            fs::create_directories(file.parent_path());
            CHECK(files::writeBytes(file, beforeText));
            const ino_t inode = inodeOf(file);
            lockFolder(file, row.inPlace);
            const auto start = std::chrono::steady_clock::now();
            child::Child save(saveCommand(file, row.inPlace));
            CHECK(save.started());
            CHECK(save.finish(std::chrono::seconds(60)));
            CHECK_MESSAGE(save.exitCode() == 0, save.errors());
            wholeRuns.push_back(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                    .count());
            CHECK(fieldsIn(file) == newFields);
            CHECK_EQ(inodeOf(file) == inode, row.inPlace);
        }
        std::sort(wholeRuns.begin(), wholeRuns.end());
        const std::int64_t saveMicroseconds = wholeRuns[1];

        const std::uint32_t seed = std::random_device{}();
        std::mt19937 random(seed);
        int untouched = 0, halfway = 0, finished = 0, leftBehind = 0;
        for (int kill = 0; kill < row.kills; ++kill) {
            const fs::path file = folder / ("kill" + std::to_string(kill)) / "config.dat";
            fs::create_directories(file.parent_path());
            CHECK(files::writeBytes(file, beforeText));
            lockFolder(file, row.inPlace);

            child::Child save(saveCommand(file, row.inPlace));
            CHECK(save.started());
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<std::int64_t>(0, saveMicroseconds - 1)(random)));
            save.kill();
            CHECK(save.finish());
            const std::string where = "seed " + std::to_string(seed) + ", kill " + std::to_string(kill) + ": ";

            // A write in place cut short is made whole by the next load.
            const std::vector<std::string> fields = fieldsIn(file);
            const std::string text = files::readBytes(file).value_or("");
            CHECK_MESSAGE(text.ends_with("\r\n"), where + "file cut short");
            std::string why;
            const int saved = savedKeys(fields, oldFields, newFields, why);
            CHECK_MESSAGE(saved >= 0, where + why);
            if (row.inPlace) {
                // Nothing lost or doubled anywhere in it: the log after the
                // keys is whole, and the file as long as its keys make it.
                CHECK_MESSAGE(text.ends_with(tail), where + "the log after the settings is damaged");
                std::size_t length = beforeText.size();
                for (int i = 0; i < saved; ++i)
                    length += newFields[i].size() - oldFields[i].size() - 2;
                CHECK_EQ(text.size(), length);
                CHECK_EQ(entriesIfThere(rollbackCopies()), std::vector<std::u16string>{});
            }
            if (saved == 0)
                ++untouched;
            else if (saved == static_cast<int>(fields.size()))
                ++finished;
            else
                ++halfway;

            // The next save removes whatever temporary file the killed one left.
            if (!row.inPlace) {
                if (files::entries(file.parent_path()).size() > 1)
                    ++leftBehind;
                settings::Save(file, savevariants::port(1), savevariants::config(1));
                CHECK_EQ(files::entries(file.parent_path()), kOnlyConfig);
            }
            lockFolder(file, false);
        }
        check::note(std::string(row.name) + ": save " + std::to_string(saveMicroseconds) + " us; of " +
                    std::to_string(row.kills) + " kills " + std::to_string(untouched) + " before the first key, " +
                    std::to_string(halfway) + " halfway, " + std::to_string(finished) + " after the last, " +
                    std::to_string(leftBehind) + " left a temporary file (seed " + std::to_string(seed) + ")");
        // Kills that all landed before or after the save would prove nothing.
        CHECK_MESSAGE(halfway >= row.kills / 10, "too few kills landed during the save");
    });
}

// Unmounts, when it goes, the file system mounted on a folder.
struct Mounted {
    fs::path where;
    ~Mounted() { ::umount2(where.c_str(), MNT_DETACH); }
};

// The disk is full to its last page, and the save has a key to add in the
// middle of the file: it stops with the message, and the file holds the keys
// before that one saved and every other as it was, the lines after it whole.
void fullDiskLeavesWholeFile()
{
    struct Row {
        const char *name;
        bool folderLocked;
    };
    // clang-format off
    const Row rows[] = {
        {"in a folder the user may not write", true},
        {"in a folder the user may write", false},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        // A small file system of the test's own, seen by it and its children.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            check::skip("a small file system takes a mount namespace of the test's own, which needs root");
        TempFolder disk;
        CHECK_EQ(::mount("tmpfs", disk.path().c_str(), "tmpfs", 0, "size=256k,mode=0755"), 0);
        const Mounted mounted{disk.path()};

        // The settings without NO3, the port map and a log after them, in
        // whole pages, so that the line the save adds needs a page more.
        const fs::path folder = disk / "app";
        fs::create_directories(folder);
        std::string settingsPart = savedText(folder);
        replaceOnce(settingsPart, "NO3=SAT3A\r\n", "");
        std::string tail = "[PORTMAP]\r\nCOM1=/dev/ttyUSB0\r\n" + logOf(8 * 1024);
        tail += std::string(4096 - (settingsPart.size() + tail.size() + 2) % 4096, ';') + "\r\n";
        const std::string beforeText = settingsPart + tail;
        CHECK_EQ(beforeText.size() % 4096, std::size_t(0));
        const fs::path file = folder / "config.dat";
        CHECK(files::writeBytes(file, beforeText));
        const std::vector<std::string> oldFields = fieldsIn(file);
        const std::vector<std::string> newFields = fieldsOf(1);

        // Every page left taken.
        {
            const int filler = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            CHECK(filler >= 0);
            const std::string page(4096, 'x');
            while (::write(filler, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
            }
            ::close(filler);
        }

        lockFolder(file, row.folderLocked);
        child::Child save(saveCommand(file, row.folderLocked));
        CHECK(save.started());
        CHECK(save.finish(std::chrono::seconds(60)));
        lockFolder(file, false);
        CHECK_EQ(save.exitCode(), 1);
        CHECK_EQ(save.errors(), "Unable to write to " + files::utf8(file));

        const std::vector<std::string> fields = fieldsIn(file);
        const std::string text = files::readBytes(file).value_or("");
        std::string why;
        const int saved = savedKeys(fields, oldFields, newFields, why);
        CHECK_MESSAGE(saved >= 0, why);
        CHECK_MESSAGE(text.ends_with(tail), "the lines after the settings are damaged");
        CHECK_EQ(text.size(), beforeText.size());
        CHECK_EQ(files::entries(folder), kOnlyConfig);
        CHECK_EQ(entriesIfThere(rollbackCopies()), std::vector<std::u16string>{});
    });
}

}  // namespace

int main(int argc, char **argv)
{
    // Where the rollback copies of writes in place go, for the children and
    // for the loads here alike; in memory, like the files.
    files::setCacheFolder(cacheFolder().path());
    // clang-format off
    const check::Test tests[] = {
        {"a killed save leaves the file whole", killedSaveLeavesWholeFile},
        {"a full disk leaves the file whole", fullDiskLeavesWholeFile},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
