/*
 * Feeds byte strings to importList, exportList and the CSV helpers and compares what comes back
 * with expected values written out by hand. Tables of rows go through check::forEachRow with one
 * lambda per test; plain checks cover the code page, the written text and the separators. An
 * import takes a starting configuration and returns a new one along with the changes, the refusals
 * and the row counts, so a test can compare the list of changes with the configuration it led to.
 * The round trip joins both directions: what exportList writes, importList must read back to an
 * equal configuration. The show functions turn the compared structs into text and stand in
 * namespace lists, where argument-dependent lookup finds them.
 */
#include "engine/model.h"
#include "lists/csv.h"
#include "lists/transponderlist.h"
#include "tests/support/check.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace lists;

namespace lists {

// A change to a satellite's name belongs to no transponder and carries 0 there, so it prints as
// "tp 0".
std::string show(const Change &change)
{
    return "{sat " + std::to_string(change.satellite) + " tp " + std::to_string(change.transponder) + " column " +
           check::show(change.field) + " " + check::show(change.before) + " -> " + check::show(change.after) + "}";
}

// The column is optional: a field beyond the header's last column or an unclosed quote has none
// and prints "none". Reasons without a range leave least and most at 0, which prints as 0..0.
std::string show(const Refusal &refusal)
{
    return "{line " + std::to_string(refusal.line) + " column " +
           (refusal.column ? check::show(*refusal.column) : std::string("none")) + " " + check::show(refusal.header) +
           " " + check::show(refusal.value) + " reason " + check::show(refusal.reason) + " " +
           std::to_string(refusal.least) + ".." + std::to_string(refusal.most) + "}";
}

// The column is printed whatever the reason. For NoHeader and NoValueColumn the tests expect
// Column::Satellite, which then tells nothing about the fault.
std::string show(const FileRefusal &refusal)
{
    return "{reason " + check::show(refusal.reason) + " column " + check::show(refusal.column) + "}";
}

}  // namespace lists

