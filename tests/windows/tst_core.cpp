// The core's main paths, and above all what differs between Windows and
// Linux: how config.dat is read, written and replaced, its paths and its
// failure message and the default port devices. Builds with the standard library alone, so that the
// Windows cross-build runs it under Wine.

#include "tests/support/check.h"
#include "files.h"
#include "tests/settings/defaultfile.h"

#include "engine/model.h"
#include "settings/configfile.h"
#include "settings/error.h"
#include "settings/integer.h"
#include "settings/location.h"
#include "settings/profilefile.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace engine;
using namespace settings;
using files::TempFolder;

const std::vector<std::u16string> kOnlyConfig{u"config.dat"};

// The bytes of a literal, NUL bytes inside it included.
template <std::size_t N>
std::string raw(const char (&text)[N])
{
    return std::string(text, N - 1);
}

std::string repeated(std::string_view text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

void replaceOnce(std::string &text, std::string_view from, std::string_view to)
{
    const std::size_t at = text.find(from);
    CHECK(at != std::string::npos);
    text.replace(at, from.size(), to);
}

void saveDefaults(const fs::path &file)
{
    Save(file, 0, Configuration());
}

std::optional<std::string> writeError(const std::function<void()> &action)
{
    return check::messageOf<Error>(action);
}

// The cache folder of this run, where writes in place keep their rollback
// copies while they run.
const TempFolder &cacheFolder()
{
    static const TempFolder folder(files::memoryFolder());
    return folder;
}

fs::path rollbackCopies()
{
    return cacheFolder() / "velmora-downloader";
}

std::vector<std::u16string> entriesIfThere(const fs::path &folder)
{
    std::error_code error;
    return fs::is_directory(folder, error) ? files::entries(folder) : std::vector<std::u16string>{};
}

// --- The integer rule ---------------------------------------------------------

void integerRule()
{
    struct Row {
        const char *name;
        std::string text;
        std::optional<std::int32_t> value;
    };
    const Row rows[] = {
        {"decimal", "11919", 11919},
        {"leading spaces and sign", "  -7", -7},
        {"smallest", "-2147483648", INT32_MIN},
        {"0x", "0x2E8F", 11919},
        {"dollar", "$2E8F", 11919},
        {"hex is a bit pattern", "$FFFFFFFF", -1},
        {"sign negates the pattern", "-$FFFFFFFF", 1},
        {"empty", "", std::nullopt},
        {"tab is not a space", "\t42", std::nullopt},
        {"trailing space", "12 ", std::nullopt},
        {"decimal overflow", "2147483648", std::nullopt},
        {"hex overflow", "$100000000", std::nullopt},
        {"carriage return after digits", "12\r", std::nullopt},
        {"nul after digits", raw("12\0"), std::nullopt},
    };
    check::forEachRow(rows, [](const Row &row) { CHECK_EQ(parseInteger(row.text), row.value); });
}

// --- The INI rules, on the bytes of real files ----------------------------------

void profileRead()
{
    struct Row {
        const char *name;
        std::string text;
        const char *section;
        const char *key;
        std::optional<std::string> value;
    };
    const Row rows[] = {
        {"CR LF", "[A]\r\nK=1\r\nL=2\r\n", "A", "L", "2"},
        {"LF", "[A]\nK=1\nL=2\n", "A", "L", "2"},
        {"CR", "[A]\rK=1\rL=2\r", "A", "L", "2"},
        {"last line without break", "[A]\r\nK=1", "A", "K", "1"},
        {"names without case", "[ComPort]\r\nport=3\r\n", "COMPORT", "PORT", "3"},
        {"blanks dropped", " \t[ A ] \r\n \t K \t= \t v w \t\r\n", "A", "K", "v w"},
        {"one pair of quotes dropped", "[A]\r\nK= \" v \" \r\n", "A", "K", " v "},
        {"empty value", "[A]\r\nK=\r\n", "A", "K", ""},
        {"comment is no key", "[A]\r\n;K=1\r\n", "A", "K", std::nullopt},
        {"second copy of a section unread", "[A]\r\nK=1\r\n[B]\r\n[a]\r\nM=3\r\n", "A", "M", std::nullopt},
        {"byte-order mark", "\xEF\xBB\xBF[A]\r\nK=1\r\n", "A", "K", "1"},
        {"bytes kept as they are", raw("[A]\r\nK=\xE7\0\xFF\r\n"), "A", "K", raw("\xE7\0\xFF")},
        // Ctrl-Z ended a file read in the C library's text mode on Windows.
        {"Ctrl-Z is a byte like any other", "[A]\r\nK=a\x1A" "b\r\nL=2\r\n", "A", "L", "2"},
        {"2047 characters seen", "[A]\r\nK=" + std::string(2047, 'a') + "b\r\n", "A", "K", std::string(2047, 'a')},
        // Saved as "Unicode" by Notepad: read in the program's code page.
        {"UTF-16", files::utf16File(u"[A]\r\nK=T\u00DCRK\u015EAT \u20AC\r\n"), "A", "K", "T\xDCRK\xDE" "AT \x80"},
        {"UTF-16 outside the code page", files::utf16File(u"[a]\nk=\u8A2D\u5B9A\n"), "A", "K", "??"},
    };
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        CHECK(files::writeBytes(folder / "config.dat", row.text));
        CHECK_EQ(ProfileFile(folder / "config.dat").readString(row.section, row.key), row.value);
    });
}

