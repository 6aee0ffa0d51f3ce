#pragma once

// The satellites and transponders as a list a spreadsheet opens: one row per
// transponder (satellite, name, tp, frequency, polarisation, symbol_rate),
// written for the user to edit and read back into a configuration, with
// every change and every row that cannot be taken told as data. Nothing
// here makes a sentence: whoever shows a refusal words it in the language in
// effect.

#include "engine/model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lists {

enum class Column { Satellite, Name, Transponder, Frequency, Polarisation, SymbolRate };

// The header's words: English (satellite, name, tp, frequency, polarisation,
// symbol_rate) or Turkish (uydu, ad, tp, frekans, polarizasyon, sembol_hizi),
// the Turkish ones in ASCII letters, so that a tool that reads the file as
// another code page still finds them.
enum class HeaderLanguage { English, Turkish };

std::string_view columnName(Column column, HeaderLanguage language);

// The separator of a list for a system whose numbers use decimalPoint: a
// semicolon where that is a comma, as spreadsheets there expect, else a comma.
char separatorFor(char32_t decimalPoint);

// The header and 32 rows, satellite by satellite, in UTF-8 with its
// byte-order mark and CR LF line breaks; the names from the program's code
// page, the polarisation as the meter reads it (H, else V).
std::string exportList(const engine::Configuration &config, char separator,
                       HeaderLanguage language = HeaderLanguage::English);

// One value the list changes; transponder is 0 for a satellite's name. The
// values as text in UTF-8, the old one as the configuration held it.
struct Change {
    int satellite = 0;
    int transponder = 0;
    Column field = Column::Name;
    std::string before;
    std::string after;
    friend bool operator==(const Change &, const Change &) = default;
};

// Why a row is not taken.
enum class Reason {
    NotANumber,             // by the program's integer rule
    SatelliteOutOfRange,    // least 1, most 8
    TransponderOutOfRange,  // least 1, most 4
    ValueOutOfRange,        // more or less than the meter holds (engine::transponderValueOutOfRange)
    NotAPolarisation,       // neither H nor V
    NameTooLong,            // more characters than the satellite grid takes (most)
    NameNotInCodePage,      // a character the program's code page does not have
    NameHasControl,         // a line break or another control character
    MissingValue,           // the satellite, or the transponder of a row that names one's values
    ExtraField,             // more fields than the header names
    UnclosedQuote,          // the text ends inside a quoted field
};

// One thing wrong with a row; a row may have several, and takes nothing.
struct Refusal {
    int line = 0;                   // where the row starts, the first line being 1
    std::optional<Column> column;   // nothing for an extra field or an unclosed quote
    std::string header;             // the column's name as the file's header has it
    std::string value;              // the field as given, in UTF-8
    Reason reason = Reason::NotANumber;
    std::int32_t least = 0;  // the range a value out of it missed
    std::int32_t most = 0;
    friend bool operator==(const Refusal &, const Refusal &) = default;
};

// Why nothing of a file is taken.
enum class FileReason {
    NoHeader,         // not a line with anything in it
    MissingColumn,    // column: satellite always; tp when a transponder's value is named
    DuplicateColumn,  // column named twice
    NoValueColumn,    // neither a name nor a transponder's value
};

struct FileRefusal {
    FileReason reason = FileReason::NoHeader;
    Column column = Column::Satellite;
    friend bool operator==(const FileRefusal &, const FileRefusal &) = default;
};

struct ImportResult {
    engine::Configuration config;  // what the list was read into, with the rows taken
    std::vector<Change> changes;   // in the rows' order
    std::vector<Refusal> refused;  // in the rows' order
    std::optional<FileRefusal> fileRefused;
    int rows = 0;  // rows below the header, blank lines not counted
    int rowsTaken = 0;
};

// The grid's name column takes this many characters (its edit mask).
inline constexpr int kMaxNameLength = 11;

// Reads bytes, a list such as exportList writes, into a copy of into.
// The text: UTF-8 with or without its mark, else the program's 8-bit code
// page (the test settings::displayText makes); CR LF or LF; blank lines
// skipped. The header is the first line with anything in it: its column
// names in any order and either case, English or Turkish (Turkish letters or
// their ASCII look-alikes, a space or hyphen for the underscore), unknown
// ones passed over; its separator, comma, semicolon or tab, is the list's.
// A row's empty field, and a field its row lacks, names nothing: the
// configuration keeps that value. Numbers follow the program's integer rule;
// a polarisation is H or V in either case, kept upper-case.
ImportResult importList(std::string_view bytes, const engine::Configuration &into);

}  // namespace lists
