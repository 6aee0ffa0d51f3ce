// The transponder tables: the folder listed from the file names, every one
// of the package's files read, figures read off them by hand, the name each
// satellite gets in the meter, the four transponders chosen for it, the
// filter of the list, damaged, unreadable and foreign files, and tables
// beside the program in folders whose names need more than ASCII.

#include "engine/image.h"
#include "scantables/choice.h"
#include "scantables/scantable.h"
#include "tests/scantables/realtables.h"
#include "tests/support/check.h"
#include "tests/support/files.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using scantables::Polarisation;
using scantables::Satellite;
using scantables::Table;
using scantables::Transponder;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The bytes of a literal, NUL bytes inside it included.
template <std::size_t N>
std::string raw(const char (&text)[N])
{
    // N counts the NUL that ends the literal, hence N - 1. A string built from the pointer alone
    // would stop at the first NUL inside. A caller splits the literal after \0, so that digits
    // behind it are not read as part of the octal escape.
    return std::string(text, N - 1);
}

std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    // The search goes on behind the inserted text. When "\n" becomes "\r\n", the new "\n" is
    // passed over; searching from the same place would find it again without end. For the same
    // reason from must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

fs::path realFolder()
{
    return fs::path(realtables::folder());
}

fs::path realFile(const std::string &name)
{
    return realFolder() / name;
}

// "10970 H 30000", one a transponder, so that a failure shows them.
Lines shown(const std::vector<engine::Transponder> &transponders)
{
    Lines lines;
    for (const engine::Transponder &tp : transponders)
        lines.push_back(std::to_string(tp.Frequency) + " " + tp.Polarisation + " " + std::to_string(tp.SymbolRate));
    return lines;
}

Lines picksOf(const std::vector<Transponder> &transponders)
{
    std::vector<engine::Transponder> picked;
    // pickFour() gives indexes into the vector it was handed, not transponders. at() throws on an
    // index outside that vector instead of reading past its end.
    for (const std::size_t index : scantables::pickFour(transponders))
        picked.push_back(scantables::toMeter(transponders.at(index)));
    return shown(picked);
}

// How many blocks a table file opens, counted without the reader.
int blocksIn(const fs::path &file)
{
    const std::optional<std::string> text = files::readBytes(file);
    // No table has -1 transponders, so a file that cannot be read fails the comparison in
    // readsEveryRealTable() instead of passing as one without blocks.
    if (!text)
        return -1;
    int blocks = 0;
    std::size_t start = 0;
    // A start equal to the size is one last, empty line, which counts nothing: for an empty text
    // the loop runs once, finds no character and ends with start at 1.
    while (start <= text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        // The line feed is not among the skipped characters, so on a blank line the search stops
        // at that line's own end and first equals end. With nothing left it is npos, larger than
        // any end. In both cases the line is no block, and neither is "#[CHANNEL]", whose first
        // character is the hash.
        const std::size_t first = text->find_first_not_of(" \t\r\v\f", start);
        if (first < end && (*text)[first] == '[')
            ++blocks;
        start = end + 1;
    }
    return blocks;
}

// The names of a folder's files, without hidden ones, sorted.
Lines filesIn(const fs::path &folder)
{
    Lines names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !name.starts_with('.'))
            names.push_back(name);
    }
    // A directory iterator gives the entries in no particular order, so both sides of the
    // comparison in listsEveryRealTableEastToWest() are sorted by name.
    std::sort(names.begin(), names.end());
    return names;
}

// A transponder for the rows of fourRules(), which look only at frequency, letter and symbol rate;
// the system and the line number are therefore fixed.
Transponder transponder(std::int64_t frequencyKHz, Polarisation polarisation, std::int64_t symbolRate)
{
    return {frequencyKHz, polarisation, symbolRate, "DVBS", 0};
}

void fileNames()
{
    struct Row {
        const char *name;
        const char *fileName;
        // When false, the name must be rejected and the columns after it are not compared.
        bool satellite;
        const char *satelliteName;
        // Hundredths of a degree, east positive and west negative: 42.0E is 4200, 19.25E is 1925
        // and 7.3W is -730. Whole numbers compare exactly and give the east to west order by
        // simple comparison.
        int position;
        // As in the file name, except that the letter is a capital: "Test-7.0w" gives "7.0W". The
        // position is the part behind the last hyphen or underscore, so "Eutelsat-7-West-A-7.3W"
        // keeps its inner hyphens and the 7 in its name.
        const char *asWritten;
        // A decimal that is zero goes, any other stays: 42.0E becomes 42E, but 19.2E remains
        // 19.2E.
        const char *shortPosition;
    };
    // clang-format off
    const Row rows[] = {
        {"east, one decimal", "Turksat-42.0E", true, "Turksat", 4200, "42.0E", "42E"},
        {"decimal kept", "Astra-19.2E", true, "Astra", 1920, "19.2E", "19.2E"},
        {"hyphens in the name", "Eutelsat-7-West-A-7.3W", true, "Eutelsat-7-West-A", -730, "7.3W", "7.3W"},
        {"no decimals", "EutelsatW2-16E", true, "EutelsatW2", 1600, "16E", "16E"},
        {"underscore before the position", "Eutelsat5_5.0W", true, "Eutelsat5", -500, "5.0W", "5W"},
        {"under one degree", "Thor-5-0.8W", true, "Thor-5", -80, "0.8W", "0.8W"},
        {"C-band marker", "AMC10_C-135.0W", true, "AMC10_C", -13500, "135.0W", "135W"},
        {"plus in the name", "Echostar-10+11-110.0W", true, "Echostar-10+11", -11000, "110.0W", "110W"},
        {"180 east", "Intelsat-18-180.0E", true, "Intelsat-18", 18000, "180.0E", "180E"},
        {"two decimals", "Test-19.25E", true, "Test", 1925, "19.25E", "19.25E"},
        {"small letter", "Test-7.0w", true, "Test", -700, "7.0W", "7W"},
        {"a licence text", "COPYING", false, "", 0, "", ""},
        {"a hidden file", ".Turksat-42.0E", false, "", 0, "", ""},
        {"beyond 180 degrees", "Test-180.5E", false, "", 0, "", ""},
        {"three decimals", "Test-19.255E", false, "", 0, "", ""},
        {"no name", "-42.0E", false, "", 0, "", ""},
        {"no separator", "Turksat42.0E", false, "", 0, "", ""},
        {"point without decimals", "Test-42.E", false, "", 0, "", ""},
        {"no degrees", "Test-.5E", false, "", 0, "", ""},
        {"another letter", "Test-42.0N", false, "", 0, "", ""},
        {"a backup copy", "Turksat-42.0E~", false, "", 0, "", ""},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const std::optional<Satellite> found = scantables::satelliteFromFileName(row.fileName);
        CHECK_EQ(found.has_value(), row.satellite);
        // A rejected name has no satellite to look into; the check above has already compared that
        // with the row.
        if (!found)
            return;
        CHECK_EQ(found->fileName, std::string(row.fileName));
        CHECK_EQ(found->name, std::string(row.satelliteName));
        CHECK_EQ(found->position, row.position);
        CHECK_EQ(found->positionAsWritten, std::string(row.asWritten));
        CHECK_EQ(found->shortPosition(), std::string(row.shortPosition));
    });
}

