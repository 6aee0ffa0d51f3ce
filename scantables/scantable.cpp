/*
 * Turns a folder of table files into a list of satellites, and one such file's text into
 * transponders plus a list of problems. The listing works from file names alone: each is parsed
 * from its end into name and position, and the results are sorted. Reading a table is a separate
 * step: the file is loaded up to a size limit, cut back to whole lines if it was not read
 * completely, split into numbered lines and fed in order to a builder that collects one block at a
 * time. Failures come back as empty results or as problem texts, so a caller looks at the problems
 * as well as the transponders.
 */
#include "scantables/scantable.h"

#include "text/ascii.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace scantables {

namespace fs = std::filesystem;

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Names that differ only in case are equal here: neither is less than the other. The sort in
// listSatellites relies on that when it asks both ways round.
bool lessIgnoringCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return ascii::upper(x) < ascii::upper(y); });
}

// A table line's blanks are all the white space that does not end it, vertical
// tab and form feed too, not only the INI file's space and tab.
std::string_view trimmed(std::string_view text)
{
    return ascii::trimmed(text, ascii::isInlineSpace);
}

bool isKeyCharacter(char c)
{
    return isDigit(c) || (ascii::upper(c) >= 'A' && ascii::upper(c) <= 'Z') || c == '_';
}

// The test for emptiness is needed because all_of is true for an empty range. DELIVERY_SYSTEM
// values go through this check too.
bool isKey(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isKeyCharacter);
}

// A value as a message quotes it: printable ASCII, not too long.
std::string quoted(std::string_view value)
{
    constexpr std::size_t kShown = 40;
    std::string text = "\"";
    for (const char c : value.substr(0, kShown))
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (value.size() > kShown)
        text += "...";
    return text + "\"";
}

