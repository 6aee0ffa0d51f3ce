// The INI rules on the bytes of real files, and how config.dat is replaced
// or written in place. The rows that need what only one kind of system has
// are in profilefile_posix.cpp and profilefile_windows.cpp.

#include "settingschecks.h"

#include "settings/configfile.h"
#include "settings/location.h"
#include "settings/nativefile.h"
#include "settings/profilefile.h"
#include "settings/rollback.h"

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
        // Written without the mark by a script or an editor that drops it.
        {"UTF-16 without its mark", files::utf16File(u"[A]\r\nK=T\u00DCRK\u015EAT\r\n").substr(2), "A", "K",
         "T\xDCRK\xDE" "AT"},
        {"UTF-16 without its mark, a key first", files::utf16File(u" K=0\n[a]\nk=\u20AC\n").substr(2), "A", "K",
         "\x80"},
        // Neither a section nor a key first: 8-bit text, as it always was.
        {"UTF-16 without its mark, a comment first", files::utf16File(u";\r\n[A]\r\nK=1\r\n").substr(2), "A", "K",
         std::nullopt},
        // A line break of UTF-16 is a unit; a CR or LF byte of its own is 8-bit text.
        {"UTF-16 without its mark, then 8-bit lines", raw("=\0\n\0\r\n[A]\r\nK=1\r\n"), "A", "K", "1"},
        {"UTF-16 without its mark, a CR byte within a unit", files::utf16File(u"[A]\r\nK=\u010D\r\n").substr(2),
         "A", "K", "?"},
        {"zero bytes in 8-bit text", raw("[A]\r\nK=1\0\r\n"), "A", "K", raw("1\0")},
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
        // One the reading would change goes inside quotes, so it reads back whole.
        {"blank-ended value over another value", "[A]\r\nK=w\r\n", " v ", "[A]\r\nK=\" v \"\r\n"},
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
        {"UTF-16 without its mark stays without",
         files::utf16File(u"[A]\r\nK=1\r\n[B]\r\nY=\u8A2D\r\n").substr(2), "\xDE",
         files::utf16File(u"[A]\r\nK=\u015E\r\n[B]\r\nY=\u8A2D\r\n").substr(2)},
        {"UTF-16 without its mark, new key and new section", files::utf16File(u"[B]\r\nY=\u8A2D").substr(2), "v",
         files::utf16File(u"[B]\r\nY=\u8A2D\r\n[A]\r\nK=v\r\n").substr(2)},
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