void listsEveryRealTableEastToWest()
{
    // This comes before the listing because a missing folder gives an empty list, and front() and
    // back() below need at least one entry.
    REQUIRE_REAL_TABLES();
    const std::vector<Satellite> satellites = scantables::listSatellites(realFolder());
    // The figure belongs to the installed package: if the package gains or loses a table, this
    // number has to be counted anew.
    CHECK_EQ(satellites.size(), std::size_t(328));

    Lines listed;
    for (const Satellite &satellite : satellites)
        listed.push_back(satellite.fileName);
    // Only the copied names are sorted, to match filesIn(). The satellites keep the order of the
    // listing, which the checks below are about.
    std::sort(listed.begin(), listed.end());
    CHECK_EQ(listed, filesIn(realFolder()));

    Lines outOfOrder;
    // Neighbours are enough to prove the order. A smaller position before a larger one is an
    // error, as the list goes from 18000 (180.0E) down to -17700 (177.0W); equal positions are
    // left to the check by name. The pairs are collected, so that a failure shows them all.
    for (std::size_t index = 1; index < satellites.size(); ++index) {
        if (satellites[index - 1].position < satellites[index].position)
            outOfOrder.push_back(satellites[index - 1].fileName + " before " + satellites[index].fileName);
    }
    CHECK_EQ(outOfOrder, Lines{});
    CHECK_EQ(satellites.front().fileName, std::string("Intelsat-18-180.0E"));
    CHECK_EQ(satellites.back().fileName, std::string("NSS-9-177.0W"));
    // One position, several satellites: by name.
    const auto turksat = std::find_if(satellites.begin(), satellites.end(),
                                      [](const Satellite &s) { return s.fileName == "Trksat-3A-42.0E"; });
    // The operator && stops at end(), so the iterator is not moved on from there, and the two
    // entries behind it are known to exist before they are read. All three stand at 42.0E, and
    // "Tr" sorts before "Tu".
    CHECK(turksat != satellites.end() && turksat + 2 < satellites.end());
    CHECK_EQ((turksat + 1)->fileName, std::string("Trksat-4A-42.0E"));
    CHECK_EQ((turksat + 2)->fileName, std::string("Turksat-42.0E"));
    CHECK((turksat + 2)->file == realFile("Turksat-42.0E"));
}

void listingPassesOverOtherFiles()
{
    files::TempFolder dir;
    // All the files have the same content, so the choice can rest only on their names.
    for (const char *name : {"Turksat-42.0E", "COPYING", ".Hidden-1.0E", "Astra-19.2E", "Thor-5-0.8W", "Amos-4.0W",
                             "NSS-9-177.0W", "Intelsat-18-180.0E", "Zero-0.0E", "readme.txt"})
        CHECK(files::writeBytes(dir / name, "[CHANNEL]\n"));
    // The name would do for a table, but it belongs to a folder, so it must not be listed.
    CHECK(fs::create_directory(dir / "Folder-10.0E"));

    Lines listed;
    for (const Satellite &satellite : scantables::listSatellites(dir.path()))
        listed.push_back(satellite.fileName);
    // By position this is 18000, 4200, 1920, 0, -80, -400, -17700: zero lies between east and
    // west, and the files were not created in this order.
    CHECK_EQ(listed, (Lines{"Intelsat-18-180.0E", "Turksat-42.0E", "Astra-19.2E", "Zero-0.0E", "Thor-5-0.8W",
                            "Amos-4.0W", "NSS-9-177.0W"}));

    // A folder that does not exist gives an empty list and no exception.
    CHECK(scantables::listSatellites(dir / "none").empty());
}

void folderBesideTheProgramComesFirst()
{
    files::TempFolder program;
    files::TempFolder system;
    CHECK(files::writeBytes(system / "Turksat-42.0E", "[CHANNEL]\n"));
    // The order of this list is the order of preference: the first folder that holds a table is
    // taken, and one that exists without a table is passed over.
    const std::vector<fs::path> folders{program / "dvb-s", system.path()};

    // No folder beside the program, an empty one, or one with no table in it.
    CHECK(scantables::findTableFolder(folders) == std::optional(folders[1]));
    CHECK(fs::create_directory(program / "dvb-s"));
    CHECK(scantables::findTableFolder(folders) == std::optional(folders[1]));
    CHECK(files::writeBytes(program / "dvb-s" / "COPYING", "licence"));
    CHECK(scantables::findTableFolder(folders) == std::optional(folders[1]));

    CHECK(files::writeBytes(program / "dvb-s" / "Astra-19.2E", "[CHANNEL]\n"));
    // Now both folders hold a table, and the one beside the program wins.
    CHECK(scantables::findTableFolder(folders) == std::optional(folders[0]));

    // The folder beside the program still exists and still holds COPYING, yet with no table left
    // in either folder there is nothing to choose.
    CHECK(fs::remove(system / "Turksat-42.0E"));
    CHECK(fs::remove(program / "dvb-s" / "Astra-19.2E"));
    CHECK(scantables::findTableFolder(folders) == std::nullopt);

    const std::vector<fs::path> usual = scantables::tableFolders(program.path());
    CHECK_EQ(usual.size(), std::size_t(2));
    CHECK(usual[0] == program / "dvb-s");
    CHECK(usual[1] == fs::path("/usr/share/dvb/dvb-s"));
}