// A positive decimal number of at most twelve digits, nothing else.
std::optional<std::int64_t> positiveNumber(std::string_view text)
{
    // Twelve digits fit easily in 64 bits, so the loop below cannot overflow. A sign is not a
    // digit, so what the later test for zero or less turns away is "0" or "000".
    if (text.empty() || text.size() > 12 || !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    if (value <= 0)
        return std::nullopt;
    return value;
}

std::optional<Polarisation> polarisationFrom(std::string_view text)
{
    const std::string word = ascii::upperCase(text);
    if (word == "HORIZONTAL" || word == "H")
        return Polarisation::Horizontal;
    if (word == "VERTICAL" || word == "V")
        return Polarisation::Vertical;
    if (word == "LEFT" || word == "L")
        return Polarisation::Left;
    if (word == "RIGHT" || word == "R")
        return Polarisation::Right;
    return std::nullopt;
}

// Below this a frequency cannot be kilohertz of a satellite downlink.
constexpr std::int64_t kLowestKHz = 100000;
constexpr std::size_t kMaxSystemLength = 16;

// Holds the open block between lines. Lines must arrive in file order, and finish() comes once,
// last: it closes the final block and moves the table out.
class TableBuilder {
public:
    void problem(int line, const std::string &text)
    {
        ++table_.problemCount;
        if (table_.problems.size() < kMaxProblemsKept)
            table_.problems.push_back("line " + std::to_string(line) + ": " + text);
    }

    void line(int number, std::string_view text)
    {
        text = trimmed(text);
        if (text.empty() || text.front() == '#')
            return;
        // Whatever follows the bracket is not looked at. The previous block has to be finished
        // first, because the assignment overwrites it.
        if (text.front() == '[') {
            finishBlock();
            block_ = Block{};
            block_->line = number;
            return;
        }
        // Only the first '=' separates, so a value may contain more of them. Without one, the
        // whole line becomes the key and is then refused.
        const std::size_t equals = text.find('=');
        const std::string_view key = trimmed(text.substr(0, equals));
        if (equals == std::string_view::npos || !isKey(key)) {
            problem(number, "not understood, left out");
            return;
        }
        // value() dereferences block_, so a key before the first bracket line has to stop here.
        if (!block_) {
            problem(number, ascii::upperCase(key) + " outside a transponder block, left out");
            return;
        }
        value(number, ascii::upperCase(key), trimmed(text.substr(equals + 1)));
    }

    Table finish()
    {
        finishBlock();
        return std::move(table_);
    }

private:
    // An empty optional means the key was missing or its value did not read; fault tells the two
    // apart.
    struct Block {
        int line = 0;
        std::optional<std::int64_t> frequencyKHz;
        std::optional<Polarisation> polarisation;
        std::optional<std::int64_t> symbolRate;
        std::string system;
        std::string fault;  // the first value that did not read
    };

    // A repeated key replaces the earlier value, but a fault stays: one unreadable FREQUENCY drops
    // the block even if a second one reads well. Unknown keys fall through without a message.
    void value(int number, const std::string &key, std::string_view text)
    {
        Block &block = *block_;
        // A fault is kept until finishBlock reports it, so a block with several bad values gives
        // one message for its loss. Calls to problem() below are for values that do not cost the
        // block.
        const auto fault = [&](const std::string &why) {
            if (block.fault.empty())
                block.fault = "line " + std::to_string(number) + ": " + key + " " + quoted(text) + " " + why;
        };
        if (key == "FREQUENCY") {
            block.frequencyKHz = positiveNumber(text);
            if (!block.frequencyKHz) {
                // 11727 becomes 11727000 with a note in the problems, while 100000 is kept as
                // kilohertz. The note can show the text unquoted because positiveNumber has let
                // through nothing but digits.
                fault("is not a frequency in kHz");
            } else if (*block.frequencyKHz < kLowestKHz) {
                *block.frequencyKHz *= 1000;
                problem(number, "FREQUENCY " + std::string(text) + " is taken as MHz");
            }
        } else if (key == "POLARIZATION") {
            block.polarisation = polarisationFrom(text);
            if (!block.polarisation)
                fault("is not HORIZONTAL, VERTICAL, LEFT or RIGHT");
        } else if (key == "SYMBOL_RATE") {
            block.symbolRate = positiveNumber(text);
            if (!block.symbolRate)
                fault("is not a symbol rate");
        } else if (key == "DELIVERY_SYSTEM") {
            if (isKey(text) && text.size() <= kMaxSystemLength) {
                block.system = ascii::upperCase(text);
            } else {
                // Clearing also drops a system named by an earlier line of the same block. The
                // transponder itself is kept, with an empty system.
                block.system.clear();
                problem(number, "DELIVERY_SYSTEM " + quoted(text) + " is not a system's name, left out");
            }
        }
    }

    // Runs at each opening bracket and once at the end of the text; with no block open it does
    // nothing.
    void finishBlock()
    {
        if (!block_)
            return;
        Block &block = *block_;
        std::string why = block.fault;
        // The fault goes first because the value it describes left its optional empty and would
        // otherwise be reported as missing.
        if (why.empty()) {
            std::string missing;
            for (const auto &[present, key] : {std::pair{block.frequencyKHz.has_value(), "FREQUENCY"},
                                               std::pair{block.polarisation.has_value(), "POLARIZATION"},
                                               std::pair{block.symbolRate.has_value(), "SYMBOL_RATE"}}) {
                if (!present)
                    missing += (missing.empty() ? "" : ", ") + std::string(key);
            }
            if (!missing.empty())
                why = "no " + missing;
        }
        // An empty reason means all three optionals hold a value, since a value that fails to read
        // also sets the fault.
        if (why.empty())
            table_.transponders.push_back(
                {*block.frequencyKHz, *block.polarisation, *block.symbolRate, block.system, block.line});
        else
            problem(block.line, "transponder left out: " + why);
        block_.reset();
    }

    Table table_;
    std::optional<Block> block_;
};

}  // namespace

std::string Satellite::shortPosition() const
{
    // Works on the magnitude, as the letter carries the direction: 4200 gives "42", 1920 gives
    // "19.2", 1925 gives "19.25", and 1905 needs the extra zero for "19.05".
    const int degrees = std::abs(position);
    std::string text = std::to_string(degrees / 100);
    const int hundredths = degrees % 100;
    if (hundredths % 10 != 0)
        text += (hundredths < 10 ? ".0" : ".") + std::to_string(hundredths);
    else if (hundredths != 0)
        text += "." + std::to_string(hundredths / 10);
    // The written letter is preferred because a position of 0 has no sign: "0.0W" stays "0W".
    return text + (positionAsWritten.empty() ? (position < 0 ? 'W' : 'E') : positionAsWritten.back());
}

