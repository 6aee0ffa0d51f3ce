// Configuration files kept beside config.dat in its format: what opening one
// reads and refuses, and what saving one writes and keeps.

#include "settingschecks.h"

#include "settings/location.h"

using namespace engine;
using namespace settings;
using namespace settingschecks;
using files::TempFolder;

namespace {

// What a save of the defaults into a new configuration file writes:
// config.dat's own text without the port.
std::string defaultConfigurationText()
{
    std::string text = defaultFileText();
    replaceOnce(text, "[COMPORT]\r\nPORT=0\r\n", "");
    return text;
}

// config.dat with what a user and this computer add to it: a comment, a key
// the program does not know, a port and the port list.
std::string userFileText()
{
    std::string text = defaultFileText() + "[PORTMAP]\r\nCOM2=/dev/ttyUSB0\r\n";
    replaceOnce(text, "PORT=0", "PORT=5");
    replaceOnce(text, "[SATLIST]\r\n", "[SATLIST]\r\n; my dish on the roof\r\n");
    replaceOnce(text, "NO8=TURKSAT\r\n", "NO8=TURKSAT\r\nNOTE=kept\r\n");
    return text;
}

std::u16string widened(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// Encodes the file's text as the row says: 8-bit, or UTF-16 LE with or
// without the byte-order mark.
enum class Encoding { EightBit, Utf16, Utf16WithoutMark };

std::string encoded(std::string_view text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::EightBit: return std::string(text);
    case Encoding::Utf16: return files::utf16File(widened(text));
    case Encoding::Utf16WithoutMark: return files::utf16File(widened(text)).substr(2);
    }
    return {};
}

void openedAndSavedBackIsByteIdentical()
{
    struct Row {
        const char *name;
        std::string text;
        Encoding encoding;
    };
    std::string lineFeeds = userFileText();
    replaceAll(lineFeeds, "\r\n", "\n");
    const Row rows[] = {
        {"config.dat as saved", defaultFileText(), Encoding::EightBit},
        {"a comment before the sections", "; my dish on the roof\r\n\tsouth\r\n" + defaultFileText(),
         Encoding::EightBit},
        {"comments, unknown keys, port and port list", userFileText(), Encoding::EightBit},
        {"line feeds only", lineFeeds, Encoding::EightBit},
        {"UTF-16", userFileText(), Encoding::Utf16},
        {"UTF-16 without its mark", userFileText(), Encoding::Utf16WithoutMark},
    };
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "roof.dat";
        const std::string bytes = encoded(row.text, row.encoding);
        CHECK(files::writeBytes(path, bytes));
        const Configuration config = OpenConfiguration(path);
        SaveConfiguration(path, config);
        CHECK_EQ(files::readBytes(path), std::optional(bytes));
    });
}

// What is read: the keys of the file, defaults for the keys it lacks, and
// never the port, which the opened file holds but the model has no room for.
void openReadsTheConfigurationByTheLoadRules()
{
    TempFolder folder;
    const fs::path path = folder / "partial.dat";
    CHECK(files::writeBytes(path, "[COMPORT]\r\nPORT=3\r\n[SATLIST]\r\nNO2=ASTRA\r\n[TPLIST4]\r\nFREQ3=0x2E90\r\n"
                                  "[LNBLIST3]\r\nNAME=MDU2\r\nLLOF=9550\r\nSW=54321\r\nHLOF=9925\r\n"
                                  "[PORTMAP]\r\nCOM1=/dev/ttyUSB7\r\n"));
    Configuration expected;
    expected.satNames[2] = "ASTRA";
    expected.tpTable[4][3].Frequency = 11920;
    expected.lnbs[3] = {"MDU2", 9550, 54321, 9925};
    CHECK(OpenConfiguration(path) == expected);
}

// Each changed key rewrites its own line alone, in the file's encoding; the
// comment, the unknown key, the port and the port list stay as they were.
void saveWritesOnlyTheChangedLines()
{
    struct Row {
        const char *name;
        Encoding encoding;
    };
    const Row rows[] = {
        {"8-bit", Encoding::EightBit},
        {"UTF-16", Encoding::Utf16},
        {"UTF-16 without its mark", Encoding::Utf16WithoutMark},
    };
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "roof.dat";
        CHECK(files::writeBytes(path, encoded(userFileText(), row.encoding)));
        Configuration config = OpenConfiguration(path);
        config.satNames[2] = "HOTBIRD";
        config.tpTable[3][4].Frequency = 12345;
        config.lnbs[4] = {"MDU3", 12930, 54321, 9830};
        SaveConfiguration(path, config);

        std::string expected = userFileText();
        replaceOnce(expected, "NO2=TURKSAT", "NO2=HOTBIRD");
        const std::size_t tp3 = expected.find("[TPLIST3]");
        expected.replace(expected.find("FREQ4=11919", tp3), 11, "FREQ4=12345");
        const std::size_t lnb4 = expected.find("[LNBLIST4]");
        expected.replace(lnb4, std::string::npos,
                         "[LNBLIST4]\r\nNAME=MDU3\r\nLLOF=12930\r\nSW=54321\r\nHLOF=9830\r\n"
                         "[PORTMAP]\r\nCOM2=/dev/ttyUSB0\r\n");
        CHECK_EQ(files::readBytes(path), std::optional(encoded(expected, row.encoding)));
    });
}