void profileWrite()
{
    struct Row {
        const char *name;
        std::optional<std::string> before;
        std::string value;
        std::string after;
    };
    // Every row sets key K of section A.
    const Row rows[] = {
        {"first write creates the file", std::nullopt, "v", "[A]\r\nK=v\r\n"},
        {"rewritten where it stands", "[A]\r\nX=1\r\n  k = old  \r\n\r\n[B]\r\nK=2\r\n", "new",
         "[A]\r\nX=1\r\nk=new\r\n\r\n[B]\r\nK=2\r\n"},
        {"LF file keeps its LF lines", "; top\n[a]\nX=1\n  k = old  \n\n[B]\nK=2\n", "new",
         "; top\n[a]\nX=1\nk=new\n\n[B]\nK=2\n"},
        {"last line rewritten without break", "[A]\r\nK=1", "2", "[A]\r\nK=2"},
        {"new key after the section's last key", "[A]\r\nX=1\r\n; note\r\n\r\n[B]\r\nY=2\r\n", "v",
         "[A]\r\nX=1\r\nK=v\r\n; note\r\n\r\n[B]\r\nY=2\r\n"},
        {"new key after a last line without break", "[A]\r\nX=1", "v", "[A]\r\nX=1\r\nK=v\r\n"},
        {"new section at the end", "[B]\r\nY=1\r\n", "v", "[B]\r\nY=1\r\n[A]\r\nK=v\r\n"},
        {"new section after a final CR", "[B]\rY=1\r", "v", "[B]\rY=1\r[A]\r\nK=v\r\n"},
        {"same value keeps the line", "[A]\r\n  K = \"v\"  \r\n", "v", "[A]\r\n  K = \"v\"  \r\n"},
        {"value cut at a line break", "[A]\r\nK=1\r\n", "a\r\n[B]\r\nY=1", "[A]\r\nK=a\r\n"},
        {"odd bytes kept", raw("\xEF\xBB\xBF[A]\r\nX=\0\xFF\x1A\r\nK=1\r\n"), "\xE7",
         raw("\xEF\xBB\xBF[A]\r\nX=\0\xFF\x1A\r\nK=\xE7\r\n")},
        // A file in UTF-16 stays in UTF-16, and its other lines keep what the
        // code page cannot hold.
        {"UTF-16 rewritten where it stands", files::utf16File(u"; \u8A2D\u5B9A\r\n[A]\r\nK=1\r\n"), "\xDE\x80",
         files::utf16File(u"; \u8A2D\u5B9A\r\n[A]\r\nK=\u015E\u20AC\r\n")},
        {"UTF-16 new section", files::utf16File(u"[B]\r\nY=\u8A2D"), "v",
         files::utf16File(u"[B]\r\nY=\u8A2D\r\n[A]\r\nK=v\r\n")},
    };
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        if (row.before)
            CHECK(files::writeBytes(path, *row.before));
        ProfileFile file(path);
        file.writeString("A", "K", row.value);
        CHECK_EQ(files::readBytes(path), std::optional(row.after));
        CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
    });
}

// --- Replacing the file -------------------------------------------------------

// A shorter text replaces the file whole: nothing of the longer old one is
// left at its end, and every key lands.
void writeReplacesWholeFile()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    CHECK(files::writeBytes(path, "[A]\r\nK=" + std::string(100, 'x') + "\r\nL=2\r\n"));

    ProfileFile file(path);
    file.writeString("A", "K", "1");
    CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=1\r\nL=2\r\n"));
    file.writeString("A", "M", "3");
    CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=1\r\nL=2\r\nM=3\r\n"));
    CHECK_EQ(file.readString("A", "M"), std::optional<std::string>("3"));
    CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
}

// The temporary file of a save that is still running is neither reused nor
// removed: this process stands for that save.
void leftoverTemporaryFileStaysAlone()
{
    TempFolder folder;
#ifdef _WIN32
    const std::string leftover = "config.dat.tmp" + std::to_string(_getpid()) + "-0";
#else
    const std::string leftover = ".config.dat.tmp" + std::to_string(::getpid()) + "-0";
#endif
    CHECK(files::writeBytes(folder / leftover, "stale"));

    ProfileFile(folder / "config.dat").writeString("A", "K", "1");

    CHECK_EQ(files::readBytes(folder / "config.dat"), std::optional<std::string>("[A]\r\nK=1\r\n"));
    CHECK_EQ(files::readBytes(folder / leftover), std::optional<std::string>("stale"));
    std::vector<std::u16string> expected{u"config.dat", fs::path(leftover).u16string()};
    std::sort(expected.begin(), expected.end());
    CHECK_EQ(files::entries(folder.path()), expected);
}

