// config.dat as a whole: what a load reads from it and a save writes into
// it, where it is, and what a failed save says and leaves.

#include "settingschecks.h"

#include "settings/location.h"

#include <algorithm>

using namespace engine;
using namespace settings;
using namespace settingschecks;
using files::TempFolder;

namespace {

Configuration defaultsWith(const std::function<void(Configuration &)> &change)
{
    Configuration config;
    change(config);
    return config;
}

void load()
{
    struct Row {
        const char *name;
        std::optional<std::string> text;
        int port;
        std::function<void(Configuration &)> change;
    };
    const auto none = [](Configuration &) {};
    // clang-format off
    const Row rows[] = {
        {"no file", std::nullopt, 0, none},
        {"empty file", "", 0, none},
        {"22 kHz auto", "[LNBLIST2]\r\nLLOF=42518\r\n", 0, [](Configuration &c) { c.lnbs[2].LowLof = 9750 | 0x8000; }},
        {"22 kHz on", "[LNBLIST4]\r\nLLOF=26134\r\n", 0, [](Configuration &c) { c.lnbs[4].LowLof = 9750 | 0x4000; }},
        {"hexadecimal", "[TPLIST3]\r\nFREQ2=0x2E90\r\n", 0,
         [](Configuration &c) { c.tpTable[3][2].Frequency = 11920; }},
        {"not a number reads as default", "[TPLIST1]\r\nFREQ1=abc\r\nBAUD1=27500\r\n", 0,
         [](Configuration &c) { c.tpTable[1][1].SymbolRate = 27500; }},
        {"empty number reads as default", "[COMPORT]\r\nPORT=\r\n", 0, none},
        {"port outside the list", "[COMPORT]\r\nPORT=9\r\n", 9, none},
        {"no port selected", "[COMPORT]\r\nPORT=-1\r\n", -1, none},
        {"empty texts stay empty", "[SATLIST]\r\nNO1=\r\n[TPLIST1]\r\nPOL1=\r\n", 0,
         [](Configuration &c) {
             c.satNames[1] = "";
             c.tpTable[1][1].Polarisation = "";
         }},
        {"long name whole", "[SATLIST]\r\nNO8=ABCDEFGHIJKLMNOPQRST\r\n", 0,
         [](Configuration &c) { c.satNames[8] = "ABCDEFGHIJKLMNOPQRST"; }},
        {"leading zeros", "[TPLIST8]\r\nBAUD4=0027500\r\n", 0,
         [](Configuration &c) { c.tpTable[8][4].SymbolRate = 27500; }},
        {"blank inside digits", "[TPLIST8]\r\nBAUD4=27 500\r\n", 0, none},
        {"letter after digits", "[TPLIST8]\r\nBAUD4=27500k\r\n", 0, none},
        {"names without case, LF", "[lnblist3]\nname=MDU2\nllof=9550\nsw=54321\nhlof=9925", 0,
         [](Configuration &c) { c.lnbs[3] = {"MDU2", 9550, 54321, 9925}; }},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        if (row.text)
            CHECK(files::writeBytes(path, *row.text));
        const LoadedSettings loaded = Load(path);
        CHECK_EQ(loaded.portIndex, row.port);
        CHECK(loaded.config == defaultsWith(row.change));
    });
}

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

// Every key is read back from where it was written, and the LNB step's
// changes to the model are what is saved; LNB 1 is always the fixed one.
void saveThenLoad()
{
    Configuration config;
    for (int s = 1; s <= kSatelliteCount; ++s) {
        config.satNames[s] = "SAT " + std::to_string(s);
        for (int t = 1; t <= kTransponderCount; ++t)
            config.tpTable[s][t] = {10000 + 10 * s + t, t % 2 ? "H" : "v", 20000 + 10 * s + t};
    }
    config.lnbs[1] = {"MDU5", 12977, 54321, 12647};
    config.lnbs[2] = {"LNB2", 9750 | 0x8000, 11700, 10600};
    config.lnbs[3] = {"MDU3", 12930, 54321, 9830};
    config.lnbs[4] = {"C-BAND", 5150 | 0x4000, 0, -1};

    TempFolder folder;
    const fs::path path = folder / "config.dat";
    Save(path, -1, config);

    Configuration expected = config;
    expected.lnbs[1] = {"UNIVERSAL", 9750, 11700, 10600};
    const LoadedSettings loaded = Load(path);
    CHECK_EQ(loaded.portIndex, -1);
    CHECK(loaded.config == expected);
    CHECK_EQ(loaded.config.lnbs[4].Name, std::string("C-BAND"));
}

