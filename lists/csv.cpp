/*
 * Splits delimited text into records of fields and writes a single value back as a field. The
 * separator is found first, from the first line with content, and then handed to the reader, which
 * knows no other; csvField must get the one its result will be joined with. Nothing is kept
 * between calls and bad quoting raises no error: a quoted field that runs off the end is marked on
 * its record, for the caller to judge.
 */
#include "lists/csv.h"

#include <array>

namespace lists {

namespace {

constexpr std::array<char, 3> kSeparators{',', ';', '\t'};

}  // namespace

bool CsvRecord::blank() const
{
    for (const std::string &field : fields) {
        if (!field.empty())
            return false;
    }
    return true;
}

char findSeparator(std::string_view text)
{
    // Both arrays run parallel to kSeparators; npos in first means that separator has not been
    // met.
    std::array<int, kSeparators.size()> counts{};
    std::array<std::size_t, kSeparators.size()> first{};
    first.fill(std::string_view::npos);
    bool quoted = false;
    bool anything = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // A doubled quote flips this twice, so the state after it is the one before it.
            quoted = !quoted;
            anything = true;
            continue;
        }
        // A line break inside quotes belongs to the header field. Lines of spaces alone are passed
        // over, but a separator counts as content, so a line ";;" ends the search.
        if (!quoted && (c == '\n' || c == '\r')) {
            if (anything)
                break;
            continue;  // an empty line before the header
        }
        if (quoted)
            continue;
        for (std::size_t k = 0; k < kSeparators.size(); ++k) {
            if (c == kSeparators[k]) {
                ++counts[k];
                if (first[k] == std::string_view::npos)
                    first[k] = i;
            }
        }
        if (c != ' ')
            anything = true;
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < kSeparators.size(); ++k) {
        // "a;b,c" has one of each, and the semicolon at 1 comes before the comma at 3, so the
        // semicolon wins.
        if (counts[k] > counts[best] || (counts[k] == counts[best] && counts[k] > 0 && first[k] < first[best]))
            best = k;
    }
    return counts[best] > 0 ? kSeparators[best] : ',';
}

std::vector<CsvRecord> readCsv(std::string_view text, char separator)
{
    std::vector<CsvRecord> records;
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        CsvRecord record;
        record.line = line;
        std::string field;
        bool ended = false;
        // Each pass reads one field, so a record has at least one, even for an empty line. "a,"
        // gives two: the pass after the comma finds the text at its end and adds an empty field.
        while (!ended) {
            if (i < text.size() && text[i] == '"') {
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    const char c = text[i++];
                    if (c == '"') {
                        if (i < text.size() && text[i] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    // i is already past c, so text[i] is the next byte: a CR LF pair is counted
                    // once, at its LF.
                    if (c == '\n' || (c == '\r' && (i >= text.size() || text[i] != '\n')))
                        ++line;
                    field += c;
                }
                if (!closed)
                    record.unclosedQuote = true;
            }
            // Up to the separator or the line's end; anything after a closing
            // quote belongs to the field, as spreadsheets read it.
            while (i < text.size() && text[i] != separator && text[i] != '\n' && text[i] != '\r')
                field += text[i++];
            record.fields.push_back(std::move(field));
            // A moved-from string has no promised content, so it is emptied before the next field.
            field.clear();
            if (i < text.size() && text[i] == separator) {
                ++i;
                continue;
            }
            if (i < text.size() && text[i] == '\r')
                ++i;
            if (i < text.size() && text[i] == '\n')
                ++i;
            ++line;
            ended = true;
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::string csvField(std::string_view value, char separator)
{
    const bool needsQuotes = value.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string_view::npos ||
                             (!value.empty() && (value.front() == ' ' || value.back() == ' ' ||
                                                 value.front() == '\t' || value.back() == '\t'));
    if (!needsQuotes)
        return std::string(value);
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace lists