// Where the Windows zip puts the tables: a dvb-s folder beside the program,
// which may sit in a folder with spaces and letters outside ASCII, holding
// files that may have gained CR LF line ends on the way. Found, listed, read
// and turned into what the meter gets.
void tablesBesideTheProgram()
{
    // The third block says LEFT, which the meter knows only as H, so the choice below ends with
    // "12563 H 24000". The second is DVBS2, which does not keep it from being chosen.
    const char *const turksatTable = "# Turksat 42.0E\r\n# freq pol sr fec\r\n"
                                     "[CHANNEL]\r\n\tDELIVERY_SYSTEM = DVBS\r\n\tFREQUENCY = 10970000\r\n"
                                     "\tPOLARIZATION = HORIZONTAL\r\n\tSYMBOL_RATE = 30000000\r\n\r\n"
                                     "[CHANNEL]\r\n\tDELIVERY_SYSTEM = DVBS2\r\n\tFREQUENCY = 11996000\r\n"
                                     "\tPOLARIZATION = VERTICAL\r\n\tSYMBOL_RATE = 26000000\r\n\r\n"
                                     "[CHANNEL]\r\n\tDELIVERY_SYSTEM = DVBS\r\n\tFREQUENCY = 12563000\r\n"
                                     "\tPOLARIZATION = LEFT\r\n\tSYMBOL_RATE = 24000000\r\n";
    struct Row {
        const char *name;
        // UTF-16, because a path built from it is converted to the platform's own form. A narrow
        // string would be read in the code page on Windows, and these letters could be lost.
        const char16_t *programFolder;
    };
    // clang-format off
    const Row rows[] = {
        {"spaces", u"Velmora Downloader"},
        {"Turkish letters", u"Uydu \u00D6l\u00E7er \u0130\u015Flemleri"},
        {"outside the Basic Multilingual Plane", u"\U0001F4E1 dish"},
    };
    // clang-format on
    check::forEachRow(rows, [&](const Row &row) {
        files::TempFolder root;
        const fs::path program = root / fs::path(std::u16string(row.programFolder));
        const fs::path tables = program / "dvb-s";
        // Creates the program's folder as well as dvb-s inside it.
        fs::create_directories(tables);
        CHECK(files::writeBytes(tables / "Turksat-42.0E", turksatTable));
        // This block has a frequency only. The one problem expected below must name the two keys
        // it lacks, and the carriage returns must leave no trace in the text.
        CHECK(files::writeBytes(tables / "Astra-19.2E", "[CHANNEL]\r\nFREQUENCY = 11362000\r\n"));
        CHECK(files::writeBytes(tables / "COPYING", "GNU LESSER GENERAL PUBLIC LICENSE\r\n"));

        const std::vector<fs::path> folders = scantables::tableFolders(program);
        CHECK_EQ(folders.size(), std::size_t(2));
        CHECK(folders[0] == tables);
        CHECK(scantables::findTableFolder(folders) == std::optional(tables));

        const std::vector<Satellite> satellites = scantables::listSatellites(tables);
        // Three files were written and two are listed, since COPYING has no position in its name.
        // Turksat at 4200 comes before Astra at 1920, which the indexes below rely on.
        CHECK_EQ(satellites.size(), std::size_t(2));
        CHECK_EQ(satellites[0].fileName, std::string("Turksat-42.0E"));
        CHECK_EQ(satellites[1].fileName, std::string("Astra-19.2E"));
        CHECK(satellites[0].file == tables / "Turksat-42.0E");
        CHECK_EQ(scantables::meterName(satellites[0]), std::string("TURKSAT 42E"));

        const Table turksat = scantables::readTable(satellites[0].file);
        CHECK_EQ(turksat.problemCount, std::size_t(0));
        CHECK_EQ(turksat.transponders.size(), std::size_t(3));
        CHECK_EQ(picksOf(turksat.transponders), (Lines{"10970 H 30000", "11996 V 26000", "12563 H 24000"}));

        const Table astra = scantables::readTable(satellites[1].file);
        CHECK_EQ(astra.transponders.size(), std::size_t(0));
        CHECK_EQ(astra.problems, Lines{"line 1: transponder left out: no POLARIZATION, SYMBOL_RATE"});

        // A folder given in place of a file is reported as a problem of the table, not thrown as
        // an exception.
        const Table folder = scantables::readTable(tables);
        CHECK_EQ(folder.problems, Lines{"it is a folder, not a table"});
    });
}

// Every file of the package reads whole: as many transponders as it opens
// blocks, and no problem but the two frequencies the package gives in MHz.
void readsEveryRealTable()
{
    REQUIRE_REAL_TABLES();
    // clang-format off
    const std::map<std::string, Lines> expectedProblems{
        {"Hispasat-30.0W", {"line 182: FREQUENCY 12207 is taken as MHz"}},
        {"SES3_C-103.0W", {"line 96: FREQUENCY 4090 is taken as MHz"}},
    };
    // clang-format on
    struct Row {
        // The names come from the listing at run time, so the row owns them as strings where the
        // other tables of rows point to literals.
        std::string name;
        fs::path file;
    };
    std::vector<Row> rows;
    for (const Satellite &satellite : scantables::listSatellites(realFolder()))
        rows.push_back({satellite.fileName, satellite.file});
    std::size_t total = 0;
    check::forEachRow(rows, [&](const Row &row) {
        const Table table = scantables::readTable(row.file);
        // Adds up over all the rows and is compared after the loop, so that a transponder lost or
        // gained in a single file also shows in the sum.
        total += table.transponders.size();
        // blocksIn() counts the opening brackets without the reader, so a block that the reader
        // dropped in silence makes the two figures differ.
        CHECK_EQ(int(table.transponders.size()), blocksIn(realFile(row.name)));
        CHECK(!table.transponders.empty());
        const auto expected = expectedProblems.find(row.name);
        const Lines problems = expected == expectedProblems.end() ? Lines{} : expected->second;
        CHECK_EQ(table.problems, problems);
        // Equal figures also show that no problem was counted beyond those kept as text.
        CHECK_EQ(table.problemCount, problems.size());
        for (const Transponder &tp : table.transponders) {
            // In kilohertz, 2.5 to 22 GHz. A value in MHz that was not converted would fall out of
            // this range: 12207 has to arrive as 12207000.
            CHECK(tp.frequencyKHz >= 2500000 && tp.frequencyKHz <= 22000000);
            CHECK(tp.symbolRate >= 100000);
            CHECK(tp.system == "DVBS" || tp.system == "DVBS2");
        }
    });
    CHECK_EQ(rows.size(), std::size_t(328));
    CHECK_EQ(total, std::size_t(9498));
}

void figuresReadByHand()
{
    REQUIRE_REAL_TABLES();
    struct Row {
        const char *name;
        const char *file;
        int count;
        // Counts from 0, so the last of Turksat's 102 transponders has index 101.
        int index;
        std::int64_t frequencyKHz;
        const char *polarisation;
        std::int64_t symbolRate;
        const char *system;
        int line;
        const char *meter;  // as the meter gets it, or empty when it cannot hold it
    };
    // clang-format off
    const Row rows[] = {
        {"Turksat, first", "Turksat-42.0E", 102, 0, 10968000, "VERTICAL", 4557000, "DVBS", 3, "10968 V 4557"},
        {"Turksat, last", "Turksat-42.0E", 102, 101, 12731000, "VERTICAL", 3333000, "DVBS", 811, "12731 V 3333"},
        {"Astra 19.2E, its one", "Astra-19.2E", 1, 0, 11362000, "HORIZONTAL", 22000000, "DVBS2", 3, "11362 H 22000"},
        {"a quarter MHz", "Astra-28.2E", 85, 34, 10714250, "HORIZONTAL", 22000000, "DVBS", 353, "10714 H 22000"},
        {"circular left, beyond the meter", "Anik-F3-119.0W", 62, 41, 12384000, "LEFT", 201500000, "DVBS", 373, ""},
        {"a frequency in MHz", "Hispasat-30.0W", 31, 19, 12207000, "HORIZONTAL", 27500000, "DVBS", 180, "12207 H 27500"},
        {"C band, in MHz", "SES3_C-103.0W", 12, 10, 4090000, "VERTICAL", 14029000, "DVBS", 94, "4090 V 14029"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const Table table = scantables::readTable(realFile(row.file));
        CHECK_EQ(int(table.transponders.size()), row.count);
        const Transponder &tp = table.transponders.at(static_cast<std::size_t>(row.index));
        CHECK_EQ(tp.frequencyKHz, row.frequencyKHz);
        CHECK_EQ(std::string(scantables::polarisationWord(tp.polarisation)), std::string(row.polarisation));
        CHECK_EQ(tp.symbolRate, row.symbolRate);
        CHECK_EQ(tp.system, std::string(row.system));
        CHECK_EQ(tp.line, row.line);
        const std::string meter = row.meter;
        // An empty text in the row means that the meter cannot hold the transponder: 201500000
        // symbols a second are 201500 kS/s, while the largest symbol rate it takes is 65535. Only
        // for the others is the conversion compared, such as 10714250 kHz, which becomes 10714
        // MHz.
        CHECK_EQ(scantables::meterCanHold(tp), !meter.empty());
        if (!meter.empty())
            CHECK_EQ(shown({scantables::toMeter(tp)}), Lines{meter});
    });
}

