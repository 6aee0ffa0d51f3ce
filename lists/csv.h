#pragma once

// Comma-separated text as RFC 4180 writes it, on bytes: fields in double
// quotes may hold separators, quotes (doubled) and line breaks; lines end in
// CR LF or LF. The separator is the caller's: a comma, a semicolon or a tab.

#include <string>
#include <string_view>
#include <vector>

namespace lists {

struct CsvRecord {
    int line = 0;  // where the record starts, the first line being 1
    std::vector<std::string> fields;
    // The text ended inside a quoted field: its last field runs to the end.
    bool unclosedQuote = false;

    // An empty line, or one of separators alone: nothing in any field.
    bool blank() const;
};

// The separator of the first line that holds anything: the one of comma,
// semicolon and tab found most often outside quotes there, the first of them
// on a tie; a comma when the line has none.
char findSeparator(std::string_view text);

// Every record of text, blank ones included, in order.
std::vector<CsvRecord> readCsv(std::string_view text, char separator);

// value as one field: in quotes, its own quotes doubled, when it holds the
// separator, a quote, a line break, or blanks at either end, which a reader
// that trims would drop; else as it is.
std::string csvField(std::string_view value, char separator);

}  // namespace lists