// Reading backwards lets the name itself hold hyphens and digits: "Astra-1KR-19.2E" splits into
// "Astra-1KR" and "19.2E". The file path is left for the caller to fill in.
std::optional<Satellite> satelliteFromFileName(std::string_view fileName)
{
    // The shortest name that can pass has four characters, such as "A-1E".
    if (fileName.size() < 4 || fileName.front() == '.')
        return std::nullopt;
    const char letter = ascii::upper(fileName.back());
    if (letter != 'E' && letter != 'W')
        return std::nullopt;

    // From the end: decimals, a point, whole degrees, the separator.
    std::size_t start = fileName.size() - 1;
    std::size_t end = start;
    while (start > 0 && isDigit(fileName[start - 1]))
        --start;
    std::string_view whole = fileName.substr(start, end - start);
    std::string_view fraction;
    // A point means the digits just read were decimals, so the whole degrees are collected again
    // before it. "19.E" has a point without decimals and is refused.
    if (start > 0 && fileName[start - 1] == '.') {
        fraction = whole;
        end = start - 1;
        start = end;
        while (start > 0 && isDigit(fileName[start - 1]))
            --start;
        whole = fileName.substr(start, end - start);
        if (fraction.empty())
            return std::nullopt;
    }
    // Limiting the digits before the arithmetic keeps the sum small.
    if (whole.empty() || whole.size() > 3 || fraction.size() > 2)
        return std::nullopt;
    // Two characters must remain in front of the degrees: the separator and at least one of the
    // name.
    if (start < 2 || (fileName[start - 1] != '-' && fileName[start - 1] != '_'))
        return std::nullopt;

    int hundredths = 0;
    for (const char c : whole)
        hundredths = hundredths * 10 + (c - '0');
    hundredths *= 100;
    // A single decimal counts tenths: "19.2" gives 1900 + 20, "19.25" gives 1900 + 25.
    if (!fraction.empty())
        hundredths += (fraction[0] - '0') * 10 + (fraction.size() > 1 ? fraction[1] - '0' : 0);
    if (hundredths > 18000)
        return std::nullopt;

    Satellite satellite;
    satellite.fileName = std::string(fileName);
    satellite.name = std::string(fileName.substr(0, start - 1));
    satellite.position = letter == 'E' ? hundredths : -hundredths;
    satellite.positionAsWritten = std::string(fileName.substr(start));
    satellite.positionAsWritten.back() = letter;
    return satellite;
}

std::vector<Satellite> listSatellites(const fs::path &folder)
{
    std::vector<Satellite> satellites;
    std::error_code error;
    fs::directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error);
    // An error while advancing ends the loop, and the satellites found so far are still sorted and
    // returned.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        // A separate error code, so that one entry whose type cannot be determined is skipped
        // without ending the listing.
        std::error_code typeError;
        if (!entry->is_regular_file(typeError))
            continue;
        const std::u8string name = entry->path().filename().u8string();
        std::optional<Satellite> satellite = satelliteFromFileName(std::string(name.begin(), name.end()));
        if (!satellite)
            continue;
        satellite->file = entry->path();
        satellites.push_back(std::move(*satellite));
    }
    // West is negative, so descending order runs from east to west. The file name settles the
    // order of names equal but for case.
    std::sort(satellites.begin(), satellites.end(), [](const Satellite &a, const Satellite &b) {
        if (a.position != b.position)
            return a.position > b.position;
        if (lessIgnoringCase(a.name, b.name) || lessIgnoringCase(b.name, a.name))
            return lessIgnoringCase(a.name, b.name);
        return a.fileName < b.fileName;
    });
    return satellites;
}

std::vector<fs::path> tableFolders(const fs::path &programFolder)
{
    return {programFolder / fs::path(std::u8string(kProgramFolderName.begin(), kProgramFolderName.end())),
            fs::path(std::u8string(kSystemFolder.begin(), kSystemFolder.end()))};
}