std::string leftoverName(std::uint64_t process, int number)
{
#ifdef _WIN32
    return "config.dat.tmp" + std::to_string(process) + "-" + std::to_string(number);
#else
    return ".config.dat.tmp" + std::to_string(process) + "-" + std::to_string(number);
#endif
}

// A file of this process's own, held the way a save holds its temporary file
// while writing it: open without sharing on Windows, locked elsewhere.
class HeldFile {
public:
    explicit HeldFile(const fs::path &file)
    {
#ifdef _WIN32
        handle_ = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        held_ = handle_ != INVALID_HANDLE_VALUE;
#else
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
#endif
    }
    ~HeldFile()
    {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
#else
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    bool held() const { return held_; }

private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool held_ = false;
};

// A save removes what saves killed before it left, found by their process,
// which has ended, and by a failed exclusive open on Windows or a lock
// elsewhere; never the file of a save that is still writing it.
void leftoversOfEndedSavesRemoved()
{
    const std::optional<files::Run> ended = files::runProgram(executablePath(), "--exit");
    CHECK(ended);
    CHECK_EQ(ended->exitCode, 0);

    struct Row {
        const char *name;
        bool held;
        bool removed;
    };
    const Row rows[] = {
        {"of a process that has ended", false, true},
        {"of a process that has ended, held by a save that writes it", true, false},
    };
    check::forEachRow(rows, [&](const Row &row) {
        TempFolder folder;
        const std::string leftover = leftoverName(ended->process, 4);
        CHECK(files::writeBytes(folder / "config.dat", "[A]\r\nK=1\r\n"));
        CHECK(files::writeBytes(folder / leftover, "[A]\r\nK=0\r\n"));
        {
            std::optional<HeldFile> held;
            if (row.held) {
                held.emplace(folder / leftover);
                CHECK(held->held());
            }
            ProfileFile(folder / "config.dat").writeString("A", "K", "2");
        }
        CHECK_EQ(files::readBytes(folder / "config.dat"), std::optional<std::string>("[A]\r\nK=2\r\n"));
        std::vector<std::u16string> expected{u"config.dat"};
        if (!row.removed)
            expected.push_back(fs::path(leftover).u16string());
        std::sort(expected.begin(), expected.end());
        CHECK_EQ(files::entries(folder.path()), expected);
    });
}

// A config.dat that its user may write, in a folder where they may not create
// files, is written in place, its rollback copy gone once it is done; a
// read-only one still fails, and none is made where there was none. Without
// a cache folder for the rollback copy nothing is written.
void writeInPlaceWhereTheFolderRefuses()
{
    struct Row {
        const char *name;
        bool exists;
        bool readOnly;
        bool cache;
    };
    const Row rows[] = {
        {"writable file", true, false, true},
        {"read-only file", true, true, true},
        {"no file", false, false, true},
        {"writable file, no cache folder for the rollback copy", true, false, false},
    };
    bool exercised = true;
    check::forEachRow(rows, [&](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        const std::string before = "; mine\r\n[COMPORT]\r\nPORT=3\r\n";
        if (row.exists)
            CHECK(files::writeBytes(path, before));
        if (row.readOnly)
            CHECK(files::setReadOnly(path, true));
        const auto identity = files::fileIdentity(path);

        files::lockFolder(folder.path(), true);
        struct Unlock {
            const fs::path &folder;
            ~Unlock() { files::lockFolder(folder, false); }
        } unlock{folder.path()};
        if (files::canCreateIn(folder.path())) {
            exercised = false;
            return;
        }

        files::setCacheFolder(row.cache ? cacheFolder().path() : folder / "no cache");
        const std::optional<std::string> message = writeError([&] { saveDefaults(path); });
        files::setCacheFolder(cacheFolder().path());
        if (row.exists && !row.readOnly && row.cache) {
            CHECK_EQ(message, std::optional<std::string>());
            CHECK_EQ(files::readBytes(path), std::optional("; mine\r\n" + defaultFileText()));
            CHECK(files::fileIdentity(path) == identity);
            CHECK_EQ(entriesIfThere(rollbackCopies()), std::vector<std::u16string>{});
        } else {
            CHECK_EQ(message, std::optional("Unable to write to " + files::utf8(path)));
            CHECK_EQ(files::readBytes(path), row.exists ? std::optional(before) : std::nullopt);
        }
        CHECK_EQ(files::entries(folder.path()), row.exists ? kOnlyConfig : std::vector<std::u16string>{});
    });
    if (!exercised)
        check::note("a locked folder still lets this user create files (root, or Wine as root with its "
                    "permission checks on); the in-place write was not tried");
}

std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::size_t end = 0; !text.empty(); text.remove_prefix(end)) {
        end = text.find('\n');
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.emplace_back(text.substr(0, end));
    }
    return lines;
}