// Texts with blanks or quotes at their ends come back as they were typed,
// from config.dat and from a configuration file alike, in every text key;
// texts the reading leaves alone keep today's bytes.
void textsReadBackAsSaved()
{
    struct Row {
        const char *name;
        std::string text;
        std::string line;  // NO1's line as saved
    };
    // clang-format off
    const Row rows[] = {
        {"plain", "ASTRA", "NO1=ASTRA\r\n"},
        {"leading blank", " ASTRA", "NO1=\" ASTRA\"\r\n"},
        {"single quotes", "'ASTRA'", "NO1=\"'ASTRA'\"\r\n"},
        {"double quotes", "\"ASTRA\"", "NO1=\"\"ASTRA\"\"\r\n"},
        {"only blanks", "   ", "NO1=\"   \"\r\n"},
        {"a lone quote", "'", "NO1='\r\n"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        Configuration config;
        config.satNames[1] = row.text;
        config.tpTable[2][3].Polarisation = row.text;
        config.lnbs[3].Name = row.text;
        const std::string device = "/dev/tty" + row.text;
        PortMapEdits portMap;
        portMap[2] = device;

        TempFolder folder;
        const fs::path configDat = folder / "config.dat", configuration = folder / "roof.dat";
        Save(configDat, 0, config, LnbSections::Written, portMap, RecentFiles{folder / (row.text + ".dat")});
        SaveConfiguration(configuration, config);

        // LNB 1 is always saved as the universal LNB.
        config.lnbs[1] = {"UNIVERSAL", 9750, 11700, 10600};
        const LoadedSettings loaded = Load(configDat);
        CHECK(loaded.config == config);
        CHECK_EQ(loaded.portMap[2], device);
        CHECK(loaded.recentFiles == (RecentFiles{folder / (row.text + ".dat")}));
        CHECK(OpenConfiguration(configuration) == config);
        for (const fs::path &path : {configDat, configuration}) {
            const std::string bytes = files::readBytes(path).value_or(std::string());
            CHECK(bytes.find("\r\n" + row.line) != std::string::npos);
        }
    });
}

// Comments, unknown sections and keys, the file's line ends and spelling of
// names, and the port map all survive; only lines whose value changed differ.
void saveRewritesOnlyChangedLines()
{
    struct Row {
        const char *name;
        const char *lineEnd;
        const char *device;  // as the port map holds it
    };
    // clang-format off
    const Row rows[] = {
        {"LF lines", "\n", "/dev/ttyUSB0"},
        {"CR LF lines", "\r\n", "\\\\.\\COM12"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        // Each line of the file, given with its line end as "|".
        const auto lines = [&row](std::string text) {
            replaceAll(text, "|", row.lineEnd);
            return text;
        };
        std::string before = defaultFileText();
        replaceAll(before, "\r\n", row.lineEnd);
        before.insert(0, lines("; meter settings||"));
        replaceOnce(before, lines("[SATLIST]|"), lines("[PORTMAP]|COM1=") + row.device + lines("|[SATLIST]|"));
        replaceOnce(before, lines("NO8=TURKSAT|"), lines("NO8=TURKSAT|NOTE=keep me|"));
        replaceOnce(before, lines("[TPLIST5]|FREQ1=11919|POL1=V|BAUD1=24444|FREQ2=11919|"),
                    lines("[tplist5]|FREQ1=11919|POL1=V|BAUD1=24444|  freq2 = 11919|"));
        before += lines("[EXTRA]|KEY=value");

        std::string after = before;
        replaceOnce(after, lines("NO3=TURKSAT|"), lines("NO3=ASTRA|"));
        replaceOnce(after, lines("  freq2 = 11919|"), lines("freq2=12000|"));
        replaceOnce(after, lines("[LNBLIST3]|NAME=UNIVERS|"), lines("[LNBLIST3]|NAME=MDU2|"));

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
    });
}