void meterNames()
{
    struct Row {
        const char *name;
        const char *fileName;
        // The position stays whole and the name gives way. Of eleven characters, "16E" and its
        // blank leave 7 for the name, so EUTELSAT is cut to EUTELSA; "19.2E" leaves 5, which ASTRA
        // fills. "124.9W" leaves 4: AMC21 is too long, AMC2 would cut the number, so AMC remains.
        const char *expected;
    };
    // clang-format off
    const Row rows[] = {
        {"Turksat", "Turksat-42.0E", "TURKSAT 42E"},
        {"Astra", "Astra-19.2E", "ASTRA 19.2E"},
        {"eleven exactly", "Hotbird-13.0E", "HOTBIRD 13E"},
        {"fits with its hyphen", "Thor-5-0.8W", "THOR-5 0.8W"},
        {"cut at a hyphen", "Astra-1KR-19.2E", "ASTRA 19.2E"},
        {"cut inside a word", "Eutelsat-10A-10.0E", "EUTELSA 10E"},
        {"long name, short position", "Intelsat-10-02-1.0W", "INTELSAT 1W"},
        {"three-digit position", "AMC10_C-135.0W", "AMC10 135W"},
        // "NILESAT1" would read as another satellite: a number is kept whole or not at all.
        {"plus in the name", "Nilesat101+102-7.0W", "NILESAT 7W"},
        {"two decimals", "Test-19.25E", "TEST 19.25E"},
        {"west, one too long", "Hispasat-30.0W", "HISPASA 30W"},
        {"180 east", "Intelsat-18-180.0E", "INTELS 180E"},
        {"west, fits", "Amos-4.0W", "AMOS 4W"},
        {"short", "PAS-43.0W", "PAS 43W"},
        // A name that is cut loses its hyphens and blanks first, so that its
        // number may stay: "SES-1" is another satellite.
        {"hyphen dropped, number kept", "SES-14-47.5W", "SES14 47.5W"},
        {"hyphens dropped, number kept", "G-Sat-10-83.0E", "GSAT10 83E"},
        {"blank dropped", "Star One C2-70.0W", "STARONE 70W"},
        {"a number that does not fit goes whole", "AMC-21-124.9W", "AMC 124.9W"},
        {"a number cut without a hyphen goes whole", "Galaxy16_C-99.0W", "GALAXY 99W"},
        {"a number kept before letters cut", "Trksat-3A-42.0E", "TRKSAT3 42E"},
        // Two files, one name: the dialog says so.
        {"shared, 16A", "Eutelsat-16A-16.0E", "EUTELSA 16E"},
        {"shared, W2", "EutelsatW2-16E", "EUTELSA 16E"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const std::optional<Satellite> satellite = scantables::satelliteFromFileName(row.fileName);
        // The file name has to be accepted before the satellite is used: the next line
        // dereferences it.
        CHECK(satellite);
        const std::string name = scantables::meterName(*satellite);
        CHECK_EQ(name, std::string(row.expected));
        // The width of the meter's name field holds for each row, whatever text the row expects.
        CHECK(name.size() <= engine::kSatNameWidth);
    });
}