// A save written in place and killed at random moments: the next load
// undoes what the killed write had begun, so that the file holds the keys
// of the save that were done and every other as it was, and the lines after
// them whole. Every key of the file has another value than the save's, and
// is spelled "KEY = VALUE", so that each key the save writes moves the rest.
void killedWriteInPlaceIsUndone()
{
    std::string settingsPart;
    for (std::string line : linesOf(defaultFileText())) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            line.replace(equals, 1, " = ");
            line.insert(line.size() - 2, "9");
        }
        settingsPart += line;
    }
    const std::string tail = "[LOG]\r\n" + repeated("2013-07-08 12:00:00 frame acknowledged\r\n", 100000);
    const std::vector<std::string> oldLines = linesOf(settingsPart), newLines = linesOf(defaultFileText());

    // In memory, where the flushes cost nothing and the kills land in the
    // writes themselves.
    TempFolder folder(files::memoryFolder());
    const fs::path path = folder / "config.dat";
    CHECK(files::writeBytes(path, settingsPart + tail));
    files::lockFolder(folder.path(), true);
    struct Unlock {
        const fs::path &folder;
        ~Unlock() { files::lockFolder(folder, false); }
    } unlock{folder.path()};
    if (files::canCreateIn(folder.path())) {
        check::note("a locked folder still lets this user create files; the write in place was not tried");
        return;
    }

    // How long a start takes, and a whole save after it.
    const auto timed = [](const std::function<void()> &action) {
        const auto start = std::chrono::steady_clock::now();
        action();
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    const int startUp = timed([] { files::runProgram(executablePath(), "--exit"); });
    const int whole =
        timed([&] { CHECK(!files::killAfter(executablePath(), {"--save-defaults", files::utf8(path)}, 120000)); });
    CHECK_EQ(files::readBytes(path), std::optional(defaultFileText() + tail));

    std::mt19937 random(std::random_device{}());
    int halfway = 0;
    for (int kill = 0; kill < 12; ++kill) {
        CHECK(files::writeBytes(path, settingsPart + tail));
        const int delay = startUp + static_cast<int>(random() % static_cast<unsigned>(std::max(1, whole - startUp)));
        files::killAfter(executablePath(), {"--save-defaults", files::utf8(path)}, delay);

        ProfileFile loaded(path);
        const std::optional<std::string> text = files::readBytes(path);
        CHECK(text && text->size() >= tail.size() && text->ends_with(tail));
        const std::vector<std::string> lines = linesOf(text->substr(0, text->size() - tail.size()));
        CHECK_EQ(lines.size(), oldLines.size());
        std::size_t saved = 0;
        while (saved < lines.size() && lines[saved] == newLines[saved])
            ++saved;
        for (std::size_t line = saved; line < lines.size(); ++line)
            CHECK_EQ(lines[line], oldLines[line]);
        CHECK_EQ(entriesIfThere(rollbackCopies()), std::vector<std::u16string>{});
        if (saved > 1 && saved < lines.size())
            ++halfway;
    }
    check::note(std::to_string(halfway) + " of 12 kills landed halfway through the save of " + std::to_string(whole) +
                " ms");
}

// The program finds its folder from its own path as the system holds it,
// whatever the folder's name: a copy of this program saves beside itself.
void settingsBesideTheExecutable()
{
#ifdef _WIN32
    const fs::path name(u"Yaz\u0131l\u0131m \u00D6l\u00E7er \u8A2D\u5B9A");
#else
    // From a Windows zip in the Turkish code page: not UTF-8.
    const fs::path name(std::string("Yaz\xFDl\xFDm \xD6l\xE7" "er"));
#endif
    TempFolder folder;
    const fs::path where = folder / name;
    fs::create_directories(where);
    const fs::path copy = where / executablePath().filename();
    fs::copy_file(executablePath(), copy);

    const std::optional<files::Run> run = files::runProgram(copy, "--save-beside-me");
    CHECK(run);
    CHECK_EQ(run->exitCode, 0);
    CHECK_EQ(files::readBytes(where / "config.dat"), std::optional(defaultFileText()));
    std::vector<std::u16string> expected{u"config.dat", copy.filename().u16string()};
    std::sort(expected.begin(), expected.end());
    CHECK_EQ(files::entries(where), expected);
}

// Another program reading config.dat while it is saved. On Linux the reader
// keeps the old file and the new one takes its name. On Windows a file that
// is open without delete sharing (the C library's and Qt's way) cannot be
// replaced: the save stops with the message and the file stays whole.
void replaceWhileOpenForReading()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    const std::string before = "[A]\r\nK=1\r\n";
    CHECK(files::writeBytes(path, before));
    const std::string expectedMessage = "Unable to write to " + files::utf8(path);

    std::ifstream reader(path, std::ios::binary);
    CHECK(reader.is_open());
    const std::optional<std::string> message = writeError([&] { ProfileFile(path).writeString("A", "K", "2"); });
    const std::string seen{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
    reader.close();

    CHECK_EQ(seen, before);
    CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
#ifdef _WIN32
    CHECK_EQ(message, std::optional(expectedMessage));
    CHECK_EQ(files::readBytes(path), std::optional(before));
    // Once the reader has let go, the same save goes through.
    ProfileFile(path).writeString("A", "K", "2");
#else
    CHECK_EQ(message, std::optional<std::string>());
#endif
    CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=2\r\n"));
}