// A save that keeps the LNB sections (the panels could not be collected)
// writes what comes before them and leaves those sections as they were.
void lnbSectionsKept()
{
    std::string before = defaultFileText();
    replaceOnce(before, "[LNBLIST2]\r\nNAME=UNIVERS\r\nLLOF=9750\r\n", "[LNBLIST2]\r\nNAME=OLD\r\nLLOF=26134\r\n");
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    CHECK(files::writeBytes(path, before));

    Configuration config;
    config.satNames[1] = "NEW";
    config.tpTable[8][4].Polarisation = "H";
    config.lnbs[2].Name = "UNSAVED";
    CHECK_EQ(writeError([&] { Save(path, 5, config, LnbSections::Kept); }), std::optional<std::string>());

    std::string expected = before;
    replaceOnce(expected, "PORT=0\r\n", "PORT=5\r\n");
    replaceOnce(expected, "NO1=TURKSAT\r\n", "NO1=NEW\r\n");
    replaceOnce(expected, "FREQ4=11919\r\nPOL4=V\r\nBAUD4=24444\r\n[LNBLIST1]",
                "FREQ4=11919\r\nPOL4=H\r\nBAUD4=24444\r\n[LNBLIST1]");
    CHECK_EQ(files::readBytes(path), std::optional(expected));
}

// A settings file with a long log written into it loads as the keys it
// holds, and a save changes only its one key and keeps the log whole. How
// long both take is measured by bench_settings.
void longFileKeepsItsLog()
{
    std::string log = "[LOG]\r\n";
    for (int line = 0; log.size() < 16 * 1024 * 1024; ++line)
        log += "2013-07-08 12:00:00 frame " + std::to_string(line) + " acknowledged\r\n";
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    CHECK(files::writeBytes(path, defaultFileText() + log));

    const LoadedSettings loaded = Load(path);
    CHECK(loaded.config == defaultsWith([](Configuration &c) { c.lnbs[1].Name = "UNIVERSAL"; }));

    Save(path, 0, defaultsWith([](Configuration &c) { c.tpTable[8][4].Frequency = 12000; }));
    std::string expected = defaultFileText();
    expected.replace(expected.rfind("FREQ4=11919"), 11, "FREQ4=12000");
    CHECK_EQ(files::readBytes(path), std::optional(expected + log));
}

// The load at start-up could not read config.dat, so the window holds the
// defaults: the save at the close leaves the file alone, and says why,
// while the file is there; when it is gone, the save creates it.
void fileUnreadAtStartUp()
{
    struct Row {
        const char *name;
        bool removed;  // what the file is when the window closes
    };
    // clang-format off
    const Row rows[] = {
        {"readable now", false},
        {"removed", true},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        const std::string before = "; mine\r\n[SATLIST]\r\nNO1=ASTRA\r\n";
        CHECK(files::writeBytes(path, before));
        std::optional<ProfileFile> file;
        LoadedSettings loaded;
        whileUnreadable(path, [&] {
            file.emplace(path);
            loaded = Load(*file);
        });
        CHECK(loaded.config == Configuration());

        if (row.removed)
            CHECK(fs::remove(path));
        const std::optional<std::string> message = writeError([&] { Save(*file, loaded.portIndex, loaded.config); });
        if (row.removed) {
            CHECK_EQ(message, std::optional<std::string>());
            CHECK_EQ(files::readBytes(path), std::optional(defaultFileText()));
        } else {
            CHECK_EQ(message,
                     std::optional("Unable to write to " + files::utf8(path) + ": it could not be read at start-up"));
            CHECK_EQ(files::readBytes(path), std::optional(before));
        }
        CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
    });
}

// Restores the current folder when a row that changed it ends.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path &folder) : saved_(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder()
    {
        std::error_code error;
        fs::current_path(saved_, error);
    }
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

private:
    fs::path saved_;
};