// Over the package's files: a name that ends in digits ends where a number of
// the file's name ends, so that no cut leaves part of a number, which would
// name another satellite.
void meterNamesKeepNumbersWhole()
{
    REQUIRE_REAL_TABLES();
    // A cut name may have lost its hyphens and blanks, so both sides are compared without them and
    // in capitals: "SES-14" and "SES14" both become SES14. An underscore stays. The cast is needed
    // because toupper() is undefined for negative values, which a plain char can have.
    const auto withoutHyphensAndBlanks = [](std::string_view text) {
        std::string result;
        for (const char c : text) {
            if (c != '-' && c != ' ')
                result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return result;
    };
    Lines numbersCut;  // "file gives name"
    for (const Satellite &satellite : scantables::listSatellites(realFolder())) {
        const std::string meter = scantables::meterName(satellite);
        const std::string whole = withoutHyphensAndBlanks(satellite.name);
        // Takes the position off the end of the meter's name; the blank before it goes in the
        // lambda. "SES14 47.5W" less the five characters of "47.5W" is "SES14 ", which becomes
        // SES14.
        const std::string kept =
            withoutHyphensAndBlanks(std::string_view(meter).substr(0, meter.size() - satellite.shortPosition().size()));
        // A name that ends in a letter has no number at its end that could have been cut, so there
        // is nothing to compare.
        if (kept.empty() || !std::isdigit(static_cast<unsigned char>(kept.back())))
            continue;
        // What is kept must be the beginning of the whole name, and the character behind it must
        // not be another digit. For Galaxy16_C a kept GALAXY1 would be reported, because a 6
        // follows it in GALAXY16_C.
        const bool wholeNumber =
            whole.starts_with(kept) &&
            (kept.size() == whole.size() || !std::isdigit(static_cast<unsigned char>(whole[kept.size()])));
        if (!wholeNumber)
            numbersCut.push_back(satellite.fileName + " gives " + meter);
    }
    CHECK_EQ(numbersCut, Lines{});
}

void fourFromRealTables()
{
    REQUIRE_REAL_TABLES();
    struct Row {
        const char *name;
        const char *file;
        // In order of frequency, not in the order of choosing. There are fewer than four where a
        // table has fewer to give, as with Astra-19.2E and its single transponder.
        Lines four;
    };
    // clang-format off
    const Row rows[] = {
        // Read off each file by hand: sorted by symbol rate, the best of each
        // band (below or from 11700 MHz) and polarisation letter.
        {"Turksat 42E: all four combinations", "Turksat-42.0E", {"10970 H 30000", "11083 V 8888", "11996 V 26000", "12563 H 24000"}},
        {"Hotbird 13E", "Hotbird-13.0E", {"10719 V 27500", "10723 H 29900", "11727 V 27500", "11747 H 27500"}},
        {"Astra 19.2E: one transponder", "Astra-19.2E", {"11362 H 22000"}},
        // Circular only in the high band; 201500 kS/s is beyond the meter.
        {"Anik F3: circular, high band only", "Anik-F3-119.0W", {"11715 V 21500", "11728 H 21500", "11745 V 21500", "11758 H 21500"}},
        // Only vertical; 11591 MHz three times over counts once.
        {"Intelsat 12: one polarisation, a frequency listed thrice", "Intelsat-12-45.0E", {"11468 V 30000", "11550 V 30000", "11591 V 30000", "11632 V 30000"}},
        {"Insat 4A: C band only, the highest symbol rates", "Insat4A_C-83.0E", {"3725 H 26665", "3756 H 13333", "3805 H 28500", "4004 H 22220"}},
        {"Telkom 3S: one in Ku, two in C", "Telkom-3S-118.0E", {"3574 H 3000", "3887 V 2100", "12560 H 10000"}},
        {"Hispasat 30W: the frequency in MHz takes part", "Hispasat-30.0W", {"10730 V 30000", "11615 H 29000", "11891 V 30000", "12130 H 27500"}},
        {"Ka-Sat: Ka band only", "Eutelsat-Ka-Sat-9A-9.0E", {"20185 H 25000"}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const Table table = scantables::readTable(realFile(row.file));
        CHECK_EQ(picksOf(table.transponders), row.four);
    });
}

// The choice is made in steps: what the meter cannot hold drops out, then the best of each band
// and letter is taken, and free places are filled from the remaining Ku band by symbol rate and
// after that from the other bands. The result is put in order of frequency. Each row sets two of
// these rules against each other or stands on a limit.
void fourRules()
{
    using P = Polarisation;
    // In "the switch frequency is high band" all four are V. 11650 is the best below 11700 MHz and
    // 11700 the only one from there on, so two places are free, and 11699 and 11600 fill them. In
    // "combinations before rates" 10900 H is left out at 29000 kS/s although three of the chosen
    // are slower, because 10800 H already stands for the low band with H.
    struct Row {
        const char *name;
        // In kilohertz and symbols a second, as a table holds them. The row on the meter's limits
        // uses the largest values that pass, 32767 MHz and 65535 kS/s, beside 32768 and 65536,
        // which do not. 499 symbols a second, less than half a kS/s, are left out too.
        std::vector<Transponder> transponders;
        // In MHz and kS/s, after rounding. 11000400 and 10999500 kHz both become 11000 MHz, and
        // LEFT counts as H, so they are one transponder and the faster is kept; 11000600 becomes
        // 11001 and is another. In the row with Ku before others, 10700 and 12750 MHz still belong
        // to Ku, 10699 and 12751 do not; the two places left go to 45000 and 40000 kS/s.
        Lines four;
    };
    // clang-format off
    const Row rows[] = {
        {"none", std::vector<Transponder>{}, {}},
        // A tie in symbol rate goes to the lower frequency, whatever the file's order.
        {"tie: the lower frequency", std::vector<Transponder>{transponder(11500000, P::Horizontal, 27500000), transponder(11000000, P::Horizontal, 27500000), transponder(10800000, P::Vertical, 1000000), transponder(12000000, P::Horizontal, 1000000), transponder(12100000, P::Vertical, 1000000)}, {"10800 V 1000", "11000 H 27500", "12000 H 1000", "12100 V 1000"}},
        // 11700 MHz is the high band's first.
        {"the switch frequency is high band", std::vector<Transponder>{transponder(11700000, P::Vertical, 1000000), transponder(11699000, P::Vertical, 2000000), transponder(11650000, P::Vertical, 3000000), transponder(11600000, P::Vertical, 900000)}, {"11600 V 900", "11650 V 3000", "11699 V 2000", "11700 V 1000"}},
        // Each combination's best first, even with a lower rate than others.
        {"combinations before rates", std::vector<Transponder>{transponder(10800000, P::Horizontal, 30000000), transponder(10900000, P::Horizontal, 29000000), transponder(11000000, P::Vertical, 1000000), transponder(12000000, P::Horizontal, 2000000), transponder(12100000, P::Vertical, 3000000)}, {"10800 H 30000", "11000 V 1000", "12000 H 2000", "12100 V 3000"}},
        {"circular: left with H, right with V", std::vector<Transponder>{transponder(10800000, P::Left, 30000000), transponder(10900000, P::Horizontal, 29000000), transponder(11000000, P::Right, 1000000), transponder(12000000, P::Left, 2000000)}, {"10800 H 30000", "10900 H 29000", "11000 V 1000", "12000 H 2000"}},
        {"beyond the meter: frequency or symbol rate", std::vector<Transponder>{transponder(32768000, P::Horizontal, 30000000), transponder(12000000, P::Horizontal, 65536000), transponder(32767000, P::Vertical, 65535000), transponder(12000000, P::Vertical, 499)}, {"32767 V 65535"}},
        {"Ku before others, others by rate", std::vector<Transponder>{transponder(3700000, P::Horizontal, 30000000), transponder(20000000, P::Horizontal, 45000000), transponder(10699000, P::Vertical, 40000000), transponder(12751000, P::Vertical, 35000000), transponder(10700000, P::Horizontal, 1000000), transponder(12750000, P::Vertical, 1000000)}, {"10699 V 40000", "10700 H 1000", "12750 V 1000", "20000 H 45000"}},
        {"rounded to the same MHz counts once", std::vector<Transponder>{transponder(11000400, P::Horizontal, 30000000), transponder(10999500, P::Left, 29000000), transponder(11000600, P::Horizontal, 28000000)}, {"11000 H 30000", "11001 H 28000"}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) { CHECK_EQ(picksOf(row.transponders), row.four); });
}

// The same transponder twice: the first in the file is the one chosen.
void tieGoesToTheEarlierInTheFile()
{
    const std::vector<Transponder> twice{{11000000, Polarisation::Horizontal, 27500000, "DVBS2", 1},
                                         {11000000, Polarisation::Horizontal, 27500000, "DVBS", 6}};
    // The index is compared and not the text from picksOf(), since the two differ only in system
    // and line, which that text does not show.
    CHECK_EQ(scantables::pickFour(twice), std::vector<std::size_t>{0});
}

void filterOnRealTables()
{
    REQUIRE_REAL_TABLES();
    struct Row {
        const char *name;
        // Words are separated by blanks and must all match: "turk" alone finds two satellites,
        // "turk 42" only the one that is also at 42 degrees. A number is compared with the
        // beginning of the position, so "42" finds 42.0E and 42.5E.
        const char *filter;
        // In the order of the listing, east to west and then by name, because the loop keeps that
        // order and nothing is sorted here.
        Lines expected;
    };
    // clang-format off
    const Row rows[] = {
        {"name", "turk", {"TurkmenlemMonacoSat-52.0E", "Turksat-42.0E"}},
        {"position, not inside a larger one", "42", {"NigComSat-1R-42.5E", "Trksat-3A-42.0E", "Trksat-4A-42.0E", "Turksat-42.0E"}},
        {"position with a decimal", "19.2", {"Astra-19.2E", "Astra-1KR-19.2E", "Astra-1L-19.2E", "Astra-1M-19.2E", "Astra-1N-19.2E"}},
        {"name and position", "turk 42", {"Turksat-42.0E"}},
        {"as the meter names it", "TURKSAT 42E", {"Turksat-42.0E"}},
        {"position as the file has it", "42.0e", {"Trksat-3A-42.0E", "Trksat-4A-42.0E", "Turksat-42.0E"}},
        {"nothing", "turk 19.2", {}},
        {"typed with Turkish letters", "Türksat", {"Turksat-42.0E"}},
        {"Turkish capitals and a position", "TÜRKSAT 42", {"Turksat-42.0E"}},
    };
    // clang-format on
    const std::vector<Satellite> satellites = scantables::listSatellites(realFolder());
    check::forEachRow(rows, [&](const Row &row) {
        Lines matched;
        for (const Satellite &satellite : satellites) {
            if (scantables::matchesFilter(satellite, row.filter))
                matched.push_back(satellite.fileName);
        }
        CHECK_EQ(matched, row.expected);
    });
}

// A Turkish letter typed for its ASCII base letter finds what the ASCII
// spelling finds, on the names the package really has.
void filterFoldsTurkishOnRealTables()
{
    REQUIRE_REAL_TABLES();
    struct Row {
        const char *name;
        const char *typed;
        const char *ascii;
    };
    // clang-format off
    const Row rows[] = {
        {"dotted capital I", "İntelsat", "intelsat"},
        {"dotless i", "ıntelsat", "intelsat"},
        {"u with diaeresis", "türksat", "turksat"},
        {"capital U with diaeresis", "TÜRKSAT", "turksat"},
        {"capital S with cedilla", "ŞES", "ses"},
        {"s with cedilla", "aşia", "asia"},
        {"o with diaeresis", "thör", "thor"},
        {"c with cedilla", "çhina", "china"},
        {"g with breve", "ğalaxy", "galaxy"},
    };
    // clang-format on
    const std::vector<Satellite> satellites = scantables::listSatellites(realFolder());
    // Runs one filter over the whole list, so that the typed and the ASCII spelling are compared
    // on the same satellites.
    const auto matched = [&](const char *filter) {
        Lines names;
        for (const Satellite &satellite : satellites) {
            if (scantables::matchesFilter(satellite, filter))
                names.push_back(satellite.fileName);
        }
        return names;
    };
    check::forEachRow(rows, [&](const Row &row) {
        const Lines expected = matched(row.ascii);
        // Two empty lists are equal. Without this check a row whose ASCII word finds nothing would
        // pass and prove nothing about the Turkish letter.
        CHECK_MESSAGE(!expected.empty(), std::string("the package has no satellite for ") + row.ascii);
        CHECK_EQ(matched(row.typed), expected);
    });
}

void foldsTurkishLetters()
{
    struct Row {
        const char *name;
        // UTF-8 bytes. A letter may come as one character or as a base letter with a combining
        // mark behind it: "u\xCC\x88" is u with a diaeresis and becomes u. The mark goes only
        // behind a letter that is Turkish with it, so "e\xCC\x88" stays whole, and a sequence cut
        // off at the end of the text is kept as it is.
        const char *text;
        const char *folded;
    };
    // clang-format off
    const Row rows[] = {
        {"u with diaeresis", "Türksat", "Turksat"},
        {"capitals", "TÜRKSAT", "TURKSAT"},
        {"dotted capital I", "İntelsat", "Intelsat"},
        {"dotless i", "ıntelsat", "intelsat"},
        {"ASCII unchanged", "Eutelsat 16E", "Eutelsat 16E"},
        {"s with cedilla, both cases", "Şiş", "Sis"},
        {"every letter", "çÇğĞıİöÖşŞüÜ", "cCgGiIoOsSuU"},
        {"decomposed u with diaeresis", "Tu\xCC\x88rksat", "Turksat"},
        {"i with dot above, as İ lowered", "i\xCC\x87stanbul", "istanbul"},
        {"decomposed capitals", "C\xCC\xA7G\xCC\x86S\xCC\xA7O\xCC\x88", "CGSO"},
        {"a mark on another letter kept", "e\xCC\x88", "e\xCC\x88"},
        {"a mark with no letter kept", "\xCC\x87", "\xCC\x87"},
        {"other letters kept", "Astra ä ß", "Astra ä ß"},
        {"a cut sequence kept", "T\xC3", "T\xC3"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) { CHECK_EQ(scantables::foldTurkishLetters(row.text), row.folded); });
}

void filterWords()
{
    struct Row {
        const char *name;
        const char *fileName;
        // A word may stand anywhere in the name, so "KSA" finds Turksat, but must stand at the
        // beginning of the position: for 142.0E "14" matches and "42" does not. A filter of blanks
        // has no words and lets everything through.
        const char *filter;
        // The side counts as part of the position: for 0.8W the filter "0.8w" matches and "0.8e"
        // does not.
        bool matches;
    };
    // clang-format off
    const Row rows[] = {
        {"empty", "Turksat-42.0E", "", true},
        {"blanks only", "Turksat-42.0E", "  \t ", true},
        {"inside the name", "Turksat-42.0E", "KSA", true},
        {"not a prefix of 142", "Apstar-9-142.0E", "42", false},
        {"prefix of 142", "Apstar-9-142.0E", "14", true},
        {"west by letter", "Thor-5-0.8W", "0.8w", true},
        {"the letter of another side", "Thor-5-0.8W", "0.8e", false},
        {"a word that matches nothing", "Turksat-42.0E", "turk astra", false},
        {"extra blanks", "Turksat-42.0E", "  turk   42  ", true},
        {"the hyphen belongs to the name", "Thor-5-0.8W", "thor-5", true},
        {"Turkish letters typed", "Turksat-42.0E", "TÜRK 42", true},
        {"a file named with Turkish letters", "Türksat-42.0E", "turk", true},
        {"a Turkish letter is no wildcard", "Turksat-42.0E", "tork", false},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        const std::optional<Satellite> satellite = scantables::satelliteFromFileName(row.fileName);
        // Also shows that a file name with letters outside ASCII is accepted, since one of the
        // rows has such a name.
        CHECK(satellite);
        CHECK_EQ(scantables::matchesFilter(*satellite, row.filter), row.matches);
    });
}