#ifdef _WIN32
// The classic Windows rename, and Wine's, refuse to replace a file that any
// handle has open; a rename with POSIX semantics on a newer NTFS may allow it
// when that handle shares delete. Either the save fails whole, or it succeeds
// and the reader still sees the old text.
void replaceWhileOpenWithDeleteSharing()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    const std::string before = "[A]\r\nK=1\r\n";
    CHECK(files::writeBytes(path, before));

    const HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(reader != INVALID_HANDLE_VALUE);
    const std::optional<std::string> message = writeError([&] { ProfileFile(path).writeString("A", "K", "2"); });
    char buffer[64];
    DWORD count = 0;
    const bool read = ReadFile(reader, buffer, sizeof buffer, &count, nullptr);
    CloseHandle(reader);

    CHECK(read);
    CHECK_EQ(std::string(buffer, count), before);
    CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
    if (message) {
        CHECK_EQ(*message, "Unable to write to " + files::utf8(path));
        CHECK_EQ(files::readBytes(path), std::optional(before));
        check::note("a file open with delete sharing is not replaced; the save reports it");
    } else {
        CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=2\r\n"));
        check::note("a file open with delete sharing is replaced; the reader keeps the old text");
    }
}

// A hidden config.dat stays hidden, as it would after a direct write.
void attributesKept()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    CHECK(files::writeBytes(path, "[A]\r\nK=1\r\n"));
    CHECK(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

    ProfileFile(path).writeString("A", "K", "2");

    CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=2\r\n"));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    CHECK(attributes != INVALID_FILE_ATTRIBUTES);
    CHECK_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), DWORD(FILE_ATTRIBUTE_HIDDEN));
    CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
}
#endif

// --- Paths and the failure message --------------------------------------------

// Restores the current folder when a row that changed it ends.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path &folder) : saved_(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder()
    {
        std::error_code error;
        fs::current_path(saved_, error);
    }

private:
    fs::path saved_;
};

std::string withForwardSlashes(const fs::path &path)
{
    std::string text = files::utf8(path);
    for (char &c : text) {
        if (c == '\\')
            c = '/';
    }
    return text;
}

#ifdef _WIN32
// Another program held config.dat open without read sharing at start-up, so
// the window shows the defaults: the close leaves the file alone once it is
// free, and says why.
void fileHeldAtStartUpIsNotWritten()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    const std::string before = "; mine\r\n[SATLIST]\r\nNO1=ASTRA\r\n";
    CHECK(files::writeBytes(path, before));

    const HANDLE holder =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(holder != INVALID_HANDLE_VALUE);
    ProfileFile file(path);
    const LoadedSettings loaded = Load(file);
    CloseHandle(holder);
    CHECK(loaded.config == Configuration());

    const std::optional<std::string> message =
        writeError([&] { Save(file, loaded.portIndex, loaded.config); });
    CHECK_EQ(message, std::optional("Unable to write to " + files::utf8(path) + ": it could not be read at start-up"));
    CHECK_EQ(files::readBytes(path), std::optional(before));
    CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
}

// FAT keeps file times in whole seconds, every other one: a change of the
// same size made within them leaves the time the file had, and is read all
// the same. The times are set here as FAT would leave them.
void changeWithinWholeSecondsIsRead()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    CHECK(files::writeBytes(path, "[A]\r\nK=1\r\nX=1\r\n"));
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER steps{};
    steps.LowPart = now.dwLowDateTime;
    steps.HighPart = now.dwHighDateTime;
    steps.QuadPart -= steps.QuadPart % 20000000;
    const FILETIME whole{steps.LowPart, steps.HighPart};
    const auto setTime = [&] {
        const HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool set = handle != INVALID_HANDLE_VALUE && SetFileTime(handle, nullptr, nullptr, &whole);
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        return set;
    };
    CHECK(setTime());

    ProfileFile file(path);
    CHECK(files::writeBytes(path, "[A]\r\nK=1\r\nX=9\r\n"));
    CHECK(setTime());
    file.writeString("A", "L", "3");
    CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=1\r\nX=9\r\nL=3\r\n"));
}
#endif