// A save is one write of the bytes from the first changed line to the last:
// a UTF-16 line between them with characters the code page lacks keeps them.
void saveKeepsUtf16LinesBetweenTheChangedOnes()
{
    TempFolder folder;
    const fs::path path = folder / "roof.dat";
    std::u16string text = widened(defaultConfigurationText());
    const std::u16string line = u"NO1=TURKSAT\r\n";
    text.insert(text.find(line) + line.size(), u"; \u2600 \u5929 sunny side\r\n");
    CHECK(files::writeBytes(path, files::utf16File(text)));
    Configuration config = OpenConfiguration(path);
    config.satNames[1] = "EUTELSAT";
    config.satNames[2] = "HOTBIRD";
    SaveConfiguration(path, config);
    text.replace(text.find(u"NO1=TURKSAT"), 11, u"NO1=EUTELSAT");
    text.replace(text.find(u"NO2=TURKSAT"), 11, u"NO2=HOTBIRD");
    CHECK_EQ(files::readBytes(path), std::optional(files::utf16File(text)));
}

// A new file holds the configuration's sections in config.dat's order and
// nothing else: no port and no port list, even from a file opened with them.
void saveToANewFileWritesOnlyTheConfiguration()
{
    TempFolder folder;
    const fs::path opened = folder / "roof.dat";
    CHECK(files::writeBytes(opened, userFileText()));
    Configuration config = OpenConfiguration(opened);
    config.satNames[1] = "EUTELSAT";
    const fs::path path = folder / "copy.dat";
    SaveConfiguration(path, config);
    std::string expected = defaultConfigurationText();
    replaceOnce(expected, "NO1=TURKSAT", "NO1=EUTELSAT");
    CHECK_EQ(files::readBytes(path), std::optional(expected));
    CHECK_EQ(files::readBytes(opened), std::optional(userFileText()));
    CHECK_EQ(files::entries(folder.path()), (std::vector<std::u16string>{u"copy.dat", u"roof.dat"}));
}

// Save As over a file the user chose to replace: whatever it held, another
// program's bytes, UTF-16 or keys of its own, it becomes what a save to a new
// file writes, and opens again.
void replacedFileHoldsOnlyTheConfiguration()
{
    struct Row {
        const char *name;
        std::string bytes;
    };
    const Row rows[] = {
        {"another program's bytes", raw("\x7F" "ELF\x02\x01\x01\0\0\0[SATLIST]\nNO1=X\n")},
        {"a configuration with comments and a port", userFileText()},
        {"UTF-16", encoded(userFileText(), Encoding::Utf16)},
        {"what it writes already", defaultConfigurationText()},
    };
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "roof.dat";
        CHECK(files::writeBytes(path, row.bytes));
        Configuration config;
        config.satNames[1] = "EUTELSAT";
        SaveConfiguration(path, config, ExistingFile::Replaced);
        std::string expected = defaultConfigurationText();
        replaceOnce(expected, "NO1=TURKSAT", "NO1=EUTELSAT");
        CHECK_EQ(files::readBytes(path), std::optional(expected));
        CHECK_EQ(OpenConfiguration(path).satNames[1], std::string("EUTELSAT"));
        CHECK_EQ(files::entries(folder.path()), (std::vector<std::u16string>{u"roof.dat"}));
    });
}