// What a write leaves reads at the next start as the write meant: 8-bit
// text never turns into what reads as UTF-16, whatever its first bytes.
void writeKeepsTheEncoding()
{
    struct Row {
        const char *name;
        std::string before;
        std::string value;
    };
    // clang-format off
    const Row rows[] = {
        // Seven bytes, so the 8-bit write makes the length even.
        {"8-bit, its first line as UTF-16 without a mark", raw("=\0\n\0.\xFD]"), "vw"},
        // A CR byte within a unit (U+010D) is no line break.
        {"UTF-16 without its mark", files::utf16File(u"[A]\r\nX=\u010D").substr(2), "v"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        CHECK(files::writeBytes(path, row.before));
        ProfileFile(path).writeString("A", "K", row.value);
        CHECK_EQ(ProfileFile(path).readString("A", "K"), std::optional(row.value));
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
// config.dat in a per-user folder that no save has made yet: the first save
// makes each missing folder, for the user alone, and writes the file as any
// save does; a file the user named in a folder that has gone fails instead.
void missingFolder()
{
    struct Row {
        const char *name;
        ProfileFile::MissingFolder missing;
        bool written;
    };
    const Row rows[] = {
        {"fails", ProfileFile::MissingFolder::Fails, false},
        {"made by the first write", ProfileFile::MissingFolder::Made, true},
    };
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path file = folder / "config" / "velmora-downloader" / "config.dat";
        ProfileFile ini(file, row.missing);
        CHECK(!fs::exists(folder / "config"));
        bool threw = false;
        try {
            ini.writeString("A", "K", "v");
        } catch (const Error &failure) {
            threw = true;
            CHECK_EQ(std::string(failure.what()), "Unable to write to " + displayPath(file));
        }
        CHECK_EQ(threw, !row.written);
        CHECK_EQ(fs::exists(folder / "config"), row.written);
        if (!row.written)
            return;
        CHECK_EQ(files::readBytes(file), std::optional<std::string>("[A]\r\nK=v\r\n"));
#ifndef _WIN32
        for (const fs::path &made : {folder / "config", folder / "config" / "velmora-downloader"})
            CHECK(fs::status(made).permissions() == fs::perms::owner_all);
#endif
        // The next save writes into the folder as it is.
        ini.writeString("A", "L", "2");
        CHECK_EQ(files::readBytes(file), std::optional<std::string>("[A]\r\nK=v\r\nL=2\r\n"));
    });
}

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
// a cache folder the rollback copy goes to the next folder that takes it
// (%TEMP% on Windows); with no folder at all for it nothing is written.
void writeInPlaceWhereTheFolderRefuses()
{
    enum class Copy { Cache, NextFolder, Nowhere };
    struct Row {
        const char *name;
        bool exists;
        bool readOnly;
        Copy copy;
    };
    // clang-format off
    const Row rows[] = {
        {"writable file", true, false, Copy::Cache},
        {"read-only file", true, true, Copy::Cache},
        {"no file", false, false, Copy::Cache},
        {"writable file, no cache folder: the rollback copy in the next folder", true, false, Copy::NextFolder},
        {"writable file, no folder at all for the rollback copy", true, false, Copy::Nowhere},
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

#ifdef _WIN32
        // %TEMP% is the next folder; here the test's own, until the save is
        // done.
        std::wstring temp(32768, L'\0');
        temp.resize(GetEnvironmentVariableW(L"TEMP", temp.data(), static_cast<DWORD>(temp.size())));
        const fs::path nextFolder = row.copy == Copy::Nowhere ? folder / "no temp" : cacheFolder().path();
        SetEnvironmentVariableW(L"TEMP", nextFolder.c_str());
        const std::optional<std::string> message = writeError([&] {
            files::setCacheFolder(row.copy == Copy::Cache ? cacheFolder().path() : folder / "no cache");
            saveDefaults(path);
        });
        SetEnvironmentVariableW(L"TEMP", temp.empty() ? nullptr : temp.c_str());
#else
        // The user's folder in /var/tmp is the next one, which cannot be
        // taken away here; profilefile_posix.cpp's rows do, as root.
        if (row.copy == Copy::Nowhere)
            check::skip("/var/tmp cannot be taken away from this process");
        files::setCacheFolder(row.copy == Copy::Cache ? cacheFolder().path() : folder / "no cache");
        const std::optional<std::string> message = writeError([&] { saveDefaults(path); });
#endif
        files::setCacheFolder(cacheFolder().path());
        if (row.exists && !row.readOnly && row.copy != Copy::Nowhere) {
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

// A rollback copy is laid down as a write in place leaves it when it is
// killed, and the file is left in one state or another: the next load
// undoes the write only when the file is the one the copy was made for and
// holds exactly what a write cut short leaves (the bytes before the write's
// place, new bytes up to some point, then the old bytes). Anything else is
// someone else's change, kept, and the dropped copy said once.
void rollbackOnlyUndoesTheWriteItWasMadeFor()
{
    // The writes: key K of the file below made shorter, longer, or set to a
    // value as long as its old one.
    enum class Write { Shorter, Longer, SameLength };
    enum class Result { Undone, Finished, Kept };
    struct Row {
        const char *name;
        Write write;
        // The file once the copy is down, from the old text and the new one.
        std::function<std::string(const std::string &before, const std::string &old, const std::string &written)> state;
        Result result;
        bool otherPath = false;  // the copy was made for a file elsewhere, now gone
    };
    // The new bytes up to some point, at most all of them, then the old.
    const auto cutText = [](std::size_t at, const std::string &before, const std::string &old,
                            const std::string &written) {
        const std::size_t end = before.size() + std::min(at, written.size() - before.size());
        return written.substr(0, end) + old.substr(std::min(old.size(), end));
    };
    const auto cut = [=](std::size_t at) {
        return [=](const std::string &before, const std::string &old, const std::string &written) {
            return cutText(at, before, old, written);
        };
    };
    const auto changedAfterCut = [=](std::size_t at, std::string_view from, std::string_view to) {
        return [=](const std::string &before, const std::string &old, const std::string &written) {
            std::string text = cutText(at, before, old, written);
            replaceOnce(text, from, to);
            return text;
        };
    };
    const auto oldText = [](const std::string &, const std::string &old, const std::string &) { return old; };
    const auto newText = [](const std::string &, const std::string &, const std::string &written) { return written; };
    // clang-format off
    const Row rows[] = {
        {"not begun", Write::Shorter, oldText, Result::Undone},
        {"cut after 3 new bytes, shorter", Write::Shorter, cut(3), Result::Undone},
        {"cut after 3 new bytes, longer", Write::Longer, cut(3), Result::Undone},
        {"cut after 3 new bytes, same length", Write::SameLength, cut(3), Result::Undone},
        {"new bytes all written, not yet cut to length", Write::Shorter, cut(1000), Result::Undone},
        {"space taken with zeros up to the new length, nothing written", Write::Longer,
         [](const std::string &, const std::string &old, const std::string &written) {
             return old + std::string(written.size() - old.size(), '\0');
         }, Result::Undone},
        {"finished, shorter", Write::Shorter, newText, Result::Finished},
        {"finished, longer", Write::Longer, newText, Result::Finished},
        {"finished, same length", Write::SameLength, newText, Result::Finished},
        // Changed by another program, or by another user whose copy lives
        // in another cache, after the write was cut short.
        {"a byte of the old bytes changed after the cut", Write::Longer, changedAfterCut(3, "two", "tWo"),
         Result::Kept},
        {"a byte after the write changed, same length", Write::SameLength, changedAfterCut(3, "two", "tWo"),
         Result::Kept},
        {"a line added at the end, within the new length", Write::Longer,
         [](const std::string &, const std::string &old, const std::string &) { return old + "X\r\n"; },
         Result::Kept},
        {"rewritten where it is, same size", Write::Shorter,
         [](const std::string &, const std::string &old, const std::string &) {
             std::string text = old;
             replaceOnce(text, "L=2", "L=3");
             return text;
         }, Result::Kept},
        {"a byte before the write's place changed", Write::Shorter, changedAfterCut(3, "mine", "MINE"),
         Result::Kept},
        {"the file's number now another file's, in another folder", Write::Shorter, cut(3), Result::Kept, true},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        const std::string before = "; mine\r\n[A]\r\n";
        const std::string replaced = "K = 1\r\n";
        const std::string after = "L=2\r\n[LOG]\r\nline one\r\nline two\r\n";
        const std::string changed = row.write == Write::Shorter  ? "K=1\r\n"
                                    : row.write == Write::Longer ? "K=100000\r\n"
                                                                 : "K = 9\r\n";
        const std::string old = before + replaced + after;
        const std::string written = before + changed + after;
        CHECK(files::writeBytes(path, old));

        namespace durable = settings::durable;
        const bool sameLength = row.write == Write::SameLength;
        durable::Rollback record;
        const auto identity = files::fileIdentity(path);
        CHECK(identity);
        record.device = identity->first;
        record.file = identity->second;
        record.oldLength = old.size();
        record.offset = before.size();
        record.removed = replaced.size();
        record.prefixChecksum = durable::checksumOf({before});
        record.tailChecksum = durable::checksumOf({sameLength ? after : std::string()});
        record.path = durable::resolvedPathBytes(row.otherPath ? folder / "gone" / "config.dat" : path);
        record.changedSize = changed.size();
        const std::string oldBytes = sameLength ? replaced : replaced + after;
        record.oldSize = oldBytes.size();
        fs::create_directories(rollbackCopies());
        CHECK(files::writeBytes(rollbackCopies() / durable::Rollback::nameFor(record.device, record.file),
                                record.encode(changed, oldBytes)));

        const std::string state = row.state(before, old, written);
        CHECK(files::writeBytes(path, state));
        CHECK(files::fileIdentity(path) == identity);

        const ProfileFile loaded(path);
        const std::string expected = row.result == Result::Undone     ? old
                                     : row.result == Result::Finished ? written
                                                                      : state;
        CHECK_EQ(files::readBytes(path), std::optional(expected));
        CHECK_EQ(entriesIfThere(rollbackCopies()), std::vector<std::u16string>{});
        CHECK_EQ(loaded.rollbackDropped(), row.result == Result::Kept);
        CHECK_EQ(settings::Load(loaded).rollbackDropped, row.result == Result::Kept);
        // Said once: the next start finds nothing to say.
        CHECK_EQ(ProfileFile(path).rollbackDropped(), false);
    });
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
        {"a write keeps the encoding", writeKeepsTheEncoding},
        {"remove a key", removeKey},
        {"a missing folder fails, or is made when asked", missingFolder},
        {"a shorter text replaces the whole file", shorterTextReplacesTheWholeFile},
        {"replace while open for reading", replaceWhileOpenForReading},
        {"leftover temporary file of this process stays alone", leftoverOfThisProcessStaysAlone},
        {"leftovers of ended saves", leftoversOfEndedSaves},
        {"written in place where the folder refuses new files", writeInPlaceWhereTheFolderRefuses},
        {"a killed write in place is undone at the next load", killedWriteInPlaceIsUndone},
        {"a rollback copy undoes only the write it was made for", rollbackOnlyUndoesTheWriteItWasMadeFor},
    };
    // clang-format on
    for (const check::Test &test : platformTests())
        tests.push_back(test);
    return check::runAll(tests, argc, argv);
}