std::string withForwardSlashes(const fs::path &path)
{
    std::string text = files::utf8(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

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
    // clang-format off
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
    // clang-format on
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
        case Setup::MissingFolder: break;
        case Setup::FolderIsAFile: CHECK(files::writeBytes(where, before)); break;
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
            std::replace(sub.begin(), sub.end(), '/', files::kSeparator);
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
    // clang-format off
    const Row rows[] = {
        {"spaces", u"Velmora Downloader/my settings", u"my settings"},
        {"Latin accents", u"Kalibrierung/\u00D6lfeld S\u00FCd", u"\u00D6lfeld S\u00FCd"},
        {"Greek and Chinese", u"\u03A1\u03C5\u03B8\u03BC\u03AF\u03C3\u03B5\u03B9\u03C2/\u8A2D\u5B9A",
         u"\u8A2D\u5B9A"},
        {"outside the Basic Multilingual Plane", u"\U0001F4E1 dish", u"\U0001F4E1 dish"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path where = (folder.path() / fs::path(std::u16string(row.subfolder))).make_preferred();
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

// The serial device of each port: the system's own by default, the one the
// port map names where it names one.
void portMap()
{
#ifdef _WIN32
    const std::vector<std::string> defaults{"\\\\.\\COM1", "\\\\.\\COM2", "\\\\.\\COM3", "\\\\.\\COM4",
                                            "\\\\.\\COM5", "\\\\.\\COM6", "\\\\.\\COM7", "\\\\.\\COM8"};
#else
    const std::vector<std::string> defaults{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3",
                                            "/dev/ttyS4", "/dev/ttyS5", "/dev/ttyS6", "/dev/ttyS7"};
#endif
    std::vector<std::string> direct;
    for (int n = 1; n <= kPortCount; ++n)
        direct.push_back(defaultDevicePath(n));
    CHECK_EQ(direct, defaults);

    std::vector<std::string> mapped = defaults;
    mapped[0] = "/dev/ttyUSB0";
    mapped[2] = "/tmp/my meter";
    std::vector<std::string> backslashes = defaults;
    backslashes[1] = "\\\\.\\COM12";
    backslashes[2] = "\\\\.\\CNCA0";

    struct Row {
        const char *name;
        std::optional<std::string> text;
        std::vector<std::string> devices;
    };
    // clang-format off
    const Row rows[] = {
        {"no file", std::nullopt, defaults},
        {"no section", "[COMPORT]\r\nPORT=1\r\n", defaults},
        {"mapped entries", "[PORTMAP]\r\nCOM1=/dev/ttyUSB0\r\ncom3 = \"/tmp/my meter\"\r\n", mapped},
        {"backslashes kept", "[PORTMAP]\r\nCOM2=\\\\.\\COM12\r\ncom3 = \"\\\\.\\CNCA0\"\r\n", backslashes},
        {"empty entry and COM9 ignored", "[PORTMAP]\r\nCOM2=\r\nCOM9=/dev/ttyUSB9\r\n", defaults},
    };
    // clang-format on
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
}

// The window's bindings of port entries, written last: a device under
// [PORTMAP], or the entry's key gone when it is bound back to its default
// device. Entries bound during no run, and everything else the file holds,
// stay byte for byte; a save without bindings makes no [PORTMAP].
void portMapSaved()
{
    // A device that stands for the entry's own default, whatever the system.
    const std::string itsDefault = "(its default)";
    const std::string plain = defaultFileText();
    // The file as saved, its port map written by hand after [COMPORT].
    const auto withPortMap = [&plain](std::string_view section) {
        std::string text = plain;
        replaceOnce(text, "[SATLIST]\r\n", std::string(section) + "[SATLIST]\r\n");
        return text;
    };
    const std::string handWritten =
        "[PORTMAP]\r\n; my adapters\r\n  COM1 = /dev/ttyUSB0 \r\ncom2=\"/tmp/my meter\"\r\nCOM5=\r\n\r\n";
    std::string lnbKept = plain;
    replaceOnce(lnbKept, "[LNBLIST2]\r\nNAME=UNIVERS\r\n", "[LNBLIST2]\r\nNAME=OLD\r\n");
    // Each character widened: the file as Notepad saves it in UTF-16.
    const auto utf16 = [](const std::string &ascii) {
        return files::utf16File(std::u16string(ascii.begin(), ascii.end()));
    };

    struct Row {
        const char *name;
        std::optional<std::string> before;
        std::vector<std::pair<int, std::string>> bound;  // during the run: entry and device
        std::optional<std::string> after;
        std::vector<std::pair<int, std::string>> loaded;  // the entries that read as another than their default
        LnbSections lnbs = LnbSections::Written;
        bool savedByTheWindow = false;  // into the file as read at start-up
    };
    // clang-format off
    const Row rows[] = {
        {"no binding, no file: no [PORTMAP]", std::nullopt, {}, plain, {}},
        {"no binding leaves a hand-written section as it is", withPortMap(handWritten), {}, withPortMap(handWritten),
         {{1, "/dev/ttyUSB0"}, {2, "/tmp/my meter"}}},
        {"an entry bound in a file without [PORTMAP]", plain, {{3, "/dev/ttyUSB0"}},
         plain + "[PORTMAP]\r\nCOM3=/dev/ttyUSB0\r\n", {{3, "/dev/ttyUSB0"}}},
        {"entries bound in a file not there yet", std::nullopt, {{8, "\\\\.\\COM12"}, {1, "/dev/ttyACM0"}},
         plain + "[PORTMAP]\r\nCOM1=/dev/ttyACM0\r\nCOM8=\\\\.\\COM12\r\n", {{1, "/dev/ttyACM0"}, {8, "\\\\.\\COM12"}}},
        {"a hand-written entry bound to another device", withPortMap(handWritten), {{1, "/dev/ttyACM0"}},
         withPortMap("[PORTMAP]\r\n; my adapters\r\nCOM1=/dev/ttyACM0\r\ncom2=\"/tmp/my meter\"\r\nCOM5=\r\n\r\n"),
         {{1, "/dev/ttyACM0"}, {2, "/tmp/my meter"}}},
        {"a hand-written entry bound to the device it has", withPortMap(handWritten), {{2, "/tmp/my meter"}},
         withPortMap(handWritten), {{1, "/dev/ttyUSB0"}, {2, "/tmp/my meter"}}},
        {"a new entry after the section's last", withPortMap(handWritten), {{4, "/dev/ttyUSB1"}},
         withPortMap("[PORTMAP]\r\n; my adapters\r\n  COM1 = /dev/ttyUSB0 \r\ncom2=\"/tmp/my meter\"\r\nCOM5=\r\n"
                     "COM4=/dev/ttyUSB1\r\n\r\n"),
         {{1, "/dev/ttyUSB0"}, {2, "/tmp/my meter"}, {4, "/dev/ttyUSB1"}}},
        {"an entry bound back to its default drops out", withPortMap(handWritten), {{2, itsDefault}},
         withPortMap("[PORTMAP]\r\n; my adapters\r\n  COM1 = /dev/ttyUSB0 \r\nCOM5=\r\n\r\n"), {{1, "/dev/ttyUSB0"}}},
        {"the last entry bound back to its default leaves the section line",
         withPortMap("[PORTMAP]\r\nCOM1=/dev/ttyUSB0\r\n"), {{1, itsDefault}}, withPortMap("[PORTMAP]\r\n"), {}},
        {"an entry written twice by hand, bound back to its default",
         withPortMap("[PORTMAP]\r\nCOM3=/a\r\nCOM4=/b\r\nCOM3=/c\r\n"), {{3, itsDefault}},
         withPortMap("[PORTMAP]\r\nCOM4=/b\r\n"), {{4, "/b"}}},
        {"an entry bound to its default without [PORTMAP]", plain, {{4, itsDefault}}, plain, {}},
        {"with the LNB sections kept", lnbKept, {{2, "/dev/ttyUSB0"}}, lnbKept + "[PORTMAP]\r\nCOM2=/dev/ttyUSB0\r\n",
         {{2, "/dev/ttyUSB0"}}, LnbSections::Kept},
        {"saved by the window into the file read at start-up", withPortMap(handWritten),
         {{1, itsDefault}, {6, "/dev/ttyUSB1"}},
         withPortMap("[PORTMAP]\r\n; my adapters\r\ncom2=\"/tmp/my meter\"\r\nCOM5=\r\nCOM6=/dev/ttyUSB1\r\n\r\n"),
         {{2, "/tmp/my meter"}, {6, "/dev/ttyUSB1"}}, LnbSections::Written, true},
        {"UTF-16 stays UTF-16", utf16(withPortMap("[PORTMAP]\r\nCOM1=/dev/ttyUSB0\r\nCOM2=/tmp/meter\r\n")),
         {{1, itsDefault}, {2, "/dev/ttyACM0"}, {7, "/dev/ttyUSB1"}},
         utf16(withPortMap("[PORTMAP]\r\nCOM2=/dev/ttyACM0\r\nCOM7=/dev/ttyUSB1\r\n")),
         {{2, "/dev/ttyACM0"}, {7, "/dev/ttyUSB1"}}},
        // Written without the mark: read as UTF-16 and kept so, never mixed
        // with 8-bit keys.
        {"UTF-16 without its mark stays so",
         utf16(withPortMap("[PORTMAP]\r\nCOM1=/dev/ttyUSB0\r\nCOM2=/tmp/meter\r\n")).substr(2),
         {{1, itsDefault}, {7, "/dev/ttyUSB1"}},
         utf16(withPortMap("[PORTMAP]\r\nCOM2=/tmp/meter\r\nCOM7=/dev/ttyUSB1\r\n")).substr(2),
         {{2, "/tmp/meter"}, {7, "/dev/ttyUSB1"}}, LnbSections::Written, true},
    };
    // clang-format on
    check::forEachRow(rows, [&itsDefault](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        if (row.before)
            CHECK(files::writeBytes(path, *row.before));
        PortMapEdits bound;
        for (const auto &[n, device] : row.bound)
            bound[n] = device == itsDefault ? defaultDevicePath(n) : device;

        if (row.savedByTheWindow) {
            ProfileFile file(path);
            const LoadedSettings atStart = Load(file);
            Save(file, atStart.portIndex, atStart.config, row.lnbs, bound);
        } else {
            Save(path, 0, Configuration(), row.lnbs, bound);
        }

        CHECK_EQ(files::readBytes(path), row.after);
        CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
        std::vector<std::string> expected, devices;
        for (int n = 1; n <= kPortCount; ++n)
            expected.push_back(defaultDevicePath(n));
        for (const auto &[n, device] : row.loaded)
            expected[static_cast<std::size_t>(n - 1)] = device;
        const LoadedSettings loaded = Load(path);
        for (int n = 1; n <= kPortCount; ++n)
            devices.push_back(loaded.portMap[n]);
        CHECK_EQ(devices, expected);
    });
}

// The program finds its folder from its own path as the system holds it,
// whatever the folder's name: a copy of this program saves beside itself.
void settingsBesideTheExecutable()
{
#ifdef _WIN32
    const fs::path name(u"Yaz\u0131l\u0131m \u00D6l\u00E7er \u8A2D\u5B9A");
#else
    // From a Windows zip in the Turkish code page: not UTF-8.
    const fs::path name(std::string("Yaz\xFDl\xFDm \xD6l\xE7"
                                    "er"));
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

}  // namespace

int main(int argc, char **argv)
{
    // A copy of this program saves the defaults beside itself.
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
    // clang-format off
    const check::Test tests[] = {
        {"load", load},
        {"save of the defaults gives the example file", saveDefaultsGivesTheExampleFile},
        {"save then load", saveThenLoad},
        {"texts read back as saved", textsReadBackAsSaved},
        {"save rewrites only changed lines", saveRewritesOnlyChangedLines},
        {"LNB sections kept", lnbSectionsKept},
        {"long file keeps its log", longFileKeepsItsLog},
        {"file unread at start-up", fileUnreadAtStartUp},
        {"unwritable file", unwritableFile},
        {"paths with spaces and non-ASCII names", pathsWithSpacesAndNonAsciiNames},
        {"port map", portMap},
        {"port map saved", portMapSaved},
        {"settings beside the executable in a folder of any name", settingsBesideTheExecutable},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