namespace {

// Six columns, so a row with five separators fills the header exactly and a seventh field is an
// extra one. The order here is also the one exportList is expected to write.
constexpr std::string_view kHeader = "satellite,name,tp,frequency,polarisation,symbol_rate";

// One import and its whole outcome. Both vectors are compared element by element, so their order
// counts: changes go row by row, and inside a row by column as in kHeader, even when the file's
// header has Symbol_Rate before POLARISATION.
struct FileRow {
    const char *name;
    std::string bytes;
    std::vector<Change> changes;
    std::vector<Refusal> refused;
    // Data rows read, refused ones included; the header and blank lines are not counted.
    int rows;
    // Rows with nothing refused. A row that merely repeats the present values is taken too,
    // although it adds no change.
    int taken;
};

// Each kind of file: what of it is taken, as changes to the defaults, and
// what is refused and why.
void readsEachKindOfFile()
{
    using C = Column;
    using R = Reason;
    // A std::string copy, because the rows join it to literals with +, which std::string_view does
    // not offer.
    const std::string header(kHeader);
    const std::vector<FileRow> table{
        {"comma, CR LF",
         header + "\r\n2,ASTRA,3,12000,H,27500\r\n",
         {{2, 0, C::Name, "TURKSAT", "ASTRA"},
          {2, 3, C::Frequency, "11919", "12000"},
          {2, 3, C::Polarisation, "V", "H"},
          {2, 3, C::SymbolRate, "24444", "27500"}},
         {},
         1,
         1},
        {"semicolon, with the mark, LF",
         "\xEF\xBB\xBFsatellite;tp;frequency\n1;1;10700\n",
         {{1, 1, C::Frequency, "11919", "10700"}},
         {},
         1,
         1},
        {"tab, Turkish header, no line break at the end",
         "uydu\ttp\tfrekans\tsembol_hizi\n8\t4\t12345\t30000",
         {{8, 4, C::Frequency, "11919", "12345"}, {8, 4, C::SymbolRate, "24444", "30000"}},
         {},
         1,
         1},
        {"Windows-1254 bytes",
         "satellite,name\r\n1,T\xDCRKSAT\xDE\r\n",
         {{1, 0, C::Name, "TURKSAT", "T\xC3\x9CRKSAT\xC5\x9E"}},
         {},
         1,
         1},
        {"UTF-8 Turkish letters without the mark",
         "satellite,name\n1,T\xC3\xBCrk\xC5\x9F" "at\n",
         {{1, 0, C::Name, "TURKSAT", "T\xC3\xBCrk\xC5\x9F" "at"}},
         {},
         1,
         1},
        {"quoted fields with separators, quotes and a line break",
         header + "\r\n3,\"A,\"\"B\"\"\",\"2\",\"10800\",,\r\n4,\"X\r\nY\",,,,\r\n5,\"Q;R\",,,,\r\n",
         {{3, 0, C::Name, "TURKSAT", "A,\"B\""}, {3, 2, C::Frequency, "11919", "10800"},
          {5, 0, C::Name, "TURKSAT", "Q;R"}},
         {{3, C::Name, "name", "X\r\nY", R::NameHasControl, 0, 0}},
         3,
         2},
        {"header in another order, its names in other cases",
         "Symbol_Rate;POLARISATION;Tp;Satellite\n27500;h;2;6\n",
         {{6, 2, C::Polarisation, "V", "H"}, {6, 2, C::SymbolRate, "24444", "27500"}},
         {},
         1,
         1},
        {"Turkish header with Turkish letters and a space, unknown columns passed over",
         "not,UYDU,Sembol H\xC4\xB1z\xC4\xB1,TP,Polarizasyon\n?,7,1000,1,V\n",
         {{7, 1, C::SymbolRate, "24444", "1000"}},
         {},
         1,
         1},
        {"empty lines and lines of separators skipped",
         "\r\n\r\nsatellite,name\n\n1,A\n,\n\n2,B\n\n",
         {{1, 0, C::Name, "TURKSAT", "A"}, {2, 0, C::Name, "TURKSAT", "B"}},
         {},
         2,
         2},
        {"a row names a subset: empty and missing fields keep their values",
         header + "\n1,,2,,V\n1\n",
         {},
         {},
         2,
         2},
        {"each kind of bad row",
         header + "\n"
                  "1,,1,12a,,\n"             // 2
                  "9,,1,11000,,\n"           // 3
                  "1,,5,11000,,\n"           // 4
                  "1,,1,40000,,\n"           // 5
                  "1,,1,,X,\n"               // 6
                  "1,ABCDEFGHIJKL,,,,\n"     // 7
                  "1,,1,,,70000\n"           // 8
                  ",,1,11000,,\n"            // 9
                  "1,,,11000,,\n"            // 10
                  "1,A\xE2\x86\x92" "B,,,,\n"  // 11: an arrow, not in the code page
                  "1,,2,11500,h,\n"          // 12: taken
                  "1,X,,,,,extra\n"          // 13
                  "x,,1,-5,,\n"              // 14: two faults
                  "2,\"open,,,,\n",          // 15
         {{1, 2, C::Frequency, "11919", "11500"}, {1, 2, C::Polarisation, "V", "H"}},
         {{2, C::Frequency, "frequency", "12a", R::NotANumber, 0, 0},
          {3, C::Satellite, "satellite", "9", R::SatelliteOutOfRange, 1, 8},
          {4, C::Transponder, "tp", "5", R::TransponderOutOfRange, 1, 4},
          {5, C::Frequency, "frequency", "40000", R::ValueOutOfRange, 0, 32767},
          {6, C::Polarisation, "polarisation", "X", R::NotAPolarisation, 0, 0},
          {7, C::Name, "name", "ABCDEFGHIJKL", R::NameTooLong, 0, 11},
          {8, C::SymbolRate, "symbol_rate", "70000", R::ValueOutOfRange, 0, 65535},
          {9, C::Satellite, "satellite", "", R::MissingValue, 0, 0},
          {10, C::Transponder, "tp", "", R::MissingValue, 0, 0},
          {11, C::Name, "name", "A\xE2\x86\x92" "B", R::NameNotInCodePage, 0, 0},
          {13, std::nullopt, "", "extra", R::ExtraField, 0, 0},
          {14, C::Satellite, "satellite", "x", R::NotANumber, 0, 0},
          {14, C::Frequency, "frequency", "-5", R::ValueOutOfRange, 0, 32767},
          {15, std::nullopt, "", "open,,,,\n", R::UnclosedQuote, 0, 0}},
         14,
         1},
        {"a refused name in the Turkish header's words",
         "uydu;ad\n1;ABCDEFGHIJKLM\n",
         {},
         {{2, C::Name, "ad", "ABCDEFGHIJKLM", R::NameTooLong, 0, 11}},
         1,
         0},
    };
    check::forEachRow(table, [](const FileRow &row) {
        // The "before" values in the table (TURKSAT, 11919, V, 24444) are those of a
        // default-constructed Configuration; changing the model's defaults means changing the
        // table.
        const engine::Configuration defaults;
        const ImportResult result = importList(row.bytes, defaults);
        // An empty optional means that the file as a whole was accepted, which still allows single
        // rows to be refused.
        CHECK_EQ(result.fileRefused, std::optional<FileRefusal>());
        CHECK_EQ(result.changes, row.changes);
        CHECK_EQ(result.refused, row.refused);
        CHECK_EQ(result.rows, row.rows);
        CHECK_EQ(result.rowsTaken, row.taken);

        // The changes are what became of the configuration, and nothing else.
        engine::Configuration expected = defaults;
        // Replays the expected changes on a copy of the defaults, without using the importer's own
        // configuration except for names.
        for (const Change &change : row.changes) {
            // Null for a name change, whose transponder is 0. The three other cases dereference
            // the pointer, so their table rows must give a transponder from 1 up.
            engine::Transponder *tp =
                change.transponder ? &expected.tpTable[change.satellite][change.transponder] : nullptr;
            switch (change.field) {
            // The change holds the name as UTF-8 while the configuration holds Windows-1254 bytes,
            // so the text can't be assigned directly. The bytes themselves are compared in
            // namesGoIntoTheCodePage.
            case C::Name: expected.satNames[change.satellite] = result.config.satNames[change.satellite]; break;
            case C::Frequency: tp->Frequency = std::stoi(change.after); break;
            case C::Polarisation: tp->Polarisation = change.after; break;
            case C::SymbolRate: tp->SymbolRate = std::stoi(change.after); break;
            default: CHECK(false);
            }
        }
        // Comparing whole configurations also catches a value that was altered without being
        // reported as a change.
        CHECK(result.config == expected);
    });
}

// Names arrive as UTF-8 or as 8-bit text and must end up as one Windows-1254 byte per character.
// The length limit is applied to characters, not to the bytes of the file.
void namesGoIntoTheCodePage()
{
    // The two-byte C3 BC becomes FC and C5 9F becomes FE; the euro sign takes three bytes in UTF-8
    // and the single byte 80 in the code page.
    const ImportResult result = importList("satellite,name\n1,T\xC3\xBCrk\xC5\x9F" "at\n2,\xE2\x82\xAC\n", {});
    CHECK_EQ(result.config.satNames[1], std::string("T\xFCrk\xFE" "at"));
    CHECK_EQ(result.config.satNames[2], std::string("\x80"));
    CHECK_EQ(result.refused.size(), std::size_t(0));
    // The grid's 11 are characters: 11 Turkish letters are 22 bytes of UTF-8.
    const ImportResult letters = importList(
        "satellite,name\n1,\xC4\x9E\xC3\x9C\xC5\x9E\xC4\xB0\xC3\x96\xC3\x87\xC4\x9F\xC3\xBC\xC5\x9F\xC4\xB1\xC3\xB6\n"
        "2,\xC4\x9E\xC3\x9C\xC5\x9E\xC4\xB0\xC3\x96\xC3\x87\xC4\x9F\xC3\xBC\xC5\x9F\xC4\xB1\xC3\xB6\xC3\xA7\n",
        {});
    CHECK_EQ(letters.config.satNames[1], std::string("\xD0\xDC\xDE\xDD\xD6\xC7\xF0\xFC\xFE\xFD\xF6"));
    // The second name has a twelfth letter, one more than the limit of 11, and is the only one
    // refused.
    CHECK_EQ(letters.refused.size(), std::size_t(1));
    CHECK_EQ(letters.refused.at(0).reason, Reason::NameTooLong);
    CHECK_EQ(letters.refused.at(0).line, 3);
    // A byte that is no UTF-8 makes the whole text 8-bit: the UTF-8 of the
    // first row then reads as two Windows-1254 characters.
    const ImportResult eightBit = importList("satellite,name\n1,\xC3\xBC\n2,\xDD\xFD\xF0\n", {});
    CHECK_EQ(eightBit.config.satNames[1], std::string("\xC3\xBC"));
    CHECK_EQ(eightBit.config.satNames[2], std::string("\xDD\xFD\xF0"));
}

// A file refused as a whole, with the one refusal expected for it.
struct HeaderRow {
    const char *name;
    std::string bytes;
    FileRefusal refusal;
};

// A header that can't be used stops the import before any row is taken, and the configuration
// passed in comes back unchanged.
void refusesFilesWithoutTheColumnsNeeded()
{
    // English and Turkish words name the same columns, so "satellite" and "uydu" together are a
    // duplicate. A header of unknown words is reported as lacking the satellite column, not as
    // having no value column. A line of bare separators counts as blank, so ";;" is no header.
    const std::vector<HeaderRow> table{
        {"no satellite", "name,tp,frequency\nA,1,11000\n", {FileReason::MissingColumn, Column::Satellite}},
        {"a transponder's value without tp", "satellite;frequency\n1;11000\n",
         {FileReason::MissingColumn, Column::Transponder}},
        {"nothing to take", "satellite,tp\n1,1\n", {FileReason::NoValueColumn, Column::Satellite}},
        {"a column twice", "satellite,name,uydu\n1,A,1\n", {FileReason::DuplicateColumn, Column::Satellite}},
        {"an empty file", "", {FileReason::NoHeader, Column::Satellite}},
        {"blank lines and the mark alone", "\xEF\xBB\xBF\r\n\r\n;;\r\n", {FileReason::NoHeader, Column::Satellite}},
        {"another file's header", "a,b,c\n1,2,3\n", {FileReason::MissingColumn, Column::Satellite}},
    };
    check::forEachRow(table, [](const HeaderRow &row) {
        engine::Configuration config;
        // A value unlike the default, so that returning a fresh Configuration in place of the
        // given one would fail the comparison below.
        config.satNames[1] = "KEPT";
        const ImportResult result = importList(row.bytes, config);
        CHECK_EQ(result.fileRefused, std::optional<FileRefusal>(row.refusal));
        CHECK_EQ(result.rowsTaken, 0);
        CHECK(result.changes.empty());
        CHECK(result.config == config);
    });
}

// Checks the exported bytes themselves: the UTF-8 mark, CR LF line ends, row order, quoting and
// the header's language.
void writesTheList()
{
    engine::Configuration config;
    // DC is one Windows-1254 byte; the export must turn it into the UTF-8 pair C3 9C.
    config.satNames[2] = "T\xDCRKSAT 42";
    // Needs quotes just when the separator is a semicolon, so this name is looked for in both
    // exports below.
    config.satNames[3] = "A;B";
    config.tpTable[1][2].Polarisation = "H";
    config.tpTable[1][3].Polarisation = "h";  // vertical, as the meter reads it
    const std::string text = exportList(config, ',');
    CHECK(text.starts_with("\xEF\xBB\xBF" "satellite,name,tp,frequency,polarisation,symbol_rate\r\n"
                           "1,TURKSAT,1,11919,V,24444\r\n1,TURKSAT,2,11919,H,24444\r\n1,TURKSAT,3,11919,V,24444\r\n"));
    // The name is repeated on each of a satellite's rows, and satellite 2's fourth row is followed
    // directly by satellite 3's first. With a comma as separator A;B stays unquoted.
    CHECK(text.find("\r\n2,T\xC3\x9CRKSAT 42,4,11919,V,24444\r\n3,A;B,1,") != std::string::npos);
    std::size_t lines = 0;
    // Steps over both characters of the pair found, so each CR LF is counted once.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    // One header line and 8 satellites of 4 transponders: 1 + 8 * 4 = 33.
    CHECK_EQ(lines, std::size_t(33));
    // A search that starts at the last character can find nothing but that character, so this asks
    // whether the text ends in a line feed.
    CHECK_EQ(text.find('\n', text.size() - 1), text.size() - 1);
    CHECK(text.ends_with("\r\n8,TURKSAT,4,11919,V,24444\r\n"));

    const std::string turkish = exportList(config, ';', HeaderLanguage::Turkish);
    CHECK(turkish.starts_with("\xEF\xBB\xBFuydu;ad;tp;frekans;polarizasyon;sembol_hizi\r\n"));
    CHECK(turkish.find("\r\n3;\"A;B\";1;") != std::string::npos);

    // A comma as argument gives a semicolon, which keeps the two apart in a list. The full stop
    // and U+066B, the Arabic decimal separator, leave the comma free to separate fields.
    CHECK_EQ(separatorFor(U','), ';');
    CHECK_EQ(separatorFor(U'.'), ',');
    CHECK_EQ(separatorFor(U'\u066B'), ',');
}

// One way of writing the list; the importer is told neither the separator nor the language and has
// to find both in the text.
struct RoundRow {
    const char *name;
    char separator;
    HeaderLanguage language;
};

// Whatever a configuration holds that the list can say, it reads back.
void exportThenImportGivesTheSameConfiguration()
{
    engine::Configuration config;
    // One name per satellite, in code page bytes. They hold what a CSV field can lose: separators,
    // quotes inside and at the end, blanks at both ends, bytes above 7F, and the full 11
    // characters.
    const char *names[] = {"ASTRA 19.2E", "A,\"B\";C", " SPACED ", "T\xDC\xDE\xD0\xDD\xFD\xF0", "\x80\xA3\xFF",
                           "X\"", "HOTBIRD", "12345678901"};
    // Satellites and transponders count from 1, while the names array counts from 0, hence names[s
    // - 1].
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        config.satNames[s] = names[s - 1];
        for (int t = 1; t <= engine::kTransponderCount; ++t) {
            engine::Transponder &tp = config.tpTable[s][t];
            // The first transponder gets the lowest frequency, 0, and the last the highest, 32767.
            // The others differ from each other, so a swapped row would show: satellite 2,
            // transponder 3 gets 10000 + 200 + 3 = 10203.
            tp.Frequency = s == 1 && t == 1 ? 0 : s == 8 && t == 4 ? 32767 : 10000 + 100 * s + t;
            // The upper limit 65535 is tried once; elsewhere satellite 2, transponder 3 gets 4000
            // + 3 = 4003.
            tp.SymbolRate = s == 1 && t == 1 ? 65535 : 2000 * s + t;
            // H where the sum is odd, so neighbouring transponders differ and both letters occur
            // for each satellite.
            tp.Polarisation = (s + t) % 2 ? "H" : "V";
        }
    }
    const std::vector<RoundRow> table{
        {"comma, English", ',', HeaderLanguage::English},
        {"semicolon, Turkish", ';', HeaderLanguage::Turkish},
        {"tab, English", '\t', HeaderLanguage::English},
    };
    check::forEachRow(table, [&config](const RoundRow &row) {
        // Imports into the defaults, so values that the list failed to carry would stay at their
        // defaults and break the comparison.
        const ImportResult result = importList(exportList(config, row.separator, row.language), {});
        CHECK_EQ(result.fileRefused, std::optional<FileRefusal>());
        CHECK_EQ(result.refused, std::vector<Refusal>());
        CHECK_EQ(result.rows, 32);
        CHECK_EQ(result.rowsTaken, 32);
        // The names are compared one by one first, which points to the satellite concerned; the
        // comparison of whole configurations below covers the rest.
        for (int s = 1; s <= engine::kSatelliteCount; ++s)
            CHECK_EQ(result.config.satNames[s], config.satNames[s]);
        CHECK(result.config == config);
        // Read into the configuration it came from, it changes nothing.
        CHECK(importList(exportList(config, row.separator, row.language), config).changes.empty());
    });
}

