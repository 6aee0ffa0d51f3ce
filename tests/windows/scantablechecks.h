/*
 * Builds a small tree of table files on disk for three program folder names and takes it through
 * the scantables calls in the order real data flows: folder search, satellite listing, parsing,
 * choice of transponders and conversion to the meter's units. Every step works on the result of
 * the one before, so the checks have to stay in this order. The files are written through the
 * files helpers, which keeps the code under test out of its own setup.
 */
#pragma once

// The transponder tables where the Windows zip puts them: a dvb-s folder
// beside the program, which may sit in a folder with spaces and letters
// outside ASCII, holding files that may have gained CR LF line ends on the
// way. Found, listed, read and turned into what the meter gets.

#include "tests/support/check.h"
#include "files.h"

#include "scantables/choice.h"
#include "scantables/scantable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace scantablechecks {

namespace fs = std::filesystem;

// Frequencies are in kHz and symbol rates in symbols per second, so the meter's MHz and thousands
// are a division by 1000. The third entry has a circular polarization, which has to come out as H.
inline const char *const kTurksatTable = "# Turksat 42.0E\r\n# freq pol sr fec\r\n"
                                         "[CHANNEL]\r\n\tDELIVERY_SYSTEM = DVBS\r\n\tFREQUENCY = 10970000\r\n"
                                         "\tPOLARIZATION = HORIZONTAL\r\n\tSYMBOL_RATE = 30000000\r\n\r\n"
                                         "[CHANNEL]\r\n\tDELIVERY_SYSTEM = DVBS2\r\n\tFREQUENCY = 11996000\r\n"
                                         "\tPOLARIZATION = VERTICAL\r\n\tSYMBOL_RATE = 26000000\r\n\r\n"
                                         "[CHANNEL]\r\n\tDELIVERY_SYSTEM = DVBS\r\n\tFREQUENCY = 12563000\r\n"
                                         "\tPOLARIZATION = LEFT\r\n\tSYMBOL_RATE = 24000000\r\n";

inline void tablesBesideTheProgram()
{
    struct Row {
        const char *name;
        const char16_t *programFolder;
    };
    // The last name needs a surrogate pair in UTF-16, so a conversion that handles one unit at a
    // time would break it.
    const Row rows[] = {
        {"spaces", u"Velmora Downloader"},
        {"Turkish letters", u"Uydu \u00D6l\u00E7er \u0130\u015Flemleri"},
        {"outside the Basic Multilingual Plane", u"\U0001F4E1 dish"},
    };
    check::forEachRow(rows, [](const Row &row) {
        files::TempFolder root;
        const fs::path program = root / fs::path(std::u16string(row.programFolder));
        const fs::path tables = program / "dvb-s";
        fs::create_directories(tables);
        CHECK(files::writeBytes(tables / "Turksat-42.0E", kTurksatTable));
        CHECK(files::writeBytes(tables / "Astra-19.2E", "[CHANNEL]\r\nFREQUENCY = 11362000\r\n"));
        // A licence text lies among the tables and must not be listed as a satellite.
        CHECK(files::writeBytes(tables / "COPYING", "GNU LESSER GENERAL PUBLIC LICENSE\r\n"));

        // Two candidate folders are expected, the one beside the program first; only that one
        // exists here for certain.
        const std::vector<fs::path> folders = scantables::tableFolders(program);
        CHECK_EQ(folders.size(), std::size_t(2));
        CHECK(folders[0] == tables);
        CHECK(scantables::findTableFolder(folders) == std::optional(tables));

        const std::vector<scantables::Satellite> satellites = scantables::listSatellites(tables);
        CHECK_EQ(satellites.size(), std::size_t(2));
        // Turksat has to come first although Astra precedes it in the alphabet.
        CHECK_EQ(satellites[0].fileName, std::string("Turksat-42.0E"));
        CHECK_EQ(satellites[1].fileName, std::string("Astra-19.2E"));
        CHECK(satellites[0].file == tables / "Turksat-42.0E");
        // The meter's name is in capitals, with the hyphen turned into a space and the ".0"
        // dropped.
        CHECK_EQ(scantables::meterName(satellites[0]), std::string("TURKSAT 42E"));

        const scantables::Table turksat = scantables::readTable(satellites[0].file);
        CHECK_EQ(turksat.problemCount, std::size_t(0));
        CHECK_EQ(turksat.transponders.size(), std::size_t(3));
        std::vector<std::string> four;
        // With three transponders to choose from, three indexes must come back, with no repeat to
        // fill the fourth place.
        for (const std::size_t index : scantables::pickFour(turksat.transponders)) {
            const engine::Transponder tp = scantables::toMeter(turksat.transponders[index]);
            four.push_back(std::to_string(tp.Frequency) + " " + tp.Polarisation + " " + std::to_string(tp.SymbolRate));
        }
        CHECK_EQ(four, (std::vector<std::string>{"10970 H 30000", "11996 V 26000", "12563 H 24000"}));

        const scantables::Table astra = scantables::readTable(satellites[1].file);
        CHECK_EQ(astra.transponders.size(), std::size_t(0));
        // Both missing keys share one message, which carries the number of the [CHANNEL] line.
        CHECK_EQ(astra.problems,
                 std::vector<std::string>{"line 1: transponder left out: no POLARIZATION, SYMBOL_RATE"});

        const scantables::Table folder = scantables::readTable(tables);
        CHECK_EQ(folder.problems, std::vector<std::string>{"it is a folder, not a table"});
    });
}

}  // namespace scantablechecks