// Stops at the first regular file whose name parses, without opening it. A folder that cannot be
// listed counts as one without tables.
std::optional<fs::path> findTableFolder(std::span<const fs::path> folders)
{
    for (const fs::path &folder : folders) {
        std::error_code error;
        fs::directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
            std::error_code typeError;
            const std::u8string name = entry->path().filename().u8string();
            if (entry->is_regular_file(typeError) && satelliteFromFileName(std::string(name.begin(), name.end())))
                return folder;
        }
    }
    return std::nullopt;
}

Table parseTable(std::string_view text)
{
    TableBuilder builder;
    int number = 0;
    std::size_t start = 0;
    // A last line without a line break is still handed over, and a break at the very end adds no
    // empty line.
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        builder.line(++number, text.substr(start, end - start));
        start = end;
        // CR LF is stepped over as one break, so line numbers match what an editor shows.
        if (start < text.size())
            start += (text[start] == '\r' && start + 1 < text.size() && text[start + 1] == '\n') ? 2 : 1;
    }
    return builder.finish();
}

Table readTable(const fs::path &file)
{
    const auto failed = [](const std::string &why) {
        Table table;
        table.problems.push_back(why);
        table.problemCount = 1;
        return table;
    };
    std::error_code error;
    // Asked first because on Linux a folder can be opened like a file, and only the read would
    // fail.
    if (fs::is_directory(file, error))
        return failed("it is a folder, not a table");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return failed(fs::exists(file, error) ? "it cannot be opened" : "it is not there any more");

    // The one byte beyond the limit tells a larger file from one of exactly the limit, and shows
    // below whether the cut falls on a line end.
    std::string text(kMaxFileSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    // A file shorter than the buffer sets the end and fail bits, which is the normal case; only
    // the bad bit counts as a read error.
    const bool cutShort = in.bad();
    const bool tooLarge = text.size() > kMaxFileSize;
    const std::size_t readBytes = text.size();

    // A line the reading stopped inside is left out whole: its value could
    // be the start of another, "2750" of "27500000".
    std::size_t lines = 0;
    if (tooLarge || cutShort) {
        // If the byte just past the limit is a line break, the last line kept is complete and need
        // not be dropped.
        const bool lineEndsAtTheCut = tooLarge && (text[kMaxFileSize] == '\n' || text[kMaxFileSize] == '\r');
        if (tooLarge)
            text.resize(kMaxFileSize);
        if (!lineEndsAtTheCut) {
            const std::size_t lastEnd = text.find_last_of("\r\n");
            text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
        }
        // Counts breaks as parseTable does: the CR of a CR LF is passed over and its LF counted.
        for (std::size_t index = 0; index < text.size(); ++index) {
            if (text[index] == '\n' || (text[index] == '\r' && (index + 1 >= text.size() || text[index + 1] != '\n')))
                ++lines;
        }
        // The last line is whole but its break lies past the cut, so the loop has not counted it.
        if (lineEndsAtTheCut && !text.empty() && text.back() != '\n' && text.back() != '\r')
            ++lines;
    }

    Table table = parseTable(text);
    std::string warning;
    if (tooLarge || cutShort) {
        warning = tooLarge ? "it is larger than " + std::to_string(kMaxFileSize / 1024) + " KiB"
                           : "reading it failed after " + std::to_string(readBytes) + " bytes";
        warning += lines == 0 ? "; no line ends within that much, so nothing is read"
                              : "; it is read up to the end of line " + std::to_string(lines);
    }
    // The warning goes to the front even when the list is full, pushing out the last problem kept;
    // the count still covers both.
    if (!warning.empty()) {
        table.problems.insert(table.problems.begin(), warning);
        if (table.problems.size() > kMaxProblemsKept)
            table.problems.pop_back();
        ++table.problemCount;
    }
    return table;
}

std::string_view polarisationWord(Polarisation polarisation)
{
    switch (polarisation) {
    case Polarisation::Horizontal: return "HORIZONTAL";
    case Polarisation::Vertical: return "VERTICAL";
    case Polarisation::Left: return "LEFT";
    case Polarisation::Right: return "RIGHT";
    }
    return "";
}

}  // namespace scantables
