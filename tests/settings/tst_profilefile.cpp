// The INI rules on the bytes of real files, and how config.dat is replaced
// or written in place. The rows that need what only one kind of system has
// are in profilefile_posix.cpp and profilefile_windows.cpp.

#include "settingschecks.h"

#include "settings/location.h"
#include "settings/profilefile.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

using namespace settings;
using namespace settingschecks;
using files::TempFolder;

namespace {

void read()
{
    struct Row {
        const char *name;
        std::string text;
        const char *section;
        const char *key;
        std::optional<std::string> value;
    };
    // clang-format off
    const Row rows[] = {
        {"CR LF", "[A]\r\nK=1\r\nL=2\r\n", "A", "L", "2"},
        {"LF", "[A]\nK=1\nL=2\n", "A", "L", "2"},
        {"CR", "[A]\rK=1\rL=2\r", "A", "L", "2"},
        {"last line without break", "[A]\r\nK=1", "A", "K", "1"},
        {"names without case", "[ComPort]\r\nport=3\r\n", "COMPORT", "PORT", "3"},
        {"blanks dropped", " \t[ A ] \r\n \t K \t= \t v w \t\r\n", "A", "K", "v w"},
        {"double quotes dropped", "[A]\r\nK= \" v \" \r\n", "A", "K", " v "},
        {"single quotes dropped", "[A]\r\nK='v'\r\n", "A", "K", "v"},
        {"one pair of quotes only", "[A]\r\nK=\"\"v\"\"\r\n", "A", "K", "\"v\""},
        {"unmatched quotes kept", "[A]\r\nK=\"v'\r\n", "A", "K", "\"v'"},
        {"lone quote kept", "[A]\r\nK=\"\r\n", "A", "K", "\""},
        {"equals inside value", "[A]\r\nK=a=b\r\n", "A", "K", "a=b"},
        {"empty value", "[A]\r\nK=\r\n", "A", "K", ""},
        {"comment skipped", "[A]\r\n ;K=1\r\nK=2\r\n", "A", "K", "2"},
        {"comment is no key", "[A]\r\n;K=1\r\n", "A", "K", std::nullopt},
        {"line without equals ignored", "[A]\r\nK\r\n", "A", "K", std::nullopt},
        {"section name ends at first bracket", "[A]B]\r\nK=1\r\n", "A", "K", "1"},
        {"first duplicate key wins", "[A]\r\nK=1\r\nk=2\r\n", "A", "K", "1"},
        {"second copy of a section unread", "[A]\r\nK=1\r\n[B]\r\n[a]\r\nM=3\r\n", "A", "M", std::nullopt},
        {"key of another section", "[A]\r\nK=1\r\n[B]\r\n", "B", "K", std::nullopt},
        {"key before any section", "K=1\r\n[A]\r\n", "A", "K", std::nullopt},
        {"missing section", "[A]\r\nK=1\r\n", "C", "K", std::nullopt},
        {"byte-order mark", "\xEF\xBB\xBF[A]\r\nK=1\r\n", "A", "K", "1"},
        {"bytes kept as they are", raw("[A]\r\nK=\xE7\0\xFF\r\n"), "A", "K", raw("\xE7\0\xFF")},
        // Ctrl-Z ended a file read in the C library's text mode on Windows.
        {"Ctrl-Z is a byte like any other", "[A]\r\nK=a\x1A" "b\r\nL=2\r\n", "A", "L", "2"},
        {"2047 characters seen", "[A]\r\nK=" + std::string(2047, 'a') + "b\r\n", "A", "K", std::string(2047, 'a')},
        // Saved as "Unicode" by Notepad: read in the program's code page;
        // what it cannot hold reads as '?'.
        {"UTF-16", files::utf16File(u"[A]\r\nK=T\u00DCRK\u015EAT \u20AC\r\n"), "A", "K", "T\xDCRK\xDE" "AT \x80"},
        {"UTF-16 outside the code page", files::utf16File(u"[a]\nk=\u8A2D\u5B9A \U0001F4E1\n"), "A", "K", "?? ??"},
        {"UTF-16 unassigned byte as its control", files::utf16File(u"[A]\rK=\u0081\r"), "A", "K", "\x81"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        CHECK(files::writeBytes(folder / "config.dat", row.text));
        CHECK_EQ(ProfileFile(folder / "config.dat").readString(row.section, row.key), row.value);
    });
}

void write()
{
    struct Row {
        const char *name;
        std::optional<std::string> before;
        std::string value;
        std::string after;
    };
    // Every row sets key K of section A.
    // clang-format off
    const Row rows[] = {
        {"first write creates the file", std::nullopt, "v", "[A]\r\nK=v\r\n"},
        {"rewritten where it stands", "; top\n[a]\nX=1\n  k = old  \n\n[B]\nK=2\n", "new",
         "; top\n[a]\nX=1\nk=new\n\n[B]\nK=2\n"},
        {"rewritten where it stands, CR LF", "[A]\r\nX=1\r\n  k = old  \r\n\r\n[B]\r\nK=2\r\n", "new",
         "[A]\r\nX=1\r\nk=new\r\n\r\n[B]\r\nK=2\r\n"},
        {"last line rewritten without break", "[A]\r\nK=1", "2", "[A]\r\nK=2"},
        {"first of duplicate keys rewritten", "[A]\r\nK=1\r\nK=1\r\n", "2", "[A]\r\nK=2\r\nK=1\r\n"},
        {"only the first copy of a section", "[A]\r\nX=1\r\n[A]\r\nK=1\r\n", "2", "[A]\r\nX=1\r\nK=2\r\n[A]\r\nK=1\r\n"},
        {"new key after the section's last key", "[A]\nX=1\n; note\n\n[B]\nY=2\n", "v",
         "[A]\nX=1\nK=v\r\n; note\n\n[B]\nY=2\n"},
        {"new key after the section's last key, CR LF", "[A]\r\nX=1\r\n; note\r\n\r\n[B]\r\nY=2\r\n", "v",
         "[A]\r\nX=1\r\nK=v\r\n; note\r\n\r\n[B]\r\nY=2\r\n"},
        {"new key in a section without keys", "[A]\n[B]\n", "v", "[A]\nK=v\r\n[B]\n"},
        {"new key after a last line without break", "[A]\nX=1", "v", "[A]\nX=1\r\nK=v\r\n"},
        {"new key after a last line without break, CR LF", "[A]\r\nX=1", "v", "[A]\r\nX=1\r\nK=v\r\n"},
        {"new section at the end", "[B]\r\nY=1\r\n", "v", "[B]\r\nY=1\r\n[A]\r\nK=v\r\n"},
        {"new section after a file without final break", "[B]\nY=1", "v", "[B]\nY=1\r\n[A]\r\nK=v\r\n"},
        {"new section after a final CR", "[B]\rY=1\r", "v", "[B]\rY=1\r[A]\r\nK=v\r\n"},
        {"same value keeps the line", "[A]\n  K = \"v\"  \n", "v", "[A]\n  K = \"v\"  \n"},
        {"same value keeps the line, CR LF", "[A]\r\n  K = \"v\"  \r\n", "v", "[A]\r\n  K = \"v\"  \r\n"},
        // Quotes that keep a value's blanks or quotes survive a save of the
        // value they hold, so a load and save loses nothing.
        {"blank-ended value over its quoted spelling", "[A]\r\nK=\" v \"\r\n", " v ", "[A]\r\nK=\" v \"\r\n"},
        {"quoted value over its doubly quoted spelling", "[A]\r\nK=\"'v'\"\r\n", "'v'", "[A]\r\nK=\"'v'\"\r\n"},
        {"blank-ended value over another value", "[A]\r\nK=w\r\n", " v ", "[A]\r\nK= v \r\n"},
        {"value cut at a line break", "[A]\r\nK=1\r\n", "a\r\n[B]\r\nY=1", "[A]\r\nK=a\r\n"},
        {"value with equals", "[A]\r\n", "x=y", "[A]\r\nK=x=y\r\n"},
        {"new key in a section of CR lines", "[A]\rX=1\r[B]\rY=2\r", "v", "[A]\rX=1\rK=v\r\n[B]\rY=2\r"},
        // A file in UTF-16 stays in UTF-16, and the lines the program does
        // not change keep what the code page cannot hold.
        {"UTF-16 rewritten where it stands", files::utf16File(u"; \u8A2D\u5B9A\r\n[A]\r\nK=1\r\n[B]\r\nK=2\r\n"),
         "\xDE\x80", files::utf16File(u"; \u8A2D\u5B9A\r\n[A]\r\nK=\u015E\u20AC\r\n[B]\r\nK=2\r\n")},
        {"UTF-16 new key and new section", files::utf16File(u"[B]\r\nY=\u8A2D"), "v",
         files::utf16File(u"[B]\r\nY=\u8A2D\r\n[A]\r\nK=v\r\n")},
        {"UTF-16 same value keeps the line", files::utf16File(u"[A]\r\nK = \"v\"\r\n"), "v",
         files::utf16File(u"[A]\r\nK = \"v\"\r\n")},
        // Ctrl-Z too, which the C library's text mode on Windows took for
        // the end of the file.
        {"byte-order mark and odd bytes kept", raw("\xEF\xBB\xBF[A]\r\nX=\0\xFF\x1A\r\nK=1\r\n"), "\xE7",
         raw("\xEF\xBB\xBF[A]\r\nX=\0\xFF\x1A\r\nK=\xE7\r\n")},
    };
    // clang-format on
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

// A key removed takes its whole line with it, in the file's own encoding;
// with nothing to remove the file is neither written nor made.
void removeKey()
{
    struct Row {
        const char *name;
        std::optional<std::string> before;
        std::optional<std::string> after;  // nothing: the file as it was
    };
    // Every row removes key K of section A.
    // clang-format off
    const Row rows[] = {
        {"key in the middle", "; top\r\n[a]\r\nX=1\r\n  k = old  \r\nL=\xE7\r\n[B]\r\nK=2\r\n",
         "; top\r\n[a]\r\nX=1\r\nL=\xE7\r\n[B]\r\nK=2\r\n"},
        {"LF, last line without break", "[A]\nX=1\nK=v", "[A]\nX=1\n"},
        {"the first of two keys of the same name", "[A]\r\nK=1\r\nK=2\r\n[B]\r\nK=2\r\n",
         "[A]\r\nK=2\r\n[B]\r\nK=2\r\n"},
        {"UTF-16", files::utf16File(u"; \u8A2D\u5B9A\r\n[A]\r\nK=\u015E\r\nL=\u20AC\r\n[B]\r\nK=2\r\n"),
         files::utf16File(u"; \u8A2D\u5B9A\r\n[A]\r\nL=\u20AC\r\n[B]\r\nK=2\r\n")},
        {"UTF-16, last line without break", files::utf16File(u"[B]\r\nK=2\r\n[A]\r\nX=\u8A2D\r\nK=1"),
         files::utf16File(u"[B]\r\nK=2\r\n[A]\r\nX=\u8A2D\r\n")},
        {"key missing", "[A]\r\nX=1\r\n;K=1\r\n[B]\r\nK=2\r\n", std::nullopt},
        {"key only in a later section of that name", "[A]\r\nX=1\r\n[B]\r\nK=2\r\n[a]\r\nK=3\r\n", std::nullopt},
        {"section missing", "[B]\r\nK=2\r\n", std::nullopt},
        {"UTF-16, key missing", files::utf16File(u"[A]\r\nX=\u8A2D\r\n[B]\r\nK=2\r\n"), std::nullopt},
        {"file missing", std::nullopt, std::nullopt},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        std::optional<fs::file_time_type> time;
        if (row.before) {
            CHECK(files::writeBytes(path, *row.before));
            // An hour back, so that any write at all would show in the time.
            time = fs::last_write_time(path) - std::chrono::hours(1);
            fs::last_write_time(path, *time);
        }
        const auto identity = files::fileIdentity(path);

        ProfileFile file(path);
        file.removeKey("A", "K");

        CHECK_EQ(files::readBytes(path), row.after ? row.after : row.before);
        CHECK_EQ(files::entries(folder.path()), row.before ? kOnlyConfig : std::vector<std::u16string>{});
        if (!row.after && row.before) {
            CHECK(files::fileIdentity(path) == identity);
            CHECK(fs::last_write_time(path) == *time);
        }
        // The text in hand is the file's, and the next key lands in it whole.
        const ProfileFile reread(path);
        for (const auto &[section, key] : {std::pair("A", "K"), {"A", "L"}, {"A", "X"}, {"B", "K"}})
            CHECK_EQ(file.readString(section, key), reread.readString(section, key));
        if (row.before) {
            file.writeString("B", "K", "3");
            const ProfileFile written(path);
            CHECK_EQ(written.readString("B", "K"), std::optional<std::string>("3"));
            CHECK_EQ(written.readString("A", "L"), reread.readString("A", "L"));
            CHECK_EQ(written.readString("A", "X"), reread.readString("A", "X"));
        }
    });
}

// A shorter text replaces the file whole: nothing of the longer old one is
// left at its end, and every key lands.
void shorterTextReplacesTheWholeFile()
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

// Another program reading config.dat while it is saved. On Linux the reader
// keeps seeing all of the old file: the new text arrives as a new file,
// never by cutting the old one short. On Windows a file that is open without
// delete sharing (the C library's and Qt's way) cannot be replaced: the save
// stops with the message and the file stays whole.
void replaceWhileOpenForReading()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    const std::string before = "[A]\r\nK=1\r\n";
    CHECK(files::writeBytes(path, before));