void damagedTables()
{
    struct Row {
        const char *name;
        // A string and not a pointer, because one row has a NUL inside its text and others are put
        // together from pieces.
        std::string text;
        // A system that is missing or was left out shows as nothing between two blanks, as in
        // "11000000 V 1000  @1". The row on units stands at the limit: 99999 is taken as MHz and
        // becomes 99999000 kHz, while 100000 is left as kilohertz.
        Lines read;  // "11000000 H 27500000 DVBS @3": kHz, letter, symbols, system, line
        // For a transponder left out, the first number is the line its block opens on and the
        // second the line of the bad value. A bad frequency, polarisation or symbol rate costs the
        // whole transponder; a bad system's name costs only the system.
        Lines problems;
    };
    const std::string good = "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11000000\n"
                             "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 27500000\n";
    // clang-format off
    const Row rows[] = {
        {"empty", std::string(), {}, {}},
        {"comments only", std::string("# nothing\n#[CHANNEL]\n"), {}, {}},
        {"good", good, {"11000000 H 27500000 DVBS @1"}, {}},
        {"no line end at the end", good.substr(0, good.size() - 1), {"11000000 H 27500000 DVBS @1"}, {}},
        {"CR LF", replaced(good, "\n", "\r\n"), {"11000000 H 27500000 DVBS @1"}, {}},
        {"CR only", replaced(good + good, "\n", "\r"), {"11000000 H 27500000 DVBS @1", "11000000 H 27500000 DVBS @6"}, {}},
        {"any case, no blanks, named block", std::string("[Some TV]\nfrequency=12000000\npolarization=left\nSymbol_Rate=30000000\ndelivery_system=dvbs2\n"), {"12000000 L 30000000 DVBS2 @1"}, {}},
        {"a block cut short by the end", good + "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11100000\n", {"11000000 H 27500000 DVBS @1"}, {"line 6: transponder left out: no POLARIZATION, SYMBOL_RATE"}},
        {"no system", std::string("[C]\nFREQUENCY = 11000000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n"), {"11000000 V 1000  @1"}, {}},
        {"a frequency that is no number", std::string("[C]\nFREQUENCY = 11.5e6\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n") + good, {"11000000 H 27500000 DVBS @5"}, {"line 1: transponder left out: line 2: FREQUENCY \"11.5e6\" is not a frequency in kHz"}},
        {"a negative symbol rate", std::string("[C]\nFREQUENCY = 11000000\nPOLARIZATION = V\nSYMBOL_RATE = -1000\n"), {}, {"line 1: transponder left out: line 4: SYMBOL_RATE \"-1000\" is not a symbol rate"}},
        {"zero", std::string("[C]\nFREQUENCY = 0\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n"), {}, {"line 1: transponder left out: line 2: FREQUENCY \"0\" is not a frequency in kHz"}},
        {"thirteen digits", std::string("[C]\nFREQUENCY = 1100000000000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n"), {}, {"line 1: transponder left out: line 2: FREQUENCY \"1100000000000\" is not a frequency in kHz"}},
        {"twelve digits read, beyond the meter", std::string("[C]\nFREQUENCY = 999999999999\nPOLARIZATION = V\nSYMBOL_RATE = 999999999999\n"), {"999999999999 V 999999999999  @1"}, {}},
        {"an unknown polarisation", std::string("[C]\nFREQUENCY = 11000000\nPOLARIZATION = CIRCULAR\nSYMBOL_RATE = 1000\n"), {}, {"line 1: transponder left out: line 3: POLARIZATION \"CIRCULAR\" is not HORIZONTAL, VERTICAL, LEFT or RIGHT"}},
        {"a NUL inside a value", raw("[C]\nFREQUENCY = 110\0" "00000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n"), {}, {"line 1: transponder left out: line 2: FREQUENCY \"110?00000\" is not a frequency in kHz"}},
        {"keys before the first block", std::string("FREQUENCY = 11000000\n") + good, {"11000000 H 27500000 DVBS @2"}, {"line 1: FREQUENCY outside a transponder block, left out"}},
        {"a line that is nothing", std::string("[C]\nFREQUENCY = 11000000\nhello\n= 5\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n"), {"11000000 V 1000  @1"}, {"line 3: not understood, left out", "line 4: not understood, left out"}},
        {"a system with a blank", std::string("[C]\nDELIVERY_SYSTEM = DVB S\nFREQUENCY = 11000000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n"), {"11000000 V 1000  @1"}, {"line 2: DELIVERY_SYSTEM \"DVB S\" is not a system's name, left out"}},
        {"a later value counts", std::string("[C]\nFREQUENCY = 11000000\nFREQUENCY = 12000000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n"), {"12000000 V 1000  @1"}, {}},
        {"kilohertz below 100000 are megahertz", std::string("[C]\nFREQUENCY = 99999\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n[C]\nFREQUENCY = 100000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n"), {"99999000 V 1000  @1", "100000 V 1000  @5"}, {"line 2: FREQUENCY 99999 is taken as MHz"}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        // The text goes straight to the parser, so neither the file system nor the limit on a
        // file's size plays a part here.
        const Table table = scantables::parseTable(row.text);
        Lines got;
        // The first letter of the polarisation's word is shown, so LEFT appears as L and stays
        // apart from HORIZONTAL. The meter's form would show both as H.
        for (const Transponder &tp : table.transponders)
            got.push_back(std::to_string(tp.frequencyKHz) + " " +
                          scantables::polarisationWord(tp.polarisation).front() + " " + std::to_string(tp.symbolRate) +
                          " " + tp.system + " @" + std::to_string(tp.line));
        CHECK_EQ(got, row.read);
        CHECK_EQ(table.problems, row.problems);
        // These rows have few enough problems for all of them to be kept, so the count and the
        // number of texts must agree.
        CHECK_EQ(table.problemCount, row.problems.size());
    });
}