// A key that cannot be written stops the save with the full path in the
// message, in the system's own spelling, and leaves the folder as it was.
void unwritableFile()
{
    enum class Setup { ReadOnly, MissingFolder, FolderIsAFile };
    enum class Given { Native, ForwardSlashes, Relative };
    struct Row {
        const char *name;
        Setup setup;
        Given given;
        const char8_t *subfolder;  // where config.dat is, under the temporary folder
    };
    const Row rows[] = {
        {"read-only file", Setup::ReadOnly, Given::Native, u8""},
        {"read-only file given with forward slashes", Setup::ReadOnly, Given::ForwardSlashes, u8""},
        {"read-only file given relative to the current folder", Setup::ReadOnly, Given::Relative, u8""},
        {"read-only file in a folder with spaces and accents", Setup::ReadOnly, Given::Native,
         u8"Program Files (x86)/Velmora Downloader/Einstellungen für Ölfeld"},
        {"read-only file in a folder named in Greek and Chinese", Setup::ReadOnly, Given::ForwardSlashes,
         u8"Ρυθμίσεις/設定"},
        {"missing folder", Setup::MissingFolder, Given::Native, u8"gone"},
        {"missing folder given with forward slashes", Setup::MissingFolder, Given::ForwardSlashes, u8"gone"},
        {"folder is a file", Setup::FolderIsAFile, Given::Native, u8"plain"},
    };
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path where = (folder.path() / fs::path(row.subfolder)).make_preferred();
        const fs::path path = where / "config.dat";
        const std::string before = "; mine\r\n[COMPORT]\r\nPORT=3\r\n";
        switch (row.setup) {
        case Setup::ReadOnly:
            fs::create_directories(where);
            CHECK(files::writeBytes(path, before));
            CHECK(files::setReadOnly(path, true));
            break;
        case Setup::MissingFolder:
            break;
        case Setup::FolderIsAFile:
            CHECK(files::writeBytes(where, before));
            break;
        }
        const std::vector<std::u16string> entries = files::entries(folder.path());

        std::optional<CurrentFolder> current;
        fs::path given = path;
        if (row.given == Given::ForwardSlashes) {
            given = fs::path(std::u8string(reinterpret_cast<const char8_t *>(withForwardSlashes(path).c_str())));
        } else if (row.given == Given::Relative) {
            current.emplace(where);
            given = "config.dat";
        }

        // The message is UTF-8 and names the file with the system's separators.
        std::string expected = "Unable to write to " + files::utf8(folder.path()) + files::kSeparator;
        if (*row.subfolder) {
            std::string sub(reinterpret_cast<const char *>(row.subfolder));
            for (char &c : sub) {
                if (c == '/')
                    c = files::kSeparator;
            }
            expected += sub + files::kSeparator;
        }
        expected += "config.dat";

        CHECK_EQ(writeError([&] { saveDefaults(given); }), std::optional(expected));
        CHECK_EQ(files::entries(folder.path()), entries);
        if (row.setup == Setup::ReadOnly) {
            CHECK_EQ(files::readBytes(path), std::optional(before));
            CHECK_EQ(files::entries(where), kOnlyConfig);
        }
        if (row.setup == Setup::FolderIsAFile)
            CHECK_EQ(files::readBytes(where), std::optional(before));
    });
}

// A whole save and load in folders whose names need UTF-16 on Windows; the
// path is made from UTF-16 text, as the window makes it.
void pathsWithSpacesAndNonAsciiNames()
{
    struct Row {
        const char *name;
        const char16_t *subfolder;
        const char16_t *lastName;
    };
    const Row rows[] = {
        {"spaces", u"Velmora Downloader\\my settings", u"my settings"},
        {"Latin accents", u"Kalibrierung\\\u00D6lfeld S\u00FCd", u"\u00D6lfeld S\u00FCd"},
        {"Greek and Chinese", u"\u03A1\u03C5\u03B8\u03BC\u03AF\u03C3\u03B5\u03B9\u03C2\\\u8A2D\u5B9A",
         u"\u8A2D\u5B9A"},
        {"outside the Basic Multilingual Plane", u"\U0001F4E1 dish", u"\U0001F4E1 dish"},
    };
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        std::u16string sub(row.subfolder);
#ifndef _WIN32
        for (char16_t &c : sub) {
            if (c == u'\\')
                c = u'/';
        }
#endif
        const fs::path where = folder.path() / fs::path(sub);
        fs::create_directories(where);
        const fs::path path = where / fs::path(u"config.dat");

        Configuration config;
        config.satNames[1] = "HOT BIRD";
        config.tpTable[8][4] = Transponder{12345, "H", 27500};
        Save(path, 7, config);

        Configuration expectedConfig = config;
        expectedConfig.lnbs[1].Name = "UNIVERSAL";  // LNB 1 is always saved as the fixed one
        const LoadedSettings loaded = Load(path);
        CHECK_EQ(loaded.portIndex, 7);
        CHECK(loaded.config == expectedConfig);
        CHECK_EQ(files::entries(where), kOnlyConfig);
        CHECK_EQ(files::entries(where.parent_path()), std::vector<std::u16string>{row.lastName});
        std::string expected = defaultFileText();
        replaceOnce(expected, "PORT=0", "PORT=7");
        replaceOnce(expected, "NO1=TURKSAT", "NO1=HOT BIRD");
        replaceOnce(expected, "POL4=V\r\nBAUD4=24444\r\n[LNBLIST1]", "POL4=H\r\nBAUD4=27500\r\n[LNBLIST1]");
        replaceOnce(expected, "FREQ4=11919\r\nPOL4=H", "FREQ4=12345\r\nPOL4=H");
        CHECK_EQ(files::readBytes(path), std::optional(expected));
    });
}