// The fields of each record, and in lines the line each record starts on, counted from 1.
struct CsvRow {
    const char *name;
    std::string text;
    char separator;
    std::vector<std::vector<std::string>> fields;
    std::vector<int> lines;
};

// Covers the reader, the search for the separator and the quoting of a single field, without the
// list's columns.
void readsRfc4180()
{
    const std::vector<CsvRow> table{
        {"plain, CR LF", "a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"quotes doubled, a separator inside", "\"a\"\"b\",\"c,d\"\n", ',', {{"a\"b", "c,d"}}, {1}},
        {"line breaks inside quotes count", "\"a\r\nb\nc\",x\ny\n", ',', {{"a\r\nb\nc", "x"}, {"y"}}, {1, 4}},
        {"an empty line", "a\n\nb", ',', {{"a"}, {""}, {"b"}}, {1, 2, 3}},
        {"tab", "a\tb,c\n", '\t', {{"a", "b,c"}}, {1}},
        {"empty fields", ";;\n", ';', {{"", "", ""}}, {1}},
    };
    check::forEachRow(table, [](const CsvRow &row) {
        // The separator is also searched for in the same text, so each row must be one where the
        // search and the given separator agree.
        CHECK_EQ(findSeparator(row.text), row.separator);
        std::vector<std::vector<std::string>> fields;
        std::vector<int> lines;
        for (const CsvRecord &record : readCsv(row.text, row.separator)) {
            fields.push_back(record.fields);
            lines.push_back(record.line);
            CHECK(!record.unclosedQuote);
        }
        CHECK_EQ(fields, row.fields);
        CHECK_EQ(lines, row.lines);
    });
    CHECK_EQ(findSeparator("\n\"a;b\",c;d\te\n"), ',');  // a tie: the first found outside quotes
    // Two semicolons outweigh one comma, although the comma is also a known separator.
    CHECK_EQ(findSeparator("a;b;c,d\n"), ';');
    // With no separator to be found the comma is the fallback, so a file of one column can still
    // be read.
    CHECK_EQ(findSeparator("single\n"), ',');
    CHECK_EQ(csvField("plain", ','), std::string("plain"));
    // A field is quoted for the separator in use, not for every possible one: the same a;b stays
    // bare when the comma separates.
    CHECK_EQ(csvField("a;b", ';'), std::string("\"a;b\""));
    CHECK_EQ(csvField("a;b", ','), std::string("a;b"));
    CHECK_EQ(csvField("say \"hi\"", ','), std::string("\"say \"\"hi\"\"\""));
    // A blank at the start is quoted too, though it is no separator; the round trip of " SPACED "
    // depends on blanks surviving.
    CHECK_EQ(csvField(" x", ','), std::string("\" x\""));
}

}  // namespace

// The test functions are local to this source and are called through this array alone, so a new
// one runs only once it is entered here.
int main(int argc, char **argv)
{
    // clang-format off
    const check::Test tests[] = {
        {"readsEachKindOfFile", readsEachKindOfFile},
        {"namesGoIntoTheCodePage", namesGoIntoTheCodePage},
        {"refusesFilesWithoutTheColumnsNeeded", refusesFilesWithoutTheColumnsNeeded},
        {"writesTheList", writesTheList},
        {"exportThenImportGivesTheSameConfiguration", exportThenImportGivesTheSameConfiguration},
        {"readsRfc4180", readsRfc4180},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}