// Random bytes with the reader's own words among them: whatever it keeps is a
// whole transponder.
void junkGivesOnlyWholeTransponders()
{
    // The first four can form a whole block when they fall in a row; the others are pieces that
    // form values, cut lines and stray equals signs in between.
    const Lines words{"[CHANNEL]\n",
                      "FREQUENCY = 11000000\n",
                      "POLARIZATION = LEFT\n",
                      "SYMBOL_RATE = 27500000\n",
                      "FREQUENCY = ",
                      "27500000",
                      "\n",
                      "=",
                      "\r"};
    // The seed is fixed and the standard defines the generator's output, so every run sees the
    // same texts and a failure can be repeated.
    std::mt19937 random(42);
    int kept = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        while (text.size() < 2000) {
            // About one piece in eight is a single random byte and the rest are words. With random
            // bytes alone a whole transponder would hardly ever come about.
            if (random() % 8 == 0)
                text += static_cast<char>(random() & 0xFF);
            else
                text += words.at(random() % static_cast<unsigned>(words.size()));
        }
        const Table table = scantables::parseTable(text);
        for (const Transponder &tp : table.transponders) {
            // The smallest frequency a table can give is 1, zero being refused. It lies below
            // 100000, so it is taken as MHz and becomes 1000 kHz, which is the limit checked here.
            CHECK(tp.frequencyKHz >= 1000 && tp.symbolRate > 0 && tp.line >= 1);
            CHECK(tp.system.size() <= 16);
        }
        CHECK(table.problems.size() <= scantables::kMaxProblemsKept);
        // The count may run past the texts that are kept, but must not fall behind them.
        CHECK(table.problemCount >= table.problems.size());
        kept += static_cast<int>(table.transponders.size());
    }
    // Junk that never formed a whole transponder would have checked nothing.
    CHECK(kept > 0);
}