// --- config.dat as a whole ----------------------------------------------------

void saveDefaultsGivesTheExampleFile()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    saveDefaults(path);
    CHECK_EQ(files::readBytes(path), std::optional(defaultFileText()));
    CHECK_EQ(files::entries(folder.path()), kOnlyConfig);

    Configuration expected;
    expected.lnbs[1].Name = "UNIVERSAL";  // LNB 1 is always saved as the fixed one
    const LoadedSettings loaded = Load(path);
    CHECK_EQ(loaded.portIndex, 0);
    CHECK(loaded.config == expected);

    // A second save of the same values leaves every byte where it was.
    saveDefaults(path);
    CHECK_EQ(files::readBytes(path), std::optional(defaultFileText()));
}

void load()
{
    struct Row {
        const char *name;
        std::optional<std::string> text;
        int port;
        std::function<void(Configuration &)> change;
    };
    const Row rows[] = {
        {"no file", std::nullopt, 0, [](Configuration &) {}},
        {"22 kHz auto", "[LNBLIST2]\r\nLLOF=42518\r\n", 0, [](Configuration &c) { c.lnbs[2].LowLof = 9750 | 0x8000; }},
        {"22 kHz on", "[LNBLIST4]\r\nLLOF=26134\r\n", 0, [](Configuration &c) { c.lnbs[4].LowLof = 9750 | 0x4000; }},
        {"hexadecimal", "[TPLIST3]\r\nFREQ2=0x2E90\r\n", 0,
         [](Configuration &c) { c.tpTable[3][2].Frequency = 11920; }},
        {"not a number reads as default", "[TPLIST1]\r\nFREQ1=abc\r\nBAUD1=27500\r\n", 0,
         [](Configuration &c) { c.tpTable[1][1].SymbolRate = 27500; }},
        {"no port selected", "[COMPORT]\r\nPORT=-1\r\n", -1, [](Configuration &) {}},
        {"empty texts stay empty", "[SATLIST]\r\nNO1=\r\n[TPLIST1]\r\nPOL1=\r\n", 0,
         [](Configuration &c) {
             c.satNames[1] = "";
             c.tpTable[1][1].Polarisation = "";
         }},
        {"names without case, LF", "[lnblist3]\nname=MDU2\nllof=9550\nsw=54321\nhlof=9925", 0,
         [](Configuration &c) { c.lnbs[3] = {"MDU2", 9550, 54321, 9925}; }},
    };
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        if (row.text)
            CHECK(files::writeBytes(path, *row.text));
        Configuration expected;
        row.change(expected);
        const LoadedSettings loaded = Load(path);
        CHECK_EQ(loaded.portIndex, row.port);
        CHECK(loaded.config == expected);
    });
}

// Comments, unknown sections and keys, the file's spelling of names and the
// port map all survive a save into a CR LF file; only changed lines differ.
void saveRewritesOnlyChangedLines()
{
    std::string before = defaultFileText();
    before.insert(0, "; meter settings\r\n\r\n");
    replaceOnce(before, "[SATLIST]\r\n", "[PORTMAP]\r\nCOM1=\\\\.\\COM12\r\n[SATLIST]\r\n");
    replaceOnce(before, "NO8=TURKSAT\r\n", "NO8=TURKSAT\r\nNOTE=keep me\r\n");
    replaceOnce(before, "[TPLIST5]\r\nFREQ1=11919\r\nPOL1=V\r\nBAUD1=24444\r\nFREQ2=11919\r\n",
                "[tplist5]\r\nFREQ1=11919\r\nPOL1=V\r\nBAUD1=24444\r\n  freq2 = 11919\r\n");
    before += "[EXTRA]\r\nKEY=value";

    std::string after = before;
    replaceOnce(after, "NO3=TURKSAT\r\n", "NO3=ASTRA\r\n");
    replaceOnce(after, "  freq2 = 11919\r\n", "freq2=12000\r\n");
    replaceOnce(after, "[LNBLIST3]\r\nNAME=UNIVERS\r\n", "[LNBLIST3]\r\nNAME=MDU2\r\n");

    TempFolder folder;
    const fs::path path = folder / "config.dat";
    CHECK(files::writeBytes(path, before));
    Configuration config;
    config.satNames[3] = "ASTRA";
    config.tpTable[5][2].Frequency = 12000;
    config.lnbs[3].Name = "MDU2";
    Save(path, 0, config);

    CHECK_EQ(files::readBytes(path), std::optional(after));
    CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
}