    std::ifstream reader(path, std::ios::binary);
    CHECK(reader.is_open());
    ProfileFile file(path);
    const std::optional<std::string> message = writeError([&] { file.writeString("A", "K", "2"); });
#ifdef _WIN32
    CHECK_EQ(message, std::optional("Unable to write to " + files::utf8(path)));
    CHECK_EQ(files::readBytes(path), std::optional(before));
#else
    CHECK_EQ(message, std::optional<std::string>());
    file.writeString("A", "L", "3");
#endif
    const std::string seen{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
    reader.close();
    CHECK_EQ(seen, before);
    CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
#ifdef _WIN32
    // Once the reader has let go, the same save goes through.
    file.writeString("A", "K", "2");
    file.writeString("A", "L", "3");
#endif
    CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=2\r\nL=3\r\n"));
    CHECK_EQ(file.readString("A", "L"), std::optional<std::string>("3"));
}

std::string leftoverName(std::uint64_t process, int number)
{
#ifdef _WIN32
    return "config.dat.tmp" + std::to_string(process) + "-" + std::to_string(number);
#else
    return ".config.dat.tmp" + std::to_string(process) + "-" + std::to_string(number);
#endif
}

// The temporary file of a save that is still running in this very process
// is neither reused nor removed.
void leftoverOfThisProcessStaysAlone()
{
    TempFolder folder;
    const std::string leftover = leftoverName(files::currentProcess(), 0);
    CHECK(files::writeBytes(folder / leftover, "stale"));

    ProfileFile(folder / "config.dat").writeString("A", "K", "1");

    CHECK_EQ(files::readBytes(folder / "config.dat"), std::optional<std::string>("[A]\r\nK=1\r\n"));
    CHECK_EQ(files::readBytes(folder / leftover), std::optional<std::string>("stale"));
    std::vector<std::u16string> expected{u"config.dat", fs::path(leftover).u16string()};
    std::sort(expected.begin(), expected.end());
    CHECK_EQ(files::entries(folder.path()), expected);
}

// A save removes what saves killed before it left, found by their process,
// which has ended, and by a failed exclusive open on Windows or a lock
// elsewhere; never the file of a save that is still writing it, though its
// number is one of a process that has ended here: a process in another PID
// namespace has a number that means nothing here.
void leftoversOfEndedSaves()
{
    const std::optional<files::Run> ended = files::runProgram(executablePath(), "--exit");
    CHECK(ended);
    CHECK_EQ(ended->exitCode, 0);

    struct Row {
        const char *name;
        int number;
        bool held;
        bool removed;
    };
    // clang-format off
    const Row rows[] = {
        {"of a save whose process has ended", 0, false, true},
        {"of an ended process number, held by a running save", 7, true, false},
    };
    // clang-format on
    check::forEachRow(rows, [&](const Row &row) {
        TempFolder folder;
        const std::string leftover = leftoverName(ended->process, row.number);
        CHECK(files::writeBytes(folder / "config.dat", "[A]\r\nK=1\r\n"));
        CHECK(files::writeBytes(folder / leftover, "[A]\r\nK=0\r\n"));
        {
            std::optional<files::HeldFile> held;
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

// Takes away the right to create files in a folder while it lives.
struct LockedFolder {
    explicit LockedFolder(const fs::path &folder) : folder(folder) { files::lockFolder(folder, true); }
    ~LockedFolder() { files::lockFolder(folder, false); }
    LockedFolder(const LockedFolder &) = delete;
    LockedFolder &operator=(const LockedFolder &) = delete;
    fs::path folder;
};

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
    // clang-format off
    const Row rows[] = {
        {"writable file", true, false, true},
        {"read-only file", true, true, true},
        {"no file", false, false, true},
        {"writable file, no cache folder for the rollback copy", true, false, false},
    };
    // clang-format on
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

        const LockedFolder locked(folder.path());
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
// A copy of this program saves, and is killed as a power cut or the task
// manager would.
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
    const LockedFolder locked(folder.path());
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
    const int whole = timed([&] {
        CHECK(!files::killAfter(executablePath(), {"--save-defaults", files::utf8(path)}, 120000));
    });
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

    files::setCacheFolder(cacheFolder().path());
    // clang-format off
    std::vector<check::Test> tests{
        {"read", read},
        {"write", write},
        {"remove a key", removeKey},
        {"a shorter text replaces the whole file", shorterTextReplacesTheWholeFile},
        {"replace while open for reading", replaceWhileOpenForReading},
        {"leftover temporary file of this process stays alone", leftoverOfThisProcessStaysAlone},
        {"leftovers of ended saves", leftoversOfEndedSaves},
        {"written in place where the folder refuses new files", writeInPlaceWhereTheFolderRefuses},
        {"a killed write in place is undone at the next load", killedWriteInPlaceIsUndone},
    };
    // clang-format on
    for (const check::Test &test : platformTests())
        tests.push_back(test);
    return check::runAll(tests, argc, argv);
}
