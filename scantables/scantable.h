#pragma once

// The published initial-scan tables for satellite reception: a folder with one
// text file per satellite, named after the satellite and its orbital position
// ("Turksat-42.0E"), each transponder a block that opens with a line in square
// brackets followed by KEY = VALUE lines. The folder is listed from the file
// names alone, and a file is read only when its satellite is chosen. Nothing
// here throws or gives up on a damaged file: what can be read is kept, the rest
// is named in the problems.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scantables {

// Where Debian's package puts the tables, and the folder beside the program
// that is looked at first.
inline constexpr std::string_view kPackage = "dtv-scan-tables";
inline constexpr std::string_view kSystemFolder = "/usr/share/dvb/dvb-s";
inline constexpr std::string_view kProgramFolderName = "dvb-s";

// A real table is some tens of kilobytes; more than this is not one, and only
// this much of it is read.
inline constexpr std::size_t kMaxFileSize = 1024 * 1024;
// Problems kept word for word; more are only counted.
inline constexpr std::size_t kMaxProblemsKept = 20;

struct Satellite {
    std::filesystem::path file;
    std::string fileName;           // UTF-8, as in the folder
    std::string name;               // the file name before the position: "Turksat", "Astra-1KR"
    int position = 0;               // hundredths of a degree, east positive: 4200, 1920, -80
    std::string positionAsWritten;  // as the file name has it, letter in upper case: "42.0E", "16E"

    // Without trailing zeros: "42E", "19.2E", "0.8W".
    std::string shortPosition() const;
};

// The satellite a file name stands for: a name, then '-' or '_', then the
// position, degrees with up to two decimals followed by E or W, at most 180
// degrees. Any other name (a licence text, a hidden file) is no satellite.
std::optional<Satellite> satelliteFromFileName(std::string_view fileName);

// The satellite files of a folder, ordered from east to west: 180E first,
// then down through 0 to 180W; satellites at one position by name (letters in
// any case), then by file name. Nothing when the folder cannot be listed.
std::vector<Satellite> listSatellites(const std::filesystem::path &folder);

// The folders looked at for the tables, in the order they are tried: the
// program's own dvb-s folder, then the system's.
std::vector<std::filesystem::path> tableFolders(const std::filesystem::path &programFolder);

// The first of the folders that holds at least one satellite file.
std::optional<std::filesystem::path> findTableFolder(std::span<const std::filesystem::path> folders);

enum class Polarisation { Horizontal, Vertical, Left, Right };

struct Transponder {
    std::int64_t frequencyKHz = 0;
    Polarisation polarisation = Polarisation::Horizontal;
    std::int64_t symbolRate = 0;  // symbols per second
    std::string system;           // "DVBS", "DVBS2", ...; empty when the block does not say
    int line = 0;                 // where its block opens, counted from 1

    friend bool operator==(const Transponder &, const Transponder &) = default;
};

struct Table {
    std::vector<Transponder> transponders;  // in the order of the file
    std::vector<std::string> problems;      // the first kMaxProblemsKept, "line 12: ..."
    std::size_t problemCount = 0;           // all of them
};

// The transponders of a table's text. A block needs FREQUENCY (kHz),
// POLARIZATION and SYMBOL_RATE (symbols per second); DELIVERY_SYSTEM is shown
// when given, every other key is passed over. A block that lacks one of the
// three, or holds one that does not read, is left out and named in the
// problems, as is every line that is not a comment, a blank, a block's
// opening or a KEY = VALUE pair. Keys and words are matched in any case, lines
// may end in LF, CR LF or CR. A FREQUENCY below 100000 cannot be kilohertz
// of a satellite's downlink: it is taken as megahertz, and said so.
Table parseTable(std::string_view text);

// Reads a table file; a file that cannot be read gives no transponders and
// says why, a file larger than kMaxFileSize is read up to that size.
Table readTable(const std::filesystem::path &file);

std::string_view polarisationWord(Polarisation polarisation);  // "HORIZONTAL" ...

}  // namespace scantables