// A save for a window whose LNB panels could not be collected: what comes
// before the LNB sections is written, and they keep their earlier content.
void lnbSectionsKept()
{
    std::string before = defaultFileText();
    replaceOnce(before, "[LNBLIST2]\r\nNAME=UNIVERS\r\nLLOF=9750\r\n", "[LNBLIST2]\r\nNAME=OLD\r\nLLOF=26134\r\n");
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    CHECK(files::writeBytes(path, before));

    Configuration config;
    config.satNames[1] = "NEW";
    config.lnbs[2].Name = "UNSAVED";
    CHECK_EQ(writeError([&] { Save(path, 5, config, LnbSections::Kept); }), std::optional<std::string>());

    std::string expected = before;
    replaceOnce(expected, "PORT=0\r\n", "PORT=5\r\n");
    replaceOnce(expected, "NO1=TURKSAT\r\n", "NO1=NEW\r\n");
    CHECK_EQ(files::readBytes(path), std::optional(expected));
}

// --- Serial devices -----------------------------------------------------------

void defaultDevicePaths()
{
#ifdef _WIN32
    const std::vector<std::string> defaults{"\\\\.\\COM1", "\\\\.\\COM2", "\\\\.\\COM3", "\\\\.\\COM4",
                                            "\\\\.\\COM5", "\\\\.\\COM6", "\\\\.\\COM7", "\\\\.\\COM8"};
#else
    const std::vector<std::string> defaults{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3",
                                            "/dev/ttyS4", "/dev/ttyS5", "/dev/ttyS6", "/dev/ttyS7"};
#endif
    std::vector<std::string> mapped = defaults;
    mapped[1] = "\\\\.\\COM12";
    mapped[2] = "\\\\.\\CNCA0";

    struct Row {
        const char *name;
        std::optional<std::string> text;
        std::vector<std::string> devices;
    };
    const Row rows[] = {
        {"no file", std::nullopt, defaults},
        {"no section", "[COMPORT]\r\nPORT=1\r\n", defaults},
        {"backslashes kept", "[PORTMAP]\r\nCOM2=\\\\.\\COM12\r\ncom3 = \"\\\\.\\CNCA0\"\r\n", mapped},
        {"empty entry and COM9 ignored", "[PORTMAP]\r\nCOM2=\r\nCOM9=\\\\.\\COM9\r\n", defaults},
    };
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        if (row.text)
            CHECK(files::writeBytes(path, *row.text));
        const LoadedSettings loaded = Load(path);
        std::vector<std::string> devices;
        for (int n = 1; n <= kPortCount; ++n)
            devices.push_back(loaded.portMap[n]);
        CHECK_EQ(devices, row.devices);
    });

    std::vector<std::string> direct;
    for (int n = 1; n <= kPortCount; ++n)
        direct.push_back(defaultDevicePath(n));
    CHECK_EQ(direct, defaults);
}

}  // namespace

int main(int argc, char **argv)
{
    // The modes in which the checks run a copy of this program.
    if (argc == 2 && std::string_view(argv[1]) == "--exit")
        return 0;
    if (argc == 3 && std::string_view(argv[1]) == "--save-defaults") {
        saveDefaults(fs::path(argv[2]));
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--save-beside-me") {
        try {
            saveDefaults(settingsFilePath());
        } catch (const std::exception &error) {
            std::printf("%s\n", error.what());
            return 1;
        }
        return 0;
    }

    files::setCacheFolder(cacheFolder().path());
    const check::Test tests[] = {
        {"integer rule", integerRule},
        {"profile file: read", profileRead},
        {"profile file: write", profileWrite},
        {"write replaces the whole file", writeReplacesWholeFile},
        {"leftover temporary file of a running save stays alone", leftoverTemporaryFileStaysAlone},
        {"leftovers of ended saves are removed", leftoversOfEndedSavesRemoved},
        {"written in place where the folder refuses new files", writeInPlaceWhereTheFolderRefuses},
        {"a killed write in place is undone at the next load", killedWriteInPlaceIsUndone},
        {"settings beside the executable in a folder of any name", settingsBesideTheExecutable},
        {"replace while open for reading", replaceWhileOpenForReading},
#ifdef _WIN32
        {"replace while open with delete sharing", replaceWhileOpenWithDeleteSharing},
        {"hidden attribute kept", attributesKept},
        {"a file held at start-up is not written", fileHeldAtStartUpIsNotWritten},
        {"a change within whole-second times is read", changeWithinWholeSecondsIsRead},
#endif
        {"unwritable file", unwritableFile},
        {"paths with spaces and non-ASCII names", pathsWithSpacesAndNonAsciiNames},
        {"save of the defaults gives the example file", saveDefaultsGivesTheExampleFile},
        {"load", load},
        {"save rewrites only changed lines", saveRewritesOnlyChangedLines},
        {"LNB sections kept", lnbSectionsKept},
        {"default device paths", defaultDevicePaths},
    };
    return check::runAll(tests);
}