void problemsAreCounted()
{
    std::string text;
    // Each line is a problem of its own, so there are 100, more than the reader keeps as text.
    for (int line = 0; line < 100; ++line)
        text += "junk\n";
    const Table table = scantables::parseTable(text);
    CHECK_EQ(table.problems.size(), scantables::kMaxProblemsKept);
    CHECK_EQ(table.problemCount, std::size_t(100));
    CHECK_EQ(table.problems.back(), std::string("line 20: not understood, left out"));
}

void unreadableFiles()
{
    files::TempFolder dir;
    CHECK(fs::create_directory(dir / "Folder-1.0E"));
    // A good name does not help: the reader looks at what the path leads to and reports the
    // folder.
    Table table = scantables::readTable(dir / "Folder-1.0E");
    CHECK(table.transponders.empty());
    CHECK_EQ(table.problems, Lines{"it is a folder, not a table"});

    // This file was not created, which to the reader is the same as one deleted between the
    // listing and the reading.
    table = scantables::readTable(dir / "Gone-1.0E");
    CHECK(table.transponders.empty());
    CHECK_EQ(table.problems, Lines{"it is not there any more"});
    // A file that cannot be read is counted as a problem too, so a caller that looks only at the
    // count notices it.
    CHECK_EQ(table.problemCount, std::size_t(1));
}

void largeFileIsReadUpToTheLimit()
{
    struct Row {
        const char *name;
        std::string text;
        // A block behind the limit would show here as a second "11000000 1000". The rows that put
        // one there expect it once, which proves that nothing past the limit was read.
        Lines read;  // kilohertz and symbols per second
        Lines problems;
    };
    const std::size_t limit = scantables::kMaxFileSize;
    const std::string block = "[CHANNEL]\nFREQUENCY = 11000000\nPOLARIZATION = V\nSYMBOL_RATE = 1000\n";
    // The first block, a comment line as long as it takes, then the rest,
    // whose first `within` bytes end at the limit.
    const auto text = [&](const std::string &rest, std::size_t within) {
        // The block, the hashes, one line feed and the first within bytes of rest add up to the
        // limit exactly. With within at 0 the line feed is the last byte inside it; with the whole
        // size of rest the file is as large as the limit and no larger. A value of within that
        // leaves no room for the comment would wrap round, the sizes being unsigned.
        return block + std::string(limit - block.size() - 1 - within, '#') + "\n" + rest;
    };
    // The last line is cut short: its "2750" is not the file's 27500000.
    const std::string cutValue = "[CHANNEL]\nFREQUENCY = 12345000\nPOLARIZATION = H\nSYMBOL_RATE = 27500000\n" + block;
    const std::string crLf =
        "[CHANNEL]\r\nFREQUENCY = 12345000\r\nPOLARIZATION = H\r\nSYMBOL_RATE = 27500000\r\n" + block;
    // The file's own end is no cut, with or without a line end.
    const std::string last = "[CHANNEL]\nFREQUENCY = 12345000\nPOLARIZATION = H\nSYMBOL_RATE = 27500000";
    // clang-format off
    const Row rows[] = {
        {"a comment line that ends at the limit",
         text(block, 0),
         {"11000000 1000"},
         {"it is larger than 1024 KiB; it is read up to the end of line 5"}},
        {"cut inside a value",
         text(cutValue, cutValue.find("27500000") + 4),
         {"11000000 1000"},
         {"it is larger than 1024 KiB; it is read up to the end of line 8",
          "line 6: transponder left out: no SYMBOL_RATE"}},
        {"cut between CR and LF",
         text(crLf, crLf.find("27500000\r") + 9),
         {"11000000 1000", "12345000 27500000"},
         {"it is larger than 1024 KiB; it is read up to the end of line 9"}},
        {"no line end within the limit",
         std::string(limit + 10, '#'),
         {},
         {"it is larger than 1024 KiB; no line ends within that much, so nothing is read"}},
        {"exactly at the limit, all of it", text(last, last.size()), {"11000000 1000", "12345000 27500000"}, {}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        files::TempFolder dir;
        const fs::path path = dir / "Large-1.0E";
        // The bytes are written as they stand, which the rows depend on: a line end changed on the
        // way would move the text against the limit.
        CHECK(files::writeBytes(path, row.text));
        const Table table = scantables::readTable(path);
        Lines got;
        for (const Transponder &tp : table.transponders)
            got.push_back(std::to_string(tp.frequencyKHz) + " " + std::to_string(tp.symbolRate));
        CHECK_EQ(got, row.read);
        // The notice about the size comes first, before the problems of the part that was read, as
        // the row cut inside a value expects.
        CHECK_EQ(table.problems, row.problems);
    });
}

}  // namespace

// A test runs only if it is listed here, so a new function needs a line in this table. The name is
// repeated as text beside the function, and the result of runAll() becomes the exit code of the
// program.
int main(int argc, char **argv)
{
    // clang-format off
    const check::Test tests[] = {
        {"fileNames", fileNames},
        {"listsEveryRealTableEastToWest", listsEveryRealTableEastToWest},
        {"listingPassesOverOtherFiles", listingPassesOverOtherFiles},
        {"folderBesideTheProgramComesFirst", folderBesideTheProgramComesFirst},
        {"tablesBesideTheProgram", tablesBesideTheProgram},
        {"readsEveryRealTable", readsEveryRealTable},
        {"figuresReadByHand", figuresReadByHand},
        {"meterNames", meterNames},
        {"meterNamesKeepNumbersWhole", meterNamesKeepNumbersWhole},
        {"fourFromRealTables", fourFromRealTables},
        {"fourRules", fourRules},
        {"tieGoesToTheEarlierInTheFile", tieGoesToTheEarlierInTheFile},
        {"filterOnRealTables", filterOnRealTables},
        {"filterFoldsTurkishOnRealTables", filterFoldsTurkishOnRealTables},
        {"foldsTurkishLetters", foldsTurkishLetters},
        {"filterWords", filterWords},
        {"damagedTables", damagedTables},
        {"junkGivesOnlyWholeTransponders", junkGivesOnlyWholeTransponders},
        {"problemsAreCounted", problemsAreCounted},
        {"unreadableFiles", unreadableFiles},
        {"largeFileIsReadUpToTheLimit", largeFileIsReadUpToTheLimit},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