void badFilesAreRefused()
{
    enum class Setup { Bytes, Missing, Folder, Unreadable, TooLarge };
    struct Row {
        const char *name;
        Setup setup;
        std::string bytes;
        const char *reason;
    };
    // clang-format off
    const Row rows[] = {
        {"missing", Setup::Missing, "", "the file does not exist"},
        {"a folder", Setup::Folder, "", "it is a folder"},
        {"unreadable", Setup::Unreadable, defaultFileText(), "the file cannot be read"},
        {"too large for the memory at hand", Setup::TooLarge, "[SATLIST]\r\nNO1=ASTRA\r\n", "the file cannot be read"},
        {"NUL before the sections", Setup::Bytes, raw("PK\x03\x04\0\0[SATLIST]\r\nNO1=A\r\n"), "it is not a text file"},
        {"control bytes, no sections", Setup::Bytes, raw("\x7F" "ELF\x02\x01\x01"), "it is not a text file"},
        {"empty", Setup::Bytes, "", "it holds no satellites, transponders or LNBs"},
        {"plain text", Setup::Bytes, "Dear user,\r\nthis is a letter.\r\n", "it holds no satellites, transponders or LNBs"},
        {"only the port and the port list", Setup::Bytes, "[COMPORT]\r\nPORT=2\r\n[PORTMAP]\r\nCOM1=/dev/ttyUSB0\r\n",
         "it holds no satellites, transponders or LNBs"},
        {"another program's sections", Setup::Bytes, "[TPLIST9]\r\nFREQ1=1\r\n[LNBLIST]\r\nNAME=X\r\n",
         "it holds no satellites, transponders or LNBs"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "roof.dat";
        if (row.setup == Setup::Folder)
            CHECK(fs::create_directory(path));
        if (row.setup == Setup::Bytes || row.setup == Setup::Unreadable || row.setup == Setup::TooLarge)
            CHECK(files::writeBytes(path, row.bytes));
        // The section, then zero bytes, which a file would be read with
        // if the memory allowed it.
        constexpr std::uint64_t kLarge = std::uint64_t(128) << 20;
        if (row.setup == Setup::TooLarge)
            fs::resize_file(path, kLarge);
        std::optional<std::string> message;
        const auto open = [&] { message = writeError([&] { OpenConfiguration(path); }); };
        if (row.setup == Setup::Unreadable)
            whileUnreadable(path, open);
        else if (row.setup == Setup::TooLarge)
            message = errorWithMemoryBelow(kLarge / 4, [&] { OpenConfiguration(path); });
        else
            open();
        CHECK_EQ(message, std::optional("Unable to open " + displayPath(path) + ": " + row.reason));
        // Refusing a file leaves it, and its folder, as they were.
        if (row.setup == Setup::Bytes || row.setup == Setup::Unreadable)
            CHECK_EQ(files::readBytes(path), std::optional(row.bytes));
        if (row.setup == Setup::TooLarge)
            CHECK_EQ(fs::file_size(path), kLarge);
        const std::vector<std::u16string> left = files::entries(folder.path());
        if (row.setup == Setup::Missing)
            CHECK(left.empty());
        else
            CHECK_EQ(left, (std::vector<std::u16string>{u"roof.dat"}));
    });
}

void failedSaveLeavesTheFile()
{
    enum class Setup { ReadOnly, Unreadable, MissingFolder, Folder };
    struct Row {
        const char *name;
        Setup setup;
        const char *reason;
    };
    const Row rows[] = {
        {"read-only file", Setup::ReadOnly, ""},
        {"unreadable file", Setup::Unreadable, ": it could not be read"},
        {"missing folder", Setup::MissingFolder, ""},
        {"a folder of the name", Setup::Folder, ": it could not be read"},
    };
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = row.setup == Setup::MissingFolder ? folder / "gone" / "roof.dat" : folder / "roof.dat";
        const std::string before = userFileText();
        if (row.setup == Setup::ReadOnly || row.setup == Setup::Unreadable)
            CHECK(files::writeBytes(path, before));
        if (row.setup == Setup::ReadOnly)
            CHECK(files::setReadOnly(path, true));
        if (row.setup == Setup::Folder)
            CHECK(fs::create_directory(path));
        Configuration config;
        config.satNames[1] = "EUTELSAT";
        std::optional<std::string> message;
        const auto save = [&] { message = writeError([&] { SaveConfiguration(path, config); }); };
        if (row.setup == Setup::Unreadable)
            whileUnreadable(path, save);
        else
            save();
        CHECK_EQ(message, std::optional("Unable to write to " + displayPath(path) + row.reason));
        if (row.setup == Setup::ReadOnly) {
            CHECK(files::setReadOnly(path, false));
            CHECK_EQ(files::readBytes(path), std::optional(before));
        }
        if (row.setup == Setup::Unreadable)
            CHECK_EQ(files::readBytes(path), std::optional(before));
        const std::vector<std::u16string> left = files::entries(folder.path());
        if (row.setup == Setup::MissingFolder)
            CHECK(left.empty());
        else
            CHECK_EQ(left, (std::vector<std::u16string>{u"roof.dat"}));
    });
}

// config.dat's save writes the port first and the port list last, around
// the configuration written as a configuration file writes it.
void configDatSaveKeepsItsKeysAroundTheConfiguration()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    PortMapEdits portMap;
    portMap[2] = "/dev/ttyUSB0";
    Save(path, 5, Configuration(), LnbSections::Written, portMap);
    std::string expected = defaultFileText() + "[PORTMAP]\r\nCOM2=/dev/ttyUSB0\r\n";
    replaceOnce(expected, "PORT=0", "PORT=5");
    CHECK_EQ(files::readBytes(path), std::optional(expected));
}

}  // namespace

int main(int argc, char **argv)
{
    files::setCacheFolder(cacheFolder().path());
    // clang-format off
    const check::Test tests[] = {
        {"opened and saved back is byte-identical", openedAndSavedBackIsByteIdentical},
        {"open reads the configuration by the load rules", openReadsTheConfigurationByTheLoadRules},
        {"save writes only the changed lines", saveWritesOnlyTheChangedLines},
        {"save keeps UTF-16 lines between the changed ones", saveKeepsUtf16LinesBetweenTheChangedOnes},
        {"save to a new file writes only the configuration", saveToANewFileWritesOnlyTheConfiguration},
        {"a replaced file holds only the configuration", replacedFileHoldsOnlyTheConfiguration},
        {"bad files are refused", badFilesAreRefused},
        {"failed save leaves the file", failedSaveLeavesTheFile},
        {"config.dat's save keeps its keys around the configuration", configDatSaveKeepsItsKeysAroundTheConfiguration},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
