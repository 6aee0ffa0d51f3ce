/*
 * Writes a configuration as a list of rows and reads such a list back into a copy of a
 * configuration. On import the bytes become UTF-8, then records; the header fixes where each
 * column stands, and a reader made for each row checks its fields against that. A row's refusals
 * are gathered before anything is stored, so a row is applied whole or not at all, while other
 * rows go on. Rows apply in order to the same copy, so a later row sees, and may overwrite, what
 * an earlier one set. Names are held in the program's code page and cross to UTF-8 at the edges.
 */
#include "lists/transponderlist.h"

#include "engine/image.h"
#include "lists/csv.h"
#include "settings/codepage.h"
#include "settings/integer.h"
#include "text/ascii.h"
#include "text/utf8.h"

#include <array>
#include <utility>

namespace lists {

namespace {

// importList drops this before it parses; left in place it would become part of the first heading,
// which would then match no column.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// This is the order exportList writes. Its size also bounds the arrays indexed by indexOf, so a
// new Column needs an entry here and in exportList's fields.
constexpr std::array<Column, 6> kColumns{Column::Satellite,    Column::Name,         Column::Transponder,
                                         Column::Frequency,    Column::Polarisation, Column::SymbolRate};

constexpr std::size_t indexOf(Column column)
{
    return static_cast<std::size_t>(column);
}

// A header's name for matching: ASCII lower case, the Turkish letters as
// their ASCII look-alikes, a space or hyphen as the underscore.
std::string folded(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, char>, 12> kTurkish{{
        {"\xC4\xB0", 'i'}, {"\xC4\xB1", 'i'}, {"\xC5\x9E", 's'}, {"\xC5\x9F", 's'},
        {"\xC4\x9E", 'g'}, {"\xC4\x9F", 'g'}, {"\xC3\x9C", 'u'}, {"\xC3\xBC", 'u'},
        {"\xC3\x96", 'o'}, {"\xC3\xB6", 'o'}, {"\xC3\x87", 'c'}, {"\xC3\xA7", 'c'},
    }};
    std::string result;
    std::size_t i = 0;
    // Turkish letters are two bytes each and are tried before the single-byte step: "Sembol Hızı"
    // becomes "sembol_hizi".
    while (i < name.size()) {
        bool replaced = false;
        for (const auto &[letter, plain] : kTurkish) {
            if (name.substr(i).starts_with(letter)) {
                result += plain;
                i += letter.size();
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        const char c = name[i++];
        result += c == ' ' || c == '-' ? '_' : ascii::lower(c);
    }
    return result;
}

// Both languages are tried for each heading, so one header may mix them. No match is not an error:
// importList passes such a column over.
std::optional<Column> columnOf(std::string_view header)
{
    const std::string name = folded(ascii::trimmed(header, ascii::isSpaceOrTab));
    for (const Column column : kColumns) {
        for (const HeaderLanguage language : {HeaderLanguage::English, HeaderLanguage::Turkish}) {
            if (name == columnName(column, language))
                return column;
        }
    }
    return std::nullopt;
}

// The code points of well-formed UTF-8.
std::u32string codePoints(std::string_view text)
{
    std::u32string points;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length and, masked, the top bits; each following byte adds six.
        // C4 B0 is 4, then 4 * 64 + 0x30 = 0x130. The input must be well-formed, which importList
        // sees to by converting text that is not UTF-8.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points += point;
        i += length;
    }
    return points;
}

std::string polarisationText(const engine::Transponder &tp)
{
    return tp.isHorizontal() ? "H" : "V";
}

// One row's reading: each refusal found, and what it would change.
class RowReader {
public:
    // Only references are kept, so the record, the places and the headers must outlive the reader.
    RowReader(const CsvRecord &record, const std::array<std::optional<std::size_t>, kColumns.size()> &places,
              const std::vector<std::string> &headers)
        : record_(record), places_(places), headers_(headers)
    {
    }

    // The field of column, blanks around it kept; empty when the row has none.
    std::string_view field(Column column) const
    {
        // A column the header lacks, a row that stops short and an empty field all give the same
        // empty view, so named() treats them alike.
        const std::optional<std::size_t> place = places_[indexOf(column)];
        if (!place || *place >= record_.fields.size())
            return {};
        return record_.fields[*place];
    }

    // Blanks are not trimmed here: a polarisation of one space counts as named and is then
    // refused, not skipped.
    bool named(Column column) const { return !field(column).empty(); }

    // A column given here must be in the header, since its place is dereferenced unchecked. The
    // callers keep to this: they pass a column whose field is not empty, or one that importList
    // has already required of the header.
    void refuse(std::optional<Column> column, std::string_view value, Reason reason, std::int32_t least = 0,
                std::int32_t most = 0)
    {
        std::string header;
        if (column)
            header = headers_[*places_[indexOf(*column)]];
        refused.push_back({record_.line, column, std::move(header), std::string(value), reason, least, most});
    }

    // The column's number when it is one within least to most; refused otherwise.
    std::optional<std::int32_t> number(Column column, Reason outside, std::int32_t least, std::int32_t most)
    {
        // Parsing trims the blanks, but a refusal carries the field as it was given.
        const std::string_view text = field(column);
        const std::optional<std::int32_t> value = settings::parseInteger(ascii::trimmed(text, ascii::isSpaceOrTab));
        if (!value) {
            refuse(column, text, Reason::NotANumber);
            return std::nullopt;
        }
        if (*value < least || *value > most) {
            refuse(column, text, outside, least, most);
            return std::nullopt;
        }
        return value;
    }

    // The limits come from the engine and are passed on in the refusal. Any column but Frequency
    // is checked as a symbol rate, so call this for those two only.
    std::optional<std::int32_t> meterValue(Column column, int satellite, int transponder)
    {
        const std::string_view text = field(column);
        const std::optional<std::int32_t> value = settings::parseInteger(ascii::trimmed(text, ascii::isSpaceOrTab));
        if (!value) {
            refuse(column, text, Reason::NotANumber);
            return std::nullopt;
        }
        const auto kind = column == Column::Frequency ? engine::ValueOutOfRange::Field::Frequency
                                                      : engine::ValueOutOfRange::Field::SymbolRate;
        if (const auto outside = engine::transponderValueOutOfRange(satellite, transponder, kind, *value)) {
            refuse(column, text, Reason::ValueOutOfRange, outside->least, outside->most);
            return std::nullopt;
        }
        return value;
    }

    // The name in the program's code page.
    std::optional<std::string> name()
    {
        // Length is counted in characters, not bytes: "Türk" is 4, though it takes 5 bytes in
        // UTF-8. Unlike numbers, a name keeps the blanks at its ends.
        const std::string_view text = field(Column::Name);
        const std::u32string points = codePoints(text);
        if (points.size() > static_cast<std::size_t>(kMaxNameLength)) {
            refuse(Column::Name, text, Reason::NameTooLong, 0, kMaxNameLength);
            return std::nullopt;
        }
        std::string bytes;
        for (const char32_t point : points) {
            // config.dat keeps a name on one line; the grid takes no control.
            if (point < 0x20 || (point >= 0x7F && point < 0xA0)) {
                refuse(Column::Name, text, Reason::NameHasControl);
                return std::nullopt;
            }
            // byteOf takes 16 bits, so a larger point is refused before the cast, which would cut
            // U+10041 down to 0x41, the letter A.
            const std::optional<unsigned char> byte =
                point <= 0xFFFF ? settings::byteOf(static_cast<char16_t>(point)) : std::nullopt;
            if (!byte) {
                refuse(Column::Name, text, Reason::NameNotInCodePage);
                return std::nullopt;
            }
            bytes += static_cast<char>(*byte);
        }
        return bytes;
    }

    std::optional<std::string> polarisation()
    {
        const std::string_view text = field(Column::Polarisation);
        const std::string value = ascii::upperCase(ascii::trimmed(text, ascii::isSpaceOrTab));
        if (value != "H" && value != "V") {
            refuse(Column::Polarisation, text, Reason::NotAPolarisation);
            return std::nullopt;
        }
        return value;
    }

    // importList takes the row only if this is still empty after every check.
    std::vector<Refusal> refused;

private:
    const CsvRecord &record_;
    const std::array<std::optional<std::size_t>, kColumns.size()> &places_;
    const std::vector<std::string> &headers_;
};

// Only a real difference is recorded: four rows giving a satellite the same new name make one
// change. The before text must be built by the caller, as target is overwritten here. Value is
// deduced from both target and value, so their types must agree exactly.
template <typename Value>
void change(ImportResult &result, int satellite, int transponder, Column field, Value &target, const Value &value,
            std::string before, std::string after)
{
    if (target == value)
        return;
    result.changes.push_back({satellite, transponder, field, std::move(before), std::move(after)});
    target = value;
}

}  // namespace

// columnOf compares these words with folded headings, so they must stay in lower-case ASCII with
// underscores; a word with a capital or a space could not be matched.
std::string_view columnName(Column column, HeaderLanguage language)
{
    const bool turkish = language == HeaderLanguage::Turkish;
    switch (column) {
    case Column::Satellite: return turkish ? "uydu" : "satellite";
    case Column::Name: return turkish ? "ad" : "name";
    case Column::Transponder: return "tp";
    case Column::Frequency: return turkish ? "frekans" : "frequency";
    case Column::Polarisation: return turkish ? "polarizasyon" : "polarisation";
    case Column::SymbolRate: break;
    }
    return turkish ? "sembol_hizi" : "symbol_rate";
}

char separatorFor(char32_t decimalPoint)
{
    return decimalPoint == U',' ? ';' : ',';
}

std::string exportList(const engine::Configuration &config, char separator, HeaderLanguage language)
{
    std::string text(kUtf8Mark);
    for (const Column column : kColumns) {
        if (column != kColumns.front())
            text += separator;
        text += columnName(column, language);
    }
    text += "\r\n";
    for (int s = 1; s <= engine::kSatelliteCount; ++s) {
        // The name is the one free text in a row, so it alone goes through csvField; the rest are
        // numbers, H or V. It is converted before quoting and repeated on each of the satellite's
        // rows.
        const std::string name = csvField(settings::utf8OfBytes(config.satNames[s]), separator);
        for (int t = 1; t <= engine::kTransponderCount; ++t) {
            const engine::Transponder &tp = config.tpTable[s][t];
            // The order must follow kColumns, from which the header was written.
            const std::array<std::string, kColumns.size()> fields{std::to_string(s),           name,
                                                                  std::to_string(t),           std::to_string(tp.Frequency),
                                                                  polarisationText(tp),        std::to_string(tp.SymbolRate)};
            for (std::size_t k = 0; k < fields.size(); ++k) {
                if (k > 0)
                    text += separator;
                text += fields[k];
            }
            text += "\r\n";
        }
    }
    return text;
}

// Every refusal of the file returns before the first row is read, so its config is still equal to
// into.
ImportResult importList(std::string_view bytes, const engine::Configuration &into)
{
    ImportResult result;
    result.config = into;

    if (bytes.starts_with(kUtf8Mark))
        bytes.remove_prefix(kUtf8Mark.size());
    // The test covers the whole text: one malformed byte anywhere makes all of it be read in the
    // code page.
    const std::string text = text::isUtf8(bytes) ? std::string(bytes) : settings::utf8OfBytes(bytes);

    const std::vector<CsvRecord> records = readCsv(text, findSeparator(text));
    std::size_t at = 0;
    while (at < records.size() && records[at].blank())
        ++at;
    if (at == records.size()) {
        result.fileRefused = FileRefusal{FileReason::NoHeader};
        return result;
    }

    const std::vector<std::string> &headers = records[at].fields;
    // Maps each Column to its position in the header. With "tp;satellite;frequency", Transponder
    // is at 0, Satellite at 1, Frequency at 2, and the others stay empty.
    std::array<std::optional<std::size_t>, kColumns.size()> places{};
    for (std::size_t place = 0; place < headers.size(); ++place) {
        const std::optional<Column> column = columnOf(headers[place]);
        if (!column)
            continue;
        // Columns are compared, not words, so "name" beside "ad" is a duplicate too.
        if (places[indexOf(*column)]) {
            result.fileRefused = FileRefusal{FileReason::DuplicateColumn, *column};
            return result;
        }
        places[indexOf(*column)] = place;
    }
    const auto has = [&places](Column column) { return places[indexOf(column)].has_value(); };
    const bool transponderValues = has(Column::Frequency) || has(Column::Polarisation) || has(Column::SymbolRate);
    if (!has(Column::Satellite)) {
        result.fileRefused = FileRefusal{FileReason::MissingColumn, Column::Satellite};
        return result;
    }
    // A frequency, polarisation or symbol rate needs a slot to go to. Satellite and name alone
    // make a valid list; satellite and tp alone fall to the next check, having no value to set.
    if (transponderValues && !has(Column::Transponder)) {
        result.fileRefused = FileRefusal{FileReason::MissingColumn, Column::Transponder};
        return result;
    }
    if (!transponderValues && !has(Column::Name)) {
        result.fileRefused = FileRefusal{FileReason::NoValueColumn};
        return result;
    }

    for (++at; at < records.size(); ++at) {
        const CsvRecord &record = records[at];
        // A last line holding just an opening quote has nothing in its field, yet it must be
        // counted and refused, not skipped as blank.
        if (record.blank() && !record.unclosedQuote)
            continue;
        ++result.rows;
        RowReader row(record, places, headers);
        if (record.unclosedQuote) {
            // Where its fields end is not known, so they are not looked at.
            row.refuse(std::nullopt, record.fields.back(), Reason::UnclosedQuote);
            result.refused.insert(result.refused.end(), row.refused.begin(), row.refused.end());
            continue;
        }
        // Empty fields past the header are let through: under three headings, "1;2;3;;" has two
        // extra fields and is still accepted.
        for (std::size_t place = headers.size(); place < record.fields.size(); ++place) {
            if (!record.fields[place].empty())
                row.refuse(std::nullopt, record.fields[place], Reason::ExtraField);
        }

        // From here on the checks do not stop at the first failure, so one import tells everything
        // wrong with the row.
        std::optional<std::int32_t> satellite;
        if (row.named(Column::Satellite))
            satellite = row.number(Column::Satellite, Reason::SatelliteOutOfRange, 1, engine::kSatelliteCount);
        else
            row.refuse(Column::Satellite, {}, Reason::MissingValue);

        // A row with just a satellite and a name is complete; the transponder is required only
        // once one of its values is given.
        const bool namesTransponder =
            row.named(Column::Frequency) || row.named(Column::Polarisation) || row.named(Column::SymbolRate);
        std::optional<std::int32_t> transponder;
        if (row.named(Column::Transponder))
            transponder =
                row.number(Column::Transponder, Reason::TransponderOutOfRange, 1, engine::kTransponderCount);
        else if (namesTransponder)
            row.refuse(Column::Transponder, {}, Reason::MissingValue);

        std::optional<std::string> name;
        if (row.named(Column::Name))
            name = row.name();
        // A value's range does not depend on its slot; 1 stands in for an
        // unknown satellite or transponder, whose own refusal is told.
        const int s = satellite.value_or(1);
        const int t = transponder.value_or(1);
        std::optional<std::int32_t> frequency, symbolRate;
        std::optional<std::string> polarisation;
        if (row.named(Column::Frequency))
            frequency = row.meterValue(Column::Frequency, s, t);
        if (row.named(Column::Polarisation))
            polarisation = row.polarisation();
        if (row.named(Column::SymbolRate))
            symbolRate = row.meterValue(Column::SymbolRate, s, t);

        // Several refusals still make one refused row, so rowsTaken and the refused rows add up to
        // rows. Past this point satellite has a value, since a missing or bad one is refused
        // above, and s is the row's own number.
        if (!row.refused.empty()) {
            result.refused.insert(result.refused.end(), row.refused.begin(), row.refused.end());
            continue;
        }
        ++result.rowsTaken;
        if (name)
            change(result, s, 0, Column::Name, result.config.satNames[s], *name,
                   settings::utf8OfBytes(result.config.satNames[s]), settings::utf8OfBytes(*name));
        if (!transponder)
            continue;
        // The reference stays valid through the calls below: change adds to result.changes and
        // assigns to the slot, but does not move the table.
        engine::Transponder &tp = result.config.tpTable[s][t];
        if (frequency)
            change(result, s, t, Column::Frequency, tp.Frequency, *frequency, std::to_string(tp.Frequency),
                   std::to_string(*frequency));
        if (polarisation)
            change(result, s, t, Column::Polarisation, tp.Polarisation, *polarisation,
                   settings::utf8OfBytes(tp.Polarisation), *polarisation);
        if (symbolRate)
            change(result, s, t, Column::SymbolRate, tp.SymbolRate, *symbolRate, std::to_string(tp.SymbolRate),
                   std::to_string(*symbolRate));
    }
    return result;
}

}  // namespace lists
